/*
 * Keeps at most one comms block browser: a list of the project's comms blocks that works with the
 * open comms block editor through the global handles CommsBrowserHandle and CommsEditorHandle.
 * Choosing or double-clicking a line sets the current block and sends WM_GOTOCOMMSBLOCK to the
 * editor. Cut, copy and paste move whole blocks through a private clipboard format, with a text
 * copy alongside. The list shows either the stored blocks only or, when expanded, every number up
 * to the panel's limit, and it is refilled after each change. SetupWindow publishes this browser's
 * handle and CleanupWindow clears it again.
 */
#include "plintvlr/comms/ui/comms_block_browser.h"

#include "plintvlr/base/app.h"
#include "plintvlr/base/clipboard_copy.h"
#include "plintvlr/base/main_window.h"
#include "plintvlr/base/shell_string_ids.h"
#include "plintvlr/base/str.h"
#include "plintvlr/comms/comms_block_image.h"
#include "plintvlr/comms/comms_string_ids.h"
#include "plintvlr/comms/ui/comms_block_dlg.h"
#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/cb_class.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/shell/comms_block_browser.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/shell/mdi_hosts.h"
#include "platform/base/clipboard.h"
#include "platform/ui/command_enabler.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/desktop_clipboard.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/messages.h"
#include "platform/ui/styles.h"
#include "platform/ui/window_api.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

constexpr int kCommsBlockLimitKind = 0;
constexpr int kBrowserAccelerators = 99;
// The same stops place the list's columns and, in RegisterCommsBlockBrowserTemplate, the headings
// above them.
constexpr int kTabStops[] = {32, 170, 202};

adatabase& Database()
{
    return _QSglobals.GetDatabase();
}

CbList& Blocks()
{
    return GetCbList();
}

int BrowserTemplate(int resourceId)
{
    if (!FindDialogTemplate(IDD_COMMS_BLOCK_BROWSER))
        RegisterCommsBlockBrowserTemplate();
    // A resourceId of 0, or one that was never registered, falls back to the default template,
    // which is registered first if needed.
    return resourceId != 0 && FindDialogTemplate(resourceId) ? resourceId : IDD_COMMS_BLOCK_BROWSER;
}

TCommsBlockDlg* OpenEditor()
{
    // dynamic_cast gives null when the handle's window is not a TCommsBlockDlg, just as it does
    // when there is no handle.
    return CommsEditorHandle ? dynamic_cast<TCommsBlockDlg*>(GetWindowPtr(CommsEditorHandle)) : nullptr;
}

cblockDlg* OpenBrowser()
{
    return CommsBrowserHandle ? dynamic_cast<cblockDlg*>(GetWindowPtr(CommsBrowserHandle)) : nullptr;
}

}  // namespace

void RegisterCommsBlockBrowserTemplate()
{
    const DWORD tab = WS_TABSTOP;
    // The headings stand over the list's columns, which its tab stops place:
    // each at its stop from where the list's text begins.
    constexpr int kListX = 7;
    constexpr int kFirstColumn = kListX + 2;
    // Example: the remote heading starts at 7 + 2 + 32 = 41, the panel heading at 179 and the
    // frequency heading at 211, which leaves the panel heading 31 units wide.
    constexpr int kRemote = kFirstColumn + kTabStops[0];
    constexpr int kPanel = kFirstColumn + kTabStops[1];
    constexpr int kFrequency = kFirstColumn + kTabStops[2];
    RegisterDialogTemplate(IDD_COMMS_BLOCK_BROWSER, {Str(kStrCbBrowserCaption), 0, 0, 325, 150,
        WS_CHILD | WS_CAPTION, "MS Sans Serif", 8, {
        LText(Str(kStrCbHeadBlock), -1, kFirstColumn, 4, 30, 8),
        LText(Str(kStrCbHeadNumber), -1, kFirstColumn, 12, 30, 8),
        LText(Str(kStrCbHeadRemote), -1, kRemote, 4, 40, 8),
        LText(Str(kStrCbHeadAddress), -1, kRemote, 12, 40, 8),
        LText(Str(kStrCbHeadPanel), -1, kPanel, 4, kFrequency - kPanel - 1, 8),
        LText(Str(kStrCbHeadAddress), -1, kPanel, 12, kFrequency - kPanel - 1, 8),
        LText(Str(kStrCbHeadFrequency), -1, kFrequency, 4, 38, 8),
        LText(Str(kStrCbHeadSeconds), -1, kFrequency, 12, 38, 8),
        ListBox(IDC_CBB_LIST, kListX, 22, 263, 121, LBS_NOTIFY | LBS_USETABSTOPS | WS_VSCROLL | WS_BORDER | tab),
        PushButton(Str(kStrCbClose), IDCLOSE, 276, 22, 42, 14, tab),
        PushButton(Str(kStrCbHelp), IDHELP, 276, 40, 42, 14, tab),
        PushButton("", IDC_CBB_EXPAND, 276, 58, 42, 14, tab),
    }});
}

