/*
 * Runs the Database Import dialog. The file named in the edit is read whole by
 * TReportReader::ReadFile, then handed with the checked sections to reader_, which the dialog
 * drives kImportSliceLines lines at a time. While the reader reports Reading, ReadSlice posts
 * kReadSliceMessage to the dialog and EvReadSlice reads the next slice, so the message loop runs
 * between slices. In Question it waits for an answer button, which calls Answer and resumes. The
 * reader reports back through the TImportOwner overrides, and the progress box is written only
 * through Append and ShowRunningCount, which keep length_ and runningAt_ in step with its text.
 */
#include "plintvlr/tables/ui/import_dlg.h"

#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/base/profile.h"
#include "platform/ui/controls/check_box.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/glyph_button.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/resources.h"
#include "platform/ui/styles.h"
#include "platform/ui/window_api.h"
#include "plintvlr/base/shell_string_ids.h"
#include "plintvlr/base/str.h"
#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/quellstor.h"
#include "plintvlr/elements/ui/bmppick_dlg.h"
#include "plintvlr/shell/command_registry.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/shell/main_frame.h"
#include "plintvlr/shell/mdi_dialog.h"
#include "plintvlr/tables/database_report.h"
#include "plintvlr/tables/ui/dbaserpt_dlg.h"
#include "plintvlr/tables/ui/import_dlg_string_ids.h"
#include "plintvlr/tables/ui/recipe_tags_notice.h"

#include <algorithm>
#include <cctype>

