#pragma once
// TOVGroupDlg, the "Overview Group Editor": one overview group of the open
// project at a time (its number, its name and up to ten tags), which the
// engineer creates, changes, deletes and steps through. The groups are the
// project's OvList; the editor changes them only through the list. Its
// companion is the overview group browser (ovwpick_dlg.h): each tells the
// other which group is shown.
//
// A group is stored only with at least one tag and a number from 1 up. When
// the engineer has edited a group that cannot be stored, Save Record, OK,
// Save All and the save question say why, and the editor keeps the group.

#include "plintvlr/shell/mdi_dialog.h"
#include "plintvlr/shell/save_all.h"

#include <array>

class TButton;
class TCommandEnabler;
class TEdit;
class TNumEdit;
class TTagComboBox;
class ovClass;

// The templates: ten tag slots or five, as many as the panel's groups show.
inline constexpr int IDD_OVGROUP_TEN_SLOTS = 11814;
inline constexpr int IDD_OVGROUP_FIVE_SLOTS = 11813;
inline constexpr int kOvGroupPositionId = 11814;
inline constexpr int kOvGroupHelpContext = 41;
// The icon of the editor's and the browser's host windows.
inline constexpr const char* kOvGroupIcon = "browseog";

inline constexpr int IDC_OVGROUP_NUMBER_LABEL = 102;
inline constexpr int IDC_OVGROUP_NAME_LABEL = 103;
inline constexpr int IDC_OVGROUP_TAGS_LABEL = 104;
inline constexpr int IDC_OVGROUP_NUMBER = 195;
inline constexpr int IDC_OVGROUP_NAME = 205;

inline constexpr int kOvSlotCount = 10;
// Per tag slot: its combo box and its Clear button.
inline constexpr std::array<int, kOvSlotCount> kOvSlotCombos = {192,   11110, 11803, 11804, 11805,
                                                                11806, 11807, 11808, 11809, 11810};
inline constexpr std::array<int, kOvSlotCount> kOvSlotClears = {125, 127, 163, 228, 209, 229, 540, 567, 232, 663};

class TOVGroupDlg : public TMDIDialog, public TSavable {
public:
    static constexpr UINT kNameLimit = 25;  // with the terminating NUL

    // resourceId: IDD_OVGROUP_TEN_SLOTS or IDD_OVGROUP_FIVE_SLOTS.
    TOVGroupDlg(TMDIClient* client, int resourceId, TModule* module = nullptr);
    ~TOVGroupDlg() override;

    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

    bool IsModified() override { return modified_; }
    // Save All: saves the group when it holds unsaved edits.
    void Save() override;

    // The slots the template has (5 or 10).
    int GetSlotCount() const { return slotCount_; }
    // The tag reference of a slot (0 empty).
    int GetSlotTag(int slot) const;
    // The number in the number field, within its range.
    int GetShownNumber() const;

protected:
    void SetupWindow() override;
    void CleanupWindow() override;

    void CmOk() override;
    void CmNewRecord();
    void CmSaveRecord();
    void CeSaveRecord(TCommandEnabler& enabler);
    void CmDeleteRecord();
    void CmPreviousRecord();
    void CmNextRecord();
    void CmBrowser();
    void CmHelpButton();
    void CmClear(UINT command);
    void EnNameChange();
    LRESULT EvTagChanged(WPARAM control, LPARAM);
    LRESULT EvGotoGroup(WPARAM number, LPARAM force);

private:
    // Shows a group (a new group when null), first asking to save the
    // shown one when it has unsaved edits; false when the engineer stays.
    bool ShowGroup(const ovClass* group);
    // A new empty group under the lowest free number, unless the panel's
    // limit is reached.
    void ShowNewGroup();
    // Asks to save the shown group's unsaved edits; false when the
    // engineer stays with them (Cancel, or a save that failed).
    bool SettleEdits();
    // Shows the group, its edits none.
    void Display(const ovClass& group);
    // Stores the shown group; false when it was not stored. A group the
    // engineer edited that cannot be stored is explained in a message.
    bool SaveGroup();
    void GotoNeighbour(bool forward);
    void ClearSlot(int slot);
    void EnableClear(int slot);
    void TellBrowser(int number, bool refill) const;

    // The tag references the slots' combo boxes are bound to.
    TMDIClient* client_;
    std::array<int, kOvSlotCount> members_{};
    bool modified_ = false;
    std::array<TTagComboBox*, kOvSlotCount> combos_{};
    std::array<TButton*, kOvSlotCount> clears_{};
    TNumEdit* number_;
    TEdit* name_;
    int slotCount_;
};

// The client's "&Overview Groups": the editor on the template the client
// asks for, its record commands, the browser's Cut, Copy and Paste, and the
// host windows' icon.
void RegisterOverviewGroupEditor();
