#pragma once
// TOperationDlg: the base of the dialogs that edit an operator control's
// operation (touch region, push button, function key). It offers the kinds
// of operation the panel model supports, shows the controls of the chosen
// kind, edits macros through the panel's keypad, checks the input and writes
// the operation back. The derived dialogs add their own tab or fields and
// override LoadOperation and StoreOperation, calling the base versions.
//
// The dialog edits a working key operation; the element's operation changes
// only when StoreOperation succeeds. The recipe operation dialog edits the
// operation's recipe operation in place, so the dialog keeps a copy of the
// whole operation from its opening, which Cancel and the close box put back.

#include "plintvlr/dataelements/key_operation.h"
#include "plintvlr/dataelements/operation.h"
#include "plintvlr/shell/mdi_dialog.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

struct TDialogItem;

class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TNumEdit;
class TRadioButton;
class TTabControl;
class TTagComboBox;
class TUpDown;
class ValueEdit;

// Controls of the operation tab (the templates of the touch region and the
// push button carry them all).
inline constexpr int IDC_OP_LABEL = 162;
inline constexpr int IDC_OP_LIST = 352;
inline constexpr int IDC_OP_TAG_LABEL = 160;
inline constexpr int IDC_OP_TAG = 192;
inline constexpr int IDC_OP_VALUE_CHECK = 357;
inline constexpr int IDC_OP_VALUE = 359;
inline constexpr int IDC_OP_FEEDBACK_LABEL = 213;
inline constexpr int IDC_OP_FEEDBACK = 11110;
inline constexpr int IDC_OP_CLEAR = 125;
inline constexpr int IDC_OP_ACTIVE = 806;
inline constexpr int IDC_OP_HIGH = 807;
inline constexpr int IDC_OP_LOW = 808;
inline constexpr int IDC_OP_EXCLUSIVE = 809;
inline constexpr int IDC_OP_REFRESH_LABEL = 278;
inline constexpr int IDC_OP_REFRESH = 699;
inline constexpr int IDC_OP_DELTA_LABEL = 161;
inline constexpr int IDC_OP_DELTA = 358;
inline constexpr int IDC_OP_RECIPE = 21725;
inline constexpr int IDC_OP_PAGE_LABEL = 279;
inline constexpr int IDC_OP_PAGE = 195;
inline constexpr int IDC_OP_PAGE_SPIN = 11102;
inline constexpr int IDC_OP_MACRO = 367;
inline constexpr int IDC_OP_KEYPAD = 366;
inline constexpr int IDC_OP_OK = 8;

// The operation tab's controls (operation list to keypad button) for a
// derived dialog's template, from y 26 down to y 122 in dialog units.
std::vector<TDialogItem> OperationControlItems();

// A macro keypad posts each key the operator presses to its owner dialog:
// wParam the panel's key code.
inline constexpr UINT kMacroKeyMessage = 2024;

// The kinds of operation, as the operation list's item data.
enum TOperationKind : int {
    kOperationWrite = 0,
    kOperationJog = 1,
    kOperationToggle = 2,
    kOperationRamp = 3,
    kOperationRecipe = 4,
    kOperationGoto = 5,
    kOperationMacro = 6,
};

// The kind a stored operation is edited as.
int OperationKindOf(const TOperation& operation, const TFkey& key);

// How "Configure &Recipe" opens the recipe operation dialog on the
// operation's recipe operation, the operation dialog its opener (the
// dialog disables the opener while it is open). The table editors install
// it; without it the button only says when there are no recipe groups.
using RecipeOpDialogHook = std::function<void(TMDIClient* client, TRecipeOp& operation, TWindow& opener)>;
void SetRecipeOpDialogHook(RecipeOpDialogHook hook);
bool HasRecipeOpDialogHook();

class TOperationDlg : public TMDIDialog {
public:
    TOperationDlg(TMDIClient* client, TResId resId, TOperation& operation, bool rampExcluded, int positionId,
                  int helpId, TResId hostIcon, bool disableEditor, TModule* module = nullptr);
    ~TOperationDlg() override;

    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

