/*
 * Gives a test its own folder, database session, data module, search dialog and scripted user,
 * then takes them down again. SetUp opens the session before the data module adopts it, and
 * TearDown goes the other way, forms first and the folder last. AbreLista puts the list on screen;
 * Listados, Shown and Scalar read back what the grid, the message boxes and the database hold.
 */
#include "MDFeFixture.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>

#include "framework/C_PesquisaGlobal5.h"
#include "db/DBDatabase.h"
#include "ui/Forms.h"
#include "host/U_Datamodule_Library.h"
#include "tests/support/TestDatabase.h"

namespace {

// The process number in the folder name keeps parallel runs apart, this count the tests of one
// process: norva-mdfe-4321-0, then norva-mdfe-4321-1.
std::atomic<int> counter{0};

}  // namespace

void MDFeTest::SetUp() {
  if (!Application) ui::Initialize();
  dir = std::filesystem::temp_directory_path() /
        ("norva-mdfe-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  // a folder left by an earlier process of the same number would hold its files
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  temporarios.emplace(dir / "tmp");
  oracle::OpenOptions options;
  options.clock = std::make_shared<oracle::ServerClock>();
  session = oracle::test::OpenTestDatabase((dir / "norva.db").string(), options, NORVA_DEMO_DIR);
  Exec("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(1); END;");
  DataModule_Library = TDataModule::Create<TDataModule_Library>(nullptr);
  // Only a bare pointer is handed over. The fixture owns the session, so TearDown must free the
  // data module before it resets the session.
  DataModule_Library->Database1->SetHandle(session.get());
  F_PesquisaGlobal5 = TCustomForm::Create<TF_PesquisaGlobal5>(nullptr);
  user = std::make_unique<ui::ScriptedUser>(transcript);
}

void MDFeTest::TearDown() {
  if (F_MDFe) {
    TF_MDFe* t = F_MDFe;
    F_MDFe = nullptr;
    t->Free();
  }
  user.reset();
  if (F_PesquisaGlobal5) F_PesquisaGlobal5->Free();
  F_PesquisaGlobal5 = nullptr;
  if (DataModule_Library) DataModule_Library->Free();
  DataModule_Library = nullptr;
  session.reset();
  temporarios.reset();
  std::filesystem::remove_all(dir);
}

void MDFeTest::AbreLista() {
  F_MDFe = TCustomForm::Create<TF_MDFe>(Application);
  tela = F_MDFe;
  tela->Show();
  user->Run();
}

void MDFeTest::Exec(const std::string& sql) { session->Execute(sql); }

std::string MDFeTest::Scalar(const std::string& sql) {
  auto cursor = session->Execute(sql);
  if (!cursor || !cursor->Next()) return {};
  return cursor->Get(0).IsNull() ? std::string() : cursor->Get(0).text;
}

std::vector<int> MDFeTest::Listados() {
  std::vector<int> ids;
  auto* view = tela->grdMDFeDBTableView1;
  // std::stoi throws on a row whose key cell is blank, so such a row fails the test instead of
  // being skipped.
  for (int i = 0; i < view->ViewData()->RowCount(); ++i)
    ids.push_back(std::stoi(view->ViewData()->Rows(i)->DisplayTexts(tela->DBTVChave->Index())));
  return ids;
}

bool MDFeTest::Shown(const std::string& text) const {
  for (const std::string& m : user->Messages())
    if (m.find(text) != std::string::npos) return true;
  return false;
}
