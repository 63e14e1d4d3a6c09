/*
 * Routes the frame's Undo, Cut, Copy and Paste commands to the combo box's own edit field by
 * sending it the matching standard edit messages, and enables each command from that field's
 * current state. EditHandle is the shared gate: every handler does nothing, and every enabler
 * disables its command, when there is no live edit window.
 */
#include "plintvlr/tables/ui/edit_combo_box.h"

#include "plintvlr/shell/frame_commands.h"
#include "platform/base/clipboard.h"
#include "platform/ui/command_enabler.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/desktop_clipboard.h"
#include "platform/ui/messages.h"
#include "platform/ui/window_api.h"

const TResponseTable TEditComboBox::Responses{&TComboBox::Responses, {
    OnCommand<&TEditComboBox::CmUndo>(CM_UNDO),
    OnCommand<&TEditComboBox::CmCut>(CM_CUT),
    OnCommand<&TEditComboBox::CmCopy>(CM_COPY),
    OnCommand<&TEditComboBox::CmPaste>(CM_PASTE),
    OnCommandEnable<&TEditComboBox::CeUndo>(CM_UNDO),
    OnCommandEnable<&TEditComboBox::CeSelection>(CM_CUT),
    OnCommandEnable<&TEditComboBox::CeSelection>(CM_COPY),
    OnCommandEnable<&TEditComboBox::CePaste>(CM_PASTE),
}};

TEditComboBox::TEditComboBox(TWindow* parent, int resourceId, UINT textLimit, TModule* module)
    : TComboBox(parent, resourceId, textLimit, module)
{
}

HWND TEditComboBox::EditHandle() const
{
    TEdit* edit = GetEdit();
    // Null when GetEdit gives no edit or its window no longer exists; the handlers and enablers
    // below treat null as nothing to act on.
    return edit && edit->IsWindow() ? edit->GetHandle() : nullptr;
}

bool TEditComboBox::HasSelection() const
{
    HWND edit = EditHandle();
    if (!edit)
        return false;
    DWORD start = 0;
    DWORD end = 0;
    ::SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return start != end;
}

void TEditComboBox::CmUndo()
{
    if (HWND edit = EditHandle())
        ::SendMessage(edit, EM_UNDO);
}

void TEditComboBox::CmCut()
{
    if (HWND edit = EditHandle())
        ::SendMessage(edit, WM_CUT);
}

void TEditComboBox::CmCopy()
{
    if (HWND edit = EditHandle())
        ::SendMessage(edit, WM_COPY);
}

void TEditComboBox::CmPaste()
{
    if (HWND edit = EditHandle())
        ::SendMessage(edit, WM_PASTE);
}

void TEditComboBox::CeUndo(TCommandEnabler& enabler)
{
    HWND edit = EditHandle();
    enabler.Enable(edit && ::SendMessage(edit, EM_CANUNDO) != 0);
}

void TEditComboBox::CeSelection(TCommandEnabler& enabler)
{
    enabler.Enable(HasSelection());
}

void TEditComboBox::CePaste(TCommandEnabler& enabler)
{
    bool text = false;
    // The clipboard is opened only to ask for CF_TEXT and is closed at once; if it cannot be
    // opened, Paste is shown disabled until the next check.
    if (EditHandle() && OpenClipboard(GetHandle())) {
        text = IsClipboardFormatAvailable(CF_TEXT);
        CloseClipboard();
    }
    enabler.Enable(text);
}