    // Fills the controls from the operation.
    virtual void LoadOperation();
    // Checks the input and writes the operation; false keeps the dialog open
    // and the operation as it was.
    virtual bool StoreOperation();

    // Shows the controls of a kind (and makes it the current one).
    void SelectOperation(int kind, bool force);
    // For a derived dialog's tabs: the operation list and the current
    // kind's controls, or none of them.
    void ShowOperationControls(bool show);

    int GetCurrentKind() const { return currentKind_; }
    const TFkey& GetWorkingKey() const { return key_; }
    int GetMacroCursor() const { return macroCursor_; }
    TOperation& GetOperation() { return *operation_; }

    // Puts back the operation as it was when the dialog opened; nothing once
    // the dialog let go of it.
    void RestoreOperation();

    // Judges the fields that OK takes: the dialog's own, and of the
    // operation's only those of the chosen kind (the other kinds' fields are
    // hidden and not stored). A refused field says why and gets the focus,
    // shown first where a derived dialog keeps it on another tab.
    bool CanClose() override;

    void CmCancel() override;

protected:
    void SetupWindow() override;
    // The macro keypad leaves out the panel's printer key.
    void SetKeypadExcludesPrinter(bool exclude) { keypadExcludesPrinter_ = exclude; }
    // The operation is no longer the dialog's (its element went): nothing
    // reaches it afterwards, Cancel included.
    void ForgetOperation() { operation_ = nullptr; }
    // Shows the control with the id where the dialog keeps it hidden (a
    // derived dialog's other tab), before it gets the focus.
    virtual void RevealControl(int id) { (void)id; }
    // For a dialog of an operation tab and a style tab: brings forward the
    // tab holding the control (the style tab for one of the style controls,
    // the operation tab for any other). False when it was in front already.
    static bool SelectTabOf(TTabControl& tabs, int id, std::initializer_list<int> styleControls, int operationTab,
                            int styleTab);

    void EvOperationChanged();
    LRESULT EvTagChosen(WPARAM id, LPARAM);
    void CmValueClicked();
    void CmClearFeedback();
    void CmConfigureRecipe();
    void CmKeypad();
    LRESULT EvMacroKey(WPARAM code, LPARAM);
    void CmHelpButton();

private:
    void RefreshValueLimits();
    // A field of an operation kind that the current kind does not store.
    bool IsIdleField(const TWindow* child) const;
    void ShowKindControls(int kind, bool show);
    void ShowMacro();
    void EnableRecipeButton();
    int MaxKeyStringLength() const;

    TMDIClient* mdiClient_;
    TOperation* operation_;
    TOperation opened_;
    TFkey key_;
    int tag_ = 0;
    int feedbackTag_ = 0;
    int currentKind_ = kOperationWrite;
    bool rampExcluded_;
    int macroCursor_ = 0;
    bool keypadExcludesPrinter_ = false;
    // The direct write type that was loaded: an older project's write with
    // one or no carriage return keeps it when its value is stored again.
    int loadedWriteType_ = TFkey::kWriteValueCrCr;
    // The operation as loaded, and the numbers' texts it showed.
    TFkey loaded_;
    int loadedKind_ = -1;
    std::string loadedValueText_;
    std::string loadedDeltaText_;
    std::string loadedPageText_;

    TComboBox* operationList_;
    TTagComboBox* tagList_;
    TCheckBox* valueCheck_;
    ValueEdit* value_;
    TTagComboBox* feedbackList_;
    TButton* clear_;
    TRadioButton* high_;
    TRadioButton* low_;
    TCheckBox* exclusive_;
    TComboBox* refresh_;
    ValueEdit* delta_;
    TButton* recipe_;
    TNumEdit* page_;
    TUpDown* pageSpin_;
    TEdit* macro_;
    TButton* keypad_;
};
