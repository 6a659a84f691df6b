#pragma once
// The module's screens on a database file of their own for a benchmark: the demo rows loaded
// (then what the benchmark adds), the data module on the session, the search dialog, a scripted
// user and the list screen shown.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "framework/C_PesquisaGlobal5.h"
#include "db/DBDatabase.h"
#include "oracle/Database.h"
#include "ui/Forms.h"
#include "ui/ScriptedUser.h"
#include "host/U_Datamodule_Library.h"
#include "mdfe/U_MDFe.h"
#include "tests/support/DemoFiles.h"

inline void CarregaDemoBench(oracle::Session& s) { LoadDemoFiles(s, NORVA_DEMO_DIR); }

struct AmbienteTelaBench {
  std::filesystem::path pasta;
  std::unique_ptr<oracle::Session> sessao;
  std::ostringstream saida;
  std::unique_ptr<ui::ScriptedUser> user;

  AmbienteTelaBench(std::filesystem::path Pasta, const std::function<void(oracle::Session&)>& Prepara)
      : pasta(std::move(Pasta)) {
    std::filesystem::remove_all(pasta);
    std::filesystem::create_directories(pasta);
    ui::Initialize();
    sessao = oracle::OpenSession((pasta / "norva.db").string());
    Prepara(*sessao);
    sessao->Execute("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(1); END;");
    DataModule_Library = TDataModule::Create<TDataModule_Library>(nullptr);
    DataModule_Library->Database1->SetHandle(sessao.get());
    F_PesquisaGlobal5 = TCustomForm::Create<TF_PesquisaGlobal5>(nullptr);
    user = std::make_unique<ui::ScriptedUser>(saida);
    F_MDFe = TCustomForm::Create<TF_MDFe>(Application);
    F_MDFe->Show();
  }
  ~AmbienteTelaBench() {
    TF_MDFe* t = F_MDFe;
    F_MDFe = nullptr;
    t->Free();
    user.reset();
    F_PesquisaGlobal5->Free();
    DataModule_Library->Free();
    sessao.reset();
    std::filesystem::remove_all(pasta);
  }
};