namespace {

// The next slice of reading, posted to the dialog itself.
constexpr UINT kReadSliceMessage = WM_USER + 0x120;

// Caps both the name edit's length and the buffer the saved file name is read into.
constexpr int kPathLimit = 260;
// Prefix of every line the dialog writes to the progress box, the running count line included.
constexpr std::string_view kProgressMark = ">>";
// Counted as two characters in length_, as the edit counts them.
constexpr std::string_view kLineEnd = "\r\n";

// The boxes in the order of their sections.
constexpr std::array<int, 5> kBoxIds = {IDC_IMPORT_ANALOG, IDC_IMPORT_DIGITAL, IDC_IMPORT_COMMS, IDC_IMPORT_MESSAGES,
                                        IDC_IMPORT_OVERVIEW};
// Paired by index with kBoxIds and boxes_: box i stands for section bit kBoxSections[i], which
// CheckedSections and SetupWindow rely on.
constexpr std::array<unsigned, 5> kBoxSections = {kReportAnalog, kReportDigital, kReportComms, kReportMessages,
                                                  kReportOverview};
// The sections a text panel does not have.
constexpr unsigned kGraphicOnlySections = kReportComms | kReportMessages | kReportOverview;
// Enabled and disabled together by EnableQuestion.
constexpr std::array<int, 4> kAnswerIds = {IDC_IMPORT_YES, IDC_IMPORT_NO, IDC_IMPORT_YESALL, IDC_IMPORT_NEVER};

// Builds the dialog layout in code. The constructor calls it only while no template with this id
// is registered, so repeated dialogs register it once.
void RegisterDatabaseImportTemplate()
{
    const DWORD box = WS_TABSTOP;
    RegisterDialogTemplate(IDD_DATABASE_IMPORT, {Str(kStrImportCaption), 0, 20, 232, 140,
        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, "MS Sans Serif", 8, {
        LText(Str(kStrImportFileName), IDC_IMPORT_NAME_LABEL, 8, 5, 36, 8),
        EditText(IDC_IMPORT_NAME, 7, 15, 67, 14, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
        Control("", IDC_IMPORT_BROWSE, "Button", BS_PUSHBUTTON | WS_TABSTOP, 80, 15, 16, 14),
        GroupBox(Str(kStrImportOptions), IDC_IMPORT_OPTIONS, 7, 34, 87, 80),
        AutoCheckBox(Str(kStrImportAnalog), IDC_IMPORT_ANALOG, 16, 47, 64, 9, box),
        AutoCheckBox(Str(kStrImportDigital), IDC_IMPORT_DIGITAL, 16, 60, 64, 9, box),
        AutoCheckBox(Str(kStrImportComms), IDC_IMPORT_COMMS, 16, 73, 64, 9, box),
        AutoCheckBox(Str(kStrImportMessages), IDC_IMPORT_MESSAGES, 16, 86, 68, 9, box),
        AutoCheckBox(Str(kStrImportOverview), IDC_IMPORT_OVERVIEW, 16, 99, 72, 9, box),
        LText(Str(kStrImportProgress), IDC_IMPORT_PROGRESS_LABEL, 105, 5, 68, 8),
        EditText(IDC_IMPORT_PROGRESS, 104, 15, 120, 88,
                 ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER | WS_TABSTOP),
        PushButton(Str(kStrImportYes), IDC_IMPORT_YES, 104, 103, 30, 11, WS_TABSTOP),
        PushButton(Str(kStrImportNo), IDC_IMPORT_NO, 134, 103, 30, 11, WS_TABSTOP),
        PushButton(Str(kStrImportYesAll), IDC_IMPORT_YESALL, 164, 103, 30, 11, WS_TABSTOP),
        PushButton(Str(kStrImportNever), IDC_IMPORT_NEVER, 194, 103, 30, 11, WS_TABSTOP),
        DefPushButton(Str(kStrImportStart), IDC_IMPORT_START, 81, 120, 42, 14, WS_TABSTOP),
        PushButton(Str(kStrImportClose), IDCANCEL, 131, 120, 42, 14, WS_TABSTOP),
        PushButton(Str(kStrImportHelp), IDC_IMPORT_HELP, 181, 120, 42, 14, WS_TABSTOP),
    }});
}

// Compares letter by letter after tolower, so "apple" sorts before "Banana" although 'B' is below
// 'a' as raw chars. The unsigned char cast keeps tolower defined for bytes above 127.
bool LessIgnoringCase(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

// The entries of a folder in name order, letter case aside: a listing of this
// system has no order of its own.
std::vector<std::string> SortedEntries(const std::string& folder, std::string_view pattern)
{
    std::vector<std::string> names = ListDir(folder, pattern);
    std::sort(names.begin(), names.end(), LessIgnoringCase);
    return names;
}

// Returns the first entry, in sorted order, that matches the report pattern and is not a folder,
// or an empty string when there is none. Folders matching the pattern are passed over.
std::string FirstReportIn(const std::string& folder)
{
    for (const std::string& name : SortedEntries(folder, Str(kStrImportReportPattern))) {
        const std::string path = JoinPath(folder, name);
        if (!DirExists(path))
            return path;
    }
    return {};
}

}  // namespace

// Binds CM_IMPORT so that each run builds a fresh dialog and runs it over the frame.
void RegisterDatabaseImport()
{
    RegisterFrameCommand(CM_IMPORT, {[](MDIFrame& frame) {
        // The registry is the program's: open editors keep using it, so the
        // dialog updates it and leaves it to the frame.
        TImportDlg(&frame, MessageTableRegistry()).Execute();
    }, nullptr});
}

// Chained to TPosDialog's table for everything not listed here; kReadSliceMessage is what drives
// the slice loop.
const TResponseTable TImportDlg::Responses{&TPosDialog::Responses, {
    OnCommand<&TImportDlg::CmBrowse>(IDC_IMPORT_BROWSE),
    OnCommand<&TImportDlg::CmImport>(IDC_IMPORT_START),
    OnCommand<&TImportDlg::CmHelp>(IDC_IMPORT_HELP),
    OnCommand<&TImportDlg::CmYes>(IDC_IMPORT_YES),
    OnCommand<&TImportDlg::CmNo>(IDC_IMPORT_NO),
    OnCommand<&TImportDlg::CmYesAll>(IDC_IMPORT_YESALL),
    OnCommand<&TImportDlg::CmNever>(IDC_IMPORT_NEVER),
    OnMessage<&TImportDlg::EvReadSlice>(kReadSliceMessage),
}};

// Creates the child control objects against their template ids before the window exists. The
// reader is handed the dialog through its private TImportOwner base, so it reaches only those
// callbacks.
TImportDlg::TImportDlg(TWindow* parent, Menv_registry* registry, TModule* module)
    : TPosDialog(parent, IDD_DATABASE_IMPORT, kDatabaseImportPositionId, module),
      name_(new TEdit(this, IDC_IMPORT_NAME, kPathLimit)),
      progress_(new TEdit(this, IDC_IMPORT_PROGRESS)),
      browse_(new TGlyphButton(this, IDC_IMPORT_BROWSE, IDB_FOLDER_GLYPH)),
      boxes_{},
      reader_(std::make_unique<TReportReader>(static_cast<TImportOwner&>(*this), registry))
{
    // boxes_[i] takes kBoxIds[i], keeping the index pairing with kBoxSections.
    for (std::size_t i = 0; i < boxes_.size(); ++i)
        boxes_[i] = new TCheckBox(this, kBoxIds[i]);
    if (!FindDialogTemplate(IDD_DATABASE_IMPORT))
        RegisterDatabaseImportTemplate();
    // The browse button's folder glyph is the bitmap picker's.
    if (!HasBitmapResource(IDB_FOLDER_GLYPH))
        RegisterBitmapPickerResources();
}

TImportDlg::~TImportDlg() = default;

// Looks first in the report folder itself, then in each sub-folder one level down in sorted order.
// Returns the first report found, or an empty string.
std::string TImportDlg::FindFirstReport()
{
    // Named as the disk spells it, as the project dialogs show it.
    const std::string folder = ResolveProgramPath(
        JoinPath(ShortenDriveRoot(_QSglobals.GetProgramDirectory()), Str(kStrImportReportFolder)));
    std::string found = FirstReportIn(folder);
    if (!found.empty())
        return found;
    // Names starting with '.' are skipped, which passes over the folder's own "." and ".."
    // entries.
    for (const std::string& entry : SortedEntries(folder, "*")) {
        const std::string sub = JoinPath(folder, entry);
        if (entry.front() == '.' || !DirExists(sub))
            continue;
        found = FirstReportIn(sub);
        if (!found.empty())
            return found;
    }
    return {};
}

// Fills the dialog before it shows. Analog and Digital are checked by default, and the name comes
// from the profile or else from the report folder search. On a text panel, the boxes of sections
// it lacks are disabled.
void TImportDlg::SetupWindow()
{
    TPosDialog::SetupWindow();
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(LoadIcon(GetModule(), IDI_DATABASE_REPORT)));
    // Indices 0 and 1 are Analog and Digital, by kBoxIds order.
    boxes_[0]->Check();
    boxes_[1]->Check();
    // GetPrivateProfileString writes at most sizeof value characters including the terminator,
    // truncating a longer stored name. A missing key gives the empty default.
    char value[kPathLimit] = {};
    GetPrivateProfileString(Str(kStrImportSectionApp), Str(kStrImportFileKey), "", value, sizeof value,
                            Str(kStrProfileFileName));
    fileName_ = value;
    if (fileName_.empty())
        fileName_ = FindFirstReport();
    if (!fileName_.empty())
        name_->SetText(fileName_.c_str());
    // Disabled boxes keep their check mark, but CheckedSections leaves them out.
    if (Quellstor(_QSglobals.GetDatabase().GetPanelType()).IsTextPanel()) {
        for (std::size_t i = 0; i < boxes_.size(); ++i) {
            if (kGraphicOnlySections & kBoxSections[i])
                boxes_[i]->EnableWindow(false);
        }
    }
    // With the reader idle, this disables the answer buttons, enables Import and puts the focus on
    // it.
    EnableQuestion(false);
}

TWindow* TImportDlg::FirstFocus()
{
    // The dialog opens with the focus on Import, as between two imports.
    return GetWindowPtr(GetDlgItem(IDC_IMPORT_START));
}

// Builds the section mask from boxes that are both enabled and checked. For example, Analog and
// Comms checked on a text panel gives only kReportAnalog, since Comms is disabled there.
unsigned TImportDlg::CheckedSections() const
{
    unsigned sections = 0;
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        if (boxes_[i]->IsWindowEnabled() && boxes_[i]->GetCheck() == BST_CHECKED)
            sections |= kBoxSections[i];
    }
    return sections;
}

