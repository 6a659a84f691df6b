// Oracle semantics the module's later screens rely on: ROWNUM, SESSIONTIMEZONE, LISTAGG, the
// three-argument TO_CHAR, single-row subqueries, LOB lengths, exact division, stored sizes and
// the types of expression columns. Expected values are Oracle's.
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "oracle/Decimal.h"
#include "TestSupport.h"

namespace oracle::test {
namespace {

// A query and the text One gives for the first column of its first row. "<null>" stands for a row
// whose value is NULL and "<no rows>" for an empty result, so the two cannot be confused.
struct Case {
  const char* sql;
  const char* expected;
};

// Shows the query in GoogleTest's messages in place of the bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.sql; }

// The cases of one instantiation share the session s_ and its table T_SEM, so they must only read:
// a change made by one would shift the expected values of the others.
class SemanticsTest : public SharedSessionTest<Case> {
 protected:
  // GoogleTest runs this once for each INSTANTIATE_TEST_SUITE_P prefix, not once for each case.
  static void SetUpTestSuite() {
    // every row written once, so that the rows are read in the order they were inserted
    Open({"CREATE TABLE NORVA.T_SEM (ID NUMBER(10) PRIMARY KEY, GRUPO VARCHAR2(10), V NUMBER(15,2), B BLOB, C CLOB, D DATE)"});
    // The length 5 is given explicitly because the second byte is zero; without it the string
    // would end after 'a' and the length cases would see 1.
    std::vector<Bind> b{{"B", Value::FromBlob(std::string("a\0\xC3\xA7\xFF", 5))}};
    // The tables of cases build on these four rows: V is 10, NULL, 2.5 and 7 for ID 1 to 4, groups
    // A, A, B, B. Only row 1 has B, C and D. A change here means working out the expected values
    // again.
    s_->Execute("INSERT INTO NORVA.T_SEM (ID, GRUPO, V, B, C, D) VALUES (1, 'A', 10, :B, 'ação', "
                "TO_DATE('15/03/2024 10:30:00','DD/MM/YYYY HH24:MI:SS'))", b);
    for (const char* sql : {"INSERT INTO NORVA.T_SEM (ID, GRUPO, V) VALUES (2, 'A', NULL)",
                            "INSERT INTO NORVA.T_SEM (ID, GRUPO, V) VALUES (3, 'B', 2.5)",
                            "INSERT INTO NORVA.T_SEM (ID, GRUPO, V) VALUES (4, 'B', 7)"})
      s_->Execute(sql);
  }
};

// One body serves the Rownum, Listagg, Functions, Division and LargeNumbers tables; a new case is
// a new line in one of them.
TEST_P(SemanticsTest, GivesOraclesResult) { EXPECT_EQ(One(*s_, GetParam().sql), GetParam().expected) << GetParam().sql; }

// ROWNUM is given to a candidate row as it passes the WHERE and advances only when the row is
// kept. So "= 2" finds nothing, as the first candidate is 1, fails, and the next is 1 again. "<>
// 3" keeps two rows, then the number stays at 3 and the rest fail. Numbering comes before ORDER
// BY: sorted by ID descending, the first row shows 4. A subquery that is sorted first is numbered
// in its sorted order.
const Case kRownum[] = {
    {"SELECT COUNT(*) FROM NORVA.T_SEM WHERE ROWNUM = 1", "1"},
    {"SELECT COUNT(*) FROM NORVA.T_SEM WHERE ROWNUM = 2", "0"},
    {"SELECT COUNT(*) FROM NORVA.T_SEM WHERE ROWNUM > 1", "0"},
    {"SELECT COUNT(*) FROM NORVA.T_SEM WHERE ROWNUM >= 1", "4"},
    {"SELECT COUNT(*) FROM NORVA.T_SEM WHERE ROWNUM <= 3", "3"},
    {"SELECT COUNT(*) FROM NORVA.T_SEM WHERE ROWNUM < 3", "2"},
    {"SELECT COUNT(*) FROM NORVA.T_SEM WHERE 2 >= ROWNUM", "2"},
    {"SELECT COUNT(*) FROM NORVA.T_SEM WHERE ROWNUM <> 3", "2"},
    {"SELECT COUNT(*) FROM NORVA.T_SEM WHERE GRUPO = 'B' AND ROWNUM = 1", "1"},
    {"SELECT COUNT(DISTINCT GRUPO) FROM NORVA.T_SEM WHERE ROWNUM <= 2", "1"},
    {"SELECT SUM(V) FROM NORVA.T_SEM WHERE ROWNUM <= 1", "10"},
    {"SELECT ID FROM NORVA.T_SEM WHERE ROWNUM = 2", "<no rows>"},
    {"SELECT ID FROM NORVA.T_SEM WHERE ROWNUM > 1", "<no rows>"},
    {"SELECT COUNT(*) FROM (SELECT ID FROM NORVA.T_SEM WHERE ROWNUM = 2)", "0"},
    {"SELECT MAX(ROWNUM) FROM (SELECT ID FROM NORVA.T_SEM ORDER BY ID DESC)", "4"},
    {"SELECT MAX(ID) FROM (SELECT ID FROM NORVA.T_SEM ORDER BY ID) WHERE ROWNUM <= 2", "2"},
    {"SELECT ID FROM (SELECT ID FROM NORVA.T_SEM ORDER BY ID DESC) WHERE ROWNUM <= 1", "4"},
    {"SELECT COUNT(*) FROM (SELECT ID FROM NORVA.T_SEM ORDER BY V DESC) WHERE ROWNUM <= 3", "3"},
    {"SELECT ROWNUM FROM NORVA.T_SEM ORDER BY ID DESC", "4"},
    {"SELECT ROWNUM FROM (SELECT ID FROM NORVA.T_SEM ORDER BY ID DESC) WHERE ID = 1", "1"},
    {"SELECT ID FROM NORVA.T_SEM WHERE ROWNUM = 1 ORDER BY ID DESC", "1"},
    {"SELECT COUNT(*) FROM NORVA.T_SEM A, NORVA.T_SEM B WHERE A.ID = B.ID AND ROWNUM = 1", "1"},
    {"SELECT MAX(B.ID) FROM NORVA.T_SEM A, NORVA.T_SEM B WHERE A.ID = B.ID AND ROWNUM <= 2", "2"},
    {"SELECT COUNT(*) FROM NORVA.T_SEM A JOIN NORVA.T_SEM B ON B.ID = A.ID WHERE ROWNUM = 2", "0"},
    {"SELECT A.ID FROM NORVA.T_SEM A, NORVA.T_SEM B WHERE B.ID = A.ID AND ROWNUM = 1 ORDER BY A.ID DESC", "1"},
    {"SELECT COUNT(GRUPO) FROM NORVA.T_SEM A, DUAL WHERE ROWNUM <= 3", "3"},
    {"SELECT COUNT(B.ID) + COUNT(*) FROM NORVA.T_SEM A, NORVA.T_SEM B WHERE B.ID(+) = A.ID + 10 AND ROWNUM <= 2", "2"},
    {"SELECT MAX((SELECT C.GRUPO FROM NORVA.T_SEM C WHERE C.ID = A.ID)) FROM NORVA.T_SEM A, NORVA.T_SEM B "
     "WHERE A.ID = B.ID AND ROWNUM <= 2",
     "A"},
    {"SELECT MAX(ROWNUM) FROM NORVA.T_SEM A, NORVA.T_SEM B WHERE A.ID = B.ID", "4"},
    {"SELECT LISTAGG(X.ID || B.GRUPO, ',') WITHIN GROUP (ORDER BY X.ID) FROM (SELECT ID FROM NORVA.T_SEM) X, NORVA.T_SEM B "
     "WHERE B.ID = X.ID AND ROWNUM <= 2",
     "1A,2A"},
};
// The first argument becomes the prefix of the test names, so it must differ between the
// instantiations of one fixture.
INSTANTIATE_TEST_SUITE_P(Rownum, SemanticsTest, ::testing::ValuesIn(kRownum));

// NULL sorts as the greatest value, also where an index could give the order: only a key the
// WHERE keeps from NULL loses Oracle's null order.
TEST(NullOrderTest, NullsSortLastUnlessTheWhereExcludesThem) {
  auto s = NewSession();
  s->Execute("CREATE TABLE NORVA.T_ORD (ID NUMBER(10) PRIMARY KEY, G VARCHAR2(5), N NUMBER(9))");
  // The index covers both sort keys, so SQLite could deliver the rows in index order, where NULL
  // comes first. Oracle's order has to hold in spite of that.
  s->Execute("CREATE INDEX NORVA.IX_T_ORD ON NORVA.T_ORD (G, N)");
  for (const char* row : {"1, 'A', 3", "2, 'A', NULL", "3, 'A', 1", "4, NULL, 2", "5, 'B', NULL", "6, 'B', 2"})
    s->Execute(std::string("INSERT INTO NORVA.T_ORD (ID, G, N) VALUES (") + row + ")");
  // Ascending, G runs A, B, NULL and N ends with its NULLs inside a group: 3 1 2, then 6 5, then
  // 4. In the case with OR, row 5 passes by its ID with N still NULL, so the WHERE does not rule
  // NULL out. In the outer join, rows 1, 2 and 5 find no partner and come last. In the DECODE case
  // the WHERE reads the column N but ORDER BY reads the alias, which is NULL for row 1.
  const Case cases[] = {
      {"SELECT ID FROM NORVA.T_ORD O ORDER BY O.G, O.N", "3 1 2 6 5 4"},
      {"SELECT ID FROM NORVA.T_ORD O ORDER BY O.G DESC, O.N DESC", "4 5 6 2 1 3"},
      {"SELECT ID FROM NORVA.T_ORD O WHERE O.G = 'A' ORDER BY O.G, O.N", "3 1 2"},
      {"SELECT ID FROM NORVA.T_ORD O WHERE O.N > 0 ORDER BY O.G, O.N", "3 1 6 4"},
      {"SELECT ID FROM NORVA.T_ORD O WHERE O.N IS NOT NULL ORDER BY O.G DESC, O.N DESC", "4 6 1 3"},
      {"SELECT ID FROM NORVA.T_ORD O WHERE O.N = DECODE(0, 0, O.N, 9) ORDER BY O.G, O.N", "3 1 6 4"},
      {"SELECT ID FROM NORVA.T_ORD O WHERE O.ID > 1 AND (O.N = 2 OR O.N IS NULL) ORDER BY O.G, O.N", "2 6 5 4"},
      {"SELECT ID FROM NORVA.T_ORD O WHERE O.N + 0 > 0 OR O.ID = 5 ORDER BY O.G, O.N", "3 1 6 5 4"},
      {"SELECT O.ID FROM NORVA.T_ORD O, NORVA.T_ORD P WHERE P.ID(+) = O.N AND P.ID(+) < 3 ORDER BY P.ID, O.ID",
       "3 4 6 1 2 5"},
      {"SELECT ID FROM NORVA.T_ORD O WHERE O.N = 2 UNION ALL SELECT ID FROM NORVA.T_ORD O WHERE O.N IS NULL "
       "ORDER BY 1",
       "2 4 5 6"},
      {"SELECT O.ID, DECODE(O.ID, 1, NULL, 6, 5, O.N) N FROM NORVA.T_ORD O WHERE N IS NOT NULL ORDER BY N", "3 4 6 1"},
      {"SELECT N FROM NORVA.T_ORD O WHERE O.ID < 3 UNION ALL SELECT N FROM NORVA.T_ORD O WHERE O.N IS NOT NULL "
       "ORDER BY N",
       "1 2 2 3 3 <null>"},
  };
  for (const Case& c : cases) {
    // The first column of the rows is joined in the order delivered, so a wrong order, a missing
    // row and an extra row all change the text.
    std::string ids;
    auto rows = s->Execute(c.sql);
    while (rows->Next()) ids += (ids.empty() ? "" : " ") + Render(rows->Get(0));
    EXPECT_EQ(ids, c.expected) << c.sql;
  }
}

// NULL values are left out of the list: V of row 2 adds neither text nor separator. A NULL sort
// key still counts, as the greatest: ordered by V the IDs run 3,4,1,2 and descending they start
// with 2. Numbers are written with the session's decimal comma, and a list over no rows is NULL.
// The grouped query yields two rows, of which One compares the first.
const Case kListagg[] = {
    {"SELECT LISTAGG(ID, ',') WITHIN GROUP (ORDER BY ID) FROM NORVA.T_SEM", "1,2,3,4"},
    {"SELECT LISTAGG(ID, ',') WITHIN GROUP (ORDER BY ID DESC) FROM NORVA.T_SEM", "4,3,2,1"},
    {"SELECT LISTAGG(V, '; ') WITHIN GROUP (ORDER BY V) FROM NORVA.T_SEM", "2,5; 7; 10"},
    {"SELECT LISTAGG(ID, ',') WITHIN GROUP (ORDER BY V) FROM NORVA.T_SEM", "3,4,1,2"},
    {"SELECT LISTAGG(ID, ',') WITHIN GROUP (ORDER BY V DESC) FROM NORVA.T_SEM", "2,1,4,3"},
    {"SELECT LISTAGG(ID, ',') WITHIN GROUP (ORDER BY V NULLS FIRST) FROM NORVA.T_SEM", "2,3,4,1"},
    {"SELECT LISTAGG(ID, '-') WITHIN GROUP (ORDER BY GRUPO DESC, ID) FROM NORVA.T_SEM", "3-4-1-2"},
    {"SELECT LISTAGG(GRUPO) WITHIN GROUP (ORDER BY ID) FROM NORVA.T_SEM", "AABB"},
    {"SELECT GRUPO || ':' || LISTAGG(ID, '+') WITHIN GROUP (ORDER BY ID DESC) FROM NORVA.T_SEM GROUP BY GRUPO ORDER BY GRUPO",
     "A:2+1"},
    {"SELECT LISTAGG(ID, ',') WITHIN GROUP (ORDER BY ID) FROM NORVA.T_SEM WHERE 1 = 0", "<null>"},
};
INSTANTIATE_TEST_SUITE_P(Listagg, SemanticsTest, ::testing::ValuesIn(kListagg));

// In NLS_NUMERIC_CHARACTERS the decimal mark comes first and the group mark second: '.,' gives
// 1,234.50 and ',.' gives 1.234,50, the latter also being the session's default. A scalar subquery
// without a row is NULL. LOB lengths count bytes for a BLOB but characters for a CLOB: 'ação' is 4
// although it takes 6 bytes in UTF-8. HEXTORAW fills an odd number of digits with a leading zero,
// so 'ABC' makes 2 bytes.
const Case kFunctions[] = {
    {"SELECT TO_CHAR(1234.5, 'FM999G990D00', 'NLS_NUMERIC_CHARACTERS=''.,''') FROM DUAL", "1,234.50"},
    {"SELECT TO_CHAR(0.5, 'FM990D0000', 'NLS_NUMERIC_CHARACTERS = ''.,''') FROM DUAL", "0.5000"},
    {"SELECT TO_CHAR(1234.5, 'FM999G990D00', 'NLS_NUMERIC_CHARACTERS='',.''') FROM DUAL", "1.234,50"},
    {"SELECT TO_CHAR(V, 'FM9990D00', 'NLS_NUMERIC_CHARACTERS=''.,''') FROM NORVA.T_SEM WHERE ID = 3", "2.50"},
    {"SELECT TO_NUMBER('1,234.50', '9G999D99', 'NLS_NUMERIC_CHARACTERS=''.,''') FROM DUAL", "1234.5"},
    {"SELECT TO_CHAR(1234.5, 'FM999G990D00') FROM DUAL", "1.234,50"},
    {"SELECT (SELECT ID FROM NORVA.T_SEM WHERE ID = 3) FROM DUAL", "3"},
    {"SELECT (SELECT ID FROM NORVA.T_SEM WHERE ID = 99) FROM DUAL", "<null>"},
    {"SELECT COUNT(*) FROM NORVA.T_SEM A WHERE (SELECT B.ID FROM NORVA.T_SEM B WHERE B.ID = A.ID) > 1", "3"},
    {"SELECT COUNT(*) FROM NORVA.T_SEM WHERE ID IN (SELECT ID FROM NORVA.T_SEM)", "4"},
    {"SELECT COUNT(*) FROM DUAL WHERE EXISTS (SELECT ID FROM NORVA.T_SEM)", "1"},
    {"SELECT LENGTH(B) FROM NORVA.T_SEM WHERE ID = 1", "5"},
    {"SELECT DBMS_LOB.GETLENGTH(B) FROM NORVA.T_SEM WHERE ID = 1", "5"},
    {"SELECT DBMS_LOB.GETLENGTH(C) FROM NORVA.T_SEM WHERE ID = 1", "4"},
    {"SELECT LENGTH(C) FROM NORVA.T_SEM WHERE ID = 1", "4"},
    {"SELECT DBMS_LOB.GETLENGTH(B) FROM NORVA.T_SEM WHERE ID = 2", "<null>"},
    // 'P', 'K', 0x03, 0x04: the first bytes of a zip package
    {"SELECT DBMS_LOB.GETLENGTH(HEXTORAW('504B0304')) FROM DUAL", "4"},
    {"SELECT UTL_RAW.CAST_TO_VARCHAR2(HEXTORAW('4e6f727661')) FROM DUAL", "Norva"},
    {"SELECT DBMS_LOB.GETLENGTH(HEXTORAW('ABC')) FROM DUAL", "2"},
    {"SELECT HEXTORAW('') FROM DUAL", "<null>"},
};
INSTANTIATE_TEST_SUITE_P(Functions, SemanticsTest, ::testing::ValuesIn(kFunctions));

// A quotient is cut to 38 significant digits and the calculation goes on with that value, so 10 /
// 3 * 3 falls short of 10 while 10 / 4 * 4 is exact. 2 / 3 rounds up in its last digit, which is
// why 1 / 3 + 2 / 3 sums to exactly 1. Aggregates skip NULL: AVG(V) is 19.5 / 3 = 6.5, and SUM(V /
// (ID - 2)) for row 2 is NULL rather than a division by zero, because V is NULL there.
const Case kDivision[] = {
    {"SELECT 10 / 3 FROM DUAL", "3.3333333333333333333333333333333333333"},
    {"SELECT TO_CHAR(10 / 3) FROM DUAL", "3,3333333333333333333333333333333333333"},
    {"SELECT 2 / 3 FROM DUAL", "0.66666666666666666666666666666666666667"},
    {"SELECT 10 / 3 * 3 FROM DUAL", "9.9999999999999999999999999999999999999"},
    {"SELECT CASE WHEN 10 / 3 * 3 = 10 THEN 'igual' ELSE 'diferente' END FROM DUAL", "diferente"},
    {"SELECT CASE WHEN 10 / 4 * 4 = 10 THEN 'igual' ELSE 'diferente' END FROM DUAL", "igual"},
    {"SELECT 1 / 3 + 1 / 3 + 1 / 3 FROM DUAL", "0.99999999999999999999999999999999999999"},
    {"SELECT 1 / 8 FROM DUAL", "0.125"},
    {"SELECT ROUND(10 / 3, 2) FROM DUAL", "3.33"},
    {"SELECT TRUNC(2 / 3, 4) FROM DUAL", "0.6666"},
    {"SELECT 1 / 3 * 3 - 1 FROM DUAL", "-0.00000000000000000000000000000000000001"},
    {"SELECT 123456789012345678901234567890 / 10 FROM DUAL", "12345678901234567890123456789"},
    {"SELECT SUM(V / 4) FROM NORVA.T_SEM", "4.875"},
    {"SELECT AVG(V) FROM NORVA.T_SEM", "6.5"},
    {"SELECT AVG(ID) FROM NORVA.T_SEM WHERE ID IN (1, 2, 4)", "2.3333333333333333333333333333333333333"},
    {"SELECT SUM(ID / 3) FROM NORVA.T_SEM WHERE ID < 3", "1"},
    {"SELECT COUNT(*) FROM NORVA.T_SEM WHERE V > 10 / 3", "2"},
    {"SELECT COUNT(*) FROM NORVA.T_SEM WHERE V < 10 / 3", "1"},
    {"SELECT COUNT(*) FROM NORVA.T_SEM WHERE 10 / 3 < V", "2"},
    {"SELECT COUNT(*) FROM NORVA.T_SEM WHERE V >= 7 / 1", "2"},
    {"SELECT ID FROM NORVA.T_SEM WHERE ID = 9 / 3", "3"},
    {"SELECT COUNT(*) FROM NORVA.T_SEM WHERE V / 3 > 2", "2"},
    {"SELECT COUNT(*) FROM NORVA.T_SEM GROUP BY GRUPO HAVING SUM(V) / 3 > 3", "2"},
    {"SELECT DECODE(1 / 3, 1 / 3, 'igual', 'diferente') FROM DUAL", "igual"},
    {"SELECT GREATEST(1 / 3, 0.3) FROM DUAL", "0.33333333333333333333333333333333333333"},
    {"SELECT ID FROM NORVA.T_SEM WHERE V IS NOT NULL ORDER BY 1 / V DESC", "3"},
    {"SELECT ID FROM NORVA.T_SEM WHERE V IS NOT NULL ORDER BY -1 / V", "3"},
    {"SELECT MAX(V / 3) FROM NORVA.T_SEM", "3.3333333333333333333333333333333333333"},
    {"SELECT MIN(-V / 3) FROM NORVA.T_SEM", "-3.3333333333333333333333333333333333333"},
    {"SELECT MAX(ID / 4) FROM NORVA.T_SEM", "1"},
    // each quotient at 38 digits, then added: 10 + 0.8333… + 1.75
    {"SELECT SUM(V / ID) FROM NORVA.T_SEM", "12.583333333333333333333333333333333333"},
    {"SELECT SUM((V / ID)) FROM NORVA.T_SEM", "12.583333333333333333333333333333333333"},
    {"SELECT SUM(V / ID) + 0 FROM NORVA.T_SEM", "12.583333333333333333333333333333333333"},
    {"SELECT SUM(V / ID) FROM NORVA.T_SEM WHERE ID = 2", "<null>"},
    {"SELECT SUM(V / (ID - 2)) FROM NORVA.T_SEM WHERE ID = 2", "<null>"},
    {"SELECT SUM(DISTINCT V / V) FROM NORVA.T_SEM", "1"},
    {"SELECT SUM(-V / ID) FROM NORVA.T_SEM WHERE GRUPO = 'B'", "-2.5833333333333333333333333333333333333"},
    {"SELECT GRUPO FROM NORVA.T_SEM GROUP BY GRUPO ORDER BY SUM(V / ID)", "B"},
    {"SELECT S FROM (SELECT ID, SUM(V / ID) OVER (ORDER BY ID) S FROM NORVA.T_SEM) WHERE ID = 3",
     "10.833333333333333333333333333333333333"},
    {"SELECT S FROM (SELECT ID, SUM(V / ID) OVER (PARTITION BY GRUPO) S FROM NORVA.T_SEM) WHERE ID = 1", "10"},
};
INSTANTIATE_TEST_SUITE_P(Division, SemanticsTest, ::testing::ValuesIn(kDivision));

// Numbers past what a double holds keep their 38 digits; place counts of any size are defined.
const Case kLargeNumbers[] = {
    {"SELECT 12345678901234567890 + 1 FROM DUAL", "12345678901234567891"},
    {"SELECT 99999999999999999999999999999999999999 + 0 FROM DUAL", "99999999999999999999999999999999999999"},
    {"SELECT 123456789012345678.91 * 1 FROM DUAL", "123456789012345678.91"},
    {"SELECT 9223372036854775807 + 1 FROM DUAL", "9223372036854775808"},
    {"SELECT -9223372036854775808 - 1 FROM DUAL", "-9223372036854775809"},
    {"SELECT 12345678901234567890 * 10 - 123456789012345678900 FROM DUAL", "0"},
    {"SELECT CASE WHEN 12345678901234567891 > 12345678901234567890 THEN 'maior' ELSE 'igual' END FROM DUAL", "maior"},
    {"SELECT TO_CHAR(1E100 * 1E20 / 1E120) FROM DUAL", "1"},
    {"SELECT TRUNC(1.5, -2147483648) FROM DUAL", "0"},
    {"SELECT TRUNC(1.5, 2147483647) FROM DUAL", "1.5"},
    {"SELECT ROUND(1.5, 1E30) FROM DUAL", "1.5"},
    {"SELECT ROUND(123, -400) FROM DUAL", "0"},
    {"SELECT ROUND(5, -1) FROM DUAL", "10"},
    {"SELECT ROUND(1234.5678, -3) FROM DUAL", "1000"},
    {"SELECT TO_CHAR(ADD_MONTHS(TO_DATE('31/01/2024','DD/MM/YYYY'), 12 * 7975), 'DD/MM/YYYY') FROM DUAL", "31/01/9999"},
    {"SELECT TO_CHAR(TO_DATE('02/01/0001','DD/MM/YYYY') - 1, 'DD/MM/YYYY') FROM DUAL", "01/01/0001"},
};
INSTANTIATE_TEST_SUITE_P(LargeNumbers, SemanticsTest, ::testing::ValuesIn(kLargeNumbers));

// A statement and the number of the error it must raise, without the ORA- prefix and leading
// zeros: 1427 stands for ORA-01427.
struct Failing {
  const char* sql;
  int code;
};

void PrintTo(const Failing& c, std::ostream* os) { *os << c.sql; }

// The cases share one session, and several of them write. They leave the two rows alone only
// because the statement fails; an INSERT that succeeded would change what later cases read.
class SemanticErrorTest : public SharedSessionTest<Failing> {
 protected:
  static void SetUpTestSuite() {
    // Two rows are the least that work here: the single-row subqueries need more than one to raise
    // 1427, and the division cases need a zero divisor once in the first row and once in the
    // second.
    Open({"CREATE TABLE NORVA.T_SEM_ERR (ID NUMBER(10), V NUMBER(5,2), S VARCHAR2(3))",
          "INSERT INTO NORVA.T_SEM_ERR VALUES (1, 1, 'a')", "INSERT INTO NORVA.T_SEM_ERR VALUES (2, 2, 'b')"});
  }
};

TEST_P(SemanticErrorTest, RaisesOraclesError) { EXPECT_EQ(ErrorCode(*s_, GetParam().sql), GetParam().code) << GetParam().sql; }

// V is NUMBER(5,2), so at most 999.99: 999.999 is rounded before the check, becomes 1000.00 and
// fails. S holds 3 characters, which 'ação' exceeds with 4. In the sums, ID - 1 is zero for row 1
// and ID - 2 for row 2, so the error must surface wherever the bad row lies. 1E100 * 1E100 would
// still fit a double, but not the range of an Oracle NUMBER. ADD_MONTHS by -12 * 2024 leads to
// year 0, outside the range of dates.
const Failing kFailing[] = {
    {"SELECT (SELECT ID FROM NORVA.T_SEM_ERR) FROM DUAL", 1427},
    {"UPDATE NORVA.T_SEM_ERR SET V = (SELECT V FROM NORVA.T_SEM_ERR) WHERE ID = 1", 1427},
    {"SELECT TO_CHAR(1, '9', 'NLS_SORT=BINARY') FROM DUAL", 12702},
    {"SELECT LISTAGG(ID, ',') FROM NORVA.T_SEM_ERR", 2000},
    {"INSERT INTO NORVA.T_SEM_ERR VALUES (3, 1000, 'c')", 1438},
    {"INSERT INTO NORVA.T_SEM_ERR (ID, V) VALUES (3, 999.999)", 1438},
    {"INSERT INTO NORVA.T_SEM_ERR (ID) VALUES (12345678901)", 1438},
    {"UPDATE NORVA.T_SEM_ERR SET V = -1000 WHERE ID = 1", 1438},
    {"INSERT INTO NORVA.T_SEM_ERR VALUES (3, 1, 'abcd')", 12899},
    {"INSERT INTO NORVA.T_SEM_ERR (ID, S) VALUES (3, 'ação')", 12899},
    {"UPDATE NORVA.T_SEM_ERR SET S = S || 'xyz' WHERE ID = 1", 12899},
    {"INSERT INTO NORVA.T_SEM_ERR VALUES (3, 1)", 947},
    {"INSERT INTO NORVA.T_SEM_ERR VALUES (3, 1, 'a', 'b')", 913},
    {"SELECT COUNT(*) FROM NORVA.T_SEM_ERR A, NORVA.T_SEM_ERR B WHERE A.ID(+) = B.ID AND B.V(+) = A.V", 1416},
    {"SELECT COUNT(*) FROM NORVA.T_SEM_ERR@NENHUM", 2019},
    {"SELECT 1E200 * 1E200 FROM DUAL", 1426},
    {"SELECT 1E100 * 1E100 FROM DUAL", 1426},
    {"SELECT SYSDATE + 1E300 FROM DUAL", 1841},
    {"SELECT SYSDATE - 1E7 FROM DUAL", 1841},
    {"SELECT ADD_MONTHS(SYSDATE, 99999999999) FROM DUAL", 1841},
    {"SELECT ADD_MONTHS(SYSDATE, -12 * 2024) FROM DUAL", 1841},
    {"SELECT TO_DATE('31/12/9999','DD/MM/YYYY') + 1 FROM DUAL", 1841},
    {"SELECT SUM(V / (ID - 1)) FROM NORVA.T_SEM_ERR", 1476},
    {"SELECT SUM(V / (ID - 2)) FROM NORVA.T_SEM_ERR", 1476},
    {"SELECT SUM(V / S) FROM NORVA.T_SEM_ERR", 1722},
    {"SELECT SUM(1E100 / (ID * 1E-100)) FROM NORVA.T_SEM_ERR", 1426},
};
INSTANTIATE_TEST_SUITE_P(Cases, SemanticErrorTest, ::testing::ValuesIn(kFailing));

// A plain TEST under the name of the fixture does not use the fixture: there is no s_ here and the
// test opens a session of its own.
TEST(SemanticsTest, StoredNumbersTakeTheColumnsScaleAndTextsFitInCharacters) {
  auto s = NewSession();
  s->Execute("CREATE TABLE NORVA.T_SEM_TAM (ID NUMBER(10), V NUMBER(5,2), S VARCHAR2(4))");
  // 123.456 is stored as 123.46. 'ação' fills VARCHAR2(4) exactly because the length is counted in
  // characters, not in its 6 bytes.
  s->Execute("INSERT INTO NORVA.T_SEM_TAM VALUES (1, 123.456, 'ação')");
  s->Execute("INSERT INTO NORVA.T_SEM_TAM (ID, V) VALUES (2, 999.994)");
  // The number arrives as text with the session's decimal comma; it is converted first and rounded
  // after, so '1,005' becomes 1.01.
  s->Execute("INSERT INTO NORVA.T_SEM_TAM (ID, V) VALUES (3, '1,005')");
  EXPECT_EQ(One(*s, "SELECT V FROM NORVA.T_SEM_TAM WHERE ID = 1"), "123.46");
  EXPECT_EQ(One(*s, "SELECT S FROM NORVA.T_SEM_TAM WHERE ID = 1"), "ação");
  EXPECT_EQ(One(*s, "SELECT V FROM NORVA.T_SEM_TAM WHERE ID = 2"), "999.99");
  EXPECT_EQ(One(*s, "SELECT V FROM NORVA.T_SEM_TAM WHERE ID = 3"), "1.01");
  // The division starts from the stored 123.46, and 41.1533… is rounded to 41.15 as it is written.
  s->Execute("UPDATE NORVA.T_SEM_TAM SET V = V / 3 WHERE ID = 1");
  EXPECT_EQ(One(*s, "SELECT V FROM NORVA.T_SEM_TAM WHERE ID = 1"), "41.15");
  std::string text;
  // The message has to count characters too: 'ações' is 5 long for a maximum of 4.
  EXPECT_EQ(ErrorCode(*s, "INSERT INTO NORVA.T_SEM_TAM VALUES (4, 1, 'ações')", {}, &text), 12899);
  EXPECT_EQ(text, "ORA-12899: value too large for column \"NORVA\".\"T_SEM_TAM\".\"S\" (actual: 5, maximum: 4)");
  // The neighbour of the 999.994 accepted above: 999.995 rounds to 1000.00, which needs four
  // digits before the point where NUMBER(5,2) allows three.
  EXPECT_EQ(ErrorCode(*s, "INSERT INTO NORVA.T_SEM_TAM (ID, V) VALUES (4, 999.995)", {}, &text), 1438);
  EXPECT_EQ(text, "ORA-01438: value larger than specified precision allowed for this column");
  // A bound value passes through the same length check as a literal.
  std::vector<Bind> b{{"S", Value::FromText("12345")}};
  EXPECT_EQ(ErrorCode(*s, "UPDATE NORVA.T_SEM_TAM SET S = :S WHERE ID = 1", b), 12899);
}

// SUM(a / b) adds the very quotients a / b gives row by row, whatever their size and sign.
TEST(SemanticsTest, SumOfQuotientsAddsTheQuotientsOfTheRows) {
  auto s = NewSession();
  s->Execute("CREATE TABLE NORVA.T_SEM_QUOC (ID NUMBER(10), G NUMBER(2), A NUMBER, B NUMBER)");
  // The constant seed gives the same numbers on each run, so a failure can be repeated.
  XorShift next(0x9E3779B97F4A7C15ULL);
  // Writes a random decimal as text: 1 to 30 digits, negative one time in four. point is the
  // number of digits after the decimal mark, so "12345" with 2 becomes "123.45"; when it equals
  // the number of digits no mark is set and the value stays whole. With zero = false, a value such
  // as "0.00" is replaced by "7", so that it can serve as a divisor.
  auto number = [&](bool zero) {
    const int digits = 1 + static_cast<int>(next() % 30);
    std::string v = next() % 4 == 0 ? "-" : "";
    for (int d = 0; d < digits; ++d) v += static_cast<char>('0' + next() % 10);
    const int point = static_cast<int>(next() % static_cast<uint64_t>(digits + 1));
    if (point < digits) v.insert(v.size() - static_cast<size_t>(point), ".");
    if (!zero && Decimal::Parse(v)->IsZero()) v = "7";
    return v;
  };
  // One transaction around the 3000 inserts spares a commit for each row.
  s->StartTransaction();
  for (int i = 1; i <= 3000; ++i) {
    // NULLs fall on multiples of 53 in A and of 61 in B. The first row that would have both is 53
    // * 61 = 3233, past the end, so a NULL quotient here comes from one side at a time.
    std::vector<Bind> b{{"ID", Value::FromInteger(i)},
                        {"G", Value::FromInteger(i % 7)},
                        {"A", i % 53 == 0 ? Value::Null() : Value::FromDecimal(number(true))},
                        {"B", i % 61 == 0 ? Value::Null() : Value::FromDecimal(number(false))}};
    s->Execute("INSERT INTO NORVA.T_SEM_QUOC (ID, G, A, B) VALUES (:ID, :G, :A, :B)", b);
  }
  s->Commit();
  // "+ 0" keeps the quotient a value of its own, summed as any stored number
  EXPECT_EQ(One(*s, "SELECT SUM(A / B) FROM NORVA.T_SEM_QUOC"), One(*s, "SELECT SUM(A / B + 0) FROM NORVA.T_SEM_QUOC"));
  // A may be zero, unlike B, so the condition keeps zero divisors out when the roles are swapped.
  // It drops the rows with a NULL A as well.
  EXPECT_EQ(One(*s, "SELECT SUM(B / A) FROM NORVA.T_SEM_QUOC WHERE A <> 0"),
            One(*s, "SELECT SUM(B / A + 0) FROM NORVA.T_SEM_QUOC WHERE A <> 0"));
  // The groups give seven shorter sums over different rows, so an error that happens to cancel out
  // over the whole table can still show. ID / B adds the case of a whole-number dividend.
  for (int g = 0; g < 7; ++g) {
    const std::string where = " FROM NORVA.T_SEM_QUOC WHERE G = " + std::to_string(g);
    EXPECT_EQ(One(*s, "SELECT SUM(A / B)" + where), One(*s, "SELECT SUM(A / B + 0)" + where)) << g;
    EXPECT_EQ(One(*s, "SELECT SUM(ID / B)" + where), One(*s, "SELECT SUM(ID / B + 0)" + where)) << g;
  }
}

TEST(SemanticsTest, LongNumbersAreStoredAndReadWhole) {
  auto s = NewSession();
  // The values use the full width of NUMBER(20,2): 18 digits before the point and 2 after. A
  // double carries about 17 significant digits and would lose the end.
  s->Execute("CREATE TABLE NORVA.T_SEM_LONGO (ID NUMBER(10), V NUMBER(20,2), W NUMBER)");
  s->Execute("INSERT INTO NORVA.T_SEM_LONGO (ID, V) VALUES (1, 123456789012345678.91)");
  // Long values are bound as decimal text for the same reason; FromNumber would have to go through
  // a double.
  std::vector<Bind> b{{"V", Value::FromDecimal("98765432109876543.21")}, {"W", Value::FromDecimal("12345678901234567890123")}};
  s->Execute("INSERT INTO NORVA.T_SEM_LONGO (ID, V, W) VALUES (2, :V, :W)", b);
  s->Execute("INSERT INTO NORVA.T_SEM_LONGO (ID, V, W) VALUES (3, 0.5, 10 / 3)");
  EXPECT_EQ(One(*s, "SELECT V FROM NORVA.T_SEM_LONGO WHERE ID = 1"), "123456789012345678.91");
  EXPECT_EQ(One(*s, "SELECT V FROM NORVA.T_SEM_LONGO WHERE ID = 2"), "98765432109876543.21");
  EXPECT_EQ(One(*s, "SELECT W FROM NORVA.T_SEM_LONGO WHERE ID = 2"), "12345678901234567890123");
  EXPECT_EQ(One(*s, "SELECT W FROM NORVA.T_SEM_LONGO WHERE ID = 3"), "3.3333333333333333333333333333333333333");
  // The sum must be exact as well: 123456789012345678.91 + 98765432109876543.21 + 0.5 =
  // 222222221122222222.62.
  EXPECT_EQ(One(*s, "SELECT SUM(V) FROM NORVA.T_SEM_LONGO"), "222222221122222222.62");
  EXPECT_EQ(One(*s, "SELECT ID FROM NORVA.T_SEM_LONGO WHERE V = 123456789012345678.91"), "1");
  EXPECT_EQ(One(*s, "SELECT TO_CHAR(V, 'FM999G999G999G999G999G990D00') FROM NORVA.T_SEM_LONGO WHERE ID = 1"),
            "123.456.789.012.345.678,91");
  EXPECT_EQ(One(*s, "SELECT V FROM NORVA.T_SEM_LONGO WHERE ID = 3"), "0.5");
  // a column holding long numbers compares them as numbers
  s->Execute("INSERT INTO NORVA.T_SEM_LONGO (ID, V, W) VALUES (4, -123456789012345678.91, -12345678901234567890123)");
  // SQLite ranks any text above any number, so a long negative value compared as text would count
  // as greater than 0. With row 4 added, 3 positive and 1 negative are expected.
  EXPECT_EQ(One(*s, "SELECT COUNT(*) FROM NORVA.T_SEM_LONGO WHERE V > 0"), "3");
  EXPECT_EQ(One(*s, "SELECT COUNT(*) FROM NORVA.T_SEM_LONGO WHERE V < 0"), "1");
  // The column stands on the right here, so the comparison has to work from both sides. Only the
  // negative W of row 4 qualifies; the NULL W of row 1 never does.
  EXPECT_EQ(One(*s, "SELECT COUNT(*) FROM NORVA.T_SEM_LONGO WHERE 1 >= W"), "1");
  std::vector<Bind> limit{{"L", Value::FromInteger(5)}};
  // The same with a bound limit: of the W values only the long one of row 2 is above 5, since 10 /
  // 3 in row 3 is not.
  EXPECT_EQ(One(*s, "SELECT COUNT(*) FROM NORVA.T_SEM_LONGO WHERE W > :L", limit), "1");
  EXPECT_EQ(One(*s, "SELECT ID FROM NORVA.T_SEM_LONGO WHERE V < -1E17"), "4");
  auto c = s->Execute("SELECT V FROM NORVA.T_SEM_LONGO WHERE ID = 1");
  ASSERT_TRUE(c->Next());
  // A caller reading the cursor still gets a number and not a text. The number field is a double,
  // so it is compared with floating-point tolerance and not digit by digit.
  EXPECT_EQ(c->Get(0).type, ValueType::Number);
  EXPECT_DOUBLE_EQ(c->Get(0).number, 123456789012345678.91);
}

TEST(SemanticsTest, UpdateNamesItsColumnsWithSchemaAndTable) {
  auto s = NewSession();
  s->Execute("CREATE TABLE NORVA_PDV.T_CUPOM_SEM (ID_CUPOM NUMBER(10), TXT2 CLOB)");
  s->Execute("INSERT INTO NORVA_PDV.T_CUPOM_SEM (ID_CUPOM) VALUES (7)");
  std::vector<Bind> b{{"PTXT2", Value::FromText("linha 1\nlinha 2")}, {"PID_CUPOM", Value::FromInteger(7)}};
  // SQLite takes only a bare column name on the left of SET, so the schema and table in front of
  // TXT2 must be accepted by the session and resolved before the statement reaches it.
  s->Execute("UPDATE NORVA_PDV.T_CUPOM_SEM SET NORVA_PDV.T_CUPOM_SEM.TXT2 = :PTXT2 WHERE NORVA_PDV.T_CUPOM_SEM.ID_CUPOM = :PID_CUPOM", b);
  // Exactly one row shows that the qualified name in the WHERE was matched with the table's own
  // column.
  EXPECT_EQ(s->RowsAffected(), 1);
  EXPECT_EQ(One(*s, "SELECT TXT2 FROM NORVA_PDV.T_CUPOM_SEM"), "linha 1\nlinha 2");
}

TEST(SemanticsTest, SessionTimeZoneIsTheWorkstationsOffsetAndCanBeSet) {
  // Copied before setenv, which may invalidate the pointer; the pointer then only tells whether TZ
  // was set at all.
  const char* saved = std::getenv("TZ");
  const std::string before = saved ? saved : "";
  // In the POSIX form the number counts hours west of UTC, so its sign is the reverse of the usual
  // one: 3 means UTC-3. The part in angle brackets is only the zone's name.
  setenv("TZ", "<-03>3", 1);
  // Makes the C library take the changed TZ into use at once; it is needed again after the
  // restore.
  tzset();
  {
    auto s = NewSession();
    EXPECT_EQ(One(*s, "SELECT SESSIONTIMEZONE FROM DUAL"), "-03:00");
    // Builds an ISO 8601 timestamp: the offset has to have the form -03:00, with sign, two-digit
    // hours and colon, to fit directly after the time.
    EXPECT_EQ(One(*s, "SELECT REPLACE(TO_CHAR(SYSDATE, 'YYYY-MM-DD HH24:MI:SS'), ' ', 'T') || SESSIONTIMEZONE FROM DUAL"),
              "2024-03-15T10:30:45-03:00");
    s->Execute("ALTER SESSION SET TIME_ZONE = '+05:30'");
    EXPECT_EQ(One(*s, "SELECT SESSIONTIMEZONE FROM DUAL"), "+05:30");
    // LOCAL undoes the explicit offset and goes back to that of the workstation, which is still
    // the one set through TZ above.
    s->Execute("ALTER SESSION SET TIME_ZONE = LOCAL");
    EXPECT_EQ(One(*s, "SELECT SESSIONTIMEZONE FROM DUAL"), "-03:00");
  }
  // The process gets its own zone back before the last session is opened, so -04:00 there has to
  // come from the option and not from the TZ of this test.
  if (saved) setenv("TZ", before.c_str(), 1);
  else unsetenv("TZ");
  tzset();
  OpenOptions options;
  options.sessionTimeZone = "-04:00";
  auto s = NewSession(":memory:", options);
  EXPECT_EQ(One(*s, "SELECT SESSIONTIMEZONE FROM DUAL"), "-04:00");
}

// The kind a dataset reads for an expression column comes from the expression, whatever row comes first.
struct TypeCase {
  const char* sql;
  ColumnKind kind;
  int size, scale;  // the length of a string, the precision of a number
};

// Shows the query in failure messages; the ORDER BY added by the test is not part of it.
void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.sql; }

// The rows mix values and NULLs: row 3 has nothing but its ID, and row 2 has no date. A type
// guessed from the first row read would therefore change with the order of the rows.
class ExpressionTypeTest : public SharedSessionTest<TypeCase> {
 protected:
  static void SetUpTestSuite() {
    Open({"CREATE TABLE NORVA.T_SEM_TIPO (ID NUMBER(10), V NUMBER(15,2), NOME VARCHAR2(20), D DATE)",
          "INSERT INTO NORVA.T_SEM_TIPO VALUES (1, 10, 'a', SYSDATE)", "INSERT INTO NORVA.T_SEM_TIPO VALUES (2, 2.5, 'b', NULL)",
          "INSERT INTO NORVA.T_SEM_TIPO VALUES (3, NULL, NULL, NULL)"});
  }
};

// Each query runs in both directions. NULL sorts as the greatest value, so NVL-free cases such as
// MAX aside, a descending order can bring a NULL first and an ascending one a value; the column
// must be described alike. The ORDER BY is appended to the text, so a case must not end with one
// of its own.
TEST_P(ExpressionTypeTest, IsFixedByTheExpression) {
  const TypeCase& c = GetParam();
  for (const char* order : {" ORDER BY 1 ASC", " ORDER BY 1 DESC"}) {
    const std::string sql = std::string(c.sql) + order;
    auto cursor = s_->Execute(sql);
    ASSERT_TRUE(cursor->Next()) << sql;
    // The reference points into the cursor, which has to stay open while col is used.
    const Column& col = cursor->Columns()[0];
    EXPECT_EQ(col.kind, c.kind) << sql;
    // size in a case has two meanings: the length for a string, the precision for the other kinds.
    // Dates expect 0.
    EXPECT_EQ(c.kind == ColumnKind::String ? col.size : col.precision, c.size) << sql;
    EXPECT_EQ(col.scale, c.scale) << sql;
  }
}

// An expression that passes a column through (NVL, COALESCE, CASE, DECODE, MAX, parentheses, a
// scalar subquery) keeps its precision and scale, so NVL(V, 0) stays 15,2. Arithmetic, ROUND and
// SUM give a Number with 0,0, even for ID + 1 where ID alone is an Integer of 10. Concatenation
// and UPPER widen a string to 4000, while the literal 'abc' keeps its own length of 3.
const TypeCase kTypes[] = {
    {"SELECT NVL(V, 0) FROM NORVA.T_SEM_TIPO", ColumnKind::Number, 15, 2},
    {"SELECT NVL(ID, 0) FROM NORVA.T_SEM_TIPO", ColumnKind::Integer, 10, 0},
    {"SELECT COALESCE(V, ID, 0) FROM NORVA.T_SEM_TIPO", ColumnKind::Number, 15, 2},
    {"SELECT V * 2 FROM NORVA.T_SEM_TIPO", ColumnKind::Number, 0, 0},
    {"SELECT ID + 1 FROM NORVA.T_SEM_TIPO", ColumnKind::Number, 0, 0},
    {"SELECT -V FROM NORVA.T_SEM_TIPO", ColumnKind::Number, 0, 0},
    {"SELECT (V) FROM NORVA.T_SEM_TIPO", ColumnKind::Number, 15, 2},
    {"SELECT CASE WHEN ID > 1 THEN V ELSE 0 END FROM NORVA.T_SEM_TIPO", ColumnKind::Number, 15, 2},
    {"SELECT CASE WHEN ID > 1 THEN NULL ELSE NOME END FROM NORVA.T_SEM_TIPO", ColumnKind::String, 20, 0},
    {"SELECT DECODE(ID, 1, V, 0) FROM NORVA.T_SEM_TIPO", ColumnKind::Number, 15, 2},
    {"SELECT NVL(NOME, '-') FROM NORVA.T_SEM_TIPO", ColumnKind::String, 20, 0},
    {"SELECT NOME || 'x' FROM NORVA.T_SEM_TIPO", ColumnKind::String, 4000, 0},
    {"SELECT NVL(NOME || 'x', '-') FROM NORVA.T_SEM_TIPO", ColumnKind::String, 4000, 0},
    {"SELECT MAX(ID || NOME) FROM NORVA.T_SEM_TIPO", ColumnKind::String, 4000, 0},
    {"SELECT UPPER(NOME) FROM NORVA.T_SEM_TIPO", ColumnKind::String, 4000, 0},
    {"SELECT 'abc' FROM NORVA.T_SEM_TIPO", ColumnKind::String, 3, 0},
    {"SELECT NVL(D, SYSDATE) FROM NORVA.T_SEM_TIPO", ColumnKind::Date, 0, 0},
    {"SELECT TRUNC(D) FROM NORVA.T_SEM_TIPO", ColumnKind::Date, 0, 0},
    {"SELECT D + 1 FROM NORVA.T_SEM_TIPO", ColumnKind::Date, 0, 0},
    {"SELECT ROUND(V, 1) FROM NORVA.T_SEM_TIPO", ColumnKind::Number, 0, 0},
    {"SELECT MAX(V) FROM NORVA.T_SEM_TIPO", ColumnKind::Number, 15, 2},
    {"SELECT SUM(ID) FROM NORVA.T_SEM_TIPO", ColumnKind::Number, 0, 0},
    {"SELECT (SELECT MAX(V) FROM NORVA.T_SEM_TIPO) FROM DUAL", ColumnKind::Number, 15, 2},
};
INSTANTIATE_TEST_SUITE_P(Cases, ExpressionTypeTest, ::testing::ValuesIn(kTypes));

// A database link named in the installation's settings reaches that database.
TEST(SemanticsTest, DatabaseLinksComeFromTheInstallationsSettings) {
  const std::string dir = TempPath("links");
  std::filesystem::create_directories(dir);
  {
    // The linked database is filled and closed within this block, before any other session reaches
    // it through the link.
    auto filial = NewSession(dir + "/filial.db");
    filial->Execute("CREATE TABLE NORVA.T_ABATE (ID NUMBER(10), LOTE VARCHAR2(20))");
    filial->Execute("INSERT INTO NORVA.T_ABATE VALUES (1, 'L-77')");
  }
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the session that reads the settings is opened. FILIAL is given by a relative path,
  // which must lead to the file in this same directory.
  std::ofstream(dir + "/norva-server.conf") << "role_password=x\ndblink.FILIAL=filial.db\ndblink.QUEBRADO=/nao/existe/x.db\n";
  auto s = NewSession(dir + "/norva.db");
  s->Execute("CREATE TABLE NORVA.T_UNIDADE (CODIGO NUMBER(10), DBLINK VARCHAR2(30))");
  s->Execute("INSERT INTO NORVA.T_UNIDADE VALUES (1, 'FILIAL')");
  s->Execute("INSERT INTO NORVA.T_UNIDADE VALUES (2, 'OUTRA')");
  s->Execute("INSERT INTO NORVA.T_UNIDADE VALUES (3, 'QUEBRADO')");
  // The three rows stand for a link that works, one the settings do not name, and one whose file
  // cannot be reached. The last two must end in the same error, 2019.
  for (const char* code : {"1", "2", "3"}) {
    // The link's name comes from a table and is joined into the statement's text, so it is first
    // known when the statement is run.
    const std::string link = One(*s, std::string("SELECT DBLINK FROM NORVA.T_UNIDADE WHERE CODIGO = ") + code);
    const std::string sql = "SELECT LOTE FROM NORVA.T_ABATE@" + link + " WHERE ID = 1";
    if (link == "FILIAL") EXPECT_EQ(One(*s, sql), "L-77");
    else EXPECT_EQ(ErrorCode(*s, sql), 2019);
  }
}

}  // namespace
}  // namespace oracle::test
