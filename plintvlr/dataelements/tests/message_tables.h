#pragma once
// Message tables and tags of the open project as the message display's tests
// use them: tables stored with their texts in the project's text pool, as the
// message table editor stores them.

#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/menv.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/text_pool.h"
#include "plintvlr/db/atag_registry.h"
#include "plintvlr/db/dtag_registry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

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

// Stores the tables (replacing tables of the same numbers), their texts added
// to the project's pool.
inline void StoreMessageTables(const std::vector<MessageTable>& tables)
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
        EXPECT_TRUE(table.Save()) << spec.name;
    }
    EXPECT_EQ(pool.Store(), 0);
}

// Deletes the table's record.
inline void DeleteMessageTable(std::int32_t number)
{
    menv table(number);
    EXPECT_TRUE(table.Delete()) << number;
}

// The tables of the tests; the project has no table 1.
inline constexpr std::int32_t kPumpsTable = 2;    // "Pump on", "Pump off": 8 x 1 characters
inline constexpr std::int32_t kValveTable = 3;    // "On", "Off": 3 x 1
inline constexpr std::int32_t kTwoLineTable = 4;  // lines of 10 and 14 characters, and "Low"
inline constexpr std::int32_t kBreaksTable = 5;   // "A", two line breaks, "B"
inline constexpr std::int32_t kThreeTable = 6;    // "One", "Two", "Three" in yellow, red and green
inline constexpr std::int32_t kEmptyTable = 7;    // no entries
inline constexpr std::int32_t kLostTextTable = 8; // its entry names no text of the pool

inline std::vector<MessageTable> MessageTestTables()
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

// The analog tags PUMP, LEVEL and FLOW (1-3), the digital tag VALVE (1), and
// table 8, whose one entry refers to a text offset no text of the pool
// begins at.
inline void AddMessageTestTags()
{
    adatabase& db = _QSglobals.GetDatabase();
    std::uint32_t id = 0;
    for (const char* name : {"PUMP", "LEVEL", "FLOW"})
        EXPECT_TRUE(db.GetAnalogRegistry()->Add(name, id)) << name;
    EXPECT_TRUE(db.GetDigitalRegistry()->Add("VALVE", id));
    menv lost(kLostTextTable);
    lost.SetName("Lost");
    lost.AddEntry();
    lost.SetEntryTextNumber(0, 7777);
    EXPECT_TRUE(lost.Save());
}
