// The library's entry points called in-process, where the module-wide objects can be looked at.
#include <gtest/gtest.h>

#include <cstdint>

#include "framework/C_PesquisaGlobal.h"
#include "framework/C_PesquisaGlobal2.h"
#include "framework/C_PesquisaGlobal5.h"
#include "tests/host/HostFixture.h"
#include "tests/support/TestDatabase.h"
#include "host/U_Datamodule_Library.h"
#include "framework/U_Erro.h"
#include "mdfe/U_MDFe.h"

extern "C" void DORude(std::int32_t, oracle::ISession* Handle, std::int32_t);
extern "C" void Ex_F_MDFe(std::int32_t, bool Modal);
extern "C" void LibExit();

namespace {

class Biblioteca : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("norva-lib-" + std::to_string(getpid()));
    // a folder left by an earlier process of the same number would hold its files
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    session = oracle::OpenSession(oracle::test::TestDatabase((dir / "norva.db").string()), OwnClock());
    user = std::make_unique<ui::ScriptedUser>(transcript);
    FormatSettings.ShortDateFormat = "d/m/yy";
  }
  void TearDown() override {
    user.reset();
    session.reset();
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path dir;
  std::unique_ptr<oracle::Session> session;
  std::ostringstream transcript;
  std::unique_ptr<ui::ScriptedUser> user;
};

bool Alive(TComponent* c) {
  for (TCustomForm* f : Application->Forms())
    if (f == c) return true;
  return false;
}

}  // namespace

// One test: the library loads once per process, as in the host.
TEST_F(Biblioteca, LoadHandOverScreensAndExit) {
  session->Execute("INSERT INTO NORVA.NORVA_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('*BDE*LANGUAGE', '3', 1)");
  session->Execute("INSERT INTO NORVA.NORVA_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('*BDE*SERVER NAME', 'norva', 2)");
  DORude(0, session.get(), 0);

  // The main block: the module-wide objects, owned by the application, and the date format.
  ASSERT_NE(F_PesquisaGlobal5, nullptr);
  ASSERT_NE(F_PesquisaGlobal2, nullptr);
  ASSERT_NE(F_PesquisaGlobal, nullptr);
  ASSERT_NE(F_Erro, nullptr);
  ASSERT_NE(DataModule_Library, nullptr);
  for (TComponent* c : std::initializer_list<TComponent*>{F_PesquisaGlobal5, F_PesquisaGlobal2, F_PesquisaGlobal,
                                                         F_Erro, DataModule_Library})
    EXPECT_EQ(c->Owner(), Application);
  const auto& forms = Application->Forms();
  ASSERT_EQ(forms.size(), 4u);
  EXPECT_EQ(forms[0], F_PesquisaGlobal5);
  EXPECT_EQ(forms[1], F_PesquisaGlobal2);
  EXPECT_EQ(forms[2], F_PesquisaGlobal);
  EXPECT_EQ(forms[3], F_Erro);
  EXPECT_EQ(FormatSettings.ShortDateFormat, "dd/mm/yyyy");

  // The hand-over: the host's session adopted with the host's parameters, the language, the handler.
  TDatabase* banco = DataModule_Library->Database1;
  EXPECT_EQ(banco->Handle(), session.get());
  EXPECT_EQ(banco->Params().Text(), "LANGUAGE=3\r\nSERVER NAME=norva\r\n");
  EXPECT_EQ(DataModule_Library->siLangDispatcher_Main->ActiveLanguage(), 3);
  EXPECT_TRUE(static_cast<bool>(Application->OnException));

  // A second hand-over without rows: empty parameters, Portuguese, the same session.
  DORude(0, session.get(), 0);
  EXPECT_EQ(banco->Params().Count(), 0);
  EXPECT_EQ(DataModule_Library->siLangDispatcher_Main->ActiveLanguage(), 1);
  EXPECT_EQ(banco->Handle(), session.get());

  // The language of each hand-over; rows in N_VALUE order, the first of a name wins.
  struct Idioma {
    std::vector<std::pair<std::string, int>> linhas;  // C_VALUE, N_VALUE of "*BDE*LANGUAGE" rows
    int idioma;
  } idiomas[] = {
      {{{"3", 1}}, 3}, {{{"2", 1}}, 2},          {{{"x", 1}}, 1}, {{}, 1},
      {{{"", 1}}, 1},  {{{"2", 9}, {"3", 4}}, 3}, {{{"3", 9}, {"2", 4}}, 2},
  };
  for (const auto& caso : idiomas) {
    for (const auto& [valor, ordem] : caso.linhas) {
      std::vector<oracle::Bind> binds{{"V", oracle::Value::FromText(valor)}, {"N", oracle::Value::FromInteger(ordem)}};
      session->Execute("INSERT INTO NORVA.NORVA_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('*BDE*LANGUAGE', :V, :N)", binds);
    }
    DORude(0, session.get(), 0);
    EXPECT_EQ(DataModule_Library->siLangDispatcher_Main->ActiveLanguage(), caso.idioma)
        << (caso.linhas.empty() ? std::string("no row") : caso.linhas.front().first);
  }

  // Modal: shown and freed; F_MDFe no longer refers to it.
  user->Queue("close F_MDFe");
  Ex_F_MDFe(0, true);
  EXPECT_EQ(F_MDFe, nullptr);
  EXPECT_FALSE(user->Pending());

  // Modeless, twice: F_MDFe refers to the newest; both stay after LibExit.
  Ex_F_MDFe(0, false);
  TF_MDFe* primeira = F_MDFe;
  Ex_F_MDFe(0, false);
  TF_MDFe* segunda = F_MDFe;
  EXPECT_NE(primeira, segunda);
  EXPECT_TRUE(segunda->Visible());

  LibExit();
  EXPECT_EQ(F_PesquisaGlobal5, nullptr);
  EXPECT_EQ(F_PesquisaGlobal2, nullptr);
  EXPECT_EQ(F_PesquisaGlobal, nullptr);
  EXPECT_EQ(F_Erro, nullptr);
  EXPECT_EQ(DataModule_Library, nullptr);
  EXPECT_FALSE(static_cast<bool>(Application->OnException));
  EXPECT_TRUE(Alive(primeira));
  EXPECT_TRUE(Alive(segunda));
  // The host's session was only lent: it stays open.
  EXPECT_TRUE(session->Connected());
}
