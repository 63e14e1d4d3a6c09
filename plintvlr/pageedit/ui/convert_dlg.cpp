/*
 * Runs Convert To Tags as a relay of posted messages between the page canvas and a modeless dialog
 * in the MDI client. The canvas's start handler keeps one TTagConversion, whose Start builds
 * tgconvDlg hidden, disables the page editor and fills the dialog's address list from the model.
 * The dialog's buttons post the convert or finish step back to the canvas, and Convert posts
 * finish itself when done. The conversion holds the dialog, canvas and editor only as window
 * handles and looks the windows up again at each step, so any of them may be gone by then. Finish
 * destroys the dialog and re-enables the editor; the destructor calls it too.
 */
#include "plintvlr/pageedit/ui/convert_dlg.h"

#include "plintvlr/base/app.h"
#include "plintvlr/base/shell_string_ids.h"
#include "plintvlr/base/str.h"
#include "plintvlr/pageedit/size_rect_manager.h"
#include "plintvlr/pageedit/ui/convert_string_ids.h"
#include "plintvlr/pageedit/ui/draw_window.h"
#include "plintvlr/shell/mdi_hosts.h"
#include "plintvlr/shell/preferences_dlg.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/mdi_client.h"
#include "platform/ui/window_api.h"

#include <cstdio>

namespace {

constexpr DWORD kCounterStyle = SS_LEFT;
// The canvas posts itself kConvertToTagsMessage after loading an old page, so that id must stay
// equal to the start step's for the message to begin the conversion.
static_assert(DrawWindow::kConvertToTagsMessage == kConvertTagsStart);

}  // namespace

void RegisterConvertTagsTemplate()
{
    RegisterDialogTemplate(IDD_CONVERT_TAGS, {Str(kStrConvertCaption), 0, 0, 206, 136, WS_CHILD | WS_CAPTION,
                                              "MS Sans Serif", 8, {
        LText(Str(kStrConvertFound), -1, 7, 6, 90, 8),
        ListBox(IDC_CONVERT_LIST, 7, 17, 90, 112, LBS_SORT | WS_VSCROLL | WS_BORDER | WS_TABSTOP),
        GroupBox(Str(kStrConvertItems), -1, 105, 4, 94, 38),
        LText(Str(kStrConvertAnalogs), -1, 112, 15, 40, 8),
        LText("0", IDC_CONVERT_ANALOGS, 156, 15, 36, 8, kCounterStyle),
        LText(Str(kStrConvertDigitals), -1, 112, 27, 40, 8),
        LText("0", IDC_CONVERT_DIGITALS, 156, 27, 36, 8, kCounterStyle),
        GroupBox(Str(kStrConvertAvailable), -1, 105, 46, 94, 38),
        LText(Str(kStrConvertAnalogs), -1, 112, 57, 40, 8),
        LText("", IDC_FREE_ANALOGS, 156, 57, 36, 8, kCounterStyle),
        LText(Str(kStrConvertDigitals), -1, 112, 69, 40, 8),
        LText("", IDC_FREE_DIGITALS, 156, 69, 36, 8, kCounterStyle),
        DefPushButton(Str(kStrConvertConfirm), IDC_CONVERT_CONFIRM, 105, 96, 94, 14, WS_TABSTOP),
        PushButton(Str(kStrConvertCancel), IDC_CONVERT_CANCEL, 105, 115, 94, 14, WS_TABSTOP),
    }});
}

// --- The dialog -------------------------------------------------------------

const TResponseTable tgconvDlg::Responses{&TMDIDialog::Responses, {
    OnCommand<&tgconvDlg::CmConvert>(IDC_CONVERT_CONFIRM),
    OnCommand<&tgconvDlg::CmCancelConversion>(IDC_CONVERT_CANCEL),
}};

tgconvDlg::tgconvDlg(TMDIClient* client, HWND canvas, TModule* module)
    : TMDIDialog(client, IDD_CONVERT_TAGS, 0, 0, TResId(), false, module),
      list_(new TListBox(this, IDC_CONVERT_LIST)),
      canvas_(canvas)
{
    // The template is registered by the first dialog only; later dialogs find it and reuse it.
    if (!FindDialogTemplate(IDD_CONVERT_TAGS))
        RegisterConvertTagsTemplate();
}

tgconvDlg::~tgconvDlg() = default;

void tgconvDlg::SetupWindow()
{
    TMDIDialog::SetupWindow();
    // The free counters are set once here, while ShowAddresses refills the found counters and the
    // list each time it runs.
    SetDlgItemInt(IDC_FREE_ANALOGS, static_cast<UINT>(AvailableAnalogTags()));
    SetDlgItemInt(IDC_FREE_DIGITALS, static_cast<UINT>(AvailableDigitalTags()));
    ShowAddresses();
}

TWindow& tgconvDlg::GetFrame()
{
    return GetHost() ? static_cast<TWindow&>(*GetHost()) : *this;
}

void tgconvDlg::ShowAddresses()
{
    // There is no list to fill before the window exists; SetupWindow calls this again once it
    // does.
    if (!IsWindow())
        return;
    list_->ClearList();
    for (const DirectAddressEntry& entry : addresses_.Entries()) {
        const int at = list_->AddString(entry.name.c_str());
        // The list sorts its items (LBS_SORT), so the item data goes to the index AddString
        // returned, which is where the name actually landed.
        list_->SetItemData(at, entry.reference);
    }
    SetDlgItemInt(IDC_CONVERT_ANALOGS, static_cast<UINT>(addresses_.FoundAnalogs()));
    SetDlgItemInt(IDC_CONVERT_DIGITALS, static_cast<UINT>(addresses_.FoundDigitals()));
}

