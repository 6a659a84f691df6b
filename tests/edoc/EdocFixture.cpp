/*
 * Gives each test its own folder, database, loopback document server and scripted user, and takes
 * them down in the reverse order. The fixture owns the session and the data module only borrows
 * it, so the screen's queries see what Exec writes. CriaTela has to come before the helpers that
 * touch the screen, while Configura creates the screen when there is none. QueueAcao only queues:
 * nothing runs until the test calls user->Run(), and the result may be read only after that.
 */
#include "EdocFixture.h"
#include "edoc/U_eDoc_NFe.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>

#include "db/DBDatabase.h"
#include "ui/Backend.h"
#include "ui/Forms.h"
#include "host/U_Datamodule_Library.h"
#include "tests/support/DemoFiles.h"
#include "tests/support/TestDatabase.h"

namespace {

std::atomic<int> counter{0};

// The NF-e tab's invoice: the demo's standalone invoice of company 1, authorised.
constexpr int kNotaAvulsa = 5301;

}  // namespace

void EdocTest::SetUp() {
  // The application object outlives a test: the first SetUp of the process makes it and later ones
  // reuse it.
  if (!Application) ui::Initialize();
  dir = std::filesystem::temp_directory_path() /
        ("norva-edoc-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  // a folder left by an earlier process of the same number would hold its files
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  temporarios.emplace(dir / "tmp");
  // a server database's settings are read from the test's folder, as a file's from beside it
  oracle::SetServerSettingsFolder(dir.string());
  oracle::OpenOptions options;
  options.clock = std::make_shared<oracle::ServerClock>();
  banco = oracle::test::TestDatabase((dir / "norva.db").string(), NORVA_DEMO_DIR);
  session = oracle::OpenSession(banco, options);
  if (!oracle::test::OnServer()) LoadDemoFiles(*session, NORVA_DEMO_DIR);

  manager_edoc::Options o;
  o.accounts.push_back({kCnpjEmpresa1, "SERRAAZUL", "norva", kSenhaDemo, "|", "2", ""});
  o.accounts.push_back({"77888999000181", "SERRAAZUL", "norva", kSenhaDemo, "|", "2", ""});
  server = std::make_unique<manager_edoc::ManagerServer>(o);
  port = server->start();
  // The port is known only once the server has started, and it must be in the table before the
  // screen reads its parameters. Without a WHERE, the update points all companies at this server.
  Exec("UPDATE NORVA_NFE.PARAMETROS SET EDOC_PORTA = " + std::to_string(port));
  Exec("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(1); END;");
  DataModule_Library = TDataModule::Create<TDataModule_Library>(nullptr);
  // Only the raw pointer is lent, so the session must outlive the data module; TearDown releases
  // them in that order.
  DataModule_Library->Database1->SetHandle(session.get());
  user = std::make_unique<ui::ScriptedUser>(transcript);
}

void EdocTest::TearDown() {
  if (tela) {
    tela->Free();
    tela = nullptr;
  }
  F_eDoc = nullptr;
  user.reset();
  // Tested because googletest also calls TearDown after a SetUp that failed half way, when there
  // may be no data module yet.
  if (DataModule_Library) DataModule_Library->Free();
  DataModule_Library = nullptr;
  server.reset();
  session.reset();
  oracle::SetServerSettingsFolder("");
  temporarios.reset();
  std::filesystem::remove_all(dir);
}

void EdocTest::CriaTela(bool consultasDaTela) {
  F_eDoc = TCustomForm::Create<TF_eDoc>(Application);
  tela = F_eDoc;
  tela->NFe->Q_NFe->ParamByName("id_nota_fiscal")->SetAsInteger(kNotaAvulsa);
  if (consultasDaTela) return;
  // The MDF-e and CT-e tabs run their own statements over demo rows of company 1 (emitter
  // 44555666000181): the released manifests 102 and 103, and CT-e 201 in typing.
  Entrega({2, 3});
  EntregaCTe({1101});
}

void EdocTest::Configura(TTabSheet* aba) {
  if (!tela) CriaTela();
  for (int i = 0; i < tela->PageControl1->PageCount(); ++i)
    tela->PageControl1->Pages(i)->SetTabVisible(tela->PageControl1->Pages(i) == aba);
  tela->PageControl1->SetActivePage(aba);
  // The dataset is asked for after the page is activated, since it is that of the active tab.
  // Reopening it reads the ids listed since the last opening.
  TQuery* q = tela->datasetAbaAtiva(nullptr);
  q->Close();
  q->Open();
  tela->Nucleo->configurarParametrosEDoc(Null());
}

void EdocTest::Entrega(std::initializer_list<int> ids) {
  Exec("DELETE FROM NORVA.CLAUSULA_IN WHERE CHAVE = 16");
  for (int id : ids) Exec("INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (16, " + std::to_string(id) + ")");
}

void EdocTest::EntregaCTe(std::initializer_list<int> ids) {
  Exec("DELETE FROM NORVA.CLAUSULA_IN WHERE CHAVE = 15");
  for (int id : ids) Exec("INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (15, " + std::to_string(id) + ")");
}

void EdocTest::Mostra() {
  tela->Show();
  user->Run();
}

void EdocTest::ConexaoPelosParametrosDoHost() {
  // The unnamed stream is destroyed at the end of this statement, so the file is complete before
  // the settings folder is set.
  std::ofstream(dir / "norva-server.conf") << "role_password=TESTROLEPASSWORD0123456789ABC\n";
  oracle::SetServerSettingsFolder(dir.string());  // where a server database's settings are read
  TStringList params;
  params.Add("SERVER NAME=" + banco);
  params.Add("USER NAME=NORVA");
  params.Add("PASSWORD=norva");
  params.Add("DEFAULT COMPANY=1");
  // The session is detached while the parameters change and then put back, so the test keeps its
  // session and connections opened later find the new parameters.
  DataModule_Library->Database1->SetHandle(nullptr);
  DataModule_Library->Database1->SetParams(params);
  DataModule_Library->Database1->SetHandle(session.get());
}

void EdocTest::Exec(const std::string& sql) { session->Execute(sql); }

std::string EdocTest::Scalar(const std::string& sql) {
  auto cursor = session->Execute(sql);
  // No row and a NULL both come back as an empty string, so a test that must tell them apart has
  // to count rows.
  if (!cursor || !cursor->Next()) return {};
  return cursor->Get(0).IsNull() ? std::string() : cursor->Get(0).text;
}

bool EdocTest::Shown(const std::string& text) const {
  // The transcript writes each line break as "\n".
  const std::string escrito = ui::EscapeLineBreaks(text);
  for (const std::string& m : user->Messages())
    if (m.find(escrito) != std::string::npos) return true;
  return false;
}

std::vector<std::string> EdocTest::Log() const { return LogDe(tela->RichProgresso); }

std::vector<std::string> EdocTest::LogDe(TRichEdit* caixa) {
  std::vector<std::string> lines;
  TStrings* l = caixa->Lines();
  for (int i = 0; i < l->Count(); ++i) {
    ui::LineAttributes a = caixa->LineAttributes(i);
    std::string cor = a.color == clRed ? "red" : a.color == clGreen ? "green" : a.color == clBlack ? "black" : "other";
    if (a.style & fsBold) cor += "+bold";
    lines.push_back(cor + ": " + (*l)[i]);
  }
  return lines;
}

void EdocTest::QueueAcao(const std::function<void()>& acao, ResultadoAcao& r) {
  user->QueueAction(
      [this, acao, &r] {
        try {
          acao();
        } catch (const std::exception& e) {
          r.erro = e.what();
        }
        // Read after the catch, so a failed action also shows whether it left a transaction open.
        // `r` is held by reference and must live until the queue has run.
        r.emTransacao = DataModule_Library->Database1->InTransaction();
        r.log = Log();
      },
      "acao");
}

void EdocTest::AddScenario(manager_edoc::Action action, int ms, const std::string& text) {
  manager_edoc::Scenario s;
  s.action = action;
  s.ms = ms;
  s.text = text;
  server->add_scenario(s);
}

void EdocTest::RodaModal(TCustomForm* form, const std::string& script, std::function<void()> antes, bool fecha) {
  // The steps are queued before ShowModal, because control stays in the form while it shows.
  user->QueueScript(script);
  if (antes) user->QueueAction(antes, "look at the form");
  if (fecha) user->QueueScript("close " + form->Name() + "\n");
  try {
    form->ShowModal();
    user->Run();
  } catch (...) {
    ADD_FAILURE() << transcript.str();
    throw;
  }
}