void RegisterCommsBlockBrowser()
{
    RegisterCommsBlockBrowserTemplate();
    // The browser that the page's embedded comms blocks dialog opened goes
    // with it unless the editor still uses it.
    SetCommsBlockBrowserHooks({
        [](TMDIClient& client) { OpenCommsBlockBrowser(&client); },
        [] {
            // The browser is closed only when no editor is open; while an editor is open, the
            // browser stays.
            if (CommsBrowserHandle && !CommsEditorHandle)
                ::SendMessage(CommsBrowserHandle, WM_CLOSE);
        },
    });
}

void OpenCommsBlockBrowser(TMDIClient* client, int resourceId)
{
    if (cblockDlg* open = OpenBrowser()) {
        // An open browser is raised instead of making a second one; a hosted browser raises its
        // host window.
        if (open->GetHost())
            open->GetHost()->BringWindowToTop();
        else
            open->BringWindowToTop();
        return;
    }
    auto* browser = new cblockDlg(client, resourceId);
    // If Create fails, the object is deleted here.
    if (!browser->Create())
        delete browser;
}

const TResponseTable cblockDlg::Responses{&TMDIDialog::Responses, {
    OnCommand<&cblockDlg::CmClose>(IDCLOSE),
    OnMessage<&cblockDlg::EvClose>(WM_CLOSE),
    OnCommand<&cblockDlg::CmExpandCollapse>(IDC_CBB_EXPAND),
    OnCommand<&cblockDlg::CmHelpButton>(IDHELP),
    OnCommand<&cblockDlg::FillList>(CM_REFILLBLOCKS),
    OnCommand<&cblockDlg::SelectCurrent>(CM_SELECTCURRENTBLOCK),
    OnNotify<&cblockDlg::LbnDblClk>(IDC_CBB_LIST, LBN_DBLCLK),
    OnNotify<&cblockDlg::EvListSelChange>(IDC_CBB_LIST, LBN_SELCHANGE),
    OnCommand<&cblockDlg::CmEditCut>(CM_CUT),
    OnCommand<&cblockDlg::CmEditCopy>(CM_COPY),
    OnCommand<&cblockDlg::CmEditPaste>(CM_PASTE),
    OnCommandEnable<&cblockDlg::CeCutCopy>(CM_CUT),
    OnCommandEnable<&cblockDlg::CeCutCopy>(CM_COPY),
    OnCommandEnable<&cblockDlg::CePaste>(CM_PASTE),
}};

cblockDlg::cblockDlg(TMDIClient* client, int resourceId, TModule* module)
    : TMDIDialog(client, BrowserTemplate(resourceId), kCommsBrowserPositionId, kCommsBrowserHelp,
                 TResId(kCommsBlockIcon), false, module),
      list_(new TListBox(this, IDC_CBB_LIST))
{
}

cblockDlg::~cblockDlg()
{
    // Here, so that this class's CleanupWindow runs.
    if (IsWindow())
        Destroy(IDCANCEL);
}

void cblockDlg::SetupWindow()
{
    TMDIDialog::SetupWindow();
    // The browser is placed beside the editor's window, and then its handle is published for the
    // editor and the hooks.
    OpenBeside(CommsEditorHandle);
    CommsBrowserHandle = GetHandle();
    expanded_ = false;
    SetDlgItemText(IDC_CBB_EXPAND, Str(kStrCbExpand));
    SetAcceleratorTable(TResId(kBrowserAccelerators));
    list_->SetTabStops(static_cast<int>(std::size(kTabStops)), kTabStops);
    FillList();
}

void cblockDlg::CleanupWindow()
{
    // The handle is cleared only when it still names this window, so a newer browser's handle is
    // left alone.
    if (CommsBrowserHandle == GetHandle())
        CommsBrowserHandle = nullptr;
    TMDIDialog::CleanupWindow();
}

int cblockDlg::Limit() const
{
    return qsGlobals::GetPanelLimit(Database().GetPanelType(), kCommsBlockLimitKind);
}

void cblockDlg::FillList()
{
    list_->ClearList();
    const int limit = Limit();
    const auto add = [&](const std::string& line, int number) {
        const int index = list_->AddString(line.c_str());
        list_->SetItemData(index, static_cast<std::uintptr_t>(number));
    };
    // Expanded, the list has one line per number from 1 to the limit, with a number-only line for
    // each free number. Collapsed, it has only stored blocks and stops at the first one above the
    // limit, which relies on the block list running in rising number order. Each line's item data
    // is its block number.
    if (expanded_) {
        for (int number = 1; number <= limit; ++number) {
            const cbClass* block = Blocks().Find(static_cast<std::uint16_t>(number));
            add(block ? CommsBlockBrowserLine(*block) : CommsBlockNumberLine(number), number);
        }
    } else {
        for (const cbClass& block : Blocks()) {
            if (block.GetNumber() > limit)
                break;
            if (block.GetNumber() >= 1)
                add(CommsBlockBrowserLine(block), block.GetNumber());
        }
    }
    SelectCurrent();
}

