/*
 * Gives each test its own folder, database file, session, data module and scripted user, and takes
 * them down again. SetUp goes from the folder up to the user, since each step needs the one
 * before; TearDown goes the other way. The session is owned here and only lent to the module's
 * connection.
 */
#include "HostFixture.h"

#include <unistd.h>

#include <atomic>

#include "tests/support/TestDatabase.h"
#include "ui/Forms.h"

namespace {
// Together with the process number it keeps folders apart, both between tests and between test
// programs running at once.
std::atomic<int> counter{0};
}

oracle::OpenOptions OwnClock() {
  oracle::OpenOptions options;
  options.clock = std::make_shared<oracle::ServerClock>();
  return options;
}

void HostDatabaseTest::SetUpTestSuite() {
  if (!Application) ui::Initialize();
}

void HostDatabaseTest::SetUp() {
  dir = std::filesystem::temp_directory_path() /
        ("norva-host-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  // a folder left by an earlier process of the same number would hold its files
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  banco = oracle::test::TestDatabase((dir / "norva.db").string());
  session = oracle::OpenSession(banco, OwnClock());
  session->SetTrace([this](const std::string& sql) { trace.push_back(sql); });
  modulo = TDataModule::Create<TDataModule_Library>(nullptr);
  DataModule_Library = modulo;
  database = modulo->Database1;
  database->SetHandle(session.get());
  user = std::make_unique<ui::ScriptedUser>(transcript);
  // Drops whatever the setup itself ran, so a test sees only its own statements.
  trace.clear();
}

void HostDatabaseTest::TearDown() {
  user.reset();
  DataModule_Library = nullptr;
  // The connection holds a plain pointer to the session, so the module has to go before the
  // session does.
  if (modulo) modulo->Free();
  session.reset();
  std::filesystem::remove_all(dir);
}

std::unique_ptr<oracle::Session> HostDatabaseTest::OpenOther() {
  return oracle::OpenSession(banco, OwnClock());
}

void HostDatabaseTest::Exec(const std::string& sql) { session->Execute(sql); }

std::string HostDatabaseTest::Scalar(const std::string& sql) { return Scalar(*session, sql); }

std::string HostDatabaseTest::Scalar(oracle::Session& s, const std::string& sql) {
  auto cursor = s.Execute(sql);
  if (!cursor || !cursor->Next()) return {};
  return cursor->Get(0).IsNull() ? std::string() : cursor->Get(0).text;
}

std::vector<std::string> HostDatabaseTest::TakeTrace() {
  std::vector<std::string> out;
  out.swap(trace);
  return out;
}
