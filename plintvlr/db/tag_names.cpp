/*
 * Finds a tag's name from its 16-bit reference. The kTagRefBit bits choose the analog or digital
 * registry of the database in _QSglobals, and the kTagRefNumberMask bits give the number. If no
 * registry is chosen, the number is 0 or the lookup fails, the name becomes the kStrNoTag text and
 * false is answered.
 */
#include "plintvlr/db/tag_names.h"

#include "plintvlr/base/str.h"
#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/atag_registry.h"
#include "plintvlr/db/db_string_ids.h"
#include "plintvlr/db/dtag_registry.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/tag_reference.h"

bool GetTagName(std::uint16_t tag, std::string& name)
{
    adatabase& db = _QSglobals.GetDatabase();
    const std::uint32_t number = tag & kTagRefNumberMask;
    const tagregistry* registry = nullptr;
    // Only 0 and kTagRefDigital choose a registry; the bit forms find none.
    switch (tag & kTagRefBit) {
    case 0:
        registry = db.GetAnalogRegistry();
        break;
    case kTagRefDigital:
        registry = db.GetDigitalRegistry();
        break;
    default:
        break;
    }
    if (registry && number != 0 && registry->GetName(number, name))
        return true;
    name = Str(kStrNoTag);
    return false;
}

std::string GetTagName(std::uint16_t tag)
{
    std::string name;
    GetTagName(tag, name);
    return name;
}
