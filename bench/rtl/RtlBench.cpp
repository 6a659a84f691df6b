#include <benchmark/benchmark.h>

#include <vector>

#include "Classes.h"
#include "SysUtils.h"

namespace {

void BM_FormatFloat(benchmark::State& state) {
    const char* masks[] = {",0.00", "#,0.000", "0.00"};
    double v = 1234567.891;
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatFloat(masks[i % 3], v));
        v += 0.37;
        ++i;
    }
}
BENCHMARK(BM_FormatFloat);

void BM_StrToFloat(benchmark::State& state) {
    std::vector<std::string> texts;
    for (int i = 0; i < 1000; ++i) texts.push_back(IntToStr(i * 7919) + "," + IntToStr(i % 100));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(StrToFloat(texts[i % texts.size()]));
        ++i;
    }
}
BENCHMARK(BM_StrToFloat);

// Values lookups on a 10 000-line list: names spread over the list, and a
// missing name (a full scan).
void BM_StringListValues(benchmark::State& state) {
    TStringList list;
    for (int i = 0; i < 10000; ++i) list.Add("PARAMETRO_" + IntToStr(i) + "=valor " + IntToStr(i));
    std::vector<std::string> names;
    for (int i = 0; i < 10000; i += 97) names.push_back("parametro_" + IntToStr(i));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(list.Values(names[i % names.size()]));
        ++i;
    }
}
BENCHMARK(BM_StringListValues);

void BM_StringListValuesMissing(benchmark::State& state) {
    TStringList list;
    for (int i = 0; i < 10000; ++i) list.Add("PARAMETRO_" + IntToStr(i) + "=valor " + IntToStr(i));
    for (auto _ : state) benchmark::DoNotOptimize(list.Values("AUSENTE"));
}
BENCHMARK(BM_StringListValuesMissing);

}  // namespace
