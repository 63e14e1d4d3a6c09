#include "plintvlr/dataelements/ui/operation_dlg.h"

#include "plintvlr/base/message_box.h"
#include "plintvlr/base/shell_string_ids.h"
#include "plintvlr/base/str.h"
#include "plintvlr/dataelements/operation_string_ids.h"
#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/atag.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/quellstor.h"
#include "plintvlr/db/tag_names.h"
#include "plintvlr/db/tag_reference.h"
#include "plintvlr/elements/active_page_editor.h"
#include "plintvlr/elements/ui/tag_combo_box.h"
#include "plintvlr/shell/controls/num_edit.h"
#include "plintvlr/shell/controls/value_edit.h"
#include "plintvlr/tables/recipe_groups.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/check_box.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/radio_button.h"
#include "platform/ui/controls/tab_control.h"
#include "platform/ui/controls/up_down.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/window_api.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <vector>

namespace {

RecipeOpDialogHook& RecipeHook()
{
    static RecipeOpDialogHook hook;
    return hook;
}

constexpr int kDigitalBit = 0x8000;
constexpr int kLeftKey = 172;
constexpr int kRightKey = 173;
constexpr int kDefaultRefreshIndex = 5;
constexpr float kMaxRampIncrement = 1000;

// The controls each kind shows, besides the tag label and list of kinds 0-3.
const std::initializer_list<int> kKindControls[] = {
    {IDC_OP_VALUE_CHECK, IDC_OP_VALUE},
    {IDC_OP_FEEDBACK_LABEL, IDC_OP_FEEDBACK, IDC_OP_CLEAR, IDC_OP_ACTIVE, IDC_OP_HIGH, IDC_OP_LOW, IDC_OP_EXCLUSIVE,
     IDC_OP_REFRESH_LABEL, IDC_OP_REFRESH},
    {},
    {IDC_OP_DELTA_LABEL, IDC_OP_DELTA},
    {IDC_OP_RECIPE},
    {IDC_OP_PAGE_LABEL, IDC_OP_PAGE, IDC_OP_PAGE_SPIN},
    {IDC_OP_MACRO, IDC_OP_KEYPAD},
};
constexpr int kKindCount = 7;

bool HasTag(int kind)
{
    return kind >= kOperationWrite && kind <= kOperationRamp;
}

int PanelType()
{
    return _QSglobals.GetDatabase().GetPanelType();
}

// A page stored in the project, or the one open in the page editor (a new
// page counts from its first showing).
bool IsProjectPage(int page)
{
    if (page < 1)
        return false;
    if (const ActivePageEditor* editor = GetActivePageEditor(); editor && editor->GetEditedPage() == page)
        return true;
    // Room for any record; a damaged page is still the project's.
    std::vector<std::uint8_t> record(0xFFFF);
    std::uint16_t length = static_cast<std::uint16_t>(record.size());
    const int code = _QSglobals.GetDatabase().GetPage(static_cast<std::uint32_t>(page), record.data(), length);
    return code == DF_OK || code == DF_BAD_CHECK;
}

}  // namespace

int OperationKindOf(const TOperation& operation, const TFkey& key)
{
    if (operation.IsRecipe())
        return kOperationRecipe;
    switch (key.GetType()) {
    case TFkey::kMacro: return kOperationMacro;
    case TFkey::kRamp: return kOperationRamp;
    case TFkey::kJog: return kOperationJog;
    case TFkey::kToggle: return kOperationToggle;
    case TFkey::kGoto: return kOperationGoto;
    default: return kOperationWrite;
    }
}

void SetRecipeOpDialogHook(RecipeOpDialogHook hook)
{
    RecipeHook() = std::move(hook);
}

bool HasRecipeOpDialogHook()
{
    return static_cast<bool>(RecipeHook());
}

