/*
 * Joins the data elements to the program in two steps. RegisterDataElements registers the element
 * kinds and then everything their windows bring. RegisterDataElementDialogs does only the second
 * step, one call per dialog, picture set, keypad set or command, for callers that have registered
 * the kinds already.
 */
#include "plintvlr/dataelements/ui/register_data_elements.h"

#include "plintvlr/dataelements/data_element_kinds.h"
#include "plintvlr/dataelements/ui/data_element_pictures.h"
#include "plintvlr/dataelements/ui/drive_out_dlg.h"
#include "plintvlr/dataelements/ui/edit_msg_elem_dlg.h"
#include "plintvlr/dataelements/ui/edit_push_dlg.h"
#include "plintvlr/dataelements/ui/edit_touch_dlg.h"
#include "plintvlr/dataelements/ui/embedded_blocks_dlg.h"
#include "plintvlr/dataelements/ui/function_key_dlg.h"
#include "plintvlr/dataelements/ui/macro_keypads.h"
#include "plintvlr/dataelements/ui/meter_dlg.h"
#include "plintvlr/dataelements/ui/sys_key_dlg.h"
#include "plintvlr/dataelements/ui/trend_dlg.h"
#include "plintvlr/dataelements/ui/trend_record_dlg.h"

void RegisterDataElements()
{
    // Kinds go in before their dialogs, the same order the page editor's tests keep when they call
    // the second step alone.
    RegisterDataElementKinds();
    RegisterDataElementDialogs();
}

void RegisterDataElementDialogs()
{
    // One line per dialog or command of the data elements; the order is free.
    RegisterDataElementPictures();
    RegisterDriveOutDialog();
    RegisterTouchRegionDialog();
    RegisterPushButtonDialog();
    RegisterMeterDialog();
    RegisterFunctionKeyDialog();
    RegisterSystemKeysDialog();
    RegisterMacroKeypads();
    RegisterEmbeddedBlocksDialog();
    RegisterTrendDialog();
    RegisterMessageDisplayDialog();
    RegisterTrendRecordDialog();
}
