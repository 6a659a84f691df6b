// Bar code and typeable line of 1 000 000 titles (a pool of 1 000 distinct titles of six banks,
// walked 1 000 times), against a loop that only writes the same 44 digits as text from their
// parts. Each iteration times both, one after the other, and reports the ratio as "x_texto".
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "bolCobranca.h"

namespace {

constexpr int kPool = 1000;
constexpr int kTitulos = 1000000;

struct Partes {
  int banco;
  char digito;
  int fator;
  long long centavos;
  std::string campoLivre;
};

struct Dados {
  std::vector<std::unique_ptr<TbolTitulo>> titulos;
  std::vector<Partes> partes;
  Dados() {
    slipengine::RegistraBancos();
    const char* bancos[] = {"341", "237", "104", "001", "748", "756"};
    for (int i = 0; i < kPool; ++i) {
      auto t = std::make_unique<TbolTitulo>();
      TbolContaBancaria& c = t->Cedente.ContaBancaria;
      c.Banco.SetCodigo(bancos[i % 6]);
      c.CodigoAgencia = IntToStr(1000 + i % 9000);
      c.NumeroConta = IntToStr(10000 + i);
      c.DigitoConta = IntToStr(i % 10);
      c.PostoAgencia = "05";
      t->Cedente.CodigoCedente = IntToStr(12345 + i % 50000);
      t->Cedente.DigitoCodigoCedente = "1";
      t->Carteira = "09";
      t->NossoNumero = IntToStr(1 + i * 7);
      t->Parcela = "1";
      t->DataVencimento = EncodeDate(2025, 1, 1) + i % 400;
      t->ValorDocumento = Currency(static_cast<double>(i) * 13.37 + 1);
      auto cb = t->CodigoBarra();
      const std::string& k = cb->Codigo();
      partes.push_back({std::stoi(k.substr(0, 3)), k[4], std::stoi(k.substr(5, 4)), std::stoll(k.substr(9, 10)),
                        k.substr(19)});
      titulos.push_back(std::move(t));
    }
  }
};

Dados& D() {
  static Dados d;
  return d;
}

std::size_t Motor() {
  std::size_t n = 0;
  for (int i = 0; i < kTitulos; ++i) {
    auto cb = D().titulos[static_cast<std::size_t>(i % kPool)]->CodigoBarra();
    n += cb->Codigo().size() + cb->LinhaDigitavel().size();
  }
  return n;
}

std::size_t Texto() {
  std::size_t n = 0;
  char buf[64];
  for (int i = 0; i < kTitulos; ++i) {
    const Partes& p = D().partes[static_cast<std::size_t>(i % kPool)];
    int len = std::snprintf(buf, sizeof buf, "%03d9%c%04d%010lld%s", p.banco, p.digito, p.fator, p.centavos,
                            p.campoLivre.c_str());
    std::string codigo(buf, static_cast<std::size_t>(len));
    n += codigo.size();
    benchmark::DoNotOptimize(codigo);
  }
  return n;
}

double Segundos(std::size_t (*f)()) {
  auto t0 = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(f());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_CodigoELinha(benchmark::State& state) {
  D();
  double motor = 0, texto = 0;
  for (auto _ : state) {
    texto += Segundos(Texto);
    double m = Segundos(Motor);
    motor += m;
    state.SetIterationTime(m);
  }
  state.counters["titulos"] = kTitulos;
  state.counters["texto_ms"] = texto * 1000 / static_cast<double>(state.iterations());
  state.counters["x_texto"] = motor / texto;
}
BENCHMARK(BM_CodigoELinha)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

}  // namespace
