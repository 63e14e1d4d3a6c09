/*
 * Builds and runs the Status LED page of the system settings sheet for one of three dialog
 * layouts, registering all three templates when the one asked for is missing. The constructor
 * reads the mode from the settings record. In user status mode only, it also reads the slot tags,
 * from the settings record's words (graphic) or from the function-key tags record (text). It
 * creates controls just for the layout's slots, so the unused entries of combos_, clears_ and
 * dataLists_ stay null. Tag, Clear and data notifications update slots_ and data_ and mark the
 * page changed. Apply writes them back, then the mode byte, then has the sheet save the settings
 * record.
 */
#include "plintvlr/comms/ui/led_tags_page.h"

#include "plintvlr/base/str.h"
#include "plintvlr/comms/comms_string_ids.h"
#include "plintvlr/comms/ui/sys_data_sheet.h"
#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/quellstor.h"
#include "plintvlr/db/tag_reference.h"
#include "plintvlr/elements/ui/tag_combo_box.h"
#include "platform/base/little_endian.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/radio_button.h"
#include "platform/ui/dialog_template.h"

#include <vector>

namespace {

constexpr int kHelpContext = 58;
constexpr DWORD kPageStyle = WS_CHILD | DS_CONTROL;
constexpr DWORD kDropList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
constexpr int kModeGroup = 204;
constexpr int kTagHeading = 206;
constexpr int kDataHeading = 207;
// The labels the tag controls' state follows, in slot order of the text dialogs.
constexpr int kLabels[] = {190, 160, 161, 162, 210, 211, 212, 213};
// The labels of the graphic dialog's three slots.
constexpr int kGraphicLabels[] = {190, 161, 210};
// The words of record 101 that hold the graphic panels' LED tags.
constexpr std::size_t kTagWords[] = {kSettingsSteadyTag, kSettingsSlowTag, kSettingsFastTag};

int SlotCount(int dialogId)
{
    // Slots per layout: 3 for the graphic dialog, 4 for the four-key one, and all 8 for any other
    // id, so the eight-key dialog gets every slot.
    return dialogId == IDD_STATUS_LED_GRAPHIC ? 3 : dialogId == IDD_STATUS_LED_FOUR_KEYS ? 4 : kLedSlotCount;
}

std::vector<TDialogItem> ModeItems(int width)
{
    // The mode group heads every layout; WS_GROUP on the first radio button starts the group the
    // two buttons share.
    return {
        GroupBox(Str(kStrLedMode), kModeGroup, 6, 4, width - 12, 28),
        AutoRadioButton(Str(kStrLedKeyPress), IDC_LED_KEY_PRESS, 14, 16, 80, 10, WS_GROUP | WS_TABSTOP),
        AutoRadioButton(Str(kStrLedUserStatus), IDC_LED_USER_STATUS, 104, 16, 80, 10),
    };
}

void RegisterGraphicTemplate()
{
    constexpr int kWidth = 264;
    std::vector<TDialogItem> items = ModeItems(kWidth);
    items.push_back(LText(Str(kStrLedTagHeading), kTagHeading, 60, 38, 60, 8));
    items.push_back(LText(Str(kStrLedDataHeading), kDataHeading, 166, 38, 40, 8));
    const int labels[] = {kStrLedSteadyTag, kStrLedSlowTag, kStrLedFastTag};
    // Graphic rows lie 20 units apart (y 50, 70, 90), each with a label, a tag list, a data list
    // and a Clear button that starts one unit above its row.
    for (int slot = 0; slot < kLedDataSlotCount; ++slot) {
        const int y = 50 + 20 * slot;
        items.push_back(LText(Str(labels[slot]), kGraphicLabels[slot], 6, y + 2, 52, 8));
        items.push_back(ComboBox(kLedTagCombos[static_cast<std::size_t>(slot)], 60, y, 100, 80, kDropList));
        items.push_back(ComboBox(kLedDataLists[static_cast<std::size_t>(slot)], 166, y, 50, 60, kDropList));
        items.push_back(PushButton(Str(kStrLedClear), kLedClearButtons[static_cast<std::size_t>(slot)], 222, y - 1,
                                   36, 14, WS_TABSTOP));
    }
    RegisterDialogTemplate(IDD_STATUS_LED_GRAPHIC,
                           {Str(kStrStatusLedPage), 0, 0, kWidth, 114, kPageStyle, "MS Sans Serif", 8, items});
}

void RegisterTextTemplate(int dialogId)
{
    constexpr int kWidth = 220;
    const int slots = SlotCount(dialogId);
    std::vector<TDialogItem> items = ModeItems(kWidth);
    items.push_back(LText(Str(kStrLedTagHeading), kTagHeading, 50, 38, 60, 8));
    // Text rows lie 18 units apart and have no data list; labels take consecutive strings from
    // kStrLedF1Tag, and the height of 54 plus 18 per slot gives 126 for four keys and 198 for
    // eight.
    for (int slot = 0; slot < slots; ++slot) {
        const int y = 50 + 18 * slot;
        items.push_back(LText(Str(kStrLedF1Tag + slot), kLabels[slot], 6, y + 2, 40, 8));
        items.push_back(ComboBox(kLedTagCombos[static_cast<std::size_t>(slot)], 50, y, 120, 80, kDropList));
        items.push_back(PushButton(Str(kStrLedClear), kLedClearButtons[static_cast<std::size_t>(slot)], 176, y - 1,
                                   36, 14, WS_TABSTOP));
    }
    RegisterDialogTemplate(dialogId, {Str(kStrStatusLedPage), 0, 0, kWidth, 54 + 18 * slots, kPageStyle,
                                      "MS Sans Serif", 8, items});
}

}  // namespace

