/*
 * Runs the overview group browser, a list of the project's groups in which each line is a number
 * and a name. It stays in step with the editor through the shared window handles and messages.
 * Selecting a line asks the editor to show that group, and the editor's WM_OVGROUPSHOWN reply
 * reselects or refills the list. Expand switches between stored groups only and every number up to
 * the panel's limit. Cut, Copy and Paste move whole groups through OvClip, whose list datum marks
 * it as holding a group. When the editor is open, a cut goes through its Delete Record.
 */
#include "plintvlr/tables/ui/ovwpick_dlg.h"

#include "platform/ui/command_enabler.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/messages.h"
#include "platform/ui/styles.h"
#include "platform/ui/window_api.h"
#include "plintvlr/base/app.h"
#include "plintvlr/base/main_window.h"
#include "plintvlr/base/shell_string_ids.h"
#include "plintvlr/base/str.h"
#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/ov_class.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/shell/command_registry.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/shell/mdi_hosts.h"
#include "plintvlr/tables/ui/ov_group_dlg.h"
#include "plintvlr/tables/ui/ov_group_links.h"
#include "plintvlr/tables/ui/ov_group_string_ids.h"

#include <cctype>
#include <cstdlib>

namespace {

// The blanks after a group's number: the names line up under the heading.
constexpr int kNameColumnBlanks = 9;
// Names longer than 25 characters are cut short in the list line.
constexpr std::size_t kShownNameLength = 25;

void RegisterBrowserTemplate()
{
    // Built the first time a browser is constructed, when no template with this id is registered
    // yet.
    RegisterDialogTemplate(IDD_OVGROUP_BROWSER, {Str(kStrOvBrowserCaption), 0, 0, 190, 150, WS_CHILD | WS_CAPTION,
        "MS Sans Serif", 8, {
        LText(Str(kStrOvBrowserHeading), IDC_OVBROWSER_HEADING, 9, 5, 120, 8),
        ListBox(IDC_OVBROWSER_LIST, 7, 15, 124, 128, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP),
        PushButton("", IDC_OVBROWSER_EXPAND, 138, 15, 45, 14, WS_TABSTOP),
        PushButton(Str(kStrOvClose), IDCLOSE, 138, 33, 45, 14, WS_TABSTOP),
        PushButton(Str(kStrOvHelp), IDHELP, 138, 51, 45, 14, WS_TABSTOP),
    }});
}

adatabase& Database()
{
    return _QSglobals.GetDatabase();
}

OvList& Groups()
{
    return GetOvList();
}

bool GroupExists(int number)
{
    // The range is checked before the 16-bit cast, so 65537 cannot wrap around to group 1.
    return number > 0 && number <= 0xFFFF && Groups().Contains(static_cast<std::uint16_t>(number));
}

// The number a line starts with; 0 when it starts with none.
int LineNumber(const std::string& line)
{
    // atoi reads only the leading digits, so "12    Pumps" gives 12. An empty line gives 0,
    // because its first character is the terminator.
    return std::isdigit(static_cast<unsigned char>(line.c_str()[0])) ? std::atoi(line.c_str()) : 0;
}

// Whether a line is the line of that number: its digits, then a blank or
// the end. Group 1's line is not group 10's.
bool IsLineOf(const std::string& line, int number)
{
    const std::string digits = std::to_string(number);
    // For example, number 1 against "10   X": the line starts with "1", but the next character is
    // '0', so the result is false.
    return line.starts_with(digits) && (line.size() == digits.size() || line[digits.size()] == ' ');
}

ovwpickDlg* OpenBrowser()
{
    // dynamic_cast gives null when the window is not an ovwpickDlg.
    return dynamic_cast<ovwpickDlg*>(GetWindowPtr(OvBrowserWindow));
}

}  // namespace

void OpenOverviewBrowser(TMDIClient* client)
{
    // There is only ever one browser. An open one is brought to the front, through its host window
    // when it has one.
    if (ovwpickDlg* open = OpenBrowser()) {
        if (open->GetHost())
            open->GetHost()->BringWindowToTop();
        else
            open->BringWindowToTop();
        return;
    }
    auto* browser = new ovwpickDlg(client);
    // A browser whose Create fails is deleted.
    if (!browser->Create())
        delete browser;
}

