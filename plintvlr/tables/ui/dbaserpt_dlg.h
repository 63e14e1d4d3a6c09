#pragma once
// dbaserptDlg, "Database Report": the engineer picks the sections, the
// folder and the file name, and OK writes the open project's report there
// (plintvlr/tables/database_report.h). The report is made whole in memory
// and replaces an older file only once it is written; when it cannot be
// written the dialog asks whether to give up, and the older file stays.

#include "plintvlr/shell/pos_dialog.h"

#include <array>
#include <string>

class TButton;
class TCheckBox;
class TEdit;
class TGlyphButton;
class TStatic;

inline constexpr int IDD_DATABASE_REPORT = 10300;
inline constexpr int kDatabaseReportPositionId = 10300;
inline constexpr int IDI_DATABASE_REPORT = 11350;
inline constexpr int IDC_REPORT_NAME_LABEL = 190;
inline constexpr int IDC_REPORT_NAME = 195;
inline constexpr int IDC_REPORT_BROWSE = 663;
inline constexpr int IDC_REPORT_PATH_LABEL = 161;
inline constexpr int IDC_REPORT_PATH = 160;
inline constexpr int IDC_REPORT_SELECT = 102;
inline constexpr int IDC_REPORT_ANALOG = 200;
inline constexpr int IDC_REPORT_COMMS = 251;
inline constexpr int IDC_REPORT_DIGITAL = 204;
inline constexpr int IDC_REPORT_PAGES = 253;
inline constexpr int IDC_REPORT_MESSAGES = 255;
inline constexpr int IDC_REPORT_OVERVIEW = 739;
inline constexpr int IDC_REPORT_SYSTEM = 256;
inline constexpr int IDC_REPORT_HELP = 163;
inline constexpr int kDatabaseReportHelpContext = 305;

class dbaserptDlg : public TPosDialog {
public:
    explicit dbaserptDlg(TWindow* parent, TModule* module = nullptr);
    ~dbaserptDlg() override;

    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

    void CmOk() override;

protected:
    void SetupWindow() override;
    void CmHelp();
    void CmBrowse();
    void CmSectionBox();

private:
    // The boxes in the order of the section bits (database_report.h).
    static constexpr int kBoxCount = 7;
    unsigned CheckedSections() const;
    std::string ReportPath() const;

    TEdit* name_;
    std::array<TCheckBox*, kBoxCount> boxes_;
    TButton* ok_;
    TGlyphButton* browse_;
    TStatic* path_;
};

// The frame's "&Export..." (Ctrl+P) runs the dialog modally over the frame;
// the dialog's icon is registered with it.
void RegisterDatabaseReport();
