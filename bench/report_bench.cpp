// The database report of the largest project against reading the same
// records through their browse items without formatting or writing: the
// report should cost at most three times the reading.

#include "bench/largest_project.h"
#include "platform/base/files.h"
#include "plintvlr/db/browseable.h"
#include "plintvlr/db/menv_registry.h"
#include "plintvlr/tables/database_report.h"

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

}  // namespace
