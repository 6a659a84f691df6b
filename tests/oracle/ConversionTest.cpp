// Oracle's implicit conversions: text meeting a number or a date in comparisons and in stored values.
#include "TestSupport.h"

namespace oracle::test {
namespace {

struct Case {
  const char* sql;
  const char* expected;
};

struct Failing {
  const char* sql;
  int code;
};

class ImplicitConversionTest : public SharedSessionTest<Case> {
 protected:
  static void SetUpTestSuite() {
    Open({"CREATE TABLE NORVA.T_CONV (NUMERO NUMBER(10), VALOR NUMBER(15,2), QTDE NUMBER, CODIGO VARCHAR2(20), "
          "DATA DATE)",
          "INSERT INTO NORVA.T_CONV (NUMERO, VALOR, QTDE, CODIGO, DATA) "
          "VALUES (200, 12.5, 3, '0200', TO_DATE('15/03/2024','DD/MM/YYYY'))",
          "INSERT INTO NORVA.T_CONV (NUMERO, VALOR, QTDE, CODIGO, DATA) "
          "VALUES (7, 0.1, 0.25, '7', TO_DATE('16/03/2024 08:30:00','DD/MM/YYYY HH24:MI:SS'))",
          "INSERT INTO NORVA.T_CONV (NUMERO, VALOR, QTDE, CODIGO, DATA) VALUES ('42', '1234,56', '2,5', '42', '17/03/2024')",
          "INSERT INTO NORVA.T_CONV (NUMERO, CODIGO, DATA) VALUES (43, 'X', '18/03/2024 23:59:58')",
          "UPDATE NORVA.T_CONV SET QTDE = '9,75' WHERE NUMERO = 43"});
  }
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.sql; }

TEST_P(ImplicitConversionTest, ConvertsAsOracleDoes) {
  const Case& c = GetParam();
  EXPECT_EQ(One(*s_, c.sql), c.expected) << c.sql;
}

const Case kComparisons[] = {
    {"SELECT CASE WHEN '200' = 200 THEN 'sim' ELSE 'nao' END FROM DUAL", "sim"},
    {"SELECT CASE WHEN 200 = '200' THEN 'sim' ELSE 'nao' END FROM DUAL", "sim"},
    {"SELECT CASE WHEN '0200' = 200 THEN 'sim' ELSE 'nao' END FROM DUAL", "sim"},
    {"SELECT CASE WHEN '10' > 9 THEN 'sim' ELSE 'nao' END FROM DUAL", "sim"},
    {"SELECT CASE WHEN '1,5' = 1.5 THEN 'sim' ELSE 'nao' END FROM DUAL", "sim"},
    {"SELECT CASE WHEN '10' > '9' THEN 'sim' ELSE 'nao' END FROM DUAL", "nao"},
    {"SELECT COUNT(1) FROM NORVA.T_CONV WHERE NUMERO = '200'", "1"},
    {"SELECT COUNT(1) FROM NORVA.T_CONV WHERE '7' = NUMERO", "1"},
    {"SELECT COUNT(1) FROM NORVA.T_CONV WHERE NUMERO > '10'", "3"},
    {"SELECT COUNT(1) FROM NORVA.T_CONV WHERE VALOR = '12,5'", "1"},
    {"SELECT COUNT(1) FROM NORVA.T_CONV WHERE NUMERO BETWEEN '8' AND '100'", "2"},
    {"SELECT NUMERO FROM NORVA.T_CONV WHERE CODIGO = 200", "200"},
    {"SELECT COUNT(1) FROM NORVA.T_CONV WHERE CODIGO = '200'", "0"},
    {"SELECT COUNT(1) FROM NORVA.T_CONV WHERE NUMERO LIKE '20%'", "1"},
    {"SELECT NUMERO FROM NORVA.T_CONV WHERE DATA = '15/03/2024'", "200"},
    {"SELECT NUMERO FROM NORVA.T_CONV WHERE DATA = '16/03/2024 08:30:00'", "7"},
    {"SELECT COUNT(1) FROM NORVA.T_CONV WHERE DATA >= '16/03/2024'", "3"},
    {"SELECT COUNT(1) FROM NORVA.T_CONV WHERE DATA = '15.03.2024'", "1"},
    {"SELECT COUNT(1) FROM NORVA.T_CONV WHERE '17/03/2024' > DATA", "2"},
    {"SELECT COUNT(1) FROM NORVA.T_CONV WHERE DATA BETWEEN '16/03/2024' AND '17/03/2024'", "2"},
    {"SELECT COUNT(1) FROM NORVA.T_CONV WHERE TRUNC(DATA) = '18/03/2024'", "0"},
    {"SELECT COUNT(1) FROM DUAL WHERE SYSDATE > '14/03/2024'", "1"},
    {"SELECT COUNT(1) FROM DUAL WHERE TO_DATE('15/03/2024','DD/MM/YYYY') = '15/03/2024'", "1"},
    {"SELECT COUNT(1) FROM NORVA.T_CONV WHERE NORVA.SO_NUMERO(CODIGO) = 200", "1"},
    {"SELECT COUNT(1) FROM NORVA.T_CONV WHERE NUMERO IN ('7', '42,0', 8)", "2"},
    {"SELECT COUNT(1) FROM NORVA.T_CONV WHERE NUMERO NOT IN ('7', '42')", "2"},
    {"SELECT COUNT(1) FROM NORVA.T_CONV WHERE DATA IN ('15/03/2024', '17/03/2024')", "2"},
    {"SELECT COUNT(1) FROM NORVA.T_CONV WHERE CODIGO IN ('7', '42')", "2"},
    {"SELECT COUNT(1) FROM NORVA.T_CONV WHERE NUMERO IN (SELECT NUMERO FROM NORVA.T_CONV WHERE CODIGO = '7')", "1"},
};
INSTANTIATE_TEST_SUITE_P(Comparisons, ImplicitConversionTest, ::testing::ValuesIn(kComparisons));

const Case kStored[] = {
    {"SELECT VALOR FROM NORVA.T_CONV WHERE NUMERO = 42", "1234.56"},
    {"SELECT QTDE FROM NORVA.T_CONV WHERE NUMERO = 42", "2.5"},
    {"SELECT DATA FROM NORVA.T_CONV WHERE NUMERO = 42", "2024-03-17 00:00:00"},
    {"SELECT DATA FROM NORVA.T_CONV WHERE NUMERO = 43", "2024-03-18 23:59:58"},
    {"SELECT QTDE FROM NORVA.T_CONV WHERE NUMERO = 43", "9.75"},
    {"SELECT NUMERO + 1 FROM NORVA.T_CONV WHERE CODIGO = '42'", "43"},
};
INSTANTIATE_TEST_SUITE_P(Stored, ImplicitConversionTest, ::testing::ValuesIn(kStored));

// A bound value meets an expression: the text side converts as the other side's value is.
struct BoundCase {
  const char* sql;
  Value bound;
  const char* expected;
};

class BoundConversionTest : public SharedSessionTest<BoundCase> {
 protected:
  static void SetUpTestSuite() {
    Open({"CREATE TABLE NORVA.T_CONV_B (CODIGO VARCHAR2(20), DATA DATE)",
          "INSERT INTO NORVA.T_CONV_B (CODIGO, DATA) VALUES ('P-0123', TO_DATE('15/03/2024','DD/MM/YYYY'))"});
  }
};

void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.sql << " with " << Render(c.bound); }

TEST_P(BoundConversionTest, ConvertsAsOracleDoes) {
  const BoundCase& c = GetParam();
  EXPECT_EQ(One(*s_, c.sql, {{"B", c.bound}}), c.expected) << c.sql;
}

const BoundCase kBound[] = {
    {"SELECT COUNT(1) FROM NORVA.T_CONV_B WHERE NORVA.SO_NUMERO(CODIGO) = :B", Value::FromInteger(123), "1"},
    {"SELECT COUNT(1) FROM NORVA.T_CONV_B WHERE :B = NORVA.SO_NUMERO(CODIGO)", Value::FromInteger(123), "1"},
    {"SELECT COUNT(1) FROM NORVA.T_CONV_B WHERE NORVA.SO_NUMERO(CODIGO) = :B", Value::FromText("0123"), "1"},
    {"SELECT COUNT(1) FROM NORVA.T_CONV_B WHERE NORVA.SO_NUMERO(CODIGO) = :B", Value::FromText("123"), "0"},
    {"SELECT COUNT(1) FROM NORVA.T_CONV_B WHERE SUBSTR(CODIGO, 3) < :B", Value::FromInteger(124), "1"},
    {"SELECT COUNT(1) FROM NORVA.T_CONV_B WHERE TRUNC(DATA) = :B", Value::FromText("15/03/2024"), "1"},
    {"SELECT COUNT(1) FROM NORVA.T_CONV_B WHERE NVL(DATA, SYSDATE) = :B", Value::FromText("15/03/2024"), "1"},
    {"SELECT COUNT(1) FROM NORVA.T_CONV_B WHERE DATA = :B", Value::FromText("15/03/2024"), "1"},
};
INSTANTIATE_TEST_SUITE_P(Binds, BoundConversionTest, ::testing::ValuesIn(kBound));

class ConversionErrorTest : public SharedSessionTest<Failing> {
 protected:
  static void SetUpTestSuite() {
    Open({"CREATE TABLE NORVA.T_CONV_E (NUMERO NUMBER(10), CODIGO VARCHAR2(20), DATA DATE)",
          "INSERT INTO NORVA.T_CONV_E (NUMERO, CODIGO, DATA) VALUES (1, 'ABC', TO_DATE('15/03/2024','DD/MM/YYYY'))"});
  }
};

void PrintTo(const Failing& c, std::ostream* os) { *os << c.sql; }

TEST_P(ConversionErrorTest, RaisesOraclesError) {
  const Failing& c = GetParam();
  std::string text;
  EXPECT_EQ(ErrorCode(*s_, c.sql, {}, &text), c.code) << c.sql << " -> " << text;
}

const Failing kFailing[] = {
    {"SELECT COUNT(1) FROM NORVA.T_CONV_E WHERE NUMERO = 'abc'", 1722},
    {"SELECT CASE WHEN 'abc' = 1 THEN 1 END FROM DUAL", 1722},
    {"SELECT COUNT(1) FROM NORVA.T_CONV_E WHERE CODIGO = 1", 1722},
    {"INSERT INTO NORVA.T_CONV_E (NUMERO) VALUES ('12a')", 1722},
    {"UPDATE NORVA.T_CONV_E SET NUMERO = 'x' WHERE NUMERO = 1", 1722},
    {"SELECT COUNT(1) FROM NORVA.T_CONV_E WHERE NUMERO IN (5, 'dois')", 1722},
    {"SELECT COUNT(1) FROM NORVA.T_CONV_E WHERE DATA NOT IN ('16/03/2024', '31/02/2024')", 1847},
    {"SELECT COUNT(1) FROM NORVA.T_CONV_E WHERE DATA = '15/13/2024'", 1843},
    {"SELECT COUNT(1) FROM NORVA.T_CONV_E WHERE DATA = 'ab/03/2024'", 1858},
    {"SELECT COUNT(1) FROM NORVA.T_CONV_E WHERE DATA > '15/03/2024 10h30'", 1861},
    {"SELECT COUNT(1) FROM NORVA.T_CONV_E WHERE DATA < '15/03/2024 10:30:00 x'", 1830},
    {"INSERT INTO NORVA.T_CONV_E (DATA) VALUES ('32/01/2024')", 1847},
    {"INSERT INTO NORVA.T_CONV_E (DATA) VALUES ('2024')", 1843},
};
INSTANTIATE_TEST_SUITE_P(Errors, ConversionErrorTest, ::testing::ValuesIn(kFailing));

}  // namespace
}  // namespace oracle::test
