// Start-up of the host: norva-host --headless with a one-line script on an existing demo database,
// once with the module and once with the probe module (which only returns from its exports),
// interleaved, the first turning (bench/support/Interleave.h). "x_probe" is the ratio of the two sums: what the module
// and the schema check add to a host that opens the database and loads a library.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/Interleave.h"
#include "tests/host_program/HostProcess.h"

namespace {

namespace fs = std::filesystem;

const fs::path& Folder() {
  static const fs::path folder = fs::temp_directory_path() / ("norva-bench-startup-" + std::to_string(getpid()));
  return folder;
}

// Runs the host in `dir` with `args`; false when it fails.
bool RunHost(const fs::path& dir, std::vector<std::string> args) {
  HostCall call;
  call.args = std::move(args);
  call.cwd = dir.string();
  return RunHost(call).status == 0;
}

// The demo database, made by the host itself on its first run without --db.
struct Demo {
  fs::path db, script;
  bool ok = false;
  Demo() {
    fs::remove_all(Folder());
    fs::create_directories(Folder());
    script = Folder() / "one-line.txt";
    std::ofstream(script) << "close F_MDFe\n";
    ok = RunHost(Folder(), {"--module", NORVA_MODULE_LIBRARY, "--headless", "--script", script.string()});
    db = Folder() / "data" / "norva.db";
  }
  ~Demo() { fs::remove_all(Folder()); }
};

bool Run(const Demo& demo, const char* module) {
  return RunHost(Folder(), {"--db", demo.db.string(), "--module", module, "--headless", "--script", demo.script.string()});
}

void BM_HostStartUp(benchmark::State& state) {
  static Demo demo;
  if (!demo.ok) {
    state.SkipWithError("the host could not make the demo database");
    return;
  }
  bool ok = true;
  const auto t = bench::Interleave(
      state, [&] { ok = Run(demo, NORVA_MODULE_LIBRARY) && ok; }, [&] { ok = Run(demo, NORVA_PROBE_MODULE) && ok; });
  if (!ok) state.SkipWithError("a host run failed");
  state.counters["ms_module"] = t.Ms(0);
  state.counters["ms_probe"] = t.Ms(1);
  state.counters["x_probe"] = t.Ratio(0, 1);
}
BENCHMARK(BM_HostStartUp)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
