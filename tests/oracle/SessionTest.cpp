// The session: binds, conversions, transactions, private tables, clock, links, several sessions.
#include <thread>
#include <vector>

#include "oracle/DateTime.h"
#include "oracle/PackedRow.h"
#include "oracle/SqliteSession.h"
#include "TestSupport.h"

namespace oracle::test {
namespace {

TEST(SessionTest, ValuesWithQuotesAndCommentsStayData) {
  auto s = NewSession();
  s->Execute("CREATE TABLE NORVA.T_TEXTO (ID NUMBER(10), TEXTO VARCHAR2(200))");
  const std::string nasty = "O'Brien'); DELETE NORVA.T_TEXTO; -- /* x */";
  std::vector<Bind> b{{"ID", Value::FromInteger(1)}, {"TEXTO", Value::FromText(nasty)}};
  s->Execute("INSERT INTO NORVA.T_TEXTO (ID, TEXTO) VALUES (:ID, :TEXTO)", b);
  EXPECT_EQ(One(*s, "SELECT TEXTO FROM NORVA.T_TEXTO WHERE TEXTO = :T", {{"t", Value::FromText(nasty)}}), nasty);
  EXPECT_EQ(One(*s, "SELECT COUNT(*) FROM NORVA.T_TEXTO"), "1");
}

// Writing statements take the binds' texts as they stand: what lands is what was bound, even when
// the caller's values change or go away before the statement runs again.
TEST(SessionTest, WrittenTextsAreThoseBoundAtTheirRun) {
  auto s = NewSession();
  s->Execute("CREATE TABLE NORVA.T_LIGADO (ID NUMBER(10), TEXTO VARCHAR2(4000), DADOS BLOB)");
  const std::string sql = "INSERT INTO NORVA.T_LIGADO (ID, TEXTO, DADOS) VALUES (:ID, :TEXTO, :DADOS)";
  for (int i = 1; i <= 3; ++i) {
    auto b = std::make_unique<std::vector<Bind>>(std::vector<Bind>{
        {"ID", Value::FromInteger(i)}, {"TEXTO", Value::FromText(std::string(100 * i, static_cast<char>('a' + i)))},
        {"DADOS", Value::FromBlob(std::string(3, static_cast<char>(i)))}});
    s->Execute(sql, *b);
    (*b)[1].value.text.assign(300, 'z');  // changed and freed after the run
    b.reset();
  }
  // a run that fails at its binds leaves nothing of the last one behind
  EXPECT_EQ(ErrorCode(*s, sql, {{"ID", Value::FromInteger(4)}, {"TEXTO", Value::FromText("x")}}), 1008);
  EXPECT_EQ(ErrorCode(*s, "UPDATE NORVA.T_LIGADO SET TEXTO = :T WHERE ID = 9", {{"T", Value::FromText("\xff")}}), 29275);
  std::vector<Bind> novo{{"T", Value::FromText("novo")}, {"ID", Value::FromInteger(2)}};
  s->Execute("UPDATE NORVA.T_LIGADO SET TEXTO = :T WHERE ID = :ID", novo);
  EXPECT_EQ(One(*s, "SELECT LISTAGG(ID || ':' || LENGTH(TEXTO) || SUBSTR(TEXTO, 1, 2) || ':' || LENGTH(DADOS), ',') "
                    "WITHIN GROUP (ORDER BY ID) FROM NORVA.T_LIGADO"),
            "1:100bb:3,2:4no:3,3:300dd:3");
  EXPECT_EQ(One(*s, "SELECT COUNT(*) FROM NORVA.T_LIGADO WHERE DADOS IS NOT NULL"), "3");
}

TEST(SessionTest, OneNameOneValueForEveryOccurrence) {
  auto s = NewSession();
  EXPECT_EQ(One(*s, "SELECT :A + :a + :A FROM DUAL", {{"a", Value::FromInteger(2)}}), "6");
  EXPECT_EQ(ErrorCode(*s, "SELECT :A + :B FROM DUAL", {{"A", Value::FromInteger(2)}}), 1008);
}

struct BindCase {
  const char* column;  // of NORVA.CLAUSULA_IN
  Value value;
  const char* stored;  // as the column reads back
};

void PrintTo(const BindCase& c, std::ostream* os) { *os << c.column << " " << c.stored; }

class TextBindTest : public ::testing::TestWithParam<BindCase> {};

TEST_P(TextBindTest, TextConvertsUnderTheSessionsNls) {
  const BindCase& c = GetParam();
  auto s = NewSession();
  std::vector<Bind> clear{{"Chave", Value::FromInteger(16)}};
  s->Execute("DELETE NORVA.CLAUSULA_IN WHERE CHAVE = :Chave", clear);
  std::vector<Bind> b{{"CHAVE", Value::FromInteger(16)}, {"DADOS", c.value}};
  s->Execute(std::string("INSERT INTO NORVA.CLAUSULA_IN ( CHAVE , \n") + c.column + " ) \nVALUES ( :CHAVE , :DADOS )", b);
  EXPECT_EQ(One(*s, std::string("SELECT ") + c.column + " FROM NORVA.CLAUSULA_IN WHERE CHAVE = 16"), c.stored);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextBindTest,
                         ::testing::Values(BindCase{"NUMERO", Value::FromText("10"), "10"},
                                           BindCase{"NUMERO", Value::FromText("1234,5"), "1234.5"},
                                           BindCase{"NUMERO", Value::FromText("0,1"), "0.1"},
                                           BindCase{"NUMERO", Value::FromInteger(7), "7"},
                                           BindCase{"NUMERO", Value::FromDecimal("-12.340"), "-12.34"},
                                           BindCase{"DATA", Value::FromText("15/01/2024"), "2024-01-15 00:00:00"},
                                           BindCase{"DATA", Value::FromText("15/01/2024 10:20:30"), "2024-01-15 10:20:30"},
                                           BindCase{"DATA", Value::FromDate(45306.5), "2024-01-15 12:00:00"},
                                           BindCase{"CARACTER", Value::FromText("abc"), "abc"},
                                           BindCase{"CARACTER", Value::FromText(""), "<null>"}));

TEST(SessionTest, BadTextForNumberOrDateColumnsFails) {
  auto s = NewSession();
  EXPECT_EQ(ErrorCode(*s, "INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, :N)", {{"N", Value::FromText("1x")}}), 1722);
  EXPECT_EQ(ErrorCode(*s, "INSERT INTO NORVA.CLAUSULA_IN (CHAVE, DATA) VALUES (1, :D)", {{"D", Value::FromText("15/13/2024")}}), 1843);
  EXPECT_EQ(ErrorCode(*s, "SELECT COUNT(*) FROM NORVA.CLAUSULA_IN WHERE NUMERO = :N", {{"N", Value::FromText("abc")}}), 1722);
}

TEST(SessionTest, FilterValuesConvertForTheColumnTheyMeet) {
  auto s = NewSession();
  s->Execute("CREATE TABLE NORVA.T_FILTRO (ID NUMBER(10), VALOR NUMBER(15,2), DATA DATE)");
  s->Execute("INSERT INTO NORVA.T_FILTRO (ID, VALOR, DATA) VALUES (1, 1234.5, TO_DATE('10/03/2024','DD/MM/YYYY'))");
  s->Execute("INSERT INTO NORVA.T_FILTRO (ID, VALOR, DATA) VALUES (2, 10, TO_DATE('10/04/2024','DD/MM/YYYY'))");
  const std::string list = "SELECT * FROM (\nSELECT F.ID, F.VALOR, F.DATA FROM NORVA.T_FILTRO F\n)\n/* Clausula WHERE */\n";
  EXPECT_EQ(One(*s, list + "WHERE \"VALOR\" = :P1", {{"P1", Value::FromText("1234,5")}}), "1");
  EXPECT_EQ(One(*s, list + "WHERE \"DATA\" BETWEEN :P1 AND :P2",
                {{"P1", Value::FromText("01/04/2024")}, {"P2", Value::FromText("30/04/2024")}}),
            "2");
  EXPECT_EQ(One(*s, "SELECT ID FROM (SELECT * FROM NORVA.T_FILTRO) X WHERE X.VALOR > :P1", {{"P1", Value::FromText("100,5")}}), "1");
  EXPECT_EQ(One(*s, "SELECT COUNT(*) FROM NORVA.T_FILTRO WHERE DATA >= :D AND ID BETWEEN :A AND :B",
                {{"D", Value::FromText("01/01/2024")}, {"A", Value::FromText("1")}, {"B", Value::FromText("2")}}),
            "2");
}

TEST(SessionTest, SelectionListStatementsRunAsWritten) {
  auto s = NewSession();
  for (int id : {5, 6, 7}) {
    std::vector<Bind> b{{"CHAVE", Value::FromInteger(16)}, {"DADOS", Value::FromText(std::to_string(id))}};
    s->Execute("INSERT INTO NORVA.CLAUSULA_IN ( CHAVE , \nNUMERO ) \nVALUES ( :CHAVE , :DADOS )", b);
  }
  EXPECT_EQ(One(*s, "SELECT COUNT(*) FROM NORVA.CLAUSULA_IN WHERE CHAVE = :CHAVE AND NUMERO IN (SELECT NUMERO FROM NORVA.CLAUSULA_IN WHERE CHAVE = 16)",
                {{"CHAVE", Value::FromInteger(16)}}),
            "3");
  std::vector<Bind> b{{"Chave", Value::FromInteger(16)}};
  s->Execute("DELETE NORVA.CLAUSULA_IN WHERE CHAVE = :Chave", b);
  EXPECT_EQ(s->RowsAffected(), 3);
  EXPECT_EQ(One(*s, "SELECT COUNT(*) FROM NORVA.CLAUSULA_IN"), "0");
}

TEST(SessionTest, HandOverRowsAreReadInOrderAndDeleted) {
  auto s = NewSession();
  s->Execute("INSERT INTO NORVA.NORVA_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('*BDE*LANGUAGE', '3', 2)");
  s->Execute("INSERT INTO NORVA.NORVA_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('*BDE*USER NAME', 'X', 1)");
  s->Execute("INSERT INTO NORVA.NORVA_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('OUTRO', 'Y', 0)");
  auto c = s->Execute("select * from norva.norva_session where name like '*BDE*%' order by n_value");
  std::vector<std::string> names;
  while (c->Next()) names.push_back(c->Get(0).text);
  c.reset();
  EXPECT_EQ(names, (std::vector<std::string>{"*BDE*USER NAME", "*BDE*LANGUAGE"}));
  s->Execute("delete norva.norva_session where name like '*BDE*%'");
  EXPECT_EQ(s->RowsAffected(), 2);
  EXPECT_EQ(One(*s, "SELECT NAME FROM NORVA.NORVA_SESSION"), "OUTRO");
}

TEST(SessionTest, PrivateTablesAreSeparatePerSessionAndSurviveCommits) {
  const std::string path = TempPath("private.db");
  auto a = NewSession(path);
  auto b = NewSession(path);
  a->StartTransaction();
  a->Execute("INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 10)");
  a->Commit();
  b->Execute("INSERT INTO NORVA.NORVA_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('*BDE*X', 'b', 1)");
  EXPECT_EQ(One(*a, "SELECT COUNT(*) FROM NORVA.CLAUSULA_IN"), "1");
  EXPECT_EQ(One(*b, "SELECT COUNT(*) FROM NORVA.CLAUSULA_IN"), "0");
  EXPECT_EQ(One(*a, "SELECT COUNT(*) FROM NORVA.NORVA_SESSION"), "0");
  a->Execute("BEGIN COMMIT; END;");
  EXPECT_EQ(One(*a, "SELECT NUMERO FROM NORVA.CLAUSULA_IN"), "10");
}

TEST(SessionTest, TemporaryTableDefinedLaterReachesOpenSessions) {
  const std::string path = TempPath("later_temp.db");
  auto a = NewSession(path);
  auto b = NewSession(path);
  a->Execute("CREATE GLOBAL TEMPORARY TABLE NORVA.T_TEMP_NOVA (X NUMBER) ON COMMIT PRESERVE ROWS");
  b->Execute("INSERT INTO NORVA.T_TEMP_NOVA (X) VALUES (1)");
  EXPECT_EQ(One(*b, "SELECT COUNT(*) FROM NORVA.T_TEMP_NOVA"), "1");
  EXPECT_EQ(One(*a, "SELECT COUNT(*) FROM NORVA.T_TEMP_NOVA"), "0");
}

TEST(SessionTest, TransactionsCommitRollBackAndAutocommit) {
  const std::string path = TempPath("transactions.db");
  auto a = NewSession(path);
  auto b = NewSession(path);
  a->Execute("CREATE TABLE NORVA.T_TX (ID NUMBER(10))");
  a->Execute("INSERT INTO NORVA.T_TX (ID) VALUES (1)");
  EXPECT_EQ(One(*b, "SELECT COUNT(*) FROM NORVA.T_TX"), "1");  // outside a transaction a statement commits
  a->StartTransaction();
  EXPECT_TRUE(a->InTransaction());
  a->Execute("INSERT INTO NORVA.T_TX (ID) VALUES (2)");
  EXPECT_EQ(One(*a, "SELECT COUNT(*) FROM NORVA.T_TX"), "2");
  EXPECT_EQ(One(*b, "SELECT COUNT(*) FROM NORVA.T_TX"), "1");  // readers never wait for the writer
  a->Rollback();
  EXPECT_FALSE(a->InTransaction());
  EXPECT_EQ(One(*a, "SELECT COUNT(*) FROM NORVA.T_TX"), "1");
  a->StartTransaction();
  a->Execute("INSERT INTO NORVA.T_TX (ID) VALUES (3)");
  a->Commit();
  EXPECT_EQ(One(*b, "SELECT COUNT(*) FROM NORVA.T_TX"), "2");
}

// Queries between BeginReadSnapshot and its end read one snapshot; a statement that writes ends
// it, runs and commits as without one, and the next query reads the data as it then stands.
TEST(SessionTest, ReadSnapshotSeesOneStateUntilAWriteOrItsEnd) {
  const std::string path = TempPath("snapshot.db");
  auto a = NewSession(path);
  auto b = NewSession(path);
  a->Execute("CREATE TABLE NORVA.T_FOTO (ID NUMBER(10))");
  a->Execute("CREATE SEQUENCE NORVA.SQ_FOTO");
  a->Execute("INSERT INTO NORVA.T_FOTO (ID) VALUES (1)");
  a->BeginReadSnapshot();
  a->BeginReadSnapshot();  // nested: the outer end counts
  EXPECT_EQ(One(*a, "SELECT COUNT(*) FROM NORVA.T_FOTO"), "1");
  b->Execute("INSERT INTO NORVA.T_FOTO (ID) VALUES (2)");  // another session writes meanwhile
  EXPECT_EQ(One(*a, "SELECT COUNT(*) FROM NORVA.T_FOTO"), "1");
  a->EndReadSnapshot();
  EXPECT_EQ(One(*a, "SELECT COUNT(*) FROM NORVA.T_FOTO"), "1");
  EXPECT_FALSE(a->InTransaction());

  // a write inside: committed at once, seen by the other session, and the snapshot starts again
  a->Execute("INSERT INTO NORVA.T_FOTO (ID) VALUES (3)");
  EXPECT_EQ(One(*b, "SELECT COUNT(*) FROM NORVA.T_FOTO"), "3");
  EXPECT_EQ(One(*a, "SELECT COUNT(*) FROM NORVA.T_FOTO"), "3");
  // a query that writes (a sequence) commits before the next statement
  EXPECT_EQ(One(*a, "SELECT NORVA.SQ_FOTO.NEXTVAL FROM DUAL"), "1");
  EXPECT_EQ(One(*a, "SELECT COUNT(*) FROM NORVA.T_FOTO"), "3");
  EXPECT_EQ(One(*b, "SELECT NORVA.SQ_FOTO.NEXTVAL FROM DUAL"), "2");
  b->Execute("INSERT INTO NORVA.T_FOTO (ID) VALUES (4)");
  EXPECT_EQ(One(*a, "SELECT COUNT(*) FROM NORVA.T_FOTO"), "3");
  // a transaction started inside ends the snapshot; its rollback really undoes
  a->StartTransaction();
  EXPECT_EQ(One(*a, "SELECT COUNT(*) FROM NORVA.T_FOTO"), "4");
  a->Execute("INSERT INTO NORVA.T_FOTO (ID) VALUES (5)");
  a->Rollback();
  EXPECT_EQ(One(*b, "SELECT COUNT(*) FROM NORVA.T_FOTO"), "4");
  a->EndReadSnapshot();
  b->Execute("INSERT INTO NORVA.T_FOTO (ID) VALUES (6)");
  EXPECT_EQ(One(*a, "SELECT COUNT(*) FROM NORVA.T_FOTO"), "5");  // after the end, every statement sees the latest
  EXPECT_EQ(ErrorCode(*b, "DELETE FROM NORVA.T_FOTO"), 0);     // and holds nothing the writer waits for
}

TEST(SessionTest, ReaderDoesNotBlockWriter) {
  const std::string path = TempPath("wal.db");
  auto writer = NewSession(path);
  auto reader = NewSession(path);
  writer->Execute("CREATE TABLE NORVA.T_WAL (ID NUMBER(10))");
  writer->Execute("INSERT INTO NORVA.T_WAL (ID) VALUES (1)");
  writer->Execute("INSERT INTO NORVA.T_WAL (ID) VALUES (2)");
  auto open = reader->Execute("SELECT ID FROM NORVA.T_WAL");
  ASSERT_TRUE(open->Next());
  writer->StartTransaction();
  writer->Execute("INSERT INTO NORVA.T_WAL (ID) VALUES (3)");
  writer->Commit();
  ASSERT_TRUE(open->Next());
  EXPECT_FALSE(open->Next());  // the reader's snapshot
  open.reset();
  EXPECT_EQ(One(*reader, "SELECT COUNT(*) FROM NORVA.T_WAL"), "3");
}

// A cursor kept open between calls: its owner reads the rest before the session writes, so its
// rows stay those of the moment it ran and the write starts on the latest state.
TEST(SessionTest, AnOpenCursorIsReadToItsEndBeforeTheSessionWrites) {
  const std::string path = TempPath("kept.db");
  auto a = NewSession(path);
  auto b = NewSession(path);
  a->Execute("CREATE TABLE NORVA.T_ABERTO (ID NUMBER(10), VALOR NUMBER(15,2))");
  a->StartTransaction();
  for (int i = 1; i <= 50; ++i) a->Execute("INSERT INTO NORVA.T_ABERTO (ID, VALOR) VALUES (" + std::to_string(i) + ", " + std::to_string(i) + ".25)");
  a->Commit();
  auto open = a->Execute("SELECT ID, VALOR FROM NORVA.T_ABERTO ORDER BY ID");
  std::vector<std::string> read;
  int calls = 0;
  auto readRest = [&] {
    ++calls;
    while (open->Next()) read.push_back(open->Get(0).text + "=" + open->Get(1).text);
  };
  ASSERT_TRUE(open->Next());
  read.push_back(open->Get(0).text + "=" + open->Get(1).text);
  open->ReadRestBeforeWrites(readRest);
  EXPECT_EQ(One(*a, "SELECT COUNT(*) FROM NORVA.T_ABERTO"), "50");  // a query reads nothing of it
  EXPECT_EQ(calls, 0);
  b->Execute("UPDATE NORVA.T_ABERTO SET VALOR = 0 WHERE ID = 40");  // another session commits
  a->Execute("DELETE FROM NORVA.T_ABERTO WHERE ID > 10");
  EXPECT_EQ(calls, 1);
  ASSERT_EQ(read.size(), 50u);
  EXPECT_EQ(read[0], "1=1.25");
  EXPECT_EQ(read[39], "40=40.25");
  EXPECT_EQ(One(*b, "SELECT COUNT(*) FROM NORVA.T_ABERTO"), "10");
  a->StartTransaction();  // once only
  a->Rollback();
  EXPECT_EQ(calls, 1);
  open.reset();

  // the binary form of a number, its text made when the whole value is asked for
  auto c = a->Execute("SELECT ID, VALOR, VALOR * 3 FROM NORVA.T_ABERTO WHERE ID = 7");
  ASSERT_TRUE(c->Next());
  EXPECT_EQ(c->GetBinary(0).integer, 7);
  EXPECT_DOUBLE_EQ(c->GetBinary(1).number, 7.25);
  EXPECT_EQ(c->Get(1).text, "7.25");
  EXPECT_EQ(c->Get(2).text, "21.75");
  EXPECT_EQ(c->Get(0).text, "7");

  // the row's cells where the cursor holds them, as GetBinary gives them, before and after a Get
  auto v = a->Execute("SELECT ID, VALOR, 'ação', NULL, TO_DATE('15/03/2024 10:30', 'DD/MM/YYYY HH24:MI'), "
                      "12345678901234567890.5, ID FROM NORVA.T_ABERTO WHERE ID = 7");
  ASSERT_TRUE(v->Next());
  EXPECT_EQ(v->Get(6).text, "7");
  std::vector<CellView> cells(7);
  v->ViewRow(cells.data());
  for (size_t c = 0; c < cells.size(); ++c) {
    const Value& b = v->GetBinary(c);
    EXPECT_EQ(cells[c].type, b.type) << c;
    if (b.type == ValueType::Integer) EXPECT_EQ(cells[c].integer, b.integer) << c;
    if (b.type == ValueType::Number) EXPECT_DOUBLE_EQ(cells[c].number, b.number) << c;
    if (b.type == ValueType::Date) EXPECT_DOUBLE_EQ(cells[c].number, b.date) << c;
    if (b.type != ValueType::Integer && b.type != ValueType::Date) EXPECT_EQ(cells[c].text, b.text) << c;
  }
  EXPECT_EQ(cells[0].integer, 7);
  EXPECT_DOUBLE_EQ(cells[1].number, 7.25);
  EXPECT_EQ(cells[2].text, "ação");
  EXPECT_EQ(cells[3].type, ValueType::Null);
  EXPECT_EQ(v->Get(5).text, "12345678901234567890.5");
  v.reset();

  // a row packed by its cursor as it reads it is the row its views pack to, at the width its
  // bytes take; at another width, or where the room is one byte short, nothing is packed
  const struct {
    const char* sql;
    unsigned width;
  } rows[] = {
      {"SELECT ID, VALOR, 'ação', NULL, TO_DATE('15/03/2024 10:30', 'DD/MM/YYYY HH24:MI'), "
       "12345678901234567890.5, -ID * 100000, 'abcdefghijklmnopqrstuvwxyz0123456789' FROM NORVA.T_ABERTO WHERE ID = 7",
       1},
      {"SELECT ID, RPAD('x', 300, 'y'), VALOR, NULL FROM NORVA.T_ABERTO WHERE ID = 7", 2},
  };
  for (const auto& row : rows) {
    auto p = a->Execute(row.sql);
    ASSERT_TRUE(p->Next()) << row.sql;
    const size_t columns = p->Columns().size();
    constexpr size_t kRoom = 1024;
    std::vector<uint8_t> byCursor(kRoom + packed::kTail), byViews(kRoom + packed::kTail);
    for (unsigned width : {1u, 2u, 4u})
      if (width != row.width) EXPECT_EQ(p->PackRow(byCursor.data(), kRoom, width), 0u) << row.sql << width;
    const size_t size = p->PackRow(byCursor.data(), kRoom, row.width);
    ASSERT_GT(size, 0u) << row.sql;
    std::vector<CellView> views(columns);
    p->ViewRow(views.data());
    const size_t viewed = packed::PackInPlaceAt(row.width, byViews.data(), kRoom, columns,
                                                [&](size_t c, CellView& o) { o = views[c]; });
    ASSERT_EQ(size, viewed) << row.sql;
    EXPECT_EQ(std::vector<uint8_t>(byCursor.begin(), byCursor.begin() + static_cast<std::ptrdiff_t>(size)),
              std::vector<uint8_t>(byViews.begin(), byViews.begin() + static_cast<std::ptrdiff_t>(size)))
        << row.sql;
    EXPECT_EQ(p->PackRow(byCursor.data(), size - 1, row.width), 0u) << row.sql;
    EXPECT_EQ(p->PackRow(byCursor.data(), size, row.width), size) << row.sql;
  }
}

// Binds stored into sized columns: values that fit go in as they are, the others as the column
// takes them (rounded to its scale) or refused, whichever way the statement runs.
TEST(SessionTest, BoundValuesStoredIntoSizedColumnsFitRoundOrFail) {
  auto s = NewSession();
  s->Execute("CREATE TABLE NORVA.T_TAM (ID NUMBER(4), V NUMBER(5,2), S VARCHAR2(3))");
  const std::string insert = "INSERT INTO NORVA.T_TAM (ID, V, S) VALUES (:ID, :V, :S)";
  auto row = [&](int64_t id, Value v, Value text) {
    std::vector<Bind> b{{"ID", Value::FromInteger(id)}, {"V", std::move(v)}, {"S", std::move(text)}};
    std::string error;
    const int code = ErrorCode(*s, insert, b, &error);
    return code ? error : "";
  };
  EXPECT_EQ(row(1, Value::FromNumber(12.5), Value::FromText("abc")), "");
  EXPECT_EQ(row(2, Value::FromDecimal("1.255"), Value::FromText("ão")), "");  // 4 bytes, 2 characters
  EXPECT_EQ(row(3, Value::FromNumber(999.994), Value::Null()), "");
  EXPECT_EQ(row(4, Value::FromInteger(7), Value::FromText("12")), "");
  EXPECT_EQ(row(5, Value::FromNumber(999.995), Value::Null()).substr(0, 9), "ORA-01438");
  EXPECT_EQ(row(6, Value::FromNumber(1), Value::FromText("abcd")),
            "ORA-12899: value too large for column \"NORVA\".\"T_TAM\".\"S\" (actual: 4, maximum: 3)");
  EXPECT_EQ(row(12345, Value::FromNumber(1), Value::Null()).substr(0, 9), "ORA-01438");
  EXPECT_EQ(One(*s, "SELECT V FROM NORVA.T_TAM WHERE ID = 2"), "1.26");
  EXPECT_EQ(One(*s, "SELECT V FROM NORVA.T_TAM WHERE ID = 3"), "999.99");
  EXPECT_EQ(One(*s, "SELECT S FROM NORVA.T_TAM WHERE ID = 2"), "ão");
  EXPECT_EQ(One(*s, "SELECT COUNT(*) FROM NORVA.T_TAM"), "4");
  // the same bind stored and compared: the comparison takes the value as bound
  std::vector<Bind> b{{"V", Value::FromDecimal("12.504")}};
  s->Execute("UPDATE NORVA.T_TAM SET V = :V WHERE ID = 1 AND :V > 12.5", b);
  EXPECT_EQ(One(*s, "SELECT V FROM NORVA.T_TAM WHERE ID = 1"), "12.5");
  EXPECT_EQ(s->RowsAffected(), 1);
}

TEST(SessionTest, OpeningAnUpToDateDatabaseDoesNotWaitForAWriter) {
  const std::string path = TempPath("busy.db");
  auto writer = NewSession(path);
  writer->StartTransaction();
  writer->Execute("INSERT INTO NORVA.PARAMETERS (NAME) VALUES ('em andamento')");
  OpenOptions options;
  options.busyTimeoutMs = 50;
  auto reader = NewSession(path, options);
  EXPECT_EQ(One(*reader, "SELECT COUNT(*) FROM NORVA.PARAMETERS"), "0");
  EXPECT_EQ(ErrorCode(*reader, "INSERT INTO NORVA.PARAMETERS (NAME) VALUES ('outro')"), 54);
  writer->Commit();
  EXPECT_EQ(One(*reader, "SELECT COUNT(*) FROM NORVA.PARAMETERS"), "1");
}

TEST(SessionTest, TwoWritersTakeTurns) {
  const std::string path = TempPath("writers.db");
  auto a = NewSession(path);
  auto b = NewSession(path);
  a->Execute("CREATE TABLE NORVA.T_VEZ (ID NUMBER(10))");
  a->StartTransaction();
  EXPECT_EQ(One(*a, "SELECT COUNT(*) FROM NORVA.T_VEZ"), "0");
  std::thread other([&] {
    b->StartTransaction();  // waits for a's commit
    b->Execute("INSERT INTO NORVA.T_VEZ (ID) VALUES (2)");
    b->Commit();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  a->Execute("INSERT INTO NORVA.T_VEZ (ID) VALUES (1)");
  a->Commit();
  other.join();
  EXPECT_EQ(One(*a, "SELECT COUNT(*) FROM NORVA.T_VEZ"), "2");
}

// A block takes the write lock at its first write: one that only reads (and calls procedures that
// only read) runs at once beside another session's uncommitted write; one that writes waits for it.
TEST(SessionTest, ABlockThatOnlyReadsDoesNotWaitForAnotherSessionsWrite) {
  const std::string path = TempPath("block-lock.db");
  auto a = NewSession(path);
  a->Execute("CREATE TABLE NORVA.T_TRAVA (ID NUMBER(10))");
  a->Execute("INSERT INTO NORVA.T_TRAVA (ID) VALUES (1)");
  a->Execute("CREATE SEQUENCE NORVA.SQ_TRAVA");
  a->StartTransaction();
  a->Execute("INSERT INTO NORVA.T_TRAVA (ID) VALUES (2)");
  OpenOptions options;
  options.busyTimeoutMs = 50;
  auto b = NewSession(path, options);
  std::vector<Bind> out{{"N", Value::Null(), BindDirection::Out}, {"E", Value::Null(), BindDirection::Out}};
  b->Execute("DECLARE n NUMBER; BEGIN SELECT COUNT(*) INTO n FROM NORVA.T_TRAVA; :N := n; "
             "NORVA.PKG_NORVA.SET_EMPRESA(n + 6); :E := NORVA.PKG_NORVA.GET_EMPRESA; END;",
             out);
  EXPECT_EQ(Render(out[0].value), "1");
  EXPECT_EQ(Render(out[1].value), "7");
  // one that writes is refused as any write is, after its wait, and leaves nothing
  std::string text;
  EXPECT_EQ(ErrorCode(*b, "DECLARE n NUMBER; BEGIN SELECT COUNT(*) INTO n FROM NORVA.T_TRAVA; "
                          "INSERT INTO NORVA.T_TRAVA (ID) VALUES (n + 10); END;", {}, &text),
            54) << text;
  EXPECT_EQ(ErrorCode(*b, "DECLARE n NUMBER; BEGIN SELECT NORVA.SQ_TRAVA.NEXTVAL INTO n FROM DUAL; END;"), 54);
  a->Commit();
  // the lock taken, what the block wrote before it failed is undone
  EXPECT_EQ(ErrorCode(*b, "DECLARE n NUMBER; BEGIN SELECT COUNT(*) INTO n FROM NORVA.T_TRAVA; "
                          "INSERT INTO NORVA.T_TRAVA (ID) VALUES (n + 10); "
                          "RAISE_APPLICATION_ERROR(-20001, 'desfaz'); END;"),
            20001);
  EXPECT_EQ(One(*a, "SELECT COUNT(*) FROM NORVA.T_TRAVA"), "2");
}

// A block that read before another session committed takes the lock at its write on the latest
// state: it waits for the other writer and then writes, never refused for having read earlier.
TEST(SessionTest, ABlockThatReadThenWritesWaitsForTheOtherWriter) {
  const std::string path = TempPath("block-wait.db");
  auto a = NewSession(path);
  auto b = NewSession(path);
  a->Execute("CREATE TABLE NORVA.T_ESPERA (ID NUMBER(10))");
  a->Execute("INSERT INTO NORVA.T_ESPERA (ID) VALUES (1)");
  a->StartTransaction();
  a->Execute("INSERT INTO NORVA.T_ESPERA (ID) VALUES (2)");
  // b's wait for the lock: the first time it is asked to wait, a commits
  struct Waiting {
    Session* writer;
    int calls = 0;
  } waiting{a.get()};
  sqlite3_busy_handler(
      static_cast<SqliteSession&>(*b).Db(),
      [](void* p, int tries) {
        auto* w = static_cast<Waiting*>(p);
        if (w->calls++ == 0) w->writer->Commit();
        return tries < 100 ? 1 : 0;
      },
      &waiting);
  std::vector<Bind> out{{"N", Value::Null(), BindDirection::Out}};
  b->Execute("DECLARE n NUMBER; BEGIN SELECT COUNT(*) INTO n FROM NORVA.T_ESPERA; :N := n; "
             "INSERT INTO NORVA.T_ESPERA (ID) VALUES (n + 10); END;",
             out);
  EXPECT_GE(waiting.calls, 1);
  EXPECT_EQ(Render(out[0].value), "1");  // read before a committed
  EXPECT_EQ(One(*a, "SELECT COUNT(*) FROM NORVA.T_ESPERA"), "3");
  EXPECT_EQ(One(*a, "SELECT MAX(ID) FROM NORVA.T_ESPERA"), "11");
}

TEST(SessionTest, SameStatementOpenSeveralTimes) {
  auto s = NewSession();
  auto c1 = s->Execute("SELECT DUMMY FROM DUAL");
  auto c2 = s->Execute("SELECT DUMMY FROM DUAL");
  auto c3 = s->Execute("SELECT DUMMY FROM DUAL");
  for (auto* c : {c1.get(), c2.get(), c3.get()}) {
    ASSERT_TRUE(c->Next());
    EXPECT_EQ(c->Get(0).text, "X");
    EXPECT_FALSE(c->Next());
  }
  c2.reset();
  EXPECT_EQ(One(*s, "SELECT DUMMY FROM DUAL"), "X");
}

struct MaskCase {
  const char* sql;
  std::vector<Bind> binds;
  const char* result;
};

void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.sql; }

class MaskTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MaskTest, FormatsBoundTextWithABoundMask) {
  auto s = NewSession();
  EXPECT_EQ(One(*s, GetParam().sql, GetParam().binds), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MaskTest,
    ::testing::Values(
        MaskCase{"SELECT TRIM(LPAD(TO_CHAR(:VALOR,'FM'||:MASCARA),LENGTH(TO_CHAR(:MASCARA)))) FROM DUAL",
                 {{"VALOR", Value::FromText("1234,5")}, {"MASCARA", Value::FromText("999G990D00")}}, "1.234,50"},
        MaskCase{"SELECT TRIM(LPAD(TO_CHAR(:VALOR,'FM'||:MASCARA),LENGTH(TO_CHAR(:MASCARA)))) FROM DUAL",
                 {{"VALOR", Value::FromNumber(7)}, {"MASCARA", Value::FromText("00000")}}, "00007"},
        MaskCase{"SELECT TO_CHAR(TO_DATE(:VALOR,'DD/MM/YYYY HH24:MI:SS'),:MASCARA) FROM DUAL",
                 {{"VALOR", Value::FromText("15/01/2024 10:20:30")}, {"MASCARA", Value::FromText("YYYYMMDD HH24MI")}}, "20240115 1020"},
        MaskCase{"SELECT  RPAD(:VALOR, :TAMANHO) as RESULTADO FROM DUAL",
                 {{"VALOR", Value::FromText("ab")}, {"TAMANHO", Value::FromText("4")}}, "ab  "},
        MaskCase{"SELECT TO_CHAR(:D, 'DD/MM/YYYY') FROM DUAL", {{"D", Value::FromDate(45306.75)}}, "15/01/2024"},
        MaskCase{"SELECT :N * 2 FROM DUAL", {{"N", Value::FromDecimal("0.15")}}, "0.3"}));

TEST(SessionTest, ServerClockMovesApartFromTheWorkstation) {
  auto clock = std::make_shared<ServerClock>();
  OpenOptions options;
  options.clock = clock;
  auto s = OpenSession(":memory:", options);
  clock->SetOffset(3.0 / 24);
  auto c = s->Execute("SELECT SYSDATE \"Data\" FROM DUAL");
  ASSERT_TRUE(c->Next());
  const double diff = c->Get(0).date - dt::WallClockNow();
  EXPECT_NEAR(diff, 0.125, 2.0 / 86400);
  clock->SetFixed(FixedNow());
  EXPECT_EQ(One(*s, "SELECT SYSDATE FROM DUAL"), "2024-03-15 10:30:45");
  clock->Release();
  c = s->Execute("SELECT SYSDATE FROM DUAL");
  ASSERT_TRUE(c->Next());
  EXPECT_NEAR(c->Get(0).date, dt::WallClockNow(), 2.0 / 86400);
}

// A bound date meets SYSDATE and the DATE columns as one type (NVL, CASE, differences in days), as
// the certificate check and the cancellations write it.
TEST(SessionTest, BoundDatesMeetSysdateAndDateColumnsAsDates) {
  auto s = NewSession();
  s->Execute("CREATE TABLE NORVA.T_DATAS (ID NUMBER(10), D DATE)");
  s->Execute("INSERT INTO NORVA.T_DATAS (ID, D) VALUES (1, NULL)");
  s->Execute("INSERT INTO NORVA.T_DATAS (ID, D) VALUES (2, TO_DATE('20/03/2024 08:00:00', 'DD/MM/YYYY HH24:MI:SS'))");
  const Value may10 = Value::FromDate(dt::FromCivil({2024, 5, 10, 18, 0, 0}));
  struct Case {
    std::string sql;
    Value bound;
    const char* expected;
  };
  const Case cases[] = {
      {"SELECT NVL(:D, SYSDATE) FROM DUAL", Value::Null(), "2024-03-15 10:30:45"},
      {"SELECT NVL(:D, SYSDATE) FROM DUAL", may10, "2024-05-10 18:00:00"},
      {"SELECT NVL(D, :D) FROM NORVA.T_DATAS WHERE ID = 1", may10, "2024-05-10 18:00:00"},
      {"SELECT NVL(D, :D) FROM NORVA.T_DATAS WHERE ID = 2", may10, "2024-03-20 08:00:00"},
      {"SELECT NVL(:D, SYSDATE + 36500) FROM DUAL", Value::Null(), "2124-02-20 10:30:45"},
      {"SELECT NVL(TRUNC(D), :D) FROM NORVA.T_DATAS WHERE ID = 2", may10, "2024-03-20 00:00:00"},
      {"SELECT NVL(D, TRUNC(SYSDATE)) FROM NORVA.T_DATAS WHERE ID = 1", Value::Null(), "2024-03-15 00:00:00"},
      {"SELECT CASE WHEN ID = 1 THEN :D ELSE SYSDATE END FROM NORVA.T_DATAS WHERE ID = 1", may10, "2024-05-10 18:00:00"},
      {"SELECT TRUNC(:D) - TRUNC(SYSDATE) FROM DUAL", may10, "56"},
      {"SELECT :D - D FROM NORVA.T_DATAS WHERE ID = 2", may10, "51.416666666666666666666666666666666667"},
      {"SELECT COUNT(*) FROM NORVA.T_DATAS WHERE D < :D", may10, "1"},
      {"SELECT TO_CHAR(:D + 1, 'DD/MM/YYYY HH24:MI') FROM DUAL", may10, "11/05/2024 18:00"},
      {"SELECT TRUNC(TO_DATE(:D, 'DD/MM/YYYY HH24:MI:SS')) - TRUNC(SYSDATE) \"Dias\" FROM DUAL",
       Value::FromText("14/03/2024 23:59:59"), "-1"},
      {"SELECT TRUNC(TO_DATE(:D, 'DD/MM/YYYY HH24:MI:SS')) - TRUNC(SYSDATE) \"Dias\" FROM DUAL",
       Value::FromText("15/03/2024 00:00:01"), "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(One(*s, c.sql, {{"D", c.bound}}), c.expected) << c.sql << " " << Render(c.bound);
  std::vector<Bind> none{{"D", Value::Null()}};
  s->Execute("UPDATE NORVA.T_DATAS SET D = NVL(:D, SYSDATE) WHERE ID = 1", none);
  EXPECT_EQ(One(*s, "SELECT D FROM NORVA.T_DATAS WHERE ID = 1"), "2024-03-15 10:30:45");
}

// A bound value beside || is text, whatever the other side: the MDF-e payment group joins a bound
// number and a NUMBER column so.
TEST(SessionTest, BoundValuesConcatenateAsTexts) {
  auto s = NewSession();
  s->Execute("CREATE TABLE NORVA.T_JUNTA (ID NUMBER(10), V NUMBER(15,2), T VARCHAR2(10))");
  s->Execute("INSERT INTO NORVA.T_JUNTA (ID, V, T) VALUES (1, 2.5, 'x')");
  struct Case {
    const char* sql;
    Value bound;
    const char* expected;
  };
  const Case cases[] = {
      {"SELECT :P || ID FROM NORVA.T_JUNTA", Value::FromInteger(1), "11"},
      {"SELECT ID || :P FROM NORVA.T_JUNTA", Value::FromInteger(2), "12"},
      {"SELECT :P || V FROM NORVA.T_JUNTA", Value::FromDecimal("0.5"), ",52,5"},
      {"SELECT :P || T FROM NORVA.T_JUNTA", Value::FromText("ab"), "abx"},
      {"SELECT :P || ID FROM NORVA.T_JUNTA", Value::FromText("ab"), "ab1"},
      {"SELECT :P || ID FROM NORVA.T_JUNTA", Value::Null(), "1"},
      {"SELECT CASE WHEN :P || ID = '11' THEN 'sim' END FROM NORVA.T_JUNTA", Value::FromInteger(1), "sim"},
  };
  for (const Case& c : cases) EXPECT_EQ(One(*s, c.sql, {{"P", c.bound}}), c.expected) << c.sql << " " << Render(c.bound);
}

TEST(SessionTest, UserIsTheSessionsOracleUser) {
  OpenOptions options;
  options.user = "operador";
  auto s = NewSession(":memory:", options);
  EXPECT_EQ(One(*s, "select user \"USER\" from dual"), "OPERADOR");
  EXPECT_EQ(s->UserName(), "OPERADOR");
}

TEST(SessionTest, SequencesAdvanceAndKeepCurrval) {
  auto s = NewSession();
  s->Execute("CREATE SEQUENCE NORVA.SQ_TESTE START WITH 5 INCREMENT BY 5");
  EXPECT_EQ(One(*s, "SELECT NORVA.SQ_TESTE.NEXTVAL SEQUENCIAL FROM DUAL"), "5");
  EXPECT_EQ(One(*s, "SELECT NORVA.SQ_TESTE.NEXTVAL SEQUENCIAL FROM DUAL"), "10");
  EXPECT_EQ(One(*s, "SELECT NORVA.SQ_TESTE.CURRVAL FROM DUAL"), "10");
  s->Execute("CREATE TABLE NORVA.T_SEQ (ID NUMBER(10))");
  s->Execute("INSERT INTO NORVA.T_SEQ (ID) VALUES (NORVA.SQ_TESTE.NEXTVAL)");
  EXPECT_EQ(One(*s, "SELECT ID FROM NORVA.T_SEQ"), "15");
  s->Execute("DROP SEQUENCE NORVA.SQ_TESTE");
  EXPECT_EQ(ErrorCode(*s, "SELECT NORVA.SQ_TESTE.NEXTVAL FROM DUAL"), 2289);
}

TEST(SessionTest, DatabaseLinkReachesTheMasterDatabase) {
  const std::string master = TempPath("master.db");
  {
    auto m = NewSession(master);
    m->Execute("CREATE TABLE NORVA.T_MESTRE (ID NUMBER(10), NOME VARCHAR2(20))");
    m->Execute("INSERT INTO NORVA.T_MESTRE (ID, NOME) VALUES (1, 'mestre')");
    m->Execute("CREATE SEQUENCE NORVA.SQ_MESTRE START WITH 70");
  }
  OpenOptions options;
  options.masterPath = master;
  auto s = NewSession(TempPath("local.db"), options);
  EXPECT_EQ(One(*s, "SELECT NOME FROM NORVA.T_MESTRE@MASTER WHERE ID = 1"), "mestre");
  EXPECT_EQ(One(*s, "SELECT NORVA.SQ_MESTRE.NEXTVAL@MASTER FROM DUAL"), "70");
  EXPECT_EQ(ErrorCode(*s, "SELECT NOME FROM NORVA.T_MESTRE WHERE ID = 1"), 942);
  s->Execute("INSERT INTO NORVA.T_MESTRE@MASTER (ID, NOME) VALUES (2, 'novo')");
  s->Execute("BEGIN NORVA.PKG_RPL.ENABLE_REPLICATION_MODE; NORVA.PKG_RPL.ENABLE_REPLICATION_MODE@MASTER; "
             "INSERT INTO NORVA.T_MESTRE@MASTER (ID, NOME) SELECT NORVA.SQ_MESTRE.nextval@MASTER, NOME FROM NORVA.T_MESTRE@MASTER WHERE ID = 1; "
             "NORVA.PKG_RPL.DISABLE_REPLICATION_MODE@MASTER; NORVA.PKG_RPL.DISABLE_REPLICATION_MODE; END;");
  EXPECT_EQ(One(*s, "SELECT MAX(ID) FROM NORVA.T_MESTRE@MASTER"), "71");
  EXPECT_EQ(ErrorCode(*s, "BEGIN NORVA.PKG_RPL.ENABLE_REPLICATION_MODE@OUTRO; END;"), 2019);
  auto m = NewSession(master);
  EXPECT_EQ(One(*m, "SELECT COUNT(*) FROM NORVA.T_MESTRE"), "3");
}

// A cursor still reads its rows when the session lets go of its statement meanwhile: the cache
// emptied by DDL, a twin of a statement open more often than twins are kept, the session closed.
TEST(SessionTest, OpenCursorsOutliveTheirStatementsInTheSession) {
  auto s = NewSession();
  s->Execute("CREATE TABLE NORVA.T_VIDA (ID NUMBER(10))");
  for (int i = 1; i <= 3; ++i) {
    std::vector<Bind> b{{"ID", Value::FromInteger(i)}};
    s->Execute("INSERT INTO NORVA.T_VIDA (ID) VALUES (:ID)", b);
  }
  const char* const sql = "SELECT ID FROM NORVA.T_VIDA ORDER BY ID";
  auto first = s->Execute(sql);
  ASSERT_TRUE(first->Next());
  EXPECT_EQ(first->Get(0).text, "1");
  s->Execute("CREATE TABLE NORVA.T_VIDA_B (X NUMBER)");  // empties the statement cache
  std::vector<std::unique_ptr<Cursor>> many;
  for (int k = 0; k < 12; ++k) {
    many.push_back(s->Execute(sql));
    ASSERT_TRUE(many.back()->Next());
  }
  for (size_t k = 0; k < many.size(); k += 2) many[k].reset();  // twins of every kind go first
  for (auto& c : many)
    if (c) {
      ASSERT_TRUE(c->Next());
      EXPECT_EQ(c->Get(0).text, "2");
    }
  many.clear();
  std::string rest;
  while (first->Next()) rest += first->Get(0).text;
  EXPECT_EQ(rest, "23");
  first.reset();
  EXPECT_EQ(One(*s, "SELECT COUNT(*) FROM NORVA.T_VIDA"), "3");
  auto open = s->Execute(sql);
  ASSERT_TRUE(open->Next());
  s->Close();
  EXPECT_EQ(open->Get(0).text, "1");
  open.reset();
}

TEST(SessionTest, CloseEndsTheConnection) {
  auto s = NewSession();
  EXPECT_TRUE(s->Connected());
  s->Close();
  EXPECT_FALSE(s->Connected());
  EXPECT_EQ(ErrorCode(*s, "SELECT 1 FROM DUAL"), 3114);
}

TEST(SessionTest, ScriptsSplitIntoStatements) {
  const auto parts = SplitScript(
      "SELECT 'a;b' FROM DUAL;\n-- comment; here\nBEGIN NULL; IF 1 = 1 THEN NULL; END IF; END;\n"
      "DECLARE X NUMBER; BEGIN X := 1; END;\n/\nSELECT 2 FROM DUAL\n/\n");
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_EQ(parts[0], "SELECT 'a;b' FROM DUAL");
  EXPECT_EQ(parts[1].rfind("BEGIN NULL;", 0), 0u);
  EXPECT_EQ(parts[2], "DECLARE X NUMBER; BEGIN X := 1; END;");
  EXPECT_EQ(parts[3], "SELECT 2 FROM DUAL");
}

}  // namespace
}  // namespace oracle::test