void cblockDlg::SelectCurrent()
{
    const int current = _QSglobals.GetCurrentCommsBlock();
    int line = -1;
    // With no blocks at all, the selection is cleared.
    if (!Blocks().IsEmpty()) {
        // The line of the current block itself: block 12's line is not block 1's.
        for (int i = 0; i < list_->GetCount() && line < 0; ++i) {
            if (static_cast<int>(list_->GetItemData(i)) == current)
                line = i;
        }
    }
    list_->SetSelIndex(line);
}

int cblockDlg::GetSelectedNumber() const
{
    const int line = list_->GetSelIndex();
    // 0 means no line is selected, since listed numbers start at 1.
    return line < 0 ? 0 : static_cast<int>(list_->GetItemData(line));
}

bool cblockDlg::SelectedBlockListed() const
{
    const int n = GetSelectedNumber();
    // This is false for a free number's line in the expanded view, and for a number beyond the
    // panel's limit.
    return n >= 1 && n <= Limit() && Blocks().Contains(static_cast<std::uint16_t>(n));
}

void cblockDlg::CmClose()
{
    Destroy(IDCANCEL);
}

void cblockDlg::EvClose()
{
    Destroy(IDOK);
}

void cblockDlg::CmExpandCollapse()
{
    expanded_ = !expanded_;
    SetDlgItemText(IDC_CBB_EXPAND, Str(expanded_ ? kStrCbCollapse : kStrCbExpand));
    FillList();
}

void cblockDlg::CmHelpButton()
{
    CmHelp();
}

void cblockDlg::EvListSelChange()
{
    const int n = GetSelectedNumber();
    _QSglobals.SetCurrentCommsBlock(n);
    // The editor asks to save its block and shows n, or keeps its block and
    // has this list select that one again.
    if (CommsEditorHandle)
        ::SendMessage(CommsEditorHandle, WM_GOTOCOMMSBLOCK, kGoToAsking, static_cast<LPARAM>(n));
    // The window is checked because it may be gone once SendMessage returns.
    if (IsWindow())
        list_->SetFocus();
}

void cblockDlg::ShowInEditor(int n, bool force)
{
    if (CommsEditorHandle)
        ::SendMessage(CommsEditorHandle, WM_GOTOCOMMSBLOCK, force ? kGoToForced : kGoToAsking,
                      static_cast<LPARAM>(n));
}

void cblockDlg::LbnDblClk()
{
    if (!CommsEditorHandle)
        return;
    ::SendMessage(CommsEditorHandle, WM_COMMAND, CM_SAVERECORD, 0);
    // A save that did not go through (a failed write, a refused question)
    // leaves edits that are not dropped unasked.
    TCommsBlockDlg* editor = OpenEditor();
    // The move is forced only when the editor has nothing unsaved left after the save; otherwise
    // the editor asks.
    ShowInEditor(GetSelectedNumber(), !(editor && editor->IsModified()));
}

// ------------------------------------------------------------ whole blocks

void cblockDlg::CeCutCopy(TCommandEnabler& enabler)
{
    enabler.Enable(SelectedBlockListed());
}

void cblockDlg::CePaste(TCommandEnabler& enabler)
{
    // Paste is offered whenever the private format is on the clipboard; its content is checked
    // only in CmEditPaste.
    enabler.Enable(IsClipboardFormatAvailable(kCommsBlockClipboardFormat));
}

bool cblockDlg::CopyBlock(int n)
{
    const cbClass* block = Blocks().Find(static_cast<std::uint16_t>(n));
    if (!block)
        return false;
    const TCommsBlockImage image = CommsBlockImage(*block);
    // The binary image goes in the private format; the text form is padded with NULs to
    // kCommsBlockTextSize and put in CF_TEXT.
    CopyToClipboard(image.data(), image.size(), kCommsBlockClipboardFormat, true);
    std::vector<char> text(kCommsBlockTextSize, '\0');
    const std::string form = CommsBlockText(*block);
    std::copy(form.begin(), form.end(), text.begin());
    CopyToClipboard(text.data(), text.size(), CF_TEXT, false);
    // A busy clipboard drops the copy: a cut must not delete then.
    if (!OpenClipboard(GetMainWindowHandle()))
        return false;
    const auto held = GetClipboardData(kCommsBlockClipboardFormat);
    CloseClipboard();
    // This succeeds only when the clipboard now holds the image's bytes at its start, which shows
    // that the copy was stored.
    return held && held->size() >= image.size() && std::equal(image.begin(), image.end(), held->begin());
}

