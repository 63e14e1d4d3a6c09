// The cost of the engineer's commands in the project at the size of the
// largest panel model: each one's time, and how often it waits for the
// disk, counted by wrapping the system's fsync and fdatasync: "syncs"
// counts every call, on every thread, and "waits" the groups of syncs the
// code issues together. A group runs its first sync on the thread that
// issued it and the others on threads kept for them, and that thread waits
// for all of them at once: the waits are the syncs the benchmark's own
// thread makes, a figure of the code alone, whatever the scheduler does
// with the threads.
// Goals: at most 4 waits for each command but Save As, Extract and a large
// import, Save As at most 4 waits whatever the project's size, the opening
// at most one wait of its own, an interactive save under 20 ms, 10,000
// writes in one command within 1.2 times their cost unsynced, and the cost
// of one write of a command the same from 1,000 writes to 30,000 (a write
// must not walk the table).
//
// Each measured command is marked for a trace of the system's calls
// (bench/trace_waits counts its syncs and waits from `strace -f`): a write
// to /dev/null of "plv-bench command begins" and "plv-bench command ends".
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
#include <chrono>
#include <cstdint>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::atomic<long> g_syncs{0};
std::atomic<long> g_waits{0};
// The thread that runs the benchmarks: the one that starts the program.
const std::thread::id g_benchThread = std::this_thread::get_id();

