// A window that waits on another, as a dialog waits on the dialog it opened:
// disabled while the other is open, it keeps its place in front and gets its
// focus back when enabled, and when the other closes the MDI child that was
// in front before it is in front again, not the next one by creation. A
// window whose icon picture is not there shows the program's.

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/mdi_child.h"
#include "platform/ui/mdi_client.h"
#include "platform/ui/mdi_frame.h"
#include "platform/ui/resources.h"
#include "platform/ui/testing/test_driver.h"
#include "platform/ui/window_api.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

constexpr int IDC_OPEN = 101;
constexpr int IDC_FIELD = 102;

class WaitingWindowsTest : public ::testing::Test {
protected:
    WaitingWindowsTest()
    {
        frame.Attr.W = 700;
        frame.Attr.H = 500;
        driver.Show(frame);
    }
    ~WaitingWindowsTest() override
    {
        if (frame.IsWindow())
            frame.Destroy();
    }

    TMDIClient& Client() { return *frame.GetMDIClient(); }

    // A child with a field and a button, as a dialog host is.
    TMDIChild& Child(const char* caption)
    {
        auto* child = new TMDIChild(Client(), caption);
        new TEdit(child, IDC_FIELD, "", 10, 10, 100, 20);
        new TButton(child, IDC_OPEN, "Open", 10, 40, 80, 24);
        child->Attr.W = 300;
        child->Attr.H = 200;
        child->Create();
        driver.ProcessEvents();
        return *child;
    }

    TTestDriver driver;
    TMDIFrame frame{"Frame", TResId()};
};

TEST_F(WaitingWindowsTest, ADisabledWindowKeepsItsPlaceAndGetsItsFocusBack)
{
    TMDIChild& editor = Child("Editor");
    TMDIChild& sets = Child("Sets");
    driver.Focus(sets, IDC_OPEN);
    ASSERT_EQ(Client().GetActiveMDIChild(), &sets);

    // Disabled while its button has the focus: the focus goes nowhere, and
    // nothing else comes to the front.
    sets.EnableWindow(false);
    driver.ProcessEvents();
    EXPECT_EQ(Client().GetActiveMDIChild(), &sets);
    EXPECT_EQ(GetFocus(), nullptr);

    // The window it waits on opens and closes: the one it was opened from is
    // in front again, its button with the focus.
    TMDIChild& key = Child("Key");
    EXPECT_EQ(Client().GetActiveMDIChild(), &key);
    driver.Focus(key, IDC_FIELD);
    sets.EnableWindow(true);
    key.Destroy(0);
    driver.ProcessEvents();
    EXPECT_EQ(Client().GetActiveMDIChild(), &sets);
    EXPECT_EQ(GetFocus(), sets.GetDlgItem(IDC_OPEN));
    (void)editor;

    // A control that is itself disabled lets the focus move on as before,
    // and enabling it again does not take the focus back.
    driver.Focus(sets, IDC_FIELD);
    sets.ChildWithId(IDC_FIELD)->EnableWindow(false);
    sets.ChildWithId(IDC_FIELD)->EnableWindow(true);
    EXPECT_NE(GetFocus(), sets.GetDlgItem(IDC_FIELD));
}

TEST_F(WaitingWindowsTest, AWindowWhosePictureIsMissingShowsTheProgramsIcon)
{
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    const QIcon program(QPixmap::fromImage(picture));
    const QIcon before = QApplication::windowIcon();
    QApplication::setWindowIcon(program);
    TMDIChild& child = Child("No picture");
    child.SetIcon(nullptr, TResId(64999));
    EXPECT_FALSE(HasIconResource(TResId(64999)));
    EXPECT_EQ(child.GetWidget()->windowIcon().pixmap(16).toImage().pixel(8, 8), picture.pixel(8, 8));
    QApplication::setWindowIcon(before);
}

}  // namespace
