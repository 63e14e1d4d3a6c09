#include "plintvlr/comms/ui/pass_dlg.h"

#include "plintvlr/base/str.h"
#include "plintvlr/comms/comms_string_ids.h"
#include "plintvlr/comms/port_records.h"
#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/qs_globals.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/validators.h"

namespace {

constexpr int kHelpContext = 47;
constexpr DWORD kPageStyle = WS_CHILD | DS_CONTROL;
// The slot each edit writes, in the order of the edits.
constexpr int kSlots[] = {1, 2, 4};
constexpr int kKeptSlot = 3;
constexpr int kEditIds[] = {IDC_PASSWORD_OFFLINE, IDC_PASSWORD_PAGE_DRIVE, IDC_PASSWORD_OVERVIEW_DRIVE};

adatabase& Database()
{
    return _QSglobals.GetDatabase();
}

}  // namespace

void RegisterPasswordsTemplate()
{
    const DWORD edit = WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
    RegisterDialogTemplate(IDD_PASSWORDS_PAGE, {Str(kStrPasswordsPage), 0, 0, 180, 76, kPageStyle, "MS Sans Serif", 8, {
        LText(Str(kStrPasswordOffline), 186, 10, 14, 90, 8),
        EditText(IDC_PASSWORD_OFFLINE, 104, 12, 44, 12, edit),
        LText(Str(kStrPasswordPageDrive), 190, 10, 34, 90, 8),
        EditText(IDC_PASSWORD_PAGE_DRIVE, 104, 32, 44, 12, edit),
        LText(Str(kStrPasswordOverviewDrive), 191, 10, 54, 90, 8),
        EditText(IDC_PASSWORD_OVERVIEW_DRIVE, 104, 52, 44, 12, edit),
    }});
}

const TResponseTable passDlg::Responses{&TZKPropPage::Responses, {
    OnNotify<&passDlg::CmPasswordChanged>(IDC_PASSWORD_OFFLINE, EN_CHANGE),
    OnNotify<&passDlg::CmPasswordChanged>(IDC_PASSWORD_PAGE_DRIVE, EN_CHANGE),
    OnNotify<&passDlg::CmPasswordChanged>(IDC_PASSWORD_OVERVIEW_DRIVE, EN_CHANGE),
}};

passDlg::passDlg(TPropertySheet* sheet) : TZKPropPage(sheet, IDD_PASSWORDS_PAGE, kHelpContext)
{
    if (!FindDialogTemplate(IDD_PASSWORDS_PAGE))
        RegisterPasswordsTemplate();
    for (std::size_t i = 0; i < edits_.size(); ++i) {
        // The limit counts the NUL behind the text.
        edits_[i] = new TEdit(this, kEditIds[i], kPasswordLength + 1);
        edits_[i]->SetValidator(new TFilterValidator("0-9"));
    }
}

passDlg::~passDlg() = default;

void passDlg::SetupWindow()
{
    TZKPropPage::SetupWindow();
    LoadPasswords();
}

void passDlg::LoadPasswords()
{
    // A record the project lacks reads as four empty slots.
    const auto stored = ReadSystemRecordBytes(Database(), kRecPasswords);
    record_ = stored ? PasswordsRecord(*stored) : PasswordsRecord();
    loading_ = true;
    for (std::size_t i = 0; i < edits_.size(); ++i)
        edits_[i]->SetWindowText(record_.Password(kSlots[i]).c_str());
    loading_ = false;
}

bool passDlg::SavePasswords()
{
    for (std::size_t i = 0; i < edits_.size(); ++i)
        record_.SetPassword(kSlots[i], edits_[i]->GetWindowText());
    // The slot no edit shows keeps a password it holds, but an empty one is
    // written as the other empty slots are: a new project's nine blanks and
    // a zero byte would otherwise stay beside six blanks and four zeros.
    if (record_.Password(kKeptSlot).empty())
        record_.SetPassword(kKeptSlot, {});
    return Database().PutSystemRecord(kRecPasswords, record_.Bytes().data(), kPasswordsRecordLength) == DF_OK;
}

int passDlg::Apply(TNotify& notify)
{
    // Refused (the database has said why): the sheet stays on this page
    // with the passwords as typed.
    if (!SavePasswords())
        return PSNRET_INVALID;
    return TZKPropPage::Apply(notify);
}

void passDlg::CmPasswordChanged()
{
    if (!loading_)
        Changed();
}
