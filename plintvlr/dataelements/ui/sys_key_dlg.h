#pragma once
// The project's four sets of function keys ("System Wide Keys", "Graphic
// Task Keys", "Alarm Task Keys", "Overview Task Keys"), stored as the system
// records 111 to 114. PVSysKeyDlg shows a button per key labelled with its
// legend; a button opens the key in FKeyEditDialog ("Function Key" with the
// set's name in its caption). Nothing reaches the project before OK, which
// stores all four sets and lets the page editor read its keys again; Cancel
// stores nothing. At most one key-set dialog is open: "System &Keys" brings
// it to the top.

#include "plintvlr/dataelements/ui/function_key_dlg.h"
#include "plintvlr/shell/mdi_dialog.h"

#include <array>
#include <memory>

class SizeRectManager;

inline constexpr int IDD_SYSTEM_KEYS = 8600;
inline constexpr int kSystemKeysHelp = 208;
inline constexpr int kKeySetCount = 4;
inline constexpr int kKeysPerSet = 6;
// The first key button of each set; the set's keys follow.
inline constexpr int kKeySetFirstButton[kKeySetCount] = {817, 841, 865, 889};
inline constexpr int IDC_KEY_SET_TITLE = 900;  // + set index
inline constexpr int IDC_KEY_SET_FRAME = 910;  // + set index
// The key's name ("F1" ...) over its button: key k (from 1) of a set.
inline constexpr int IDC_KEY_NAME_FIRST = 920;
constexpr int KeyNameId(int set, int key) { return IDC_KEY_NAME_FIRST + set * kKeysPerSet + key - 1; }

class PVSysKeyDlg : public TMDIDialog {
public:
    PVSysKeyDlg(TMDIClient* client, int keysPerSet = kKeysPerSet, TModule* module = nullptr);
    ~PVSysKeyDlg() override;

    // The open key-set dialog; null when none is.
    static PVSysKeyDlg* GetOpen();

    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

    SizeRectManager& GetSet(int set) { return *sets_[set]; }
    int GetCurrentSet() const { return currentSet_; }
    // Opens key `key` (1-based) of set `set` in its dialog.
    void OpenKey(int set, int key);
    // The buttons show the legends the sets give their keys.
    void RefreshLegends();

protected:
    void SetupWindow() override;
    void CleanupWindow() override;

    template <int Id>
    void CmKeyButton()
    {
        KeyButton(Id);
    }
    void KeyButton(int id);
    void CmSetsOk();

private:
    std::array<std::unique_ptr<SizeRectManager>, kKeySetCount> sets_;
    int currentSet_ = 0;
    int keysPerSet_;
};

// A key of a key set in "Function Key": the caption names the set, the page
// editor stays enabled, and the key-set dialog waits while it is open. OK
// keeps the key in the set (the set is stored by the key-set dialog's OK);
// Delete takes it out of the set. The keypad offers the printer key only for
// the graphic task keys.
class FKeyEditDialog : public PVneweditfkeyDlg {
public:
    FKeyEditDialog(TMDIClient* client, EFKeyElem& key, TModule* module = nullptr);
    ~FKeyEditDialog() override;

    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

    void CmCancel() override;

protected:
    void SetupWindow() override;
    void CleanupWindow() override;
    void CmSetKeyOk();
    void CmSetKeyDelete();

private:
    // Clears the set's current key and closes.
    void Finish(int code);
    // The key-set dialog is enabled again, once.
    void ReleaseSets();

    bool holdsSets_ = false;
    SizeRectManager* Set() const;
};

// The template of the key-set dialog, the key-set keys' Edit opening their
// dialog, and the frame's "System &Keys".
void RegisterSystemKeysDialog();