const TResponseTable TOperationDlg::Responses{&TMDIDialog::Responses, {
    OnNotify<&TOperationDlg::EvOperationChanged>(IDC_OP_LIST, CBN_SELCHANGE),
    OnMessage<&TOperationDlg::EvTagChosen>(kTagChosenMessage),
    OnCommand<&TOperationDlg::CmValueClicked>(IDC_OP_VALUE_CHECK),
    OnCommand<&TOperationDlg::CmClearFeedback>(IDC_OP_CLEAR),
    OnCommand<&TOperationDlg::CmConfigureRecipe>(IDC_OP_RECIPE),
    OnCommand<&TOperationDlg::CmKeypad>(IDC_OP_KEYPAD),
    OnMessage<&TOperationDlg::EvMacroKey>(kMacroKeyMessage),
    OnCommand<&TOperationDlg::CmCancel>(IDCANCEL),
    OnCommand<&TOperationDlg::CmHelpButton>(IDHELP),
}};

TOperationDlg::TOperationDlg(TMDIClient* client, TResId resId, TOperation& operation, bool rampExcluded,
                             int positionId, int helpId, TResId hostIcon, bool disableEditor, TModule* module)
    : TMDIDialog(client, resId, positionId, helpId, hostIcon, disableEditor, module),
      mdiClient_(client),
      operation_(&operation),
      opened_(operation),
      rampExcluded_(rampExcluded),
      operationList_(new TComboBox(this, IDC_OP_LIST)),
      tagList_(new TTagComboBox(this, IDC_OP_TAG, &tag_)),
      valueCheck_(new TCheckBox(this, IDC_OP_VALUE_CHECK)),
      value_(new ValueEdit(this, IDC_OP_VALUE)),
      feedbackList_(new TTagComboBox(this, IDC_OP_FEEDBACK, &feedbackTag_, TTagComboBox::kAnalogOnly)),
      clear_(new TButton(this, IDC_OP_CLEAR)),
      high_(new TRadioButton(this, IDC_OP_HIGH)),
      low_(new TRadioButton(this, IDC_OP_LOW)),
      exclusive_(new TCheckBox(this, IDC_OP_EXCLUSIVE)),
      refresh_(new TComboBox(this, IDC_OP_REFRESH)),
      delta_(new ValueEdit(this, IDC_OP_DELTA)),
      recipe_(new TButton(this, IDC_OP_RECIPE)),
      page_(new TNumEdit(this, IDC_OP_PAGE)),
      pageSpin_(new TUpDown(this, IDC_OP_PAGE_SPIN)),
      macro_(new TEdit(this, IDC_OP_MACRO)),
      keypad_(new TButton(this, IDC_OP_KEYPAD))
{
    // The copy is no user of the recipe group: the group's count stays that
    // of the elements, however long the dialog object outlives its window.
    opened_.GetRecipeOp().SetHoldsUse(false);
    // The kinds' numbers are judged when OK takes them: choosing another
    // kind, which makes them irrelevant, must stay free.
    page_->SetJudgedOnLeave(false);
    value_->SetJudgedOnLeave(false);
    delta_->SetJudgedOnLeave(false);
    // A write with "&Value" writes a number, a ramp steps by one: an empty
    // field is no 0.
    value_->SetRequired(true);
    delta_->SetRequired(true);
}

TOperationDlg::~TOperationDlg() = default;

void TOperationDlg::SetupWindow()
{
    TMDIDialog::SetupWindow();
    const Quellstor panel(PanelType());
    const struct {
        int kind;
        int text;
        bool offered;
    } kinds[] = {
        {kOperationWrite, kStrKindWrite, true},
        {kOperationJog, kStrKindJog, true},
        {kOperationToggle, kStrKindToggle, true},
        {kOperationRamp, kStrKindRamp, !rampExcluded_},
        // A recipe operation a copy for such a model kept shows as what it
        // is, and may be given another kind.
        {kOperationRecipe, kStrKindRecipe, panel.HasRecipes() || operation_->IsRecipe()},
        {kOperationGoto, kStrKindGoto, true},
        {kOperationMacro, kStrKindMacro, true},
    };
    for (const auto& k : kinds) {
        if (!k.offered)
            continue;
        const int index = operationList_->AddString(Str(k.text));
        operationList_->SetItemData(index, static_cast<std::uintptr_t>(k.kind));
    }
    refresh_->AddString(Str(kStrRefreshFastestEntry));
    for (int id = kStrRefresh01; id <= kStrRefresh09; ++id)
        refresh_->AddString(Str(id));
    const int pages = std::max(panel.GetMaxPages(), 1);
    page_->SetRange(pages, 1);
    pageSpin_->SetBuddy(page_->GetHandle());
    pageSpin_->SetRange(1, pages);
    value_->SetLimits(3, false, 0, 0);
    delta_->SetLimits(3, true, 0, kMaxRampIncrement);
    macro_->SetReadOnly(true);
}

