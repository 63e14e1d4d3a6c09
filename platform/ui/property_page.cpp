/*
 * Gives a dialog the role of one page in a TPropertySheet. The constructor adds the page to its
 * sheet. Create refuses to build the window until the sheet allows it while showing the page.
 * EvNotify turns the sheet's WM_NOTIFY codes into virtual calls, whose defaults accept everything.
 * NotePageChange marks a page as changed in its sheet when the user edits one of its controls.
 */
#include "platform/ui/property_page.h"

#include "platform/ui/controls/check_box.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/page_changes.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/styles.h"

const TResponseTable TPropertyPage::Responses{&TDialog::Responses, {
    OnMessage<&TPropertyPage::EvNotify>(WM_NOTIFY),
}};

TPropertyPage::TPropertyPage(TPropertySheet* sheet, TResId resId, const char* title, TModule* module)
    : TDialog(sheet, resId, module), sheet_(sheet), title_(title ? title : "")
{
    // This replaces any template style bits the attributes held, leaving the page a plain child.
    Attr.Style = WS_CHILD;
    // AddPage sets sheet_ again and makes the sheet the page's parent.
    if (sheet_)
        sheet_->AddPage(*this);
}

TPropertyPage::~TPropertyPage()
{
    if (IsWindow())
        Destroy(0);
}

std::string TPropertyPage::GetTitle() const
{
    if (!title_.empty())
        return title_;
    const TDialogTemplate* t = GetTemplate();
    return t ? t->caption : std::string();
}

bool TPropertyPage::Create()
{
    // Pages are made one by one as the sheet first shows them.
    if (sheet_ && !mayCreate_)
        return false;
    return TDialog::Create();
}

int TPropertyPage::SetActive(TNotify& /*notify*/)
{
    return 0;
}

bool TPropertyPage::KillActive(TNotify& /*notify*/)
{
    return false;
}

int TPropertyPage::Apply(TNotify& /*notify*/)
{
    return PSNRET_NOERROR;
}

void TPropertyPage::Reset(TNotify& /*notify*/)
{
}

void TPropertyPage::Help(TNotify& /*notify*/)
{
}

bool TPropertyPage::QueryCancel(TNotify& /*notify*/)
{
    return false;
}

LRESULT TPropertyPage::EvNotify(WPARAM /*wParam*/, LPARAM lParam)
{
    auto* notify = reinterpret_cast<TNotify*>(lParam);
    // Only notifications sent by this page's own sheet are handled; any other WM_NOTIFY gets the
    // dialog's usual processing.
    if (!notify || !sheet_ || notify->hdr.hwndFrom != sheet_->GetHandle())
        return DefaultProcessing();
    switch (notify->hdr.code) {
    case PSN_SETACTIVE:
        // ShowPage treats -1 as a refusal to show the page.
        return SetActive(*notify);
    case PSN_KILLACTIVE:
        // The sheet treats any nonzero answer as a refusal, so the bool is turned into 1 or 0.
        return KillActive(*notify) ? 1 : 0;
    case PSN_APPLY:
        return Apply(*notify);
    case PSN_RESET:
        Reset(*notify);
        return 0;
    case PSN_HELP:
        Help(*notify);
        return 0;
    case PSN_QUERYCANCEL:
        return QueryCancel(*notify) ? 1 : 0;
    default:
        return DefaultProcessing();
    }
}

namespace {

// Whether a control's notification tells of a change the user made to the
// page's data; the program's own filling of a control is no change.
bool IsUserChange(TWindow* control, UINT notifyCode)
{
    if (!control)
        return false;
    switch (notifyCode) {
    case EN_CHANGE: {
        // Only a modified edit counts, so text the program sets without marking the edit modified
        // does not enable Apply.
        auto* edit = dynamic_cast<TEdit*>(control);
        return edit && edit->IsModified();
    }
    case CBN_SELCHANGE:
        return dynamic_cast<TComboBox*>(control) != nullptr;
    case BN_CLICKED:
        // A click counts only on a check box; plain push buttons change nothing.
        return dynamic_cast<TCheckBox*>(control) != nullptr;
    default:
        return false;
    }
}

}  // namespace

void NotePageChange(TWindow& parent, HWND control, UINT notifyCode)
{
    auto* page = dynamic_cast<TPropertyPage*>(&parent);
    TPropertySheet* sheet = page ? page->GetSheet() : nullptr;
    // The page must still have its window and still belong to its sheet. A handle with no known
    // window gives null, which IsUserChange rejects.
    if (sheet && page->IsWindow() && sheet->GetPageIndex(*page) >= 0 && IsUserChange(GetWindowPtr(control), notifyCode))
        sheet->PageChanged(*page);
}
