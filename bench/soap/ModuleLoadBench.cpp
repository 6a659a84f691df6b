// The module's load with every SOAP binding's registration against the same load without the
// binding units, each in a fresh process (a load happens once per process), interleaved in one run.
// The load only queues the units; they hand their tables to the registries at the first use of a
// registry, which the "with" side makes right after the load, so that their whole cost is measured.
// The type registry looks a type up in the unit's tables through the indexes sorted when they were
// generated; the invokable registry reads a unit's port rows at the first lookup that concerns the
// unit: the second benchmark adds the lookups of the first call of the largest port (its interface
// and one of its message classes), so that both are measured too.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <string>

#include "ui/Forms.h"
#include "soap/TypeRegistry.h"
#include "WSCargas.h"
#include "soap/InvokeRegistry.h"
#include "modulo/LibraryLoad.h"
#include "modulo/LibraryUnits.h"

namespace {

const std::set<std::string> SoapUnits{"WS_CEP", "WSCargas", "WSNFe", "WSCTe", "WSMDFe",
                                      "InvoiceCareServices1", "WS_MDE", "WS_PamCard"};

void NoMainBlock() {}

// Milliseconds the load took in a forked child; with `firstCall` also the lookups of a first call.
double LoadInChild(bool withSoap, bool firstCall = false) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    auto t0 = std::chrono::steady_clock::now();
    if (withSoap) {
      modulo::CarregaBiblioteca(&NoMainBlock);
      soap::InvRegistry();
      if (firstCall && (!soap::InvRegistry().Find(WSCargas::info::ICargas) ||
                        !soap::RemClassRegistry().Find(WSCargas::Navio2::TypeInfo_)))
        _exit(1);
    } else {
      // The same sequence as the load, without the binding units.
      ui::Initialize();
      for (const TUnidadeModulo& u : UnidadesModulo())
        if (u.Inicializacao && !SoapUnits.count(u.Nome)) u.Inicializacao();
      NoMainBlock();
    }
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    (void)!write(fds[1], &ms, sizeof ms);
    _exit(0);
  }
  close(fds[1]);
  double ms = -1;
  (void)!read(fds[0], &ms, sizeof ms);
  close(fds[0]);
  waitpid(pid, nullptr, 0);
  return ms;
}

void Compare(benchmark::State& state, bool firstCall) {
  double with = 0, without = 0;
  int n = 0;
  for (auto _ : state) {
    double a, b;
    if (n % 2) {
      b = LoadInChild(false);
      a = LoadInChild(true, firstCall);
    } else {
      a = LoadInChild(true, firstCall);
      b = LoadInChild(false);
    }
    with += a;
    without += b;
    ++n;
    state.SetIterationTime(a / 1000.0);
  }
  state.counters["with_soap_ms"] = with / n;
  state.counters["without_soap_ms"] = without / n;
  state.counters["added_ms"] = (with - without) / n;
  state.counters["ratio"] = without > 0 ? with / without : 0;
}

void BM_ModuleLoad(benchmark::State& state) { Compare(state, false); }
BENCHMARK(BM_ModuleLoad)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

void BM_ModuleLoadAndFirstCallOfTheLargestPort(benchmark::State& state) { Compare(state, true); }
BENCHMARK(BM_ModuleLoadAndFirstCallOfTheLargestPort)
    ->UseManualTime()
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);

}  // namespace