void RegisterOverviewBrowserCommands()
{
    for (UINT command : {CM_CUT, CM_COPY, CM_PASTE})
        RegisterWindowCommand(command);
}

const TResponseTable ovwpickDlg::Responses{&TMDIDialog::Responses, {
    OnCommand<&ovwpickDlg::CmClose>(IDCLOSE),
    OnMessage<&ovwpickDlg::EvClose>(WM_CLOSE),
    OnCommand<&ovwpickDlg::CmExpand>(IDC_OVBROWSER_EXPAND),
    OnCommand<&ovwpickDlg::CmHelpButton>(IDHELP),
    OnNotify<&ovwpickDlg::LbnDblClk>(IDC_OVBROWSER_LIST, LBN_DBLCLK),
    OnNotify<&ovwpickDlg::LbnSelChange>(IDC_OVBROWSER_LIST, LBN_SELCHANGE),
    OnCommand<&ovwpickDlg::SelectCurrent>(CM_SELECTCURRENTGROUP),
    OnCommand<&ovwpickDlg::CmEditCut>(CM_CUT),
    OnCommand<&ovwpickDlg::CmEditCopy>(CM_COPY),
    OnCommand<&ovwpickDlg::CmEditPaste>(CM_PASTE),
    OnCommandEnable<&ovwpickDlg::CeCutCopy>(CM_CUT),
    OnCommandEnable<&ovwpickDlg::CeCutCopy>(CM_COPY),
    OnCommandEnable<&ovwpickDlg::CePaste>(CM_PASTE),
    OnMessage<&ovwpickDlg::EvGroupShown>(WM_OVGROUPSHOWN),
}};

ovwpickDlg::ovwpickDlg(TMDIClient* client, int resourceId, TModule* module)
    : TMDIDialog(client, resourceId == 0 ? IDD_OVGROUP_BROWSER : resourceId, kOvBrowserPositionId,
                 kOvBrowserHelpContext, TResId(kOvGroupIcon), false, module),
      list_(new TListBox(this, IDC_OVBROWSER_LIST))
{
    if (!FindDialogTemplate(IDD_OVGROUP_BROWSER))
        RegisterBrowserTemplate();
}

ovwpickDlg::~ovwpickDlg()
{
    // Here, so that this class's CleanupWindow runs.
    if (IsWindow())
        Destroy(IDCANCEL);
}

void ovwpickDlg::SetupWindow()
{
    TMDIDialog::SetupWindow();
    // The browser is placed relative to the editor's window.
    OpenBeside(OvEditorWindow);
    OvBrowserWindow = GetHandle();
    // Every browser opens collapsed, showing stored groups only.
    expanded_ = false;
    SetDlgItemText(IDC_OVBROWSER_EXPAND, Str(kStrOvExpand));
    // FillList ends by selecting the current group.
    FillList();
}

void ovwpickDlg::CleanupWindow()
{
    // However the browser ends, the group it held for pasting goes with it.
    OvClip.SetListData(0);
    // Cleared only while it still names this window.
    if (OvBrowserWindow == GetHandle())
        OvBrowserWindow = nullptr;
    TMDIDialog::CleanupWindow();
}

std::string ovwpickDlg::LineOf(const ovClass& group)
{
    const int number = group.GetNumber();
    std::string line = std::to_string(number);
    // Number 7 gets two blanks for being under 10, two for being under 100, then 9 more, so 13
    // blanks come before the name. Number 42 gets 11 blanks and number 123 gets 9.
    if (number < 10)
        line += "  ";
    if (number < 100)
        line += "  ";
    line.append(kNameColumnBlanks, ' ');
    return line + group.GetName().substr(0, kShownNameLength);
}

int ovwpickDlg::Limit() const
{
    // The number of groups that the project's panel type allows, as qsGlobals reports it.
    return qsGlobals::GetPanelLimit(Database().GetPanelType(), 4);
}