// --- Kinds and their controls -------------------------------------------------

void TOperationDlg::ShowKindControls(int kind, bool show)
{
    if (kind < 0 || kind >= kKindCount)
        return;
    for (int id : kKindControls[kind]) {
        // The keypad button shows only where a keypad can open.
        const bool shown = show && (id != IDC_OP_KEYPAD || HasKeypadDialogs());
        ::ShowWindow(GetDlgItem(id), shown ? SW_SHOW : SW_HIDE);
    }
}

void TOperationDlg::SelectOperation(int kind, bool force)
{
    if (force || kind != currentKind_) {
        for (int other = 0; other < kKindCount; ++other)
            if (other != kind)
                ShowKindControls(other, false);
        ShowKindControls(kind, true);
        for (int id : {IDC_OP_TAG_LABEL, IDC_OP_TAG})
            ::ShowWindow(GetDlgItem(id), HasTag(kind) ? SW_SHOW : SW_HIDE);
    }
    switch (kind) {
    case kOperationWrite:
        tagList_->FillList(TTagComboBox::kBothKinds);
        value_->EnableWindow(valueCheck_->GetCheck() == BST_CHECKED);
        break;
    case kOperationRamp:
        tagList_->FillList(TTagComboBox::kAnalogOnly);
        break;
    case kOperationJog:
        if (low_->GetCheck() != BST_CHECKED)
            high_->Check();
        if (refresh_->GetSelIndex() < 0)
            refresh_->SetSelIndex(kDefaultRefreshIndex);
        tagList_->FillList(TTagComboBox::kDigitalOnly);
        clear_->EnableWindow(feedbackTag_ != 0);
        break;
    case kOperationToggle:
        tagList_->FillList(TTagComboBox::kDigitalOnly);
        key_.SetType(TFkey::kToggle);
        break;
    case kOperationRecipe:
        EnableRecipeButton();
        break;
    case kOperationGoto:
        // A page number the engineer did not type shows as OK will store it:
        // within the panel's pages, never a 0 that becomes page 1 unseen. A
        // stored Goto's own page is kept as it was read.
        if (!page_->IsModified() && page_->GetRawValue() != page_->GetValue() &&
            !(loadedKind_ == kOperationGoto && page_->GetWindowText() == loadedPageText_)) {
            page_->SetValue(page_->GetValue());
            pageSpin_->SetPos(page_->GetValue());
        }
        break;
    case kOperationMacro:
        // A Macro newly chosen starts empty.
        if (!force) {
            key_.Clear();
            macroCursor_ = 0;
            ShowMacro();
        }
        break;
    default:
        break;
    }
    // A kind newly given a tag starts with the first; a tag already bound,
    // even one the project lacks, is the engineer's to change.
    if (tag_ == 0 && tagList_->GetSelIndex() < 0 && tagList_->GetCount() > 0)
        tagList_->SetSelIndex(0);
    currentKind_ = kind;
    RefreshValueLimits();
}

void TOperationDlg::ShowOperationControls(bool show)
{
    for (int id : {IDC_OP_LABEL, IDC_OP_LIST})
        ::ShowWindow(GetDlgItem(id), show ? SW_SHOW : SW_HIDE);
    if (show) {
        SelectOperation(currentKind_, true);
        return;
    }
    for (int kind = 0; kind < kKindCount; ++kind)
        ShowKindControls(kind, false);
    for (int id : {IDC_OP_TAG_LABEL, IDC_OP_TAG})
        ::ShowWindow(GetDlgItem(id), SW_HIDE);
}

