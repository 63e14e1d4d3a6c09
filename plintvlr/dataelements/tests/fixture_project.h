#pragma once
// The tags of the data elements' test projects and fuzz targets, without a
// test framework: two analog and two digital tags, the second digital one
// with four states (two inputs); and their message tables with the texts in
// the project's text pool, as the message table editor stores them.

#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/atag.h"
#include "plintvlr/db/atag_registry.h"
#include "plintvlr/db/dtag.h"
#include "plintvlr/db/dtag_registry.h"
#include "plintvlr/db/menv.h"
#include "plintvlr/db/text_pool.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// Adds the four tags to the open project and stores their records, so that
// the project reopens with them; false when one could not be added. Each
// reads register 12 and writes register 13, so that operations may write it.
inline bool AddFixtureTags(adatabase& db)
{
    const std::uint8_t register12[] = {0x0C, 0, 0, 0};
    const std::uint8_t register13[] = {0x0D, 0, 0, 0};
    for (const char* name : {"LEVEL", "TEMP"}) {
        std::uint32_t id = 0;
        atag tag;
        tag.SetName(name);
        tag.SetAddress(0, register12, 4, kAddressRegister);
        tag.SetAddress(kOutputAddress, register13, 4, kAddressRegister);
        tag.SetFlag(kTagFlagOutput);
        if (!db.GetAnalogRegistry()->Add(name, id) || !tag.Write(id))
            return false;
    }
    for (const char* name : {"DOOR", "VALVE"}) {
        std::uint32_t id = 0;
        dtag tag;
        tag.SetName(name);
        tag.SetAddress(0, register12, 4, kAddressRegister);
        tag.SetAddress(kOutputAddress, register13, 4, kAddressRegister);
        tag.SetFlag(kTagFlagOutput);
        if (std::string_view(name) == "VALVE") {
            tag.SetFlag(kDtagSecondInput);
            tag.SetAddress(1, register12, 4, kAddressRegister);
        }
        if (!db.GetDigitalRegistry()->Add(name, id) || !tag.Write(id))
            return false;
    }
    return true;
}

// --- Message tables -------------------------------------------------------------

struct MessageRow {
    long double value = 0;
    std::string text;
    std::int32_t flag = 0;  // on colour panels the message's palette colour
};

struct MessageTable {
    std::int32_t number = 0;
    std::string name;
    std::vector<MessageRow> rows;
};

// Stores the tables in the open project (replacing tables of the same
// numbers), their texts added to the project's pool; false when one could
// not be stored.
inline bool StoreMessageTables(const std::vector<MessageTable>& tables)
{
    pile pool;
    pool.Load();
    for (const MessageTable& spec : tables) {
        menv table(&pool, spec.number);
        table.SetName(spec.name);
        for (const MessageRow& row : spec.rows) {
            const int at = table.GetEntryCount();
            table.AddEntry();
            table.SetEntryValue(at, row.value);
            std::uint32_t id = 0;
            pool.Add(row.text, id);
            table.SetEntryTextNumber(at, static_cast<std::int32_t>(pool.Find(row.text)));
            table.SetEntryFlag(at, row.flag);
        }
        if (!table.Save())
            return false;
    }
    return pool.Store() == 0;
}

// The fixture's message tables; the project has no table 1.
inline constexpr std::int32_t kPumpsTable = 2;     // "Pump on", "Pump off": 8 x 1 characters
inline constexpr std::int32_t kValveTable = 3;     // "On", "Off": 3 x 1
inline constexpr std::int32_t kTwoLineTable = 4;   // lines of 10 and 14 characters, and "Low"
inline constexpr std::int32_t kBreaksTable = 5;    // "A", two line breaks, "B"
inline constexpr std::int32_t kThreeTable = 6;     // "One", "Two", "Three" in yellow, red and green
inline constexpr std::int32_t kEmptyTable = 7;     // no entries
inline constexpr std::int32_t kLostTextTable = 8;  // its entry refers to no text of the pool

inline std::vector<MessageTable> FixtureMessageTables()
{
    return {
        {kPumpsTable, "Pumps", {{0, "Pump on", 5}, {1, "Pump off", 3}}},
        {kValveTable, "Valve", {{0, "On", 5}, {1, "Off", 1}}},
        {kTwoLineTable, "Alarms", {{0, "Tank level\r\nhigh alarm set", 3}, {1, "Low", 2}}},
        {kBreaksTable, "Breaks", {{0, "A\r\n\r\nB", 1}}},
        {kThreeTable, "Three", {{0, "One", 2}, {1, "Two", 3}, {2, "Three", 5}}},
        {kEmptyTable, "Empty", {}},
    };
}

// Adds the fixture's message tables to the open project, and table 8 whose
// one entry refers to a text offset no text of the pool begins at; false
// when one could not be stored.
inline bool AddFixtureMessageTables()
{
    if (!StoreMessageTables(FixtureMessageTables()))
        return false;
    menv lost(kLostTextTable);
    lost.SetName("Lost");
    lost.AddEntry();
    lost.SetEntryTextNumber(0, 7777);
    return lost.Save();
}
