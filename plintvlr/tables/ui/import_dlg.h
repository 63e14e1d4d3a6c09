#pragma once
// TImportDlg, "Database Import": the engineer names a report file, checks the
// sections to take, and Import reads it into the open project
// (plintvlr/tables/report_reader.h), a line in the progress box for each
// event. The reading runs in slices from the message loop, so the dialog
// repaints and its last line counts the current section's records; a record
// that would replace an existing one waits for Yes, No, Yes All or Never.
// Close while reading stops the import (what was stored stays) and says
// where; Close when idle keeps the file name for next time and ends the
// dialog with IDCANCEL.

#include "plintvlr/shell/pos_dialog.h"
#include "plintvlr/tables/report_parser.h"
#include "plintvlr/tables/report_reader.h"

#include <array>
#include <memory>
#include <string>

class Menv_registry;
class TCheckBox;
class TEdit;
class TGlyphButton;

inline constexpr int IDD_DATABASE_IMPORT = 11200;
inline constexpr int kDatabaseImportPositionId = 11200;
inline constexpr int IDC_IMPORT_NAME_LABEL = 190;
inline constexpr int IDC_IMPORT_NAME = 195;
inline constexpr int IDC_IMPORT_BROWSE = 125;
inline constexpr int IDC_IMPORT_OPTIONS = 11105;
inline constexpr int IDC_IMPORT_ANALOG = 127;
inline constexpr int IDC_IMPORT_DIGITAL = 163;
inline constexpr int IDC_IMPORT_COMMS = 228;
inline constexpr int IDC_IMPORT_MESSAGES = 209;
inline constexpr int IDC_IMPORT_OVERVIEW = 229;
inline constexpr int IDC_IMPORT_PROGRESS_LABEL = 160;
inline constexpr int IDC_IMPORT_PROGRESS = 205;
inline constexpr int IDC_IMPORT_YES = kAnswerYes;
inline constexpr int IDC_IMPORT_NO = kAnswerNo;
inline constexpr int IDC_IMPORT_YESALL = kAnswerYesAll;
inline constexpr int IDC_IMPORT_NEVER = kAnswerNever;
inline constexpr int IDC_IMPORT_START = 540;
inline constexpr int IDC_IMPORT_HELP = 9;
inline constexpr int kDatabaseImportHelpContext = 705;
// Lines read between two repaints.
inline constexpr std::size_t kImportSliceLines = 250;

class TImportDlg : public TPosDialog, private TImportOwner {
public:
    // The program's message-table registry (may be none): the import updates
    // it in place; without one it uses one of its own.
    TImportDlg(TWindow* parent, Menv_registry* registry, TModule* module = nullptr);
    ~TImportDlg() override;

    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

    void CmCancel() override;

protected:
    void SetupWindow() override;
    void CmBrowse();
    void CmImport();
    void CmHelp();
    void CmYes() { Answer(kAnswerYes); }
    void CmNo() { Answer(kAnswerNo); }
    void CmYesAll() { Answer(kAnswerYesAll); }
    void CmNever() { Answer(kAnswerNever); }
    LRESULT EvReadSlice(WPARAM, LPARAM);
    TWindow* FirstFocus() override;

private:
    // TImportOwner: ">>" + the text + CR LF at the end of the progress box.
    void ShowProgress(std::string_view text) override;
    void EnableQuestion(bool on) override;
    void TagSectionEnded() override;

    void Answer(int button);
    // Reads the next slice and posts the one after it.
    void ReadSlice();
    // The running count as the box's last line, or none.
    void ShowRunningCount(const std::string& text);
    void Append(const std::string& text);
    unsigned CheckedSections() const;
    // The first report of the program's report folder or its sub-folders.
    static std::string FindFirstReport();

    TEdit* name_;
    TEdit* progress_;
    TGlyphButton* browse_;
    std::array<TCheckBox*, 5> boxes_;
    std::unique_ptr<TReportReader> reader_;
    std::string fileName_;
    // What the box holds, counted as the edit counts (CR LF two characters),
    // and where the running count line begins (-1: none).
    int length_ = 0;
    int runningAt_ = -1;
    bool slicePosted_ = false;
};

// The frame's "&Import..." runs the dialog modally over the frame with the
// program's message-table registry.
void RegisterDatabaseImport();