void RegisterStatusLedTemplates()
{
    RegisterGraphicTemplate();
    RegisterTextTemplate(IDD_STATUS_LED_FOUR_KEYS);
    RegisterTextTemplate(IDD_STATUS_LED_EIGHT_KEYS);
}

const TResponseTable TLEDTagsPage::Responses{&TZKPropPage::Responses, {
    OnNotify<&TLEDTagsPage::CmModeClicked>(IDC_LED_KEY_PRESS, BN_CLICKED),
    OnNotify<&TLEDTagsPage::CmModeClicked>(IDC_LED_USER_STATUS, BN_CLICKED),
    OnNotify<&TLEDTagsPage::CmClear<0>>(kLedClearButtons[0], BN_CLICKED),
    OnNotify<&TLEDTagsPage::CmClear<1>>(kLedClearButtons[1], BN_CLICKED),
    OnNotify<&TLEDTagsPage::CmClear<2>>(kLedClearButtons[2], BN_CLICKED),
    OnNotify<&TLEDTagsPage::CmClear<3>>(kLedClearButtons[3], BN_CLICKED),
    OnNotify<&TLEDTagsPage::CmClear<4>>(kLedClearButtons[4], BN_CLICKED),
    OnNotify<&TLEDTagsPage::CmClear<5>>(kLedClearButtons[5], BN_CLICKED),
    OnNotify<&TLEDTagsPage::CmClear<6>>(kLedClearButtons[6], BN_CLICKED),
    OnNotify<&TLEDTagsPage::CmClear<7>>(kLedClearButtons[7], BN_CLICKED),
    OnNotify<&TLEDTagsPage::CmData<0>>(kLedDataLists[0], CBN_SELCHANGE),
    OnNotify<&TLEDTagsPage::CmData<1>>(kLedDataLists[1], CBN_SELCHANGE),
    OnNotify<&TLEDTagsPage::CmData<2>>(kLedDataLists[2], CBN_SELCHANGE),
    OnMessage<&TLEDTagsPage::EvTagChanged>(kTagChosenMessage),
}};

TLEDTagsPage::TLEDTagsPage(TSysDataSheet* sheet, int dialogId, SettingsRecord& settings, FKeyTagsRecord& fkeyTags)
    : TZKPropPage(sheet, dialogId, kHelpContext),
      sheet_(sheet),
      settings_(settings),
      fkeyTags_(fkeyTags),
      keyPress_(settings[kSettingsLedMode] == kLedKeyPress),
      dialogId_(dialogId)
{
    // One call registers all three layouts, so any missing one brings them all in.
    if (!FindDialogTemplate(dialogId))
        RegisterStatusLedTemplates();
    // In key press mode the slots stay zero, so the page opens with no tag even when the records
    // hold some, and Apply then stores zeros.
    if (!keyPress_) {
        if (IsGraphic()) {
            for (int slot = 0; slot < kLedDataSlotCount; ++slot) {
                // Each graphic word holds a tag together with its data choice: SplitTagRefBit
                // leaves the tag in reference and puts the choice in bit, the pair that Apply
                // joins again with JoinTagRefBit.
                std::uint16_t reference = GetLe16(&settings_[kTagWords[slot]]);
                int bit = 0;
                SplitTagRefBit(reference, bit);
                slots_[static_cast<std::size_t>(slot)] = reference;
                data_[static_cast<std::size_t>(slot)] = bit;
            }
        } else {
            // Function keys are numbered from 1, slots from 0.
            for (int slot = 0; slot < kLedSlotCount; ++slot)
                slots_[static_cast<std::size_t>(slot)] = GetFKeyTag(fkeyTags_, slot + 1);
        }
    }
    keyPressRadio_ = new TRadioButton(this, IDC_LED_KEY_PRESS);
    userStatusRadio_ = new TRadioButton(this, IDC_LED_USER_STATUS);
    for (int slot = 0; slot < SlotCount(dialogId); ++slot) {
        const auto i = static_cast<std::size_t>(slot);
        // Each tag list is given its slots_ entry, which EvTagChanged and Apply read back as the
        // chosen tag.
        combos_[i] = new TTagComboBox(this, kLedTagCombos[i], &slots_[i], TTagComboBox::kBothKinds);
        clears_[i] = new TButton(this, kLedClearButtons[i]);
        if (IsGraphic())
            dataLists_[i] = new TComboBox(this, kLedDataLists[i]);
    }
}