void ovwpickDlg::FillList()
{
    list_->ClearList();
    const int limit = Limit();
    if (expanded_) {
        // Expanded: one line for each number from 1 to the limit. Stored groups show their full
        // line and free numbers show bare digits, so line i is always number i + 1.
        for (int number = 1; number <= limit; ++number) {
            const ovClass* group = Groups().Find(static_cast<std::uint16_t>(number));
            list_->AddString(group ? LineOf(*group).c_str() : std::to_string(number).c_str());
        }
    } else {
        // Collapsed: stored groups in list order. The loop stops at the first group numbered 0 or
        // above the limit, so no later group is listed either.
        for (const ovClass& group : Groups()) {
            if (group.GetNumber() == 0 || group.GetNumber() > limit)
                break;
            list_->AddString(LineOf(group).c_str());
        }
    }
    SelectCurrent();
}

void ovwpickDlg::SelectCurrent()
{
    const int current = _QSglobals.GetCurrentOverviewGroup();
    int line = -1;
    if (!Groups().IsEmpty()) {
        if (expanded_) {
            line = current >= 1 && current <= list_->GetCount() ? current - 1 : -1;
        } else {
            // Collapsed: the first line whose leading number is exactly the current one.
            for (int i = 0; i < list_->GetCount() && line < 0; ++i) {
                if (IsLineOf(list_->GetString(i), current))
                    line = i;
            }
        }
    }
    // -1 clears the selection, for example when the project has no groups or the current group is
    // not listed.
    list_->SetSelIndex(line);
}

int ovwpickDlg::GetSelectedNumber() const
{
    const int line = list_->GetSelIndex();
    // 0 when no line is selected.
    return line < 0 ? 0 : LineNumber(list_->GetString(line));
}

bool ovwpickDlg::SelectedGroupExists() const
{
    return GroupExists(GetSelectedNumber());
}

void ovwpickDlg::CmExpand()
{
    expanded_ = !expanded_;
    // The button text names the state that a press switches to, so it reads Collapse while the
    // list is expanded.
    SetDlgItemText(IDC_OVBROWSER_EXPAND, Str(expanded_ ? kStrOvCollapse : kStrOvExpand));
    FillList();
}

void ovwpickDlg::CmHelpButton()
{
    CmHelp();
}

void ovwpickDlg::CmClose()
{
    // Empties the clipboard before closing; CleanupWindow does the same for every other way the
    // window ends.
    OvClip.SetListData(0);
    CloseWindow(IDOK);
}

void ovwpickDlg::EvClose()
{
    // The close box and the editor's WM_CLOSE take the same path as the Close button.
    CmClose();
}

void ovwpickDlg::LbnSelChange()
{
    // Free numbers in the expanded list are sent as well, and the editor then opens a new group
    // under that number. With no editor open, nothing happens.
    const int number = GetSelectedNumber();
    if (number != 0 && OvEditorWindow)
        ::SendMessage(OvEditorWindow, WM_OVGOTOGROUP, static_cast<WPARAM>(number), 0);
}

void ovwpickDlg::LbnDblClk()
{
    const int number = GetSelectedNumber();
    // Acts only when no editor is open. The selected number becomes current, and an editor opened
    // by the posted command starts on it (see TOVGroupDlg::SetupWindow).
    if (OvEditorWindow || number == 0)
        return;
    _QSglobals.SetCurrentOverviewGroup(number);
    if (HWND main = GetMainWindowHandle())
        ::PostMessage(main, WM_COMMAND, CM_OVERVIEWGROUPS, 0);
}

LRESULT ovwpickDlg::EvGroupShown(WPARAM number, LPARAM refill)
{
    // The editor's shown number becomes the project's current group here too, and the reselection
    // follows from it.
    _QSglobals.SetCurrentOverviewGroup(static_cast<int>(number));
    if (refill != 0)
        FillList();
    else
        SelectCurrent();
    return 0;
}

// ------------------------------------------------------------ whole groups

void ovwpickDlg::CeCutCopy(TCommandEnabler& enabler)
{
    // Cut and Copy need a selected line that is a stored group, not a free number.
    enabler.Enable(SelectedGroupExists());
}