// Import is enabled only when no question is shown and the reader is idle. The focus moves to Yes
// when a question opens and back to Import otherwise.
void TImportDlg::EnableQuestion(bool on)
{
    for (int id : kAnswerIds)
        ::EnableWindow(GetDlgItem(id), on);
    // Import waits while a file is being read, question or not.
    ::EnableWindow(GetDlgItem(IDC_IMPORT_START), !on && reader_->State() == TReportReader::TState::Idle);
    ::SetFocus(GetDlgItem(on ? IDC_IMPORT_YES : IDC_IMPORT_START));
}

// Places the caret at length_ and inserts there, so length_ must equal the box's length or the
// text lands mid-box.
void TImportDlg::Append(const std::string& text)
{
    progress_->SetSelection(length_, length_);
    progress_->Insert(text.c_str());
    length_ += static_cast<int>(text.size());
}

// Removes the previous running count line, then writes the new one at the end. For example, with
// length_ 40 and text "12", runningAt_ becomes 40 and ">>12" plus CR LF makes length_ 46. The next
// call selects 40 to 46, erases it, resets length_ to 40 and writes the new count. An empty text
// only removes the line.
void TImportDlg::ShowRunningCount(const std::string& text)
{
    if (runningAt_ >= 0) {
        progress_->SetSelection(runningAt_, length_);
        progress_->Insert("");
        length_ = runningAt_;
        runningAt_ = -1;
    }
    if (text.empty())
        return;
    runningAt_ = length_;
    Append(std::string(kProgressMark) + text + std::string(kLineEnd));
}