TLEDTagsPage::~TLEDTagsPage() = default;

void TLEDTagsPage::SetupWindow()
{
    TZKPropPage::SetupWindow();
    for (std::size_t i = 0; i < clears_.size(); ++i) {
        // A Clear button starts disabled when its slot holds no tag.
        if (clears_[i] && slots_[i] == 0)
            clears_[i]->EnableWindow(false);
        // A stored tag the project no longer has stays stored until the
        // engineer clears or replaces it; the list says so instead of
        // showing an empty box.
        if (combos_[i] && slots_[i] != 0 && combos_[i]->GetSelIndex() < 0) {
            // The entry goes first in the list and carries the stored reference as its item data.
            const int index = combos_[i]->InsertString(Str(kStrLedTagMissing), 0);
            combos_[i]->SetItemData(index, static_cast<std::uintptr_t>(slots_[i]));
            combos_[i]->SetSelIndex(index);
        }
    }
    // Data lists are filled after the missing-tag entries, because each list's choices depend on
    // whether its slot's tag is digital.
    if (IsGraphic()) {
        for (int slot = 0; slot < kLedDataSlotCount; ++slot)
            FillDataList(slot);
    }
    // Key press mode greys every tag control; user status leaves them enabled.
    if (keyPress_) {
        keyPressRadio_->SetCheck(BST_CHECKED);
        EnableTagControls(false);
    } else {
        userStatusRadio_->SetCheck(BST_CHECKED);
    }
    // Panels whose LED keys begin at F5 relabel the first four labels with consecutive strings
    // from kStrLedF5Tag.
    if (PanelModelOf(_QSglobals.GetDatabase().GetPanelType()).HasLedKeysFromF5()) {
        for (int i = 0; i < 4; ++i) {
            if (TWindow* label = ChildWithId(kLabels[i]))
                label->SetWindowText(Str(kStrLedF5Tag + i));
        }
    }
}

void TLEDTagsPage::FillDataList(int slot)
{
    TComboBox* list = dataLists_[static_cast<std::size_t>(slot)];
    if (!list)
        return;
    // The three choices every tag has are added once, on the first fill.
    if (list->GetCount() == 0) {
        for (int text : {kStrLedValue, kStrLedAlarm, kStrLedUnack})
            list->AddString(Str(text));
    }
    const bool digital = (slots_[static_cast<std::size_t>(slot)] & kTagRefDigital) != 0;
    // An analog tag gains Low and High as entries 3 and 4; a digital tag loses them, deleted from
    // the end so that index 3 still names Low.
    if (!digital && list->GetCount() == 3) {
        list->AddString(Str(kStrLedLow));
        list->AddString(Str(kStrLedHigh));
    } else if (digital && list->GetCount() == 5) {
        list->DeleteString(4);
        list->DeleteString(3);
    }
    // A choice the list does not offer (a digital tag's "Low" or "High") is
    // not kept behind the "Value" shown: what is stored is what is shown.
    int& choice = data_[static_cast<std::size_t>(slot)];
    // For example, a digital tag stored with High (4) gets a 3-entry list, so its choice becomes
    // Value (0).
    if (choice < 0 || choice >= list->GetCount())
        choice = kDataValue;
    list->SetSelIndex(choice);
}

