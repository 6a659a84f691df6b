// Binds whose type the statement alone does not tell (a NULL, a text, a number of days) take the
// type Oracle gives them where they stand: the column they are stored into, the other branches of
// their NVL, DECODE or CASE.
#include "TestSupport.h"

namespace oracle::test {
namespace {

struct TypeCase {
  const char* sql;
  std::vector<Bind> binds;
  const char* expected;
};
void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.sql; }

class BindTypeTest : public SharedSessionTest<TypeCase> {
 protected:
  static void SetUpTestSuite() {
    Open({"CREATE TABLE NORVA.T_TIPO_BIND (ID NUMBER(10), V NUMBER(15,2), NOME VARCHAR2(30), DATA DATE)",
          "INSERT INTO NORVA.T_TIPO_BIND (ID, V, NOME) VALUES (1, 2.5, 'um')",
          "INSERT INTO NORVA.T_TIPO_BIND (ID) VALUES (2)"});
  }
};

TEST_P(BindTypeTest, TakesTheTypeOfWhereItStands) {
  const TypeCase& c = GetParam();
  EXPECT_EQ(One(*s_, c.sql, c.binds), c.expected) << c.sql;
}

const Value kNull = Value::Null();

INSTANTIATE_TEST_SUITE_P(
    Cases, BindTypeTest,
    ::testing::Values(
        TypeCase{"SELECT NVL(:B, 0) FROM DUAL", {{"B", kNull}}, "0"},
        TypeCase{"SELECT NVL(:B, 0) FROM DUAL", {{"B", Value::FromInteger(7)}}, "7"},
        TypeCase{"SELECT NVL(:A, 0) + NVL(:B, 1) FROM DUAL", {{"A", kNull}, {"B", kNull}}, "1"},
        TypeCase{"SELECT NVL(:B, 'x') FROM DUAL", {{"B", kNull}}, "x"},
        TypeCase{"SELECT COALESCE(:B, SYSDATE) FROM DUAL", {{"B", kNull}}, "2024-03-15 10:30:45"},
        TypeCase{"SELECT DECODE(:P, 2, :V, 0) FROM DUAL", {{"P", Value::FromInteger(2)}, {"V", kNull}}, "<null>"},
        TypeCase{"SELECT DECODE(:P, 'E', 1, 0) FROM DUAL", {{"P", Value::FromText("E")}}, "1"},
        TypeCase{"SELECT CASE WHEN ID = 1 THEN :B ELSE 5 END FROM NORVA.T_TIPO_BIND WHERE ID = 1", {{"B", kNull}},
                 "<null>"},
        // NVL takes the type of its first argument, the other converting to it
        TypeCase{"SELECT NVL(V, :B) + 1 FROM NORVA.T_TIPO_BIND WHERE ID = 2", {{"B", Value::FromText("1,5")}}, "2.5"},
        TypeCase{"SELECT NVL(NOME, 1) FROM NORVA.T_TIPO_BIND WHERE ID = 2", {}, "1"},
        TypeCase{"SELECT NVL(NOME, 1) FROM NORVA.T_TIPO_BIND WHERE ID = 1", {}, "um"},
        TypeCase{"SELECT NVL(V, '3') + 1 FROM NORVA.T_TIPO_BIND WHERE ID = 2", {}, "4"},
        // a UNION column the first branches give as NULL: the type of its first value that tells one
        TypeCase{"SELECT MAX(X) FROM (SELECT NULL X FROM DUAL UNION ALL SELECT NULL FROM DUAL UNION ALL "
                 "SELECT B.V FROM NORVA.T_TIPO_BIND B)",
                 {}, "2.5"},
        TypeCase{"SELECT MAX(X) FROM (SELECT NULL X FROM DUAL UNION ALL SELECT NULL FROM DUAL UNION ALL "
                 "SELECT CASE WHEN ID = 1 THEN 1 END FROM NORVA.T_TIPO_BIND)",
                 {}, "1"},
        TypeCase{"SELECT SUM(N) FROM (SELECT DECODE(ID, 1, 'a') T, NULL N FROM NORVA.T_TIPO_BIND UNION ALL "
                 "SELECT 'b', NULL FROM DUAL UNION ALL SELECT 'c', V FROM NORVA.T_TIPO_BIND)",
                 {}, "2.5"}));

// What a statement stores: the column's type decides the bind's, as Oracle converts into it.
TEST(BindTypeStore, ABindStoredIntoAColumnTakesItsType) {
  auto s = NewSession();
  s->Execute("CREATE TABLE NORVA.T_TIPO_GRAVA (ID NUMBER(10), V NUMBER(15,2), NOME VARCHAR2(30), DATA DATE)");
  std::vector<Bind> row{{"I", Value::FromInteger(1)}, {"V", Value::FromText("1234,5")}, {"D", Value::FromText("15/03/2024")}};
  s->Execute("INSERT INTO NORVA.T_TIPO_GRAVA (ID, V, DATA) VALUES (:I, :V, :D)", row);
  EXPECT_EQ(One(*s, "SELECT V FROM NORVA.T_TIPO_GRAVA WHERE ID = 1"), "1234.5");
  EXPECT_EQ(One(*s, "SELECT DATA FROM NORVA.T_TIPO_GRAVA WHERE ID = 1"), "2024-03-15 00:00:00");
  // every column in its order when the statement names none
  std::vector<Bind> all{{"I", Value::FromInteger(2)}, {"V", Value::FromText("-0,01")}, {"N", kNull}, {"D", kNull}};
  s->Execute("INSERT INTO NORVA.T_TIPO_GRAVA VALUES (:I, :V, :N, :D)", all);
  EXPECT_EQ(One(*s, "SELECT V FROM NORVA.T_TIPO_GRAVA WHERE ID = 2"), "-0.01");
  EXPECT_EQ(ErrorCode(*s, "INSERT INTO NORVA.T_TIPO_GRAVA (ID, V) VALUES (3, :V)", {{"V", Value::FromText("1x")}}), 1722);

  // a DECODE of a NULL bind stored into a DATE column, and of a date
  auto run = [&](const char* sql, std::vector<Bind> binds) { s->Execute(sql, binds); };
  const char* contingency = "UPDATE NORVA.T_TIPO_GRAVA SET DATA = DECODE(:P, 2, :D, NULL), V = :P WHERE ID = 1";
  run(contingency, {{"P", Value::FromInteger(2)}, {"D", kNull}});
  EXPECT_EQ(One(*s, "SELECT NVL(TO_CHAR(DATA, 'DD/MM/YYYY'), 'vazia') FROM NORVA.T_TIPO_GRAVA WHERE ID = 1"), "vazia");
  run(contingency, {{"P", Value::FromInteger(2)}, {"D", Value::FromDate(FixedNow())}});
  EXPECT_EQ(One(*s, "SELECT DATA FROM NORVA.T_TIPO_GRAVA WHERE ID = 1"), "2024-03-15 10:30:45");
  run(contingency, {{"P", Value::FromInteger(1)}, {"D", Value::FromDate(FixedNow())}});
  EXPECT_EQ(One(*s, "SELECT DATA FROM NORVA.T_TIPO_GRAVA WHERE ID = 1"), "<null>");

  // one bind stored into a text column and compared with a text
  const char* sending = "UPDATE NORVA.T_TIPO_GRAVA SET NOME = :S, DATA = DECODE(:S, 'E', SYSDATE, DATA) WHERE ID = :I";
  run(sending, {{"S", Value::FromText("E")}, {"I", Value::FromInteger(2)}});
  EXPECT_EQ(One(*s, "SELECT NOME || ' ' || TO_CHAR(DATA, 'DD/MM/YYYY') FROM NORVA.T_TIPO_GRAVA WHERE ID = 2"), "E 15/03/2024");
  run(sending, {{"S", kNull}, {"I", Value::FromInteger(2)}});
  EXPECT_EQ(One(*s, "SELECT NVL(NOME, '-') FROM NORVA.T_TIPO_GRAVA WHERE ID = 2"), "-");
}

}  // namespace
}  // namespace oracle::test
