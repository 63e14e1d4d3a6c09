// The message box: buttons, default button, icon and answers for each set
// of flags, answered through the test driver as a person would.

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/static.h"
#include "platform/ui/message_box.h"
#include "platform/base/prompt.h"
#include "platform/ui/testing/test_driver.h"
#include "platform/ui/window_api.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// For every flag set, each of its buttons is answered in turn and the dialog must return that
// button's id. A box built from the same flags must then report exactly those buttons, in that
// order.
TEST(MessageBoxTest, ButtonsFollowTheFlagsAndAnswerTheirIds)
{
    struct Case {
        UINT flags;
        std::vector<int> buttons;
    };
    // Each entry's button list gives both the answers tried and the exact order that GetButtons
    // must return.
    const Case cases[] = {
        {MB_OK, {IDOK}},
        {MB_OKCANCEL, {IDOK, IDCANCEL}},
        {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}},
        {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}},
        {MB_YESNO, {IDYES, IDNO}},
        {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}},
    };
    // One driver serves every case. AnswerMessageBox is called before each MessageBoxDialog call,
    // so every box is answered without waiting for input.
    TTestDriver driver;
    for (const Case& c : cases) {
        for (int button : c.buttons) {
            driver.AnswerMessageBox(button);
            EXPECT_EQ(MessageBoxDialog(nullptr, "Question", "Caption", c.flags), button) << c.flags;
        }
        // The box is only constructed, never run, so GetButtons can be read without the driver
        // answering anything.
        TMessageBox box(nullptr, "x", "y", c.flags);
        EXPECT_EQ(box.GetButtons(), c.buttons);
    }
}

TEST(MessageBoxTest, TheDriverRecordsWhatTheBoxSaid)
{
    TTestDriver driver;
    // The queued answer is what MessageBoxDialog returns. The driver also keeps a record of every
    // box it answered.
    driver.AnswerMessageBox(IDNO);
    const int answer = MessageBoxDialog(nullptr, "Do you want to save?", "Data in this Dialog has been Modified",
                                        MB_YESNOCANCEL | MB_ICONQUESTION);
    EXPECT_EQ(answer, IDNO);
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    const TTestDriver::ShownMessageBox& box = driver.MessageBoxes()[0];
    EXPECT_EQ(box.text, "Do you want to save?");
    EXPECT_EQ(box.caption, "Data in this Dialog has been Modified");
    EXPECT_EQ(box.flags, MB_YESNOCANCEL | MB_ICONQUESTION);
    EXPECT_EQ(box.answer, IDNO);
    // One box with MB_ICONQUESTION shown and answered counts as one beep in the driver.
    EXPECT_EQ(driver.BeepCount(), 1);
}

TEST(MessageBoxKeysTest, EnterTakesTheDefaultButton)
{
    struct Case {
        UINT flags;
        int expected;
    };
    const Case cases[] = {
        {MB_YESNO, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_OK | MB_DEFBUTTON3, IDOK},  // a default beyond the buttons falls on the last
    };
    // A new driver for each case keeps recorded boxes and pending callbacks from carrying over
    // into the next case.
    for (const Case& c : cases) {
        TTestDriver driver;
        // The callback runs while the box is open, so the Enter key reaches the running box and
        // picks its default button.
        driver.OnNextMessageBox([&](TMessageBox&) { driver.PressKey(VK_RETURN); });
        EXPECT_EQ(MessageBoxDialog(nullptr, "Text", "Caption", c.flags), c.expected) << c.flags;
    }
}

TEST(MessageBoxKeysTest, EscapeCancelsOnlyWhereCancellingIsPossible)
{
    struct Case {
        UINT flags;
        int afterEscape;  // 0: the box stays open
    };
    const Case cases[] = {
        {MB_OKCANCEL, IDCANCEL},
        {MB_OK, IDOK},
        {MB_YESNOCANCEL, IDCANCEL},
        {MB_YESNO, 0},
        {MB_ABORTRETRYIGNORE, 0},
    };
    for (const Case& c : cases) {
        TTestDriver driver;
        bool stillOpen = false;
        // Escape either closes the box or leaves it running. IsExecuting tells the two apart.
        driver.OnNextMessageBox([&](TMessageBox& box) {
            driver.PressKey(VK_ESCAPE);
            stillOpen = box.IsExecuting();
            // If Escape left the box open, clicking its last button closes it, so that
            // MessageBoxDialog returns and the loop can go on.
            if (stillOpen)
                driver.Click(box, box.GetButtons().back());
        });
        const int answer = MessageBoxDialog(nullptr, "Text", "Caption", c.flags);
        EXPECT_EQ(stillOpen, c.afterEscape == 0) << c.flags;
        // When afterEscape is 0, the answer came from that click and not from Escape, so only the
        // open state is checked.
        if (c.afterEscape) {
            EXPECT_EQ(answer, c.afterEscape) << c.flags;
        }
    }
}

TEST(MessageBoxKeysTest, AButtonsLetterPressesIt)
{
    TTestDriver driver;
    // "n" is the letter of the No button, so typing it answers IDNO.
    driver.OnNextMessageBox([&](TMessageBox&) { driver.TypeKeys("n"); });
    EXPECT_EQ(MessageBoxDialog(nullptr, "Are you sure you want to delete?", "Delete analog Tag",
                               MB_YESNO | MB_ICONQUESTION),
              IDNO);
}

