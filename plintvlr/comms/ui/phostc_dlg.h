/*
 * Declares the dialog for protocol 80's node id. It adds a Help button to the dialog's response
 * table and declares the function that registers dialog 11600.
 */
#pragma once
// phostcDlg: "Advanced HostComms Configuration" (dialog 11600), the node id
// of protocol 80.

#include "plintvlr/comms/ui/advanced_protocol_dlg.h"

class TEdit;

inline constexpr int IDD_HOSTCOMMS_ADVANCED = 11600;
inline constexpr int IDC_HOSTCOMMS_LABEL = 190;
inline constexpr int IDC_HOSTCOMMS_NODE_ID = 195;
inline constexpr int IDC_HOSTCOMMS_HELP = 127;

class phostcDlg : public TAdvancedProtocolDlg {
public:
    phostcDlg(TWindow* parent, std::uint16_t key, RecordBytes shown, TResId resId = TResId(),
              TModule* module = nullptr);
    ~phostcDlg() override;

    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

    void CmOk() override;

protected:
    void SetupWindow() override;

private:
    // The only edit on the dialog. It is created in the constructor with a limit of 8, which
    // counts the NUL behind the text.
    TEdit* nodeId_;
};

void RegisterHostCommsAdvancedTemplate();
