// Errors as Oracle reports them: the code the caller reads and the full text.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "TestSupport.h"

namespace oracle::test {
namespace {

// One row of the table: a statement and the error it must raise. The session runs the statement as
// it stands, with no bind values.
struct ErrorCase {
  const char* sql;
  // The number without sign or leading zeros: ORA-01400 is 1400, and
  // RAISE_APPLICATION_ERROR(-20001, ...) is 20001. 0 stands for a statement that succeeds.
  int code;
  const char* text;  // the beginning of what()
};

// The cases share one session and its tables, so a statement that changed the rows would alter
// what later cases see.
class ErrorTest : public SharedSessionTest<ErrorCase> {
 protected:
  // Runs once before the first case, not before each one. The order matters: T_PAI must exist
  // before the foreign key refers to it, and parent 1 before the child that points to it. NOME is
  // unique through an index rather than a constraint, so a violation there has to report the index
  // name.
  static void SetUpTestSuite() {
    Open({"CREATE TABLE NORVA.T_PAI (ID NUMBER(10) NOT NULL, NOME VARCHAR2(30) NOT NULL, CONSTRAINT PK_T_PAI PRIMARY KEY (ID))",
          "CREATE TABLE NORVA.T_FILHO (ID NUMBER(10) NOT NULL, ID_PAI NUMBER(10), CONSTRAINT PK_T_FILHO PRIMARY KEY (ID), "
          "CONSTRAINT FK_T_FILHO_PAI FOREIGN KEY (ID_PAI) REFERENCES NORVA.T_PAI (ID))",
          "CREATE UNIQUE INDEX NORVA.UK_T_PAI_NOME ON NORVA.T_PAI (NOME)",
          "CREATE TABLE NORVA.T_CHECK (V NUMBER, CONSTRAINT CK_T_CHECK_V CHECK (V > 0))",
          "INSERT INTO NORVA.T_PAI (ID, NOME) VALUES (1, 'um')",
          "INSERT INTO NORVA.T_FILHO (ID, ID_PAI) VALUES (1, 1)"});
  }
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// ErrorCase. Without it a failing case would be printed as raw bytes instead of its SQL.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.sql; }

TEST_P(ErrorTest, RaisesOraclesError) {
  const ErrorCase& c = GetParam();
  std::string text;
  EXPECT_EQ(ErrorCode(*s_, c.sql, {}, &text), c.code) << c.sql << " -> " << text;
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. A
  // row may give just "ORA-00904" and leave the rest of the message open.
  EXPECT_EQ(text.rfind(c.text, 0), 0u) << text;
}

// The rows depend on the data from SetUpTestSuite. ID 1 with 'outro' collides only on the primary
// key, ID 2 with 'um' only on the index. Parent 42 is absent, hence 1403, while UNION ALL returns
// the single T_FILHO row twice, hence 1422. The last row is the one that succeeds; the sequence it
// creates is named in no other row.
const ErrorCase kErrors[] = {
    {"INSERT INTO NORVA.T_PAI (ID, NOME) VALUES (1, 'outro')", 1, "ORA-00001: unique constraint (NORVA.PK_T_PAI) violated"},
    {"INSERT INTO NORVA.T_PAI (ID, NOME) VALUES (2, 'um')", 1, "ORA-00001: unique constraint (NORVA.UK_T_PAI_NOME) violated"},
    {"INSERT INTO NORVA.T_PAI (ID) VALUES (3)", 1400, "ORA-01400: cannot insert NULL into (\"NORVA\".\"T_PAI\".\"NOME\")"},
    {"INSERT INTO NORVA.T_PAI (ID, NOME) VALUES (3, '')", 1400, "ORA-01400: cannot insert NULL into (\"NORVA\".\"T_PAI\".\"NOME\")"},
    {"UPDATE NORVA.T_PAI SET NOME = NULL WHERE ID = 1", 1407, "ORA-01407: cannot update (\"NORVA\".\"T_PAI\".\"NOME\") to NULL"},
    {"INSERT INTO NORVA.T_FILHO (ID, ID_PAI) VALUES (2, 99)", 2291, "ORA-02291: integrity constraint (NORVA.FK_T_FILHO_PAI) violated - parent key not found"},
    {"UPDATE NORVA.T_FILHO SET ID_PAI = 98 WHERE ID = 1", 2291, "ORA-02291: integrity constraint (NORVA.FK_T_FILHO_PAI) violated - parent key not found"},
    {"DELETE NORVA.T_PAI WHERE ID = 1", 2292, "ORA-02292: integrity constraint (NORVA.FK_T_FILHO_PAI) violated - child record found"},
    {"UPDATE NORVA.T_PAI SET ID = 5 WHERE ID = 1", 2292, "ORA-02292: integrity constraint (NORVA.FK_T_FILHO_PAI) violated - child record found"},
    {"INSERT INTO NORVA.T_CHECK (V) VALUES (-1)", 2290, "ORA-02290: check constraint (NORVA.CK_T_CHECK_V) violated"},
    {"SELECT * FROM NORVA.NAO_EXISTE", 942, "ORA-00942: table or view does not exist"},
    {"DELETE NORVA.NAO_EXISTE WHERE 1 = 1", 942, "ORA-00942: table or view does not exist"},
    {"SELECT NORVA.SQ_NAO_EXISTE.NEXTVAL FROM DUAL", 2289, "ORA-02289: sequence does not exist"},
    {"SELECT NORVA.SQ_NAO_EXISTE.CURRVAL FROM DUAL", 8002, "ORA-08002"},
    {"SELECT TO_NUMBER('12x') FROM DUAL", 1722, "ORA-01722: invalid number"},
    {"SELECT 'abc' + 1 FROM DUAL", 1722, "ORA-01722: invalid number"},
    {"SELECT TO_DATE('15/13/2024','DD/MM/YYYY') FROM DUAL", 1843, "ORA-01843: not a valid month"},
    {"SELECT TO_DATE('32/01/2024','DD/MM/YYYY') FROM DUAL", 1847, "ORA-01847"},
    {"SELECT TO_DATE('15/01/2024 25:00','DD/MM/YYYY HH24:MI') FROM DUAL", 1850, "ORA-01850"},
    {"SELECT TO_DATE('xx/01/2024','DD/MM/YYYY') FROM DUAL", 1858, "ORA-01858"},
    {"SELECT TO_DATE('15/01/2024 10','DD/MM/YYYY') FROM DUAL", 1830, "ORA-01830"},
    {"SELECT 1 / 0 FROM DUAL", 1476, "ORA-01476: divisor is equal to zero"},
    {"SELECT SYSDATE + SYSDATE FROM DUAL", 975, "ORA-00975"},
    {"SELECT NAO_EXISTE FROM DUAL", 904, "ORA-00904"},
    {"SELECT NORVA.PKG_NAO_EXISTE.F(1) FROM DUAL", 904, "ORA-00904"},
    {"SELECT 'x FROM DUAL", 1756, "ORA-01756"},
    {"FOO BAR", 900, "ORA-00900"},
    {"BEGIN NORVA.NAO_EXISTE; END;", 6550, "ORA-06550"},
    {"BEGIN RAISE_APPLICATION_ERROR(-20001, 'Falhou o teste'); END;", 20001, "ORA-20001: Falhou o teste"},
    {"BEGIN RAISE_APPLICATION_ERROR(-20999, 'Limite'); END;", 20999, "ORA-20999: Limite"},
    {"BEGIN SELECT NOME INTO :X FROM NORVA.T_PAI WHERE ID = 42; END;", 1008, "ORA-01008"},
    {"DECLARE V VARCHAR2(30); BEGIN SELECT NOME INTO V FROM NORVA.T_PAI WHERE ID = 42; END;", 1403, "ORA-01403: no data found"},
    {"DECLARE V NUMBER; BEGIN SELECT ID INTO V FROM NORVA.T_FILHO UNION ALL SELECT ID FROM NORVA.T_FILHO; END;", 1422, "ORA-01422"},
    {"SET ROLE NORVA_USER IDENTIFIED BY ERRADA", 1979, "ORA-01979: missing or invalid password for role 'NORVA_USER'"},
    {"SET ROLE OUTRO_PAPEL IDENTIFIED BY X", 1924, "ORA-01924"},
    {"SELECT * FROM NORVA.T_PAI@NAO_EXISTE", 2019, "ORA-02019"},
    {"CREATE TABLE NORVA.T_PAI (X NUMBER)", 955, "ORA-00955"},
    {"CREATE SEQUENCE NORVA.SQ_DUPLA", 0, ""},
};
// Cases are numbered by their position in the table, so a row inserted in the middle renumbers
// those after it.
INSTANTIATE_TEST_SUITE_P(Cases, ErrorTest, ::testing::ValuesIn(kErrors));

TEST(ErrorTextTest, NeverShowsTheRolePassword) {
  OpenOptions options;
  options.rolePassword = "ABCDEFGHIJKLMNOPQRSTUVWXYZ123";
  auto s = NewSession(":memory:", options);
  std::vector<std::string> trace;
  s->SetTrace([&](const std::string& line) { trace.push_back(line); });
  std::string text;
  EXPECT_EQ(ErrorCode(*s, "SET ROLE NORVA_USER IDENTIFIED BY WRONGPASSWORD123", {}, &text), 1979);
  EXPECT_EQ(text.find("WRONGPASSWORD123"), std::string::npos);
  EXPECT_EQ(ErrorCode(*s, "SET ROLE NORVA_USER IDENTIFIED BY ABCDEFGHIJKLMNOPQRSTUVWXYZ123"), 0);
  // Keywords and role name are accepted in lower case, since the error is 1979 and not the 1924 of
  // an unknown role. The password itself is compared with its case.
  EXPECT_EQ(ErrorCode(*s, "set role norva_user identified by abcdefghijklmnopqrstuvwxyz123"), 1979);
  // One trace line for each of the three statements run on s. It is an ASSERT because the loop at
  // the end would pass without checking anything if the trace were empty.
  ASSERT_EQ(trace.size(), 3u);
  OpenOptions digitFirst;
  digitFirst.rolePassword = "9ZYXWVUTSRQPONMLKJIHGFEDCBA12";
  auto d = NewSession(":memory:", digitFirst);
  // Lines are appended to one string, so an extra trace line would also break the exact
  // comparisons below.
  std::string traced;
  d->SetTrace([&](const std::string& line) { traced += line; });
  EXPECT_EQ(ErrorCode(*d, "SET ROLE NORVA_USER IDENTIFIED BY 9ZYXWVUTSRQPONMLKJIHGFEDCBA12"), 0);
  EXPECT_EQ(traced, "SET ROLE NORVA_USER IDENTIFIED BY ********");
  traced.clear();
  // With a leading digit the password can touch BY. The statement is refused, but the trace must
  // still mask the password, and shows the space after BY.
  EXPECT_EQ(ErrorCode(*d, "SET ROLE NORVA_USER IDENTIFIED BY9ZYXWVUTSRQPONMLKJIHGFEDCBA12"), 1979);
  EXPECT_EQ(traced, "SET ROLE NORVA_USER IDENTIFIED BY ********");
  // Differs from the right password in the last character only, 13 against 12.
  EXPECT_EQ(ErrorCode(*d, "SET ROLE NORVA_USER IDENTIFIED BY 9ZYXWVUTSRQPONMLKJIHGFEDCBA13"), 1979);
  for (const auto& line : trace) {
    EXPECT_EQ(line.find("WRONGPASSWORD123"), std::string::npos) << line;
    EXPECT_EQ(line.find("ABCDEFGHIJ"), std::string::npos) << line;
    EXPECT_EQ(line.find("abcdefghij"), std::string::npos) << line;
    // The mask must be present, so a line that merely dropped the password would not pass.
    EXPECT_NE(line.find("********"), std::string::npos) << line;
  }
}

TEST(ErrorTextTest, RolePasswordComesFromTheInstallationsSettings) {
  const std::string dir = TempPath("installation");
  std::filesystem::create_directories(dir);
  // The temporary stream is closed at the end of this statement, so the settings are on disk
  // before they are read.
  std::ofstream(dir + "/norva-server.conf") << "# role of the module's connections\nrole_password=SETTINGFILEPASSWORD0123456789\n";
  // The environment takes precedence over the file, so a value inherited from the shell would hide
  // the one just written.
  unsetenv("NORVA_ROLE_PASSWORD");
  EXPECT_EQ(RolePasswordSetting(dir + "/norva.db"), "SETTINGFILEPASSWORD0123456789");
  auto s = NewSession(dir + "/norva.db");
  EXPECT_EQ(ErrorCode(*s, "SET ROLE NORVA_USER IDENTIFIED BY SETTINGFILEPASSWORD0123456789"), 0);
  setenv("NORVA_ROLE_PASSWORD", "FROMTHEENVIRONMENT", 1);
  EXPECT_EQ(RolePasswordSetting(dir + "/norva.db"), "FROMTHEENVIRONMENT");
  // Cleared again so that the value reaches neither the next check nor later tests in the same
  // process.
  unsetenv("NORVA_ROLE_PASSWORD");
  EXPECT_EQ(RolePasswordSetting(":memory:"), "");
}

TEST(ErrorTextTest, NoPasswordConfiguredRefusesTheRole) {
  OpenOptions options;
  options.rolePassword = "";
  auto s = NewSession(":memory:", options);
  // The code is the same as for a wrong password.
  EXPECT_EQ(ErrorCode(*s, "SET ROLE NORVA_USER IDENTIFIED BY ANYTHING"), 1979);
}

}  // namespace
}  // namespace oracle::test