TEST(MessageBoxLayoutTest, IconTextAndButtonsAreLaidOutWithoutOverlap)
{
    TTestDriver driver;
    driver.OnNextMessageBox([&](TMessageBox& modal) {
        QWidget* text = nullptr;
        QWidget* icon = nullptr;
        // The message text is the static with id -1. Any other static child is taken as the icon,
        // so the icon must be the only other TStatic.
        for (TWindow* child : modal.GetChildren()) {
            if (dynamic_cast<TStatic*>(child) && child->GetId() == -1)
                text = child->GetWidget();
            else if (dynamic_cast<TStatic*>(child))
                icon = child->GetWidget();
        }
        ASSERT_NE(text, nullptr);
        ASSERT_NE(icon, nullptr);
        EXPECT_FALSE(qobject_cast<QLabel*>(icon)->pixmap().isNull());
        // The icon must end at or before the point where the text begins, and the buttons must sit
        // below the text, with OK to the left of Cancel and Cancel inside the client area.
        EXPECT_LE(icon->geometry().right(), text->geometry().left());
        const QRect ok = modal.ChildWithId(IDOK)->GetWidget()->geometry();
        const QRect cancel = modal.ChildWithId(IDCANCEL)->GetWidget()->geometry();
        EXPECT_GT(ok.top(), text->geometry().bottom());
        EXPECT_LT(ok.right(), cancel.left());
        EXPECT_LE(cancel.right(), modal.GetClientRect().Width());
        // A text taller than one line of its font has wrapped.
        EXPECT_GT(text->height(), text->fontMetrics().height());  // wrapped
        EXPECT_EQ(modal.GetCaption(), "Data Not Saved");
        driver.Click(modal, IDOK);
    });
    EXPECT_EQ(MessageBoxDialog(nullptr,
                               "Quellstor's analog tag table is full or has no slot large enough for this tag. "
                               "A long text wraps over several lines.",
                               "Data Not Saved", MB_OKCANCEL | MB_ICONEXCLAMATION),
              IDOK);
}

// A short text under a long caption: the box is as wide as the caption in
// a bold title font and the title bar's buttons, so no caption is cut.
TEST(MessageBoxLayoutTest, TheBoxIsAtLeastAsWideAsItsCaption)
{
    const struct {
        const char* text;
        const char* caption;
    } cases[] = {
        {"Data length is not valid.", "Illegal Global Data Length"},
        {"Field is empty.", "Mandatory Field Error Must Be Corrected"},
        {"No.", "Error: record not saved during this operation"},
    };
    TTestDriver driver;
    for (const auto& c : cases) {
        driver.OnNextMessageBox([&](TMessageBox& modal) {
            QFont bold = QApplication::font();
            bold.setBold(true);
            // The caption is measured in the application font made bold.
            const int caption = QFontMetrics(bold).horizontalAdvance(QString::fromLatin1(c.caption));
            // Three caption heights are reserved for the title bar's buttons. For example, with a
            // caption 240 pixels wide and SM_CYCAPTION at 20, the box must be at least 300 pixels
            // wide.
            EXPECT_GE(modal.GetWindowRect().Width(), caption + 3 * GetSystemMetrics(SM_CYCAPTION)) << c.caption;
            driver.Click(modal, IDOK);
        });
        EXPECT_EQ(MessageBoxDialog(nullptr, c.text, c.caption, MB_OK | MB_ICONEXCLAMATION), IDOK);
    }
}

TEST(MessageBoxLayoutTest, TheBoxStandsCentredOverItsOwner)
{
    TTestDriver driver;
    TWindow owner(nullptr, "owner");
    owner.Attr.X = 300;
    owner.Attr.Y = 200;
    owner.Attr.W = 600;
    owner.Attr.H = 400;
    driver.Show(owner);
    // The owner's rectangle is read after it is shown, so the centre is compared with where the
    // owner actually stands rather than with its Attr values.
    const TRect ownerRect = owner.GetWindowRect();
    driver.OnNextMessageBox([&](TMessageBox& modal) {
        const TRect box = modal.GetWindowRect();
        EXPECT_GT(box.Width(), 0);
        // Centres are compared with integer halves, so up to 2 pixels of rounding or layout
        // difference is allowed.
        EXPECT_NEAR((box.left + box.right) / 2, (ownerRect.left + ownerRect.right) / 2, 2);
        EXPECT_NEAR((box.top + box.bottom) / 2, (ownerRect.top + ownerRect.bottom) / 2, 2);
        driver.Click(modal, IDOK);
    });
    EXPECT_EQ(MessageBoxDialog(owner.GetHandle(), "Database demo exists. Please enter another name.", "New Project",
                               MB_OK | MB_ICONEXCLAMATION),
              IDOK);
}

TEST(MessageBoxTest, UnexpectedBoxesFailTheTestInsteadOfHanging)
{
    int answer = 0;
    // No answer is queued. The driver reports a nonfatal failure naming the box's text instead of
    // blocking, and the call still returns.
    EXPECT_NONFATAL_FAILURE(
        {
            TTestDriver driver;
            answer = MessageBoxDialog(nullptr, "Surprise", "Caption", MB_YESNO);
        },
        "unexpected message box \"Surprise\"");
    // The box that nobody answered returns IDCANCEL.
    EXPECT_EQ(answer, IDCANCEL);
}

TEST(MessageBeepTest, BeepsAreRecorded)
{
    TTestDriver driver;
    MessageBeep(MB_ICONEXCLAMATION);
    MessageBeep(MB_OK);
    // Each MessageBeep call counts once, whatever its flags.
    EXPECT_EQ(driver.BeepCount(), 2);
    // MessageBeepHistory keeps the flags of each beep, so the last entry is the last call's MB_OK.
    EXPECT_EQ(MessageBeepHistory().back(), MB_OK);
}

}  // namespace
