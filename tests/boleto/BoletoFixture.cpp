#include "BoletoFixture.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "db/DBDatabase.h"
#include "db/Field.h"
#include "ui/Forms.h"
#include "report/Spool.h"
#include "host/U_Datamodule_Library.h"
#include "host/U_RotinasGlobais.h"
#include "slipengine/bolRegraBanco.h"
#include "tests/support/DemoFiles.h"

namespace {

std::atomic<int> counter{0};

}  // namespace

void BoletoTest::SetUp() {
  if (!Application) ui::Initialize();
  slipengine::RegistraBancos();
  dir = std::filesystem::temp_directory_path() /
        ("norva-boleto-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  // a folder left by an earlier process of the same number would hold its files
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  oracle::OpenOptions options;
  options.clock = std::make_shared<oracle::ServerClock>();
  session = oracle::OpenSession((dir / "norva.db").string(), options);
  LoadDemoFiles(*session, NORVA_DEMO_DIR);
  Exec("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(1); END;");
  DataModule_Library = TDataModule::Create<TDataModule_Library>(nullptr);
  DataModule_Library->Database1->SetHandle(session.get());
  user = std::make_unique<ui::ScriptedUser>(transcript);
  setenv("NORVA_SHELL_RECORD", (dir / "shell.log").string().c_str(), 1);
  report::Spool::SetFolder((dir / "spool").string());
  form = TCustomForm::Create<TF_eDocImpressaoBoleto>(Application);
  F_eDocImpressaoBoleto = form;
}

void BoletoTest::TearDown() {
  F_eDocImpressaoBoleto = nullptr;
  form->Free();
  user.reset();
  report::Spool::SetFolder("");
  unsetenv("NORVA_SHELL_RECORD");
  DataModule_Library->Free();
  DataModule_Library = nullptr;
  session.reset();
  std::filesystem::remove_all(dir);
}

void BoletoTest::Exec(const std::string& sql) { session->Execute(sql); }

std::string BoletoTest::Scalar(const std::string& sql) {
  auto cursor = session->Execute(sql);
  if (!cursor || !cursor->Next()) return {};
  return cursor->Get(0).IsNull() ? std::string() : cursor->Get(0).text;
}

TQuery* BoletoTest::Seleciona(std::initializer_list<int> notas, int opcao) {
  LimpaClausulaIn(9);
  for (int n : notas) InsereClausulaIn(9, Variant(n));
  TQuery* q = form->Q_Impressao_Boleto_Laser;
  q->Close();
  q->SQL().SetText(form->sql_boleto_laser);
  AtivaCriteriosSQL(q, {"CRITERIO-00", "CRITERIO-01"}, false);
  AtivaCriteriosSQL(q, {"CRITERIO-01"}, true);
  q->SQL().Add(" ORDER BY t.nota_saida, t.sequencial_titulo_receber ");
  q->ParamByName("DATA_BASE")->SetAsDateTime(EncodeDate(2026, 12, 17));
  q->ParamByName("OPCAO_VALOR")->SetAsInteger(opcao);
  q->Open();
  for (TQuery* p : {form->Q_Parametros, form->Q_ParametrosFinanceiro}) {
    p->Close();
    p->Params().Items(0)->SetAsFloat(1);
    p->Open();
  }
  form->Q_DadosCedente->Close();
  form->Q_DadosCedente->ParamByName("EMPRESA")->SetAsFloat(1);
  form->Q_DadosCedente->Open();
  return q;
}

TbolTitulo& BoletoTest::Preenche(const std::string& numero, int opcao) {
  form->NumeroBoletoTitulo = numero;
  form->PreencherBoleto(opcao, false);
  return *form->bolBoleto;
}

std::vector<std::string> BoletoTest::Instrucoes() const {
  std::vector<std::string> linhas;
  for (int i = 0; i < form->bolBoleto->Instrucoes().Count(); ++i) linhas.push_back(form->bolBoleto->Instrucoes()[i]);
  return linhas;
}

std::string BoletoTest::Saida(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
  pclose(p);
  return out;
}
