/*
 * Runs the message table browser. It lists the names of tables that the shared registry holds and
 * whose own records read, and posts a selection to the editor window as a table number. Its window
 * handle is published in MessageTableBrowserWindow while it is set up, and cleared on cleanup or
 * destruction. Cut, Copy and Paste move whole tables through the clipboard with menv's block
 * calls, keep registry and list in step, and notify the editor and the message page through
 * TellOthers.
 */
#include "plintvlr/tables/ui/msgbrw.h"

#include "plintvlr/base/str.h"
#include "plintvlr/db/menv.h"
#include "plintvlr/db/menv_registry.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/table_journal.h"
#include "plintvlr/db/text_pool.h"
#include "plintvlr/shell/error_call.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/shell/main_frame.h"
#include "plintvlr/shell/program_objects.h"
#include "plintvlr/tables/ui/editmsg_dlg.h"
#include "plintvlr/tables/ui/message_tables_string_ids.h"
#include "platform/base/clipboard.h"
#include "platform/ui/command_enabler.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/messages.h"
#include "platform/ui/styles.h"
#include "platform/ui/window_api.h"

#include <cstdio>

// LBS_SORT keeps the names sorted, so list indices bear no relation to table numbers;
// SelectedTable maps a name back through the registry.
void RegisterMessageTableBrowserTemplate()
{
    RegisterDialogTemplate(IDD_MESSAGE_TABLE_BROWSER, {Str(kStrMsgBrowserCaption), 0, 0, 154, 126,
        WS_CHILD | WS_CAPTION, "MS Sans Serif", 8, {
        LText(Str(kStrMsgTableName), -1, 7, 5, 95, 9),
        ListBox(IDC_MSG_BROWSER_LIST, 7, 15, 95, 104, LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP),
        DefPushButton(Str(kStrMsgClose), IDCANCEL, 107, 15, 40, 14, WS_TABSTOP),
        PushButton(Str(kStrMsgHelp), IDC_MSG_BROWSER_HELP, 107, 33, 40, 14, WS_TABSTOP),
    }});
}

namespace {

// A table's name as its own record holds it.
bool StoredName(std::uint32_t number, std::string& name)
{
    menv table(nullptr, static_cast<std::int32_t>(number));
    if (!table.Read(static_cast<std::int32_t>(number)))
        return false;
    name = table.GetName();
    return true;
}

}  // namespace

const TResponseTable msgbrw::Responses{&TMDIDialog::Responses, {
    OnNotify<&msgbrw::EvListSelChange>(IDC_MSG_BROWSER_LIST, LBN_SELCHANGE),
    OnMessage<&msgbrw::EvTableChanged>(kMessageTableChangedMessage),
    OnMessage<&msgbrw::EvSelectShownTable>(kSelectShownTableMessage),
    OnCommand<&msgbrw::CmEditCut>(CM_CUT),
    OnCommand<&msgbrw::CmEditCopy>(CM_COPY),
    OnCommand<&msgbrw::CmEditPaste>(CM_PASTE),
    OnCommandEnable<&msgbrw::CeEditCutCopy>(CM_CUT),
    OnCommandEnable<&msgbrw::CeEditCutCopy>(CM_COPY),
    OnCommandEnable<&msgbrw::CeEditPaste>(CM_PASTE),
}};

// The registry is held by reference to the caller's pointer, so a pointer set there later is seen
// here.
msgbrw::msgbrw(TMDIClient* client, Menv_registry*& registry)
    : TMDIDialog(client, IDD_MESSAGE_TABLE_BROWSER, kMessageTableBrowserPositionId, kMessageTableBrowserHelp,
                 TResId(IDI_MESSAGE_TABLES), false),
      list_(new TListBox(this, IDC_MSG_BROWSER_LIST)),
      registry_(registry)
{
    if (!FindDialogTemplate(IDD_MESSAGE_TABLE_BROWSER))
        RegisterMessageTableBrowserTemplate();
}

