#pragma once
// The largest project of the benchmarks: a project filled through PutRecord
// to the limits of the largest panel model, with records of the sizes real
// projects have, in a program folder of its own.

#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/atag.h"
#include "plintvlr/db/atag_registry.h"
#include "plintvlr/db/cb_class.h"
#include "plintvlr/db/dtag.h"
#include "plintvlr/db/dtag_registry.h"
#include "plintvlr/db/menv.h"
#include "plintvlr/db/ov_class.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/quellstor.h"
#include "plintvlr/db/text_pool.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// Records stored by the set-up are one command, as an import stores them:
// one journal and one wait for the disk, not one for each record. A build
// without commands (the base the figures are compared with) stores them
// one by one, as it always did.
#if __has_include("plintvlr/db/table_journal.h")
#include "plintvlr/db/table_journal.h"
using BenchCommand = TableCommand;
#else
struct BenchCommand {
    explicit BenchCommand(adatabase&) {}
    bool Finish() { return true; }
};
#endif

// The panel type whose limits the largest project fills.
constexpr int kLargestPanelType = 13;

// The largest model's limits; records of the sizes real projects have.
struct TableFill {
    int table;
    int count;
    std::uint16_t length;
};

inline std::vector<TableFill> LargestModelFill()
{
    const Quellstor largest(kLargestPanelType);
    return {
        {kTableAnalogTags, largest.GetMaxAnalogTags(), 48},
        {kTableDigitalTags, largest.GetMaxDigitalTags(), 36},
        {kTableCommsBlocks, largest.GetMaxCommsBlocks(), 22},
        {kTablePages, largest.GetMaxPages(), 420},
        {kTableMessages, 100, 300},
        {kTableOverviewGroups, largest.GetMaxOverviewGroups(), 40},
        {kTableRecipes, 100, 60},
        {kTableBitmaps, 50, 1500},
    };
}

class BenchFolder {
public:
    BenchFolder()
    {
        char pattern[] = "/tmp/plv-bench-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        ::setenv("PLV_PROFILE_DIR", (folder_ + "/profile").c_str(), 1);
        _QSglobals.SetProgramDirectory(folder_);
    }
    ~BenchFolder()
    {
        _QSglobals.NewDatabase();
        std::filesystem::remove_all(folder_);
    }

private:
    std::string folder_;
};

inline int Fill(adatabase& db)
{
    BenchCommand command(db);
    int records = 0;
    std::vector<std::uint8_t> data(2000);
    for (const TableFill& fill : LargestModelFill()) {
        for (int key = 1; key <= fill.count; ++key) {
            data[0] = static_cast<std::uint8_t>(key);
            data[1] = static_cast<std::uint8_t>(key >> 8);
            for (std::size_t i = 2; i < fill.length; ++i)
                data[i] = static_cast<std::uint8_t>(key * 7 + i);
            if (db.PutRecord(fill.table, static_cast<std::uint32_t>(key), data.data(), fill.length) == 0)
                ++records;
        }
    }
    command.Finish();
    return records;
}

// Tag n of the benchmarks' projects: analog tags of every numeric type with
// scaling and alarms, digital tags with status texts and alarms, all on a register.
inline atag BenchAnalogTag(int n)
{
    const std::uint8_t reg[] = {1, 0, 0, 0};
    atag tag;
    tag.SetName("ANALOG_" + std::to_string(n));
    tag.SetDataType(static_cast<std::uint8_t>(n % 5));
    tag.SetDecimals(static_cast<std::uint8_t>(n % 3));
    tag.SetAddress(0, reg, 4, kAddressRegister);
    tag.SetFlag(kAtagScaling | kAtagAlarm);
    tag.SetScaling(n % 2 ? 'L' : 'A');
    tag.SetUnits("bar");
    tag.SetFrequency(110);
    tag.SetAlarmType('A');
    if (n % 5 == kTypeFloat) {
        tag.SetScaleRange(1000.5f, -10.25f, 99.75f, -0.125f);
        tag.SetAlarmLimits(90.5f, 0.1234567f);
    } else {
        tag.SetScaleRange(std::int32_t{10000}, -10000, 5000 + n, -n);
        tag.SetAlarmLimits(std::int32_t{4000}, -40);
    }
    return tag;
}

inline dtag BenchDigitalTag(int n)
{
    const std::uint8_t reg[] = {1, 0, 0, 0};
    dtag tag;
    tag.SetName("DIGITAL_" + std::to_string(n));
    tag.SetAddress(0, reg, 4, kAddressRegister);
    for (int i = 0; i < 4; ++i)
        tag.SetStatusText(i, "State " + std::to_string(i));
    tag.SetAlarmFlags(false, true, n % 2 == 0, false, false, true);
    return tag;
}

// The same model made through the record classes and registries of the open
// project (the global settings' database), so that every record decodes and
// every column has real values: every tag number the registries give, analog
// and digital, with addresses, scaling, alarms and status texts; the comms
// blocks and overview groups of the model; 100 message tables of 20 rows.
// The number of records written.
inline int FillWithRecords(adatabase& db)
{
    BenchCommand command(db);
    int records = 0;
    std::uint32_t id = 0;
    for (int n = 1; db.GetAnalogRegistry()->Add("ANALOG_" + std::to_string(n), id); ++n)
        records += BenchAnalogTag(n).Write(id);
    for (int n = 1; db.GetDigitalRegistry()->Add("DIGITAL_" + std::to_string(n), id); ++n)
        records += BenchDigitalTag(n).Write(id & 0x3FFF);
    const Quellstor model(kLargestPanelType);
    for (int n = 1; n <= model.GetMaxCommsBlocks(); ++n) {
        cbClass block(static_cast<std::uint16_t>(n));
        block.SetTypeIndex(1 + n % 6, n % 2);
        block.SetPanelAddress(static_cast<std::uint16_t>(n), n % 3 != 0);
        block.SetPointCount(static_cast<std::uint16_t>(1 + n % 32));
        block.SetFrequencyIndex(n % 17);
        records += block.Write(db) == 0;
    }
    for (int n = 1; n <= model.GetMaxOverviewGroups(); ++n) {
        ovClass group(static_cast<std::uint16_t>(n));
        group.SetName("Group " + std::to_string(n));
        for (int i = 0; i < 10; ++i)
            group.SetMember(i, static_cast<std::uint16_t>(i % 2 ? 0x8000 | (n + i) : n + i));
        records += group.Save(db) == 0;
    }
    pile pool;
    for (int n = 1; n <= 100; ++n) {
        menv table(&pool, n);
        table.SetName("Table " + std::to_string(n));
        table.SetDataType(n % 2 ? kMsgTypeSignedWord : kMsgTypeFloat);
        table.SetDecimals(static_cast<std::uint8_t>(n % 3));
        for (int row = 0; row < 20; ++row) {
            table.AddEntry();
            table.SetEntryValue(row, row * 7 - 50);
            std::uint32_t text = 0;
            pool.Add("Message " + std::to_string(row) + (row % 5 ? "" : "\r\nsecond line"), text);
            table.SetEntryTextNumber(row, static_cast<std::int32_t>(text));
        }
        records += table.Save();
    }
    pool.Store();
    command.Finish();
    return records;
}

inline std::string NextName()
{
    static int n = 0;
    return "P" + std::to_string(++n);
}

// A project filled to the largest model's limits, made once per benchmark.
inline std::string MakeFullProject()
{
    const std::string name = NextName();
    adatabase& db = _QSglobals.NewDatabase();
    db.Create(name);
    db.OpenProject(name);
    Fill(db);
    _QSglobals.NewDatabase();
    return name;
}
