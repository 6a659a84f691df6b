// The NORVA schemas of a new database, and reopening an existing one.
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "oracle/SqliteSession.h"
#include "tests/support/ServerDatabase.h"
#include "TestSupport.h"

namespace oracle::test {
namespace {

// One row of the parameter table. Both texts are pasted unquoted into a SELECT by
// ExistWithTheColumnsTheModuleUses, so columns must be a comma-separated select list and table a
// name with its schema. The pointers refer to string literals and own nothing.
struct TableCase {
  const char* table;
  const char* columns;
};

// GoogleTest finds this overload through the namespace of TableCase, so the two must stay
// together. Without it a failing case would be listed as the raw bytes of the struct.
void PrintTo(const TableCase& c, std::ostream* os) { *os << c.table; }

class SchemaTables : public ::testing::TestWithParam<TableCase> {};

// The query only has to be accepted: code 0 means that the table and the listed columns resolve.
// Rows do not matter, so a table that is empty in a new database passes as well.
TEST_P(SchemaTables, ExistWithTheColumnsTheModuleUses) {
  auto s = NewSession();
  EXPECT_EQ(ErrorCode(*s, std::string("SELECT ") + GetParam().columns + " FROM " + GetParam().table), 0) << GetParam().table;
}

// A case lists the columns that must exist, not the whole table, so a table may gain columns
// without a change here. Removing or renaming a listed one fails the case that bears the table's
// name.
INSTANTIATE_TEST_SUITE_P(
    Subsystem1, SchemaTables,
    ::testing::Values(TableCase{"NORVA.NORVA_SESSION", "NAME, C_VALUE, N_VALUE"},
                      TableCase{"NORVA.CLAUSULA_IN", "CHAVE, NUMERO, DATA, CARACTER"},
                      TableCase{"NORVA.CONFIG_NORVA", "MASCARA_CNPJ, MASCARA_CPF, CODIGO_PAIS_EMPRESA"},
                      TableCase{"NORVA.PARAMETERS", "NAME"},
                      TableCase{"NORVA_FIS.EMPRESA", "CODIGO_EMPRESA, RAZAO_SOCIAL, LOGOTIPO, RAMO_ATIVIDADE"},
                      TableCase{"NORVA_RH.FUNCIONARIO", "USERNAME, CTE_PERMITIR_FATURAR"},
                      TableCase{"NORVA_VEN.ENTIDADE", "ID_ENTIDADE, ATIVA"},
                      TableCase{"NORVA_FIN.HOMOLOGACAO_BOLETO",
                                "ID_ESPECIE_COBRANCA, SEQUENCIAL_CONTA_CORRENTE, HOMOLOGADO, VERSAO_PATCH, CHAVE_BOLETO"},
                      TableCase{"NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO", "CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO"},
                      TableCase{"NORVA_MAT.INTEGRACAO_API", "ID_INTEGRACAO_API, NOME, URL"},
                      TableCase{"NORVA_MAT.INTEGRACAO_RECURSO", "ID_INTEGRACAO_API, NOME_RECURSO"},
                      TableCase{"NORVA.DIREITO_USUARIO", "USUARIO, NO_INSERT, NO_UPDATE, NO_DELETE"},
                      TableCase{"NORVA.MENSAGEM_ERRO", "CODIGO, MENSAGEM"},
                      // a view over I.* shows the columns a later schema file adds to its table
                      TableCase{"NORVA_NFE.V_ITEM_NOTA_TX2", "ID_ITEM_NOTA, CODIGO_BARRA, VALOR_FRETE"}));

// Every table, index, trigger and view of a database with the rows of each table, in one text.
std::string Contents(Session& s) {
  // The raw handle goes around the session's own SQL handling, so the comparison sees the
  // catalogue and the values as SQLite stores them. The cast is unchecked: s must really be a
  // SqliteSession.
  sqlite3* db = static_cast<SqliteSession&>(s).Db();
  std::string out;
  std::vector<std::string> tables;
  sqlite3_stmt* st = nullptr;
  // Sorting by type and name makes the text independent of the order in which the objects were
  // created.
  sqlite3_prepare_v2(db, "SELECT type, name, tbl_name, sql FROM main.sqlite_master ORDER BY type, name", -1, &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW) {
    for (int c = 0; c < 4; ++c) {
      // The sql column is NULL for the indexes SQLite makes by itself for a PRIMARY KEY or UNIQUE
      // constraint, and column_text then returns a null pointer, which must not reach std::string.
      const auto* t = sqlite3_column_text(st, c);
      out += (t ? reinterpret_cast<const char*>(t) : "<null>") + std::string("|");
    }
    out += "\n";
    // Names are only collected here, because st is used again for the rows and must be finalized
    // first. Indexes, triggers and views hold no rows of their own and are left with their
    // catalogue line.
    if (std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "table")
      tables.push_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
  }
  sqlite3_finalize(st);
  for (const auto& table : tables) {
    // Rows are sorted on the first column only; the query leaves the order of rows that share its
    // value to SQLite's scan.
    sqlite3_prepare_v2(db, ("SELECT * FROM main." + QuoteName(table) + " ORDER BY 1").c_str(), -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
      out += table + ":";
      for (int c = 0; c < sqlite3_column_count(st); ++c) {
        // The blob is fetched before its byte count, since fetching may turn a number into text
        // and so settle the length. With the explicit length, zero bytes inside a value are kept.
        // For NULL the 6 is the length of "<null>"; a zero-length value also comes back as a null
        // pointer and reads the same.
        const auto* t = sqlite3_column_blob(st, c);
        out += std::string(t ? static_cast<const char*>(t) : "<null>", t ? sqlite3_column_bytes(st, c) : 6) + "|";
      }
      out += "\n";
    }
    sqlite3_finalize(st);
  }
  return out;
}

// The first new database of a program is built from the schema files and kept; the next ones,
// in memory or in a new file, start as a copy of it and hold the same.
TEST(SchemaTest, NewDatabasesAfterTheFirstAreCopiesOfIt) {
  // GTEST_SKIP returns from the test at once, so it stands before TMPDIR is changed.
  if (!ServerUnderTest().empty()) GTEST_SKIP() << "the embedded file's seeded copies";
  const std::string folder = TempPath("tmpdir");
  std::filesystem::create_directories(folder);
  // The value is copied because setenv may invalidate the pointer getenv returned. The pointer
  // itself is afterwards used only to tell a variable that was unset from one that was set,
  // possibly to an empty text.
  const char* before = std::getenv("TMPDIR");
  const std::string saved = before ? before : "";
  setenv("TMPDIR", folder.c_str(), 1);
  // The order counts: the first session builds the schema, the second is copied in memory and the
  // third into a file. The kept database has to be made while TMPDIR points to the folder, or the
  // count of 1 below fails.
  auto built = NewSession();
  auto copied = NewSession();
  auto file = NewSession(TempPath("seeded.db"));
  // TMPDIR belongs to the whole process, so it is put back before the first assertion: the
  // ASSERT_EQ further down leaves the test on failure and would skip a later restore.
  if (before) setenv("TMPDIR", saved.c_str(), 1);
  else unsetenv("TMPDIR");
  size_t kept = 0;
  // The comparison adds 0 or 1 for an entry. Side files of SQLite do not count, as the extension
  // of "x.db-wal" is ".db-wal" and not ".db".
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    kept += entry.path().extension() == ".db";
  EXPECT_EQ(kept, 1u);
  const std::string whole = Contents(*built);
  // Two empty texts would be equal too; the lower bound shows that Contents really read a schema
  // before the copies are compared with it.
  EXPECT_GT(whole.size(), 100000u);
  EXPECT_EQ(Contents(*copied), whole);
  EXPECT_EQ(Contents(*file), whole);
  EXPECT_EQ(copied->SchemaVersion(), BuiltSchemaVersion());
  EXPECT_EQ(file->SchemaVersion(), BuiltSchemaVersion());
  sqlite3_stmt* mode = nullptr;
  sqlite3_prepare_v2(static_cast<SqliteSession&>(*file).Db(), "PRAGMA journal_mode", -1, &mode, nullptr);
  ASSERT_EQ(sqlite3_step(mode), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(mode, 0)), "wal");
  sqlite3_finalize(mode);
  // the private tables of each session are there
  copied->Execute("INSERT INTO NORVA.CLAUSULA_IN (CHAVE) VALUES (1)");
  // One row here and none in the other session shows that the rows are not shared. The 0 also
  // needs the table to exist there, since a missing one would raise an error instead of giving a
  // count.
  EXPECT_EQ(One(*copied, "SELECT COUNT(*) FROM NORVA.CLAUSULA_IN"), "1");
  EXPECT_EQ(One(*file, "SELECT COUNT(*) FROM NORVA.CLAUSULA_IN"), "0");
}

TEST(SchemaTest, ReopeningKeepsDataAndVersion) {
  const std::string path = TempPath("reopen.db");
  int version = 0;
  {
    // The session ends with this block, so the openings below read what was stored in the file and
    // not the state of a live session.
    auto s = NewSession(path);
    version = s->SchemaVersion();
    EXPECT_GT(version, 0);
    EXPECT_EQ(version, BuiltSchemaVersion());  // counted when the project was built
    s->Execute("INSERT INTO NORVA.PARAMETERS (NAME) VALUES ('norva transportes')");
  }
  OpenOptions asItIs;
  // Without schema creation the version is whatever the file holds: the one just stored for
  // reopen.db, and 0 for a file that did not exist.
  asItIs.createSchema = false;
  EXPECT_EQ(NewSession(path, asItIs)->SchemaVersion(), version);
  EXPECT_EQ(NewSession(TempPath("empty.db"), asItIs)->SchemaVersion(), 0);
  // another program's SQLite file, opened as it is, is only read: its journal mode stays
  const std::string foreign = TempPath("foreign.db");
  {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(foreign.c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "CREATE TABLE T (X INTEGER); INSERT INTO T VALUES (1)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
  }
  // The bytes are read after the raw connection is closed, when the file is complete. SQLite
  // records WAL mode in the file header, so even a change of journal mode alone would show in the
  // comparison.
  std::ifstream in(foreign, std::ios::binary);
  const std::string before((std::istreambuf_iterator<char>(in)), {});
  // The temporary session is destroyed at the end of this statement, so the second reading also
  // covers what closing the session might write.
  EXPECT_EQ(NewSession(foreign, asItIs)->SchemaVersion(), 0);
  std::ifstream again(foreign, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), before);
  auto s = NewSession(path);
  EXPECT_EQ(s->SchemaVersion(), version);
  EXPECT_EQ(One(*s, "select UPPER(min(name)) NAME from NORVA.parameters"), "NORVA TRANSPORTES");
  // This is the second opening with the default options; a count still at 5 shows that the rows
  // the schema puts in this table were not inserted again.
  EXPECT_EQ(One(*s, "SELECT COUNT(*) FROM NORVA.MENSAGEM_ERRO"), "5");
}

TEST(SchemaTest, DdlKeepsOracleNamesAndTypes) {
  auto s = NewSession();
  s->Execute("CREATE TABLE NORVA_FRO.T_DDL (ID NUMBER(10) NOT NULL, DATA DATE DEFAULT SYSDATE, NOME VARCHAR2(30 BYTE), "
             "CONSTRAINT PK_T_DDL PRIMARY KEY (ID))");
  // DATA is left out so that its default fills it with the fixed clock of the test session. OBS,
  // added later, stays NULL in this row, which is why the view's NVL gives '-'.
  s->Execute("INSERT INTO NORVA_FRO.T_DDL (ID) VALUES (1)");
  EXPECT_EQ(One(*s, "SELECT DATA FROM NORVA_FRO.T_DDL"), "2024-03-15 10:30:45");
  s->Execute("ALTER TABLE NORVA_FRO.T_DDL ADD (VALOR NUMBER(15,2), OBS VARCHAR2(100))");
  s->Execute("UPDATE NORVA_FRO.T_DDL SET VALOR = 2.5");
  EXPECT_EQ(One(*s, "SELECT VALOR * 2 FROM NORVA_FRO.T_DDL"), "5");
  s->Execute("CREATE OR REPLACE VIEW NORVA_FRO.V_DDL AS SELECT ID, NVL(OBS, '-') OBS FROM NORVA_FRO.T_DDL");
  EXPECT_EQ(One(*s, "SELECT OBS FROM NORVA_FRO.V_DDL"), "-");
  s->Execute("TRUNCATE TABLE NORVA_FRO.T_DDL");
  EXPECT_EQ(One(*s, "SELECT COUNT(*) FROM NORVA_FRO.T_DDL"), "0");
  s->Execute("DROP VIEW NORVA_FRO.V_DDL");
  s->Execute("DROP TABLE NORVA_FRO.T_DDL");
  // 942 is Oracle's "table or view does not exist".
  EXPECT_EQ(ErrorCode(*s, "SELECT * FROM NORVA_FRO.T_DDL"), 942);
}

// DEFAULT SYSDATE is the session's clock at each row written, in a block too and after a rollback.
TEST(SchemaTest, DefaultSysdateIsTheSessionsClock) {
  auto s = NewSession();
  s->Execute("CREATE TABLE NORVA.T_RELOGIO (ID NUMBER(5), DATA DATE DEFAULT SYSDATE)");
  s->Execute("INSERT INTO NORVA.T_RELOGIO (ID) VALUES (1)");
  // Adding 1 moves the clock by a day, so the three rows can be told apart: row 1 on the 15th, row
  // 2 on the 16th, row 3 on the 17th.
  s->Clock().SetFixed(FixedNow() + 1);
  s->Execute("BEGIN INSERT INTO NORVA.T_RELOGIO (ID) VALUES (2); END;");
  s->StartTransaction();
  s->Clock().SetFixed(FixedNow() + 2);
  s->Execute("INSERT INTO NORVA.T_RELOGIO (ID) VALUES (3)");
  // The rollback removes row 3 but not the clock setting, so the row written again below gets the
  // 17th.
  s->Rollback();
  s->Execute("INSERT INTO NORVA.T_RELOGIO (ID) VALUES (3)");
  // The clock goes back before the rows are read: a default worked out on reading instead of on
  // writing would now give the 15th for all three.
  s->Clock().SetFixed(FixedNow());
  EXPECT_EQ(One(*s, "SELECT DATA FROM NORVA.T_RELOGIO WHERE ID = 1"), "2024-03-15 10:30:45");
  EXPECT_EQ(One(*s, "SELECT DATA FROM NORVA.T_RELOGIO WHERE ID = 2"), "2024-03-16 10:30:45");
  EXPECT_EQ(One(*s, "SELECT DATA FROM NORVA.T_RELOGIO WHERE ID = 3"), "2024-03-17 10:30:45");
}

// A view is made again from its own text when the table under it changes: a view over T.* shows
// a column added, a view over that view too; one that names a column dropped is left invalid
// until the column stands again.
TEST(SchemaTest, ViewsFollowTheTablesTheyRead) {
  auto s = NewSession();
  s->Execute("CREATE TABLE NORVA_FRO.T_VISTA (ID NUMBER(10), NOME VARCHAR2(30))");
  s->Execute("INSERT INTO NORVA_FRO.T_VISTA (ID, NOME) VALUES (1, 'Ana')");
  s->Execute("CREATE VIEW NORVA_FRO.V_VISTA AS SELECT T.* FROM NORVA_FRO.T_VISTA T");
  s->Execute("CREATE VIEW NORVA_FRO.V_VISTA_NOME AS SELECT V.*, V.NOME || '!' CHAMADA FROM NORVA_FRO.V_VISTA V");
  // The row already there takes the new default, so VALOR reads 2.5 without an update.
  s->Execute("ALTER TABLE NORVA_FRO.T_VISTA ADD (VALOR NUMBER(15,2) DEFAULT 2.5, OBS VARCHAR2(10))");
  EXPECT_EQ(One(*s, "SELECT VALOR FROM NORVA_FRO.V_VISTA"), "2.5");
  {
    // V.* opens to the four columns of the inner view, with CHAMADA after them, so index 2 is
    // VALOR. The braces end the cursor before the table is altered again.
    auto c = s->Execute("SELECT * FROM NORVA_FRO.V_VISTA_NOME");
    std::string names;
    for (const Column& column : c->Columns()) names += column.name + " ";
    EXPECT_EQ(names, "ID NOME VALOR OBS CHAMADA ");
    ASSERT_TRUE(c->Next());
    EXPECT_EQ(Render(c->Get(2)), "2.5");
  }
  s->Execute("ALTER TABLE NORVA_FRO.T_VISTA DROP COLUMN NOME");
  // V_VISTA names no column of the table and so survives the loss of NOME. V_VISTA_NOME names
  // V.NOME and becomes invalid as a whole, even for a query that asks only for ID.
  EXPECT_EQ(One(*s, "SELECT COUNT(*) FROM NORVA_FRO.V_VISTA WHERE VALOR = 2.5"), "1");
  std::string text;
  EXPECT_EQ(ErrorCode(*s, "SELECT ID FROM NORVA_FRO.V_VISTA_NOME", {}, &text), 4063);
  EXPECT_EQ(text, "ORA-04063: view \"NORVA_FRO.V_VISTA_NOME\" has errors");
  s->Execute("ALTER TABLE NORVA_FRO.T_VISTA ADD (NOME VARCHAR2(30))");
  // The column comes back empty, as the old 'Ana' went with the dropped one; CHAMADA needs a new
  // value to show.
  s->Execute("UPDATE NORVA_FRO.T_VISTA SET NOME = 'Bia'");
  EXPECT_EQ(One(*s, "SELECT CHAMADA FROM NORVA_FRO.V_VISTA_NOME"), "Bia!");
  // a view replaced: the views over it read the new one
  s->Execute("CREATE OR REPLACE VIEW NORVA_FRO.V_VISTA AS SELECT T.*, 1 UM FROM NORVA_FRO.T_VISTA T");
  // UM reaches the outer view through its V.* although only the inner view was replaced: 1 joined
  // to 'Bia!' gives '1Bia!'.
  EXPECT_EQ(One(*s, "SELECT UM || CHAMADA FROM NORVA_FRO.V_VISTA_NOME"), "1Bia!");
  // an invalid view is dropped as a valid one
  s->Execute("ALTER TABLE NORVA_FRO.T_VISTA DROP COLUMN NOME");
  EXPECT_EQ(ErrorCode(*s, "DROP VIEW NORVA_FRO.V_VISTA_NOME"), 0);
  EXPECT_EQ(ErrorCode(*s, "SELECT ID FROM NORVA_FRO.V_VISTA_NOME"), 942);
  // Once dropped, the view is unknown (942) and no longer invalid (4063), for a query and for a
  // second DROP alike.
  EXPECT_EQ(ErrorCode(*s, "DROP VIEW NORVA_FRO.V_VISTA_NOME"), 942);
}

// A view follows a column renamed under it, and still stands once the table changes again.
TEST(SchemaTest, ViewsFollowARenamedColumn) {
  auto s = NewSession();
  s->Execute("CREATE TABLE NORVA_FRO.T_PLACA (ID NUMBER(10), PLACA VARCHAR2(8))");
  s->Execute("INSERT INTO NORVA_FRO.T_PLACA (ID, PLACA) VALUES (1, 'ABC1234')");
  s->Execute("CREATE VIEW NORVA_FRO.V_PLACA AS SELECT P.ID, P.PLACA PLACA1 FROM NORVA_FRO.T_PLACA P");
  // The view was written with P.PLACA and has to read NUMERO_PLACA from now on; its own column
  // keeps the name PLACA1.
  s->Execute("ALTER TABLE NORVA_FRO.T_PLACA RENAME COLUMN PLACA TO NUMERO_PLACA");
  EXPECT_EQ(One(*s, "SELECT PLACA1 FROM NORVA_FRO.V_PLACA"), "ABC1234");
  // Another change to the table puts the view's text to the test: one that still named PLACA would
  // fail here, even if the query just after the rename had worked.
  s->Execute("ALTER TABLE NORVA_FRO.T_PLACA ADD (UF VARCHAR2(2))");
  EXPECT_EQ(One(*s, "SELECT PLACA1 FROM NORVA_FRO.V_PLACA WHERE ID = 1"), "ABC1234");
}

TEST(SchemaTest, NumbersKeepTheScaleOfTheirColumn) {
  auto s = NewSession();
  s->Execute("CREATE TABLE NORVA.T_ESCALA (ID NUMBER(10), VALOR NUMBER(15,2), QTDE NUMBER(10), LIVRE NUMBER)");
  // 1.005 is passed as decimal text because the nearest double lies slightly below it and would
  // round to 1.00. Scale 2 gives 1.01, scale 0 turns 2.5 into 3, and LIVRE, declared without a
  // scale, keeps 1.005.
  std::vector<Bind> b{{"V", Value::FromDecimal("1.005")}, {"Q", Value::FromNumber(2.5)}, {"L", Value::FromDecimal("1.005")}};
  s->Execute("INSERT INTO NORVA.T_ESCALA (ID, VALOR, QTDE, LIVRE) VALUES (1, :V, :Q, :L)", b);
  EXPECT_EQ(One(*s, "SELECT VALOR || ' ' || QTDE || ' ' || LIVRE FROM NORVA.T_ESCALA"), "1,01 3 1,005");
  // An UPDATE rounds as an INSERT does: 1.01 / 3 = 0.3366… is stored as 0.34.
  s->Execute("UPDATE NORVA.T_ESCALA E SET E.VALOR = E.VALOR / 3 WHERE E.ID = 1");
  EXPECT_EQ(One(*s, "SELECT VALOR FROM NORVA.T_ESCALA"), "0.34");
  s->Execute("INSERT INTO NORVA.T_ESCALA (ID, VALOR) VALUES (2, 0.333)");
  s->Execute("INSERT INTO NORVA.T_ESCALA (ID, VALOR) VALUES (3, 0.333)");
  s->Execute("INSERT INTO NORVA.T_ESCALA (ID, VALOR) VALUES (4, 0.333)");
  // Rounding happens on storing, not on display: three times 0.33 is 0.99, while unrounded values
  // would add up to 0.999.
  EXPECT_EQ(One(*s, "SELECT SUM(VALOR) FROM NORVA.T_ESCALA WHERE ID > 1"), "0.99");
}

TEST(SchemaTest, ForeignKeysCascadeAndBlockDrops) {
  auto s = NewSession();
  s->Execute("CREATE TABLE NORVA.T_A (ID NUMBER(10) PRIMARY KEY)");
  // REFERENCES without a column list means the primary key of T_A.
  s->Execute("CREATE TABLE NORVA.T_B (ID NUMBER(10), ID_A NUMBER(10) REFERENCES NORVA.T_A ON DELETE CASCADE)");
  s->Execute("INSERT INTO NORVA.T_A (ID) VALUES (1)");
  s->Execute("INSERT INTO NORVA.T_B (ID, ID_A) VALUES (1, 1)");
  s->Execute("INSERT INTO NORVA.T_B (ID, ID_A) VALUES (2, NULL)");
  // The cascade takes the child row whose ID_A is 1. The one with a NULL ID_A refers to no parent
  // and remains, hence the count of 1.
  s->Execute("DELETE NORVA.T_A WHERE ID = 1");
  EXPECT_EQ(One(*s, "SELECT COUNT(*) FROM NORVA.T_B"), "1");
  // No child row refers to T_A any more, yet the constraint itself still blocks the drop with
  // 2449.
  EXPECT_EQ(ErrorCode(*s, "DROP TABLE NORVA.T_A"), 2449);
  EXPECT_EQ(ErrorCode(*s, "DROP TABLE NORVA.T_A CASCADE CONSTRAINTS"), 0);
  // CASCADE CONSTRAINTS removed the foreign key along with T_A, so 99 is accepted without a
  // parent.
  EXPECT_EQ(ErrorCode(*s, "INSERT INTO NORVA.T_B (ID, ID_A) VALUES (3, 99)"), 0);
}

}  // namespace
}  // namespace oracle::test