void TOperationDlg::RefreshValueLimits()
{
    if (currentKind_ == kOperationRamp) {
        delta_->SetLimits(3, true, 0, kMaxRampIncrement);
        return;
    }
    if (currentKind_ != kOperationWrite || tag_ == 0)
        return;
    if (tag_ & kDigitalBit) {
        value_->SetLimits(0, true, 0, 1);
        return;
    }
    atag tag;
    if (!tag.Read(tag_)) {
        // The places the function string keeps.
        value_->SetLimits(3, false, 0, 0);
        return;
    }
    long double lower = 0;
    long double upper = 0;
    const bool ranged = tag.GetInternalRange(lower, upper) || tag.GetDefaultRange(lower, upper);
    value_->SetLimits(tag.GetDecimals(), ranged, lower, upper);
}

void TOperationDlg::EnableRecipeButton()
{
    // Without the recipe dialog the button can only say that there are no
    // groups to configure.
    const TRecipeArray* recipes = GetProjectRecipeList();
    const bool noGroups = !recipes || recipes->GetCount() == 0;
    recipe_->EnableWindow(noGroups || HasRecipeOpDialogHook());
}

void TOperationDlg::ShowMacro()
{
    const std::string& text = key_.FormatMacro(macroCursor_);
    macro_->SetWindowText(text.c_str());
    const auto mark = static_cast<int>(text.find('*'));
    macro_->SetSelection(mark, mark);
}

int TOperationDlg::MaxKeyStringLength() const
{
    return std::min(Quellstor(PanelType()).GetMaxKeyStringLength(), static_cast<int>(TFkey::kMaxLength));
}

// --- Loading and storing ------------------------------------------------------

void TOperationDlg::LoadOperation()
{
    if (operation_->IsRecipe())
        key_.SetType(TFkey::kRecipe);
    else
        key_.ParseFunctionString(operation_->GetFunctionString());
    const int stored = OperationKindOf(*operation_, key_);
    int index = 0;
    for (int i = 0; i < operationList_->GetCount(); ++i)
        if (static_cast<int>(operationList_->GetItemData(i)) == stored)
            index = i;
    operationList_->SetSelIndex(index);
    const int kind = static_cast<int>(operationList_->GetItemData(index));
    SelectOperation(kind, true);

    switch (kind) {
    case kOperationMacro:
        macroCursor_ = static_cast<int>(key_.FunctionStringLength());
        ShowMacro();
        break;
    case kOperationGoto:
        // The arrows start within the pages; the field shows the stored page,
        // which OK keeps while it is not changed, even one beyond the panel's.
        page_->SetValue(key_.GetGotoPage());
        pageSpin_->SetPos(page_->GetValue());
        page_->SetValue(key_.GetGotoPage());
        break;
    case kOperationRamp:
        delta_->SetValue(key_.GetRampIncrement());
        break;
    case kOperationJog:
        (key_.IsActiveHigh() ? high_ : low_)->Check();
        (key_.IsActiveHigh() ? low_ : high_)->Uncheck();
        exclusive_->SetCheck(key_.IsExclusive() ? BST_CHECKED : BST_UNCHECKED);
        refresh_->SetSelIndex(key_.GetRefreshIndex());
        feedbackTag_ = key_.GetFeedbackTag();
        feedbackList_->FindCurrent();
        clear_->EnableWindow(feedbackTag_ != 0);
        break;
    default:
        break;
    }
    if (HasTag(kind)) {
        tag_ = static_cast<int>(key_.GetTagWord());
        tagList_->FindCurrent();
        RefreshValueLimits();
    }
    // Older projects stored writes with a value and one or no carriage
    // return; they open with their value as the newer form does.
    const int type = key_.GetType();
    if (kind == kOperationWrite && type >= TFkey::kWriteValue && type <= TFkey::kWriteValueCrCr) {
        loadedWriteType_ = type;
        valueCheck_->Check();
        value_->SetValue(key_.GetWriteValue());
        value_->EnableWindow(true);
    }
    loaded_ = key_;
    loadedKind_ = kind;
    loadedValueText_ = value_->GetWindowText();
    loadedDeltaText_ = delta_->GetWindowText();
    loadedPageText_ = page_->GetWindowText();
}