void cblockDlg::CmEditCopy()
{
    if (SelectedBlockListed())
        CopyBlock(GetSelectedNumber());
}

void cblockDlg::CmEditCut()
{
    if (!SelectedBlockListed())
        return;
    const int n = GetSelectedNumber();
    if (TCommsBlockDlg* editor = OpenEditor()) {
        // The editor's Delete Record asks and deletes the block it shows,
        // which must be the one cut.
        ShowInEditor(n, false);
        // The editor is looked up again after the message, and the cut goes on only when an editor
        // still exists, shows block n and the copy succeeded.
        editor = OpenEditor();
        if (!editor || editor->GetShownNumber() != n || !CopyBlock(n))
            return;
        ::SendMessage(CommsEditorHandle, WM_COMMAND, CM_DELETERECORD, 0);
    } else {
        CutWithoutEditor(n);
    }
    // The window is checked before refilling, since it may be gone after the editor's messages.
    if (IsWindow())
        FillList();
}

void cblockDlg::CutWithoutEditor(int n)
{
    // The user is asked first, the block is copied second, and it is deleted only when both
    // succeed, so no block is removed without a copy on the clipboard.
    if (!AskDeleteCommsBlock(GetHandle(), n))
        return;
    if (!CopyBlock(n))
        return;
    if (!IsDeleteDone(Database().DeleteCommsBlock(static_cast<std::uint32_t>(n))))
        return;
    Blocks().Detach(static_cast<std::uint16_t>(n));
    // When the last block is deleted, the list is emptied and a message shows instead of a new
    // current block being chosen.
    if (Blocks().IsEmpty()) {
        TApp::MessageBox(nullptr, GetHandle(), Str(kStrCbLastDeleted), Str(kStrApplicationMessage),
                         MB_OK | MB_ICONEXCLAMATION);
        list_->SetSelIndex(-1);
        list_->ClearList();
        return;
    }
    Blocks().Load(Database());
    // The new current block is the highest number below n, or the first block if none is lower.
    // With blocks 3, 7 and 12, cutting 7 makes 3 current, and cutting 3 makes 7 current.
    int current = Blocks().begin()->GetNumber();
    for (const cbClass& block : Blocks()) {
        if (block.GetNumber() < n)
            current = block.GetNumber();
    }
    _QSglobals.SetCurrentCommsBlock(current);
}

void cblockDlg::CmEditPaste()
{
    if (!IsClipboardFormatAvailable(kCommsBlockClipboardFormat))
        return;
    // What another program put there is checked before anything is asked
    // or written.
    std::optional<cbClass> pasted;
    if (OpenClipboard(GetMainWindowHandle())) {
        const auto data = GetClipboardData(kCommsBlockClipboardFormat);
        CloseClipboard();
        if (data)
            pasted = ReadCommsBlockImage(*data, CommsBlockLimitsOf(Database().GetPanelType()));
    }
    if (!pasted) {
        TApp::MessageBox(nullptr, GetHandle(), Str(kStrCbClipboardInvalid), Str(kStrApplicationMessage),
                         MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    int n = GetSelectedNumber();
    // With no line selected, the block takes the next free number, and nothing is pasted once that
    // number reaches Limit().
    if (n == 0) {
        n = Blocks().NextFreeNumber();
        if (n >= Limit())
            return;
    }
    // Replacing a stored block needs a Yes from the user, and the message shows the block's
    // number.
    if (Blocks().Contains(static_cast<std::uint16_t>(n))) {
        char text[256];
        std::snprintf(text, sizeof text, Str(kStrCbWillBeDestroyed), n);
        if (TApp::MessageBox(nullptr, GetHandle(), text, Str(kStrCbAboutToDelete), MB_YESNO | MB_ICONQUESTION) !=
            IDYES)
            return;
    }
    pasted->SetNumber(static_cast<std::uint16_t>(n));
    // The whole image is stored; the list changes only once it is.
    if (Blocks().Update(Database(), *pasted) != DF_OK)
        return;
    _QSglobals.SetCurrentCommsBlock(n);
    FillList();
    // The editor goes there as for a chosen line, asking to save its own
    // block; when it shows block n already, it shows what was pasted once
    // its own edits are saved, dropped or kept (then the paste stays stored).
    const TCommsBlockDlg* editor = OpenEditor();
    if (CommsEditorHandle)
        ::SendMessage(CommsEditorHandle, WM_GOTOCOMMSBLOCK,
                      editor && editor->GetShownNumber() == n ? kGoToReloading : kGoToAsking, static_cast<LPARAM>(n));
}
