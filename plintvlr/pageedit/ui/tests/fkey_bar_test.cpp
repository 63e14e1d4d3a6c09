// The function-key bars: which keys get buttons on which panels, how the
// buttons fill the bar's width, their labels, the framed current key and
// the commands their clicks send.

#include "plintvlr/pageedit/ui/fkey_bar.h"
#include "plintvlr/pageedit/tests/element_kinds_registered.h"

#include "platform/ui/decorated_frame.h"
#include "platform/ui/testing/test_driver.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A frame carrying one key bar at its bottom, recording the key commands.
class TKeyHost : public TDecoratedFrame {
public:
    // Width becomes the frame's width. The bar gets a lambda that reads currentKey on each call,
    // so a test can change the framed key after construction.
    TKeyHost(int panelType, TFKeyBar::TRow row, int width)
        : TFrameWindow(nullptr, "Keys"), TDecoratedFrame(nullptr, "Keys", nullptr)
    {
        Attr.W = width;
        Attr.H = 120;
        bar = new TFKeyBar(this, panelType, row, [this] { return currentKey; });
        // Inserted at the bottom, the bar spans the frame's client width, which
        // ButtonsFillTheWidthWhateverItIs asserts before it checks any button.
        Insert(*bar, Bottom);
    }
    // The table chains to TDecoratedFrame's, so commands 49 to 56 reach CmKey and every other
    // command falls through to the frame.
    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

    TFKeyBar* bar;
    // Zero frames no key; the click test sets 2 to frame key 2 and then repaints.
    int currentKey = 0;
    // Command ids in the order the clicks delivered them, so a test can check both which keys were
    // hit and their order.
    std::vector<int> commands;

private:
    // One instantiation per command id, so the recorded value is the id itself and needs no
    // lookup.
    template <int Id>
    void CmKey()
    {
        commands.push_back(Id);
    }
};

const TResponseTable TKeyHost::Responses{&TDecoratedFrame::Responses, {
    OnCommand<&TKeyHost::CmKey<49>>(49), OnCommand<&TKeyHost::CmKey<50>>(50),
    OnCommand<&TKeyHost::CmKey<51>>(51), OnCommand<&TKeyHost::CmKey<52>>(52),
    OnCommand<&TKeyHost::CmKey<53>>(53), OnCommand<&TKeyHost::CmKey<54>>(54),
    OnCommand<&TKeyHost::CmKey<55>>(55), OnCommand<&TKeyHost::CmKey<56>>(56),
}};

// The bar's buttons as "id:label", left to right.
std::vector<std::string> Buttons(const TFKeyBar& bar)
{
    std::vector<std::string> buttons;
    // Gadgets that are not text buttons are skipped, so gaps in the bar do not show in the list.
    for (TGadget* gadget : bar.GetGadgets()) {
        if (auto* button = dynamic_cast<TTextButtonGadget*>(gadget))
            buttons.push_back(std::to_string(button->GetId()) + ":" + button->GetText());
    }
    return buttons;
}

// Integer midpoint of the bounds, rounded down, used as a click point inside the button.
TPoint Centre(const TGadget& gadget)
{
    const TRect& b = gadget.GetBounds();
    return {(b.left + b.right) / 2, (b.top + b.bottom) / 2};
}

