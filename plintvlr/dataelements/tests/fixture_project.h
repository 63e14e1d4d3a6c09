#pragma once
// The tags of the data elements' test projects and fuzz targets, without a
// test framework: two analog and two digital tags, the second digital one
// with four states (two inputs).

#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/atag_registry.h"
#include "plintvlr/db/dtag.h"
#include "plintvlr/db/dtag_registry.h"

#include <cstdint>

// The monochrome panel with touch cells, the third of the panel types the
// data elements' tests run on (beside kMonoPanel 9 and kColorPanel 5 of the
// element tests).
inline constexpr int kTouchCellPanel = 14;

// Analog LEVEL (1) and TEMP (2); digital DOOR (0x8001, two states) and
// VALVE (0x8002, four states).
inline constexpr int kTagLevel = 1;
inline constexpr int kTagTemp = 2;
inline constexpr int kTagDoor = 0x8001;
inline constexpr int kTagValve = 0x8002;

// Adds the four tags to the open project; false when one could not be added.
inline bool AddFixtureTags(adatabase& db)
{
    std::uint32_t id = 0;
    if (!db.GetAnalogRegistry()->Add("LEVEL", id) || !db.GetAnalogRegistry()->Add("TEMP", id) ||
        !db.GetDigitalRegistry()->Add("DOOR", id) || !db.GetDigitalRegistry()->Add("VALVE", id))
        return false;
    dtag valve;
    valve.SetName("VALVE");
    const std::uint8_t register12[] = {0x0C, 0, 0, 0};
    valve.SetAddress(0, register12, 4, kAddressRegister);
    valve.SetFlag(kDtagSecondInput);
    valve.SetAddress(1, register12, 4, kAddressRegister);
    return valve.Write(id);
}
