// Formatting into strings of both widths: a short text that fits the first buffer and a long
// one that needs the heap.
#include "framework/util/Common.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

const std::string kLongNarrow(2000, 'n');
const Vesk::WString kLongWide(2000, u'w');

void StrFormatShort(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Vesk::StrFormat("FPS: %d (%s) %.2f", 60, "steady", 16.67));
}
BENCHMARK(StrFormatShort);

void StrFormatLong(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Vesk::StrFormat("%s: %d", kLongNarrow.c_str(), 42));
}
BENCHMARK(StrFormatLong);

void WStrFormatShort(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Vesk::WStrFormat(u"Level %d of %d: %s", 7, 60, u"Meadow"));
}
BENCHMARK(WStrFormatShort);

void WStrFormatLong(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Vesk::WStrFormat(u"%s: %d", kLongWide.c_str(), 42));
}
BENCHMARK(WStrFormatLong);

} // namespace