// Clears the published handle when it is this window's, or when this window no longer exists.
msgbrw::~msgbrw()
{
    if (MessageTableBrowserWindow() && (!IsWindow() || MessageTableBrowserWindow() == GetHandle()))
        MessageTableBrowserWindow() = nullptr;
}

// Placed beside the editor, then publishes its handle and fills the list.
void msgbrw::SetupWindow()
{
    TMDIDialog::SetupWindow();
    OpenBeside(MessageTableEditorWindow());
    MessageTableBrowserWindow() = GetHandle();
    SharedMessageTableRegistry(registry_);
    FillList();
}

// Clears the handle only while it still names this window.
void msgbrw::CleanupWindow()
{
    if (MessageTableBrowserWindow() == GetHandle())
        MessageTableBrowserWindow() = nullptr;
    TMDIDialog::CleanupWindow();
}

// Walks ids 1 to Capacity - 1. Each registered name is replaced by the one the table's record
// holds, and tables whose record does not read are left out.
void msgbrw::FillList()
{
    list_->ClearList();
    Menv_registry& registry = SharedMessageTableRegistry(registry_);
    std::string name;
    for (std::uint32_t id = 1; id < registry.Capacity(); ++id) {
        if (!registry.GetName(id, name))
            continue;
        if (StoredName(id, name))
            list_->AddString(name.c_str());
    }
}

std::uint32_t msgbrw::SelectedTable(std::string& name) const
{
    const int selected = list_->GetSelIndex();
    if (selected < 0)
        return 0;
    name = list_->GetString(selected).substr(0, menv::kMaxName);
    return SharedMessageTableRegistry(registry_).Find(name);
}

// Posted, not sent, so the editor opens the table after this notification returns.
void msgbrw::EvListSelChange()
{
    std::string name;
    const std::uint32_t number = SelectedTable(name);
    if (number != 0 && MessageTableEditorWindow())
        ::PostMessage(MessageTableEditorWindow(), kOpenMessageTableMessage, number, 0);
}

// A what of 0 adds the table's name, and 1 removes the first list entry with that name; other
// values are ignored.
LRESULT msgbrw::EvTableChanged(WPARAM what, LPARAM number)
{
    std::string name;
    if (what != 0 && what != 1)
        return 0;
    // A table deleted is named by the registry, until it lets the name go.
    if (!StoredName(static_cast<std::uint32_t>(number), name) &&
        !(what == 1 && SharedMessageTableRegistry(registry_).GetName(static_cast<std::uint32_t>(number), name)))
        return 0;
    if (what == 0) {
        list_->AddString(name.c_str());
    } else {
        for (int i = 0; i < list_->GetCount(); ++i)
            if (list_->GetString(i) == name) {
                list_->DeleteString(i);
                break;
            }
    }
    return 0;
}

// Selects the entry matching the table's stored name. A number of 0 or less, or one whose record
// does not read, gives index -1 and clears the selection.
LRESULT msgbrw::EvSelectShownTable(WPARAM, LPARAM number)
{
    std::string name;
    int index = -1;
    if (number > 0 && StoredName(static_cast<std::uint32_t>(number), name))
        for (int i = 0; i < list_->GetCount() && index < 0; ++i)
            if (list_->GetString(i) == name)
                index = i;
    list_->SetSelIndex(index);
    return 0;
}

// Sends synchronously, each only when its window is set: to the editor (wParam 1 for a cut, 0 for
// a paste) and to the message page.
void msgbrw::TellOthers(bool cut, std::uint32_t number)
{
    if (MessageTableEditorWindow())
        ::SendMessage(MessageTableEditorWindow(), kMessageTableClipboardMessage, cut ? 1 : 0,
                    static_cast<LPARAM>(number));
    if (MessagePageSlot())
        ::SendMessage(MessagePageSlot(), kMessageTablesChangedMessage, 0, 0);
}

