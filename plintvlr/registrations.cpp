// The one place where the program is put together: each subsystem has a
// registration function, and this table calls them all before the
// application object starts. Nothing below this file names a subsystem above
// itself; the shell and the database reach the subsystems only through what
// is registered here.
//
// A new subsystem adds here:
//   - its core's services for the project database (a Register...CoreServices
//     that fills its slot of ProjectHooks in plintvlr/db/project_services.h),
//   - its editor (RegisterEditorFactory for its TEditorKind, and the record
//     items its window carries out with RegisterWindowCommand),
//   - the frame commands it runs (RegisterFrameCommand), and what it keeps
//     for the main frame's life (RegisterFrameLifeSteps),
//   - its element kinds, if it has any (RegisterElementKind in
//     plintvlr/elements/element_kind.h), whose tools the page canvas offers,
// each as one line of the table below, through one Register... function of
// the subsystem. The order of the table is free: a registration must not
// read another's result while it registers; what it needs of another it
// looks up when used (a rule asked when the menu is built, a factory found
// at the click).

#include "plintvlr/registrations.h"

#include "plintvlr/comms/option_flags.h"
#include "plintvlr/comms/ui/clock_page_sheets.h"
#include "plintvlr/comms/ui/comms_block_browser.h"
#include "plintvlr/comms/ui/comms_block_dlg.h"
#include "plintvlr/comms/ui/protocol_sheet.h"
#include "plintvlr/comms/ui/sys_data_sheet.h"
#include "plintvlr/dataelements/ui/register_data_elements.h"
#include "plintvlr/elements/drawn_element_kinds.h"
#include "plintvlr/elements/font_manager.h"
#include "plintvlr/elements/ui/bmppick_dlg.h"
#include "plintvlr/elements/ui/font_dialog.h"
#include "plintvlr/elements/ui/register_element_sheets.h"
#include "plintvlr/pageedit/page_summary.h"
#include "plintvlr/pageedit/ui/graph_editor.h"
#include "plintvlr/shell/database_answers.h"
#include "plintvlr/shell/editor_bases.h"
#include "plintvlr/shell/frame_printer.h"
#include "plintvlr/shell/project_dialogs.h"
#include "plintvlr/shell/transfer_command.h"
#include "plintvlr/shell/zk_harbor.h"
#include "plintvlr/tables/ui/dbaserpt_dlg.h"
#include "plintvlr/tables/ui/editmsg_dlg.h"
#include "plintvlr/tables/ui/import_dlg.h"
#include "plintvlr/tables/ui/ov_group_dlg.h"
#include "plintvlr/tables/ui/recipe_group_dlg.h"
#include "plintvlr/tables/ui/tag_edit.h"

namespace {

constexpr TProgramRegistration kRegistrations[] = {
    // The shell's own frame commands: New, Open, Open DTB File, Save As;
    // Transfer; Printer Setup; Save All, Preferences and Current Topic; the
    // View items of the tool bars, shown for the bars that have buttons.
    {"project commands", &RegisterProjectCommands},
    {"transfer command", &RegisterTransferCommand},
    {"printing commands", &RegisterPrintingCommands},
    {"editor bases", &RegisterEditorBases},
    // What the project database tells and asks the engineer, in message boxes.
    {"database answers", &RegisterDatabaseAnswers},
    {"tool bar commands", &RegisterToolBarCommands},
    // Graphic elements: the drawn element kinds (how the page editor reads,
    // places and shows each), the project's panel fonts (made when a project
    // opens), the installed fonts looked up afresh for each main frame, the
    // bitmap buttons' picker with its folder emptied with each frame, and the
    // property sheets that each element's Edit opens.
    {"drawn element kinds", &RegisterDrawnElementKinds},
    {"element core services", &RegisterElementsCoreServices},
    {"panel font services", &RegisterPanelFontServices},
    {"bitmap picker", &RegisterBitmapPicker},
    {"element sheets", &RegisterElementSheets},
    // The data and operator elements: their kinds with their tools, the
    // dialogs their Edit opens, the commands and keypads they bring.
    {"data elements", &RegisterDataElements},
    // The page editor: the page-size summary of an open project, and
    // "&Graphic Pages" with its canvas, clipboard and browser commands.
    {"page editor core services", &RegisterPageEditCoreServices},
    {"page editor", &RegisterPageEditor},
    // The tables: the database report ("&Export...") and import
    // ("&Import..."), the message table editor, the overview group editor
    // with its browser and the tag editor with its record commands.
    {"database report", &RegisterDatabaseReport},
    {"database import", &RegisterDatabaseImport},
    {"message table editor", &RegisterMessageTableEditor},
    {"overview group editor", &RegisterOverviewGroupEditor},
    {"recipe group editor", &RegisterRecipeGroupEditor},
    {"tag editor", &RegisterTagEditor},
    // Communications and panel settings: the option flags of a new project,
    // the protocol and port settings sheet ("&Protocol Type", "Comm Port
    // &1" and "Comm Port &2", its pages and the advanced protocol dialogs),
    // the "&Clock Communications" and "&Page Change" sheets,
    // "Communications &Blocks" with its record commands and its browser's
    // Cut, Copy and Paste, and the system settings sheet ("&System Settings"
    // and "Pass&words").
    {"comms core services", &RegisterCommsCoreServices},
    {"protocol sheet", &RegisterProtocolSheet},
    {"clock and page control sheets", &RegisterClockAndPageSheets},
    {"comms block editor", &RegisterCommsBlockEditor},
    {"comms block browser", &RegisterCommsBlockBrowser},
    {"system settings sheet", &RegisterSystemSettingsSheet},
};

}  // namespace

std::span<const TProgramRegistration> ProgramRegistrations()
{
    return kRegistrations;
}

void RegisterProgram()
{
    for (const TProgramRegistration& registration : kRegistrations)
        registration.run();
}
