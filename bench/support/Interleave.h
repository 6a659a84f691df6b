#pragma once
// The baseline in the same run: a benchmark's arms (the module's work and the plain form it is
// measured against) run one after the other in every iteration, the first of them turning from one
// iteration to the next, so that no arm gains by its place (a warm cache, a core just freed). Each
// arm's time is summed apart.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

namespace bench {

// The seconds each arm took over all the iterations.
template <std::size_t N>
struct Totals {
  std::array<double, N> seconds{};
  double iterations = 0;

  // Milliseconds and microseconds of one run of an arm.
  double Ms(std::size_t arm) const { return iterations > 0 ? seconds[arm] / iterations * 1e3 : 0; }
  double Us(std::size_t arm) const { return iterations > 0 ? seconds[arm] / iterations * 1e6 : 0; }
  // An arm's time over another's (0 when the other took none).
  double Ratio(std::size_t arm, std::size_t base) const { return seconds[base] > 0 ? seconds[arm] / seconds[base] : 0; }
};

namespace detail {

template <class Arm>
void Run(Arm& arm) {
  if constexpr (std::is_void_v<decltype(arm())>)
    arm();
  else
    benchmark::DoNotOptimize(arm());
}

template <class Arms, std::size_t... I>
void RunArm(Arms& arms, std::size_t which, std::index_sequence<I...>) {
  ((which == I ? (Run(std::get<I>(arms)), 0) : 0), ...);
}

}  // namespace detail

// Nothing to put back between iterations.
struct NothingBetween {
  void operator()() const {}
};

// Runs the arms in every iteration of `state`, timed with `Clock`; `between` runs after each
// iteration with the benchmark's timing paused (it puts back what the arms changed).
template <class Clock = std::chrono::steady_clock, class Between, class... Arms>
Totals<sizeof...(Arms)> InterleaveWith(benchmark::State& state, Between between, Arms... arms) {
  constexpr std::size_t n = sizeof...(Arms);
  Totals<n> totals;
  std::tuple<Arms...> all(std::move(arms)...);
  std::size_t first = 0;
  for (auto _ : state) {
    for (std::size_t k = 0; k < n; ++k) {
      const std::size_t arm = (first + k) % n;
      const auto t0 = Clock::now();
      detail::RunArm(all, arm, std::index_sequence_for<Arms...>{});
      totals.seconds[arm] += std::chrono::duration<double>(Clock::now() - t0).count();
    }
    first = (first + 1) % n;
    if constexpr (!std::is_same_v<Between, NothingBetween>) {
      state.PauseTiming();
      between();
      state.ResumeTiming();
    }
  }
  totals.iterations = static_cast<double>(state.iterations());
  return totals;
}

template <class Clock = std::chrono::steady_clock, class... Arms>
Totals<sizeof...(Arms)> Interleave(benchmark::State& state, Arms... arms) {
  return InterleaveWith<Clock>(state, NothingBetween{}, std::move(arms)...);
}

// The counters of two arms measured against each other: the time of one run of each, in
// microseconds, under its name, and the first's time over the second's under `ratio`.
inline void CountersUs(benchmark::State& state, const Totals<2>& t, const char* first, const char* second,
                       const char* ratio) {
  state.counters[first] = t.Us(0);
  state.counters[second] = t.Us(1);
  state.counters[ratio] = t.Ratio(0, 1);
}

}  // namespace bench