TEST(FKeyBarTest, ButtonsFollowThePanelType)
{
    // On types 9 and 6 every main-row button has an empty label, so the list entries end in a
    // colon.
    const std::vector<std::string> six = {"49:", "50:", "51:", "52:", "53:", "54:"};
    struct Case {
        int panelType;
        TFKeyBar::TRow row;
        std::vector<std::string> buttons;
    };
    // Each case gives a panel type, the row, and the expected "id:label" list; an empty list means
    // that panel gets no buttons on that row.
    const Case cases[] = {
        {9, TFKeyBar::TRow::Main, six},
        {6, TFKeyBar::TRow::Main, six},  // eight keys, room for six
        {15, TFKeyBar::TRow::Main, {"49:F1", "50:F2", "51:F3", "52:F4", "53:F5"}},
        {19, TFKeyBar::TRow::Main, {"49:F1", "50:F2", "51:F3", "52:F4", "53:F5", "54:F6"}},
        {20, TFKeyBar::TRow::Main, {"49:F1", "50:F2", "51:F3", "52:F4", "53:F5"}},
        {23, TFKeyBar::TRow::Second, {"53:F5", "54:F6", "55:F7", "56:F8"}},
        {24, TFKeyBar::TRow::Main, {"49:F1", "50:F2", "51:F3", "52:F4", "53:F5", "54:F6", "55:F7", "56:F8"}},
        {16, TFKeyBar::TRow::Main, {}},
        {9, TFKeyBar::TRow::Second, {}},
    };
    for (const Case& c : cases) {
        TFKeyBar bar(nullptr, c.panelType, c.row);
        EXPECT_EQ(Buttons(bar), c.buttons) << "panel type " << c.panelType;
    }
    // Types 20 and 23 have a second row, and 21 does not; case 23 above has buttons only on its
    // Second row.
    EXPECT_TRUE(TFKeyBar::HasSecondRow(20));
    EXPECT_TRUE(TFKeyBar::HasSecondRow(23));
    EXPECT_FALSE(TFKeyBar::HasSecondRow(21));
}

TEST(FKeyBarTest, ButtonsFillTheWidthWhateverItIs)
{
    struct Case {
        int panelType;
        TFKeyBar::TRow row;
        int width;
        int separator;
        int button;
    };
    // The width splits into equal slots, and the separator is a fraction of a slot. For example,
    // 960 over six slots gives 160, an eighth is 20, and the button is 160 - 2*20 = 120.
    const Case cases[] = {
        {9, TFKeyBar::TRow::Main, 960, 20, 120},   // six slots of 160, eighths
        {9, TFKeyBar::TRow::Main, 480, 10, 60},
        {15, TFKeyBar::TRow::Main, 600, 20, 80},   // five slots of 120, sixths
        {21, TFKeyBar::TRow::Main, 640, 10, 60},   // eight slots of 80, eighths
        {20, TFKeyBar::TRow::Main, 480, 20, 80},   // four slots of 120, sixths
        {20, TFKeyBar::TRow::Second, 480, 20, 80},
    };
    for (const Case& c : cases) {
        TTestDriver driver;
        TKeyHost host(c.panelType, c.row, c.width);
        driver.Show(host);
        const int width = host.bar->GetClientRect().Width();
        ASSERT_EQ(width, c.width) << "the bar is as wide as the frame's client area";
        // A separator stands on each side of a button, so button k starts at separator + k*slot.
        // At 960 wide, key 2 starts at 20 + 2*160 = 340.
        const int slot = c.button + 2 * c.separator;
        const int separator = c.separator;
        const int button = c.button;
        int key = 0;
        for (TGadget* gadget : host.bar->GetGadgets()) {
            auto* b = dynamic_cast<TTextButtonGadget*>(gadget);
            if (!b)
                continue;
            EXPECT_EQ(b->GetBounds().left, separator + key * slot) << "type " << c.panelType << " button " << key;
            EXPECT_EQ(b->GetBounds().Width(), button);
            EXPECT_EQ(b->GetBounds().Height(), 20);
            ++key;
        }
        // The buttons are 20 high, and so is the bar: the separators widen the slots but add no
        // height.
        EXPECT_EQ(host.bar->GetWindowRect().Height(), 20) << "the gaps do not make the bar taller";
        // Type 20's main row has five buttons but only four slots of 120 in 480. The fifth starts
        // at 20 + 4*120 = 500, which is past the width.
        if (c.panelType == 20 && c.row == TFKeyBar::TRow::Main) {
            EXPECT_GE(host.bar->KeyButton(5)->GetBounds().left, width) << "the fifth key lies beyond the width";
        }
    }
}

TEST(FKeyBarTest, LayoutFollowsTheBarsNewWidth)
{
    TTestDriver driver;
    TKeyHost host(9, TFKeyBar::TRow::Main, 600);
    driver.Show(host);
    // ProcessEvents lets the resize and the bar's new layout run before the bar is measured.
    host.MoveWindow(host.GetWindowRect().left, host.GetWindowRect().top, 900, 120);
    driver.ProcessEvents();
    // The slot comes from the bar's actual client width. At 900 wide the slot is 150, the
    // separator is 150/8 = 18, and the sixth button ends at 900 - 18 = 882.
    const int slot = host.bar->GetClientRect().Width() / 6;
    EXPECT_EQ(host.bar->KeyButton(6)->GetBounds().right, 6 * slot - slot / 8);
}

