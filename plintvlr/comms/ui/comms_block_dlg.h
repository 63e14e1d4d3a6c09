#pragma once
// TCommsBlockDlg, the "Comms Block Editor": one communications block of the
// open project at a time: its type (what the panel does with it), the
// channel it runs on, how often it runs, where its data lies in the panel
// (register or bit, offset, number of points) and its remote address in the
// PLC, entered field by field in the address grid of the channel's protocol.
//
// The blocks are the project's CbList and table 3; a block changes in the
// list only once its record is stored. Its companion is the comms block
// browser (comms_block_browser.h), which knows this editor by the window
// handle below and its messages; the editor opens the browser through the
// hooks the browser installs (plintvlr/shell/comms_block_browser.h) and
// tells it by messages only.
//
// The grid's rows follow the channels' protocols. When a channel's protocol
// changes while the editor is open (the protocol sheet, the menu), the
// editor builds its channel list and rows afresh; a save that finds the
// block's channel on another protocol than its rows shows the block again
// in the new fields and stores nothing.

#include "plintvlr/shell/mdi_dialog.h"
#include "plintvlr/shell/save_all.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CBGrid;
class TAddressFields;
class TComboBox;
class TCommandEnabler;
class TEdit;
class TRadioButton;
class TSpinNumEdit;
class cbClass;

inline constexpr int IDD_COMMS_BLOCK_EDITOR = 4900;
inline constexpr int kCommsBlockPositionId = 4900;
inline constexpr int kCommsBlockHelp = 507;
// The icon of the editor's and the browser's host windows.
inline constexpr const char* kCommsBlockIcon = "Reccb";

inline constexpr int IDC_CB_OFFSET = 201;
inline constexpr int IDC_CB_REGISTER = 202;
inline constexpr int IDC_CB_BIT = 203;
inline constexpr int IDC_CB_POINTS = 206;
inline constexpr int IDC_CB_NUMBER = 227;
inline constexpr int IDC_CB_REMOTE_GROUP = 190;
inline constexpr int IDC_CB_FREQUENCY = 699;
inline constexpr int IDC_CB_CHANNEL = 700;
inline constexpr int IDC_CB_TYPE = 701;
inline constexpr int IDC_CB_GRID = 1103;

// To the editor: show block lParam; wParam 1 shows it without asking to
// save the shown one, 2 shows it as stored even when it is the shown one
// (after a paste onto it), asking first. Answers 1 when the block is
// shown, else 0.
inline constexpr UINT WM_GOTOCOMMSBLOCK = 1344;
inline constexpr WPARAM kGoToAsking = 0;
inline constexpr WPARAM kGoToForced = 1;
inline constexpr WPARAM kGoToReloading = 2;
// To the browser: select the current block's line; fill the list afresh.
inline constexpr UINT CM_SELECTCURRENTBLOCK = 396;
inline constexpr UINT CM_REFILLBLOCKS = 15;

// The open editor's and browser's windows; null while none is open.
extern HWND CommsEditorHandle;
extern HWND CommsBrowserHandle;

class TCommsBlockDlg : public TMDIDialog, public TSavable {
public:
    explicit TCommsBlockDlg(TMDIClient* client, TModule* module = nullptr);
    ~TCommsBlockDlg() override;

    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

    // Asks to save a changed block; Cancel, a refused save or a failed
    // write keep the editor open.
    bool CanClose() override;
    // Unsaved edits: the flag of the fields, or a grid whose address is
    // not the shown block's.
    bool IsModified() override;
    // Save All: stores a changed block without asking.
    void Save() override;
    bool SaveRefused() const override { return saveRefused_; }

    int GetShownNumber() const { return shown_; }
    CBGrid* GetGrid() const { return grid_; }
    TAddressFields& GetAddressFields() const { return *fields_; }

protected:
    void SetupWindow() override;
    void CleanupWindow() override;

    void CmOk() override;
    void CmCancel() override;
    void CmNewRecord();
    void CmDeleteRecord();
    void CmPreviousRecord();
    void CmNextRecord();
    void CmBrowser();
    void CmSaveRecord();
    void CeSaveRecord(TCommandEnabler& enabler);
    void CmHelpButton();
    void CmRegister();
    void CmBit();
    void CmChannelChanged();
    void CmTypeChanged();
    void CmFrequencyChanged();
    void EnNumberChanged();
    LRESULT EvGoToBlock(WPARAM force, LPARAM number);
    LRESULT EvChannelsChanged(WPARAM, LPARAM);

private:
    // The rows and the channel list for the ports' protocols as they stand.
    void BuildRows();
    void RebuildRows();
    void FillChannelList();
    // Shows block n as the list holds it, or a new block n.
    void ShowBlock(int n);
    // Stores the shown fields as block n; true when the caller may go on
    // (saved, or the engineer chose to leave without saving), false when it
    // must stay.
    bool SaveBlock(int n, bool ask);
    // SaveBlock with the question, for a changed block only.
    bool SaveIfChanged();
    // The channel (1 A, 2 B) the block would be saved on.
    int ChosenChannel() const;
    void ShowChannelRows();
    void SetPanelRanges(bool registers);
    void MarkModified();
    void TellBrowser(UINT command, bool post) const;
    bool AddressDiffers() const;
    int PanelLimit() const;
    void ShowNeighbour(bool forward);

    TComboBox* type_;
    TComboBox* frequency_;
    TRadioButton* register_;
    TRadioButton* bit_;
    TSpinNumEdit* offset_;
    TSpinNumEdit* points_;
    TComboBox* channel_;
    TEdit* number_;
    CBGrid* grid_ = nullptr;
    std::unique_ptr<TAddressFields> fields_;
    TMDIClient* client_;

    // The protocols the rows were built for (channel A's, then B's).
    std::vector<int> rowProtocols_;
    // The channel numbers (1, 2) of the channel list's entries.
    std::vector<int> channels_;
    int shown_ = 1;
    // The shown block's channel, kept when the list has no entry for it.
    int blockChannel_ = 1;
    // The stored type byte and frequency code: kept when the lists cannot
    // show them, until the engineer picks an entry.
    std::uint8_t storedType_ = 0;
    std::uint8_t storedFrequency_ = 0;
    bool modified_ = false;
    int highestRegister_ = 1;
    int highestBit_ = 1;
    // The rows as they were shown or last stored: the grid's edits are
    // what differs from them.
    std::vector<std::string> shownRows_;
    // Changes the editor makes to its own fields are no engineer's edits.
    int showing_ = 0;
    // A protocol change noticed while a save runs is taken up by that save.
    bool saving_ = false;
    bool channelsChanged_ = false;
    // The last save's answer: the project refused to store the block.
    bool saveRefused_ = false;
};

// The question before block `number` is deleted, by the editor or by the
// browser's Cut: where the block is used, when anything uses it; true on Yes.
bool AskDeleteCommsBlock(HWND owner, int number);

// The editor's dialog template.
void RegisterCommsBlockTemplates();

// The client's "Communications &Blocks": the editor, its record commands,
// the browser's Cut, Copy and Paste and the host windows' icon.
void RegisterCommsBlockEditor();
