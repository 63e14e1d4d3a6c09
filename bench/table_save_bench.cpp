// An engineer's saves in the project at the size of the largest panel
// model: one analog tag stored again with other bytes, and one graphic page
// of 3,000 bytes; each is what Save Record writes, onto the disk (goal:
// within twice the cost of a save that is not synced, and under 20 ms).

#include "bench/largest_project.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

void SaveAgainAndAgain(benchmark::State& state, int table, std::uint32_t key, std::size_t length)
{
    BenchFolder folder;
    const std::string name = NextName();
    adatabase& db = _QSglobals.NewDatabase();
    db.SetPanelType(14);
    db.Create(name);
    db.OpenProject(name);
    Fill(db);
    std::vector<std::uint8_t> bytes(length);
    std::uint8_t round = 0;
    for (auto _ : state) {
        // Other bytes each time, so that every save writes.
        ++round;
        for (std::size_t i = 0; i < length; ++i)
            bytes[i] = static_cast<std::uint8_t>(round + i);
        benchmark::DoNotOptimize(db.PutRecord(table, key, bytes.data(), static_cast<std::uint16_t>(length)));
    }
    db.SetModified(false);
    _QSglobals.NewDatabase();
}

void BM_TagSave(benchmark::State& state)
{
    SaveAgainAndAgain(state, kTableAnalogTags, 7, 60);
}
BENCHMARK(BM_TagSave)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_PageSave(benchmark::State& state)
{
    SaveAgainAndAgain(state, kTablePages, 3, 3000);
}
BENCHMARK(BM_PageSave)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace
