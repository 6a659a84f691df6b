/*
 * Builds the surroundings of an integration test in dependency order: folder and settings file,
 * database and session, data module on that session, then the webhooks server, whose address is
 * written into the database. TearDown detaches the data module before the session closes and
 * deletes the folder last. The SQL helpers run on the very session the data module uses, so a test
 * and the module work within the same connection.
 */
#include "IntegracoesFixture.h"

#include <unistd.h>

#include <atomic>
#include <fstream>

#include "tests/support/DemoFiles.h"
#include "tests/support/TestDatabase.h"
#include "ui/Forms.h"
#include "host/U_Datamodule_Library.h"

namespace {
std::atomic<int> counter{0};
constexpr const char* kSenhaRole = "TESTROLEPASSWORD0123456789ABC";
}  // namespace

std::filesystem::path PastaIntegracoes(const std::string& nome) {
  // The process id separates test programs running at once and the counter separates calls within
  // one, as in norva-tls-4321-0 and then norva-tls-4321-1. Process ids get reused, hence the
  // removal of any leftover folder first.
  auto d = std::filesystem::temp_directory_path() /
           ("norva-" + nome + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(d);
  std::filesystem::create_directories(d);
  return d;
}

void IntegracoesTest::SetUp() {
  // Application outlives a single test, so only the first SetUp in the process initialises it.
  if (!Application) ui::Initialize();
  unsetenv("NORVA_ROLE_PASSWORD");
  dir = PastaIntegracoes("integracoes");
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // database is opened.
  std::ofstream(dir / "norva-server.conf") << "role_password=" << kSenhaRole << "\n";
  oracle::SetServerSettingsFolder(dir.string());  // where a server database's settings are read
  banco = oracle::test::TestDatabase((dir / "norva.db").string(), NORVA_DEMO_DIR);
  const std::string& path = banco;
  session = oracle::OpenSession(path, oracle::OpenOptions{});
  if (!oracle::test::OnServer()) LoadDemoFiles(*session, NORVA_DEMO_DIR);
  DataModule_Library = TDataModule::Create<TDataModule_Library>(nullptr);
  TStringList params;
  params.Add("SERVER NAME=" + path);
  params.Add("USER NAME=NORVA");
  params.Add("PASSWORD=norva");
  params.Add("DEFAULT COMPANY=1");
  DataModule_Library->Database1->SetParams(params);
  // The data module gets a plain pointer; the fixture's unique_ptr keeps ownership, which is why
  // TearDown clears the handle before resetting the session.
  DataModule_Library->Database1->SetHandle(session.get());

  webhooks::Options options;
  options.server.accounts = {{kUsuarioWebhooks, kSenhaWebhooks, ""}};
  options.server.log_file = (dir / "webhooks.log").string();
  server = webhooks::make_server(options);
  server->start();
  // Comes after start() so that the address written is that of the running server.
  Exec("UPDATE NORVA_MAT.INTEGRACAO_API SET URL = '" + server->base_url() + "/api/' WHERE ID_INTEGRACAO_API = 96");
}

void IntegracoesTest::TearDown() {
  oracle::SetServerSettingsFolder("");
  server.reset();
  // TearDown also runs when SetUp failed partway, so the data module may not exist yet.
  if (DataModule_Library) {
    DataModule_Library->Database1->SetHandle(nullptr);
    DataModule_Library->Free();
    DataModule_Library = nullptr;
  }
  session.reset();
  std::filesystem::remove_all(dir);
}

void IntegracoesTest::Exec(const std::string& sql) { session->Execute(sql); }

std::string IntegracoesTest::Scalar(const std::string& sql) {
  auto cursor = session->Execute(sql);
  // A statement without a cursor, an empty result and a Null all look alike here; Rows tells them
  // apart, giving no entry or "<null>".
  if (!cursor || !cursor->Next()) return {};
  return cursor->Get(0).IsNull() ? std::string() : cursor->Get(0).text;
}

std::vector<std::string> IntegracoesTest::Rows(const std::string& sql) {
  std::vector<std::string> rows;
  auto cursor = session->Execute(sql);
  while (cursor && cursor->Next()) {
    std::string row;
    for (size_t i = 0; i < cursor->Columns().size(); ++i) {
      if (i) row += " | ";
      row += cursor->Get(i).IsNull() ? std::string("<null>") : cursor->Get(i).text;
    }
    rows.push_back(row);
  }
  return rows;
}

// The operation is fixed, so replies scripted here apply to "reclassificacao" alone.
void IntegracoesTest::Script(int status, const std::string& body, int times, bool drop, int delay_ms) {
  standin::Script s;
  s.operation = "reclassificacao";
  s.status = status;
  s.body = body;
  s.times = times;
  s.drop = drop;
  s.delay_ms = delay_ms;
  server->script(s);
}
