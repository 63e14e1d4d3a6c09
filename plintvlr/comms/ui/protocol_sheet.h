#pragma once
// TProtocolSheet: the "Protocol and Port Settings" sheet, run modally. Its
// pages: the protocol page (PVpclDlg), the first port page and, on panels
// whose model has a page for the second port, the second. It opens on page 0 (the
// protocol page), 1 or 2 (the port pages).

#include "plintvlr/shell/fit_prop_sheet.h"

class PVpclDlg;
class PortSettingsRecord;
class TPortPage;

class TProtocolSheet : public TFitPropSheet {
public:
    TProtocolSheet(TWindow* parent, int startPage);
    ~TProtocolSheet() override;

    PVpclDlg& GetProtocolPage() const { return *protocolPage_; }
    TPortPage& GetFirstPortPage() const { return *firstPort_; }
    // Null on panels without a second port.
    TPortPage* GetSecondPortPage() const { return secondPort_; }

    // The first (or the second, when there is one) port page shows the
    // port records afresh.
    void ReloadPortPage(bool first);
    // The groups of the port pages' settings not stored yet go into the
    // record.
    void TakePendingPortSettings(PortSettingsRecord& record) const;

private:
    PVpclDlg* protocolPage_;
    TPortPage* firstPort_;
    TPortPage* secondPort_ = nullptr;
};

// The dialogs of the sheet: its pages and the advanced dialogs.
void RegisterProtocolSheetTemplates();
// The frame's "&Protocol Type", "Comm Port &1" and "Comm Port &2", and the
// dialogs of the sheet (at start-up).
void RegisterProtocolSheet();
