// A statement that runs again: new binds, a run while its cursor is still open, a run after an error.
#include <string>
#include <vector>

#include "TestSupport.h"

namespace oracle::test {
namespace {

std::unique_ptr<Session> WithTable() {
  auto s = NewSession();
  s->Execute("CREATE TABLE NORVA.T_REUSO (ID NUMBER(10) PRIMARY KEY, NOME VARCHAR2(5), VALOR NUMBER(15,2), LIVRE NUMBER)");
  return s;
}

const char* const kInsert = "INSERT INTO NORVA.T_REUSO (ID, NOME, VALOR, LIVRE) VALUES (:ID, :NOME, :VALOR, :LIVRE)";
const char* const kSelect = "SELECT NOME, VALOR, LIVRE FROM NORVA.T_REUSO WHERE ID = :ID";

// The row of `id` as "NOME|VALOR|LIVRE".
std::string Row(Session& s, int id) {
  std::vector<Bind> b{{"ID", Value::FromInteger(id)}};
  auto c = s.Execute(kSelect, b);
  if (!c->Next()) return "<no rows>";
  std::string out = Render(c->Get(0)) + "|" + Render(c->Get(1)) + "|" + Render(c->Get(2));
  EXPECT_FALSE(c->Next());
  return out;
}

struct RowCase {
  int id;
  std::vector<Bind> binds;  // besides ID, in any order and letter case
  const char* stored;
};

TEST(StatementReuseTest, EachRunStoresAndReadsItsOwnBinds) {
  auto s = WithTable();
  const std::vector<RowCase> cases = {
      {1, {{"NOME", Value::FromText("um")}, {"VALOR", Value::FromDecimal("10.25")}, {"LIVRE", Value::FromInteger(7)}}, "um|10.25|7"},
      // names in another order and letter case
      {2, {{"livre", Value::FromNumber(0.1 + 0.2)}, {"valor", Value::FromNumber(-0.5)}, {"Nome", Value::FromText("dois")}},
       "dois|-0.5|0.30000000000000004"},
      // empty text is NULL; a whole number past int64 and one of 20 digits stay exact
      {3, {{"NOME", Value::FromText("")}, {"VALOR", Value::Null()}, {"LIVRE", Value::FromDecimal("12345678901234567890123")}},
       "<null>|<null>|12345678901234567890123"},
      {4, {{"NOME", Value::FromText("x")}, {"VALOR", Value::FromDecimal("-0.01")}, {"LIVRE", Value::FromDecimal("0.1234567890123456789")}},
       "x|-0.01|0.1234567890123456789"},
      // a value the column rounds: the checked form of the statement, then the plain one again
      {5, {{"NOME", Value::FromText("cinco")}, {"VALOR", Value::FromDecimal("1.005")}, {"LIVRE", Value::FromInteger(-3)}}, "cinco|1.01|-3"},
      {6, {{"NOME", Value::FromText("seis")}, {"VALOR", Value::FromInteger(6)}, {"LIVRE", Value::FromDecimal("6.50")}}, "seis|6|6.5"},
  };
  for (const auto& c : cases) {
    std::vector<Bind> b = c.binds;
    b.push_back({"ID", Value::FromInteger(c.id)});
    s->Execute(kInsert, b);
    EXPECT_EQ(s->RowsAffected(), 1);
  }
  for (const auto& c : cases) EXPECT_EQ(Row(*s, c.id), c.stored) << c.id;
  EXPECT_EQ(Row(*s, 99), "<no rows>");
}

// A name given twice: the first bind of that name holds, whether the binds come in the
// statement's order or not, and in any letter case.
TEST(StatementReuseTest, ANameBoundTwiceTakesItsFirstBind) {
  auto s = WithTable();
  struct Case {
    std::vector<Bind> binds;
    const char* shown;
  };
  const std::vector<Case> cases = {
      {{{"A", Value::FromText("1")}, {"B", Value::FromText("2")}, {"A", Value::FromText("3")}}, "1-2"},
      {{{"B", Value::FromText("2")}, {"A", Value::FromText("1")}, {"A", Value::FromText("3")}}, "1-2"},
      {{{"A", Value::FromText("1")}, {"a", Value::FromText("3")}, {"B", Value::FromText("2")}}, "1-2"},
      {{{"a", Value::FromText("1")}, {"b", Value::FromText("2")}, {"B", Value::FromText("4")}}, "1-2"},
      // numbers as the session writes them, its decimal sign a comma
      {{{"A", Value::FromInteger(5)}, {"B", Value::FromNumber(0.5)}}, "5-,5"},
  };
  for (const auto& c : cases) {
    std::vector<Bind> b = c.binds;
    auto cursor = s->Execute("SELECT :A || '-' || :B FROM DUAL", b);
    ASSERT_TRUE(cursor->Next());
    EXPECT_EQ(cursor->Get(0).text, c.shown);
  }
  std::vector<Bind> missing{{"A", Value::FromText("1")}, {"C", Value::FromText("2")}};
  EXPECT_THROW(s->Execute("SELECT :A || '-' || :B FROM DUAL", missing), Error);
}

TEST(StatementReuseTest, ARunWhileItsCursorsAreOpenReadsItsOwnRows) {
  auto s = WithTable();
  for (int id = 1; id <= 5; ++id) {
    std::vector<Bind> b{{"ID", Value::FromInteger(id)}, {"NOME", Value::FromText("n" + std::to_string(id))},
                        {"VALOR", Value::FromInteger(id * 10)}, {"LIVRE", Value::Null()}};
    s->Execute(kInsert, b);
  }
  const char* const from = "SELECT NOME FROM NORVA.T_REUSO WHERE ID >= :ID ORDER BY ID";
  // Opens the statement from `id` and reads its first row.
  auto open = [&](int id) {
    std::vector<Bind> b{{"ID", Value::FromInteger(id)}};
    auto c = s->Execute(from, b);
    EXPECT_TRUE(c->Next());
    EXPECT_EQ(c->Get(0).text, "n" + std::to_string(id));
    return c;
  };
  auto rest = [](Cursor& c) {
    std::string names;
    while (c.Next()) names += c.Get(0).text + " ";
    return names;
  };
  auto a = open(1);
  auto b = open(3);
  auto c = open(4);
  b.reset();
  auto d = open(2);  // in the place the closed one left
  auto e = open(5);
  EXPECT_EQ(rest(*a), "n2 n3 n4 n5 ");
  EXPECT_EQ(rest(*d), "n3 n4 n5 ");
  EXPECT_EQ(rest(*c), "n5 ");
  EXPECT_EQ(rest(*e), "");
  // a change of the table's definition: the statements prepared before it are made again
  a.reset(), c.reset(), d.reset();
  s->Execute("ALTER TABLE NORVA.T_REUSO ADD (OBS VARCHAR2(10))");
  auto f = open(4);
  auto g = open(5);
  EXPECT_EQ(rest(*f), "n5 ");
  EXPECT_EQ(rest(*g), "");
}

// Every run reads each row's own cells, asked in any order, whole, without a number's text or as
// the row's view, from either branch of a union, and none once the rows are over.
TEST(StatementReuseTest, EachRowGivesItsOwnCellsInAnyOrder) {
  auto s = WithTable();
  for (int id = 1; id <= 4; ++id) {
    std::vector<Bind> b{{"ID", Value::FromInteger(id)}, {"NOME", Value::FromText("n" + std::to_string(id))},
                        {"VALOR", Value::FromDecimal(std::to_string(id) + ".5")}, {"LIVRE", Value::Null()}};
    s->Execute(kInsert, b);
  }
  const char* const sql =
      "SELECT ID, NOME, VALOR, LIVRE FROM NORVA.T_REUSO WHERE ID <= :N UNION ALL "
      "SELECT ID + 10, 'u' || NOME, VALOR * 2, ID FROM NORVA.T_REUSO WHERE ID <= :N ORDER BY 1";
  const std::string expected = "1|n1|1.5|<null> 2|n2|2.5|<null> 11|un1|3|1 12|un2|5|2 ";
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    std::vector<Bind> b{{"N", Value::FromInteger(2)}};
    auto c = s->Execute(sql, b);
    std::string rows;
    std::vector<CellView> view(4);
    for (int row = 0; c->Next(); ++row) {
      std::string cells[4];
      if ((row + run) % 3 == 0) {
        c->ViewRow(view.data());
        for (size_t i = 0; i < 4; ++i) {
          Value v;
          v.type = view[i].type;
          v.integer = view[i].integer;
          v.number = v.date = view[i].number;
          v.text.assign(view[i].text);
          if (v.type == ValueType::Integer) v = Value::FromInteger(v.integer);
          if (v.type == ValueType::Number && v.text.empty()) v = Value::FromNumber(v.number);
          cells[i] = Render(v);
        }
      } else {
        for (size_t i = 4; i-- > 0;) {  // last column first
          if ((row + run) % 3 == 1) EXPECT_EQ(c->GetBinary(i).type, c->Get(i).type);
          cells[i] = Render(c->Get(i));
        }
      }
      rows += cells[0] + "|" + cells[1] + "|" + cells[2] + "|" + cells[3] + " ";
    }
    EXPECT_EQ(rows, expected);
    EXPECT_FALSE(c->Next());
  }
}

TEST(StatementReuseTest, AStatementThatFailedRunsAgain) {
  auto s = WithTable();
  std::vector<Bind> b{{"ID", Value::FromInteger(1)}, {"NOME", Value::FromText("um")}, {"VALOR", Value::FromInteger(1)},
                      {"LIVRE", Value::Null()}};
  s->Execute(kInsert, b);
  // the same key: refused, with the binds as they were
  EXPECT_EQ(ErrorCode(*s, kInsert, b), 1);
  // too long for its column: the checked form refuses it
  b[0].value = Value::FromInteger(2);
  b[1].value = Value::FromText("longo demais");
  EXPECT_EQ(ErrorCode(*s, kInsert, b), 12899);
  b[1].value = Value::FromText("dois");
  s->Execute(kInsert, b);
  EXPECT_EQ(Row(*s, 1), "um|1|<null>");
  EXPECT_EQ(Row(*s, 2), "dois|1|<null>");
  EXPECT_EQ(One(*s, "SELECT COUNT(*) FROM NORVA.T_REUSO"), "2");

  // a query that fails on a row, then runs for another
  s->Execute("UPDATE NORVA.T_REUSO SET NOME = '12' WHERE ID = 2");
  const char* const asNumber = "SELECT TO_NUMBER(NOME) + 1 FROM NORVA.T_REUSO WHERE ID = :ID";
  EXPECT_EQ(ErrorCode(*s, asNumber, {{"ID", Value::FromInteger(1)}}), 1722);
  EXPECT_EQ(One(*s, asNumber, {{"ID", Value::FromInteger(2)}}), "13");
  EXPECT_EQ(ErrorCode(*s, asNumber, {{"ID", Value::FromInteger(1)}}), 1722);
  // a bind left out, then given
  EXPECT_EQ(ErrorCode(*s, kSelect, {{"OUTRO", Value::FromInteger(2)}}), 1008);
  EXPECT_EQ(Row(*s, 2), "12|1|<null>");
}

}  // namespace
}  // namespace oracle::test
