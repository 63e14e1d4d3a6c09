// Editor dialogs in their MDI hosts: where a host opens and whether its
// place is kept, the close box reaching the editor, hosts that cannot be
// resized, the dialog's help topic and the page editor kept disabled.

#include "plintvlr/shell/editor_bases.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/shell/mdi_hosts.h"
#include "plintvlr/shell/page_editor_lock.h"
#include "platform/ui/help.h"
#include "platform/ui/menu.h"
#include "platform/ui/window_api.h"
#include "shell_fixture.h"
#include "stand_in_editor_bases.h"
#include "stand_in_editors.h"

#include <fstream>
#include <sstream>

namespace {

class MDIDialogTest : public EditorBasesTest {
protected:
    // Each dialog is made with new and returned by reference, and the fixture never deletes it.
    // ProcessEvents runs the pending messages so the host's state is settled before the caller
    // reads it.
    TStandInDialog& OpenDialog(int positionId, int helpId = 0, bool disableEditor = false)
    {
        auto* dialog = new TStandInDialog(&Client(), positionId, helpId, disableEditor);
        EXPECT_TRUE(dialog->Create());
        driver.ProcessEvents();
        return *dialog;
    }

    // The profile's text, empty when there is none yet.
    std::string ProfileText()
    {
        // With no profile file nothing is read, so the result is empty and a search for POSITIONS
        // fails, as it does on a profile without that section.
        std::ifstream in(profile_ + "/PLINTVLR.INI");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(MDIDialogTest, HostWithoutPositionIdOpensAtTheTopLeftAndKeepsNoPlace)
{
    Start();
    TStandInDialog& dialog = OpenDialog(0);
    TInnerMDIChild* host = dialog.GetHost();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(dialog.GetHostHandle(), host->GetHandle());
    EXPECT_TRUE(host->IsWindowVisible());
    EXPECT_EQ(host->GetWindowText(), "Recipe Group Editor") << "the host shows the dialog's caption";
    // A position id of 0 places the host at the client area's origin, converted to screen
    // coordinates for comparison with the window rectangle.
    EXPECT_EQ(host->GetWindowRect().TopLeft(), Client().ClientToScreen({0, 0}));
    // One host, just big enough for the dialog.
    int hosts = 0;
    // Counts only MDI children whose windows still exist, so a result of 1 shows the dialog got
    // exactly one host.
    for (TWindow* child : Client().GetChildren())
        hosts += dynamic_cast<TMDIChild*>(child) && child->IsWindow() ? 1 : 0;
    EXPECT_EQ(hosts, 1);
    EXPECT_EQ(host->GetClientRect().Size(), dialog.GetWindowRect().Size());
    EXPECT_TRUE(Screenshot(Frame(), "mdi_dialog_hosted"));

    // Cancel destroys both the dialog and its host. With position id 0, closing also writes
    // nothing under POSITIONS.
    dialog.SendMessage(WM_COMMAND, IDCANCEL);
    driver.ProcessEvents();
    EXPECT_FALSE(dialog.IsWindow());
    EXPECT_FALSE(host->IsWindow()) << "the host goes with its editor";
    EXPECT_EQ(dialog.GetHostHandle(), nullptr);
    EXPECT_EQ(ProfileText().find("POSITIONS"), std::string::npos);
}

TEST_F(MDIDialogTest, HostWithASavedPlaceOpensThereAndSavesItOnClosing)
{
    // The saved place is an offset from the client's window rectangle, so 30 and 20 are not screen
    // coordinates.
    SetProfile("POSITIONS", "4900X", "30");
    SetProfile("POSITIONS", "4900Y", "20");
    Start();
    Frame().MoveWindow(0, 0, 800, 600);
    driver.ProcessEvents();
    TStandInDialog& dialog = OpenDialog(4900);
    TInnerMDIChild* host = dialog.GetHost();
    ASSERT_NE(host, nullptr);
    EXPECT_TRUE(host->IsWindowVisible());
    const TRect client = Client().GetWindowRect();
    // For example, a client whose window starts at (100, 80) puts the host at (130, 100).
    EXPECT_EQ(host->GetWindowRect().TopLeft(), TPoint(client.left + 30, client.top + 20));

    // Moved by the engineer, closed, and opened again where it was left.
    host->MoveWindow(50, 40, host->GetWindowRect().Width(), host->GetWindowRect().Height());
    const TPoint moved = host->GetWindowRect().TopLeft();
    dialog.SendMessage(WM_COMMAND, IDCANCEL);
    // There is no ProcessEvents between the cancel and these reads, so the place must already be
    // written while the cancel is handled. The place is stored as the moved corner minus the
    // client's corner.
    EXPECT_EQ(Profile("POSITIONS", "4900X"), std::to_string(moved.x - client.left));
    EXPECT_EQ(Profile("POSITIONS", "4900Y"), std::to_string(moved.y - client.top));
    TStandInDialog& again = OpenDialog(4900);
    ASSERT_NE(again.GetHost(), nullptr);
    // Reopening with the same id turns the saved offsets back into the same screen point.
    EXPECT_EQ(again.GetHost()->GetWindowRect().TopLeft(), moved);
}

TEST_F(MDIDialogTest, CloseBoxAsksTheEditorAndTheHostCannotBeResized)
{
    Start();
    TStandInDialog& dialog = OpenDialog(0);
    TInnerMDIChild& host = *dialog.GetHost();
    EXPECT_FALSE(host.GetStyle() & WS_MAXIMIZEBOX);
    EXPECT_TRUE(driver.SystemMenuItemState(host, SC_SIZE) & MF_GRAYED);

    // Every edge and corner answers as plain border, so dragging changes nothing.
    const TRect r = host.GetWindowRect();
    // The points lie just inside the middle of each edge and at the top-left and bottom-right
    // corners.
    const TPoint edges[] = {{r.left + 1, r.top + r.Height() / 2}, {r.right - 2, r.top + r.Height() / 2},
                            {r.left + r.Width() / 2, r.top + 1},  {r.left + r.Width() / 2, r.bottom - 2},
                            {r.left + 1, r.top + 1},              {r.right - 2, r.bottom - 2}};
    for (const TPoint& edge : edges) {
        const LRESULT hit = host.HandleMessage(WM_NCHITTEST, 0, PointToLParam(edge));
        // HTLEFT through HTBOTTOMRIGHT are the hit-test codes for sizing edges and corners, so no
        // answer may fall in that range.
        EXPECT_FALSE(hit >= HTLEFT && hit <= HTBOTTOMRIGHT) << "hit " << hit;
    }
    const TSize before = host.GetWindowRect().Size();
    // The drag starts two pixels inside the bottom-right corner and pulls outward by 42 by 32.
    driver.DragFrame(host, {before.cx - 2, before.cy - 2}, {before.cx + 40, before.cy + 30});
    EXPECT_EQ(host.GetWindowRect().Size(), before);

    // The close box reaches the editor, which may refuse.
    dialog.refuseClose = true;
    // closeRequests counts each time the close box asks the editor, so it rises even when the
    // editor refuses.
    EXPECT_TRUE(driver.ChooseSystemMenuItem(host, SC_CLOSE));
    driver.ProcessEvents();
    EXPECT_EQ(dialog.closeRequests, 1);
    EXPECT_TRUE(dialog.IsWindow());
    EXPECT_TRUE(host.IsWindow());
    dialog.refuseClose = false;
    EXPECT_TRUE(driver.ChooseSystemMenuItem(host, SC_CLOSE));
    driver.ProcessEvents();
    EXPECT_EQ(dialog.closeRequests, 2);
    EXPECT_FALSE(dialog.IsWindow());
}

TEST_F(MDIDialogTest, CurrentTopicShowsTheDialogsHelp)
{
    MDIFrame& frame = Start();
    const std::size_t before = HelpRequests().size();
    // With no editor dialog open, Current Topic is greyed.
    EXPECT_TRUE(driver.OpenMenuItem(frame, CM_CURRENTTOPIC) & MF_GRAYED) << "no editor dialog on the route";
    driver.CloseMenus();

    TStandInDialog& silent = OpenDialog(0, 0);
    driver.Focus(silent, IDC_STANDIN_NAME);
    EXPECT_FALSE(driver.OpenMenuItem(frame, CM_CURRENTTOPIC) & MF_GRAYED);
    driver.CloseMenus();
    EXPECT_TRUE(driver.ChooseMenuItem(frame, CM_CURRENTTOPIC));
    // A dialog with help id 0 enables the item, but choosing it sends no help request.
    EXPECT_EQ(HelpRequests().size(), before) << "help id 0 shows nothing";

    TStandInDialog& helpful = OpenDialog(0, 4711);
    driver.Focus(helpful, IDC_STANDIN_NAME);
    driver.AnswerMessageBox(IDOK);  // no help is installed here
    EXPECT_TRUE(driver.ChooseMenuItem(frame, CM_CURRENTTOPIC));
    ASSERT_EQ(HelpRequests().size(), before + 1);
    const THelpRequest& request = HelpRequests().back();
    // The help file is looked up under the program folder's HELP directory, and the dialog's help
    // id is passed as the context.
    EXPECT_EQ(request.file, program_ + "/HELP/PLINTVLR.HLP");
    EXPECT_EQ(request.command, HELP_CONTEXT);
    EXPECT_EQ(request.data, 4711u);
}

TEST_F(MDIDialogTest, EditorDialogsKeepThePageEditorDisabledUntilTheLastCloses)
{
    TWindow* pages = StartWithPageEditor();
    ASSERT_NE(pages, nullptr);

    TStandInDialog& first = OpenDialog(0, 0, true);
    TStandInDialog& second = OpenDialog(0, 0, true);
    EXPECT_FALSE(pages->IsWindowEnabled());
    // Each dialog opened with disableEditor adds one hold, so two dialogs give 2. The page editor
    // stays disabled while any hold remains.
    EXPECT_EQ(PageEditorHolds(&Client()), 2);
    first.SendMessage(WM_COMMAND, IDCANCEL);
    driver.ProcessEvents();
    EXPECT_FALSE(pages->IsWindowEnabled()) << "the other dialog still holds it";
    second.SendMessage(WM_COMMAND, IDCANCEL);
    driver.ProcessEvents();
    EXPECT_TRUE(pages->IsWindowEnabled());
    // Once the last hold is released, the page editor becomes the active child again.
    EXPECT_EQ(Client().GetActiveMDIChild(), pages);
}

}  // namespace

TEST_F(MDIDialogTest, KeysInAFieldAreItsOwnAndEnterPressesTheDefaultButton)
{
    Start();
    TStandInDialog& dialog = OpenDialog(0);
    driver.Type(dialog, IDC_STANDIN_NAME, "Pump");
    // Ctrl+A selects the whole field, so the next typing replaces "Pump" rather than adding to it.
    driver.PressKey('A', MK_CONTROL);
    driver.TypeKeys("Valve");
    EXPECT_EQ(dialog.GetDlgItemText(IDC_STANDIN_NAME), "Valve") << "Ctrl+A selected the field's text";
    driver.PressKey(VK_LEFT);
    driver.PressKey(VK_BACK);
    // Left moves the caret in front of the final 'e' of "Valve", and Backspace removes the 'v'
    // before it, leaving "Vale".
    EXPECT_EQ(dialog.GetDlgItemText(IDC_STANDIN_NAME), "Vale");
    // A key the field does not handle is still the frame's.
    driver.PressKey('S', MK_CONTROL);
    EXPECT_EQ(dialog.saveRecords, 1);

    // Enter in the field presses the dialog's default button, which closes it.
    driver.PressKey(VK_RETURN);
    driver.ProcessEvents();
    EXPECT_FALSE(dialog.IsWindow()) << "Enter pressed the default button";
}
