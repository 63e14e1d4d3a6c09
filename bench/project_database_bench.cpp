// The project database at the size of the largest panel model: creating a
// project, filling its tables to that model's limits through PutRecord,
// closing it (which saves) and opening it again; and one read and one
// rewrite of a record after 10 and after 10,000 saves, whose cost should not
// grow with the saves (goal: at most 1.5 times).

#include "bench/largest_project.h"
#include "platform/base/files.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Each iteration creates a project of panel type 14, under whatever name NextName gives, in a new
// adatabase; DoNotOptimize keeps the result of Create in use so the call is not dropped.
void BM_CreateProject(benchmark::State& state)
{
    BenchFolder folder;
    for (auto _ : state) {
        adatabase db;
        db.SetPanelType(14);
        benchmark::DoNotOptimize(db.Create(NextName()));
    }
}
BENCHMARK(BM_CreateProject)->Unit(benchmark::kMillisecond);

void BM_FillToLargestModel(benchmark::State& state)
{
    BenchFolder folder;
    int records = 0;
    // Only Fill is timed. Creating and opening the project before it, and replacing the database
    // after it, run with timing paused.
    for (auto _ : state) {
        state.PauseTiming();
        const std::string name = NextName();
        adatabase& db = _QSglobals.NewDatabase();
        db.Create(name);
        db.OpenProject(name);
        state.ResumeTiming();
        records = Fill(db);
        state.PauseTiming();
        // Marked unmodified before NewDatabase replaces it, with timing still paused, so nothing
        // done on discarding it falls into the fill time.
        db.SetModified(false);
        _QSglobals.NewDatabase();
        state.ResumeTiming();
    }
    state.counters["records"] = records;
    // Counts the last fill's records once per iteration, and kIsRate divides that by the timed
    // seconds: 3 iterations of 50,000 records in 1.5 s give 100,000 puts/s.
    state.counters["puts/s"] = benchmark::Counter(static_cast<double>(records) * state.iterations(),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FillToLargestModel)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CloseFullProject(benchmark::State& state)
{
    BenchFolder folder;
    const std::string name = MakeFullProject();
    for (auto _ : state) {
        state.PauseTiming();
        adatabase& db = _QSglobals.NewDatabase();
        db.OpenProject(name);
        // Each iteration reopens the project and marks it modified, so every timed Close starts
        // from the same state.
        db.SetModified(true);
        state.ResumeTiming();
        db.Close();  // saves the settings and the project information
    }
}
BENCHMARK(BM_CloseFullProject)->Unit(benchmark::kMillisecond);

void BM_OpenFullProject(benchmark::State& state)
{
    BenchFolder folder;
    const std::string name = MakeFullProject();
    // Only OpenProject is timed. The Close after it is paused, so each iteration opens a closed
    // project.
    for (auto _ : state) {
        state.PauseTiming();
        adatabase& db = _QSglobals.NewDatabase();
        state.ResumeTiming();
        benchmark::DoNotOptimize(db.OpenProject(name));
        state.PauseTiming();
        db.Close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenFullProject)->Unit(benchmark::kMillisecond);

void BM_ReadFullTableWalk(benchmark::State& state)
{
    BenchFolder folder;
    const std::string name = MakeFullProject();
    adatabase& db = _QSglobals.NewDatabase();
    db.OpenProject(name);
    // 65535 bytes is the largest length a std::uint16_t can name.
    std::vector<std::uint8_t> buffer(65535);
    for (auto _ : state) {
        int records = 0;
        std::uint32_t key = 0;
        std::uint32_t position = 0;
        bool first = true;
        for (;;) {
            std::uint16_t length = static_cast<std::uint16_t>(buffer.size());
            // The walk stops on a nonzero return, or once position comes back as 0 after counting
            // that record. first is true only on the first call.
            if (db.NextAnalogTag(first, buffer.data(), length, key, position) != 0)
                break;
            first = false;
            ++records;
            if (position == 0)
                break;
        }
        benchmark::DoNotOptimize(records);
    }
}
BENCHMARK(BM_ReadFullTableWalk)->Unit(benchmark::kMillisecond);

// One save as the engineer makes it many times a day: a tag renamed (its
// length changes) and another edited, a page stored again unchanged
// (Ctrl+S), settings records of several lengths stored again with a value
// changed, and the project information rewritten with its version raised.
void Save(adatabase& db, int round, const std::vector<std::uint8_t>& page)
{
    // Builds a record of the given length. Bytes 0 and 1 hold the key, low byte first, and the
    // rest follow the round so each save writes new content: for key 100 in round 3, bytes are
    // 100, 0, 5, 6, and so on.
    auto store = [&](int table, std::uint32_t key, std::size_t length) {
        std::vector<std::uint8_t> record(length);
        record[0] = static_cast<std::uint8_t>(key);
        record[1] = static_cast<std::uint8_t>(key >> 8);
        for (std::size_t i = 2; i < record.size(); ++i)
            record[i] = static_cast<std::uint8_t>(round + i);
        db.PutRecord(table, key, record.data(), static_cast<std::uint16_t>(record.size()));
    };
    // Tag 100's length runs through 44 to 52 with round % 9, so its size changes from save to
    // save; round 12 gives 47.
    store(kTableAnalogTags, 100, 44 + static_cast<std::size_t>(round % 9));
    store(kTableAnalogTags, 101, 48);
    db.PutRecord(kTablePages, 5, page.data(), static_cast<std::uint16_t>(page.size()));
    store(kTableSystem, 110, 103);
    store(kTableSystem, 126, 12);
    // Record 119 is stored at 40, 70 and 100 bytes in turn.
    store(kTableSystem, 119, 40 + static_cast<std::size_t>(round % 3) * 30);
    db.SetModified(true);
    db.SaveProjectInfo();
}

// The median time of one call, in microseconds.
template <typename Work>
double MedianMicros(Work work, int times = 301)
{
    std::vector<double> took;
    for (int i = 0; i < times; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work(i);
        took.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    // nth_element puts the median at index times / 2 without a full sort. With 301 calls that is
    // index 150, the exact middle of an odd count.
    std::nth_element(took.begin(), took.begin() + times / 2, took.end());
    return took[static_cast<std::size_t>(times / 2)];
}

void BM_ReadAndRewriteAfterSaves(benchmark::State& state)
{
    BenchFolder folder;
    const std::string name = MakeFullProject();
    adatabase& db = _QSglobals.NewDatabase();
    db.OpenProject(name);
    // GetRecord fills the buffer and returns the record's length in pageLength, and resize trims
    // page to it, so Save stores page 5 at its own length.
    std::vector<std::uint8_t> page(65535);
    std::uint16_t pageLength = static_cast<std::uint16_t>(page.size());
    db.GetRecord(kTablePages, 5, page.data(), pageLength);
    page.resize(pageLength);
    const std::string folderPath = _QSglobals.GetProjectDirectory();
    std::vector<std::uint8_t> buffer(65535);
    std::vector<std::uint8_t> tag(48);
    auto read = [&](int) {
        std::uint16_t length = static_cast<std::uint16_t>(buffer.size());
        benchmark::DoNotOptimize(db.GetRecord(kTableAnalogTags, 200, buffer.data(), length));
    };
    // tag[1] is never written and stays 0, so the key bytes name record 200. Bytes from 2 on
    // follow i, so each call writes different content.
    auto rewrite = [&](int i) {
        tag[0] = 200;
        for (std::size_t b = 2; b < tag.size(); ++b)
            tag[b] = static_cast<std::uint8_t>(i + b);
        db.PutRecord(kTableAnalogTags, 200, tag.data(), static_cast<std::uint16_t>(tag.size()));
    };
    double read10 = 0, rewrite10 = 0, read10000 = 0, rewrite10000 = 0;
    std::int64_t tags10 = 0, system10 = 0, tags10000 = 0, system10000 = 0;
    for (auto _ : state) {
        int saves = 0;
        // saves carries on from 10, so the second measurement comes after 10,000 saves in all,
        // 9,990 more than the first.
        for (; saves < 10; ++saves)
            Save(db, saves, page);
        read10 = MedianMicros(read);
        rewrite10 = MedianMicros(rewrite);
        // The two files' sizes at both points are reported as the table1 and table8 bytes, showing
        // how far each grew across the saves.
        tags10 = FileSizeOf(folderPath + "/dtb-01.db3");
        system10 = FileSizeOf(folderPath + "/dtb-08.db3");
        for (; saves < 10000; ++saves)
            Save(db, saves, page);
        read10000 = MedianMicros(read);
        rewrite10000 = MedianMicros(rewrite);
        tags10000 = FileSizeOf(folderPath + "/dtb-01.db3");
        system10000 = FileSizeOf(folderPath + "/dtb-08.db3");
    }
    state.counters["read_10_us"] = read10;
    state.counters["read_10000_us"] = read10000;
    // These ratios are compared with goal_ratio: reads of 4 µs after 10 saves and 5 µs after
    // 10,000 give 1.25, within 1.5.
    state.counters["read_ratio"] = read10000 / read10;
    state.counters["rewrite_10_us"] = rewrite10;
    state.counters["rewrite_10000_us"] = rewrite10000;
    state.counters["rewrite_ratio"] = rewrite10000 / rewrite10;
    state.counters["goal_ratio"] = 1.5;
    state.counters["table1_bytes_10"] = static_cast<double>(tags10);
    state.counters["table1_bytes_10000"] = static_cast<double>(tags10000);
    state.counters["table8_bytes_10"] = static_cast<double>(system10);
    state.counters["table8_bytes_10000"] = static_cast<double>(system10000);
}
// A single iteration, because it alone runs 10,000 saves and 1,204 timed calls.
BENCHMARK(BM_ReadAndRewriteAfterSaves)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
