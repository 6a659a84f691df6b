/*
 * Times number formatting and parsing and string-list operations of the rtl library, each with
 * inputs built before the timed loop. The small benchmarks cycle through prepared inputs and pass
 * each result to DoNotOptimize, so the compiler can't drop the call. The list-splitting benchmark
 * instead takes its own clock readings, because three ways of splitting one text share each
 * iteration and are reported as ratios. It also compares their line counts at the end, so all
 * three must treat line breaks alike.
 */
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "rtl/Classes.h"
#include "rtl/SysUtils.h"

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
    // The comma has to be the decimal separator StrToFloat expects; i = 123 gives "974037,23".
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

namespace {

// SetText of a 100 000-line text (line breaks CR LF, with some LF and CR alone), each
// iteration timed against the same text split by a scan with find_first_of (one search of the
// break set per character, as SetText once split) into a list, and against a plain split into
// a vector of strings (the floor: one string made per line).
std::string LongText() {
    std::string text;
    for (int i = 0; i < 100000; ++i) {
        text += "incluirinfNFe CHNFE_58=4126032233445500018655001" + IntToStr(i);
        text += i % 7 == 0 ? "\n" : i % 11 == 0 ? "\r" : "\r\n";
    }
    return text;
}

void SplitFirstOf(const std::string& text, TStrings& list) {
    list.BeginUpdate();
    list.Clear();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            list.Add(text.substr(start));
            break;
        }
        list.Add(text.substr(start, end - start));
        // CR LF counts as one break: in "a\r\nb" the break is at 1 and the next line starts at 3.
        // A break at the very end adds no empty line, since the loop then stops.
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    list.EndUpdate();
}

void SplitToVector(const std::string& text, std::vector<std::string>& lines) {
    lines.clear();
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.emplace_back(text, start, i - start);
        // Steps over the LF of a pair, which would otherwise add an empty line.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.emplace_back(text, start);
}

void BM_StringListSetText(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const std::string text = LongText();
    TStringList ours, former;
    std::vector<std::string> floor;
    Clock::duration tOurs{}, tFormer{}, tFloor{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        ours.SetText(text);
        const auto t1 = Clock::now();
        SplitFirstOf(text, former);
        const auto t2 = Clock::now();
        SplitToVector(text, floor);
        const auto t3 = Clock::now();
        tOurs += t1 - t0;
        tFormer += t2 - t1;
        tFloor += t3 - t2;
        benchmark::DoNotOptimize(ours.Count() + former.Count() + static_cast<int>(floor.size()));
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["settext_ms"] = std::chrono::duration<double, std::milli>(tOurs).count() / n;
    // Dividing two durations gives a plain number; below 1 means SetText was the faster.
    state.counters["x_first_of"] = std::chrono::duration<double>(tOurs) / std::chrono::duration<double>(tFormer);
    state.counters["x_vector"] = std::chrono::duration<double>(tOurs) / std::chrono::duration<double>(tFloor);
    // Only the line counts of the last round are compared, not the texts.
    if (ours.Count() != former.Count() || ours.Count() != static_cast<int>(floor.size()))
        state.SkipWithError("the splits disagree");
}
BENCHMARK(BM_StringListSetText)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
