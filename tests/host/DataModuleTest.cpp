/*
 * Checks the library's data module: its components, the parameters handed over through a session
 * table, the session's company, the optional translation file and the first connection. The
 * fixture's tests share a module that is already connected. The last two groups create their own,
 * because the translation file is looked for on creation and the connection settings are used when
 * the first query connects.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <unistd.h>

#include "db/DBTables.h"
#include "HostFixture.h"
#include "host/U_Datamodule_Library.h"
#include "host/U_RotinasGlobais.h"

namespace {

class DataModule : public HostDatabaseTest {
 protected:
  // An empty value is stored as NULL, and the number sets the position in which the row is read
  // back.
  void Row(const std::string& name, const std::string& value, int order) {
    Exec("INSERT INTO NORVA.NORVA_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('" + name + "', " +
         (value.empty() ? std::string("NULL") : "'" + value + "'") + ", " + std::to_string(order) + ")");
  }
};

}  // namespace

TEST_F(DataModule, ComponentsAsTheModuleExpectsThem) {
  EXPECT_EQ(modulo->Database1->DatabaseName(), "Data_Base");
  EXPECT_EQ(modulo->Database1->DriverName(), "ORACLE");
  EXPECT_FALSE(modulo->Database1->LoginPrompt());
  EXPECT_EQ(modulo->siLangDispatcher_Main->ActiveLanguage(), 1);
  EXPECT_FALSE(modulo->cxLocalizer->Active());
  // Both lookups use a different case from the real name and must still find the component.
  EXPECT_EQ(modulo->FindComponent("database1"), modulo->Database1);
  EXPECT_EQ(TDatabase::FindDatabase("DATA_BASE"), modulo->Database1);

  for (int i = 1; i <= 23; ++i) {
    auto* estilo = dynamic_cast<TcxStyle*>(modulo->Main_StyleRepository->FindComponent("cxStyle" + std::to_string(i)));
    // The cast gives null for a missing style as well as for one of another class, and the
    // assertion stops before it is used.
    ASSERT_NE(estilo, nullptr) << i;
    EXPECT_EQ(estilo->Font()->Name(), "Tahoma");
    EXPECT_EQ(estilo->Font()->Size(), 8);
  }
  for (TcxGridTableViewStyleSheet* folha : {modulo->Default, modulo->Default2}) {
    EXPECT_EQ(folha->Caption(), "Windows Standard");
    for (const char* papel : {"Content", "ContentEven", "ContentOdd", "Selection", "Inactive", "Footer", "Group",
                              "GroupByBox", "Header", "Indicator", "Preview"})
      EXPECT_NE(folha->Styles()->Style(papel), nullptr) << folha->Name() << " " << papel;
  }
  // The band header is what separates the two style sheets; the roles in the loop are set in both.
  EXPECT_EQ(modulo->Default->Styles()->Style("BandHeader"), nullptr);
  EXPECT_NE(modulo->Default2->Styles()->Style("BandHeader"), nullptr);
}

TEST_F(DataModule, TransparentImageListsOfTheirPictureSizes) {
  struct Caso {
    const char* nome;
    TImageList* lista;
    int largura, altura;
  };
  const Caso casos[] = {
      {"imageListVeiculos", modulo->imageListVeiculos, 256, 150},
      {"ImageListCheckListVeiculos", modulo->ImageListCheckListVeiculos, 256, 150},
      {"ImageListPneus", modulo->ImageListPneus, 48, 70},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    ASSERT_NE(caso.lista, nullptr);
    EXPECT_EQ(modulo->FindComponent(caso.nome), caso.lista);
    EXPECT_EQ(caso.lista->ClassName(), "TImageList");
    EXPECT_EQ(caso.lista->Width(), caso.largura);
    EXPECT_EQ(caso.lista->Height(), caso.altura);
    EXPECT_TRUE(caso.lista->Masked());
  }
}

TEST_F(DataModule, HandOverReadsPrefixedRowsInOrderAndDeletesOnlyThem) {
  Row("*BDE*SERVER NAME", "norva", 3);
  Row("*BDE*USER NAME", "X", 1);
  Row("*BDE*USER NAME", "Y", 5);
  Row("*BDE*PASSWORD", "", 2);
  // The prefix stands in the middle of this name, so the row must stay. Its order 0 would put it
  // first if it were matched by mistake.
  Row("OUTRA*BDE*", "fica", 0);
  Row("LANGUAGE", "3", 4);
  const std::string linhas = modulo->LeParametrosSessao();
  // Sorted by number and stripped of the prefix: 1, 2, 3 and 5. The null password gives an empty
  // value, and no line break follows the last entry.
  EXPECT_EQ(linhas, "USER NAME=X\r\nPASSWORD=\r\nSERVER NAME=norva\r\nUSER NAME=Y");
  TStringList params;
  params.SetText(linhas);
  EXPECT_EQ(params.Values("USER NAME"), "X");  // the first entry of a name is the one read
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA.NORVA_SESSION WHERE NAME LIKE '*BDE*%'"), "0");
  // The two rows left are the ones whose names do not begin with the prefix.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA.NORVA_SESSION"), "2");
  EXPECT_EQ(modulo->LeParametrosSessao(), "");
}

TEST_F(DataModule, SetEmpresaSetsTheServerSessionCompany) {
  modulo->SetEmpresa(7);
  EXPECT_EQ(RetornaEmpresa().AsInteger(), 7);
}

TEST(DataModuleLocalizer, TranslationFileBesideTheHostProgramIsLoadedWhenPresent) {
  if (!Application) ui::Initialize();
  const std::string arquivo = PastaProgramaHost() + "traducaodevexpress.ini";
  // The file sits beside the program and not in a temporary folder, so one from an earlier run
  // would be loaded here. It is removed again at the end for the same reason.
  std::remove(arquivo.c_str());
  {
    auto* dm = TDataModule::Create<TDataModule_Library>(nullptr);
    EXPECT_FALSE(dm->cxLocalizer->Active());
    EXPECT_EQ(dm->cxLocalizer->LanguageCount(), 0);
    dm->Free();
  }
  // The name is written in Windows-1252, where \xEA is "ê", and must come back converted for the
  // comparison below.
  std::ofstream(arquivo, std::ios::binary) << "[Portugu\xEAs (Brasil)]\r\nsGridGroupByBox=Arraste aqui\r\n"
                                              "[English]\r\nsGridGroupByBox=Drag here\r\n";
  auto* dm = TDataModule::Create<TDataModule_Library>(nullptr);
  EXPECT_TRUE(dm->cxLocalizer->Active());
  EXPECT_EQ(dm->cxLocalizer->LanguageCount(), 2);
  EXPECT_EQ(dm->cxLocalizer->LanguageName(0), "Português (Brasil)");
  // Counting from 0, index 1 is the second section, English, which is why the text comes back as
  // "Drag here".
  EXPECT_EQ(dm->cxLocalizer->LanguageIndex(), 1);
  EXPECT_EQ(dm->cxLocalizer->Translate("sGridGroupByBox", "x"), "Drag here");
  // Index 9 does not exist in a list of two, and 1 remains selected.
  dm->cxLocalizer->SetLanguageIndex(9);
  EXPECT_EQ(dm->cxLocalizer->LanguageIndex(), 1);
  dm->Free();
  std::ofstream(arquivo) << "[Português]\nsX=Só um\n";
  dm = TDataModule::Create<TDataModule_Library>(nullptr);
  EXPECT_EQ(dm->cxLocalizer->LanguageIndex(), 0);  // language 1 clamped to the list
  // The key is found although its case differs from the file's. This file also uses UTF-8 and bare
  // line feeds, unlike the first.
  EXPECT_EQ(dm->cxLocalizer->Translate("SX", "x"), "Só um");
  dm->Free();
  std::remove(arquivo.c_str());
}

TEST(DataModuleConnect, AConnectionOfItsOwnGetsTheRoleTheNlsAndTheCompany) {
  if (!Application) ui::Initialize();
  unsetenv("NORVA_ROLE_PASSWORD");  // the installation's setting is the file below
  const auto dir = std::filesystem::temp_directory_path() / ("norva-connect-" + std::to_string(getpid()));
  // a folder left by an earlier process of the same number would hold its files
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "norva.db").string();
  // The session is closed at once; it was opened just to have the database ready before the module
  // connects.
  oracle::OpenSession(path).reset();  // creates the schemas
  auto* dm = TDataModule::Create<TDataModule_Library>(nullptr);
  // RetornaEmpresa takes no module as argument and reaches this one through the global.
  DataModule_Library = dm;
  dm->Database1->Params().Add("SERVER NAME=" + path);
  dm->Database1->Params().Add("USER NAME=NORVA");
  dm->Database1->Params().Add("DEFAULT COMPANY=abc");

  // The installation sets no role password: the server refuses the role, the query fails with it.
  try {
    // The first query opens the connection, so a refused role surfaces here.
    RetornaEmpresa();
    ADD_FAILURE() << "connected without the role";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("ORA-01979"), std::string::npos) << e.what();
  }
  // Closing makes the next query connect afresh and read the settings file, which is written next
  // to the database in the meantime.
  dm->Database1->Close();

  std::ofstream(dir / "norva-server.conf") << "roew_fqjnicub=D1F3K5G3J3W3A5Q2J7J1Z5X3D1M2O\n";
  EXPECT_EQ(RetornaEmpresa().AsInteger(), 1);  // 'abc' is no number: company 1
  dm->Database1->Close();
  // The default company is applied on connecting, so it is changed while the database is closed.
  dm->Database1->Params().SetValue("DEFAULT COMPANY", "7");
  EXPECT_EQ(RetornaEmpresa().AsInteger(), 7);
  EXPECT_TRUE(dm->Database1->Connected());
  // Cleared before the release so that the global never points at a freed module.
  DataModule_Library = nullptr;
  dm->Free();
  std::filesystem::remove_all(dir);
}
