// Results of the text and number-format functions at their edges (NULL and '' arguments, rounding,
// overflow, signs, FM, texts read in place or converted), and number models kept from row to row
// and from one run of a statement to the next.
#include "oracle/SqliteSession.h"
#include "TestSupport.h"
#include "oracle/Tokenizer.h"
#include "oracle/Translator.h"

namespace oracle::test {
namespace {

class FunctionResultTest : public SharedSessionTest<QueryCase> {
 protected:
  static void SetUpTestSuite() {
    Open({"CREATE TABLE NORVA.T_FUNC_R (ID NUMBER(10), V NUMBER, Q NUMBER(15,4), T VARCHAR2(40), M VARCHAR2(30))",
          "INSERT INTO NORVA.T_FUNC_R VALUES (1, 1234.5, 2.675, 'a,b,,c', 'FM990.00')",
          "INSERT INTO NORVA.T_FUNC_R VALUES (2, -0.005, 0.0001, 'ação', 'FM9G990D00')",
          "INSERT INTO NORVA.T_FUNC_R VALUES (3, 7, 12, NULL, '000')",
          "INSERT INTO NORVA.T_FUNC_R VALUES (4, NULL, 999.99995, ',', '9G990D00')",
          "INSERT INTO NORVA.T_FUNC_R VALUES (5, 10 / 3, -1.5, 'xx', 'S0.00')"});
  }
};

TEST_P(FunctionResultTest, GivesOraclesResult) { EXPECT_EQ(One(*s_, GetParam().sql), GetParam().expected) << GetParam().sql; }

const QueryCase kNumberFormats[] = {
    // rounding half away from zero, on the decimal value (2.675 is not 2.67499... here)
    {"SELECT TO_CHAR(0.005, 'FM990.00') FROM DUAL", "0.01"},
    {"SELECT TO_CHAR(-0.005, 'FM990.00') FROM DUAL", "-0.01"},
    {"SELECT TO_CHAR(2.675, 'FM990.00') FROM DUAL", "2.68"},
    {"SELECT TO_CHAR(1.005, 'FM999999999990.00') FROM DUAL", "1.01"},
    {"SELECT TO_CHAR(-2.5, 'FM990') FROM DUAL", "-3"},
    {"SELECT TO_CHAR(0.00005, 'FM0.0000') FROM DUAL", "0.0001"},
    {"SELECT TO_CHAR(123456789.125, 'FM999999999990.00') FROM DUAL", "123456789.13"},
    {"SELECT TO_CHAR(12.3456789012345, 'FM999999999990.0000000000') FROM DUAL", "12.3456789012"},
    {"SELECT TO_CHAR(10 / 3, 'FM0.0000') FROM DUAL", "3.3333"},
    {"SELECT TO_CHAR(2 / 3, 'FM0.00') FROM DUAL", "0.67"},
    {"SELECT TO_CHAR(1E20, 'FM999999999999999999990.00') FROM DUAL", "100000000000000000000.00"},
    // whole numbers in a model of nines, a zero and zeros after the point (the texts' amounts)
    {"SELECT TO_CHAR(12345, 'FM999999999999990') FROM DUAL", "12345"},
    {"SELECT TO_CHAR(-12345, 'FM999999999999990') FROM DUAL", "-12345"},
    {"SELECT TO_CHAR(0, 'FM999999999999990') FROM DUAL", "0"},
    {"SELECT TO_CHAR(0, 'FM990.00') FROM DUAL", "0.00"},
    {"SELECT TO_CHAR(-7, 'fm990.0000') FROM DUAL", "-7.0000"},
    {"SELECT TO_CHAR(999, 'FM990') FROM DUAL", "999"},
    {"SELECT TO_CHAR(1000, 'FM990') FROM DUAL", "####"},
    {"SELECT TO_CHAR(-1000, 'FM990.0') FROM DUAL", "######"},
    {"SELECT TO_CHAR(7, 'FM0') FROM DUAL", "7"},
    {"SELECT TO_CHAR(12, 'FM0') FROM DUAL", "##"},
    {"SELECT TO_CHAR(7, 'FM9990.0000000000') FROM DUAL", "7.0000000000"},
    {"SELECT TO_CHAR(9223372036854775807, 'FM9999999999999999999990.00') FROM DUAL", "9223372036854775807.00"},
    {"SELECT TO_CHAR(-9223372036854775807 - 1, 'FM9999999999999999999990') FROM DUAL", "-9223372036854775808"},
    {"SELECT TO_CHAR(ID, 'FM990.00') FROM NORVA.T_FUNC_R WHERE ID = 3", "3.00"},
    {"SELECT TO_CHAR(V, 'FM999999999999990') FROM NORVA.T_FUNC_R WHERE ID = 3", "7"},
    // too many digits for the model: '#' over its width and the sign's place
    {"SELECT TO_CHAR(12345, 'FM990.00') FROM DUAL", "#######"},
    {"SELECT TO_CHAR(999.995, 'FM990.00') FROM DUAL", "#######"},
    {"SELECT TO_CHAR(1234567, 'FM999G999') FROM DUAL", "########"},
    {"SELECT TO_CHAR(1000, '999') FROM DUAL", "####"},
    // FM: no blanks; '9' decimals lose their trailing zeros, '0' ones keep them
    {"SELECT TO_CHAR(12.5, 'FM990.99') FROM DUAL", "12.5"},
    {"SELECT TO_CHAR(12, 'FM990.99') FROM DUAL", "12."},
    {"SELECT TO_CHAR(12, 'FM990.90') FROM DUAL", "12.00"},
    {"SELECT TO_CHAR(0, 'FM999') FROM DUAL", "0"},
    {"SELECT TO_CHAR(0.4, 'FM99') FROM DUAL", "0"},
    {"SELECT TO_CHAR(0.5, 'FM.99') FROM DUAL", ".5"},
    {"SELECT TO_CHAR(7, 'FM0000') FROM DUAL", "0007"},
    {"SELECT TO_CHAR(-7, 'FM0000') FROM DUAL", "-0007"},
    {"SELECT TO_CHAR(1234.5, 'fm9g990d00') FROM DUAL", "1.234,50"},
    // without FM: blanks for the sign and the unused positions
    {"SELECT TO_CHAR(0, '999') FROM DUAL", "   0"},
    {"SELECT TO_CHAR(0.5, '999') FROM DUAL", "   1"},
    {"SELECT TO_CHAR(5, '000') FROM DUAL", " 005"},
    {"SELECT TO_CHAR(0.5, '.99') FROM DUAL", " .50"},
    {"SELECT TO_CHAR(-1234.5, '9G990D00') FROM DUAL", "-1.234,50"},
    {"SELECT TO_CHAR(12, '9G990D00') FROM DUAL", "    12,00"},
    // signs
    {"SELECT TO_CHAR(5, 'S0.00') FROM DUAL", "+5.00"},
    {"SELECT TO_CHAR(-5, 'S999') FROM DUAL", "  -5"},
    {"SELECT TO_CHAR(-5, '999S') FROM DUAL", "  5-"},
    {"SELECT TO_CHAR(5, '999S') FROM DUAL", "  5+"},
    {"SELECT TO_CHAR(-5, '999MI') FROM DUAL", "  5-"},
    {"SELECT TO_CHAR(5, '999MI') FROM DUAL", "  5 "},
    {"SELECT TO_CHAR(5, 'FM999MI') FROM DUAL", "5"},
    // currency: the session's (R$), a call's own, the dollar
    {"SELECT TO_CHAR(1234.5, 'L9G999D00') FROM DUAL", " R$1.234,50"},
    {"SELECT TO_CHAR(1234.5, 'FML9G999D00', 'NLS_CURRENCY=''US$''') FROM DUAL", "US$1.234,50"},
    {"SELECT TO_CHAR(1234.5, '$9,999.99') FROM DUAL", " $1,234.50"},
    {"SELECT TO_CHAR(-1234.5, 'FM$9,999.99') FROM DUAL", "-$1,234.5"},
    {"SELECT TO_CHAR(1234.5, 'FM9G990D00', 'NLS_NUMERIC_CHARACTERS=''.,''') FROM DUAL", "1,234.50"},
    // NULLs, a model alone, texts that read as numbers
    {"SELECT TO_CHAR(NULL, 'FM990.00') FROM DUAL", "<null>"},
    {"SELECT TO_CHAR(5, NULL) FROM DUAL", "<null>"},
    {"SELECT TO_CHAR(1.5, 'FM') FROM DUAL", "1,5"},
    {"SELECT TO_CHAR('1234,5', 'FM9990.00') FROM DUAL", "1234.50"},
    {"SELECT TO_CHAR(5, 99) FROM DUAL", "  5"},
    // one model for every row of a statement, one model a row, a model from a bind
    {"SELECT LISTAGG(TO_CHAR(V, 'FM990.00'), ';') WITHIN GROUP (ORDER BY ID) FROM NORVA.T_FUNC_R",
     "#######;-0.01;7.00;3.33"},
    {"SELECT LISTAGG(REPLACE(TO_CHAR(NVL(Q, 0), 'FM999999999990.0000'), ',', '.'), ';') WITHIN GROUP (ORDER BY ID) "
     "FROM NORVA.T_FUNC_R",
     "2.6750;0.0001;12.0000;1000.0000;-1.5000"},
    {"SELECT LISTAGG(TO_CHAR(Q, M), ';') WITHIN GROUP (ORDER BY ID) FROM NORVA.T_FUNC_R",
     "2.68;0,00; 012; 1.000,00;-1.50"},
};
INSTANTIATE_TEST_SUITE_P(NumberFormats, FunctionResultTest, ::testing::ValuesIn(kNumberFormats));

// REPLACE of a TO_CHAR, which runs as one function
const QueryCase kReplacedFormats[] = {
    {"SELECT REPLACE(TO_CHAR(1234.5, 'FM9G990D00'), ',', '.') FROM DUAL", "1.234.50"},
    {"SELECT REPLACE(REPLACE(TO_CHAR(1234.5, 'FM9G990D00'), '.', ''), ',', '.') FROM DUAL", "1234.50"},
    {"SELECT REPLACE(TO_CHAR(1234.5, 'FM9G990D00', 'NLS_NUMERIC_CHARACTERS='', '''), ' ', '_') FROM DUAL", "1_234,50"},
    {"SELECT REPLACE(TO_CHAR(1.5), ',') FROM DUAL", "15"},
    {"SELECT REPLACE(TO_CHAR(2.5, 'FM0.00'), NULL, 'x') FROM DUAL", "2.50"},
    {"SELECT REPLACE(TO_CHAR(0, 'FM0'), '0') FROM DUAL", "<null>"},
    {"SELECT REPLACE(TO_CHAR(NULL), 'a', 'b') FROM DUAL", "<null>"},
    {"SELECT REPLACE(TO_CHAR(5, NULL), 'a', 'b') FROM DUAL", "<null>"},
    {"SELECT REPLACE(TO_CHAR('abc'), 'b', NULL) FROM DUAL", "ac"},
    {"SELECT REPLACE(TO_CHAR(SYSDATE, 'YYYY-MM-DD HH24:MI:SS'), ' ', 'T') FROM DUAL", "2024-03-15T10:30:45"},
    {"SELECT REPLACE((TO_CHAR(1.5)), ',', '.') FROM DUAL", "1.5"},
    {"SELECT LISTAGG(REPLACE(TO_CHAR(Q, M), ',', '.'), ';') WITHIN GROUP (ORDER BY ID) FROM NORVA.T_FUNC_R",
     "2.68;0.00; 012; 1.000.00;-1.50"},
};
INSTANTIATE_TEST_SUITE_P(ReplacedFormats, FunctionResultTest, ::testing::ValuesIn(kReplacedFormats));

const QueryCase kTexts[] = {
    // REPLACE: NULL or '' searched for gives the text back; NULL or '' put in takes the search away
    {"SELECT REPLACE(T, ',', '.') FROM NORVA.T_FUNC_R WHERE ID = 1", "a.b..c"},
    {"SELECT REPLACE(T, ',', NULL) FROM NORVA.T_FUNC_R WHERE ID = 1", "abc"},
    {"SELECT REPLACE(T, ',', '') FROM NORVA.T_FUNC_R WHERE ID = 1", "abc"},
    {"SELECT REPLACE(T, NULL, 'x') FROM NORVA.T_FUNC_R WHERE ID = 1", "a,b,,c"},
    {"SELECT REPLACE(T, '', 'x') FROM NORVA.T_FUNC_R WHERE ID = 1", "a,b,,c"},
    {"SELECT REPLACE(T, ',,', ',') FROM NORVA.T_FUNC_R WHERE ID = 1", "a,b,c"},
    {"SELECT REPLACE(T, ';', '.') FROM NORVA.T_FUNC_R WHERE ID = 1", "a,b,,c"},
    {"SELECT REPLACE(T, ',') FROM NORVA.T_FUNC_R WHERE ID = 4", "<null>"},
    {"SELECT REPLACE(T, ',', '.') FROM NORVA.T_FUNC_R WHERE ID = 3", "<null>"},
    {"SELECT REPLACE(T, 'ç', 'c') FROM NORVA.T_FUNC_R WHERE ID = 2", "acão"},
    {"SELECT REPLACE('aaaa', 'aa', 'a') FROM DUAL", "aa"},
    {"SELECT REPLACE(12.5, ',', '.') FROM DUAL", "12.5"},
    {"SELECT REPLACE(1250, '5', 'x') FROM DUAL", "12x0"},
    // REPLACE of a REPLACE: each on what the one before left, NULL once nothing is left
    {"SELECT REPLACE(REPLACE(REPLACE(T, 'ç', 'c'), 'ã', 'a'), 'x', 'y') FROM NORVA.T_FUNC_R WHERE ID = 2", "acao"},
    {"SELECT REPLACE(REPLACE(REPLACE(REPLACE(T, ','), 'a', 'A'), 'b'), 'c', 'C') FROM NORVA.T_FUNC_R WHERE ID = 1", "AC"},
    {"SELECT REPLACE(REPLACE(T, 'a', 'aa'), 'aa', 'b') FROM NORVA.T_FUNC_R WHERE ID = 1", "b,b,,c"},
    {"SELECT NVL(REPLACE(REPLACE(T, 'x'), 'y', 'z'), 'nulo') FROM NORVA.T_FUNC_R WHERE ID = 5", "nulo"},
    {"SELECT NVL(REPLACE(REPLACE(T, 'a', 'b'), 'b', 'c'), 'nulo') FROM NORVA.T_FUNC_R WHERE ID = 3", "nulo"},
    {"SELECT REPLACE(REPLACE(T, NULL, 'x'), ',', '') || '|' || REPLACE(REPLACE(T, ',', ';'), '', 'x') FROM NORVA.T_FUNC_R"
     " WHERE ID = 1", "abc|a;b;;c"},
    {"SELECT REPLACE(REPLACE(12.5, ',', '.'), '5', 'x') FROM DUAL", "12.x"},
    {"SELECT REPLACE(REPLACE(T, ',', ';'), SUBSTR(T, 2, 1), '.') FROM NORVA.T_FUNC_R WHERE ID = 1", "a;b;;c"},
    {"SELECT REPLACE(REPLACE(T, ',', ';'), ';', SUBSTR(T, 1, 1)) FROM NORVA.T_FUNC_R WHERE ID = 1", "aabaac"},
    {"SELECT REPLACE((REPLACE(T, ',', '.')), '.', '') FROM NORVA.T_FUNC_R WHERE ID = 1", "abc"},
    {"SELECT REPLACE(REPLACE(REPLACE(TO_CHAR(1234.5, 'FM9G990D00'), '.', ''), ',', '.'), '0', 'o') FROM DUAL", "1234.5o"},
    {"SELECT LENGTH(REPLACE(REPLACE('a' || CHR(0) || 'bb', 'b', 'c'), 'a', 'dd')) FROM DUAL", "5"},
    // SUBSTR of a text read in place and of converted values, to the end and short of it
    {"SELECT SUBSTR(T, 3) FROM NORVA.T_FUNC_R WHERE ID = 1", "b,,c"},
    {"SELECT SUBSTR(T, 2, 2) FROM NORVA.T_FUNC_R WHERE ID = 2", "çã"},
    {"SELECT SUBSTR(T, -1) FROM NORVA.T_FUNC_R WHERE ID = 2", "o"},
    {"SELECT SUBSTR(T, 2, 1.9) FROM NORVA.T_FUNC_R WHERE ID = 1", ","},
    {"SELECT SUBSTR(T, 1, -1) FROM NORVA.T_FUNC_R WHERE ID = 1", "<null>"},
    {"SELECT SUBSTR(T, 2) FROM NORVA.T_FUNC_R WHERE ID = 4", "<null>"},
    {"SELECT SUBSTR(1.5, 1, 2) FROM DUAL", "1,"},
    {"SELECT SUBSTR(-12.5, 2) FROM DUAL", "12,5"},
    {"SELECT SUBSTR(TO_CHAR(1234.5, 'FM9990.00'), 2, 3) FROM DUAL", "234"},
    // || leaves NULLs out; nothing at all is NULL; a NUL character inside a text stays
    {"SELECT 'a' || NULL || 'b' FROM DUAL", "ab"},
    {"SELECT T || NULL FROM NORVA.T_FUNC_R WHERE ID = 3", "<null>"},
    {"SELECT 1.5 || 'x' || 7 FROM DUAL", "1,5x7"},
    {"SELECT 1234567890123456789 || '!' || -42 FROM DUAL", "1234567890123456789!-42"},
    {"SELECT LPAD(-42, 5, '0') FROM DUAL", "00-42"},
    {"SELECT LENGTH('a' || CHR(0) || 'b') FROM DUAL", "3"},
    {"SELECT LENGTH(REPLACE('a' || CHR(0) || 'bb', 'b', 'c')) FROM DUAL", "4"},
    // LPAD, RPAD, TRIM and the case: ASCII texts a byte at a time, others by their characters
    {"SELECT LPAD('ab', 5, 'xy') || '|' || RPAD('ab', 5, 'xy') FROM DUAL", "xyxab|abxyx"},
    {"SELECT LPAD('ação', 6, '*') || '|' || LPAD('ação', 2) || '|' || RPAD('ab', 4, 'é') FROM DUAL", "**ação|aç|abéé"},
    {"SELECT LPAD('ab', 0) FROM DUAL", "<null>"},
    {"SELECT LPAD('ab', 3, '') FROM DUAL", "<null>"},
    {"SELECT RPAD(5, 3, '0') || '|' || LPAD(T, 3) FROM NORVA.T_FUNC_R WHERE ID = 5", "500| xx"},
    {"SELECT LTRIM('xyxab', 'xy') || '|' || RTRIM('abxyx', 'xy') || '|' || TRIM('  a b  ') FROM DUAL", "ab|ab|a b"},
    {"SELECT LTRIM('aaa', 'a') FROM DUAL", "<null>"},
    {"SELECT TRIM(BOTH 'é' FROM 'ééaé') || '|' || LTRIM('  ação') || '|' || RTRIM('ação', 'o') FROM DUAL", "a|ação|açã"},
    {"SELECT TRIM(12.50) || '|' || LTRIM(00123, '0') FROM DUAL", "12,5|123"},
    {"SELECT UPPER('abc1-z') || '|' || UPPER('ação') || '|' || LOWER('ABC Ç') || '|' || UPPER(12.5) FROM DUAL",
     "ABC1-Z|AÇÃO|abc ç|12,5"},
    // eight ASCII characters at a time, the letters' neighbours left as they are
    {"SELECT UPPER('@abcdefghijklmnopqrstuvwxyz[`{~') || '|' || LOWER('@ABCDEFGHIJKLMNOPQRSTUVWXYZ[`{~') FROM DUAL",
     "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[`{~|@abcdefghijklmnopqrstuvwxyz[`{~"},
    {"SELECT UPPER('abcdefghição') || '|' || SUBSTR('abcdefghijção-xyz', 3, 11) || '|' || SUBSTR('abcdefghijklmnopq', 9) FROM DUAL",
     "ABCDEFGHIÇÃO|cdefghijção|ijklmnopq"},
    // a chosen argument comes back as it is: text, number, date, NULL
    {"SELECT DECODE(ID, 1, T, 'outro') FROM NORVA.T_FUNC_R WHERE ID = 1", "a,b,,c"},
    {"SELECT DECODE(ID, 1, T, 'outro') FROM NORVA.T_FUNC_R WHERE ID = 2", "outro"},
    {"SELECT DECODE(ID, 5, V) FROM NORVA.T_FUNC_R WHERE ID = 5", "3.3333333333333333333333333333333333333"},
    {"SELECT DECODE(T, 'xx', SYSDATE) FROM NORVA.T_FUNC_R WHERE ID = 5", "2024-03-15 10:30:45"},
    {"SELECT DECODE(T, NULL, 'nulo', T) FROM NORVA.T_FUNC_R WHERE ID = 3", "nulo"},
    {"SELECT DECODE(SUBSTR(T, 2, 2), 'çã', 1, 'xx', 2, 0) FROM NORVA.T_FUNC_R WHERE ID = 2", "1"},
    {"SELECT NVL2(T, T || '!', 'vazio') FROM NORVA.T_FUNC_R WHERE ID = 2", "ação!"},
    {"SELECT NVL2(T, T || '!', 'vazio') FROM NORVA.T_FUNC_R WHERE ID = 3", "vazio"},
    {"SELECT NVL2(T, T, 'vazio') || '|' || NVL2(M, Q, V) FROM NORVA.T_FUNC_R WHERE ID = 2", "ação|,0001"},
    {"SELECT NVL2(T, T, 'vazio') || '|' || NVL2(T, 1, V) FROM NORVA.T_FUNC_R WHERE ID = 3", "vazio|7"},
    {"SELECT NVL2(T, V, NULL) FROM NORVA.T_FUNC_R WHERE ID = 5", "3.3333333333333333333333333333333333333"},
    {"SELECT NVL2(M, SYSDATE, NULL) FROM NORVA.T_FUNC_R WHERE ID = 5", "2024-03-15 10:30:45"},
    {"SELECT NVL(NVL2(T, '', 'x'), 'nulo') || '|' || NVL2(T || 'a', 'sim', 'nao') FROM NORVA.T_FUNC_R WHERE ID = 3", "x|sim"},
    {"SELECT NVL(NVL2(T, '', 'x'), 'nulo') || '|' || NVL2(ID, 'sim', 'nao') FROM NORVA.T_FUNC_R WHERE ID = 1", "nulo|sim"},
    {"SELECT COUNT(*) FROM NORVA.T_FUNC_R WHERE NVL2(T, ID, 0) > 2", "2"},
    {"SELECT SUM(NVL2(V, V, Q)) FROM NORVA.T_FUNC_R WHERE ID IN (1, 4)", "2234.5"},
    {"SELECT GREATEST(T, 'b') FROM NORVA.T_FUNC_R WHERE ID = 2", "b"},
    // an ASCII set trims accented texts by their bytes: what is inside and at the ends stays whole
    {"SELECT '|' || TRIM('  São João  ') || '|' || LTRIM('  ção ') || '|' || RTRIM(' ção  ') || '|' FROM DUAL",
     "|São João|ção | ção|"},
    {"SELECT TRIM(BOTH 'x' FROM 'xxÇxãxx') || '|' || TRIM('ÇÃO') || '|' || RTRIM('ação', 'oa') FROM DUAL", "Çxã|ÇÃO|açã"},
    // a trim that leaves nothing gives NULL
    {"SELECT NVL(TRIM('   '), 'nulo') || '|' || NVL(RTRIM('xx', 'x'), 'nulo') FROM DUAL", "nulo|nulo"},
    {"SELECT COUNT(*) FROM NORVA.T_FUNC_R WHERE TRIM(' ' || SUBSTR(T, 9)) IS NULL", "5"},
    // whole positions into short codes: past the end, up to it, before a later accented letter, and
    // a text longer than a code
    {"SELECT SUBSTR(T, 5, 9) FROM NORVA.T_FUNC_R WHERE ID = 1", ",c"},
    {"SELECT SUBSTR(T, 6, 1) FROM NORVA.T_FUNC_R WHERE ID = 1", "c"},
    {"SELECT SUBSTR(T, 7, 1) FROM NORVA.T_FUNC_R WHERE ID = 1", "<null>"},
    {"SELECT SUBSTR(T, 1, 1) FROM NORVA.T_FUNC_R WHERE ID = 2", "a"},
    {"SELECT SUBSTR(T, 1, 2) FROM NORVA.T_FUNC_R WHERE ID = 2", "aç"},
    {"SELECT SUBSTR('0' || '00', 2, 2) || '|' || SUBSTR('040', 2, 2) || '|' || SUBSTR('x', 1, 1) FROM DUAL", "00|40|x"},
    {"SELECT SUBSTR(RPAD('a', 70, 'b') || 'ç', 70, 2) FROM DUAL", "bç"},
};
INSTANTIATE_TEST_SUITE_P(Texts, FunctionResultTest, ::testing::ValuesIn(kTexts));

// The model a statement keeps between its rows belongs to that run: the same statement run again
// with another bound model formats with the new one.
TEST(NumberModelKept, FollowsTheBoundModelOfEachRun) {
  auto s = NewSession();
  s->Execute("CREATE TABLE NORVA.T_FUNC_K (ID NUMBER(10), V NUMBER(15,2))");
  s->Execute("INSERT INTO NORVA.T_FUNC_K VALUES (1, 1.5)");
  s->Execute("INSERT INTO NORVA.T_FUNC_K VALUES (2, 1234.25)");
  const std::string sql = "SELECT LISTAGG(TO_CHAR(V, :M), ';') WITHIN GROUP (ORDER BY ID) FROM NORVA.T_FUNC_K";
  const struct {
    const char* model;
    const char* expected;
  } runs[] = {{"FM9990.00", "1.50;1234.25"}, {"FM9G990D0", "1,5;1.234,3"}, {"FM9990.00", "1.50;1234.25"}, {"FM990", "2;####"}};
  for (const auto& r : runs) EXPECT_EQ(One(*s, sql, {{"M", Value::FromText(r.model)}}), r.expected) << r.model;
  std::string text;
  EXPECT_EQ(ErrorCode(*s, sql, {{"M", Value::FromText("FM9X")}}, &text), 1481) << text;
  EXPECT_EQ(ErrorCode(*s, "SELECT REPLACE(TO_CHAR(V, :M), ',', '.') FROM NORVA.T_FUNC_K", {{"M", Value::FromText("9X")}}, &text),
            1481)
      << text;
  EXPECT_EQ(One(*s, sql, {{"M", Value::FromText("FM0.0")}}), "1.5;####");
  // the number is read before the model: a text that is no number fails as such
  EXPECT_EQ(ErrorCode(*s, "SELECT TO_CHAR('abc', '9X') FROM DUAL"), 1722);
  EXPECT_EQ(ErrorCode(*s, "SELECT TO_CHAR(ID, '9X') FROM NORVA.T_FUNC_K"), 1481);
}

// From its second row on a statement formats numbers with the model its first row read: each row
// gives the text it gives as the only row.
TEST(NumberModelKept, LaterRowsAsTheFirst) {
  auto s = NewSession();
  s->Execute("CREATE TABLE NORVA.T_FUNC_L (ID NUMBER(10), V NUMBER)");
  const char* values[] = {"7", "1.5", "-0.005", "2.675", "NULL", "0", "-12", "123456789.125", "10 / 3", "12345", "1E20"};
  for (size_t i = 0; i < std::size(values); ++i)
    s->Execute("INSERT INTO NORVA.T_FUNC_L VALUES (" + std::to_string(i) + ", " + values[i] + ")");
  for (const char* model : {"FM999999999990.00", "FM990.0000", "FM9G990D00", "FM999999999990", "990.00", "S0.00"}) {
    std::string each;
    for (size_t i = 0; i < std::size(values); ++i) {
      const std::string one = One(*s, "SELECT NVL(TO_CHAR(V, '" + std::string(model) + "'), '-') FROM NORVA.T_FUNC_L WHERE ID = " +
                                          std::to_string(i));
      each += (i ? ";" : "") + one;
    }
    EXPECT_EQ(One(*s, "SELECT LISTAGG(NVL(TO_CHAR(V, '" + std::string(model) + "'), '-'), ';') WITHIN GROUP (ORDER BY ID) "
                      "FROM NORVA.T_FUNC_L"),
              each)
        << model;
  }
}

// SUBSTR by whole positions of short texts, pure ASCII or with an accented letter, a NUL or a
// three-byte character at any place among them, against the characters counted out by hand.
TEST(SubstrOfShortTexts, GivesTheCharactersCountedAtEveryPlace) {
  auto s = NewSession();
  std::vector<std::string> odds{"", "ç", "€"};
  if (dynamic_cast<SqliteSession*>(s.get())) odds.push_back(std::string(1, '\0'));  // the server's texts hold none
  for (size_t length : {1, 5, 7, 8, 9, 15, 16, 17, 31, 33, 63, 64, 65})
    for (const std::string& odd : odds)
      for (size_t at = 0; at < length; at += odd.empty() ? length : 1) {
        std::vector<std::string> chars;
        for (size_t i = 0; i < length; ++i) chars.push_back(i == at && !odd.empty() ? odd : std::string(1, static_cast<char>('a' + i % 26)));
        std::string text;
        for (const std::string& c : chars) text += c;
        for (int64_t pos : {1, 2, 6})
          for (int64_t count : {1, 3, 8, 100}) {
            std::string expected;
            for (size_t i = static_cast<size_t>(pos - 1); i < chars.size() && i < static_cast<size_t>(pos - 1 + count); ++i) expected += chars[i];
            const std::string got = One(*s, "SELECT SUBSTR(:T, :P, :C) FROM DUAL",
                                        {{"T", Value::FromText(text)}, {"P", Value::FromInteger(pos)}, {"C", Value::FromInteger(count)}});
            EXPECT_EQ(got, expected.empty() ? "<null>" : expected) << length << " " << at << " " << pos << " " << count;
          }
      }
}

// DECODE runs as SQLite's CASE where both give the same: one NULL search, text literals searched in
// a text, number literals in a number column, or literals compared with a bind as Oracle compares
// them, with results that cannot fail when left unevaluated; the function otherwise.
TEST(DecodeAsCase, OnlyWhereTheResultIsTheSame) {
  auto s = NewSession();
  s->Execute("CREATE TABLE NORVA.T_FUNC_D (ID NUMBER(10), T VARCHAR2(10), N NUMBER(10))");
  if (!dynamic_cast<SqliteSession*>(s.get())) GTEST_SKIP() << "the embedded file's own translation";
  auto& names = static_cast<SqliteSession&>(*s).Names();
  const struct {
    const char* expression;
    bool asCase;
  } cases[] = {
      {"DECODE(T, NULL, 'nulo', T)", true},
      {"DECODE(N, NULL, NULL, '999')", true},
      {"DECODE(N, '', 0, N)", true},
      {"DECODE(SUBSTR(T, 2, 2), '00', 1, '10', 1, 0)", true},
      {"DECODE(:A || :B || ID, '65H1', 'texto', T)", true},
      {"DECODE(T, 'A', 1, 0)", true},                      // a text column holds texts
      {"DECODE(N, 1, 'um', 2, 'dois', 'outro')", true},
      {"DECODE(:P, 0, N, :P)", true},
      {"DECODE(:P, 'A', 1, 'B', 2)", true},
      {"DECODE(N, '1', 1, 0)", false},                     // a text searched converts to the number
      {"DECODE(T, 1, 1, 0)", false},                       // a number searched converts the text
      {"DECODE(ID + 0, 1, 1, 0)", false},                  // a computed number may come in its exact form
      {"DECODE(:P, 1, 'um', 'A', 'a')", false},            // a bind met by a number and a text
      {"DECODE(SUBSTR(T, 2), '1', 1, 2, 2, 0)", false},    // a number searched converts the text
      {"DECODE(SUBSTR(T, 2), '', 1, 'x', 2, 0)", false},   // '' is NULL, never equal in a CASE
      {"DECODE(SUBSTR(T, 2), 'x', 1 / N, 0)", false},      // a result that may fail
      {"DECODE(T, NULL, SUBSTR(T, 1), T)", false},
      {"DECODE(N, NULL, 1, 2, 3)", false},
  };
  for (const auto& c : cases) {
    const std::string sql =
        Translate(SignificantTokens(std::string("SELECT ") + c.expression + " X FROM NORVA.T_FUNC_D"), names).sql;
    EXPECT_EQ(sql.find("DECODE(") == std::string::npos, c.asCase) << c.expression << "\n" << sql;
  }
  s->Execute("INSERT INTO NORVA.T_FUNC_D VALUES (1, 'A00', 0)");
  s->Execute("INSERT INTO NORVA.T_FUNC_D VALUES (2, NULL, NULL)");
  EXPECT_EQ(One(*s, "SELECT LISTAGG(DECODE(SUBSTR(T, 2, 2), '00', 1, '10', 1, 0) || DECODE(T, NULL, 'n', T) || "
                    "DECODE(N, NULL, NULL, '9'), ';') WITHIN GROUP (ORDER BY ID) FROM NORVA.T_FUNC_D"),
            "1A009;0n");
  // a number stored into the text column is its text; a text bind meets a number as a number
  s->Execute("INSERT INTO NORVA.T_FUNC_D VALUES (3, 7, 2)");
  EXPECT_EQ(One(*s, "SELECT LISTAGG(DECODE(T, '7', 'sete', 'A00', 'a', '?') || DECODE(N, 0, 'zero', 2, 'dois', '-'), ';') "
                    "WITHIN GROUP (ORDER BY ID) FROM NORVA.T_FUNC_D"),
            "azero;?-;setedois");
  struct BindCase {
    Value p;
    const char* shown;
  } binds[] = {{Value::FromInteger(0), "3"}, {Value::FromText("0"), "3"}, {Value::FromText("2"), "1"},
               {Value::FromNumber(0.0), "3"}, {Value::Null(), "0"}};
  for (const auto& b : binds)
    EXPECT_EQ(One(*s, "SELECT COUNT(*) FROM NORVA.T_FUNC_D WHERE ID = DECODE(:P, 0, ID, :P)", {{"P", b.p}}), b.shown)
        << Render(b.p);
  EXPECT_EQ(One(*s, "SELECT DECODE(:P, 'A', 1, 'B', 2, 0) FROM DUAL", {{"P", Value::FromText("B")}}), "2");
  EXPECT_EQ(ErrorCode(*s, "SELECT DECODE(:P, 1, 1, 0) FROM DUAL", {{"P", Value::FromText("x")}}), 1722);
  // the function evaluates every argument, as before: a division by zero it does not choose still fails
  EXPECT_EQ(ErrorCode(*s, "SELECT DECODE(SUBSTR(T, 2), 'x', 1 / N, 0) FROM NORVA.T_FUNC_D WHERE ID = 1"), 1476);
}

}  // namespace
}  // namespace oracle::test
