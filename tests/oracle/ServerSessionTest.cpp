// Stations sharing one server database: what the server itself gives (row locks, readers that
// never wait, sequences outside transactions, a temporary table per session). These run on the
// server configuration (NORVA_TEST_DB) only.
#include <chrono>
#include <set>
#include <thread>

#include "tests/support/ServerDatabase.h"
#include "TestSupport.h"

namespace oracle::test {
namespace {

class ServerSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (ServerUnderTest().empty()) GTEST_SKIP() << "NORVA_TEST_DB names no server";
    uri_ = FreshServerDatabase();
    a_ = OpenSession(uri_);
    b_ = OpenSession(uri_);
    a_->Execute("CREATE TABLE NORVA.T_ESTACAO (ID NUMBER(10) NOT NULL, VALOR NUMBER(15,2), "
                "CONSTRAINT PK_T_ESTACAO PRIMARY KEY (ID))");
    a_->Execute("INSERT INTO NORVA.T_ESTACAO (ID, VALOR) VALUES (1, 10)");
    a_->Execute("CREATE SEQUENCE NORVA.SQ_ESTACAO START WITH 1 NOCACHE");
  }
  std::string uri_;
  std::unique_ptr<Session> a_, b_;
};

TEST_F(ServerSessionTest, ALockedRowAnswersNowaitAndReadersSeeTheCommittedValue) {
  a_->StartTransaction();
  a_->Execute("UPDATE NORVA.T_ESTACAO SET VALOR = 99 WHERE ID = 1");
  std::string text;
  EXPECT_EQ(54, ErrorCode(*b_, "SELECT VALOR FROM NORVA.T_ESTACAO WHERE ID = 1 FOR UPDATE NOWAIT", {}, &text));
  EXPECT_EQ("ORA-00054: resource busy and acquire with NOWAIT specified or timeout expired", text);
  EXPECT_EQ("10", One(*b_, "SELECT VALOR FROM NORVA.T_ESTACAO WHERE ID = 1"));
  a_->Commit();
  EXPECT_EQ("99", One(*b_, "SELECT VALOR FROM NORVA.T_ESTACAO WHERE ID = 1 FOR UPDATE NOWAIT"));
}

// What Oracle refuses is refused with Oracle's code on the server too.
TEST_F(ServerSessionTest, StatementsOracleRefusesAnswerItsCodes) {
  EXPECT_EQ(937, ErrorCode(*a_, "SELECT ID, COUNT(*) FROM NORVA.T_ESTACAO"));
  EXPECT_EQ(936, ErrorCode(*a_, "SELECT ID FROM NORVA.T_ESTACAO WHERE"));
  EXPECT_EQ(936, ErrorCode(*a_, "SELECT ID FROM NORVA.T_ESTACAO WHERE ORDER BY 1"));
  EXPECT_EQ("1", One(*a_, "SELECT COUNT(*) FROM NORVA.T_ESTACAO"));
}

