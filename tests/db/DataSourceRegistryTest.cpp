// The installation's data sources: a connection named after one reaches another program's
// database file with plain SQL, through the settings beside the installation's database or a
// registered name.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "oracle/Database.h"
#include "db/DBTables.h"
#include "db/DataSources.h"

namespace {

namespace fs = std::filesystem;

// A second SQLite file is reached by name through the database components, while Plain works on
// the same file directly, so results are checked without the code under test. SetUp builds a fresh
// directory with the installation's database, a settings file that names Outro, and outro.db with
// two documents. The main database adopts the installation's session before a test opens another
// connection by name. Lookup order, unknown names and missing files are covered as well.
std::string Plain(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  std::string out;
  // The callback runs once per row. A lambda must capture nothing to become a C function pointer,
  // so the output string travels through the void pointer.
  sqlite3_exec(
      db, sql.c_str(),
      [](void* o, int n, char** v, char**) {
        auto* s = static_cast<std::string*>(o);
        // Null is written as a visible mark, so it cannot be mistaken for empty text in a
        // comparison.
        for (int i = 0; i < n; ++i) *s += std::string(i ? "|" : "") + (v[i] ? v[i] : "<null>");
        *s += "\n";
        return 0;
      },
      &out, nullptr);
  sqlite3_close(db);
  return out;
}

class DataSourceRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps runs going on at the same time apart; a leftover directory with the
    // same id is removed first.
    dir = fs::temp_directory_path() / ("norva-fontes-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    session = oracle::OpenSession((dir / "norva.db").string());
    main = std::make_unique<TDatabase>(nullptr);
    main->SetDatabaseName("Data_Base");
    main->SetHandle(session.get());
    std::ofstream(dir / "norva-server.conf") << "datasource.Outro=outro.db\n";
    Plain(dir / "outro.db",
          "CREATE TABLE Documento (numero TEXT, chave TEXT, quando TEXT, situacao TEXT);"
          "INSERT INTO Documento VALUES ('12', NULL, NULL, 'REJEITADA');"
          "INSERT INTO Documento VALUES ('13', NULL, NULL, 'AUTORIZADA');");
  }
  void TearDown() override {
    // The database holds a plain pointer to the session, so it goes first, then the session, and
    // the files last.
    main.reset();
    session.reset();
    fs::remove_all(dir);
  }
  fs::path dir;
  std::unique_ptr<oracle::Session> session;
  std::unique_ptr<TDatabase> main;
};

TEST_F(DataSourceRegistryTest, AnAliasOfTheSettingsReachesTheOtherDatabaseWithPlainSql) {
  TDatabase fonte(nullptr);
  fonte.SetDatabaseName("Outro");
  // The letter case differs from the settings entry on purpose of the lookup: names match in any
  // case.
  fonte.SetAliasName("OUTRO");
  fonte.SetLoginPrompt(false);
  TQuery q(nullptr);
  q.SetDatabaseName("Outro");
  q.SQL().SetText(
      "update Documento set chave = :chave, quando = :quando, situacao = 'ENVIADA' "
      "where numero = :numero and situacao = 'REJEITADA'");
  q.ParamByName("chave")->SetAsString("ABCD-XYZW");
  // A date without a time is stored as text with midnight written out.
  q.ParamByName("quando")->SetAsDateTime(EncodeDate(2026, 12, 17));
  q.ParamByName("numero")->SetAsString("12");
  q.ExecSQL();
  EXPECT_EQ(q.RowsAffected(), 1);
  EXPECT_EQ(Plain(dir / "outro.db", "SELECT numero, chave, quando, situacao FROM Documento ORDER BY numero"),
            "12|ABCD-XYZW|2026-12-17 00:00:00|ENVIADA\n13|<null>|<null>|AUTORIZADA\n");
  // The parameters keep their values, so the same update runs again and matches nothing. ExecSQL
  // reports zero rows and does not fail, unlike an update object's statement.
  q.ExecSQL();  // the row is no longer rejected
  EXPECT_EQ(q.RowsAffected(), 0);

  TQuery leitura(nullptr);
  leitura.SetDatabaseName("Outro");
  leitura.SQL().SetText("select numero, situacao from Documento where numero = :n");
  leitura.ParamByName("n")->SetAsString("13");
  leitura.Open();
  EXPECT_EQ(leitura.FieldByName("situacao")->AsString(), "AUTORIZADA");
}

TEST_F(DataSourceRegistryTest, ARegisteredNameComesBeforeTheSettingsAndAnUnknownOneIsRefused) {
  Plain(dir / "registrado.db", "CREATE TABLE Documento (numero TEXT); INSERT INTO Documento VALUES ('99');");
  // Registered in lower case, looked up in mixed case and removed in upper case: all three refer
  // to one name.
  db::RegisterDataSource("outro", (dir / "registrado.db").string());
  EXPECT_EQ(db::DataSourceFile("Outro", (dir / "norva.db").string()), (dir / "registrado.db").string());
  db::UnregisterDataSource("OUTRO");
  // The registration hid the settings entry without replacing it, so outro.db is found again.
  EXPECT_EQ(db::DataSourceFile("Outro", (dir / "norva.db").string()), (dir / "outro.db").string());
  // Without the installation's database path there is no directory in which to look for settings.
  EXPECT_EQ(db::DataSourceFile("Outro", ""), std::nullopt);

  TDatabase desconhecido(nullptr);
  desconhecido.SetDatabaseName("Nenhum");
  EXPECT_THROW(desconhecido.Open(), EDatabaseError);
}

TEST_F(DataSourceRegistryTest, AMissingFileIsAnErrorAndIsNotCreated) {
  // Opening the stream truncates the file, so Sumido is now its only entry. The temporary closes
  // at the end of the statement, before the settings are read.
  std::ofstream(dir / "norva-server.conf") << "datasource.Sumido=sumido.db\n";
  TDatabase fonte(nullptr);
  fonte.SetDatabaseName("Sumido");
  try {
    fonte.Open();
    FAIL() << "opened a missing file";
  } catch (const EDBEngineError& e) {
    EXPECT_NE(std::string(e.what()).find("Sumido"), std::string::npos) << e.what();
  }
  // SQLite creates a missing file by default, so a mistyped name could otherwise turn into an
  // empty database.
  EXPECT_FALSE(fs::exists(dir / "sumido.db"));
}

}  // namespace
