#pragma once
// TChannelAddressPage: the part the clock communications pages and the page
// control pages share. Each page edits one record that names a PLC channel
// and a remote address: the channel list ("A" and "B" where the channel's
// protocol has an address format, then always "None") and the address,
// entered field by field in a one-column grid whose rows are the address
// fields of channel A's protocol, then channel B's; only the chosen
// channel's rows show.
//
// A page is modified by any edit; the sheet's Apply button follows the
// modified flag of the page shown. Apply saves a modified page; a page that
// cannot save keeps the sheet open on itself, still modified. "None" saves
// by deleting the record. Nothing is written before Apply.

#include "plintvlr/comms/ui/cb_grid.h"
#include "plintvlr/tables/address_fields.h"

#include "platform/ui/property_page.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class TChannelAddressPage;
class TComboBox;

inline constexpr int IDC_ADDRESS_PAGE_CHANNEL = 107;
inline constexpr int IDC_ADDRESS_PAGE_GRID = 106;

// The page's grid, titled "Address": every cell the engineer leaves edited
// makes the page modified.
class TAddressPageGrid : public CBGrid {
public:
    TAddressPageGrid(TChannelAddressPage* page, int id, TAddressFields& fields);
    ~TAddressPageGrid() override;

    void SetCellText(int column, int rowId, TCellValue value) override;

private:
    TChannelAddressPage* page_;
};

class TChannelAddressPage : public TPropertyPage {
public:
    // helpContext: the help topic of the page's Help button.
    TChannelAddressPage(TPropertySheet* sheet, bool readPage, TResId resId, const char* title, int helpContext);
    ~TChannelAddressPage() override;

    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

    bool IsReadPage() const { return readPage_; }
    bool IsModified() const { return modified_; }
    // Stores the flag and has the sheet's Apply button follow it.
    void SetModified(bool modified);
    // 1 channel A, 2 channel B, 0 "None".
    int GetChannel() const { return channel_; }
    TAddressFields& GetAddressFields() { return *fields_; }
    TAddressPageGrid* GetGrid() const { return grid_; }

    int SetActive(TNotify& notify) override;
    int Apply(TNotify& notify) override;
    // The sheet's stores were taken back whole: a page that stored its
    // record is modified again, so that the next Apply stores it.
    void ApplyTakenBack() override;
    void Help(TNotify& notify) override;

protected:
    void SetupWindow() override;

    // The controls of a derived page take their ranges before the record is shown.
    virtual void PrepareControls() {}
    // "None", every address field at its protocol's default, not modified.
    virtual void SetDefaults();
    // Shows the page's stored record, if there is one; not modified.
    virtual void LoadRecord() = 0;
    // Shows and hides the controls for the chosen channel.
    virtual void UpdateControls();
    // Writes (or with "None" deletes) the page's record; false when nothing
    // was stored, the engineer having been told why.
    virtual bool SaveRecord() = 0;
    // The record the last Apply stored was taken back with the sheet's
    // other stores: what the page keeps of it besides is as before.
    virtual void RecordTakenBack() {}

    // The protocol of channel 1 or 2 (-1 none).
    int ChannelProtocol(int channel) const { return fields_->Protocol(channel - 1); }
    // True when the project keeps a channel table (record 122).
    bool HasChannelTable() const { return channelTable_; }
    // Chooses a channel; one the list does not offer shows as "None".
    void SelectChannel(int channel);
    // Loads the stored address bytes into the chosen channel's rows; the
    // other channel's rows become 0.
    void LoadAddress(std::span<const std::uint8_t> address);
    // The chosen channel's address bytes. False after telling the engineer
    // that the address is invalid, the sheet showing this page with the
    // focus in the grid.
    bool FormatAddress(std::vector<std::uint8_t>& address);
    // A save that failed: the sheet shows this page.
    void ShowThisPage();
    // The result of deleting the page's record: true when it is gone (or
    // was never there). A delete that failed is told as the database tells
    // of a record it could not write, and the sheet shows this page.
    bool Deleted(int code);
    // The result of writing the page's record: true when it is stored. The
    // database has told of a write that failed; the sheet shows this page.
    bool Written(int code);
    // True while the page itself sets its controls: no edit of the engineer's.
    bool IsRefreshing() const { return refreshing_ > 0; }

    void CmChannelChanged();

private:
    void FillChannelList();

    bool readPage_;
    int helpContext_;
    bool channelTable_ = false;
    std::unique_ptr<TAddressFields> fields_;
    TComboBox* channelList_;
    TAddressPageGrid* grid_;
    // What the list's entries stand for, and the channel chosen.
    std::vector<int> channels_;
    int channel_ = 0;
    bool modified_ = false;
    // The last Apply stored the page's record.
    bool storedByApply_ = false;
    int refreshing_ = 0;
};
