#pragma once
// dorvDlg: "Dorv Configuration Advanced Choices" (dialog 11500), the
// settings of protocol 91: where the Dorv card's shared RAM and IO port lie
// (both fixed by the panel, shown only) and the window of global data.

#include "plintvlr/comms/ui/advanced_protocol_dlg.h"

class TEdit;

inline constexpr int IDD_DORV_ADVANCED = 11500;
inline constexpr int IDC_DORV_SHARED_RAM = 195;
inline constexpr int IDC_DORV_IO_PORT = 205;
inline constexpr int IDC_DORV_GLOBAL_ADDRESS = 250;
inline constexpr int IDC_DORV_GLOBAL_LENGTH = 252;
inline constexpr int IDC_DORV_HELP = 127;
inline constexpr int IDC_DORV_DEFAULTS = 125;

class dorvDlg : public TAdvancedProtocolDlg {
public:
    dorvDlg(TWindow* parent, std::uint16_t key, RecordBytes shown, TResId resId = TResId(),
            TModule* module = nullptr);
    ~dorvDlg() override;

    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

    void CmOk() override;

protected:
    void SetupWindow() override;

private:
    void Show(const DorvSettings& settings);
    void CmDefaults();

    TEdit* sharedRam_;
    TEdit* ioPort_;
    TEdit* globalAddress_;
    TEdit* globalLength_;
    // The shared RAM address shown: its box is read-only, so this is what
    // the record keeps.
    std::uint16_t sharedRamAddress_ = 0;
};

// The panel's defaults: its shared RAM address, global data at 0x100, none
// of it used.
DorvSettings DefaultDorvSettings(int panelType);

void RegisterDorvAdvancedTemplate();
