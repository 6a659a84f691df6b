// Oracle's implicit conversions: text meeting a number or a date in comparisons and in stored values.
#include <set>

#include "oracle/SqliteSession.h"
#include "TestSupport.h"
#include "oracle/Tokenizer.h"
#include "oracle/Translator.h"

namespace oracle::test {
namespace {

// These table-driven tests run SQL through a shared session and check what happens when text meets
// a number or a date. Each suite fills its own table once, before its cases run, and each case
// then reads one result and compares it with the expected text, or compares the error number.
// Literals come first, then stored values, then binds, where the kind of the bound value decides
// the comparison, and finally conversions that must fail. One test stands apart: it inspects the
// translated SQL instead of running the query. Cases share their suite's rows, so a change to a
// seed row shifts several expected counts.
struct Case {
  const char* sql;
  const char* expected;
};

struct Failing {
  const char* sql;
  // Oracle's error number as a plain integer, so ORA-01722 is 1722. A leading zero would make the
  // literal octal.
  int code;
};

class ImplicitConversionTest : public SharedSessionTest<Case> {
 protected:
  // GoogleTest calls this once per instantiated suite, and this fixture is instantiated twice
  // (Comparisons and Stored), so Open receives the same CREATE TABLE each time.
  static void SetUpTestSuite() {
    // The first two rows are stored with proper numbers and TO_DATE. The third, and the UPDATE at
    // the end, rely on text being converted on the way in, with a comma as the decimal sign. Row
    // 43 leaves VALOR null, so no comparison on VALOR can match it, and its CODIGO 'X' is not a
    // number.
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

// GoogleTest finds this overload through the parameter's namespace and uses it to name the failing
// case. Without it the struct would be shown as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.sql; }

TEST_P(ImplicitConversionTest, ConvertsAsOracleDoes) {
  const Case& c = GetParam();
  EXPECT_EQ(One(*s_, c.sql), c.expected) << c.sql;
}

// A number on either side pulls the text to a number, while two texts compare character by
// character: '10' > 9 holds but '10' > '9' does not. NUMERO > '10' counts 200, 42 and 43; compared
// as text, 7 would count too and give 4. A date text without a time means midnight, so BETWEEN
// '16/03/2024' AND '17/03/2024' takes 16/03 08:30 and 17/03 00:00, and the row at 18/03 23:59:58
// equals its day only through TRUNC. LIKE goes the other way and treats the number 200 as text.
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
    {"SELECT COUNT(1) FROM NORVA.T_CONV WHERE TRUNC(DATA) = '18/03/2024'", "1"},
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

// These read back what the seed statements stored from text. The values come out in the session's
// own form, with a decimal point and a year-first date, so '1234,56' must return as 1234.56 and a
// date given without a time gains 00:00:00. The last case shows that the text '42' became a number
// that can be added to.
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
  // One row is enough here: its CODIGO mixes letters and digits, so the cases reach a number only
  // through a function applied to the column.
  static void SetUpTestSuite() {
    Open({"CREATE TABLE NORVA.T_CONV_B (CODIGO VARCHAR2(20), DATA DATE)",
          "INSERT INTO NORVA.T_CONV_B (CODIGO, DATA) VALUES ('P-0123', TO_DATE('15/03/2024','DD/MM/YYYY'))"});
  }
};

void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.sql << " with " << Render(c.bound); }

TEST_P(BoundConversionTest, ConvertsAsOracleDoes) {
  const BoundCase& c = GetParam();
  // The bind is named without its colon, and each SQL text in the table must therefore use :B.
  EXPECT_EQ(One(*s_, c.sql, {{"B", c.bound}}), c.expected) << c.sql;
}

// The function's result is text that keeps its leading zero: for 'P-0123' it equals the number 123
// and the text '0123', but not the text '123'. SUBSTR(CODIGO, 3) gives '0123', which is below 124
// once read as a number. For the date expressions the bound text is the side that converts,
// including where the date type has to be seen through TRUNC or NVL.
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

// A bare text column meeting binds: a bind bound to a number compares with TO_NUMBER(column), a
// bound text compares as text. The same statement runs with either, one after the other.
struct TextColumnCase {
  const char* sql;
  // Holds one entry for each placeholder in the statement. Binds within a case may be of different
  // kinds.
  std::vector<Bind> binds;
  const char* expected;
};

class TextColumnBindTest : public SharedSessionTest<TextColumnCase> {
 protected:
  static void SetUpTestSuite() {
    // The values are chosen so that text and number order disagree: as numbers they are 400, 12
    // and 7.5, while as text '0400' sorts first and '7,5' last. NUMERO identifies the row that
    // matched.
    Open({"CREATE TABLE NORVA.T_CONV_T (CODIGO VARCHAR2(20), SIGLA CHAR(4), NUMERO NUMBER(10))",
          "CREATE INDEX NORVA.IX_CONV_T ON NORVA.T_CONV_T (CODIGO)",
          "INSERT INTO NORVA.T_CONV_T (CODIGO, SIGLA, NUMERO) VALUES ('0400', '0012', 1)",
          "INSERT INTO NORVA.T_CONV_T (CODIGO, SIGLA, NUMERO) VALUES ('12', '0400', 2)",
          "INSERT INTO NORVA.T_CONV_T (CODIGO, SIGLA, NUMERO) VALUES ('7,5', '7', 3)"});
  }
};

void PrintTo(const TextColumnCase& c, std::ostream* os) {
  *os << c.sql << " with";
  for (const auto& b : c.binds) *os << " :" << b.name << "=" << Render(b.value);
}

TEST_P(TextColumnBindTest, ComparesAsOracleDoes) {
  const TextColumnCase& c = GetParam();
  EXPECT_EQ(One(*s_, c.sql, c.binds), c.expected) << c.sql;
}

// The helper chosen fixes the kind of the bound value, and with it the comparison: N("B", 400)
// matches the stored '0400', T("B", "400") does not. D takes its digits as text with a decimal
// point, although the column spells the same number '7,5'.
Bind N(const char* name, int64_t v) { return {name, Value::FromInteger(v)}; }
Bind D(const char* name, const char* v) { return {name, Value::FromDecimal(v)}; }
Bind T(const char* name, const char* v) { return {name, Value::FromText(v)}; }

// The opening cases repeat one statement with number, text and number binds in turn. Keep that
// order: a number translation reused for the text '400' would count 1 instead of 0. CODIGO > 8
// counts 400 and 12, whereas CODIGO > '8' counts nothing, as all three texts sort below '8'. In IN
// (:B, '0012') with 400 bound, the literal also compares as a number, so '0012' finds '12' and the
// count is 2. Against the NUMERO column, a bound number and a bound text give the same answer.
const TextColumnCase kTextColumn[] = {
    {"SELECT NUMERO FROM NORVA.T_CONV_T WHERE CODIGO = :B", {N("B", 400)}, "1"},
    {"SELECT COUNT(1) FROM NORVA.T_CONV_T WHERE CODIGO = :B", {N("B", 400)}, "1"},
    {"SELECT COUNT(1) FROM NORVA.T_CONV_T WHERE CODIGO = :B", {T("B", "400")}, "0"},
    {"SELECT COUNT(1) FROM NORVA.T_CONV_T WHERE CODIGO = :B", {T("B", "0400")}, "1"},
    {"SELECT COUNT(1) FROM NORVA.T_CONV_T WHERE CODIGO = :B", {N("B", 400)}, "1"},
    {"SELECT NUMERO FROM NORVA.T_CONV_T WHERE :B = CODIGO", {N("B", 12)}, "2"},
    {"SELECT T.NUMERO FROM NORVA.T_CONV_T T WHERE T.CODIGO = :B", {D("B", "7.5")}, "3"},
    {"SELECT NUMERO FROM NORVA.T_CONV_T WHERE SIGLA = :B", {N("B", 12)}, "1"},
    {"SELECT NUMERO FROM NORVA.T_CONV_T WHERE SIGLA = :B", {T("B", "0400")}, "2"},
    {"SELECT COUNT(1) FROM NORVA.T_CONV_T WHERE CODIGO > :B", {N("B", 8)}, "2"},
    {"SELECT COUNT(1) FROM NORVA.T_CONV_T WHERE CODIGO > :B", {T("B", "8")}, "0"},
    {"SELECT COUNT(1) FROM NORVA.T_CONV_T WHERE CODIGO >= :B", {N("B", 400)}, "1"},
    {"SELECT COUNT(1) FROM NORVA.T_CONV_T WHERE CODIGO < :B", {N("B", 12)}, "1"},
    {"SELECT COUNT(1) FROM NORVA.T_CONV_T WHERE CODIGO <= :B", {N("B", 12)}, "2"},
    {"SELECT COUNT(1) FROM NORVA.T_CONV_T WHERE CODIGO <> :B", {N("B", 400)}, "2"},
    {"SELECT COUNT(1) FROM NORVA.T_CONV_T WHERE CODIGO BETWEEN :B AND :C", {N("B", 7), N("C", 12)}, "2"},
    {"SELECT COUNT(1) FROM NORVA.T_CONV_T WHERE CODIGO BETWEEN :B AND :C", {N("B", 7), T("C", "12")}, "2"},
    {"SELECT COUNT(1) FROM NORVA.T_CONV_T WHERE CODIGO BETWEEN :B AND :C", {T("B", "1"), T("C", "5")}, "1"},
    {"SELECT COUNT(1) FROM NORVA.T_CONV_T WHERE CODIGO NOT BETWEEN :B AND :C", {N("B", 7), N("C", 12)}, "1"},
    {"SELECT COUNT(1) FROM NORVA.T_CONV_T WHERE CODIGO IN (:B, :C)", {N("B", 400), N("C", 12)}, "2"},
    {"SELECT COUNT(1) FROM NORVA.T_CONV_T WHERE CODIGO IN (:B, :C)", {T("B", "400"), T("C", "12")}, "1"},
    {"SELECT COUNT(1) FROM NORVA.T_CONV_T WHERE CODIGO IN (:B, '0012')", {N("B", 400)}, "2"},
    {"SELECT COUNT(1) FROM NORVA.T_CONV_T WHERE CODIGO NOT IN (:B, :C)", {N("B", 400), N("C", 12)}, "1"},
    {"SELECT COUNT(1) FROM NORVA.T_CONV_T WHERE CODIGO = :B AND NUMERO = :C", {N("B", 12), N("C", 2)}, "1"},
    {"SELECT COUNT(1) FROM NORVA.T_CONV_T WHERE NUMERO = :B", {N("B", 2)}, "1"},
    {"SELECT COUNT(1) FROM NORVA.T_CONV_T WHERE NUMERO = :B", {T("B", "2")}, "1"},
    {"SELECT COUNT(1) FROM NORVA.T_CONV_T WHERE CODIGO LIKE :B", {T("B", "04%")}, "1"},
};
INSTANTIATE_TEST_SUITE_P(Binds, TextColumnBindTest, ::testing::ValuesIn(kTextColumn));

// Only the translation for a bind bound to a number wraps the column, so a bound text keeps the index.
TEST(TextColumnBindTranslation, WrapsTheColumnOnlyForANumber) {
  auto s = NewSession();
  // The table has to exist before translating, because the translator looks up the column's type
  // through the session's names.
  s->Execute("CREATE TABLE NORVA.T_CONV_I (CODIGO VARCHAR2(20))");
  // The check reads SQLite-specific SQL, so any other kind of session skips it. It also makes the
  // static_cast below valid.
  if (!dynamic_cast<SqliteSession*>(s.get())) GTEST_SKIP() << "the embedded file's own translation";
  auto& names = static_cast<SqliteSession&>(*s).Names();
  const auto tokens = SignificantTokens("SELECT 1 FROM NORVA.T_CONV_I WHERE CODIGO = :B");
  // With no binds declared as numbers, the translator assumes text. It leaves the column bare and
  // reports in textCompared which binds that assumption covers, here B.
  const Translation text = Translate(tokens, names);
  EXPECT_EQ(text.sql.find("ORA_"), std::string::npos) << text.sql;
  EXPECT_EQ(text.textCompared, std::set<std::string>{"B"});
  // Passing B in the third argument declares it bound to a number, so the same tokens now yield
  // SQL with the column inside ORA_TONUM.
  const std::string number = Translate(tokens, names, {"B"}).sql;
  EXPECT_NE(number.find("ORA_TONUM("), std::string::npos) << number;
}

class ConversionErrorTest : public SharedSessionTest<Failing> {
 protected:
  static void SetUpTestSuite() {
    // The single row has a CODIGO that cannot become a number, so reading it as one must fail. The
    // writes in the case table are expected to fail as well, which keeps this row as it is for the
    // other cases.
    Open({"CREATE TABLE NORVA.T_CONV_E (NUMERO NUMBER(10), CODIGO VARCHAR2(20), DATA DATE)",
          "INSERT INTO NORVA.T_CONV_E (NUMERO, CODIGO, DATA) VALUES (1, 'ABC', TO_DATE('15/03/2024','DD/MM/YYYY'))"});
  }
};

void PrintTo(const Failing& c, std::ostream* os) { *os << c.sql; }

TEST_P(ConversionErrorTest, RaisesOraclesError) {
  const Failing& c = GetParam();
  std::string text;
  // The message is collected along with the code so that a mismatch shows which error was actually
  // raised.
  EXPECT_EQ(ErrorCode(*s_, c.sql, {}, &text), c.code) << c.sql << " -> " << text;
}

// The date codes tell which part was rejected: 1843 the month, 1847 the day, 1858 a letter where a
// digit belongs, 1861 text that does not fit the format, 1830 text left over after a complete date
// and time. Day 31 in February gives 1847, just as day 32 in January does. '2024' gives 1843
// because, read as day then month, it is day 20 and month 24. The bad item in an IN list fails the
// statement even when a valid item stands before it.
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

// A text column holding a non-number, met by a bind: a number fails the row, a text does not.
struct BoundFailing {
  const char* sql;
  Value bound;
  // Zero means the statement must succeed.
  int code;
};

class BoundConversionErrorTest : public SharedSessionTest<BoundFailing> {
 protected:
  static void SetUpTestSuite() {
    // The row must be present for the failures to occur, since the error comes from converting its
    // 'ABC' and not from the bound value.
    Open({"CREATE TABLE NORVA.T_CONV_EB (CODIGO VARCHAR2(20))", "INSERT INTO NORVA.T_CONV_EB (CODIGO) VALUES ('ABC')"});
  }
};

void PrintTo(const BoundFailing& c, std::ostream* os) { *os << c.sql << " with " << Render(c.bound); }

TEST_P(BoundConversionErrorTest, RaisesOraclesError) {
  const BoundFailing& c = GetParam();
  std::string text;
  EXPECT_EQ(ErrorCode(*s_, c.sql, {{"B", c.bound}}, &text), c.code) << c.sql << " -> " << text;
}

// The same equality is run with 1 as a number and as text: the first must turn 'ABC' into a number
// and raises 1722, the second compares two texts, matches nothing and ends with 0. The remaining
// cases show that a decimal bind, an ordering operator, IN and BETWEEN convert the column in the
// same way.
const BoundFailing kBoundFailing[] = {
    {"SELECT COUNT(1) FROM NORVA.T_CONV_EB WHERE CODIGO = :B", Value::FromInteger(1), 1722},
    {"SELECT COUNT(1) FROM NORVA.T_CONV_EB WHERE CODIGO = :B", Value::FromText("1"), 0},
    {"SELECT COUNT(1) FROM NORVA.T_CONV_EB WHERE CODIGO = :B", Value::FromDecimal("1.5"), 1722},
    {"SELECT COUNT(1) FROM NORVA.T_CONV_EB WHERE CODIGO > :B", Value::FromInteger(1), 1722},
    {"SELECT COUNT(1) FROM NORVA.T_CONV_EB WHERE CODIGO IN (:B)", Value::FromInteger(1), 1722},
    {"SELECT COUNT(1) FROM NORVA.T_CONV_EB WHERE CODIGO BETWEEN :B AND 5", Value::FromInteger(1), 1722},
};
INSTANTIATE_TEST_SUITE_P(Binds, BoundConversionErrorTest, ::testing::ValuesIn(kBoundFailing));

}  // namespace
}  // namespace oracle::test
