// The module's Oracle SQL, run as written, against the embedded server.
#include <algorithm>

#include "oracle/DateTime.h"
#include "oracle/PgDialect.h"
#include "oracle/SqliteSession.h"
#include "oracle/Text.h"
#include "TestSupport.h"
#include "oracle/Tokenizer.h"
#include "oracle/Translator.h"

namespace oracle::test {
namespace {

// The expected text is the first column of the first row. "<null>" stands for a NULL and "<no
// rows>" for a query that returns nothing.
struct Case {
  const char* sql;
  const char* expected;
};

class DialectTest : public SharedSessionTest<Case> {
 protected:
  // GoogleTest runs this once for each instantiated suite, not for each case, so the cases share
  // the rows and must leave them as they are. The NEXTVAL case expects exactly 100, so no other
  // case may draw from the sequence before it.
  static void SetUpTestSuite() {
    // The rows are picked for their edges: 0.1 and 0.2 do not add up to 0.3 in binary, row 3 has
    // neither name nor date, and "ação" has letters of two bytes. T_FILHO has a child for row 1
    // alone, which leaves rows 2 and 3 unmatched in the outer joins.
    Open({"CREATE TABLE NORVA.T_VALOR (ID NUMBER(10) PRIMARY KEY, VALOR NUMBER(15,2), NOME VARCHAR2(60), DATA DATE)",
          "INSERT INTO NORVA.T_VALOR (ID, VALOR, NOME, DATA) VALUES (1, 0.1, 'ação', TO_DATE('01/03/2024','DD/MM/YYYY'))",
          "INSERT INTO NORVA.T_VALOR (ID, VALOR, NOME, DATA) VALUES (2, 0.2, 'Beta', TO_DATE('10/03/2024 08:00:00','DD/MM/YYYY HH24:MI:SS'))",
          "INSERT INTO NORVA.T_VALOR (ID, VALOR, NOME, DATA) VALUES (3, 1234.56, NULL, NULL)",
          "CREATE TABLE NORVA.T_FILHO (ID NUMBER(10), ID_PAI NUMBER(10), DESCRICAO VARCHAR2(30))",
          "INSERT INTO NORVA.T_FILHO (ID, ID_PAI, DESCRICAO) VALUES (10, 1, 'um')",
          "CREATE SEQUENCE NORVA_FIS.SQ_TESTE_DIALETO START WITH 100"});
  }
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.sql; }

TEST_P(DialectTest, GivesOraclesResult) {
  const Case& c = GetParam();
  // The statement is run as Oracle SQL through the session, so a difference may come from the
  // translation, from the functions or from how the value is rendered.
  EXPECT_EQ(One(*s_, c.sql), c.expected) << c.sql;
}

// The expectations rest on a clock that stands at 2024-03-15 10:30:45. The time of day is 37845 of
// 86400 seconds, hence 0.43802083…, and the day of the year is 31 + 29 + 15 = 75, which 'DDD' pads
// to "075". 'YDDD' reads "4075" back as year digit 4 and day 75. Without a model a date prints as
// DD/MM/YYYY. With 'RR' the year 99 falls in 1999 and 24 in 2024. LAST_DAY keeps the time of day,
// TRUNC drops it.
const Case kDates[] = {
    {"SELECT SYSDATE \"Data\" FROM DUAL", "2024-03-15 10:30:45"},
    {"select sysdate from dual", "2024-03-15 10:30:45"},
    {"SELECT current_date FROM DUAL", "2024-03-15 10:30:45"},
    {"SELECT TRUNC(SYSDATE) FROM DUAL", "2024-03-15 00:00:00"},
    {"SELECT TRUNC(SYSDATE, 'MM') FROM DUAL", "2024-03-01 00:00:00"},
    // a day before 1899-12-30 and the last second of a day keep their own day
    {"SELECT TRUNC(TO_DATE('29/12/1899 18:00', 'DD/MM/YYYY HH24:MI')) FROM DUAL", "1899-12-29 00:00:00"},
    {"SELECT TRUNC(TO_DATE('31/12/2024 23:59:59', 'DD/MM/YYYY HH24:MI:SS')) FROM DUAL", "2024-12-31 00:00:00"},
    {"SELECT TRUNC(SYSDATE, 'YYYY') FROM DUAL", "2024-01-01 00:00:00"},
    {"SELECT SYSDATE - 1 FROM DUAL", "2024-03-14 10:30:45"},
    {"SELECT SYSDATE + 0.5 FROM DUAL", "2024-03-15 22:30:45"},
    {"SELECT 1 + SYSDATE FROM DUAL", "2024-03-16 10:30:45"},
    {"SELECT TRUNC(SYSDATE) - TO_DATE('01/03/2024','DD/MM/YYYY') FROM DUAL", "14"},
    {"SELECT SYSDATE - TRUNC(SYSDATE) FROM DUAL", "0.43802083333333333333333333333333333333"},
    {"SELECT TO_CHAR(SYSDATE,'DD/MM/YYYY HH24:MI:SS') FROM DUAL", "15/03/2024 10:30:45"},
    {"SELECT TO_CHAR(SYSDATE,'YYYY-MM-DD HH24:MI:SS') FROM DUAL", "2024-03-15 10:30:45"},
    {"SELECT TO_CHAR(SYSDATE,'yyyymmdd') FROM DUAL", "20240315"},
    {"SELECT TO_CHAR(SYSDATE,'DDMMYY') FROM DUAL", "150324"},
    {"select to_char(SYSDATE,'YY') from dual", "24"},
    {"SELECT TO_CHAR(SYSDATE,'DDD') FROM DUAL", "075"},
    {"SELECT TO_CHAR(SYSDATE,'Y') || TO_CHAR(SYSDATE,'DDD') FROM DUAL", "4075"},
    {"SELECT TO_CHAR(SYSDATE,'RRRR') FROM DUAL", "2024"},
    {"SELECT TO_CHAR(SYSDATE,'YYYY-MM-DD\"T\"HH24:MI:SS') FROM DUAL", "2024-03-15T10:30:45"},
    {"SELECT TO_CHAR(SYSDATE,'DD/MON/YYYY') FROM DUAL", "15/MAR/2024"},
    {"SELECT TO_CHAR(SYSDATE) FROM DUAL", "15/03/2024"},
    {"SELECT TO_CHAR(TO_DATE('05/01/2024','DD/MM/YYYY'),'FMDD/MM/YYYY') FROM DUAL", "5/1/2024"},
    {"SELECT TO_DATE('15/01/2024 23:59:58','DD/MM/YYYY HH24:MI:SS') FROM DUAL", "2024-01-15 23:59:58"},
    {"SELECT TO_DATE('20240229','yyyymmdd') FROM DUAL", "2024-02-29 00:00:00"},
    {"SELECT TO_DATE('4075','YDDD') FROM DUAL", "2024-03-15 00:00:00"},
    {"SELECT TO_DATE('2024-03-15 10:30:45','YYYY-MM-DD HH24:MI:SS') - SYSDATE FROM DUAL", "0"},
    {"SELECT TO_DATE('15/03/24','DD/MM/RRRR') FROM DUAL", "2024-03-15 00:00:00"},
    {"SELECT TO_DATE('15-MAR-2024','DD-MON-YYYY') FROM DUAL", "2024-03-15 00:00:00"},
    {"SELECT ROUND(TO_DATE('15/03/2024 12:00:01','DD/MM/YYYY HH24:MI:SS')) FROM DUAL", "2024-03-16 00:00:00"},
    {"SELECT TO_DATE('150399','DDMMRR') FROM DUAL", "1999-03-15 00:00:00"},
    {"SELECT TO_DATE('150324','DDMMRR') FROM DUAL", "2024-03-15 00:00:00"},
    {"SELECT ADD_MONTHS(TO_DATE('31/01/2024','DD/MM/YYYY'), 1) FROM DUAL", "2024-02-29 00:00:00"},
    {"SELECT LAST_DAY(SYSDATE) FROM DUAL", "2024-03-31 10:30:45"},
    {"SELECT DATE '2024-12-25' FROM DUAL", "2024-12-25 00:00:00"},
    {"SELECT MAX(DATA) FROM NORVA.T_VALOR", "2024-03-10 08:00:00"},
    {"SELECT COUNT(1) FROM NORVA.T_VALOR WHERE DATA >= TRUNC(SYSDATE) - 10", "1"},
    {"SELECT NVL(DATA, SYSDATE) FROM NORVA.T_VALOR WHERE ID = 3", "2024-03-15 10:30:45"},
    {"SELECT EXTRACT(YEAR FROM SYSDATE) FROM DUAL", "2024"},
};
INSTANTIATE_TEST_SUITE_P(Dates, DialectTest, ::testing::ValuesIn(kDates));

// Arithmetic is decimal: ROUND(1.005, 2) is 1.01, though the nearest double lies just below 1.005.
// In a number model G gives "." and D gives ",", while a "." written in the model stays a dot.
// Without FM a place is kept for the sign, hence the blank in " 1.234,568". A number too long for
// its model fills it with "#": seven characters and the sign make eight. MOD takes the sign of the
// dividend, and MOD(5, 0) gives 5 rather than an error.
const Case kNumbers[] = {
    {"SELECT 0.1 + 0.2 FROM DUAL", "0.3"},
    {"SELECT CASE WHEN 0.1 + 0.2 = 0.3 THEN 'igual' ELSE 'diferente' END FROM DUAL", "igual"},
    {"SELECT SUM(VALOR) FROM NORVA.T_VALOR WHERE ID < 3", "0.3"},
    {"SELECT COUNT(1) FROM NORVA.T_VALOR HAVING SUM(VALOR) = 1234.86", "3"},
    {"SELECT AVG(VALOR) FROM NORVA.T_VALOR WHERE ID < 3", "0.15"},
    {"SELECT 1.1 * 3 FROM DUAL", "3.3"},
    {"SELECT 10 / 4 FROM DUAL", "2.5"},
    {"SELECT 7 - 10 FROM DUAL", "-3"},
    {"SELECT -VALOR FROM NORVA.T_VALOR WHERE ID = 1", "-0.1"},
    {"SELECT 2 + 3 * 4 FROM DUAL", "14"},
    {"SELECT (2 + 3) * 4 FROM DUAL", "20"},
    {"SELECT 10 - 2 - 3 FROM DUAL", "5"},
    {"SELECT TRUNC(15.789, 1) FROM DUAL", "15.7"},
    {"SELECT TRUNC(-15.7) FROM DUAL", "-15"},
    {"SELECT ROUND(2.5) FROM DUAL", "3"},
    {"SELECT ROUND(-2.5) FROM DUAL", "-3"},
    {"SELECT ROUND(1.005, 2) FROM DUAL", "1.01"},
    {"SELECT ROUND(1234.5678, -2) FROM DUAL", "1200"},
    {"SELECT ABS(-4.2) FROM DUAL", "4.2"},
    {"SELECT MOD(11, 4) FROM DUAL", "3"},
    {"SELECT MOD(-11, 4) FROM DUAL", "-3"},
    {"SELECT MOD(5, 0) FROM DUAL", "5"},
    {"SELECT GREATEST(3, 10, 7) FROM DUAL", "10"},
    {"SELECT LEAST(3, 10, 7) FROM DUAL", "3"},
    {"SELECT GREATEST(3, NULL) FROM DUAL", "<null>"},
    {"SELECT TO_NUMBER('1234,5') FROM DUAL", "1234.5"},
    {"SELECT TO_NUMBER('42') + 1 FROM DUAL", "43"},
    {"SELECT TO_NUMBER('1.234,56', '9G999D99') FROM DUAL", "1234.56"},
    {"SELECT TO_CHAR(1234.5,'fm999G999G999D00') FROM DUAL", "1.234,50"},
    {"SELECT TO_CHAR(1234.5,'FM99999999990.00') FROM DUAL", "1234.50"},
    {"SELECT TO_CHAR(0.5,'FM99999999990.00') FROM DUAL", "0.50"},
    {"SELECT TO_CHAR(1234.5678,'9G990D000') FROM DUAL", " 1.234,568"},
    {"SELECT TO_CHAR(1234.5,'L999G999D00') FROM DUAL", "   R$1.234,50"},
    {"SELECT TO_CHAR(-1234.5,'FM999G999D00') FROM DUAL", "-1.234,50"},
    {"SELECT TO_CHAR(1.5,'FM999D99') FROM DUAL", "1,5"},
    {"SELECT TO_CHAR(0,'FM999G990D00') FROM DUAL", "0,00"},
    {"SELECT TO_CHAR(123456,'FM999G999') FROM DUAL", "123.456"},
    {"SELECT TO_CHAR(1234567,'FM999G999') FROM DUAL", "########"},
    // more models in one row than a thread keeps at hand, each of them its own
    {"SELECT TO_CHAR(1.5,'FM0.0') || '|' || TO_CHAR(1.5,'FM0.00') || '|' || TO_CHAR(1.5,'FM0.000') || '|' || "
     "TO_CHAR(2,'FM00') || '|' || TO_CHAR(2,'FM000') || '|' || TO_CHAR(2,'FM0000') || '|' || TO_CHAR(3,'FM90.9') || "
     "'|' || TO_CHAR(3,'FM90.99') || '|' || TO_CHAR(3,'FM990.999') || '|' || TO_CHAR(1.5,'FM0.0') || '|' || "
     "TO_CHAR(4,'FM99999999999999999999999999999999999990.0') FROM DUAL",
     "1.5|1.50|1.500|02|002|0002|3.|3.|3.|1.5|4.0"},
    {"SELECT TO_CHAR(7,'FM00000') FROM DUAL", "00007"},
    {"SELECT TO_CHAR(0.5) FROM DUAL", ",5"},
    {"SELECT TO_CHAR(1234.5) FROM DUAL", "1234,5"},
    {"SELECT TRIM(LPAD(TO_CHAR(12.3,'FM'||'990D00'),LENGTH(TO_CHAR('990D00')))) FROM DUAL", "12,30"},
};
INSTANTIATE_TEST_SUITE_P(Numbers, DialectTest, ::testing::ValuesIn(kNumbers));

// An empty text is NULL, so functions that end with no characters give "<null>", while || takes a
// NULL as nothing. Positions count characters, not bytes: "ação" has six bytes and four
// characters. SUBSTR takes 0 as 1, and counts a negative start from the end, giving NULL when that
// lies before the text. TRANSLATE drops characters without a counterpart, and the first of two
// equal ones wins. The '#' mapped to itself is there because an empty third argument would be
// NULL.
const Case kText[] = {
    {"SELECT NVL(NULL, 'x') FROM DUAL", "x"},
    {"SELECT NVL(NOME, 'sem nome') FROM NORVA.T_VALOR WHERE ID = 3", "sem nome"},
    {"SELECT NVL2(NOME, 'tem', 'não tem') FROM NORVA.T_VALOR WHERE ID = 1", "tem"},
    {"SELECT DECODE(2, 1, 'um', 2, 'dois', 'outro') FROM DUAL", "dois"},
    {"SELECT DECODE(9, 1, 'um', 2, 'dois', 'outro') FROM DUAL", "outro"},
    {"SELECT DECODE(9, 1, 'um') FROM DUAL", "<null>"},
    {"SELECT DECODE(NULL, NULL, 'nulo', 'valor') FROM DUAL", "nulo"},
    {"SELECT DECODE('A', 'A', 1, 0) FROM DUAL", "1"},
    {"SELECT SUBSTR('abcdef', 2, 3) FROM DUAL", "bcd"},
    {"SELECT SUBSTR('abcdef', 0, 2) FROM DUAL", "ab"},
    {"SELECT SUBSTR('abcdef', -2) FROM DUAL", "ef"},
    {"SELECT SUBSTR('abcdef', 10) FROM DUAL", "<null>"},
    {"SELECT SUBSTR('ação', 2, 2) FROM DUAL", "çã"},
    {"SELECT SUBSTR('ação', -3, 2) FROM DUAL", "çã"},
    {"SELECT SUBSTR('ação', 4, 50) FROM DUAL", "o"},
    {"SELECT SUBSTR('ação', -5) FROM DUAL", "<null>"},
    {"SELECT SUBSTR('ação', 2, 0) FROM DUAL", "<null>"},
    {"SELECT SUBSTR(12345, 2, 3) FROM DUAL", "234"},
    {"SELECT INSTR('a,b,c', ',') FROM DUAL", "2"},
    {"SELECT INSTR('a,b,c', ',', 1, 2) FROM DUAL", "4"},
    {"SELECT INSTR('a,b,c', ',', -1) FROM DUAL", "4"},
    {"SELECT INSTR('abc', 'z') FROM DUAL", "0"},
    {"SELECT LPAD('7', 5, '0') FROM DUAL", "00007"},
    {"SELECT LPAD('7', 3) FROM DUAL", "  7"},
    {"SELECT LPAD('abcdef', 3) FROM DUAL", "abc"},
    {"SELECT RPAD('ab', 5, '*') FROM DUAL", "ab***"},
    {"SELECT '[' || RPAD(' ', 3) || ']' FROM DUAL", "[   ]"},
    {"SELECT TRIM('  x  ') FROM DUAL", "x"},
    {"SELECT TRIM(LEADING '0' FROM '00120') FROM DUAL", "120"},
    {"SELECT LTRIM('xxab', 'x') FROM DUAL", "ab"},
    {"SELECT RTRIM('ab  ') || '|' FROM DUAL", "ab|"},
    {"SELECT UPPER('ação é') FROM DUAL", "AÇÃO É"},
    {"SELECT LOWER('AÇÃO É') FROM DUAL", "ação é"},
    {"SELECT INITCAP('joão da silva') FROM DUAL", "João Da Silva"},
    {"SELECT LENGTH('ação') FROM DUAL", "4"},
    {"SELECT LENGTH('') FROM DUAL", "<null>"},
    {"SELECT CASE WHEN '' IS NULL THEN 'nulo' ELSE 'vazio' END FROM DUAL", "nulo"},
    {"SELECT 'a' || NULL || 'b' FROM DUAL", "ab"},
    {"SELECT 'Valor: ' || 1.5 FROM DUAL", "Valor: 1,5"},
    {"SELECT 'Dia ' || TRUNC(SYSDATE) FROM DUAL", "Dia 15/03/2024"},
    {"SELECT REPLACE('a-b-c', '-') FROM DUAL", "abc"},
    {"SELECT REPLACE('a-b-c', '-', '+') FROM DUAL", "a+b+c"},
    {"SELECT TRANSLATE('a.b/c', './', '--') FROM DUAL", "a-b-c"},
    {"SELECT TRANSLATE('12.345.678/0001-90', '#./- ', '#') FROM DUAL", "12345678000190"},
    {"SELECT TRANSLATE('ação-1', 'a-', 'b') FROM DUAL", "bção1"},
    {"SELECT TRANSLATE('ação', 'çã', 'ca') FROM DUAL", "acao"},
    {"SELECT TRANSLATE('aab', 'aa', 'xy') FROM DUAL", "xxb"},
    {"SELECT TRANSLATE('./', '#./', '#') FROM DUAL", "<null>"},
    {"SELECT COUNT(*) FROM NORVA.T_VALOR WHERE NOME LIKE 'b%'", "0"},
    {"SELECT COUNT(*) FROM NORVA.T_VALOR WHERE NOME LIKE 'B%'", "1"},
    {"SELECT COUNT(*) FROM NORVA.T_VALOR WHERE UPPER(NOME) LIKE '%ÇÃ%'", "1"},
    {"SELECT COUNT(*) FROM NORVA.T_VALOR WHERE NOME > 'Z'", "1"},
    {"SELECT CHR(65) || ASCII('a') FROM DUAL", "A97"},
    {"SELECT 'SYSDATE; DELETE x' FROM DUAL", "SYSDATE; DELETE x"},
    {"SELECT 'it''s -- not a comment /* nor this */' FROM DUAL", "it's -- not a comment /* nor this */"},
    {"SELECT /* SYSDATE NVL( */ 'ok' -- SELECT ROWNUM\n FROM DUAL", "ok"},
    {"SELECT \"x\".\"Código\" FROM (SELECT 'c' \"Código\" FROM DUAL) \"x\"", "c"},
};
INSTANTIATE_TEST_SUITE_P(Text, DialectTest, ::testing::ValuesIn(kText));

// Conditions marked (+) belong to the join, unmarked ones filter after it: F.ID IS NULL without
// the mark keeps parents 2 and 3, which have no child. Texts sort by bytes, so "Beta" comes before
// "ação", and a NULL sorts last ascending and first descending, which is why ORDER BY NOME starts
// with row 2 and its DESC form with row 3. A condition that is neither true nor false takes the
// ELSE of a CASE, also under NOT.
const Case kStatements[] = {
    {"SELECT NORVA_FIS.SQ_TESTE_DIALETO.NEXTVAL SEQUENCIAL FROM DUAL", "100"},
    {"SELECT COUNT(1)QTDE FROM NORVA.T_VALOR", "3"},
    // a column NULL in the first branches takes the type of the first value
    {"SELECT SUM(V) FROM (SELECT 1 ID, NULL V FROM DUAL UNION ALL SELECT 2, NULL FROM DUAL UNION ALL SELECT 3, 2.5 FROM DUAL)", "2.5"},
    {"SELECT COUNT(D) FROM (SELECT NULL D FROM DUAL UNION ALL SELECT NULL FROM DUAL UNION SELECT SYSDATE - 1 FROM DUAL)", "1"},
    {"select count(1)qtde from NORVA.T_VALOR where id = 1", "1"},
    {"SELECT ROWNUM FROM NORVA.T_VALOR WHERE ID = 2", "1"},
    {"SELECT ID FROM NORVA.T_VALOR WHERE ID > 1 AND ROWNUM = 1", "2"},
    {"SELECT COUNT(*) FROM (SELECT ID FROM NORVA.T_VALOR WHERE ROWNUM <= 2)", "2"},
    {"SELECT COUNT(*) FROM (SELECT ID FROM NORVA.T_VALOR WHERE ROWNUM < 2)", "1"},
    {"SELECT COUNT(*) FROM (SELECT ROWID, V.* FROM NORVA.T_VALOR V)", "3"},
    {"SELECT COUNT(*) FROM NORVA.T_VALOR V, NORVA.T_FILHO F WHERE F.ID_PAI(+) = V.ID", "3"},
    {"SELECT COUNT(F.ID) FROM NORVA.T_VALOR V, NORVA.T_FILHO F WHERE F.ID_PAI(+) = V.ID AND V.ID > 0", "1"},
    {"SELECT NVL(F.DESCRICAO, '-') FROM NORVA.T_VALOR V, NORVA.T_FILHO F WHERE F.ID_PAI (+) = V.ID AND V.ID = 2", "-"},
    // an aggregate's WITHIN GROUP in the select list is not where the conditions end
    {"SELECT LISTAGG(V.ID || NVL(F.DESCRICAO, '-'), ',') WITHIN GROUP (ORDER BY V.ID) FROM NORVA.T_VALOR V, NORVA.T_FILHO F "
     "WHERE F.ID_PAI(+) = V.ID",
     "1um,2-,3-"},
    {"SELECT LISTAGG(V.ID, ',') WITHIN GROUP (ORDER BY V.ID) FROM NORVA.T_VALOR V, NORVA.T_FILHO F "
     "WHERE F.ID_PAI(+) = V.ID AND F.ID IS NULL",
     "2,3"},
    // a subquery's outer join is its own, beside the block's or alone
    {"SELECT COUNT(*) FROM NORVA.T_VALOR V WHERE V.ID IN (SELECT F.ID_PAI FROM NORVA.T_FILHO F, NORVA.T_VALOR W "
     "WHERE W.ID(+) = F.ID_PAI)",
     "1"},
    {"SELECT COUNT(F.ID) || '/' || COUNT(*) FROM NORVA.T_VALOR V, NORVA.T_FILHO F WHERE F.ID_PAI(+) = V.ID AND V.ID IN "
     "(SELECT W.ID FROM NORVA.T_VALOR W, NORVA.T_FILHO G WHERE G.ID_PAI(+) = W.ID AND W.ID < 3)",
     "1/2"},
    // an outer-joined table whose condition names one joined after it in the conditions' order
    {"SELECT COUNT(W.ID) || '/' || COUNT(*) FROM NORVA.T_VALOR W, NORVA.T_FILHO F, NORVA.T_VALOR V "
     "WHERE W.ID(+) = F.ID_PAI AND F.ID_PAI(+) = V.ID AND V.ID < 3",
     "1/2"},
    {"SELECT COUNT(W.NOME) FROM NORVA.T_FILHO F, NORVA.T_VALOR V, NORVA.T_VALOR W "
     "WHERE W.ID(+) = F.ID_PAI AND W.VALOR(+) > 0 AND F.ID_PAI(+) = V.ID AND V.NOME IS NOT NULL",
     "1"},
    {"SELECT COUNT(*) FROM NORVA.T_VALOR V LEFT JOIN NORVA.T_FILHO F ON F.ID_PAI = V.ID", "3"},
    {"SELECT T_VALOR.NOME FROM NORVA.T_VALOR WHERE T_VALOR.ID = 2", "Beta"},
    {"SELECT NORVA.T_VALOR.NOME FROM NORVA.T_VALOR WHERE ID = 2", "Beta"},
    {"SELECT NOME FROM T_VALOR WHERE ID = 2", "Beta"},
    {"SELECT * FROM (SELECT ID, NOME FROM NORVA.T_VALOR WHERE ID = 2)\n/* Clausula WHERE */\n/* Clausula ORDER BY */\nORDER BY \"NOME\"", "2"},
    {"SELECT ID FROM NORVA.T_VALOR ORDER BY NOME", "2"},
    {"SELECT ID FROM NORVA.T_VALOR ORDER BY NOME DESC", "3"},
    {"SELECT ID FROM NORVA.T_VALOR WHERE ID IN (SELECT ID_PAI FROM NORVA.T_FILHO)", "1"},
    {"SELECT ID FROM NORVA.T_VALOR WHERE ID BETWEEN 2 AND 3 AND NOME IS NOT NULL", "2"},
    {"SELECT ID FROM NORVA.T_VALOR MINUS SELECT ID FROM NORVA.T_VALOR WHERE ID <> 3", "3"},
    {"SELECT UPPER(MIN(NOME)) NAME FROM NORVA.T_VALOR", "BETA"},
    {"SELECT RPAD(' ', 30) CAMPO FROM DUAL WHERE 1 = 0", "<no rows>"},
    {"WITH X AS (SELECT 5 N FROM DUAL) SELECT N * 2 FROM X", "10"},
    // lists of literals inside a CASE: a NULL subject is neither in nor out of them
    {"SELECT CASE WHEN NOME IN ('Beta', 'Gama', 'Delta') THEN 'dentro' ELSE 'fora' END FROM NORVA.T_VALOR WHERE ID = 2", "dentro"},
    {"SELECT CASE WHEN NOME NOT IN ('Beta', 'Gama', 'Delta') THEN 'fora' ELSE 'nao' END FROM NORVA.T_VALOR WHERE ID = 1", "fora"},
    {"SELECT CASE WHEN NOME NOT IN ('Beta', 'Gama', 'Delta') THEN 'fora' ELSE 'nao' END FROM NORVA.T_VALOR WHERE ID = 3", "nao"},
    {"SELECT COUNT(CASE WHEN NOT (NOME IN ('x', 'y', 'z')) THEN 1 END) FROM NORVA.T_VALOR", "2"},
    {"SELECT CASE WHEN (NOME IN ('x', 'y', 'z') OR ID = 3) AND ID > 0 THEN 'sim' END FROM NORVA.T_VALOR WHERE ID = 3", "sim"},
    {"SELECT CASE WHEN NOT (NOME IN ('x', 'y', 'z') OR ID = 1) THEN 'sim' ELSE 'nao' END FROM NORVA.T_VALOR WHERE ID = 3", "nao"},
    {"SELECT CASE WHEN ID = 3 AND NOT NOME IN ('x', 'y', 'z') THEN 'sim' ELSE 'nao' END FROM NORVA.T_VALOR WHERE ID = 3", "nao"},
    {"SELECT CASE WHEN SUBSTR(NOME, 2, 2) IN ('et', 'xx', 'yy') THEN 'sim' END FROM NORVA.T_VALOR WHERE ID = 2", "sim"},
    {"SELECT CASE WHEN ID IN (1, 3, 5) THEN 'impar' ELSE 'par' END FROM NORVA.T_VALOR WHERE ID = 3", "impar"},
    {"SELECT CASE WHEN ID IN ('1', '3', '5') THEN 'impar' ELSE 'par' END FROM NORVA.T_VALOR WHERE ID = 3", "impar"},
    {"SELECT CASE WHEN VALOR IN (0.2, 0.3, 0.4) THEN 'sim' ELSE 'nao' END FROM NORVA.T_VALOR WHERE ID = 2", "sim"},
};
INSTANTIATE_TEST_SUITE_P(Statements, DialectTest, ::testing::ValuesIn(kStatements));

// The day of a date compared with values that carry a time of day, NULLs and NOT: the rows each
// condition keeps (their ids), as Oracle keeps them.
void CreateDays(ISession& s) {
  // Dates sit on both sides of the day boundaries: midnight and the last second of the 10th,
  // midnight and noon of the 11th, one second into the 12th. Row 6 has no date. N is negative or
  // fractional so that TRUNC of a number differs from flooring it: -1.5 gives -1.
  for (const char* sql :
       {"CREATE TABLE NORVA.T_DIA (ID NUMBER(5) PRIMARY KEY, DATA DATE, N NUMBER(5,1))",
        "INSERT INTO NORVA.T_DIA (ID, DATA, N) VALUES (1, TO_DATE('10/03/2024 00:00:00','DD/MM/YYYY HH24:MI:SS'), -1.5)",
        "INSERT INTO NORVA.T_DIA (ID, DATA, N) VALUES (2, TO_DATE('10/03/2024 23:59:59','DD/MM/YYYY HH24:MI:SS'), 0.5)",
        "INSERT INTO NORVA.T_DIA (ID, DATA) VALUES (3, TO_DATE('11/03/2024 00:00:00','DD/MM/YYYY HH24:MI:SS'))",
        "INSERT INTO NORVA.T_DIA (ID, DATA) VALUES (4, TO_DATE('11/03/2024 12:00:00','DD/MM/YYYY HH24:MI:SS'))",
        "INSERT INTO NORVA.T_DIA (ID, DATA, N) VALUES (5, TO_DATE('12/03/2024 00:00:01','DD/MM/YYYY HH24:MI:SS'), -2)",
        "INSERT INTO NORVA.T_DIA (ID) VALUES (6)", "CREATE TABLE NORVA.T_DIA_FILHO (ID_DIA NUMBER(5), NOME VARCHAR2(10))",
        "INSERT INTO NORVA.T_DIA_FILHO (ID_DIA, NOME) VALUES (3, 'tres')"})
    s.Execute(sql);
}

class DayConditionTest : public SharedSessionTest<Case> {
 protected:
  static void SetUpTestSuite() {
    // Open comes first because CreateDays writes through s_. The rows have their own function so
    // that the test with bound dates can build them in a session of its own.
    Open({});
    CreateDays(*s_);
  }
};

TEST_P(DayConditionTest, KeepsOraclesRows) {
  const Case& c = GetParam();
  // The case is just a condition, put after WHERE where the table goes by D. The aggregate gives
  // one row whatever is kept: the ids in order, or NULL, shown as "<null>", when no row passes.
  const std::string sql = std::string("SELECT LISTAGG(D.ID, ',') WITHIN GROUP (ORDER BY D.ID) FROM NORVA.T_DIA D WHERE ") + c.sql;
  EXPECT_EQ(One(*s_, sql), c.expected) << c.sql;
}

// Joins adjacent string literals at compile time, so its argument must be a literal and not a
// variable. It is undefined again after the table.
#define DIA(text) "TO_DATE('" text "','DD/MM/YYYY HH24:MI:SS')"
// TRUNC(DATA) is the midnight of its day, so the time of the other side decides whether that day
// counts. Against 10/03 00:00:01, >= leaves out the whole 10th, as its midnight lies one second
// earlier; against 11/03 00:00:01, < takes in the whole 11th. Equality with noon finds nothing,
// and its NOT keeps each row that has a date. SYSDATE - 5 is 10/03 10:30:45, so >= starts at the
// 11th. Any rewriting into a range on DATA has to keep these edges.
const Case kDayConditions[] = {
    {"TRUNC(DATA) >= " DIA("11/03/2024 00:00:00"), "3,4,5"},
    {"TRUNC(DATA) >= " DIA("10/03/2024 00:00:01"), "3,4,5"},
    {"TRUNC(D.DATA) >= " DIA("10/03/2024 00:00:00"), "1,2,3,4,5"},
    {"TRUNC(DATA) > " DIA("10/03/2024 00:00:00"), "3,4,5"},
    {"TRUNC(DATA) > " DIA("09/03/2024 23:59:59"), "1,2,3,4,5"},
    {"TRUNC(DATA) <= " DIA("11/03/2024 00:00:00"), "1,2,3,4"},
    {"TRUNC(DATA) <= " DIA("11/03/2024 23:59:59"), "1,2,3,4"},
    {"TRUNC(DATA) <= " DIA("10/03/2024 23:59:59"), "1,2"},
    {"TRUNC(DATA) < " DIA("11/03/2024 00:00:00"), "1,2"},
    {"TRUNC(DATA) < " DIA("11/03/2024 00:00:01"), "1,2,3,4"},
    {"TRUNC(DATA) = " DIA("11/03/2024 00:00:00"), "3,4"},
    {"TRUNC(DATA) = " DIA("11/03/2024 12:00:00"), "<null>"},
    {"TRUNC(DATA) BETWEEN " DIA("10/03/2024 00:00:01") " AND " DIA("11/03/2024 23:59:59"), "3,4"},
    {"TRUNC(D.DATA) BETWEEN " DIA("10/03/2024 00:00:00") " AND " DIA("11/03/2024 00:00:00") " AND D.ID > 1", "2,3,4"},
    {"TRUNC(DATA) BETWEEN " DIA("12/03/2024 00:00:00") " AND " DIA("11/03/2024 00:00:00"), "<null>"},
    // NOT: a NULL date is neither in nor out
    {"NOT (TRUNC(DATA) BETWEEN " DIA("11/03/2024 00:00:00") " AND " DIA("11/03/2024 00:00:00") ")", "1,2,5"},
    {"NOT TRUNC(DATA) = " DIA("11/03/2024 12:00:00"), "1,2,3,4,5"},
    {"NOT TRUNC(DATA) >= " DIA("11/03/2024 00:00:01"), "1,2,3,4"},
    {"TRUNC(DATA) >= NULL", "<null>"},
    {"NOT (TRUNC(DATA) <= NULL)", "<null>"},
    // values made of the clock and of arithmetic
    {"TRUNC(DATA) >= SYSDATE - 5", "3,4,5"},
    {"TRUNC(DATA) BETWEEN TRUNC(SYSDATE) - 4 AND TRUNC(SYSDATE) - 4", "3,4"},
    {"TRUNC(DATA) < SYSDATE - 4 + 1 / 24", "1,2,3,4"},
    // inside OR, CASE, a subquery, beside an outer join
    {"(D.ID = 6 OR TRUNC(DATA) = " DIA("12/03/2024 00:00:00") ")", "5,6"},
    {"CASE WHEN TRUNC(DATA) >= " DIA("11/03/2024 00:00:01") " THEN 1 ELSE 0 END = 1", "5"},
    {"EXISTS (SELECT 1 FROM NORVA.T_DIA X WHERE X.ID = D.ID AND TRUNC(X.DATA) < " DIA("11/03/2024 00:00:00") ")", "1,2"},
    {"D.ID IN (SELECT F.ID_DIA FROM NORVA.T_DIA_FILHO F, NORVA.T_DIA Y WHERE Y.ID(+) = F.ID_DIA AND TRUNC(Y.DATA) <= " DIA(
         "11/03/2024 23:59:59") ")",
     "3"},
    // the TRUNC of a number stays the number's
    {"TRUNC(N) >= -1", "1,2"},
    {"TRUNC(N) BETWEEN -2 AND -1", "1,5"},
};
#undef DIA
INSTANTIATE_TEST_SUITE_P(Ranges, DayConditionTest, ::testing::ValuesIn(kDayConditions));

// The same edges with the limits coming as binds, whose times cannot be seen in the statement's
// text.
TEST(DayConditions, BoundDatesKeepTheirTimeOfDay) {
  auto s = NewSession();
  CreateDays(*s);
  // Builds a moment in March 2024, the month of the rows in T_DIA.
  const auto at = [](int day, int hour, int minute, int second) {
    return Value::FromDate(dt::FromCivil(dt::Civil{2024, 3, day, hour, minute, second}));
  };
  // From one second into the 10th, that day is out and the 11th remains, rows 3 and 4. From the
  // last second of the 11th, row 5 alone is left. A NULL limit makes the comparison unknown, so no
  // row passes.
  const struct {
    Value from, to;
    const char* expected;
  } cases[] = {
      {at(10, 0, 0, 1), at(11, 0, 0, 0), "3,4"},
      {at(10, 0, 0, 0), at(12, 0, 0, 0), "1,2,3,4,5"},
      {at(11, 23, 59, 59), at(12, 23, 59, 59), "5"},
      {at(10, 0, 0, 0), Value::Null(), "<null>"},
  };
  for (const auto& c : cases) {
    // PERIODO is bound to 1, so the first half of the OR is false and the range alone decides.
    // Bound to 0 or NULL it would let all the rows through.
    const std::string sql = "SELECT LISTAGG(ID, ',') WITHIN GROUP (ORDER BY ID) FROM NORVA.T_DIA WHERE "
                            "(NVL(:PERIODO, 0) = 0 OR TRUNC(DATA) BETWEEN :DATA_INICIAL AND :DATA_FINAL)";
    EXPECT_EQ(One(*s, sql, {{"PERIODO", Value::FromInteger(1)}, {"DATA_INICIAL", c.from}, {"DATA_FINAL", c.to}}), c.expected)
        << Render(c.from) << " .. " << Render(c.to);
  }
}

// A query's LEFT JOINed look-ups on a unique key, which the server reads after ordering the rest:
// its rows and their order stay the statement's (rows that tie in the ORDER BY in any order among
// themselves), and the look-ups move only where nothing else reads them.
void CreateLookups(ISession& s) {
  // Covers the ways a look-up can end: item 10 is found, item 20 has no group, row 3 has a NULL
  // key and row 4 points to item 99, which does not exist. Ids run against the order of SERIE and
  // NUMERO, so rows returned unsorted are noticed. T_SEM_CHAVE repeats item 10 without a key, and
  // the key of T_DONO spans two columns, so joining on ID_DONO alone can repeat rows.
  for (const char* sql :
       {"CREATE TABLE NORVA.T_LISTA (ID NUMBER(5) PRIMARY KEY, SERIE NUMBER(3), NUMERO NUMBER(9), ID_ITEM NUMBER(5), "
        "ID_DONO NUMBER(5))",
        "INSERT INTO NORVA.T_LISTA VALUES (1, 1, 2, 10, 1)", "INSERT INTO NORVA.T_LISTA VALUES (2, 1, 1, 20, 1)",
        "INSERT INTO NORVA.T_LISTA VALUES (3, 2, 1, NULL, 2)", "INSERT INTO NORVA.T_LISTA VALUES (4, 1, 3, 99, NULL)",
        "INSERT INTO NORVA.T_LISTA VALUES (5, 2, 2, 10, 1)", "INSERT INTO NORVA.T_LISTA VALUES (6, 0, 1, 10, 1)",
        "CREATE TABLE NORVA.T_ITEM (ID_ITEM NUMBER(5) PRIMARY KEY, NOME VARCHAR2(10), ID_GRUPO NUMBER(5))",
        "INSERT INTO NORVA.T_ITEM VALUES (10, 'dez', 100)", "INSERT INTO NORVA.T_ITEM VALUES (20, 'vinte', NULL)",
        "INSERT INTO NORVA.T_ITEM VALUES (30, 'trinta', 100)",
        "CREATE TABLE NORVA.T_GRUPO (ID_GRUPO NUMBER(5) PRIMARY KEY, DESCRICAO_GRUPO VARCHAR2(10))",
        "INSERT INTO NORVA.T_GRUPO VALUES (100, 'cem')",
        "CREATE TABLE NORVA.T_SEM_CHAVE (ID_ITEM NUMBER(5), NOME_SEM VARCHAR2(10))",
        "INSERT INTO NORVA.T_SEM_CHAVE VALUES (10, 'a')", "INSERT INTO NORVA.T_SEM_CHAVE VALUES (10, 'b')",
        "INSERT INTO NORVA.T_SEM_CHAVE VALUES (20, 'c')",
        "CREATE TABLE NORVA.T_DONO (ID_DONO NUMBER(5), SEQ NUMBER(3), NOME_DONO VARCHAR2(10), PRIMARY KEY (ID_DONO, SEQ))",
        "INSERT INTO NORVA.T_DONO VALUES (1, 1, 'um-1')", "INSERT INTO NORVA.T_DONO VALUES (1, 2, 'um-2')",
        "INSERT INTO NORVA.T_DONO VALUES (2, 1, 'dois-1')"})
    s.Execute(sql);
}

struct LookupCase {
  const char* sql;
  std::vector<std::string> rows;  // in order; columns joined by '|'
  size_t keys;                    // the leading columns that order them: rows tying on them in any order
  bool moves;                     // whether the server reads look-ups after the order
  // Has a default so that the cases without binds can leave it out.
  std::vector<Bind> binds = {};
};
void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.sql; }

class LookupTest : public SharedSessionTest<LookupCase> {
 protected:
  static void SetUpTestSuite() {
    Open({});
    // Needs the session that Open has just put into s_, so the two calls cannot change places.
    CreateLookups(*s_);
  }
};

// Reads the whole result into one text per row, such as "1|vinte|<null>", in the order in which
// the cursor gives the rows. The order has to survive here because the test checks it before
// sorting.
std::vector<std::string> Rows(ISession& s, const std::string& sql, std::vector<Bind> binds) {
  std::vector<std::string> rows;
  auto c = s.Execute(sql, binds);
  // Also covers a null cursor, which gives an empty list.
  while (c && c->Next()) {
    std::string row;
    for (size_t i = 0; i < c->Columns().size(); ++i) row += (i ? "|" : "") + Render(c->Get(i));
    rows.push_back(row);
  }
  return rows;
}

// Reduces each row to its leading key columns and joins these in row order, so two results agree
// here when their ORDER BY values come in the same sequence, however tied rows are placed.
std::string Keys(const std::vector<std::string>& rows, size_t keys) {
  std::string out;
  for (const std::string& r : rows) {
    size_t end = 0;
    // Each pass moves end to the next '|'. For "1|2|dez|cem" and two keys it goes to 1 and then to
    // 3, which leaves "1|2". When the keys take in the last column the search ends at npos, and
    // substr then returns the whole row.
    for (size_t k = 0; k < keys && end != std::string::npos; ++k) end = r.find('|', end ? end + 1 : 0);
    out += r.substr(0, end) + ";";
  }
  return out;
}

TEST_P(LookupTest, KeepsTheRowsAndTheirOrder) {
  const LookupCase& c = GetParam();
  std::vector<std::string> rows = Rows(*s_, c.sql, c.binds), expected = c.rows;
  // The order is checked on the key columns alone, as rows that tie on them may come in any order.
  // It must happen before the sorts below, which destroy the order.
  EXPECT_EQ(Keys(rows, c.keys), Keys(expected, c.keys));
  // Sorting both sides lets the full rows be compared whatever the order of ties, while a row lost
  // or repeated still shows.
  std::sort(rows.begin(), rows.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(rows, expected);
  // The cast succeeds for a session that can also serve as the catalog of column kinds. For others
  // the rows have been checked and there is no rewriting to look for.
  if (const auto* catalog = dynamic_cast<const pg::ColumnKinds*>(s_)) {
    const std::string sql = pg::Translate(SignificantTokens(c.sql), "NORVA", catalog).sql;
    // ORA$ROWS in the translated text is the sign that look-ups were moved behind the ordering. It
    // must be there when the case says so and absent when it does not, since right rows alone
    // would not tell the two forms apart.
    EXPECT_EQ(sql.find("ORA$ROWS") != std::string::npos, c.moves) << sql;
  }
}

// Ends inside the WHERE, so a case goes on with " AND ..." or straight with its ORDER BY. The
// group hangs on the item, so an item not found leaves both NULL.
#define FROM_ITEM " FROM NORVA.T_LISTA L, NORVA.T_ITEM I, NORVA.T_GRUPO G WHERE I.ID_ITEM(+) = L.ID_ITEM AND G.ID_GRUPO(+) = I.ID_GRUPO"
#define FROM_ONE " FROM NORVA.T_LISTA L, NORVA.T_ITEM I WHERE I.ID_ITEM(+) = L.ID_ITEM"
// The flag is true as soon as one look-up moves. In the EXISTS case the filter reads the item,
// which stays, but nothing reads the group until the select list, so the flag is true. With T_DONO
// the join on ID_DONO alone covers half the key and may repeat rows, so it stays; with SEQ added
// the key is whole and it moves. In the first case SERIE > 0 drops row 6, and the pair 1, 1 comes
// first although its id is 2.
const LookupCase kLookups[] = {
    // a look-up missing, a NULL key, look-ups chained
    {"SELECT L.SERIE, L.NUMERO, I.NOME, G.DESCRICAO_GRUPO" FROM_ITEM " AND L.SERIE > 0 ORDER BY L.SERIE, L.NUMERO",
     {"1|1|vinte|<null>", "1|2|dez|cem", "1|3|<null>|<null>", "2|1|<null>|<null>", "2|2|dez|cem"}, 2, true},
    {"SELECT L.SERIE, L.NUMERO, NVL(I.NOME, 'sem') || '/' || G.DESCRICAO_GRUPO X, L.ID FROM NORVA.T_LISTA L "
     "LEFT JOIN NORVA.T_ITEM I ON I.ID_ITEM = L.ID_ITEM LEFT OUTER JOIN NORVA.T_GRUPO G ON (G.ID_GRUPO = I.ID_GRUPO) "
     "WHERE L.SERIE > 0 ORDER BY L.SERIE DESC, L.NUMERO",
     {"2|1|sem/|3", "2|2|dez/cem|5", "1|1|vinte/|2", "1|2|dez/cem|1", "1|3|sem/|4"}, 2, true},
    // ties in the ORDER BY
    {"SELECT L.SERIE, L.ID, I.NOME" FROM_ITEM " ORDER BY L.SERIE",
     {"0|6|dez", "1|1|dez", "1|2|vinte", "1|4|<null>", "2|3|<null>", "2|5|dez"}, 1, true},
    // a look-up the filter or the order reads stays
    {"SELECT L.SERIE, L.NUMERO, I.NOME" FROM_ONE " AND I.NOME IS NULL ORDER BY L.SERIE, L.NUMERO",
     {"1|3|<null>", "2|1|<null>"}, 2, false},
    {"SELECT I.NOME, L.ID" FROM_ONE " ORDER BY I.NOME, L.ID",
     {"dez|1", "dez|5", "dez|6", "vinte|2", "<null>|3", "<null>|4"}, 2, false},
    {"SELECT L.ID, I.NOME, G.DESCRICAO_GRUPO" FROM_ITEM
     " AND EXISTS (SELECT 1 FROM NORVA.T_GRUPO X WHERE X.ID_GRUPO = I.ID_GRUPO) AND L.SERIE > 0 ORDER BY L.ID",
     {"1|dez|cem", "5|dez|cem"}, 1, true},
    // a table without a unique key on the joined columns stays: its rows repeat
    {"SELECT L.ID, S.NOME_SEM FROM NORVA.T_LISTA L, NORVA.T_SEM_CHAVE S WHERE S.ID_ITEM(+) = L.ID_ITEM AND L.SERIE > 0 "
     "ORDER BY L.ID",
     {"1|a", "1|b", "2|c", "3|<null>", "4|<null>", "5|a", "5|b"}, 1, false},
    {"SELECT L.ID, D.NOME_DONO FROM NORVA.T_LISTA L, NORVA.T_DONO D WHERE D.ID_DONO(+) = L.ID_DONO AND L.SERIE > 0 "
     "ORDER BY L.ID",
     {"1|um-1", "1|um-2", "2|um-1", "2|um-2", "3|dois-1", "4|<null>", "5|um-1", "5|um-2"}, 1, false},
    {"SELECT L.ID, D.NOME_DONO FROM NORVA.T_LISTA L, NORVA.T_DONO D WHERE D.ID_DONO(+) = L.ID_DONO "
     "AND D.SEQ(+) = L.NUMERO AND L.SERIE > 0 ORDER BY L.ID",
     {"1|um-2", "2|um-1", "3|dois-1", "4|<null>", "5|um-2"}, 1, true},
    // DISTINCT, GROUP BY and aggregates as written
    {"SELECT DISTINCT L.SERIE, I.NOME" FROM_ITEM " AND L.SERIE > 0 ORDER BY L.SERIE",
     {"1|dez", "1|vinte", "1|<null>", "2|dez", "2|<null>"}, 1, false},
    {"SELECT L.SERIE, COUNT(I.NOME)" FROM_ITEM " GROUP BY L.SERIE ORDER BY L.SERIE", {"0|1", "1|2", "2|1"}, 1, false},
    // binds: in the filter; in the select list the statement stays
    {"SELECT L.SERIE, L.NUMERO, I.NOME, G.DESCRICAO_GRUPO" FROM_ITEM " AND L.SERIE >= :SERIE ORDER BY L.SERIE, L.NUMERO",
     {"2|1|<null>|<null>", "2|2|dez|cem"}, 2, true, {{"SERIE", Value::FromInteger(2)}}},
    {"SELECT L.ID, NVL(I.NOME, :NADA)" FROM_ITEM " AND L.SERIE > 0 ORDER BY L.ID",
     {"1|dez", "2|vinte", "3|-", "4|-", "5|dez"}, 1, false, {{"NADA", Value::FromText("-")}}},
    // a column named without its table
    {"SELECT L.ID, DESCRICAO_GRUPO" FROM_ITEM " AND L.SERIE > 0 ORDER BY L.ID",
     {"1|cem", "2|<null>", "3|<null>", "4|<null>", "5|cem"}, 1, false},
};
#undef FROM_ONE
#undef FROM_ITEM
INSTANTIATE_TEST_SUITE_P(Lookups, LookupTest, ::testing::ValuesIn(kLookups));

TEST(DialectLiterals, NothingIsRewrittenInsideLiteralsOrComments) {
  auto s = NewSession();
  // The checks look at the SQLite text itself, so they have a meaning for this kind of session
  // alone. The cast also makes the static_cast below valid.
  if (!dynamic_cast<SqliteSession*>(s.get())) GTEST_SKIP() << "the embedded file's own translation";
  auto& names = static_cast<SqliteSession&>(*s).Names();
  const struct {
    const char* sql;
    const char* kept;  // must stand unchanged in the SQLite text
  } cases[] = {
      {"SELECT 'SYSDATE; DELETE x' FROM DUAL", "'SYSDATE; DELETE x'"},
      {"SELECT 'NVL(a, b) || DECODE(1) -- x' FROM DUAL", "'NVL(a, b) || DECODE(1) -- x'"},
      {"SELECT 'it''s NORVA.CLAUSULA_IN' FROM DUAL", "'it''s NORVA.CLAUSULA_IN'"},
      {"SELECT 1 \"SYSDATE + 1\" FROM DUAL", "\"SYSDATE + 1\""},
  };
  // Two checks for each text: it must come through letter for letter, and nothing may have been
  // rewritten beside it.
  for (const auto& c : cases) {
    const std::string sql = Translate(SignificantTokens(c.sql), names).sql;
    EXPECT_NE(sql.find(c.kept), std::string::npos) << sql;
    // "ORA_" in the output would show that a name such as NVL or SYSDATE had been taken for code.
    EXPECT_EQ(sql.find("ORA_"), std::string::npos) << sql;
  }
  // Both comment forms hold words and operators that would be rewritten if they were code:
  // SYSDATE, NVL and || in the block, ROWNUM and (+) after the dashes. None of them may leave a
  // trace in the translated text.
  const std::string commented =
      Translate(SignificantTokens("SELECT /* SYSDATE NVL(x,y) a||b */ 1 -- ROWNUM (+)\n FROM DUAL"), names).sql;
  EXPECT_EQ(commented.find("ORA_"), std::string::npos) << commented;
  EXPECT_EQ(commented.find("ROW_NUMBER"), std::string::npos) << commented;
}

// A list inside a CASE is read as its comparisons; one that filters rows stays a list, so that an
// index of its column serves it.
TEST(DialectLiterals, ListsOfLiteralsInACaseAreComparisons) {
  auto s = NewSession();
  if (!dynamic_cast<SqliteSession*>(s.get())) GTEST_SKIP() << "the embedded file's own translation";
  auto& names = static_cast<SqliteSession&>(*s).Names();
  // Has a list in each of three places: directly in a CASE, in a subquery inside a CASE, and in
  // the outer WHERE. The first alone is read as comparisons.
  const std::string sql =
      Translate(SignificantTokens("SELECT CASE WHEN CST_IPI IN ('a', 'b', 'c') THEN 1 END, CASE WHEN EXISTS (SELECT 1 FROM "
                                  "NORVA_NFE.NOTA_FISCAL N WHERE N.ID_NOTA_FISCAL IN (4, 5, 6)) THEN 2 END FROM "
                                  "NORVA_NFE.ITEM_NOTA WHERE ID_ITEM_NOTA IN (1, 2, 3)"),
                names)
          .sql;
  // The list becomes a CASE on the column with a WHEN for each literal, the first being 'a'.
  EXPECT_NE(sql.find("CASE \"CST_IPI\" WHEN 'a' THEN 1"), std::string::npos) << sql;
  EXPECT_NE(sql.find("\"ID_ITEM_NOTA\" IN (1, 2, 3)"), std::string::npos) << sql;
  // Though it stands within a CASE, this list filters the rows of the subquery, so it must stay a
  // list like the one in the outer WHERE.
  EXPECT_NE(sql.find("IN (4, 5, 6)"), std::string::npos) << sql;
}

TEST(DialectNames, ResultNamesAreOracles) {
  auto s = NewSession();
  // Mixes the ways a column gets its name: quoted aliases keep their letters, unquoted ones go to
  // upper case, and an expression takes its own text. 1 nNF_B08 and 2 "nNF_B08" must come out as
  // two different names, and count(1)qtde has no blank before its alias.
  auto c = s->Execute("SELECT SYSDATE \"Data\", 1 nNF_B08, 2 \"nNF_B08\", 'x' \"Código\", dummy, count(1)qtde, nvl(null, 1), "
                      "user \"USER\", d.dummy alias_d FROM dual d GROUP BY dummy, d.dummy");
  std::vector<std::string> names;
  for (const auto& col : c->Columns()) names.push_back(col.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Data", "NNF_B08", "nNF_B08", "Código", "DUMMY", "QTDE", "NVL(NULL,1)", "USER", "ALIAS_D"}));
}

// An expression without an alias is named as it is written, without blanks and its names in upper
// case, also where the server runs it rewritten (DECODE, ||); a name past 30 bytes is cut before the
// character it would split.
TEST(DialectNames, ExpressionsAreNamedAsWritten) {
  auto s = NewSession();
  // The bind's own column is expected as ":v", in the case it was written in, although plain names
  // go to upper case.
  std::vector<Bind> binds{Bind{"v", Value::FromText("a")}};
  auto c = s->Execute("SELECT count(*), decode(d.dummy, 'X', 1), 'Código' || dummy, upper(d.dummy), :v, 2 * 3, "
                      "'ééééééééééééééé' || dummy FROM dual d GROUP BY dummy, d.dummy",
                      binds);
  std::vector<std::string> names;
  for (const auto& col : c->Columns()) names.push_back(col.name);
  // The last name begins with a quote of one byte followed by letters of two bytes. Fourteen of
  // them reach byte 29 and one more would end at 31, past the limit of 30, so the name stops at 29
  // bytes. Literals such as 'Código' keep their case.
  EXPECT_EQ(names, (std::vector<std::string>{"COUNT(*)", "DECODE(D.DUMMY,'X',1)", "'Código'||DUMMY", "UPPER(D.DUMMY)", ":v",
                                             "2*3", "'éééééééééééééé"}));
}

// A quoted name keeps its letters, lower case too, beside the same name unquoted: in a query after
// the subqueries it names and in a union, whose names are its first branch's, as well.
TEST(DialectNames, QuotedNamesKeepTheirLowerCase) {
  auto s = NewSession();
  // ID and "id" differ by case alone and must both survive. In the union the second branch calls
  // its columns tp and "total", and neither name may show in the result.
  const struct {
    const char* sql;
    std::vector<std::string> names;
  } cases[] = {
      {"SELECT 1 ID, 2 \"id\", 3 \"dadosimpressao\", dummy, d.dummy \"dummy\", 4 \"CNPJ_B11\", 5 \"signAC_B12\" FROM dual d",
       {"ID", "id", "dadosimpressao", "DUMMY", "dummy", "CNPJ_B11", "signAC_B12"}},
      {"WITH x AS (SELECT 1 \"a\" FROM dual) SELECT \"a\", \"a\" b FROM x", {"a", "B"}},
      {"SELECT 1 \"tppessoa\", 2 total FROM dual UNION ALL SELECT 3 tp, 4 \"total\" FROM dual", {"tppessoa", "TOTAL"}},
  };
  for (const auto& c : cases) {
    auto cursor = s->Execute(c.sql);
    std::vector<std::string> names;
    // The names are read before any row is fetched, so the cursor must know them as soon as the
    // statement has been run.
    for (const auto& col : cursor->Columns()) names.push_back(col.name);
    EXPECT_EQ(names, c.names) << c.sql;
  }
}

TEST(DialectNames, OracleNamesThatSqliteReservesStillWork) {
  auto s = NewSession();
  // ACTION, LIMIT and INDEXED are keywords of SQLite, and '#' cannot stand in a bare name there,
  // so these columns work only if the translation quotes them.
  s->Execute("CREATE TABLE NORVA.T_NOMES (NUM# NUMBER(5), ACTION VARCHAR2(10), LIMIT NUMBER(5), INDEXED NUMBER(1), \"Misto\" VARCHAR2(5))");
  s->Execute("INSERT INTO NORVA.T_NOMES (NUM#, ACTION, LIMIT, INDEXED, \"Misto\") VALUES (1, 'a', 2, 3, 'm')");
  // Uses the names in an expression and in a condition, not just in a select list: 1 + 2 + 3 gives
  // 6.
  EXPECT_EQ(One(*s, "SELECT NUM# + LIMIT + INDEXED FROM NORVA.T_NOMES WHERE ACTION = 'a'"), "6");
  EXPECT_EQ(One(*s, "SELECT \"Misto\" FROM NORVA.T_NOMES"), "m");
  // With t.* the names come from the table and not from the statement, and must still be as Oracle
  // gives them: upper case, save for the one created in quotes.
  auto c = s->Execute("SELECT t.* FROM NORVA.T_NOMES t");
  std::vector<std::string> names;
  for (const auto& col : c->Columns()) names.push_back(col.name);
  EXPECT_EQ(names, (std::vector<std::string>{"NUM#", "ACTION", "LIMIT", "INDEXED", "Misto"}));
}

TEST(DialectNames, ColumnKindsComeFromTheDeclaredTypes) {
  auto s = NewSession();
  s->Execute("CREATE TABLE NORVA.T_TIPO (A NUMBER(10), B NUMBER(15,2), C VARCHAR2(40), D DATE, E BLOB)");
  // B to E stay NULL in the one row, so their kinds cannot be guessed from values and have to come
  // from the declarations.
  s->Execute("INSERT INTO NORVA.T_TIPO (A) VALUES (1)");
  // X and Y have no declared column behind them, so their kinds must be worked out from the
  // expressions.
  auto c = s->Execute("SELECT A, B, C, D, E, SYSDATE X, 'txt' Y FROM NORVA.T_TIPO");
  const auto& cols = c->Columns();
  // Stops the test on a wrong count, as the checks below index the columns directly.
  ASSERT_EQ(cols.size(), 7u);
  // NUMBER(10) has no decimals and counts as an integer, while NUMBER(15,2) remains a number with
  // its precision and scale.
  EXPECT_EQ(cols[0].kind, ColumnKind::Integer);
  EXPECT_EQ(cols[1].kind, ColumnKind::Number);
  EXPECT_EQ(cols[1].precision, 15);
  EXPECT_EQ(cols[1].scale, 2);
  EXPECT_EQ(cols[2].kind, ColumnKind::String);
  EXPECT_EQ(cols[2].size, 40);
  EXPECT_EQ(cols[3].kind, ColumnKind::Date);
  EXPECT_EQ(cols[4].kind, ColumnKind::Blob);
  EXPECT_EQ(cols[5].kind, ColumnKind::Date);
  EXPECT_EQ(cols[6].kind, ColumnKind::String);
}

}  // namespace
}  // namespace oracle::test

namespace oracle::test {
namespace {

// A text's positions in characters as Advance gives them, against a walk of one character at a
// time (a lead byte with the bytes its form takes, where the text has them), for texts of ASCII,
// accented letters, three- and four-byte characters and stray bytes at every place, from every
// byte and for every count.
TEST(TextTest, AdvanceReachesTheBoundariesOfTheCharactersCounted) {
  // The slow reference: one step for each character, the length taken from the lead byte. A byte
  // below 0xC0, ASCII or a stray continuation byte, counts as one character, so a start in the
  // middle of a character is defined too.
  auto walk = [](std::string_view s, size_t at, size_t chars) {
    for (; chars > 0 && at < s.size(); --chars) {
      const auto c = static_cast<unsigned char>(s[at]);
      // A form longer than what is left falls through to the next shorter one. A text that ends in
      // the first three bytes of a four-byte character moves on by 3, and a lone 0xC3 at the end
      // by 1.
      at += c >= 0xF0 && at + 3 < s.size() ? 4 : c >= 0xE0 && at + 2 < s.size() ? 3 : c >= 0xC0 && at + 1 < s.size() ? 2 : 1;
    }
    // A start past the end comes back as the size of the text, so the result is always a valid
    // position.
    return std::min(at, s.size());
  };
  // One piece for each length from one to four bytes, then a lead byte without its follower, a
  // continuation byte on its own, and a run of eight ASCII letters.
  const std::vector<std::string> pieces{"a", "ç", "€", "\xF0\x9F\x98\x80", "\xC3", "\x80", "abcdefgh"};
  std::vector<std::string> texts{"", "abc", "abcdefghijklmnopqrstuvwxyz0123456789"};
  for (const std::string& p : pieces)
    for (size_t at = 0; at <= 20; at += 3) {
      // The piece goes into twenty plain letters at 0, 3, 6 and so on up to 18, so that it meets
      // different offsets with ASCII on both sides or at one end.
      std::string t(20, 'x');
      t.insert(at, p);
      texts.push_back(t);
      // For the three-byte "€" this keeps 3 / 2 + 1 = 2 of its bytes, so the text ends inside the
      // character.
      texts.push_back(t.substr(0, at + p.size() / 2 + 1));  // cut in the middle of the piece
    }
  // Starts go one past the end and counts up to nine beyond the size in bytes, so stopping at the
  // end is tried from each position.
  for (const std::string& t : texts)
    for (size_t from = 0; from <= t.size() + 1; ++from)
      for (size_t chars = 0; chars <= t.size() + 9; ++chars)
        EXPECT_EQ(text::Advance(t, from, chars), walk(t, from, chars)) << t << " from " << from << " by " << chars;
}

}  // namespace
}  // namespace oracle::test
