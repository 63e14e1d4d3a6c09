#pragma once
// editmsg_Dlg, "Edit Message Table": one message table at a time, its name,
// data type, decimal places and rows (TDualwin). A save checks the rows
// first (a name, no two rows storing the same value, room in the text
// pool), then takes the project's text pool afresh, so that texts others
// put there meanwhile (the browser's Paste, an import) stay, and writes the
// pool and then the table. One editor is open at a time; its companion is
// the message table browser (msgbrw).

#include "plintvlr/db/menv.h"
#include "plintvlr/db/text_pool.h"
#include "plintvlr/shell/mdi_dialog.h"

#include <memory>
#include <string>
#include <vector>

class errorcall;
class Menv_registry;
class TButton;
class TComboBox;
class TCommandEnabler;
class TDualwin;
class TEdit;
class TSpinNumEdit;
class TStatic;

inline constexpr int IDD_EDIT_MESSAGE_TABLE = 9800;
inline constexpr int kEditMessageTablePositionId = 9800;
inline constexpr int kEditMessageTableHelp = 318;
inline constexpr int IDI_MESSAGE_TABLES = 11337;
inline constexpr int IDC_MSG_NAME = 195;
inline constexpr int IDC_MSG_DECIMALS_LABEL = 106;
inline constexpr int IDC_MSG_TEXT_LABEL = 190;
inline constexpr int IDC_MSG_TABLE_LABEL = 162;
inline constexpr int IDC_MSG_TYPE_LABEL = 160;
inline constexpr int IDC_MSG_TEXT_CHOOSER = 699;
inline constexpr int IDC_MSG_TYPE = 700;
inline constexpr int IDC_MSG_DECIMALS = 713;
inline constexpr int IDC_MSG_REMOVE = 703;
inline constexpr int IDC_MSG_NEW_ENTRY = 702;
inline constexpr int IDC_MSG_HELP = 9;
inline constexpr int IDC_MSG_SPARE = 812;
inline constexpr int IDC_MSG_VALUE_FRAME = 161;
inline constexpr int IDC_MSG_ROW_FRAME = 152;

// The browser to the editor: show table wParam.
inline constexpr UINT kOpenMessageTableMessage = 49453;
// The editor to the browser: wParam 0 add, 1 remove the name of table lParam.
inline constexpr UINT kMessageTableChangedMessage = 32968;
// To the Message page of a message display sheet: tables were added,
// deleted or renamed.
inline constexpr UINT kMessageTablesChangedMessage = 1474;
// The browser to the editor after Cut (wParam 1) or Paste (wParam 0) of
// table lParam.
inline constexpr UINT kMessageTableClipboardMessage = 32969;

class editmsg_Dlg : public TMDIDialog {
public:
    editmsg_Dlg(TMDIClient* client, TResId resId, Menv_registry*& registry, errorcall& errors);
    ~editmsg_Dlg() override;

    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

    bool CanClose() override;

    std::int32_t GetTableNumber() const { return number_; }
    bool IsModified() const { return modified_; }
    TDualwin* GetRowWindow() const { return rows_; }
    // Says why no table can be listed when the project's table file cannot
    // be read (it is missing, say); says nothing otherwise.
    void SayWhyTablesUnread();

protected:
    void SetupWindow() override;
    void CleanupWindow() override;

    void CmSaveRecord();
    void CmOk() override;
    void CmNewRecord();
    void CmDeleteRecord();
    void CmBrowser();
    void CmNewEntry();
    void CmRemoveEntry();
    void CeSaveRecord(TCommandEnabler& enabler);
    void CeDeleteRecord(TCommandEnabler& enabler);
    void CeEnabled(TCommandEnabler& enabler);
    void CeNewEntry(TCommandEnabler& enabler);
    LRESULT EvOpenTable(WPARAM number, LPARAM);
    LRESULT EvRowSelected(WPARAM row, LPARAM);
    LRESULT EvSelectionCleared(WPARAM, LPARAM);
    LRESULT EvClipboardChange(WPARAM cut, LPARAM number);
    void EvTypeChange();
    void EvDecimalsChange();
    void EvNameChange();
    void EvTextChosen();

private:
    // One shown row.
    struct TShownRow {
        std::string value;
        std::string text;
        std::uintptr_t data;
    };

    bool Save();
    // Yes saves (and answers whether it did), No goes on, Cancel stops:
    // true when the caller may drop the shown table.
    bool AskToSave();
    // Whether the shown table holds nothing but what a new table starts
    // with: no name, Unsigned Word, no decimal places, rows without values
    // or texts (a value or text being typed counts).
    bool HoldsNothingNew();
    void StartNewTable();
    // Asks before a change to Digital drops the rows after the fourth of
    // `rows`; true when none would go or the engineer agrees.
    bool MayDropRowsForDigital(int rows);
    void ShowTable();
    void LoadTable(std::int32_t number);
    void FillTextChooser();
    std::vector<TShownRow> ShownRows() const;
    // New value texts for the rows, the selection kept.
    void SetShownValues(const std::vector<std::string>& values);
    // Selects the row in both lists; -1 selects none.
    void SelectRow(int row);
    void ReformatValues(int from, int to, std::int32_t type);
    void SwapRows(int a, int b);
    bool TrimName(std::string& name);
    // The first of two rows that store the same value; -1 when none do.
    int FirstDuplicateRow(const std::vector<TShownRow>& rows, std::int32_t type, int decimals) const;
    std::int32_t SelectedType() const;
    int ShownDecimals() const;
    void SetDecimalsText(int decimals);
    void EnableDecimals(bool enable);
    void EnableRowControls(bool enable);
    void Fail(int text, int caption);
    void TellBrowser(WPARAM what, std::int32_t number);
    void TellMessagePage();

    TEdit* name_;
    TStatic* decimalsLabel_;
    TStatic* textLabel_;
    TComboBox* chooser_;
    TComboBox* typeBox_;
    TSpinNumEdit* decimals_;
    TButton* remove_;
    TDualwin* rows_ = nullptr;
    errorcall& errors_;
    TMDIClient* client_;
    std::int32_t number_ = -1;
    pile pool_;
    std::unique_ptr<menv> table_;
    Menv_registry*& registry_;
    bool modified_ = false;
    // Changes the editor makes to its own fields are no engineer's edits.
    int showing_ = 0;
};

// The open editor's and browser's windows (null while none is open) and
// whether the last save succeeded.
HWND& MessageTableEditorWindow();
HWND& MessageTableBrowserWindow();
bool& MessageTableSaveSucceeded();

// Makes the shared registry (capacity 1500, loaded) when there is none yet.
Menv_registry& SharedMessageTableRegistry(Menv_registry*& registry);

// The question before a table is deleted, by the editor's Delete Record or
// the browser's Cut, when anything uses it; true on Yes or when nothing
// uses it, which is deleted unasked.
bool AskDeleteMessageTable(HWND owner, std::uint32_t number, const std::string& name);

// The editor's and the browser's dialog templates.
void RegisterMessageTableTemplates();

// "&Message Tables": the editor, its record commands and the browser's Edit
// commands.
void RegisterMessageTableEditor();
