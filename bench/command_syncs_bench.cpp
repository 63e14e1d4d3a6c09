// The cost of the engineer's commands in the project at the size of the
// largest panel model: each one's time, and how often it waits for the
// disk, counted by wrapping the system's fsync and fdatasync: "syncs"
// counts every call, on every thread (the syncs a command starts together
// run on threads of their own), and "waits" the times the disk is waited
// for, the syncs that run at once counting as one: a wait begins whenever
// a sync starts while no other runs.
// Goals: at most 4 waits for each command but Save As, Extract and a large
// import, Save As at most 4 waits whatever the project's size, an
// interactive save under 20 ms, 10,000 writes in one command within 1.2
// times their cost unsynced.
//
// The same file builds against a tree without commands (records are then
// stored one by one), so that the figures can be set side by side.

#include "bench/largest_project.h"
#include "plintvlr/db/download_image.h"
#include "plintvlr/db/id_counter.h"
#include "plintvlr/db/menv.h"
#include "plintvlr/db/record_journal.h"
#include "plintvlr/db/text_pool.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <dlfcn.h>
#include <string>
#include <vector>

namespace {

std::atomic<long> g_syncs{0};
std::atomic<long> g_waits{0};
// The syncs running now, on any thread.
std::atomic<int> g_running{0};

template <class Sync>
int Counted(Sync sync, int handle)
{
    ++g_syncs;
    if (g_running.fetch_add(1) == 0)
        ++g_waits;
    const int result = sync(handle);
    --g_running;
    return result;
}

using SyncCall = int (*)(int);

SyncCall Next(const char* name)
{
    return reinterpret_cast<SyncCall>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int handle)
{
    static const SyncCall real = Next("fsync");
    return Counted(real, handle);
}

extern "C" int fdatasync(int handle)
{
    static const SyncCall real = Next("fdatasync");
    return Counted(real, handle);
}

namespace {

struct Counts {
    long syncs = g_syncs.load();
    long waits = g_waits.load();
};

void Report(benchmark::State& state, const Counts& before)
{
    const double n = static_cast<double>(state.iterations());
    state.counters["syncs"] = static_cast<double>(g_syncs.load() - before.syncs) / n;
    state.counters["waits"] = static_cast<double>(g_waits.load() - before.waits) / n;
}

// The syncs and waits of the timed parts only, when each iteration has an
// untimed set-up that syncs too.
struct Tally {
    long syncs = 0;
    long waits = 0;
    void Add(const Counts& from)
    {
        syncs += g_syncs.load() - from.syncs;
        waits += g_waits.load() - from.waits;
    }
    void Report(benchmark::State& state) const
    {
        const double n = static_cast<double>(state.iterations());
        state.counters["syncs"] = static_cast<double>(syncs) / n;
        state.counters["waits"] = static_cast<double>(waits) / n;
    }
};

adatabase& FilledProject(const std::string& name)
{
    adatabase& db = _QSglobals.NewDatabase();
    db.SetPanelType(14);
    db.Create(name);
    db.OpenProject(name);
    Fill(db);
    return db;
}

void Closed(adatabase& db)
{
    db.SetModified(false);
    _QSglobals.NewDatabase();
}

// Other bytes each time, so that every save writes.
std::vector<std::uint8_t> Bytes(std::size_t length, std::uint8_t round)
{
    std::vector<std::uint8_t> bytes(length);
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<std::uint8_t>(round + i);
    return bytes;
}

// One analog tag stored again with other bytes.
void BM_TagSave(benchmark::State& state)
{
    BenchFolder folder;
    adatabase& db = FilledProject(NextName());
    std::uint8_t round = 0;
    const Counts before;
    for (auto _ : state) {
        const auto bytes = Bytes(60, ++round);
        benchmark::DoNotOptimize(db.PutRecord(kTableAnalogTags, 7, bytes.data(), 60));
    }
    Report(state, before);
    Closed(db);
}
BENCHMARK(BM_TagSave)->Unit(benchmark::kMillisecond)->Iterations(30);

// A graphic page of 3,000 bytes with its recipe counts, as the page editor
// saves it.
void BM_PageSaveWithCounts(benchmark::State& state)
{
    BenchFolder folder;
    adatabase& db = FilledProject(NextName());
    std::uint8_t round = 0;
    const Counts before;
    for (auto _ : state) {
        const auto bytes = Bytes(3000, ++round);
        BenchCommand command(db);
        benchmark::DoNotOptimize(db.PutPage(3, bytes.data(), 3000));
        TIdCounter usage;
        usage.Add({static_cast<std::uint16_t>(1 + round % 50), round});
        benchmark::DoNotOptimize(usage.Save(3));
        command.Finish();
    }
    Report(state, before);
    Closed(db);
}
BENCHMARK(BM_PageSaveWithCounts)->Unit(benchmark::kMillisecond)->Iterations(30);

// A message table saved with its texts, as the message table editor saves
// it: the text pool and the table as one command.
void BM_MessageTableSave(benchmark::State& state)
{
    BenchFolder folder;
    adatabase& db = FilledProject(NextName());
    std::uint8_t round = 0;
    const Counts before;
    for (auto _ : state) {
        ++round;
        BenchCommand command(db);
        pile pool;
        pool.Load();
        menv table(&pool, 7);
        table.SetName("Table 7");
        table.SetDataType(kMsgTypeSignedWord);
        for (int row = 0; row < 20; ++row) {
            table.AddEntry();
            table.SetEntryValue(row, row * 3 + round);
            std::uint32_t text = 0;
            pool.Add("Edited " + std::to_string(row) + " " + std::to_string(round), text);
            table.SetEntryTextNumber(row, static_cast<std::int32_t>(text));
        }
        benchmark::DoNotOptimize(pool.Store());
        benchmark::DoNotOptimize(table.Save());
        command.Finish();
    }
    Report(state, before);
    Closed(db);
}
BENCHMARK(BM_MessageTableSave)->Unit(benchmark::kMillisecond)->Iterations(20);

// The protocol change: tags, comms blocks and system records as one change.
void BM_ProtocolChange(benchmark::State& state)
{
    BenchFolder folder;
    adatabase& db = FilledProject(NextName());
    std::uint8_t round = 0;
    const Counts before;
    for (auto _ : state) {
        ++round;
        RecordJournal journal(db);
        for (std::uint32_t key = 1; key <= 200; key += 9)
            journal.Put(kTableAnalogTags, key, Bytes(48, static_cast<std::uint8_t>(round + key)));
        for (std::uint32_t key = 1; key <= 100; key += 7)
            journal.Put(kTableCommsBlocks, key, Bytes(22, static_cast<std::uint8_t>(round + key)));
        journal.Put(kTableSystem, 122, Bytes(74, round));
        benchmark::DoNotOptimize(journal.Commit());
    }
    Report(state, before);
    Closed(db);
}
BENCHMARK(BM_ProtocolChange)->Unit(benchmark::kMillisecond)->Iterations(20);

// The message texts packed, as a transfer packs a large pool.
void BM_PackMessageTexts(benchmark::State& state)
{
    BenchFolder folder;
    adatabase& db = FilledProject(NextName());
    Tally tally;
    for (auto _ : state) {
        // Texts no table uses, added untimed, for the packing to drop.
        state.PauseTiming();
        {
            BenchCommand command(db);
            pile pool;
            pool.Load();
            std::uint32_t text = 0;
            for (int n = 0; n < 200; ++n)
                pool.Add("Unused " + std::to_string(n), text);
            pool.Store();
            command.Finish();
        }
        const Counts from;
        state.ResumeTiming();
        db.PackMessageTexts();
        tally.Add(from);
    }
    tally.Report(state);
    Closed(db);
}
BENCHMARK(BM_PackMessageTexts)->Unit(benchmark::kMillisecond)->Iterations(5);

// One comms block deleted (stored again between the deletes, untimed).
void BM_Delete(benchmark::State& state)
{
    BenchFolder folder;
    adatabase& db = FilledProject(NextName());
    const auto bytes = Bytes(22, 1);
    Tally tally;
    for (auto _ : state) {
        state.PauseTiming();
        db.PutCommsBlock(5, bytes.data(), 22);
        const Counts from;
        state.ResumeTiming();
        benchmark::DoNotOptimize(db.DeleteCommsBlock(5));
        tally.Add(from);
    }
    tally.Report(state);
    Closed(db);
}
BENCHMARK(BM_Delete)->Unit(benchmark::kMillisecond)->Iterations(30);

// 10,000 records of 40 bytes written as one command into a project.
void BM_TenThousandWritesInOneCommand(benchmark::State& state)
{
    BenchFolder folder;
    const auto bytes = Bytes(40, 3);
    Tally tally;
    for (auto _ : state) {
        state.PauseTiming();
        adatabase& db = _QSglobals.NewDatabase();
        const std::string name = NextName();
        db.Create(name);
        db.OpenProject(name);
        const Counts from;
        state.ResumeTiming();
        {
            BenchCommand command(db);
            for (std::uint32_t key = 1; key <= 10000; ++key)
                db.PutRecord(kTableAnalogTags, key, bytes.data(), 40);
            command.Finish();
        }
        state.PauseTiming();
        tally.Add(from);
        Closed(db);
        state.ResumeTiming();
    }
    tally.Report(state);
}
BENCHMARK(BM_TenThousandWritesInOneCommand)->Unit(benchmark::kMillisecond)->Iterations(3);

// New Project: the project made with its defaults and opened.
void BM_NewProject(benchmark::State& state)
{
    BenchFolder folder;
    Tally tally;
    for (auto _ : state) {
        const Counts from;
        adatabase& db = _QSglobals.NewDatabase();
        const std::string name = NextName();
        db.SetPanelType(14);
        db.Create(name);
        db.OpenProject(name);
        state.PauseTiming();
        tally.Add(from);
        Closed(db);
        state.ResumeTiming();
    }
    tally.Report(state);
}
BENCHMARK(BM_NewProject)->Unit(benchmark::kMillisecond)->Iterations(10);

// Save As of the largest project: the copy made and its files in place.
void BM_SaveAs(benchmark::State& state)
{
    BenchFolder folder;
    const std::string name = NextName();
    Closed(FilledProject(name));
    Tally tally;
    for (auto _ : state) {
        state.PauseTiming();
        adatabase& db = _QSglobals.NewDatabase();
        db.OpenProject(name);
        adatabase copy;
        copy.SetPanelType(14);
        copy.Create(NextName());
        const Counts from;
        state.ResumeTiming();
        benchmark::DoNotOptimize(db.CopyFilesTo(copy));
        state.PauseTiming();
        tally.Add(from);
        state.ResumeTiming();
    }
    tally.Report(state);
    _QSglobals.NewDatabase();
}
BENCHMARK(BM_SaveAs)->Unit(benchmark::kMillisecond)->Iterations(5);

// Open DTB File into an existing project: the largest project's panel
// database file taken out over another project's tables.
template <class Database>
int Extract(const std::string& name, const std::string& file)
{
    if constexpr (requires { Database::ExtractImageInto(name, file); })
        return Database::ExtractImageInto(name, file);
    else
        return ExtractDownloadImage(Database::ProjectFolderFor(name), file, true);
}

void BM_ExtractIntoAProject(benchmark::State& state)
{
    BenchFolder folder;
    const std::string name = NextName();
    Closed(FilledProject(name));
    const std::string file = adatabase::ProjectFolderFor(name) + "/" + name + ".DTB";
    const std::vector<std::uint32_t> limits(15, 0);
    BuildDownloadImage(file, adatabase::ProjectFolderFor(name), 14, limits);
    const std::string target = NextName();
    Closed(FilledProject(target));
    const Counts before;
    for (auto _ : state)
        benchmark::DoNotOptimize(Extract<adatabase>(target, file));
    Report(state, before);
}
BENCHMARK(BM_ExtractIntoAProject)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