bool TOperationDlg::IsIdleField(const TWindow* child) const
{
    if (child == page_)
        return currentKind_ != kOperationGoto;
    if (child == delta_)
        return currentKind_ != kOperationRamp;
    if (child == value_)
        return currentKind_ != kOperationWrite || valueCheck_->GetCheck() != BST_CHECKED;
    return false;
}

bool TOperationDlg::CanClose()
{
    for (TWindow* child : GetChildren()) {
        if (!child->GetHandle() || IsIdleField(child))
            continue;
        auto* edit = dynamic_cast<TEdit*>(child);
        if (edit && !edit->IsValid(false))
            RevealControl(edit->GetId());
        if (!child->CanClose())
            return false;
    }
    return true;
}

bool TOperationDlg::StoreOperation()
{
    // Every field is judged before anything is stored: a refusal leaves the
    // element, its page and the working record as they were.
    if (!CanClose() || !operation_)
        return false;
    TFkey key = key_;
    // A number still showing as it was loaded is stored as it was read, not
    // as the field shows it (a tag with fewer decimals, a range that changed
    // since, a page beyond the panel's).
    const auto untouched = [this](const TEdit& field, const std::string& loaded) {
        return loadedKind_ == currentKind_ && field.GetWindowText() == loaded;
    };
    switch (currentKind_) {
    case kOperationWrite:
        if (valueCheck_->GetCheck() == BST_CHECKED) {
            const int loadedType = loaded_.GetType();
            const bool keep = untouched(*value_, loadedValueText_) && loadedType >= TFkey::kWriteValue &&
                              loadedType <= TFkey::kWriteValueCrCr;
            const long double value = keep ? loaded_.GetWriteValue() : value_->GetValue();
            key.SetDirectWriteType(TFkey::kWriteValueCrCr);
            if (loadedWriteType_ != TFkey::kWriteValueCrCr)
                key.SetType(loadedWriteType_);
            key.SetWriteValue(value);
        } else {
            key.SetDirectWriteType(TFkey::kWrite);
            key.SetWriteValue(0);
        }
        break;
    case kOperationJog:
        key.SetType(TFkey::kJog);
        key.ResetJogFlags();
        key.SetActiveHigh(high_->GetCheck() == BST_CHECKED);
        key.SetExclusive(exclusive_->GetCheck() == BST_CHECKED);
        key.SetRefreshIndex(refresh_->GetSelIndex());
        key.SetFeedbackTag(feedbackTag_ & 0x3FFF);
        break;
    case kOperationToggle:
        key.SetType(TFkey::kToggle);
        break;
    case kOperationRamp:
        key.SetRampIncrement(untouched(*delta_, loadedDeltaText_) ? loaded_.GetRampIncrement()
                                                                  : static_cast<float>(delta_->GetValue()));
        key.SetType(TFkey::kRamp);
        break;
    case kOperationRecipe: {
        const TRecipeOp& recipe = operation_->GetRecipeOp();
        if (!recipe.IsLoad() && !recipe.IsTransfer()) {
            AppMessageBox(GetHandle(), Str(kStrRecipeNotCompleted), Str(kStrRecipeNotCompletedCaption),
                          MB_OK | MB_ICONEXCLAMATION);
            // The button that completes it is where the engineer goes next.
            if (TWindow* configure = ChildWithId(IDC_OP_RECIPE))
                configure->SetFocus();
            return false;
        }
        key.SetType(TFkey::kRecipe);
        break;
    }
    case kOperationGoto: {
        const bool typed = !untouched(*page_, loadedPageText_);
        const int page = typed ? page_->GetValue() : loaded_.GetGotoPage();
        // A Goto to a page not drawn yet goes there once it is. One to a
        // page deleted while other records went to it leads nowhere: no
        // page is made under that number while they do. Said alike for a
        // number typed and one the operation held.
        if (!IsProjectPage(page)) {
            const std::vector<std::string> holders =
                _QSglobals.GetDatabase().HoldersOfNumber(kTablePages, static_cast<std::uint32_t>(page));
            if (!holders.empty()) {
                char text[4096];
                std::snprintf(text, sizeof text, Str(kStrDeletedPage), page, UseListText(holders).c_str(), page);
                AppMessageBox(GetHandle(), text, Str(kStrNoSuchPageCaption), MB_OK | MB_ICONEXCLAMATION);
                // The number stays, selected, so that what is typed next replaces it.
                page_->TakeBackRefused();
                return false;
            }
        }
        key.SetGotoPage(page);
        break;
    }
    case kOperationMacro:
        key.SetType(TFkey::kMacro);
        key.SetKind(TFkey::kNoKind);
        break;
    default:
        break;
    }
    if (HasTag(currentKind_)) {
        // A tag the project lacks is no tag to work on either: the engineer
        // is told, and the element keeps it until another is chosen.
        const bool listed = tagList_->GetSelIndex() >= 0;
        if (tag_ == 0 || !listed || !key.SetPointWord(static_cast<std::uint32_t>(tag_))) {
            AppMessageBox(GetHandle(), Str(kStrNoTagSelected), Str(kStrNoTagCaption), MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        // Every kind with a tag writes to it: a tag without an output
        // address would have the panel write nowhere.
        if (!CheckTagIsWritable(GetHandle(), static_cast<std::uint16_t>(tag_)))
            return false;
    }
    if (currentKind_ == kOperationRecipe) {
        operation_->SetRecipeFlag(true);
    } else {
        // Gives back the recipe group's use.
        operation_->SetRecipeFlag(false);
        operation_->ResetRecipeOp();
    }
    operation_->SetFunctionString(key.FunctionBytes());
    key_ = key;
    return true;
}

void TOperationDlg::RestoreOperation()
{
    if (!operation_)
        return;
    const bool holds = operation_->GetRecipeOp().HoldsUse();
    *operation_ = opened_;
    operation_->GetRecipeOp().SetHoldsUse(holds);
}

void TOperationDlg::CmCancel()
{
    RestoreOperation();
    TMDIDialog::CmCancel();
}

// --- Responses ----------------------------------------------------------------

void TOperationDlg::EvOperationChanged()
{
    const int index = operationList_->GetSelIndex();
    if (index >= 0)
        SelectOperation(static_cast<int>(operationList_->GetItemData(index)), false);
}

LRESULT TOperationDlg::EvTagChosen(WPARAM id, LPARAM)
{
    if (static_cast<int>(id) == IDC_OP_TAG)
        RefreshValueLimits();
    else if (static_cast<int>(id) == IDC_OP_FEEDBACK && feedbackTag_ != 0)
        clear_->EnableWindow(true);
    return 0;
}

void TOperationDlg::CmValueClicked()
{
    const bool checked = valueCheck_->GetCheck() == BST_CHECKED;
    value_->EnableWindow(checked);
    if (!checked)
        return;
    value_->SetFocus();
    value_->SetSelection(0, -1);
}

void TOperationDlg::CmClearFeedback()
{
    feedbackList_->ClearList();
    clear_->EnableWindow(false);
    feedbackList_->SetFocus();
}

void TOperationDlg::CmConfigureRecipe()
{
    TRecipeArray* recipes = GetProjectRecipeList();
    if (!recipes || recipes->GetCount() == 0) {
        AppMessageBox(GetHandle(), Str(kStrNoRecipeGroups), Str(kStrNoRecipeGroupsCaption),
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (RecipeOpDialogHook& hook = RecipeHook())
        hook(mdiClient_, operation_->GetRecipeOp(), *this);
}

void TOperationDlg::CmKeypad()
{
    Quellstor(PanelType()).ShowKeypadDialog(GetHandle(), keypadExcludesPrinter_);
}

LRESULT TOperationDlg::EvMacroKey(WPARAM wParam, LPARAM)
{
    const int code = static_cast<int>(wParam);
    const int length = static_cast<int>(key_.FunctionStringLength());
    if (code == kLeftKey || code == kRightKey) {
        if (code == kLeftKey ? macroCursor_ <= 0 : macroCursor_ >= length)
            return 0;
        macroCursor_ += code == kLeftKey ? -1 : 1;
    } else {
        // A full string ignores keys without a word.
        if (code != TFkey::kDeleteKey && length >= MaxKeyStringLength())
            return 0;
        if (key_.AddKey(code, macroCursor_) == 1) {
            AppMessageBox(GetHandle(), Str(kStrThreeSKeys), Str(kStrApplicationMessage), MB_OK);
        } else if (code == TFkey::kDeleteKey) {
            if (macroCursor_ > 0)
                --macroCursor_;
        } else {
            ++macroCursor_;
        }
    }
    ShowMacro();
    return 0;
}

void TOperationDlg::CmHelpButton()
{
    CmHelp();
}

std::vector<TDialogItem> OperationControlItems()
{
    constexpr DWORD kList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    constexpr DWORD kTagList = CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP;
    constexpr DWORD kField = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
    constexpr DWORD kNumber = ES_NUMBER | WS_BORDER | WS_TABSTOP;
    constexpr DWORD kSpin = UDS_ARROWKEYS | UDS_SETBUDDYINT | UDS_ALIGNRIGHT;
    constexpr DWORD kFirst = WS_GROUP | WS_TABSTOP;
    // Each kind's controls share the row under the tag list; only the
    // current kind's show.
    return {
        LText(Str(kStrOperationLabel), IDC_OP_LABEL, 14, 28, 52, 8),
        ComboBox(IDC_OP_LIST, 70, 26, 110, 100, kList),
        LText(Str(kStrTagLabel), IDC_OP_TAG_LABEL, 14, 46, 52, 8),
        ComboBox(IDC_OP_TAG, 70, 44, 110, 100, kTagList),
        AutoCheckBox(Str(kStrValueCheck), IDC_OP_VALUE_CHECK, 14, 64, 52, 10, WS_TABSTOP),
        EditText(IDC_OP_VALUE, 70, 63, 70, 12, kField),
        LText(Str(kStrDeltaLabel), IDC_OP_DELTA_LABEL, 14, 65, 52, 8),
        EditText(IDC_OP_DELTA, 70, 63, 70, 12, kField),
        LText(Str(kStrFeedbackLabel), IDC_OP_FEEDBACK_LABEL, 14, 65, 54, 8),
        ComboBox(IDC_OP_FEEDBACK, 70, 63, 110, 100, kTagList),
        PushButton(Str(kStrClearButton), IDC_OP_CLEAR, 184, 62, 38, 14, WS_TABSTOP),
        GroupBox(Str(kStrActiveGroup), IDC_OP_ACTIVE, 14, 80, 64, 42),
        AutoRadioButton(Str(kStrActiveHigh), IDC_OP_HIGH, 22, 93, 50, 10, kFirst),
        AutoRadioButton(Str(kStrActiveLow), IDC_OP_LOW, 22, 106, 50, 10),
        AutoCheckBox(Str(kStrExclusiveCheck), IDC_OP_EXCLUSIVE, 86, 82, 130, 10, kFirst),
        LText(Str(kStrRefreshLabel), IDC_OP_REFRESH_LABEL, 86, 98, 70, 8),
        ComboBox(IDC_OP_REFRESH, 86, 108, 80, 100, kList),
        PushButton(Str(kStrConfigureRecipe), IDC_OP_RECIPE, 14, 63, 90, 14, WS_TABSTOP),
        LText(Str(kStrPageNumberLabel), IDC_OP_PAGE_LABEL, 14, 65, 52, 8),
        EditText(IDC_OP_PAGE, 70, 63, 40, 12, kNumber),
        UpDown(IDC_OP_PAGE_SPIN, 110, 63, 10, 12, kSpin),
        EditText(IDC_OP_MACRO, 14, 64, 208, 12, ES_AUTOHSCROLL | ES_READONLY | WS_BORDER | WS_TABSTOP),
        PushButton(Str(kStrKeypadButton), IDC_OP_KEYPAD, 14, 82, 60, 14, WS_TABSTOP),
    };
}

bool TOperationDlg::SelectTabOf(TTabControl& tabs, int id, std::initializer_list<int> styleControls,
                                   int operationTab, int styleTab)
{
    const bool style = std::find(styleControls.begin(), styleControls.end(), id) != styleControls.end();
    const int tab = style ? styleTab : operationTab;
    if (tabs.GetSel() == tab)
        return false;
    tabs.SetSel(tab);
    return true;
}