template <class Sync>
int Counted(Sync sync, int handle)
{
    ++g_syncs;
    if (std::this_thread::get_id() == g_benchThread)
        ++g_waits;
    return sync(handle);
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

// Marks the trace: one write to /dev/null, which a trace shows with its
// bytes.
void MarkTrace(std::string_view what, std::string_view name)
{
    static const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const std::string text = "plv-bench command " + std::string(what) + " " + std::string(name) + "\n";
    if (null >= 0 && ::write(null, text.data(), text.size()) < 0)
        return;
}

// The syncs and waits of the measured commands, reported per iteration.
struct Tally {
    long syncs = 0;
    long waits = 0;
    void Report(benchmark::State& state) const
    {
        const double n = static_cast<double>(state.iterations());
        state.counters["syncs"] = static_cast<double>(syncs) / n;
        state.counters["waits"] = static_cast<double>(waits) / n;
    }
};

// One measured command of the benchmark named: its syncs and waits go to
// the tally, and the trace is marked around it.
class Measured {
public:
    Measured(Tally& tally, const char* benchmark) : tally_(tally), name_(benchmark)
    {
        MarkTrace("begins", name_);
        syncs_ = g_syncs.load();
        waits_ = g_waits.load();
    }
    ~Measured()
    {
        tally_.syncs += g_syncs.load() - syncs_;
        tally_.waits += g_waits.load() - waits_;
        MarkTrace("ends", name_);
    }
    Measured(const Measured&) = delete;
    Measured& operator=(const Measured&) = delete;

private:
    Tally& tally_;
    const char* name_;
    long syncs_ = 0;
    long waits_ = 0;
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
    Tally tally;
    for (auto _ : state) {
        const auto bytes = Bytes(60, ++round);
        const Measured command(tally, __func__);
        benchmark::DoNotOptimize(db.PutRecord(kTableAnalogTags, 7, bytes.data(), 60));
    }
    tally.Report(state);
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
    Tally tally;
    for (auto _ : state) {
        const auto bytes = Bytes(3000, ++round);
        const Measured measured(tally, __func__);
        BenchCommand command(db);
        benchmark::DoNotOptimize(db.PutPage(3, bytes.data(), 3000));
        TIdCounter usage;
        usage.Add({static_cast<std::uint16_t>(1 + round % 50), round});
        benchmark::DoNotOptimize(usage.Save(3));
        command.Finish();
    }
    tally.Report(state);
    Closed(db);
}
BENCHMARK(BM_PageSaveWithCounts)->Unit(benchmark::kMillisecond)->Iterations(30);

// A graphic page deleted with its recipe counts, as the page editor deletes
// it. Between the deletes (untimed) it is stored again, and then another
// small page, so that it never lies at the end of the file.
void DeletePages(benchmark::State& state, adatabase& db, Tally& tally, const char* benchmark)
{
    const auto page = Bytes(420, 5);
    const auto small = Bytes(20, 6);
    const auto counts = Bytes(12, 9);
    std::uint32_t after = 100;
    for (auto _ : state) {
        state.PauseTiming();
        {
            BenchCommand command(db);
            db.PutPage(3, page.data(), static_cast<std::uint16_t>(page.size()));
            db.PutPage(++after, small.data(), static_cast<std::uint16_t>(small.size()));
            db.PutCounterRecord(3, counts.data(), static_cast<std::uint16_t>(counts.size()));
            command.Finish();
        }
        state.ResumeTiming();
        const Measured measured(tally, benchmark);
        BenchCommand command(db);
        benchmark::DoNotOptimize(db.DeletePage(3));
        benchmark::DoNotOptimize(db.DeleteCounterRecord(3));
        command.Finish();
    }
    tally.Report(state);
    Closed(db);
}

// In the largest project.
void BM_PageDeleteWithCounts(benchmark::State& state)
{
    BenchFolder folder;
    Tally tally;
    DeletePages(state, FilledProject(NextName()), tally, __func__);
}
BENCHMARK(BM_PageDeleteWithCounts)->Unit(benchmark::kMillisecond)->Iterations(30);

// In a project of a few small pages, whose page table the delete leaves
// with more free room than records, to be compacted.
void BM_PageDeleteFromFewPages(benchmark::State& state)
{
    BenchFolder folder;
    adatabase& db = _QSglobals.NewDatabase();
    const std::string name = NextName();
    db.SetPanelType(14);
    db.Create(name);
    db.OpenProject(name);
    {
        BenchCommand command(db);
        for (std::uint32_t n = 1; n <= 5; ++n) {
            const auto page = Bytes(20, static_cast<std::uint8_t>(n));
            db.PutPage(n, page.data(), static_cast<std::uint16_t>(page.size()));
        }
        command.Finish();
    }
    Tally tally;
    DeletePages(state, db, tally, __func__);
}
BENCHMARK(BM_PageDeleteFromFewPages)->Unit(benchmark::kMillisecond)->Iterations(30);

// A message table saved with its texts, as the message table editor saves
// it: the text pool and the table as one command.
void BM_MessageTableSave(benchmark::State& state)
{
    BenchFolder folder;
    adatabase& db = FilledProject(NextName());
    std::uint8_t round = 0;
    Tally tally;
    for (auto _ : state) {
        ++round;
        const Measured measured(tally, __func__);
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
    tally.Report(state);
    Closed(db);
}
BENCHMARK(BM_MessageTableSave)->Unit(benchmark::kMillisecond)->Iterations(20);

// The protocol change: tags, comms blocks and system records as one change.
void BM_ProtocolChange(benchmark::State& state)
{
    BenchFolder folder;
    adatabase& db = FilledProject(NextName());
    std::uint8_t round = 0;
    Tally tally;
    for (auto _ : state) {
        ++round;
        const Measured measured(tally, __func__);
        RecordJournal journal(db);
        for (std::uint32_t key = 1; key <= 200; key += 9)
            journal.Put(kTableAnalogTags, key, Bytes(48, static_cast<std::uint8_t>(round + key)));
        for (std::uint32_t key = 1; key <= 100; key += 7)
            journal.Put(kTableCommsBlocks, key, Bytes(22, static_cast<std::uint8_t>(round + key)));
        journal.Put(kTableSystem, 122, Bytes(74, round));
        benchmark::DoNotOptimize(journal.Commit());
    }
    tally.Report(state);
    Closed(db);
}
BENCHMARK(BM_ProtocolChange)->Unit(benchmark::kMillisecond)->Iterations(20);

// The message texts packed, as a transfer packs a large pool: the largest
// project's 100 message tables of 20 rows rewritten with the pool.
void BM_PackMessageTexts(benchmark::State& state)
{
    BenchFolder folder;
    // On the panel type a new project has, which opens (the largest
    // model's own type does not).
    adatabase& db = _QSglobals.NewDatabase();
    const std::string name = NextName();
    db.Create(name);
    db.OpenProject(name);
    FillWithRecords(db);
    Tally tally;
    int round = 0;
    for (auto _ : state) {
        // Texts no table uses ahead of those they use, for the packing to
        // drop and number every table's texts afresh: a pool that begins
        // with them, the tables stored again with it (untimed).
        state.PauseTiming();
        {
            ++round;
            BenchCommand command(db);
            pile old;
            old.Load();
            pile pool;
            std::uint32_t text = 0;
            for (int n = 0; n < 200; ++n)
                pool.Add("Unused " + std::to_string(round) + " " + std::to_string(n), text);
            for (int n = 1; n <= 100; ++n) {
                menv table(&old, n);
                if (!table.Read(n))
                    continue;
                for (int row = 0; row < table.GetEntryCount(); ++row) {
                    std::string words;
                    old.GetName(static_cast<std::uint32_t>(table.GetEntryTextNumber(row)), words);
                    pool.Add(words, text);
                    table.SetEntryTextNumber(row, static_cast<std::int32_t>(text));
                }
                table.SetPile(&pool);
                table.Save();
            }
            pool.Store();
            command.Finish();
        }
        state.ResumeTiming();
        const Measured measured(tally, __func__);
        db.PackMessageTexts();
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
        state.ResumeTiming();
        const Measured measured(tally, __func__);
        benchmark::DoNotOptimize(db.DeleteCommsBlock(5));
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
        state.ResumeTiming();
        {
            const Measured measured(tally, __func__);
            BenchCommand command(db);
            for (std::uint32_t key = 1; key <= 10000; ++key)
                db.PutRecord(kTableAnalogTags, key, bytes.data(), 40);
            command.Finish();
        }
        state.PauseTiming();
        Closed(db);
        state.ResumeTiming();
    }
    tally.Report(state);
}
BENCHMARK(BM_TenThousandWritesInOneCommand)->Unit(benchmark::kMillisecond)->Iterations(3);

// N new records of 40 bytes written as one command into a new project, as
// an import writes them; "us_per_write" is the cost of one.
void BM_WritesInOneCommand(benchmark::State& state)
{
    BenchFolder folder;
    const auto bytes = Bytes(40, 5);
    const auto writes = static_cast<std::uint32_t>(state.range(0));
    std::chrono::steady_clock::duration spent{};
    Tally tally;
    for (auto _ : state) {
        state.PauseTiming();
        adatabase& db = _QSglobals.NewDatabase();
        const std::string name = NextName();
        db.Create(name);
        db.OpenProject(name);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        {
            const Measured measured(tally, __func__);
            BenchCommand command(db);
            for (std::uint32_t key = 1; key <= writes; ++key)
                db.PutRecord(kTableAnalogTags, key, bytes.data(), 40);
            command.Finish();
        }
        spent += std::chrono::steady_clock::now() - start;
        state.PauseTiming();
        Closed(db);
        state.ResumeTiming();
    }
    tally.Report(state);
    state.counters["us_per_write"] = std::chrono::duration<double, std::micro>(spent).count() /
                                     (static_cast<double>(state.iterations()) * writes);
}
BENCHMARK(BM_WritesInOneCommand)->Arg(1000)->Arg(30000)->Unit(benchmark::kMillisecond)->Iterations(3);

// New Project: the project made with its defaults and opened.
void BM_NewProject(benchmark::State& state)
{
    BenchFolder folder;
    Tally tally;
    for (auto _ : state) {
        adatabase& db = _QSglobals.NewDatabase();
        const std::string name = NextName();
        {
            const Measured measured(tally, __func__);
            db.SetPanelType(14);
            db.Create(name);
            db.OpenProject(name);
        }
        state.PauseTiming();
        Closed(db);
        state.ResumeTiming();
    }
    tally.Report(state);
}
BENCHMARK(BM_NewProject)->Unit(benchmark::kMillisecond)->Iterations(10);

// The largest project opened (and closed again, untimed).
void BM_OpenProject(benchmark::State& state)
{
    BenchFolder folder;
    const std::string name = NextName();
    Closed(FilledProject(name));
    Tally tally;
    for (auto _ : state) {
        state.PauseTiming();
        adatabase& db = _QSglobals.NewDatabase();
        state.ResumeTiming();
        {
            const Measured measured(tally, __func__);
            benchmark::DoNotOptimize(db.OpenProject(name));
        }
        state.PauseTiming();
        Closed(db);
        state.ResumeTiming();
    }
    tally.Report(state);
}
BENCHMARK(BM_OpenProject)->Unit(benchmark::kMillisecond)->Iterations(10);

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
        state.ResumeTiming();
        {
            const Measured measured(tally, __func__);
            benchmark::DoNotOptimize(db.CopyFilesTo(copy));
        }
        state.PauseTiming();
        Closed(db);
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
    Tally tally;
    for (auto _ : state) {
        const Measured measured(tally, __func__);
        benchmark::DoNotOptimize(Extract<adatabase>(target, file));
    }
    tally.Report(state);
}
BENCHMARK(BM_ExtractIntoAProject)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
