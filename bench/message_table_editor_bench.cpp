// The window-free steps of the message table editor on an Unsigned Dword
// table of 5,000 rows and of 500 rows: re-expressing the values for new
// decimal places with their sort, the stored units of every row and the
// pool number of every row's text at a save (over 1,999 pool texts). Each
// step on 5,000 rows should stay within 12 times the same step on 500 rows.

#include "plintvlr/db/menv.h"
#include "plintvlr/db/text_pool.h"
#include "plintvlr/tables/message_table_values.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Values(int rows)
{
    std::vector<std::string> values;
    for (int i = 0; i < rows; ++i)
        values.push_back(std::to_string(i * 7));
    return values;
}

void Reexpress(benchmark::State& state)
{
    const std::vector<std::string> start = Values(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::vector<std::string> values = start;
        const std::vector<long double> keys = ReexpressValues(values, 0, 2, 0, 4294967295.0L);
        benchmark::DoNotOptimize(StableAscendingOrder(keys));
    }
}

void StoredUnits(benchmark::State& state)
{
    std::vector<std::string> values = Values(static_cast<int>(state.range(0)));
    ReexpressValues(values, 0, 2, 0, 4294967295.0L);
    for (auto _ : state) {
        long double sum = 0;
        for (const std::string& value : values)
            sum += StoredValueOf(value, kMsgTypeUnsignedDword, 2);
        benchmark::DoNotOptimize(sum);
    }
}

void PoolNumbersAtSave(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    pile full;
    std::uint32_t id = 0;
    for (int i = 1; i <= 1999; ++i)
        full.Add("message text " + std::to_string(i), id);
    std::vector<TRowText> start;
    for (int i = 0; i < rows; ++i)
        start.push_back({kFirstTemporaryTextNumber + i, "message text " + std::to_string(1 + i % 1999)});
    for (auto _ : state) {
        std::vector<TRowText> texts = start;
        benchmark::DoNotOptimize(MergeRowTexts(full, texts));
    }
}

}  // namespace

BENCHMARK(Reexpress)->Arg(500)->Arg(5000);
BENCHMARK(StoredUnits)->Arg(500)->Arg(5000);
BENCHMARK(PoolNumbersAtSave)->Arg(500)->Arg(5000);
