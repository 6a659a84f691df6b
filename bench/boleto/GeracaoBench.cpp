// The generation run over 20, 200 and 2 000 titles (copies of the demo's Bradesco title, each of a
// note of its own): selection, filling, number drawn, PDF, stored slip and typeable line, and the
// merged print (recorded, not printed), against the slip engine writing the PDFs of the same
// slips, filled beforehand, interleaved, the first arm turning; "x_pdf" is the ratio of the two
// sums, "ms_titulo" the run's time per title.
#include <map>

#include "BoletoBenchApoio.h"
#include "bench/support/Interleave.h"
#include "db/Field.h"
#include "boleto/U_EdocImpressaoBoleto.h"
#include "host/U_RotinasGlobais.h"
#include "shell/Shell.h"
#include "slipengine/bolRegraBanco.h"

namespace {

using namespace tx2bench;
constexpr int kTitulos = 2000;  // in the database; a run takes the first of them

fs::path Database() {
  const fs::path file = boletobench::DemoComTitulos("norva-bench-geracao", kTitulos);
  // the accounts without a guard: the guard's warning in homologation would stop each slip
  oracle::OpenSession(file.string())->Execute("DELETE FROM NORVA_FIN.HOMOLOGACAO_BOLETO");
  return file;
}

struct Ambiente {
  fs::path file = Database();
  fs::path temporaria = fs::temp_directory_path() / ("norva-bench-geracao-" + std::to_string(getpid()));
  std::unique_ptr<oracle::Session> session;
  TF_eDocImpressaoBoleto* form = nullptr;
  std::map<int, std::vector<std::unique_ptr<TbolTitulo>>> preenchidos;  // by the run's title count
  Ambiente() {
    fs::create_directories(temporaria);
    setenv("TMPDIR", temporaria.c_str(), 1);
    shell::SetRecordFile((temporaria / "shell.log").string());
    ui::Initialize();
    slipengine::RegistraBancos();
    session = oracle::OpenSession(file.string());
    session->Execute("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(1); END;");
    DataModule_Library = TDataModule::Create<TDataModule_Library>(nullptr);
    DataModule_Library->Database1->SetHandle(session.get());
    form = TCustomForm::Create<TF_eDocImpressaoBoleto>(Application);
    form->Empresa = 1;
    form->SetEnviaBoletoApenasSeNaoExistir(0);
  }
  // The run's titles, the first `titulos` notes; their slips filled once, for the engine's side.
  const std::vector<std::unique_ptr<TbolTitulo>>& Titulos(int titulos) {
    session->Execute("DELETE FROM NORVA.CLAUSULA_IN WHERE CHAVE = 9");
    session->Execute("INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO) SELECT 9, 100000 + N FROM NORVA.BENCH_N WHERE N <= " +
                     std::to_string(titulos));
    auto& lista = preenchidos[titulos];
    if (!lista.empty()) return lista;
    TQuery* q = form->Q_Impressao_Boleto_Laser;
    q->SQL().SetText(form->sql_boleto_laser);
    AtivaCriteriosSQL(q, {"CRITERIO-00", "CRITERIO-01"}, false);
    AtivaCriteriosSQL(q, {"CRITERIO-01"}, true);
    q->ParamByName("DATA_BASE")->SetAsDate(Date());
    q->ParamByName("OPCAO_VALOR")->SetAsInteger(0);
    q->Open();
    for (TQuery* p : {form->Q_Parametros, form->Q_ParametrosFinanceiro, form->Q_DadosCedente}) {
      p->Params().Items(0)->SetAsFloat(1);
      p->Open();
    }
    for (q->First(); !q->Eof(); q->Next()) {
      form->NumeroBoletoTitulo = std::to_string(1000 + lista.size());
      form->PreencherBoleto(0, false);
      auto b = std::make_unique<TbolTitulo>(nullptr);
      b->Assign(*form->bolBoleto);
      lista.push_back(std::move(b));
    }
    q->Close();
    return lista;
  }
  ~Ambiente() {
    form->Free();
    DataModule_Library->Free();
    session.reset();
    shell::SetRecordFile("");
    fs::remove(file);
    fs::remove_all(temporaria);
  }
  void LimpaArquivos() {
    for (const auto& e : fs::directory_iterator(shell::PrivateFolder("norva-boletos"))) fs::remove_all(e.path());
  }
};

void BM_Geracao(benchmark::State& state) {
  static Ambiente a;
  const int titulos = static_cast<int>(state.range(0));
  const auto& preenchidos = a.Titulos(titulos);
  int64_t guardados = 0;
  const auto limpa = [&] {
    a.session->Execute("DELETE FROM NORVA_FIN.TITULO_RECEBER_BOLETO");
    a.LimpaArquivos();
  };
  limpa();
  const auto t = bench::InterleaveWith(
      state,
      [&] {
        auto c = a.session->Execute("SELECT COUNT(*) FROM NORVA_FIN.TITULO_RECEBER_BOLETO");
        guardados = c && c->Next() ? std::stoll(c->Get(0).text) : 0;
        limpa();
      },
      [&] { return a.form->GerenciarGeracaoBoleto(opEnviar, true, false); },
      [&] {
        TStringList mensagem;
        for (auto& b : preenchidos) benchmark::DoNotOptimize(b->GerarPDF("X", "A", mensagem));
      });
  if (guardados != titulos) state.SkipWithError("not every slip was stored");
  state.counters["ms_geracao"] = t.Ms(0);
  state.counters["ms_pdf"] = t.Ms(1);
  state.counters["x_pdf"] = t.Ratio(0, 1);
  state.counters["ms_titulo"] = t.Ms(0) / titulos;
  state.counters["guardados"] = static_cast<double>(guardados);
}
BENCHMARK(BM_Geracao)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_Geracao)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
