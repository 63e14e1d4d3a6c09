/*
 * Opens the clock and page-change sheets and registers their templates and frame commands. Each
 * sheet is made of a Read page and a Write page of one page class, and both pages share one dialog
 * template.
 */
#include "plintvlr/comms/ui/clock_page_sheets.h"

#include "plintvlr/base/str.h"
#include "plintvlr/comms/comms_string_ids.h"
#include "plintvlr/comms/ui/clk_comms_page.h"
#include "plintvlr/comms/ui/page_change_page.h"
#include "plintvlr/shell/command_registry.h"
#include "plintvlr/shell/fit_prop_sheet.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/shell/main_frame.h"

namespace {

// Both pages are created with the sheet as parent before Execute; the first one gets readPage set
// to true.
template <class Page>
void RunSheet(TWindow* parent, int caption, int resId)
{
    // The pages' Help buttons are the sheet's one Help button.
    TFitPropSheet sheet(parent, Str(caption), 0, 0, false, PSH_HASHELP);
    // The Read and the Write page are stored together or not at all.
    sheet.StoreAsOneCommand();
    new Page(&sheet, true, resId, Str(kStrReadPage));
    new Page(&sheet, false, resId, Str(kStrWritePage));
    sheet.Execute();
}

}  // namespace

void RunClockCommsSheet(TWindow* parent)
{
    RunSheet<ClkCommsPage>(parent, kStrClockSheetCaption, IDD_CLOCK_COMMS);
}

void RunPageControlSheet(TWindow* parent)
{
    RunSheet<PageChangePage>(parent, kStrPageControlCaption, IDD_PAGE_CHANGE);
}

void RegisterClockAndPageSheets()
{
    RegisterClockCommsTemplate();
    RegisterPageChangeTemplate();
    // Each command runs its sheet with the main frame as parent.
    RegisterFrameCommand(CM_CLOCKCOMMS, {[](MDIFrame& frame) { RunClockCommsSheet(&frame); }, nullptr});
    RegisterFrameCommand(CM_PAGECHANGE, {[](MDIFrame& frame) { RunPageControlSheet(&frame); }, nullptr});
}
