// The configuration program.

#include "plintvlr/base/app.h"
#include "plintvlr/comms/ui/protocol_sheet.h"
#include "plintvlr/dataelements/data_element_kinds.h"
#include "plintvlr/db/ov_class.h"
#include "plintvlr/db/tqs_bitmaps.h"
#include "plintvlr/elements/drawn_element_kinds.h"
#include "plintvlr/elements/ui/bmppick_dlg.h"
#include "plintvlr/elements/ui/font_dialog.h"
#include "plintvlr/elements/ui/register_element_sheets.h"
#include "plintvlr/pageedit/ui/graph_editor.h"
#include "plintvlr/shell/editor_bases.h"
#include "plintvlr/shell/frame_printer.h"
#include "plintvlr/shell/program_objects.h"
#include "plintvlr/shell/project_dialogs.h"
#include "plintvlr/shell/transfer_command.h"
#include "plintvlr/shell/zk_harbor.h"
#include "plintvlr/tables/ui/dbaserpt_dlg.h"
#include "plintvlr/tables/ui/editmsg_dlg.h"
#include "plintvlr/tables/ui/import_dlg.h"
#include "plintvlr/tables/ui/ov_group_dlg.h"
#include "plintvlr/tables/ui/tag_edit.h"

int main(int argc, char* argv[])
{
    // The program-wide objects that outlive the application object, made in
    // this order before it and gone in the reverse order after it.
    GetOvList();
    GetErrorHolder();
    GetBitmapLibrary();
    // The frame's project commands, known before its menu is built.
    RegisterProjectCommands();
    RegisterTransferCommand();
    RegisterPrintingCommands();
    // Save All, Preferences and Current Topic.
    RegisterEditorBases();
    // The View items of the tool bars, shown for the bars that have buttons.
    RegisterToolBarCommands();
    // The bitmap buttons' picker, and its folder emptied with each frame.
    RegisterBitmapPicker();
    // The installed panel fonts are looked up afresh for each main frame.
    RegisterPanelFontServices();
    // The element kinds: how the page editor reads, places and shows each.
    RegisterDrawnElementKinds();
    RegisterDataElementKinds();
    // The elements' property sheets, opened by each element's Edit.
    RegisterElementSheets();
    // The graphic page editor: "&Graphic Pages" and its commands.
    RegisterPageEditor();
    // The database report: "&Export...".
    RegisterDatabaseReport();
    // The database import: "&Import...".
    RegisterDatabaseImport();
    // The message table editor: "&Message Tables", and its browser.
    RegisterMessageTableEditor();
    // The protocol and port settings sheet: "&Protocol Type", "Comm Port &1"
    // and "Comm Port &2", its pages and the advanced protocol dialogs.
    RegisterProtocolSheet();
    // The overview group editor and its browser: "&Overview Groups".
    RegisterOverviewGroupEditor();
    // The tag editor: "&Tags" and its record commands.
    RegisterTagEditor();
    return OwlMain(argc, argv);
}
