/*
 * Calls each data and operator element kind's own registration, nine in all. Each call builds one
 * kind's description, with its codes, reader, type names and tools where it has them, and passes
 * it to RegisterElementKind.
 */
#include "plintvlr/dataelements/data_element_kinds.h"

#include "plintvlr/dataelements/button_elem.h"
#include "plintvlr/dataelements/drive_out_elem.h"
#include "plintvlr/dataelements/efkey_elem.h"
#include "plintvlr/dataelements/message_elem.h"
#include "plintvlr/dataelements/meter_elem.h"
#include "plintvlr/dataelements/touch_elem.h"
#include "plintvlr/dataelements/trend_elem.h"
#include "plintvlr/dataelements/trend_record.h"
#include "plintvlr/dataelements/unknown_field_record.h"

void RegisterDataElementKinds()
{
    RegisterTouchElemKind();
    RegisterButtonElemKind();
    RegisterEFKeyElemKind();
    RegisterDriveOutElemKind();
    RegisterTrendElemKind();
    RegisterMessageElemKind();
    RegisterMeterElemKind();
    RegisterTrendRecordKind();
    RegisterUnknownFieldRecordKind();
}
