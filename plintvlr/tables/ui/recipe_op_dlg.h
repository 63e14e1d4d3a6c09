#pragma once
// TRecipeOpDlg, the "Recipe Operation" dialog: the recipe operation of a
// push button, touch region or function key. The engineer picks a recipe
// group, whether the panel loads values into its tags, transfers it, or
// both, the values to load (eight rows at a time) and, for a transfer, a
// completion tag with the value sent to it afterwards.
//
// The dialog edits a copy of the caller's operation and keeps its opener
// disabled; OK assigns the copy to the caller's operation, Cancel leaves it
// as it was. While it is open the copy counts as one more use of its group.

#include "plintvlr/shell/mdi_dialog.h"
#include "plintvlr/tables/recipe_op.h"

#include <array>
#include <cstdint>

class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TPictButton;
class TTagComboBox;
class ValueEdit;

inline constexpr int IDD_RECIPE_OPERATION = 21723;
inline constexpr int kRecipeOpPositionId = 21723;
inline constexpr int kRecipeOpHelpContext = 321;
inline constexpr int kRecipeOpHostIcon = 11331;

inline constexpr int IDC_RO_RECIPE = 192;
inline constexpr int IDC_RO_LOAD = 21726;
inline constexpr int IDC_RO_TRANSFER = 21727;
inline constexpr int IDC_RO_TAGS_LABEL = 190;
inline constexpr int IDC_RO_VALUES_LABEL = 160;
inline constexpr int IDC_RO_FIRST_NAME = 21740;
inline constexpr int IDC_RO_FIRST_VALUE = 21750;
inline constexpr int IDC_RO_UP = 302;
inline constexpr int IDC_RO_DOWN = 303;
inline constexpr int IDC_RO_COMPLETION_LABEL = 161;
inline constexpr int IDC_RO_COMPLETION_TAG = 11110;
inline constexpr int IDC_RO_SEND_LABEL = 162;
inline constexpr int IDC_RO_VALUE_TO_SEND = 252;
inline constexpr int IDC_RO_OK = 8;

class TRecipeOpDlg : public TMDIDialog {
public:
    static constexpr int kRows = 8;

    // Edits `operation`, owned by `opener`, which stays disabled until OK or
    // Cancel.
    TRecipeOpDlg(TMDIClient* client, TRecipeOp& operation, TWindow* opener, TModule* module = nullptr);
    ~TRecipeOpDlg() override;

    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

    // The copy being edited.
    const TRecipeOp& GetWorkingOperation() const { return working_; }
    int GetFirstShownRow() const { return firstRow_; }

protected:
    void SetupWindow() override;
    void CleanupWindow() override;

    void CbnRecipeSelChange();
    void CmScrollUp();
    void CmScrollDown();
    void UpdateControls();
    void CmOkButton();
    void CmCancel() override;
    void EvClose();
    LRESULT EvCompletionTagChanged(WPARAM, LPARAM);

private:
    // Only with a group: the rows from the first shown one.
    void ShowRows();
    // A value field made ready for the tag's values (type, decimals, limits)
    // and showing `value`; the name field, when given, the tag's name.
    void ShowRow(TEdit* name, ValueEdit& field, std::uint16_t tag, const TTagValue& value);
    void PrepareField(ValueEdit& field, std::uint16_t tag);
    TTagValue ReadValueField(const ValueEdit& field) const;
    // The value type a value field (a row's or the value to send) is set for.
    std::uint32_t& FieldType(const ValueEdit& field);
    std::uint32_t FieldType(const ValueEdit& field) const;
    void CollectVisibleValues();
    void ScrollRows(int step);
    void UpdateScrollButtons();
    int TagCount() const;
    void GiveBackOpener();

    TRecipeOp& caller_;
    TRecipeOp working_;
    TWindow* opener_;
    int firstRow_ = 0;
    int completionTag_ = 0;
    // The value type each value field shows (a TTagValue type), by row, and
    // the value to send's.
    std::array<std::uint32_t, kRows> rowTypes_{};
    std::uint32_t sendType_ = 0;

    TComboBox* recipes_;
    TTagComboBox* completion_;
    ValueEdit* valueToSend_;
    std::array<TEdit*, kRows> names_{};
    std::array<ValueEdit*, kRows> values_{};
    TCheckBox* load_;
    TCheckBox* transfer_;
    TPictButton* up_;
    TPictButton* down_;
};

// Opens the dialog over the MDI client on `operation` of `opener`; false
// when it could not be made (the opener is then enabled again).
bool OpenRecipeOperationDialog(TMDIClient& client, TRecipeOp& operation, TWindow& opener);
