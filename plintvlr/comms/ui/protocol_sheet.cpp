/*
 * Builds the protocol sheet from the protocol page and one or two port pages, and registers the
 * frame commands that open it. The protocol page gets two callbacks into the sheet, so its Apply
 * can have a port page reread the records and collect port settings not yet stored without knowing
 * which port pages exist. Start-up registration adds every dialog template once, then maps three
 * commands to a modal sheet opened on page 0, 1 or 2.
 */
#include "plintvlr/comms/ui/protocol_sheet.h"

#include "plintvlr/base/str.h"
#include "plintvlr/comms/port_records.h"
#include "plintvlr/comms/ui/dorv_dlg.h"
#include "plintvlr/comms/ui/p68adv_dlg.h"
#include "plintvlr/comms/ui/phostc_dlg.h"
#include "plintvlr/comms/ui/port_page.h"
#include "plintvlr/comms/ui/protocol_page.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/quellstor.h"
#include "plintvlr/shell/command_registry.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/shell/frame_string_ids.h"
#include "plintvlr/shell/main_frame.h"

namespace {

// Under this id the sheet keeps its place relative to its parent.
constexpr int kPositionId = 21;

}  // namespace

// The protocol page is made in the initialiser, before the port pages, so it is page 0. Its
// callbacks capture `this` and are only valid while the sheet lives.
TProtocolSheet::TProtocolSheet(TWindow* parent, int startPage)
    : TFitPropSheet(parent, Str(kStrProtocolSheetCaption), startPage, kPositionId, false, PSH_HASHELP),
      protocolPage_(new PVpclDlg(
          this, [this](bool first) { ReloadPortPage(first); },
          [this](PortSettingsRecord& record) { TakePendingPortSettings(record); }))
{
    const Quellstor panel(_QSglobals.GetDatabase().GetPanelType());
    firstPort_ = new TPortPage(this, true, panel.portPageFlag != 0);
    // On other panels secondPort_ stays null, and both callbacks skip it.
    if (panel.HasSecondPortPage())
        secondPort_ = new TPortPage(this, false, false);
}

TProtocolSheet::~TProtocolSheet() = default;

void TProtocolSheet::ReloadPortPage(bool first)
{
    // On a panel without a second port page, asking for it does nothing.
    if (TPortPage* page = first ? firstPort_ : secondPort_)
        page->ReloadCodes();
}

void TProtocolSheet::TakePendingPortSettings(PortSettingsRecord& record) const
{
    for (const TPortPage* page : {firstPort_, secondPort_}) {
        if (!page)
            continue;
        // Group 0 is the first port and group 1 the second. A page with nothing pending leaves its
        // group of the record as it was.
        if (const std::optional<SerialCodes> codes = page->PendingCodes())
            record.SetGroup(page->IsFirstPort() ? 0 : 1, *codes);
    }
}

void RegisterProtocolSheetTemplates()
{
    RegisterProtocolPageTemplate();
    RegisterPortPageTemplates();
    RegisterP68AdvancedTemplate();
    RegisterDorvAdvancedTemplate();
    RegisterHostCommsAdvancedTemplate();
}

void RegisterProtocolSheet()
{
    RegisterProtocolSheetTemplates();
    const auto open = [](int page) {
        // Each command makes a fresh sheet on the stack and runs it modally, opening on the page
        // it captured.
        return TFrameCommand{[page](MDIFrame& frame) { TProtocolSheet(&frame, page).Execute(); }, nullptr};
    };
    RegisterFrameCommand(CM_PROTOCOLTYPE, open(0));
    RegisterFrameCommand(CM_COMMPORT1, open(1));
    RegisterFrameCommand(CM_COMMPORT2, open(2));
}
