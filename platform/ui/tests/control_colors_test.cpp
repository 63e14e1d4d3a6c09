// Control colours: edits, statics and combo boxes ask their parent for the
// colours they paint with, and keep their own when it gives none.

#include "platform/gdi/brush.h"
#include "platform/gdi/dc.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/static.h"
#include "platform/ui/testing/test_driver.h"
#include "platform/ui/window.h"

#include <QImage>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Distinct ids for the five controls the fixture makes; the colour tests print the id beside a
// failing expectation to say which control failed.
constexpr int kEdit = 1;
constexpr int kReadOnlyEdit = 2;
constexpr int kStatic = 3;
constexpr int kList = 4;
constexpr int kEditCombo = 5;

// Red is the brush and background colour the parent gives, and blue is the text colour that
// HasBluePixel looks for.
const TColor kControlRed(255, 0, 0);
const TColor kControlBlue(0, 0, 255);

// TColorParent records every colour request as a message and control handle pair. While answer is
// true, it sets blue text on a red background and returns its red brush. With answer false, it
// returns null, so the control keeps its own colours.
class TColorParent : public TWindow {
public:
    TColorParent() : TWindow(nullptr, "colours")
    {
        Attr.W = 320;
        Attr.H = 200;
    }

    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

    // Entries are only appended, duplicates included; tests clear the vector themselves when they
    // need a fresh record.
    std::vector<std::pair<UINT, HWND>> asked;
    bool answer = true;

private:
    // The request is logged before answer is checked, so controls are recorded even when no brush
    // is given.
    const TBrush* Answer(UINT msg, TDC& dc, HWND control)
    {
        asked.emplace_back(msg, control);
        if (!answer)
            return nullptr;
        dc.SetTextColor(kControlBlue);
        dc.SetBkColor(kControlRed);
        // The brush is a member, so the returned pointer stays valid as long as the parent does.
        return &brush_;
    }
    const TBrush* EvEdit(TDC& dc, HWND control) { return Answer(WM_CTLCOLOREDIT, dc, control); }
    const TBrush* EvStatic(TDC& dc, HWND control) { return Answer(WM_CTLCOLORSTATIC, dc, control); }
    const TBrush* EvList(TDC& dc, HWND control) { return Answer(WM_CTLCOLORLISTBOX, dc, control); }

    TBrush brush_{kControlRed};
};

// Chaining to TWindow::Responses leaves every other message to the base window's handling.
const TResponseTable TColorParent::Responses{&TWindow::Responses, {
    OnMessage<&TColorParent::EvEdit>(WM_CTLCOLOREDIT),
    OnMessage<&TColorParent::EvStatic>(WM_CTLCOLORSTATIC),
    OnMessage<&TColorParent::EvList>(WM_CTLCOLORLISTBOX),
}};

// True when any recorded request matches both the message and the handle; order and number of
// requests are not checked.
bool Asked(const TColorParent& parent, UINT msg, HWND control)
{
    for (const auto& [m, h] : parent.asked) {
        if (m == msg && h == control)
            return true;
    }
    return false;
}

// A pixel counts as blue text only when blue is above 150 and red and green are both below 100:
// (20, 30, 200) counts, while (120, 120, 255) does not.
bool HasBluePixel(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.blue() > 150 && c.red() < 100 && c.green() < 100)
                return true;
        }
    }
    return false;
}

class ControlColorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        edit = new TEdit(&parent, kEdit, "WWWW", 10, 10, 120, 24);
        readOnly = new TEdit(&parent, kReadOnlyEdit, "read", 10, 40, 120, 24);
        readOnly->Attr.Style |= ES_READONLY;
        label = new TStatic(&parent, kStatic, "WWWW", 10, 70, 120, 20);
        list = new TComboBox(&parent, kList, 150, 10, 120, 100, CBS_DROPDOWNLIST, 0);
        editCombo = new TComboBox(&parent, kEditCombo, 150, 60, 120, 100, CBS_DROPDOWN, 0);
        driver.Show(parent);
    }
    // Pending events are processed while the parent still exists; members then go in reverse
    // order, parent before driver.
    void TearDown() override { driver.ProcessEvents(); }

    TTestDriver driver;
    TColorParent parent;
    TEdit* edit = nullptr;
    TEdit* readOnly = nullptr;
    TStatic* label = nullptr;
    TComboBox* list = nullptr;
    TComboBox* editCombo = nullptr;
};

TEST_F(ControlColorsTest, EachKindAsksWithItsOwnMessage)
{
    // Grabbing the parent paints it with its children, which is what makes each control ask for
    // its colours.
    driver.Grab(parent);
    EXPECT_TRUE(Asked(parent, WM_CTLCOLOREDIT, edit->GetHandle()));
    EXPECT_TRUE(Asked(parent, WM_CTLCOLORSTATIC, readOnly->GetHandle()));
    // A read-only edit asks only as a static does, never with the edit message.
    EXPECT_FALSE(Asked(parent, WM_CTLCOLOREDIT, readOnly->GetHandle()));
    EXPECT_TRUE(Asked(parent, WM_CTLCOLORSTATIC, label->GetHandle()));
    EXPECT_TRUE(Asked(parent, WM_CTLCOLORLISTBOX, list->GetHandle()));
    // The edit field of a combo box asks the combo box's parent, under its own handle.
    ASSERT_NE(editCombo->GetEdit(), nullptr);
    EXPECT_TRUE(Asked(parent, WM_CTLCOLOREDIT, editCombo->GetEdit()->GetHandle()));
    // A disabled edit asks as a static does.
    edit->EnableWindow(false);
    // Clearing first leaves only the requests made while repainting the now disabled edit.
    parent.asked.clear();
    driver.Grab(*edit);
    EXPECT_TRUE(Asked(parent, WM_CTLCOLORSTATIC, edit->GetHandle()));
}

TEST_F(ControlColorsTest, ControlsPaintWithTheColoursTheParentGives)
{
    driver.Grab(parent);
    for (TWindow* control : std::vector<TWindow*>{edit, label}) {
        const QImage image = driver.Grab(*control);
        // Away from the text and the frame: the brush's colour.
        EXPECT_EQ(image.pixelColor(image.width() - 6, image.height() / 2), QColor(Qt::red)) << control->GetId();
        EXPECT_TRUE(HasBluePixel(image)) << control->GetId();
    }
    // A parent that gives no brush leaves the controls their own colours.
    parent.answer = false;
    parent.Invalidate();
    for (TWindow* control : std::vector<TWindow*>{edit, label}) {
        driver.Grab(*control);
        const QImage image = driver.Grab(*control);
        EXPECT_NE(image.pixelColor(image.width() - 6, image.height() / 2), QColor(Qt::red)) << control->GetId();
        EXPECT_FALSE(HasBluePixel(image)) << control->GetId();
    }
}

}  // namespace