void ovwpickDlg::CePaste(TCommandEnabler& enabler)
{
    enabler.Enable(OvClipHoldsGroup());
}

void ovwpickDlg::CmEditCopy()
{
    const int number = GetSelectedNumber();
    if (!GroupExists(number))
        return;
    OvClip.CopyFrom(*Groups().Find(static_cast<std::uint16_t>(number)));
    // Marks the clipboard as holding a group, which CePaste checks.
    OvClip.SetListData(1);
}

void ovwpickDlg::CmEditCut()
{
    const int number = GetSelectedNumber();
    if (!GroupExists(number))
        return;
    if (OvEditorWindow) {
        // The editor's own Delete Record asks and deletes the group it
        // shows, which must be the one cut: it is shown first, and the cut
        // ends when the engineer keeps the shown one.
        ::SendMessage(OvEditorWindow, WM_OVGOTOGROUP, static_cast<WPARAM>(number), 0);
        auto* editor = dynamic_cast<TOVGroupDlg*>(GetWindowPtr(OvEditorWindow));
        // The editor kept its shown group (Cancel, or its edits failed to save), so nothing is cut
        // or copied.
        if (!editor || editor->GetShownNumber() != number)
            return;
        // Copied before Delete Record, which removes the group from the list.
        OvClip.CopyFrom(*Groups().Find(static_cast<std::uint16_t>(number)));
        ::SendMessage(OvEditorWindow, WM_COMMAND, CM_DELETERECORD, 0);
    } else {
        OvClip.CopyFrom(*Groups().Find(static_cast<std::uint16_t>(number)));
        CutWithoutEditor(number);
    }
    // Refilled on both paths. On the editor's path, its deletion has already asked for a refill
    // through WM_OVGROUPSHOWN.
    FillList();
    // Answered No, the cut still copied the group.
    OvClip.SetListData(1);
}

void ovwpickDlg::CutWithoutEditor(int number)
{
    if (TApp::MessageBox(nullptr, GetHandle(), Str(kStrOvAreYouSureDelete), Str(kStrOvDeleteGroup),
                         MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (!Groups().Remove(Database(), static_cast<std::uint16_t>(number)))
        return;
    // Deleting the last group empties the list and its selection, and no current group is chosen.
    if (Groups().IsEmpty()) {
        TApp::MessageBox(nullptr, GetHandle(), Str(kStrOvLastGroupDeleted), Str(kStrApplicationMessage),
                         MB_OK | MB_ICONEXCLAMATION);
        list_->SetSelIndex(-1);
        list_->ClearList();
        return;
    }
    // Reloaded from the database before the next group is picked.
    Groups().Load(Database());
    // The group after the deleted one becomes current, or the first group
    // when it was the last.
    int current = Groups().begin()->GetNumber();
    for (const ovClass& group : Groups()) {
        if (group.GetNumber() > number) {
            current = group.GetNumber();
            break;
        }
    }
    _QSglobals.SetCurrentOverviewGroup(current);
}

void ovwpickDlg::CmEditPaste()
{
    const int number = GetSelectedNumber();
    // Needs a selected line and a clipboard holding a group; the line may be a free number in the
    // expanded list.
    if (!OvClipHoldsGroup() || number == 0)
        return;
    // The group is pasted as a copy, so OvClip stays full for further pastes.
    ovClass group;
    group.CopyFrom(OvClip);
    // Pasted onto a free number the group takes that number; onto a stored
    // group, it takes that group's place and keeps its number.
    group.SetNumber(static_cast<std::uint16_t>(number));
    const bool onFreeNumber = !GroupExists(number);
    // A paste the project refuses (it has said why) changes nothing here.
    if (Groups().Update(Database(), group) != DF_OK)
        return;
    if (onFreeNumber)
        OvClip.SetNumber(static_cast<std::uint16_t>(number));
    if (OvEditorWindow)
        ::SendMessage(OvEditorWindow, WM_OVGOTOGROUP, static_cast<WPARAM>(number), 1);
    // Refilled so that a free number's bare line becomes the pasted group's line.
    FillList();
}
