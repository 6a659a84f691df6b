// Collection files: a CNAB400 remittance of 10 000, 100 000 and 300 000 titles of bank 341 written
// to its file, against writing the same lines with a plain stream; a return of as many titles
// read into titles, against reading the same file's lines with a plain stream ("x_stream").
//
// Bar code and typeable line of 1 000 000 titles (a pool of 1 000 distinct titles of six banks,
// walked 1 000 times), against a loop that only writes the same 44 digits as text from their
// parts ("x_texto"). Every pair runs interleaved, the first arm turning (bench/support/Interleave.h).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include "bench/support/Interleave.h"
#include "rtl/DateUtils.h"
#include "slipengine/bolCnab400.h"
#include "slipengine/bolFontes.h"
#include "slipengine/bolCobranca.h"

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

void BM_CodigoELinha(benchmark::State& state) {
  D();
  const auto t = bench::Interleave(state, Motor, Texto);
  state.counters["titulos"] = kTitulos;
  state.counters["motor_ms"] = t.Ms(0);
  state.counters["texto_ms"] = t.Ms(1);
  state.counters["x_texto"] = t.Ratio(0, 1);
}
BENCHMARK(BM_CodigoELinha)->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace

namespace {

struct Arquivos {
  std::filesystem::path pasta;
  TbolCobranca remessa;
  std::string retorno;
  std::string bytesRemessa;
  explicit Arquivos(int titulos)
      : pasta(std::filesystem::temp_directory_path() /
              ("bench-slip-" + std::to_string(::getpid()) + "-" + std::to_string(titulos))) {
    slipengine::RegistraBancos();
    std::filesystem::create_directories(pasta);
    remessa.NomeArquivo = (pasta / "remessa.txt").string();
    remessa.DataArquivo = EncodeDate(2025, 10, 2);
    TbolTitulo t;
    TbolContaBancaria& c = t.Cedente.ContaBancaria;
    c.Banco.SetCodigo("341");
    c.CodigoAgencia = "0057";
    c.NumeroConta = "12345";
    c.DigitoConta = "6";
    t.Cedente.Nome = "Transportes Ação Ltda";
    t.Cedente.NumeroCPFCGC = "11222333000181";
    t.Carteira = "109";
    t.DataDocumento = EncodeDate(2025, 10, 1);
    t.Sacado.Nome = "José da Silva";
    t.Sacado.Endereco.Rua = "Rua São João";
    t.Sacado.Endereco.SetCEP("01310100");
    t.Sacado.Endereco.Cidade = "São Paulo";
    t.DataCredito = EncodeDate(2025, 11, 12);
    t.OcorrenciaOriginal = "06";
    for (int i = 0; i < titulos; ++i) {
      t.NossoNumero = IntToStr(i + 1);
      t.SeuNumero = "SN" + IntToStr(i);
      t.DataVencimento = EncodeDate(2025, 11, 1) + i % 300;
      t.ValorDocumento = Currency(static_cast<double>(i % 5000) + 0.5);
      remessa.Titulos().Add(t);
    }
    // The return, written through the reader's own layouts.
    TbolCobranca origem;
    origem.DataArquivo = remessa.DataArquivo;
    origem.NumeroArquivo = 1;
    TbolContextoRegistro ctx;
    ctx.Cobranca = &origem;
    ctx.Titulo = remessa.Titulos().Items(0);
    ctx.Titulos = titulos;
    std::string texto = MontaRegistro(bolCnab400::HeaderRetorno(), ctx) + "\r\n";
    for (int i = 0; i < titulos; ++i) {
      ctx.Titulo = remessa.Titulos().Items(i);
      ctx.Indice = i;
      texto += MontaRegistro(bolCnab400::DetalheRetorno(), ctx) + "\r\n";
    }
    texto += MontaRegistro(bolFontes::Trailer400(), ctx) + "\r\n";
    retorno = (pasta / "retorno.txt").string();
    std::ofstream(retorno, std::ios::binary) << texto;
    remessa.GerarRemessa();
    std::ifstream f(remessa.NomeArquivo, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    bytesRemessa = ss.str();
  }
  ~Arquivos() { std::filesystem::remove_all(pasta); }
};

Arquivos& A(int titulos) {
  static std::map<int, std::unique_ptr<Arquivos>> todos;
  auto& a = todos[titulos];
  if (!a) a = std::make_unique<Arquivos>(titulos);
  return *a;
}

// A plain program's write of the file: the lines of the same bytes, each with its line end,
// through a stream.
void EscreveLinhas(const std::string& bytes, const std::string& nome) {
  std::ofstream f(nome, std::ios::binary | std::ios::trunc);
  std::size_t inicio = 0;
  while (inicio < bytes.size()) {
    std::size_t fim = bytes.find("\r\n", inicio);
    f.write(bytes.data() + inicio, static_cast<std::streamsize>(fim - inicio));
    f.write("\r\n", 2);
    inicio = fim + 2;
  }
}

// A plain program's read of the file: its lines through a stream, each kept as a string.
std::size_t LeLinhas(const std::string& nome) {
  std::ifstream f(nome, std::ios::binary);
  std::vector<std::string> linhas;
  for (std::string l; std::getline(f, l);) linhas.push_back(l);
  return linhas.size();
}

// The engine's time and the stream's per file, their ratio and the engine's time per title.
void Contadores(benchmark::State& state, const bench::Totals<2>& t, int titulos) {
  state.counters["titulos"] = titulos;
  state.counters["motor_ms"] = t.Ms(0);
  state.counters["stream_ms"] = t.Ms(1);
  state.counters["x_stream"] = t.Ratio(0, 1);
  state.counters["us_titulo"] = t.Us(0) / titulos;
}

void BM_RemessaCnab400(benchmark::State& state) {
  const int titulos = static_cast<int>(state.range(0));
  Arquivos& a = A(titulos);
  const std::string nome = (a.pasta / "stream-remessa.txt").string();
  const auto t = bench::Interleave(
      state, [&] { a.remessa.GerarRemessa(); }, [&] { EscreveLinhas(a.bytesRemessa, nome); });
  Contadores(state, t, titulos);
}
BENCHMARK(BM_RemessaCnab400)->Arg(10000)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond)->Iterations(6);

void BM_RetornoCnab400(benchmark::State& state) {
  const int titulos = static_cast<int>(state.range(0));
  Arquivos& a = A(titulos);
  TbolCobranca leitura;
  leitura.NomeArquivo = a.retorno;
  int lidos = 0;
  const auto t = bench::InterleaveWith(
      state,
      [&] {
        lidos = leitura.Titulos().Count();
        leitura.Titulos().Clear();  // the titles of the round go outside the timing
      },
      [&] { leitura.LerRetorno(); }, [&] { return LeLinhas(a.retorno); });
  if (lidos != titulos) state.SkipWithError("not every title was read");
  Contadores(state, t, titulos);
}
BENCHMARK(BM_RetornoCnab400)->Arg(10000)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace
