/*
 * Builds and takes down the surroundings of a slip test: a database session, the data module on
 * it, a scripted user and the slip form. SetUp creates them in order of dependence and TearDown
 * frees the dependents first. The helpers then queue user steps, run SQL on the same session or
 * open the form's datasets. Queued steps do nothing until RodaUsuario plays them.
 */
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
#include "tests/support/TestDatabase.h"
#include "edoc/U_eDoc.h"
#include "edoc/U_eDocBoleto.h"
#include "ui/ComCtrls.h"
#ifdef NORVA_BOLETO_UNIDADES_MODULO
#include "modulo/LibraryUnits.h"
#else
namespace servicos_boleto {
void Inicializa();
}
#endif

namespace {

// Tells apart the folders of tests run in one process; the process number in the name tells apart
// processes.
std::atomic<int> counter{0};

}  // namespace

void BoletoTest::SetUp() {
  // The application object is made once and outlives the test, since TearDown does not free it.
  if (!Application) ui::Initialize();
  slipengine::RegistraBancos();
  dir = std::filesystem::temp_directory_path() /
        ("norva-boleto-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  // a folder left by an earlier process of the same number would hold its files
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  oracle::OpenOptions options;
  options.clock = std::make_shared<oracle::ServerClock>();
  banco = oracle::test::TestDatabase((dir / "norva.db").string(), NORVA_DEMO_DIR);
  session = oracle::OpenSession(banco, options);
  // Against a server database the demo files are not loaded from here.
  if (!oracle::test::OnServer()) LoadDemoFiles(*session, NORVA_DEMO_DIR);
  Exec("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(1); END;");
  DataModule_Library = TDataModule::Create<TDataModule_Library>(nullptr);
  // The data module gets a bare pointer while the fixture keeps ownership, so the session must
  // outlive the module.
  DataModule_Library->Database1->SetHandle(session.get());
  user = std::make_unique<ui::ScriptedUser>(transcript);
  setenv("NORVA_SHELL_RECORD", (dir / "shell.log").string().c_str(), 1);
  report::Spool::SetFolder((dir / "spool").string());
  form = TCustomForm::Create<TF_eDocImpressaoBoleto>(Application);
  F_eDocImpressaoBoleto = form;
}

void BoletoTest::TearDown() {
  // Puts back default services, so those installed by IniciaManager do not reach the next test.
  ServicosBoleto() = TServicosBoleto();
  if (F_eDoc) {
    F_eDoc->Free();
    // Nulling the global matters as much as the free: EnviaRomaneio makes a new manager only when
    // it is null.
    F_eDoc = nullptr;
  }
  F_eDocImpressaoBoleto = nullptr;
  if (form) form->Free();
  user.reset();
  report::Spool::SetFolder("");
  unsetenv("NORVA_SHELL_RECORD");
  if (DataModule_Library) DataModule_Library->Free();
  DataModule_Library = nullptr;
  // Comes after the forms and the data module are freed, as they work through this session.
  session.reset();
  manager.reset();
  // Last, once the session on the database file in this folder has been closed.
  std::filesystem::remove_all(dir);
}

void BoletoTest::IniciaManager() {
  manager_edoc::Options o;
  o.accounts.push_back({"44555666000181", "SERRAAZUL", "norva", "demo-serra-azul", "|", "2", ""});
  manager = std::make_unique<manager_edoc::ManagerServer>(o);
  Exec("UPDATE NORVA_NFE.PARAMETROS SET EDOC_PORTA = " + std::to_string(manager->start()));
#ifdef NORVA_BOLETO_UNIDADES_MODULO
  bool achou = false;
  for (const TUnidadeModulo& u : UnidadesModulo())
    if (std::string(u.Nome) == "U_ServicosBoletoEDoc" && u.Inicializacao) {
      u.Inicializacao();
      achou = true;
    }
  // A failed ASSERT leaves only this function; the calling SetUp or test carries on.
  ASSERT_TRUE(achou) << "the unit U_ServicosBoletoEDoc is not in the module's load sequence";
#else
  servicos_boleto::Inicializa();
#endif
}

std::string BoletoTest::EnviaRomaneio(int romaneio, const std::vector<std::string>& passos) {
  if (!F_eDoc) F_eDoc = TCustomForm::Create<TF_eDoc>(Application);
  // Key 14 carries the load's number. It is emptied first so that loads from an earlier call are
  // not opened too.
  LimpaClausulaIn(14);
  InsereClausulaIn(14, Variant(romaneio));
  std::string log;
  user->QueueAction([] { F_eDoc->gerenciarRomaneio(); }, "gerenciarRomaneio");
  user->Queue("click F_eDoc.btnEnvia");
  for (const std::string& p : passos) user->Queue(p);
  // The log is read while the manager is still open, before the queued close. Capturing the local
  // by reference works because RodaUsuario plays the queue before this method returns.
  user->QueueAction([&log] { log = F_eDoc->RichProgresso->Lines()->Text(); }, "log");
  user->Queue("close F_eDoc");
  RodaUsuario();
  return log;
}

void BoletoTest::RodaUsuario() {
  try {
    user->Run();
  } catch (...) {
    // The transcript is recorded as a failure first, then the exception goes on, so the test stops
    // with both.
    ADD_FAILURE() << transcript.str();
    throw;
  }
}

void BoletoTest::Exec(const std::string& sql) { session->Execute(sql); }

std::string BoletoTest::Scalar(const std::string& sql) {
  auto cursor = session->Execute(sql);
  // No cursor, no row and a null value all come back as an empty string, so a test cannot tell
  // them apart by the result.
  if (!cursor || !cursor->Next()) return {};
  return cursor->Get(0).IsNull() ? std::string() : cursor->Get(0).text;
}

TQuery* BoletoTest::Seleciona(std::initializer_list<int> notas, int opcao) {
  LimpaClausulaIn(9);
  for (int n : notas) InsereClausulaIn(9, Variant(n));
  TQuery* q = form->Q_Impressao_Boleto_Laser;
  q->Close();
  // Starts from the form's original text each time; otherwise the ORDER BY added below would pile
  // up over repeated calls.
  q->SQL().SetText(form->sql_boleto_laser);
  AtivaCriteriosSQL(q, {"CRITERIO-00", "CRITERIO-01"}, false);
  // Order matters: the call above passes false for both criteria, and this one then passes true
  // for CRITERIO-01 alone.
  AtivaCriteriosSQL(q, {"CRITERIO-01"}, true);
  q->SQL().Add(" ORDER BY t.nota_saida, t.sequencial_titulo_receber ");
  q->ParamByName("DATA_BASE")->SetAsDateTime(EncodeDate(2026, 12, 17));
  q->ParamByName("OPCAO_VALOR")->SetAsInteger(opcao);
  q->Open();
  for (TQuery* p : {form->Q_Parametros, form->Q_ParametrosFinanceiro}) {
    p->Close();
    // Company 1 goes in by position, so it must be the first parameter of both queries.
    p->Params().Items(0)->SetAsFloat(1);
    p->Open();
  }
  form->Q_DadosCedente->Close();
  form->Q_DadosCedente->ParamByName("EMPRESA")->SetAsFloat(1);
  form->Q_DadosCedente->Open();
  return q;
}

TbolTitulo& BoletoTest::Preenche(const std::string& numero, int opcao) {
  // Set before PreencherBoleto, which takes no slip number as an argument.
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
  // The command goes through the shell, and only its standard output is piped back; its exit
  // status is dropped at pclose.
  FILE* p = popen(command.c_str(), "r");
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
  pclose(p);
  return out;
}