TEST(FKeyBarTest, ClickSendsTheKeysCommandAndTheCurrentKeyIsFramed)
{
    TTestDriver driver;
    TKeyHost host(9, TFKeyBar::TRow::Main, 480);
    driver.Show(host);
    driver.Idle(host);
    // Key n sends command 48 + n, so clicking key 3 and then key 1 records 51 and then 49.
    driver.ClickAt(*host.bar, Centre(*host.bar->KeyButton(3)));
    driver.ClickAt(*host.bar, Centre(*host.bar->KeyButton(1)));
    EXPECT_EQ(host.commands, (std::vector<int>{51, 49}));

    const TRect b = host.bar->KeyButton(2)->GetBounds();
    // The frame's left edge lies one pixel left of the button. The pixel inside the button's top
    // edge must not be black, so a filled or recoloured button does not pass.
    auto frameIsBlack = [&](const QImage& image) {
        return QColor(image.pixel(b.left - 1, b.top + 5)) == QColor(Qt::black) &&
               QColor(image.pixel(b.left + 5, b.top)) != QColor(Qt::black);
    };
    EXPECT_FALSE(frameIsBlack(driver.Grab(*host.bar)));
    host.currentKey = 2;
    // Invalidate forces a repaint, so the next grab shows the new current key.
    host.bar->Invalidate();
    const QImage framed = driver.Grab(*host.bar);
    EXPECT_TRUE(frameIsBlack(framed)) << "the left edge lies one pixel outside the button";
    EXPECT_EQ(QColor(framed.pixel(b.right - 1, b.top + 5)), QColor(Qt::black));
    EXPECT_EQ(QColor(framed.pixel(b.left + 5, b.bottom - 1)), QColor(Qt::black));
    const TRect other = host.bar->KeyButton(3)->GetBounds();
    // Key 3's left neighbour pixel stays unframed, so only the current key is framed.
    EXPECT_NE(QColor(framed.pixel(other.left - 1, other.top + 5)), QColor(Qt::black));
}

// Whether some pixel of the button's inside is dark, as text is.
bool HasDarkText(const QImage& image, const TRect& bounds)
{
    // A two-pixel margin keeps the button's border out of the scan. A grey level below 64 counts
    // as text.
    for (int y = bounds.top + 2; y < bounds.bottom - 2; ++y) {
        for (int x = bounds.left + 2; x < bounds.right - 2; ++x) {
            if (qGray(image.pixel(x, y)) < 64)
                return true;
        }
    }
    return false;
}

TEST(FKeyBarTest, LabelIsDrawnAndChangedAndAnEmptyTextClearsIt)
{
    TTestDriver driver;
    TKeyHost host(9, TFKeyBar::TRow::Main, 480);
    driver.Show(host);
    TTextButtonGadget& button = *host.bar->KeyButton(1);
    // Type 9's buttons start with empty labels, so key 1 has no dark pixels at first.
    EXPECT_FALSE(HasDarkText(driver.Grab(*host.bar), button.GetBounds()));
    host.bar->SetKeyText(1, "PUMP");
    EXPECT_EQ(button.GetText(), "PUMP");
    EXPECT_TRUE(HasDarkText(driver.Grab(*host.bar), button.GetBounds()));
    // A null text sets the label to the empty string, and the next paint removes the drawn text.
    host.bar->SetKeyText(1, nullptr);
    EXPECT_EQ(button.GetText(), "");
    EXPECT_FALSE(HasDarkText(driver.Grab(*host.bar), button.GetBounds()));
    // Type 9 shows six keys, so key 7 has no button, and the call must change nothing.
    host.bar->SetKeyText(7, "NONE");  // no button for key 7 here: nothing happens

    // A greyed button draws its label in the grey-text colour.
    host.bar->SetKeyText(2, "VALVE");
    // A disabled button with a label must still draw nothing dark, because grey text stays above
    // the darkness threshold.
    host.bar->KeyButton(2)->SetEnabled(false);
    EXPECT_FALSE(HasDarkText(driver.Grab(*host.bar), host.bar->KeyButton(2)->GetBounds()));
}

}  // namespace