void TLEDTagsPage::EnableTagControls(bool enable)
{
    for (TComboBox* list : dataLists_) {
        if (list)
            list->EnableWindow(enable);
    }
    // The loop stops at the first slot without a tag list or Clear button, so on layouts with
    // fewer slots the null entries are never touched; a Clear button is enabled only when its slot
    // has a tag.
    for (std::size_t i = 0; i < combos_.size() && combos_[i] && clears_[i]; ++i) {
        combos_[i]->EnableWindow(enable);
        clears_[i]->EnableWindow(enable && slots_[i] != 0);
    }
    // A label id that a layout lacks gives no child and is skipped.
    for (int id : kLabels) {
        if (TWindow* label = ChildWithId(id))
            label->EnableWindow(enable);
    }
}

void TLEDTagsPage::CmModeClicked()
{
    // A click that leaves the mode as it was changes nothing and does not mark the page changed.
    const bool keyPress = keyPressRadio_->GetCheck() == BST_CHECKED;
    if (keyPress == keyPress_)
        return;
    EnableTagControls(!keyPress);
    keyPress_ = keyPress;
    Changed();
}

LRESULT TLEDTagsPage::EvTagChanged(WPARAM id, LPARAM kindChanged)
{
    // id is the sending tag list's control id, matched against kLedTagCombos; an unknown id, or a
    // slot without controls, is ignored.
    int slot = -1;
    for (std::size_t i = 0; i < kLedTagCombos.size(); ++i) {
        if (kLedTagCombos[i] == static_cast<int>(id))
            slot = static_cast<int>(i);
    }
    if (slot < 0 || !combos_[static_cast<std::size_t>(slot)])
        return 0;
    // The data list is rebuilt only when the tag's kind changed, because digital and analog tags
    // offer different choices.
    if (IsGraphic() && slot < kLedDataSlotCount && kindChanged)
        FillDataList(slot);
    // A list that now holds no tag is handled as a clear, which also resets its data choice.
    if (slots_[static_cast<std::size_t>(slot)] == 0)
        ClearTag(slot);
    else
        clears_[static_cast<std::size_t>(slot)]->EnableWindow(true);
    Changed();
    return 0;
}

void TLEDTagsPage::ClearTag(int slot)
{
    const auto i = static_cast<std::size_t>(slot);
    if (!combos_[i])
        return;
    combos_[i]->ClearList();
    // On graphic slots the choice returns to Value (index 0), in both the list and data_.
    if (IsGraphic() && slot < kLedDataSlotCount) {
        dataLists_[i]->SetSelIndex(0);
        data_[i] = kDataValue;
    }
    clears_[i]->EnableWindow(false);
    // Focus returns to the emptied tag list, so the engineer can pick a new tag at once.
    combos_[i]->SetFocus();
    Changed();
}

void TLEDTagsPage::CmDataChanged(int slot)
{
    const auto i = static_cast<std::size_t>(slot);
    // No selection (-1), or the choice already held, leaves the page unchanged.
    const int selected = dataLists_[i]->GetSelIndex();
    if (selected >= 0 && selected != data_[i]) {
        data_[i] = selected;
        Changed();
    }
}

int TLEDTagsPage::Apply(TNotify& notify)
{
    // "Key Press" drives the LEDs without tags: none is stored.
    if (IsGraphic()) {
        for (int slot = 0; slot < kLedDataSlotCount; ++slot) {
            // In key press mode the tag part is zero, but the data choice is still joined into the
            // word.
            auto reference = static_cast<std::uint16_t>(keyPress_ ? 0 : slots_[static_cast<std::size_t>(slot)]);
            JoinTagRefBit(reference, data_[static_cast<std::size_t>(slot)]);
            // The word is written little-endian into the settings record in memory; the record
            // itself is saved below.
            PutLe16(&settings_[kTagWords[slot]], reference);
        }
    } else {
        // The function-key tags record is written right here, so a refused write returns before
        // the mode is set or the settings are saved.
        for (int key = 1; key <= kLedSlotCount; ++key)
            SetFKeyTag(fkeyTags_, key, static_cast<std::uint16_t>(keyPress_ ? 0 : slots_[static_cast<std::size_t>(key - 1)]));
        // Refused (the database has said why): the sheet stays on this page.
        if (WriteFKeyTagsRecord(fkeyTags_) != DF_OK)
            return PSNRET_INVALID;
    }
    // The mode byte is set only after the tags have gone in without a refusal.
    settings_[kSettingsLedMode] = keyPress_ ? kLedKeyPress : kLedUserStatus;
    // A failed save of the settings record keeps the sheet on this page; only a successful save
    // reaches the base page's Apply.
    if (!sheet_->SaveSettingsRecord())
        return PSNRET_INVALID;
    return TZKPropPage::Apply(notify);
}
