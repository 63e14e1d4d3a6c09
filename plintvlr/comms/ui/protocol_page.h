#pragma once
// PVpclDlg: the protocol page of the "Protocol and Port Settings" sheet. For
// each of the two PLC channels the engineer chooses the protocol and the
// panel port it runs through; panels that print also get
// the printer port that is left and six print options; protocols with
// settings of their own open their advanced dialog.
//
// The sheet is one transaction: nothing reaches the project before Apply.
// The advanced records (123 channel A, 124 channel B) are held by the page
// until then: an advanced dialog's "Ok" replaces the held image, and a
// channel whose protocol has no advanced dialog marks its record for
// deletion. Apply runs the channel protocol change, which stores the held
// records with the channels, all or nothing; a change that was given up or
// could not be stored keeps the sheet open on this page with the choices
// as they are.
//
// A panel without a second port has no channel B: its controls stay
// disabled, and a channel B protocol that such a project holds is shown
// as none (applying the page takes it away).
//
// Message 1428 (WM_QUERYEDITEDPROTOCOL) answers the protocol the page shows
// for channel A (wParam 3) or B (4), unapplied; -1 for none.

#include "plintvlr/comms/advanced_records.h"
#include "plintvlr/comms/option_flags.h"
#include "plintvlr/comms/ui/channel_chooser.h"
#include "plintvlr/db/quellstor.h"
#include "platform/ui/property_page.h"

#include <array>
#include <functional>
#include <memory>

class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TRadioButton;
class PortSettingsRecord;

inline constexpr int IDD_PROTOCOL_PAGE = 5000;
inline constexpr int IDC_SORT_BY_NUMBER = 125;
inline constexpr int IDC_SORT_BY_NAME = 127;
inline constexpr int IDC_PROTOCOL_A = 699;
inline constexpr int IDC_PROTOCOL_A_BY_NAME = 958;
inline constexpr int IDC_PORT_A_LABEL = 160;
inline constexpr int IDC_PORT_A = 701;
inline constexpr int IDC_PROTOCOL_B_LABEL = 161;
inline constexpr int IDC_PROTOCOL_B = 700;
inline constexpr int IDC_PROTOCOL_B_BY_NAME = 959;
inline constexpr int IDC_PORT_B_LABEL = 162;
inline constexpr int IDC_PORT_B = 957;
inline constexpr int IDC_ADVANCED_GROUP = 364;
inline constexpr int IDC_ADVANCED_A = 228;
inline constexpr int IDC_ADVANCED_B = 209;
inline constexpr int IDC_PRINT_GROUP = 210;
inline constexpr int IDC_PRINT_THROUGH = 211;
inline constexpr int IDC_PRINTER_PORT = 195;
// The print options, in the order of their flags 0x04 to 0x80 of record 126.
inline constexpr std::array<int, 6> kPrintOptionIds = {663, 155, 702, 703, 704, 706};

class PVpclDlg : public TPropertyPage {
public:
    // `reloadPortPage` makes the first (true) or second port page show the
    // port records afresh, after recommended settings were stored;
    // `takePendingPorts` puts the port pages' settings not stored yet into
    // a port settings record.
    PVpclDlg(TPropertySheet* sheet, std::function<void(bool first)> reloadPortPage,
             std::function<void(PortSettingsRecord&)> takePendingPorts = {});
    ~PVpclDlg() override;

    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

    bool IsChanged() const { return changed_; }

    int SetActive(TNotify& notify) override;
    int Apply(TNotify& notify) override;
    void Help(TNotify& notify) override;

protected:
    void SetupWindow() override;

private:
    ChannelChooser& Chooser(int channel) { return channel == 1 ? *chooserA_ : *chooserB_; }
    PendingAdvancedRecord& Pending(int channel) { return channel == 1 ? pendingA_ : pendingB_; }
    bool HasPrintOptions() const { return panel_.HasPrinter(); }
    bool HasAdvancedDialog(int protocol) const;

    void ProtocolASelected();
    void ProtocolBSelected();
    void PortASelected();
    void PortBSelected();
    void SortByNumber();
    void SortByName();
    void AdvancedA();
    void AdvancedB();
    void PrintOptionClicked();
    LRESULT EvQueryEditedProtocol(WPARAM channel, LPARAM);
    // Posted by the set-up: the port handlers of the list `id` run.
    static constexpr UINT kPortSetUpMessage = WM_USER + 611;
    LRESULT EvPortSetUp(WPARAM id, LPARAM);

    void SetOrder(int order);
    void EnableChannelB(bool enable);
    // On panels with two ports, the channel's port list offers what its
    // protocol allows, without the other channel's port.
    void RestrictPorts(int channel);
    // The advanced button of the channel's protocol; a protocol without an
    // advanced dialog marks the channel's record for deletion.
    void FollowAdvancedRule(int channel);
    void UpdateChannel(int channel);
    void UpdateChannel(int channel, int protocol, int port);
    void ShowPrinterPort();
    void SetChanged();
    void RunAdvancedDialog(int channel);
    void PostPortNotification(int id);

    std::function<void(bool)> reloadPortPage_;
    std::function<void(PortSettingsRecord&)> takePendingPorts_;
    Quellstor panel_;
    TRadioButton* byNumber_;
    TRadioButton* byName_;
    TComboBox* protocolA_;
    TComboBox* protocolAByName_;
    TComboBox* portA_;
    TComboBox* protocolB_;
    TComboBox* protocolBByName_;
    TComboBox* portB_;
    TButton* advancedA_;
    TButton* advancedB_;
    TEdit* printerPortEdit_;
    std::array<TCheckBox*, 6> printOptions_{};
    std::unique_ptr<ChannelChooser> chooserA_;
    std::unique_ptr<ChannelChooser> chooserB_;
    // Remembered choice of each channel (index 0 channel A).
    std::array<int, 2> protocols_{-1, -1};
    std::array<int, 2> ports_{255, 255};
    // -1 none, 0 COM1, 1 COM2.
    int printer_ = -1;
    OptionFlagsRecord options_{};
    PendingAdvancedRecord pendingA_{kRecAdvancedChannelA};
    PendingAdvancedRecord pendingB_{kRecAdvancedChannelB};
    bool changed_ = false;
};

// Dialog 5000 (at start-up; a page also registers it when it is made before).
void RegisterProtocolPageTemplate();
