// The database report of the largest project against reading the same
// records through their browse items without formatting or writing: the
// report should cost at most three times the reading.
//
// The import of that report, timed three ways in one run: (a) reading and
// parsing only (lines split, fields converted, records built, nothing
// stored), (b) storing the same records straight through the record classes
// and registries (what the database costs), (c) the whole import into an
// empty project of the same type, read as the import dialog reads it, 250
// lines at a time between repaints. Goals: (c) at most 1.3 x (a + b), and the
// import's own work, (c) - (b), at most 3 x (a). The same again into a
// project whose system table an earlier write order grew to several MB
// (old copies of the message text pool), as engineers' projects are.

#include "bench/largest_project.h"
#include "platform/base/files.h"
#include "plintvlr/db/browseable.h"
#include "plintvlr/db/keyed_record_file.h"
#include "plintvlr/db/menv_registry.h"
#include "plintvlr/tables/database_report.h"
#include "plintvlr/tables/report_reader.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

namespace {

double SecondsOf(const auto& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The largest project made through the record classes (on a panel type a
// project opens with, as MakeFullProject makes it), open, lists loaded.
std::string OpenFilledProject()
{
    const std::string name = NextName();
    adatabase& db = _QSglobals.NewDatabase();
    db.Create(name);
    db.OpenProject(name);
    FillWithRecords(db);
    _QSglobals.NewDatabase().OpenProject(name);
    GetCbList().Load(_QSglobals.GetDatabase());
    GetOvList().Load(_QSglobals.GetDatabase());
    return name;
}

void ReadTags(tagregistry& registry)
{
    std::unique_ptr<browseable> item = registry.CreateItem();
    std::string name;
    std::uint32_t id = 0;
    registry.SetIteration(1, 0);
    while (registry.Next(name, id, kWalkForward))
        benchmark::DoNotOptimize(item->Read(static_cast<std::int32_t>(id)));
}

// Every record the report reads, read as the report reads it, nothing formatted.
void ReadRecords()
{
    adatabase& db = _QSglobals.GetDatabase();
    ReadTags(*db.GetAnalogRegistry());
    ReadTags(*db.GetDigitalRegistry());
    for (const cbClass& block : GetCbList())
        benchmark::DoNotOptimize(block.GetNumber());
    for (const ovClass& group : GetOvList())
        benchmark::DoNotOptimize(group.GetNumber());
    pile pool;
    pool.Load();
    Menv_registry tables;
    tables.Load();
    menv table(&pool, 0);
    std::string name;
    std::uint32_t id = 0;
    tables.SetIteration(1, 0);
    while (tables.Next(name, id, kWalkForward))
        benchmark::DoNotOptimize(table.Read(static_cast<std::int32_t>(id)));
}

constexpr unsigned kAllSections =
    kReportAnalog | kReportComms | kReportDigital | kReportMessages | kReportOverview | kReportSystem;

void BM_ExportLargestProject(benchmark::State& state)
{
    BenchFolder folder;
    OpenFilledProject();
    const std::string path = std::filesystem::temp_directory_path().string() + "/plv-bench-report.rpt";
    // The best run of each in this same run: other work on the machine only
    // stretches single runs.
    double exporting = 1e9;
    std::size_t bytes = 0;
    for (auto _ : state) {
        exporting = std::min(exporting, SecondsOf([&] {
            const std::string report = BuildDatabaseReport(kAllSections);
            bytes = report.size();
            if (!ReplaceWholeFile(path, report))
                state.SkipWithError("the report was not written");
        }));
    }
    double reading = 1e9;
    for (int i = 0; i < 20; ++i)
        reading = std::min(reading, SecondsOf(ReadRecords));
    std::filesystem::remove(path);
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["best_ms"] = exporting * 1e3;
    state.counters["read_best_ms"] = reading * 1e3;
    state.counters["times_read"] = exporting / reading;
    state.counters["goal_times_read"] = 3;
}
BENCHMARK(BM_ExportLargestProject)->Unit(benchmark::kMillisecond);

void BM_ReadSameRecords(benchmark::State& state)
{
    BenchFolder folder;
    OpenFilledProject();
    for (auto _ : state)
        ReadRecords();
}
BENCHMARK(BM_ReadSameRecords)->Unit(benchmark::kMillisecond);

class QuietOwner : public TImportOwner {
public:
    void ShowProgress(std::string_view) override {}
    void EnableQuestion(bool) override {}
};

// The records of the open project as objects, ready to be stored elsewhere.
struct HeldRecords {
    std::vector<atag> analog;
    std::vector<dtag> digital;
    std::vector<cbClass> blocks;
    std::vector<ovClass> groups;
    std::vector<std::pair<menv, std::vector<std::string>>> tables;  // each table with its rows' texts
};

HeldRecords HoldRecords(int panelType)
{
    HeldRecords held;
    adatabase& db = _QSglobals.GetDatabase();
    std::string name;
    std::uint32_t id = 0;
    db.GetAnalogRegistry()->SetIteration(1, 0);
    while (db.GetAnalogRegistry()->Next(name, id, kWalkForward)) {
        held.analog.emplace_back();
        held.analog.back().Read(static_cast<std::int32_t>(id));
    }
    db.GetDigitalRegistry()->SetIteration(1, 0);
    while (db.GetDigitalRegistry()->Next(name, id, kWalkForward)) {
        held.digital.emplace_back();
        held.digital.back().Read(static_cast<std::int32_t>(id));
    }
    // The numbers the import takes: those within the panel's limits.
    for (const cbClass& block : GetCbList()) {
        if (block.GetNumber() <= qsGlobals::GetPanelLimit(panelType, 0))
            held.blocks.push_back(block);
    }
    for (const ovClass& group : GetOvList()) {
        if (group.GetNumber() <= qsGlobals::GetPanelLimit(panelType, 4))
            held.groups.push_back(group);
    }
    pile pool;
    pool.Load();
    Menv_registry tables;
    tables.Load();
    tables.SetIteration(1, 0);
    while (tables.Next(name, id, kWalkForward)) {
        menv table(&pool, 0);
        table.Read(static_cast<std::int32_t>(id));
        std::vector<std::string> texts;
        for (int i = 0; i < table.GetEntryCount(); ++i) {
            texts.emplace_back();
            pool.GetName(static_cast<std::uint32_t>(table.GetEntryTextNumber(i)), texts.back());
        }
        held.tables.emplace_back(std::move(table), std::move(texts));
    }
    return held;
}

// (b): the records stored into the open project as the import stores them,
// without reading a report.
void StoreRecords(HeldRecords& held)
{
    adatabase& db = _QSglobals.GetDatabase();
    BenchCommand command(db);
    std::uint32_t id = 0;
    Atag_registry& analog = *db.GetAnalogRegistry();
    for (atag& tag : held.analog) {
        // As the import: a run first (a tag without one is not stored), the
        // record, then the name.
        const auto number = static_cast<std::uint32_t>(analog.FirstFreeId());
        const bool text = tag.GetDataType() == kTypeText;
        const int size = atag::RegistersForType(tag.GetDataType(), 0);
        const std::int32_t at = analog.AllocateInternal(number, static_cast<std::uint32_t>(size), !text);
        if (at < 0)
            continue;
        tag.SetInternalAddress(static_cast<std::uint32_t>(at), static_cast<std::uint8_t>(size));
        tag.Write(number);
        analog.Add(tag.GetName(), id);
    }
    for (dtag& tag : held.digital) {
        const auto number = static_cast<std::uint32_t>(db.GetDigitalRegistry()->FirstFreeId());
        tag.AssignInternalAddress(number);
        tag.Write(number);
        db.GetDigitalRegistry()->Add(tag.GetName(), id);
    }
    for (const cbClass& block : held.blocks)
        GetCbList().Update(db, block);
    for (const ovClass& group : held.groups) {
        group.Save(db);
        GetOvList().Add(group);
    }
    pile pool;
    Menv_registry tables;
    for (auto& [table, texts] : held.tables) {
        table.SetPile(&pool);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            std::uint32_t text = 0;
            pool.Add(texts[i], text);
            table.SetEntryTextNumber(static_cast<int>(i), static_cast<std::int32_t>(text));
        }
        pool.Store();
        tables.Add(table.GetName(), id);
        table.SaveAs(static_cast<std::int32_t>(id));
    }
    command.Finish();
}

// An empty project of the type, open, lists loaded.
void OpenEmptyProject()
{
    const std::string name = NextName();
    adatabase& db = _QSglobals.NewDatabase();
    db.Create(name);
    db.OpenProject(name);
    GetCbList().Load(db);
    GetOvList().Load(db);
}

// Appends to the table file old copies of the message text pool (record
// 118, 20 to 60 KB each) as a chain of free blocks, to about `bytes` bytes,
// as the write order that let files grow left them.
void GrowWithOldTextPools(const std::string& path, std::size_t bytes)
{
    std::string image;
    if (!ReadWholeFile(path, image) || image.size() < DfFileHeader::kSize)
        return;
    DfFileHeader header = DfFileHeader::Decode(reinterpret_cast<const std::uint8_t*>(image.data()));
    std::vector<std::uint32_t> offsets;
    std::vector<std::uint16_t> lengths;
    std::size_t end = image.size();
    for (int i = 0; end - image.size() < bytes; ++i) {
        const auto length = static_cast<std::uint16_t>(20000 + (i * 7919) % 40000);
        offsets.push_back(static_cast<std::uint32_t>(end));
        lengths.push_back(length);
        end += DfRecordHeader::kSize + length;
    }
    std::string grown = image;
    grown.resize(end);
    std::vector<std::uint8_t> pool;
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        pool.assign(lengths[i], 0);
        pool[0] = 118;
        for (std::size_t b = 2; b < pool.size(); ++b)
            pool[b] = b % 12 == 11 ? 0 : static_cast<std::uint8_t>('A' + (b + i) % 26);
        DfRecordHeader block{118, i + 1 < offsets.size() ? offsets[i + 1] : header.firstFree, i ? offsets[i - 1] : 0,
                             lengths[i], DfChecksum(pool.data(), lengths[i])};
        block.Encode(reinterpret_cast<std::uint8_t*>(grown.data()) + offsets[i]);
        std::copy(pool.begin(), pool.end(), grown.begin() + offsets[i] + DfRecordHeader::kSize);
    }
    if (header.firstFree) {
        // The old head's back link names the last block appended.
        DfRecordHeader old = DfRecordHeader::Decode(reinterpret_cast<const std::uint8_t*>(grown.data()) + header.firstFree);
        old.previous = offsets.back();
        old.Encode(reinterpret_cast<std::uint8_t*>(grown.data()) + header.firstFree);
    }
    header.firstFree = offsets.front();
    header.Encode(reinterpret_cast<std::uint8_t*>(grown.data()));
    ReplaceWholeFile(path, grown);
}

// An empty project of the type whose system table an earlier write order
// grew to about 4.8 MB of old text pools, open, lists loaded. The opening
// compacts that table, so the import goes into an ordinary one: what is
// measured is the import after that compaction.
void OpenEmptyProjectWithLargeSystemTable()
{
    const std::string name = NextName();
    adatabase& db = _QSglobals.NewDatabase();
    db.Create(name);
    db.OpenProject(name);
    const std::string system = _QSglobals.GetProjectDirectory() + "/dtb-08.db3";
    _QSglobals.NewDatabase();
    GrowWithOldTextPools(system, 4800000);
    adatabase& grown = _QSglobals.NewDatabase();
    grown.OpenProject(name);
    GetCbList().Load(grown);
    GetOvList().Load(grown);
}

// The lines the import dialog reads between two repaints.
constexpr std::size_t kSliceLines = 250;

double ImportSeconds(const std::string& report, bool storing)
{
    QuietOwner owner;
    TReportReader reader(owner, nullptr);
    reader.SetStoring(storing);
    return SecondsOf([&] {
        reader.Begin(report, kAllSections);
        for (;;) {
            const TReportReader::TState state = reader.Read(kSliceLines);
            if (state == TReportReader::TState::Idle)
                break;
            if (state == TReportReader::TState::Question)
                reader.Answer(kAnswerYes);
        }
    });
}

void BM_ImportLargestReport(benchmark::State& state)
{
    BenchFolder folder;
    OpenFilledProject();
    const int panelType = _QSglobals.GetDatabase().GetPanelType();
    const std::string report = BuildDatabaseReport(kAllSections);
    const HeldRecords source = HoldRecords(panelType);
    double parsing = 1e9;
    double storing = 1e9;
    double importing = 1e9;
    for (auto _ : state) {
        OpenEmptyProject();
        parsing = std::min(parsing, ImportSeconds(report, false));
        OpenEmptyProject();
        HeldRecords held = source;
        storing = std::min(storing, SecondsOf([&] { StoreRecords(held); }));
        OpenEmptyProject();
        importing = std::min(importing, ImportSeconds(report, true));
    }
    state.counters["bytes"] = static_cast<double>(report.size());
    state.counters["a_parse_ms"] = parsing * 1e3;
    state.counters["b_store_ms"] = storing * 1e3;
    state.counters["c_import_ms"] = importing * 1e3;
    state.counters["c_per_a_plus_b"] = importing / (parsing + storing);
    state.counters["goal_c_per_a_plus_b"] = 1.3;
    state.counters["own_per_a"] = (importing - storing) / parsing;
    state.counters["goal_own_per_a"] = 3;
}
BENCHMARK(BM_ImportLargestReport)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ImportAfterCompactingGrownSystemTable(benchmark::State& state)
{
    BenchFolder folder;
    OpenFilledProject();
    const int panelType = _QSglobals.GetDatabase().GetPanelType();
    const std::string report = BuildDatabaseReport(kAllSections);
    const HeldRecords source = HoldRecords(panelType);
    double parsing = 1e9;
    double storing = 1e9;
    double importing = 1e9;
    std::int64_t systemBytes = 0;
    for (auto _ : state) {
        OpenEmptyProjectWithLargeSystemTable();
        parsing = std::min(parsing, ImportSeconds(report, false));
        OpenEmptyProjectWithLargeSystemTable();
        HeldRecords held = source;
        storing = std::min(storing, SecondsOf([&] { StoreRecords(held); }));
        OpenEmptyProjectWithLargeSystemTable();
        importing = std::min(importing, ImportSeconds(report, true));
        systemBytes = FileSizeOf(_QSglobals.GetProjectDirectory() + "/dtb-08.db3");
    }
    state.counters["a_parse_ms"] = parsing * 1e3;
    state.counters["b_store_ms"] = storing * 1e3;
    state.counters["c_import_ms"] = importing * 1e3;
    state.counters["c_per_a_plus_b"] = importing / (parsing + storing);
    state.counters["goal_c_per_a_plus_b"] = 1.3;
    state.counters["table8_bytes_after"] = static_cast<double>(systemBytes);
}
BENCHMARK(BM_ImportAfterCompactingGrownSystemTable)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