// Reads the whole table with its texts, asks, copies it to the clipboard and deletes it. Only then
// does it drop the table from the registry and the list.
void msgbrw::CmEditCut()
{
    std::string name;
    const std::uint32_t number = SelectedTable(name);
    if (number == 0)
        return;
    pile pool(kTextPoolCapacity);
    pool.Load();
    menv table(&pool, static_cast<std::int32_t>(number));
    if (!table.Read(static_cast<std::int32_t>(number))) {
        // Cut deletes only what it copied: nothing is, and the engineer is told why.
        const std::string reason = _QSglobals.GetDatabase().TableProblem(kTableMessages);
        // snprintf truncates a message longer than the buffer rather than overflowing it.
        char text[1024];
        std::snprintf(text, sizeof text, Str(kStrMsgNotCutUnreadable), name.c_str(), reason.c_str());
        GetErrorHolder().MessageBox(GetHandle(), text, Str(kStrMsgBrowserCaption), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (!AskDeleteMessageTable(GetHandle(), number, name))
        return;
    // Deleted only once the clipboard holds it, so a failed copy loses nothing.
    if (!table.CopyBlock())
        return;
    // A delete the project refuses (it has said why) leaves the table listed.
    if (!table.Delete())
        return;
    SharedMessageTableRegistry(registry_).Remove(name, 1);
    // Deletes at the current selection, the entry SelectedTable resolved.
    list_->DeleteString(list_->GetSelIndex());
    TellOthers(true, number);
}

// A table that does not read copies nothing and shows no message.
void msgbrw::CmEditCopy()
{
    std::string name;
    const std::uint32_t number = SelectedTable(name);
    if (number == 0)
        return;
    pile pool(kTextPoolCapacity);
    pool.Load();
    menv table(&pool, static_cast<std::int32_t>(number));
    if (table.Read(static_cast<std::int32_t>(number)))
        table.CopyBlock();
}

// Pastes under the registry's first free number. The list gains the name only after the save and
// the command both succeed.
void msgbrw::CmEditPaste()
{
    if (!IsClipboardFormatAvailable(kMessageTableClipboardFormat))
        return;
    Menv_registry& registry = SharedMessageTableRegistry(registry_);
    const std::int32_t number = registry.FirstFreeId();
    // With every number in use a paste under -1 would keep the copied number
    // and write over the table the block came from.
    if (number < 1 || number >= static_cast<std::int32_t>(Menv_registry::kCapacity)) {
        GetErrorHolder().MessageBox(GetHandle(), Str(kStrMsgNoFreeTable), Str(kStrMsgBrowserCaption),
                                    MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    pile pool(kTextPoolCapacity);
    pool.Load();
    menv table(&pool, number);
    // The texts, the table and its name as registered are one command.
    TableCommand command(_QSglobals.GetDatabase());
    if (!table.Paste(number))
        return;
    registry.SetNameAt(table.GetName(), static_cast<std::uint32_t>(number));
    std::string registered;
    registry.GetName(static_cast<std::uint32_t>(number), registered);
    // The table takes the name as the registry holds it, so list, registry and record agree.
    table.SetName(registered);
    if (!table.SaveAs(number) || !command.Finish()) {
        // Refused (the project has said why): the number is free again.
        command.Abandon();
        registry.Remove(registered, 1);
        return;
    }
    list_->AddString(registered.c_str());
    TellOthers(false, static_cast<std::uint32_t>(number));
}

// Cut and Copy need a selected entry.
void msgbrw::CeEditCutCopy(TCommandEnabler& enabler)
{
    enabler.Enable(list_->GetSelIndex() >= 0);
}

// Paste needs a message-table block on the clipboard.
void msgbrw::CeEditPaste(TCommandEnabler& enabler)
{
    enabler.Enable(IsClipboardFormatAvailable(kMessageTableClipboardFormat));
}