TEST_F(ServerSessionTest, AStationOpensWhileAnotherHoldsUncommittedChanges) {
  a_->StartTransaction();
  a_->Execute("INSERT INTO NORVA.T_ESTACAO (ID, VALOR) VALUES (2, 20)");
  const auto start = std::chrono::steady_clock::now();
  auto c = OpenSession(uri_);
  EXPECT_EQ("1", One(*c, "SELECT COUNT(*) FROM NORVA.T_ESTACAO"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  a_->Rollback();
}

TEST_F(ServerSessionTest, ARolledBackDrawIsNotHandedOutAgain) {
  EXPECT_EQ("1", One(*a_, "SELECT NORVA.SQ_ESTACAO.NEXTVAL FROM DUAL"));
  b_->StartTransaction();
  EXPECT_EQ("2", One(*b_, "SELECT NORVA.SQ_ESTACAO.NEXTVAL FROM DUAL"));
  b_->Rollback();
  EXPECT_EQ("3", One(*a_, "SELECT NORVA.SQ_ESTACAO.NEXTVAL FROM DUAL"));
  EXPECT_EQ("3", One(*a_, "SELECT NORVA.SQ_ESTACAO.CURRVAL FROM DUAL"));
}

TEST_F(ServerSessionTest, EachSessionHasItsOwnSessionTablesKeptAcrossCommits) {
  a_->StartTransaction();
  a_->Execute("INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (7, 1)");
  a_->Commit();
  EXPECT_EQ("1", One(*a_, "SELECT COUNT(*) FROM NORVA.CLAUSULA_IN WHERE CHAVE = 7"));
  EXPECT_EQ("0", One(*b_, "SELECT COUNT(*) FROM NORVA.CLAUSULA_IN WHERE CHAVE = 7"));
}

TEST_F(ServerSessionTest, AFailedStatementInATransactionLeavesTheRestOfIt) {
  a_->StartTransaction();
  a_->Execute("INSERT INTO NORVA.T_ESTACAO (ID, VALOR) VALUES (3, 30)");
  EXPECT_EQ(1, ErrorCode(*a_, "INSERT INTO NORVA.T_ESTACAO (ID, VALOR) VALUES (3, 31)"));
  a_->Commit();
  EXPECT_EQ("30", One(*b_, "SELECT VALOR FROM NORVA.T_ESTACAO WHERE ID = 3"));
}

// A list of look-ups read in part once runs again on server cursors, planned with its joins in
// the order written: the same rows in the same order, one cursor beside another, and the session's
// planner settings its own again for the statements that run while they are open.
TEST_F(ServerSessionTest, AListOfLookUpsOnServerCursorsKeepsItsRowsAndTheSessionsSettings) {
  a_->Execute("CREATE TABLE NORVA.T_DONO_E (ID_DONO NUMBER(5) PRIMARY KEY, NOME VARCHAR2(10))");
  a_->Execute("CREATE TABLE NORVA.T_LISTA_E (ID NUMBER(5) PRIMARY KEY, SERIE NUMBER(3), ID_DONO NUMBER(5))");
  a_->StartTransaction();
  for (int id = 1; id <= 4; ++id)
    a_->Execute("INSERT INTO NORVA.T_DONO_E VALUES (" + std::to_string(id) + ", 'dono" + std::to_string(id) + "')");
  for (int id = 1; id <= 250; ++id)
    a_->Execute("INSERT INTO NORVA.T_LISTA_E VALUES (" + std::to_string(id) + ", " + std::to_string(id % 4) + ", " +
                (id % 5 == 0 ? std::string("NULL") : std::to_string(id % 5)) + ")");
  a_->Commit();
  const std::string lista = "SELECT L.SERIE, L.ID, D.NOME FROM NORVA.T_LISTA_E L, NORVA.T_DONO_E D "
                            "WHERE D.ID_DONO(+) = L.ID_DONO AND L.SERIE >= 0 ORDER BY L.SERIE DESC, L.ID";
  const std::string setting = "SELECT current_setting('join_collapse_limit') FROM DUAL";
  const std::string before = One(*a_, setting);
  auto rows = [](Cursor& c, size_t most) {
    std::vector<std::string> out;
    while (out.size() < most && c.Next()) out.push_back(Render(c.Get(0)) + "|" + Render(c.Get(1)) + "|" + Render(c.Get(2)));
    return out;
  };
  std::vector<std::string> expected;
  for (int serie = 3; serie >= 0; --serie)
    for (int id = 1; id <= 250; ++id)
      if (id % 4 == serie)
        expected.push_back(std::to_string(serie) + "|" + std::to_string(id) + "|" +
                           (id % 5 == 0 ? std::string("<null>") : "dono" + std::to_string(id % 5)));
  {
    auto plain = a_->Execute(lista);
    EXPECT_EQ(rows(*plain, 1000), expected);
  }
  a_->Execute(lista)->Next();  // read in part: its next runs are on server cursors
  auto first = a_->Execute(lista);
  std::vector<std::string> read = rows(*first, 3);
  EXPECT_EQ(One(*a_, setting), before);
  auto beside = a_->Execute(lista);
  EXPECT_EQ(One(*a_, setting), before);
  EXPECT_EQ(rows(*beside, 1000), expected);
  for (const std::string& r : rows(*first, 1000)) read.push_back(r);
  EXPECT_EQ(read, expected);
  EXPECT_EQ(One(*a_, setting), before);

  // one that fails on a server cursor raises what it raises as run plainly, and takes nothing else
  const std::string divided = "SELECT L.SERIE, L.ID, D.NOME FROM NORVA.T_LISTA_E L, NORVA.T_DONO_E D "
                              "WHERE D.ID_DONO(+) = L.ID_DONO AND 1 / (L.SERIE + :D) > 0 ORDER BY L.SERIE DESC, L.ID";
  std::vector<Bind> one{{"D", Value::FromInteger(10)}}, zero{{"D", Value::FromInteger(0)}};
  EXPECT_EQ(rows(*a_->Execute(divided, one), 1000), expected);
  a_->Execute(divided, one)->Next();
  EXPECT_EQ(ErrorCode(*a_, divided, zero), 1476);
  EXPECT_EQ(rows(*a_->Execute(divided, one), 1000), expected);
  EXPECT_EQ(One(*a_, setting), before);
  a_->StartTransaction();
  a_->Execute("UPDATE NORVA.T_DONO_E SET NOME = 'outro' WHERE ID_DONO = 1");
  a_->Rollback();
  EXPECT_EQ(One(*b_, "SELECT NOME FROM NORVA.T_DONO_E WHERE ID_DONO = 1 FOR UPDATE NOWAIT"), "dono1");
}

// A query opened again and again on server cursors: the same rows each time, while an earlier
// cursor of it is still open, with other binds, and after its table changes under it.
TEST_F(ServerSessionTest, AQueryOpenedAgainOnServerCursorsReadsItsRowsEachTime) {
  a_->Execute("CREATE TABLE NORVA.T_VOLTA_E (ID NUMBER(5) PRIMARY KEY, NOME VARCHAR2(10))");
  a_->StartTransaction();
  for (int id = 1; id <= 230; ++id)
    a_->Execute("INSERT INTO NORVA.T_VOLTA_E VALUES (" + std::to_string(id) + ", 'n" + std::to_string(id) + "')");
  a_->Commit();
  const std::string lista = "SELECT ID, NOME FROM NORVA.T_VOLTA_E WHERE ID > :DE ORDER BY ID";
  auto rows = [](Cursor& c, size_t most) {
    std::vector<std::string> out;
    while (out.size() < most && c.Next()) out.push_back(Render(c.Get(0)) + "|" + Render(c.Get(1)));
    return out;
  };
  auto expected = [](int from, int to) {
    std::vector<std::string> out;
    for (int id = from; id <= to; ++id) out.push_back(std::to_string(id) + "|n" + std::to_string(id));
    return out;
  };
  std::vector<Bind> all{{"DE", Value::FromInteger(0)}}, some{{"DE", Value::FromInteger(120)}};
  const std::string setting = "SELECT current_setting('plan_cache_mode') FROM DUAL";
  const std::string before = One(*a_, setting);
  a_->Execute(lista, all)->Next();  // read in part: its next runs are on server cursors
  for (int run = 0; run < 3; ++run) EXPECT_EQ(rows(*a_->Execute(lista, all), 1000), expected(1, 230)) << run;
  auto open = a_->Execute(lista, all);
  std::vector<std::string> read = rows(*open, 5);
  EXPECT_EQ(One(*a_, setting), before);  // the session's own, beside the open cursor
  auto again = a_->Execute(lista, some);  // beside the open one of the same query
  auto third = a_->Execute(lista, all);
  EXPECT_EQ(rows(*again, 1000), expected(121, 230));
  EXPECT_EQ(rows(*third, 1000), expected(1, 230));
  for (const std::string& r : rows(*open, 1000)) read.push_back(r);
  EXPECT_EQ(read, expected(1, 230));
  EXPECT_EQ(rows(*a_->Execute(lista, some), 1000), expected(121, 230));
  // another station adds a column and removes a row: the next opening sees both
  b_->Execute("ALTER TABLE NORVA.T_VOLTA_E ADD (OBS VARCHAR2(5))");
  b_->StartTransaction();
  b_->Execute("DELETE FROM NORVA.T_VOLTA_E WHERE ID = 230");
  b_->Commit();
  EXPECT_EQ(rows(*a_->Execute(lista, all), 1000), expected(1, 229));
  b_->Execute("DROP TABLE NORVA.T_VOLTA_E");
  EXPECT_EQ(ErrorCode(*a_, lista, all), 942);
}

TEST_F(ServerSessionTest, TerminalsDrawingNumbersAtOnceGetEachItsOwn) {
  constexpr int kTerminals = 3, kDraws = 40;
  std::vector<std::vector<std::string>> drawn(kTerminals);
  std::vector<std::string> errors(kTerminals);
  std::vector<std::thread> terminals;
  for (int t = 0; t < kTerminals; ++t)
    terminals.emplace_back([&, t] {
      try {
        auto s = OpenSession(uri_);
        for (int k = 0; k < kDraws; ++k) {
          s->StartTransaction();
          const std::string n = One(*s, "SELECT NORVA.SQ_ESTACAO.NEXTVAL FROM DUAL");
          std::vector<Bind> b{{"ID", Value::FromDecimal(n)}};
          s->Execute("INSERT INTO NORVA.T_ESTACAO (ID, VALOR) VALUES (:ID + 1000, 0)", b);
          s->Commit();
          drawn[t].push_back(n);
        }
      } catch (const std::exception& e) {
        errors[t] = e.what();
      }
    });
  for (auto& t : terminals) t.join();
  std::set<std::string> all;
  for (int t = 0; t < kTerminals; ++t) {
    EXPECT_EQ("", errors[t]);
    all.insert(drawn[t].begin(), drawn[t].end());
  }
  EXPECT_EQ(static_cast<size_t>(kTerminals * kDraws), all.size());
  EXPECT_EQ(std::to_string(kTerminals * kDraws + 1), One(*a_, "SELECT COUNT(*) FROM NORVA.T_ESTACAO"));
}

// Two stations drawing slip numbers from one bank's counter: the second waits for the first's
// transaction and draws the number after it.
TEST_F(ServerSessionTest, StationsDrawingSlipNumbersOfOneBankGetEachTheirOwn) {
  a_->Execute("INSERT INTO NORVA_FIN.BANCO (CODIGO_BANCO, NOME, NUMERO_BOLETO) VALUES ('237', 'BRADESCO', 1000)");
  for (const char* titulo : {"1", "2"})
    a_->Execute(std::string("INSERT INTO NORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_BANCO) VALUES (") +
                titulo + ", '237')");
  a_->StartTransaction();
  a_->Execute("BEGIN NORVA_FIN.PKG_TITULO_RECEBER.GERANOSSONUMERO(1); END;");
  std::string error;
  std::thread other([&] {
    try {
      b_->StartTransaction();
      b_->Execute("BEGIN NORVA_FIN.PKG_TITULO_RECEBER.GERANOSSONUMERO(2); END;");
      b_->Commit();
    } catch (const std::exception& e) {
      error = e.what();
    }
  });
  // the other station reaches its draw while this one's is not committed yet
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  a_->Commit();
  other.join();
  EXPECT_EQ("", error);
  EXPECT_EQ("1001", One(*a_, "SELECT NUMERO_TITULO_BANCO FROM NORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1"));
  EXPECT_EQ("1002", One(*a_, "SELECT NUMERO_TITULO_BANCO FROM NORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 2"));
  EXPECT_EQ("1002", One(*a_, "SELECT NUMERO_BOLETO FROM NORVA_FIN.BANCO WHERE CODIGO_BANCO = '237'"));
}

TEST(ServerUriTest, APasswordInTheUriIsRefusedAndNotRepeated) {
  std::string text;
  try {
    OpenSession("postgresql://norva:s3cr3t@localhost/norva");
  } catch (const Error& e) {
    text = e.what();
    EXPECT_EQ(1017, e.Code());
  }
  EXPECT_NE(std::string::npos, text.find("password file"));
  EXPECT_EQ(std::string::npos, text.find("s3cr3t"));
}

}  // namespace
}  // namespace oracle::test
