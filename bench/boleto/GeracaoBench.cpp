// The generation run over 200 titles (copies of the demo's Bradesco title, each of a note of its
// own): selection, filling, number drawn, PDF, stored slip and typeable line, and the merged print
// (recorded, not printed), against the slip engine writing the PDFs of the same 200 slips, filled
// beforehand, in the same run; "x_pdf" is the ratio of the two sums.
#include <chrono>

#include "BoletoBenchApoio.h"
#include "db/Field.h"
#include "boleto/U_EdocImpressaoBoleto.h"
#include "host/U_RotinasGlobais.h"
#include "shell/Shell.h"
#include "slipengine/bolRegraBanco.h"

namespace {

using namespace tx2bench;
constexpr int kTitulos = 200;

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
  std::vector<std::unique_ptr<TbolTitulo>> preenchidos;
  Ambiente() {
    fs::create_directories(temporaria);
    setenv("TMPDIR", temporaria.c_str(), 1);
    shell::SetRecordFile((temporaria / "shell.log").string());
    ui::Initialize();
    slipengine::RegistraBancos();
    session = oracle::OpenSession(file.string());
    session->Execute("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(1); END;");
    session->Execute("INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO) SELECT 9, 100000 + N FROM NORVA.BENCH_N");
    DataModule_Library = TDataModule::Create<TDataModule_Library>(nullptr);
    DataModule_Library->Database1->SetHandle(session.get());
    form = TCustomForm::Create<TF_eDocImpressaoBoleto>(Application);
    form->Empresa = 1;
    form->SetEnviaBoletoApenasSeNaoExistir(0);
    // the same slips, filled once, for the engine's side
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
      form->NumeroBoletoTitulo = std::to_string(1000 + preenchidos.size());
      form->PreencherBoleto(0, false);
      auto b = std::make_unique<TbolTitulo>(nullptr);
      b->Assign(*form->bolBoleto);
      preenchidos.push_back(std::move(b));
    }
    q->Close();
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

double Segundos(std::chrono::steady_clock::time_point desde) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - desde).count();
}

void BM_Geracao200(benchmark::State& state) {
  static Ambiente a;
  double geracao = 0, pdf = 0;
  int64_t guardados = 0;
  bool geracaoPrimeiro = true;
  for (auto _ : state) {
    a.session->Execute("DELETE FROM NORVA_FIN.TITULO_RECEBER_BOLETO");
    a.LimpaArquivos();
    auto gera = [&] {
      auto t0 = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(a.form->GerenciarGeracaoBoleto(opEnviar, true, false));
      geracao += Segundos(t0);
    };
    auto escreve = [&] {
      auto t0 = std::chrono::steady_clock::now();
      TStringList mensagem;
      for (auto& b : a.preenchidos) benchmark::DoNotOptimize(b->GerarPDF("X", "A", mensagem));
      pdf += Segundos(t0);
    };
    // the arms' order turns each iteration
    if (geracaoPrimeiro) {
      gera();
      escreve();
    } else {
      escreve();
      gera();
    }
    geracaoPrimeiro = !geracaoPrimeiro;
    auto c = a.session->Execute("SELECT COUNT(*) FROM NORVA_FIN.TITULO_RECEBER_BOLETO");
    guardados = c && c->Next() ? std::stoll(c->Get(0).text) : 0;
    a.LimpaArquivos();
  }
  state.counters["x_pdf"] = geracao / pdf;
  state.counters["ms_geracao"] = geracao * 1000 / state.iterations();
  state.counters["ms_pdf"] = pdf * 1000 / state.iterations();
  state.counters["guardados"] = static_cast<double>(guardados);
}
BENCHMARK(BM_Geracao200)->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace

BENCHMARK_MAIN();
