/*
 * Builds and fills the dialog that lists the elements left dangling when a channel goes, with a
 * read-only message above the list and Change All and Cancel buttons. Its template is registered
 * the first time a dialog is constructed and none is found, so the dialog can be made from
 * IDD_DANGLING without a resource. SetupWindow writes the message for the channel and copies each
 * item string into the list, reading the vector through the stored pointer, so the vector must
 * still exist then.
 */
#include "plintvlr/shell/dangling_elements_dlg.h"

#include "plintvlr/base/str.h"
#include "plintvlr/shell/editor_bases_string_ids.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/styles.h"

#include <cstdio>

namespace {

constexpr UINT kMessageLimit = 500;

}  // namespace

std::string DanglingMessage(int channel)
{
    // Channel 1 names A as removed and B as the other; any other value, 0 or 2 alike, names B
    // removed and A the other.
    const char removed = channel == 1 ? 'A' : 'B';
    const char other = channel == 1 ? 'B' : 'A';
    char first[256];
    char second[256];
    // The first text takes the removed letter twice, the second the removed letter and then the
    // other; each is cut at 255 characters.
    std::snprintf(first, sizeof first, Str(kStrDangleMessage1), removed, removed);
    std::snprintf(second, sizeof second, Str(kStrDangleMessage2), removed, other);
    return std::string(first) + second;
}

void RegisterDanglingTemplate()
{
    RegisterDialogTemplate(IDD_DANGLING, {Str(kStrDangleCaption), 0, 0, 225, 153,
        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, "MS Sans Serif", 8, {
        // The message is read, not visited: the focus starts on the list.
        // Tall enough for the whole message; a scroll bar should a longer
        // text ever need one.
        Control("", IDC_DANGLE_MESSAGE, "EDIT", ES_LEFT | ES_MULTILINE | ES_READONLY | WS_BORDER | WS_VSCROLL, 9, 5,
                209, 66),
        // A line can name the address an element loses: wider than the box.
        ListBox(IDC_DANGLE_LIST, 9, 77, 208, 53, WS_BORDER | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP),
        DefPushButton(Str(kStrDangleChangeAll), IDOK, 9, 133, 50, 15, WS_TABSTOP),
        PushButton(Str(kStrDangleCancel), IDCANCEL, 71, 133, 50, 15, WS_TABSTOP),
    }});
}

// A null resource ID falls back to the registered IDD_DANGLING template.
dangleDlg::dangleDlg(TWindow* parent, TResId resId, TModule* module, const std::vector<std::string>* items,
                     int channel)
    : TPosDialog(parent, resId.IsNull() ? TResId(IDD_DANGLING) : resId, IDD_DANGLING, module),
      message_(new TEdit(this, IDC_DANGLE_MESSAGE, kMessageLimit)),
      list_(new TListBox(this, IDC_DANGLE_LIST)),
      items_(items),
      channel_(channel)
{
    if (!FindDialogTemplate(IDD_DANGLING))
        RegisterDanglingTemplate();
}

dangleDlg::~dangleDlg() = default;

void dangleDlg::SetupWindow()
{
    TPosDialog::SetupWindow();
    message_->SetWindowText(DanglingMessage(channel_).c_str());
    // With no vector the list stays empty.
    if (items_) {
        for (const std::string& item : *items_)
            list_->AddString(item.c_str());
    }
}