void tgconvDlg::CmConvert()
{
    // The canvas does the converting; the dialog only hides and stays until the finish step
    // destroys it.
    if (CanvasGone())
        return;
    ::PostMessage(canvas_, kConvertTagsConvert, 0, 0);
    GetFrame().ShowWindow(SW_HIDE);
}

void tgconvDlg::CmCancelConversion()
{
    // Only the finish step is posted: the convert step never runs, so neither the page nor the tag
    // tables change.
    if (!CanvasGone())
        ::PostMessage(canvas_, kConvertTagsFinish, 0, 0);
}

bool tgconvDlg::CanvasGone()
{
    // Nobody is left to finish the conversion: the dialog ends itself.
    if (::IsWindow(canvas_))
        return false;
    // With the canvas gone no finish step can arrive, so the dialog destroys itself instead of
    // staying open.
    Destroy(IDCANCEL);
    return true;
}

void tgconvDlg::CmCancel()
{
    CmCancelConversion();
}

// --- The steps --------------------------------------------------------------

TTagConversion::~TTagConversion()
{
    Finish();
}

tgconvDlg* TTagConversion::GetDialog() const
{
    // Looked up from its handle at each call rather than kept as a pointer; null before Start made
    // a dialog and after Finish.
    return dialog_ ? dynamic_cast<tgconvDlg*>(GetWindowPtr(dialog_)) : nullptr;
}

void TTagConversion::Start(SizeRectManager& model, TWindow& canvas, TWindow* editor, TMDIClient* client)
{
    // A conversion whose dialog still exists makes a second start message do nothing.
    if (!BitToTagsOn() || GetDialog())
        return;
    auto* dialog = new tgconvDlg(client, canvas.GetHandle());
    // On a failed Create the object is deleted here and none of the handles or the editor have
    // changed yet.
    if (!dialog->Create()) {
        delete dialog;
        return;
    }
    dialog_ = dialog->GetHandle();
    canvas_ = canvas.GetHandle();
    // The dialog stays hidden until it is known whether there is anything to list.
    dialog->GetFrame().ShowWindow(SW_HIDE);
    if (editor && editor->IsWindow()) {
        editor_ = editor->GetHandle();
        // The editor stays disabled until Finish enables it again through the saved handle.
        editor->EnableWindow(false);
    }
    // With no direct addresses the finish step is posted at once; the dialog is never shown and
    // Finish destroys it.
    if (model.CollectDirectAddresses(dialog->GetAddresses()) == 0) {
        ::PostMessage(canvas_, kConvertTagsFinish, 0, 0);
        return;
    }
    dialog->ShowAddresses();
    dialog->GetFrame().ShowWindow(SW_SHOW);
    dialog->GetFrame().BringWindowToTop();
}

void TTagConversion::Convert(SizeRectManager& model)
{
    tgconvDlg* dialog = GetDialog();
    if (!dialog)
        return;
    DirectAddressList& addresses = dialog->GetAddresses();
    // The count of addresses no tag could be made for; e.g. 3 puts 3 into the tables-full message,
    // shown after the list is refreshed and the references replaced.
    const int notMade = SizeRectManager::CreateTagsForAddresses(addresses);
    dialog->ShowAddresses();
    model.ReplaceAddressesByTags(addresses);
    if (notMade > 0) {
        char text[256];
        std::snprintf(text, sizeof text, Str(kStrConvertTablesFull), notMade);
        TApp::MessageBox(nullptr, GetMainWindowHandle(), text, Str(kStrApplicationMessage),
                         MB_OK | MB_ICONEXCLAMATION);
    }
    ::PostMessage(canvas_, kConvertTagsFinish, 0, 0);
}

void TTagConversion::Finish()
{
    if (tgconvDlg* dialog = GetDialog())
        dialog->Destroy(IDCANCEL);
    // The handles are cleared before the editor is touched, so a second Finish (the destructor, or
    // a repeated finish message) finds nothing left to do.
    dialog_ = nullptr;
    const HWND editor = editor_;
    editor_ = nullptr;
    if (TWindow* window = editor ? GetWindowPtr(editor) : nullptr; window && window->IsWindow()) {
        window->EnableWindow(true);
        PostMessage(editor, WM_SETFOCUS, 0, 0);
    }
}

// --- The canvas's handlers of the steps ---------------------------------------

void DrawWindow::EvConvertToTagsStart()
{
    // The dialog lives in the client that holds the page editor, whose window
    // is the canvas's parent.
    TMDIClient* client = nullptr;
    // Walks up the parents and stops at the first MDI client; with none, client stays null.
    for (TWindow* w = GetParentO(); w && !client; w = w->GetParentO())
        client = dynamic_cast<TMDIClient*>(w);
    // One conversion object is kept for the canvas's life and reused; Start itself refuses while
    // its dialog still exists.
    if (!conversion_)
        conversion_ = std::make_unique<TTagConversion>();
    // The canvas's parent is the editor that Start disables and Finish enables again.
    conversion_->Start(*model_, *this, GetParentO(), client);
}

void DrawWindow::EvConvertToTagsConvert()
{
    if (conversion_)
        conversion_->Convert(*model_);
}

void DrawWindow::EvConvertToTagsFinish()
{
    if (conversion_)
        conversion_->Finish();
}