void TImportDlg::ShowProgress(std::string_view text)
{
    // The running count stays the last line: it goes, the line comes, and
    // the next slice shows it again.
    ShowRunningCount({});
    Append(std::string(kProgressMark) + std::string(text) + std::string(kLineEnd));
}

// Starts an import unless one is running. It clears the box and its counters and reads the whole
// file up front. On failure it shows the reason string and clears fileName_, so Close does not
// save a bad name.
void TImportDlg::CmImport()
{
    if (reader_->State() != TReportReader::TState::Idle)
        return;
    progress_->SetText("");
    length_ = 0;
    runningAt_ = -1;
    std::string typed = name_->GetWindowText();
    if (typed.empty()) {
        fileName_.clear();
        ShowProgress(Str(kStrImportNoFileName));
        return;
    }
    std::string text;
    int reason = 0;
    if (!TReportReader::ReadFile(typed, text, reason)) {
        fileName_.clear();
        ShowProgress(Str(reason));
        return;
    }
    // Only a name that read successfully is kept for saving at Close.
    fileName_ = typed;
    reader_->Begin(std::move(text), CheckedSections());
    ::EnableWindow(GetDlgItem(IDC_IMPORT_START), false);
    // Import was just disabled so a click cannot start a second run, and EnableQuestion turns it
    // back on once the reader is idle. The first slice runs now; later ones come through
    // kReadSliceMessage.
    ReadSlice();
}

void TImportDlg::TagSectionEnded()
{
    NotifyRecipeTagsChanged();
}

// Reads up to kImportSliceLines lines and refreshes the running count line, removing it when not
// Reading. The reader's state then decides what comes next.
void TImportDlg::ReadSlice()
{
    const TReportReader::TState state = reader_->Read(kImportSliceLines);
    // A pending question stays the last line.
    ShowRunningCount(state == TReportReader::TState::Reading ? reader_->RunningCount() : std::string());
    switch (state) {
    case TReportReader::TState::Reading:
        // At most one slice message is queued: an Answer arriving while one is pending reads a
        // slice itself and posts no second message.
        if (!slicePosted_)
            slicePosted_ = PostMessage(kReadSliceMessage);
        break;
    case TReportReader::TState::Question:
        // Nothing is posted; reading resumes only through Answer.
        break;
    case TReportReader::TState::Idle:
        // Once the file is done, this re-enables Import and disables the answer buttons.
        EnableQuestion(false);
        break;
    }
}

// Clears the flag before reading so ReadSlice may post the next slice. The state check drops a
// message that arrives after a Stop or while a question waits.
LRESULT TImportDlg::EvReadSlice(WPARAM, LPARAM)
{
    slicePosted_ = false;
    if (reader_->State() == TReportReader::TState::Reading)
        ReadSlice();
    return 0;
}

// Answer clicks are ignored unless the reader is waiting on a question. Otherwise the answer is
// passed on and reading resumes in the same call.
void TImportDlg::Answer(int button)
{
    if (reader_->State() != TReportReader::TState::Question)
        return;
    reader_->Answer(button);
    ReadSlice();
}

void TImportDlg::CmCancel()
{
    // Close while a file is being read stops it, and the box says where.
    if (reader_->State() != TReportReader::TState::Idle) {
        // The dialog stays open; a later Close, with the reader idle, saves the name and closes.
        reader_->Stop();
        ShowRunningCount({});
        EnableQuestion(false);
        return;
    }
    // An empty fileName_ leaves the name already saved in the profile as it was.
    if (!fileName_.empty())
        WritePrivateProfileString(Str(kStrImportSectionApp), Str(kStrImportFileKey), fileName_.c_str(),
                                  Str(kStrProfileFileName));
    TPosDialog::CmCancel();
}

void TImportDlg::CmHelp()
{
    ShowHelpTopic(GetHandle(), kDatabaseImportHelpContext);
}

// The chosen path goes only into the edit; fileName_ changes when Import reads that file.
void TImportDlg::CmBrowse()
{
    TOpenSaveDialog::TData data(OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST, Str(kStrImportFilter),
                                nullptr, nullptr, Str(kStrImportExtension));
    if (TFileOpenDialog(this, data).Execute() == IDOK)
        name_->SetText(data.FileName.c_str());
}
