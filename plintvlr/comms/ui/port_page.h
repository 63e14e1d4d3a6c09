#pragma once
// The panel port pages of the "Protocol and Port Settings" sheet: the first
// edits the COM1 group of system record 100 ("Quellstor COM1"), the second,
// on panels with a second port, the COM2 group ("Quellstor COM2"). A page
// sets baud rate, data bits, stop bits and parity with radio buttons that
// each carry their record code, and on the first port of panels with an
// RS485 option the electrical connection (record 120). Nothing is written
// before Apply; Apply writes only what changed.

#include "plintvlr/comms/serial_codes.h"
#include "platform/ui/controls/radio_button.h"
#include "platform/ui/property_page.h"

#include <array>
#include <cstdint>
#include <optional>

class TComboBox;

inline constexpr int IDD_PORT_PAGE = 4000;
inline constexpr int IDD_PORT_PAGE_CONNECTION = 5700;
// Baud radios 128-136 ("110" ... "19200"), data bits 137-138, stop bits
// 139-140, parity 141-143.
inline constexpr int IDC_PORT_BAUD_FIRST = 128;
inline constexpr int IDC_PORT_DATA_7 = 137;
inline constexpr int IDC_PORT_DATA_8 = 138;
inline constexpr int IDC_PORT_STOP_1 = 139;
inline constexpr int IDC_PORT_STOP_2 = 140;
inline constexpr int IDC_PORT_PARITY_NONE = 141;
inline constexpr int IDC_PORT_PARITY_ODD = 142;
inline constexpr int IDC_PORT_PARITY_EVEN = 143;
inline constexpr int IDC_PORT_LAST_RADIO = IDC_PORT_PARITY_EVEN;
inline constexpr int IDC_PORT_CONNECTION_LABEL = 214;
inline constexpr int IDC_PORT_CONNECTION = 543;

// A radio button that stands for one record code.
class TDataRadio : public TRadioButton {
public:
    TDataRadio(TWindow* parent, int resourceId, std::uint8_t data) : TRadioButton(parent, resourceId), data_(data) {}

    std::uint8_t GetData() const { return data_; }

private:
    std::uint8_t data_;
};

class TPortPage : public TPropertyPage {
public:
    // connection: the panel has the RS485 option; the list shows only on the
    // first port (dialog 5700, else 4000).
    TPortPage(TPropertySheet* sheet, bool firstPort, bool connection);
    ~TPortPage() override;

    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

    // Takes the page's settings from the records afresh (after recommended
    // settings were stored). A page whose window is not made yet loads when
    // it is made.
    void Load();
    // Takes the page's settings group afresh from record 100 (recommended
    // settings were stored into it); a connection chosen and not stored
    // yet stays chosen.
    void ReloadCodes();
    bool IsChanged() const { return changed_; }
    // The settings chosen on the page and not stored yet.
    std::optional<SerialCodes> PendingCodes() const
    {
        return changed_ ? std::optional<SerialCodes>(codes_) : std::nullopt;
    }
    bool IsFirstPort() const { return firstPort_; }

    int SetActive(TNotify& notify) override;
    int Apply(TNotify& notify) override;
    void Help(TNotify& notify) override;

protected:
    void SetupWindow() override;

private:
    bool HasConnection() const { return firstPort_ && connection_; }
    // Writes records 100 and 120; false, with both as they were, when a
    // write failed.
    bool Store();
    void SetChanged(bool changed);
    void ShowCodes();
    LRESULT EvRadioClicked(WPARAM wParam, LPARAM);
    void EvConnectionChanged();

    bool firstPort_;
    bool connection_;
    std::array<TDataRadio*, IDC_PORT_LAST_RADIO - IDC_PORT_BAUD_FIRST + 1> radios_{};
    TComboBox* connectionList_ = nullptr;
    SerialCodes codes_;
    int connectionIndex_ = 0;
    bool changed_ = false;
};

// Dialogs 4000 and 5700 (at start-up; a page also registers them when it is
// made before).
void RegisterPortPageTemplates();
