// norva-sql, run as a program.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>

#include "TestSupport.h"

namespace oracle::test {
namespace {

// Drives the norva-sql program from outside, through a shell, and judges it by its exit status and
// by the text it prints. RunShell starts a command and collects both; RunConsole puts the
// program's path in front of the arguments and calls it. Many tests create a database file in one
// run and start the program again on the same file, since only what was committed is seen by the
// second run. `out` holds standard output and standard error in one stream, and `status` is -1
// when the process did not exit by itself.
struct Result {
  int status;
  std::string out;
};

// Runs a shell command line with `input` as its standard input.
Result RunShell(const std::string& command, const std::string& input) {
  const std::string in = TempPath("console_input.sql");
  // The temporary stream is closed at the end of this statement, so the whole input is in the file
  // before the command starts. Writing a std::string also keeps any NUL byte in it.
  std::ofstream(in) << input;
  // Standard input always comes from the file, even when `input` is empty, so the program meets
  // the end of its input instead of waiting on the terminal of whoever runs the tests.
  const std::string cmd = command + " < " + in + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  Result r{0, {}};
  std::array<char, 4096> buf{};
  while (size_t n = fread(buf.data(), 1, buf.size(), p)) r.out.append(buf.data(), n);
  // pclose waits for the command to end and gives its wait status. It comes after the loop has
  // read to the end of the pipe, so the command is never stopped by a pipe that nobody empties.
  const int status = pclose(p);
  // The wait status packs several facts, so the exit code must be taken out with the macros. No
  // test expects -1, so an ending by signal cannot pass for an ordinary failure with status 1.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// The arguments go to the shell as they are, so the caller does the quoting: SQL after -c stands
// in escaped double quotes, which leaves its single quotes alone.
Result RunConsole(const std::string& args, const std::string& input = "") {
  return RunShell(std::string(NORVA_SQL_PROGRAM) + " " + args, input);
}

TEST(ConsoleTest, PrintsAColumnUnderItsName) {
  const std::string db = TempPath("console.db");
  // In the format model G is the group separator and D the decimal one. With the default settings
  // 1234.5 becomes 1.234,50, which is eight characters and so sets the eight dashes under V.
  const Result r = RunConsole("--create --db " + db + " -c \"SELECT TO_CHAR(1234.5,'FM999G990D00') V FROM DUAL\"");
  EXPECT_EQ(r.status, 0);
  // -c output opens with the header, no blank line before it
  EXPECT_EQ(r.out.rfind("V\n--------\n1.234,50\n", 0), 0u) << r.out;
}

TEST(ConsoleTest, ErrorsGoToStandardErrorAndFailInCommandMode) {
  const Result r = RunConsole("-c \"SELECT * FROM NORVA.NAO_EXISTE\"");
  EXPECT_EQ(r.status, 1);
  // Only the message is looked for, not the whole output, so other text around it does not matter.
  EXPECT_NE(r.out.find("ORA-00942: table or view does not exist"), std::string::npos) << r.out;
}

// What Oracle refuses fails as it fails there, with status 1; its sound neighbours run.
TEST(ConsoleTest, StatementsOracleRefusesFailWithItsErrors) {
  struct Case {
    const char* sql;
    const char* error;  // empty: runs
  };
  // A bare column beside an aggregate is refused without GROUP BY, also inside an expression or a
  // subquery. Literals, SYSDATE, a bind and a scalar subquery may stand beside one, and COUNT(*)
  // OVER () is analytic and groups nothing. In the UNION case each branch is judged alone, so the
  // aggregate in one does not touch the column in the other.
  const Case cases[] = {
      {"SELECT ID_MDFE, COUNT(*) FROM NORVA_FIS.MDFE", "ORA-00937: not a single-group group function"},
      {"SELECT MAX(ID_MDFE) + ID_MDFE FROM NORVA_FIS.MDFE", "ORA-00937"},
      {"SELECT M.ID_MDFE X, COUNT(*) N FROM NORVA_FIS.MDFE M", "ORA-00937"},
      {"SELECT COUNT(*) FROM NORVA_FIS.MDFE UNION SELECT ID_MDFE FROM NORVA_FIS.MDFE", ""},
      {"SELECT * FROM (SELECT ID_MDFE, COUNT(*) N FROM NORVA_FIS.MDFE)", "ORA-00937"},
      {"SELECT 1 FROM DUAL WHERE", "ORA-00936: missing expression"},
      {"SELECT 1 FROM DUAL WHERE ORDER BY 1", "ORA-00936: missing expression"},
      {"SELECT 1 FROM DUAL WHERE 1 = 1 AND", "ORA-00936"},
      {"SELECT FROM DUAL", "ORA-00936"},
      {"SELECT ID_MDFE, COUNT(*) FROM NORVA_FIS.MDFE GROUP BY ID_MDFE", ""},
      {"SELECT COUNT(*) N, NVL(MAX(ID_MDFE), 0) + 1 PROXIMO, 'x' TIPO, SYSDATE, :V FROM NORVA_FIS.MDFE", ""},
      {"SELECT COUNT(*) N, (SELECT MAX(ID_MDFE) FROM NORVA_FIS.MDFE) M FROM NORVA_FIS.MDFE", ""},
      {"SELECT ID_MDFE, COUNT(*) OVER () N FROM NORVA_FIS.MDFE", ""},
      {"SELECT LISTAGG(ID_MDFE, ',') WITHIN GROUP (ORDER BY ID_MDFE) IDS FROM NORVA_FIS.MDFE", ""},
      {"SELECT CASE WHEN COUNT(*) > 0 THEN 'S' ELSE 'N' END TEM FROM NORVA_FIS.MDFE WHERE ID_MDFE > 0", ""},
      {"SELECT 1 FROM DUAL WHERE EXISTS (SELECT COUNT(*) FROM NORVA_FIS.MDFE) ORDER BY 1", ""},
  };
  for (const auto& c : cases) {
    // The VARIABLE line declares :V for the one case that uses it and is harmless to the rest. The
    // line break survives inside the shell's double quotes, so -c receives two lines.
    const Result r = RunConsole("-c \"VARIABLE V NUMBER\n" + std::string(c.sql) + "\"");
    // Looks at the first character: an empty string starts with its terminating zero, which means
    // the statement must run.
    if (*c.error) {
      EXPECT_EQ(r.status, 1) << c.sql << "\n" << r.out;
      // A substring search, so a case may give the full message or only its code.
      EXPECT_NE(r.out.find(c.error), std::string::npos) << c.sql << "\n" << r.out;
    } else {
      EXPECT_EQ(r.status, 0) << c.sql << "\n" << r.out;
    }
  }
}

// --db names a database that exists; a new one only with --create.
TEST(ConsoleTest, AMissingDatabaseIsRefusedUnlessOneIsToBeMade) {
  const std::string missing = TempPath("console_no_such.db");
  const Result r = RunConsole("--db " + missing + " -c \"SELECT 1 FROM DUAL\"");
  EXPECT_EQ(r.status, 1);
  // The whole output is compared, so nothing may be printed besides this line; the query must not
  // have been tried.
  EXPECT_EQ(r.out, "norva-sql: no database file " + missing + " (--create makes a new one)\n");
  // Opening a missing file must not create it as a side effect. This has to be checked before the
  // next run, which does create it.
  EXPECT_FALSE(std::filesystem::exists(missing));
  const Result made = RunConsole("--create --db " + missing + " -c \"SELECT COUNT(*) N FROM NORVA_FIS.MDFE\"");
  EXPECT_EQ(made.status, 0) << made.out;
  EXPECT_TRUE(std::filesystem::is_regular_file(missing));
  // The file made with --create now opens without it.
  EXPECT_EQ(RunConsole("--db " + missing + " -c \"SELECT 1 UM FROM DUAL\"").status, 0);
}

TEST(ConsoleTest, ReadsAScriptFromStandardInput) {
  const std::string db = TempPath("console_script.db");
  // The script shows the ways to end a statement: a semicolon for plain SQL, and a line with "/"
  // for the block, whose inner semicolons do not end it. The last query has no semicolon at all
  // and is run by its "/".
  const Result r = RunConsole("--create --db " + db,
                       "CREATE TABLE NORVA.T_CONSOLE (ID NUMBER(10), NOME VARCHAR2(20));\n"
                       "INSERT INTO NORVA.T_CONSOLE (ID, NOME) VALUES (1, 'ação');\n"
                       "BEGIN\n  INSERT INTO NORVA.T_CONSOLE (ID, NOME) VALUES (22, 'b');\nEND;\n/\n"
                       "SELECT ID, NOME \"Nome\" FROM NORVA.T_CONSOLE ORDER BY ID\n/\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("1 row created."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("PL/SQL procedure successfully completed."), std::string::npos) << r.out;
  // Numbers are aligned to the right in a column as wide as the widest value, here 22. Widths
  // count characters, not bytes: 'ação' takes six bytes in UTF-8 but gets four dashes. The quoted
  // alias keeps its case.
  EXPECT_NE(r.out.find("ID Nome\n-- ----\n 1 ação\n22 b\n"), std::string::npos) << r.out;
}

// A NUL byte would cut the statement short: the console refuses it and the rows stay.
TEST(ConsoleTest, AStatementWithANulByteIsRefusedWhole) {
  const std::string db = TempPath("console_nul.db");
  // ASSERT rather than EXPECT, because without the table and its row the checks below would mean
  // nothing.
  ASSERT_EQ(RunConsole("--create --db " + db, "CREATE TABLE NORVA.CW (W NUMBER(10), ID NUMBER(10));\n"
                                     "INSERT INTO NORVA.CW (W, ID) VALUES (3, 1);\n").status, 0);
  using namespace std::string_literals;
  // The s suffix builds the string with its full length; a plain literal would end at the NUL. Cut
  // there, the statement would read WHERE W = 3 and delete the only row, while the whole text,
  // with 1 = 0, matches none.
  const Result r = RunConsole("--db " + db, "DELETE FROM NORVA.CW WHERE W = 3\0 AND 1 = 0;\n"s);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("ORA-00911: invalid character"), std::string::npos) << r.out;
  EXPECT_NE(RunConsole("--db " + db + " -c \"SELECT COUNT(*) N FROM NORVA.CW\"").out.find("\n1\n"), std::string::npos);
}

// A damaged database: one line naming it, and the folder as it was (no journal files beside it).
TEST(ConsoleTest, ADamagedDatabaseIsRefusedAndLeftAsItWas) {
  // A folder of its own, so that the listing at the end of the test shows exactly what the runs
  // left there.
  const std::filesystem::path dir = TempPath("console_damaged");
  std::filesystem::create_directories(dir);
  const std::string whole = (dir / "whole.db").string();
  // Each INSERT ... SELECT doubles the table: nine of them turn 1 row into 512, each with a text
  // of 200 characters. That is about 100 KB of text, so cutting the file in half takes away real
  // data.
  ASSERT_EQ(RunConsole("--create --db " + whole, "CREATE TABLE NORVA.T (ID NUMBER(10), TEXTO VARCHAR2(200));\n"
                                        "INSERT INTO NORVA.T (ID, TEXTO) VALUES (1, RPAD('x', 200, 'y'));\n"
                                            "INSERT INTO NORVA.T SELECT ID + 1, TEXTO FROM NORVA.T;\n"
                                            "INSERT INTO NORVA.T SELECT ID + 2, TEXTO FROM NORVA.T;\n"
                                            "INSERT INTO NORVA.T SELECT ID + 4, TEXTO FROM NORVA.T;\n"
                                            "INSERT INTO NORVA.T SELECT ID + 8, TEXTO FROM NORVA.T;\n"
                                            "INSERT INTO NORVA.T SELECT ID + 16, TEXTO FROM NORVA.T;\n"
                                            "INSERT INTO NORVA.T SELECT ID + 32, TEXTO FROM NORVA.T;\n"
                                            "INSERT INTO NORVA.T SELECT ID + 64, TEXTO FROM NORVA.T;\n"
                                            "INSERT INTO NORVA.T SELECT ID + 128, TEXTO FROM NORVA.T;\n"
                                            "INSERT INTO NORVA.T SELECT ID + 256, TEXTO FROM NORVA.T;\n")
                .status,
            0);
  std::string bytes;
  {
    std::ifstream in(whole, std::ios::binary);
    // The default-constructed iterator marks the end of the stream, so the whole file is read byte
    // by byte, with no skipping of white space.
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // The sound file is removed once its bytes are in memory, because the listing below must contain
  // only the two damaged ones.
  std::filesystem::remove(whole);
  const std::string cut = (dir / "cut.db").string();
  // The first half is kept, so the file still begins like a real database; the damage is the part
  // that is missing. The garbage file below is the other kind, wrong from its first byte, and gets
  // another error code.
  std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  const Result r = RunConsole("--db " + cut + " -c \"SELECT COUNT(*) FROM NORVA.T\"");
  EXPECT_EQ(r.status, 1);
  // The first line break must also be the last character, which means exactly one line. Empty
  // output would satisfy the comparison too, and the next two checks rule that out.
  EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;
  EXPECT_NE(r.out.find("ORA-01578"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("cut.db"), std::string::npos) << r.out;
  const std::string garbage = (dir / "garbage.db").string();
  std::ofstream(garbage) << "this is no database, only text that is long enough to be read as a header";
  const Result g = RunConsole("--db " + garbage + " -c \"SELECT 1 FROM DUAL\"");
  EXPECT_EQ(g.status, 1);
  EXPECT_EQ(g.out.find('\n'), g.out.size() - 1) << g.out;
  EXPECT_NE(g.out.find("ORA-27048"), std::string::npos) << g.out;
  EXPECT_NE(g.out.find("garbage.db"), std::string::npos) << g.out;
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  // A directory is listed in no fixed order, so the names are sorted before the comparison.
  std::sort(names.begin(), names.end());
  // Comparing the whole list catches every extra file, whatever its name.
  EXPECT_EQ(names, (std::vector<std::string>{"cut.db", "garbage.db"}));
}

}  // namespace
}  // namespace oracle::test

namespace oracle::test {
namespace {

// Returns the text from `from`, included, up to the next `to`, left out, or up to the end when
// `to` does not follow. The search for `to` starts after `from`, so the two cannot overlap. When
// `from` is missing it returns a message in its place, which then shows up in the failed
// comparison.
std::string Between(const std::string& out, const std::string& from, const std::string& to) {
  const size_t b = out.find(from);
  if (b == std::string::npos) return "<" + from + " not found>";
  const size_t e = out.find(to, b + from.size());
  return out.substr(b, e == std::string::npos ? std::string::npos : e - b);
}

// A DBA's session: what is rolled back is gone, a savepoint keeps what came before it, DESCRIBE
// lists the columns, binds carry values between statements, the end of the input commits.
TEST(ConsoleTest, ASessionWorksAsSqlPlusDoes) {
  const std::string db = TempPath("console_session.db");
  // Row 1 goes with ROLLBACK and row 3 with ROLLBACK TO, which leaves row 2. :qtde is therefore 1,
  // and both :qtde + 1 in the block and :qtde * 2 in the later query look for ID 2 and find
  // 'fica'. A bind set by one statement has to reach the next ones for either to work.
  const Result r = RunConsole("--create --db " + db,
                              "CREATE TABLE NORVA.T_DBA (ID NUMBER(10) NOT NULL, NOME VARCHAR2(20), VALOR NUMBER(5,2));\n"
                              "INSERT INTO NORVA.T_DBA VALUES (1, 'desfeito', 1);\n"
                              "ROLLBACK;\n"
                              "SELECT COUNT(*) DEPOIS_DO_ROLLBACK FROM NORVA.T_DBA;\n"
                              "INSERT INTO NORVA.T_DBA VALUES (2, 'fica', 123.456);\n"
                              "SAVEPOINT antes_do_tres;\n"
                              "INSERT INTO NORVA.T_DBA VALUES (3, 'sai', 3);\n"
                              "ROLLBACK TO antes_do_tres;\n"
                              "SELECT ID, VALOR FROM NORVA.T_DBA ORDER BY ID;\n"
                              "DESCRIBE NORVA.T_DBA\n"
                              "VARIABLE qtde NUMBER\n"
                              "VARIABLE nome VARCHAR2(20)\n"
                              "EXEC SELECT COUNT(*) INTO :qtde FROM NORVA.T_DBA\n"
                              "BEGIN\n  SELECT NOME INTO :nome FROM NORVA.T_DBA WHERE ID = :qtde + 1;\nEND;\n/\n"
                              "PRINT qtde nome\n"
                              "SELECT NOME FROM NORVA.T_DBA WHERE ID = :qtde * 2;\n"
                              "INSERT INTO NORVA.T_DBA VALUES (4, 'sem commit', 4);\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Rollback complete."), std::string::npos) << r.out;
  // The heading has 18 characters and is wider than the value, so the 0 is padded to end under its
  // last letter.
  EXPECT_NE(r.out.find("DEPOIS_DO_ROLLBACK\n------------------\n                 0\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Savepoint created."), std::string::npos) << r.out;
  // NUMBER(5,2) rounds 123.456 to 123.46 when it is stored, and the console prints it with a
  // decimal comma.
  EXPECT_NE(r.out.find("ID  VALOR\n-- ------\n 2 123,46\n\n1 row selected."), std::string::npos) << r.out;
  // The table description ends at the first blank line, so Between cuts out exactly the heading,
  // the dashes and the three columns. The comparison then fixes the order and the spacing as well.
  EXPECT_EQ(Between(r.out, " Name", "\n\n"),
            " Name                                      Null?    Type\n"
            " ----------------------------------------- -------- ----------------------------\n"
            " ID                                        NOT NULL NUMBER(10)\n"
            " NOME                                               VARCHAR2(20)\n"
            " VALOR                                              NUMBER(5,2)");
  EXPECT_NE(r.out.find("QTDE\n----\n   1\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("NOME\n----\nfica\n"), std::string::npos) << r.out;
  // The same heading and value as in the check above, but with the row count after them: this is
  // the output of the SELECT, not of PRINT.
  EXPECT_NE(r.out.find("NOME\n----\nfica\n\n1 row selected."), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("SQL>"), std::string::npos) << "no prompt when the input is not a terminal";
  // the end of the input committed the last insert
  const Result after = RunConsole("--db " + db + " -c \"SELECT LISTAGG(ID, ',') WITHIN GROUP (ORDER BY ID) IDS FROM NORVA.T_DBA\"");
  // Row 4 is there without a COMMIT of its own, while rows 1 and 3 stayed undone.
  EXPECT_NE(after.out.find("IDS\n---\n2,4\n"), std::string::npos) << after.out;
}

TEST(ConsoleTest, AFailedCommandRollsBackWhatItsRunDid) {
  const std::string db = TempPath("console_failure.db");
  // Created in a run of its own, so that the rollback in the next run has only the inserts to
  // undo.
  RunConsole("--create --db " + db + " -c \"CREATE TABLE NORVA.T_FALHA (ID NUMBER(10), NOME VARCHAR2(3))\"");
  // The first insert is good, but 'longo' has five characters and NOME takes three. The failure of
  // the second statement must undo the first as well, since both belong to one -c run.
  const Result failed = RunConsole("--db " + db + " -c \"INSERT INTO NORVA.T_FALHA VALUES (1, 'a'); INSERT INTO NORVA.T_FALHA VALUES (2, 'longo')\"");
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.out.find("ORA-12899: value too large for column \"NORVA\".\"T_FALHA\".\"NOME\" (actual: 5, maximum: 3)"),
            std::string::npos)
      << failed.out;
  const Result ok = RunConsole("--db " + db + " -c \"INSERT INTO NORVA.T_FALHA VALUES (3, 'c')\"");
  EXPECT_EQ(ok.status, 0) << ok.out;
  const Result rows = RunConsole("--db " + db + " -c \"SELECT COUNT(*) N, MAX(ID) M FROM NORVA.T_FALHA\"");
  // One row whose highest ID is 3: row 1 of the failed run is gone, and the good run after it was
  // committed.
  EXPECT_NE(rows.out.find("N M\n- -\n1 3\n"), std::string::npos) << rows.out;
}

TEST(ConsoleTest, ExitCommitsAndEnds) {
  const std::string db = TempPath("console_exit.db");
  // The insert after EXIT must never be read, so the next run finds 1 row and not 2.
  const Result r = RunConsole("--create --db " + db,
                              "CREATE TABLE NORVA.T_SAIDA (ID NUMBER(10));\n"
                              "INSERT INTO NORVA.T_SAIDA VALUES (1);\n"
                              "EXIT\n"
                              "INSERT INTO NORVA.T_SAIDA VALUES (2);\n");
  EXPECT_EQ(r.status, 0) << r.out;
  const Result rows = RunConsole("--db " + db + " -c \"SELECT COUNT(*) N FROM NORVA.T_SAIDA\"");
  EXPECT_NE(rows.out.find("N\n-\n1\n"), std::string::npos) << rows.out;
  // ROLLBACK after QUIT replaces the usual commit: row 5 is lost and the count stays 1, yet the
  // run ends with status 0.
  const Result quit = RunConsole("--db " + db, "INSERT INTO NORVA.T_SAIDA VALUES (5);\nQUIT ROLLBACK\n");
  EXPECT_EQ(quit.status, 0) << quit.out;
  const Result still = RunConsole("--db " + db + " -c \"SELECT COUNT(*) N FROM NORVA.T_SAIDA\"");
  EXPECT_NE(still.out.find("N\n-\n1\n"), std::string::npos) << still.out;
  // the status EXIT names is the program's, whatever failed before it; a plain EXIT after a failure is 1
  struct Case {
    std::string exit;
    int status;
  };
  for (const Case& c : std::vector<Case>{{"EXIT", 1}, {"EXIT SUCCESS", 0}, {"EXIT 0", 0}, {"EXIT 3", 3},
                                         {"EXIT FAILURE", 1}, {"QUIT 4 ROLLBACK", 4}}) {
    // Each script first fails on a table that does not exist, so the statuses 0, 3 and 4 show that
    // the number named by EXIT wins over that failure.
    const Result r = RunConsole("", "SELECT * FROM NORVA.NAO_EXISTE;\n" + c.exit + "\n");
    EXPECT_EQ(r.status, c.status) << c.exit << "\n" << r.out;
  }
}

// What the input leaves unfinished when it ends (Ctrl-D) is not run and is an error: a statement
// never ended with ";" or "/", or a comment or literal never closed, which swallowed every line
// after it. What was ended before it runs and is committed, as at every end of the input.
TEST(ConsoleTest, TheEndOfInputRunsNothingUnfinishedAndFails) {
  const std::string db = TempPath("console_unfinished.db");
  struct Case {
    std::string tail;
    std::string says;
  };
  // The number is always 3 because the loop puts two lines of one statement each before every
  // tail.
  const std::string never = "The statement begun on line 3 was not ended with \";\" or a \"/\" line and was not run.";
  // In the fifth case the first DELETE has its semicolon, but a comment opens on the same line and
  // never closes; then nothing from that line on is run, the finished DELETE included. In the last
  // case the literal that never closes swallows the semicolon too.
  const std::vector<Case> cases = {
      {"DELETE FROM NORVA.T_META", never},
      {"DELETE FROM NORVA.T_META\nWHERE ID = 1\n", never},
      {"BEGIN\n  DELETE FROM NORVA.T_META;\nEND;\n", never},
      {"/* apaga tudo\nDELETE FROM NORVA.T_META;\nCOMMIT;\n",
       "ORA-01742: comment not terminated properly\nNothing from line 3 to the end of the input was run."},
      {"DELETE FROM NORVA.T_META WHERE ID = 1; /* e depois\nDELETE FROM NORVA.T_META;\n",
       "ORA-01742: comment not terminated properly\nNothing from line 3 to the end of the input was run."},
      {"DELETE FROM NORVA.T_META WHERE NOME = 'x;\nDELETE FROM NORVA.T_META;\n",
       "ORA-01756: quoted string not properly terminated\nNothing from line 3 to the end of the input was run."},
  };
  for (const auto& c : cases) {
    // All rounds use the same file. --create accepts one that already exists, and CREATE TABLE
    // works again because every round ends by dropping the table.
    const Result r = RunConsole("--create --db " + db, "CREATE TABLE NORVA.T_META (ID NUMBER(10), NOME VARCHAR2(5));\n"
                                              "INSERT INTO NORVA.T_META VALUES (1, 'a');\n" + c.tail);
    EXPECT_EQ(r.status, 1) << c.tail << "\n" << r.out;
    EXPECT_NE(r.out.find(c.says + "\n"), std::string::npos) << c.tail << "\n" << r.out;
    // A DELETE that ran would have printed its "deleted" feedback, even for no rows.
    EXPECT_EQ(r.out.find("deleted"), std::string::npos) << c.tail << "\n" << r.out;
    const Result rows = RunConsole("--db " + db + " -c \"SELECT COUNT(*) N FROM NORVA.T_META; DROP TABLE NORVA.T_META\"");
    // The row is still there: the INSERT before the tail was committed although the run ended with
    // status 1.
    EXPECT_NE(rows.out.find("N\n-\n1\n"), std::string::npos) << c.tail << "\n" << rows.out;
  }
  // a comment closed before the end is no unfinished text
  const Result closed = RunConsole("--db " + db, "SELECT 1 UM FROM DUAL;\n/* fim */\n");
  EXPECT_EQ(closed.status, 0) << closed.out;
  // -c runs its last statement unended; a comment it never closes fails the run, which is undone
  const Result command = RunConsole("--db " + db + " -c \"CREATE TABLE NORVA.T_META (ID NUMBER(10))\"");
  ASSERT_EQ(command.status, 0) << command.out;
  const Result open = RunConsole("--db " + db + " -c \"INSERT INTO NORVA.T_META VALUES (1); /* sem fim\"");
  EXPECT_EQ(open.status, 1) << open.out;
  EXPECT_NE(open.out.find("ORA-01742: comment not terminated properly"), std::string::npos) << open.out;
  const Result none = RunConsole("--db " + db + " -c \"SELECT COUNT(*) N FROM NORVA.T_META\"");
  // The INSERT was ended with a semicolon and is still undone, unlike statements read from
  // standard input: with -c the run stands or falls as a whole.
  EXPECT_NE(none.out.find("N\n-\n0\n"), std::string::npos) << none.out;
}

// Rows taken with SELECT ... FOR UPDATE stay locked until COMMIT: another console's update waits
// for it and lands after it.
TEST(ConsoleTest, SelectForUpdateHoldsTheRowsUntilCommit) {
  const std::string db = TempPath("console_for_update.db");
  ASSERT_EQ(RunConsole("--create --db " + db, "CREATE TABLE NORVA.T_LOCK (ID NUMBER(10), QUEM VARCHAR2(10));\n"
                                     "INSERT INTO NORVA.T_LOCK VALUES (1, 'ninguem');\n").status, 0);
  // Single quotes protect the paths from the inner shell, which reads this piece as part of a
  // longer command.
  const std::string sql = std::string("'") + NORVA_SQL_PROGRAM + "' --db '" + db + "'";
  // The first console takes the row and keeps it for 4 seconds; the parentheses make one input of
  // its lines, so it stays open while they pause. The second starts after 1 second and has to wait
  // about 3. Without the lock 'segundo' would be written first and then overwritten by 'primeiro'.
  // The final `wait` keeps the shell alive until the background console has finished too.
  const Result r = RunShell(
      "sh -c \"(echo 'SELECT QUEM FROM NORVA.T_LOCK WHERE ID = 1 FOR UPDATE;'; sleep 4; "
      "echo \\\"UPDATE NORVA.T_LOCK SET QUEM = 'primeiro';\\\"; echo 'COMMIT;') | " + sql + " > /dev/null & "
      "sleep 1; " + sql + " -c \\\"UPDATE NORVA.T_LOCK SET QUEM = 'segundo'\\\"; wait\"",
      "");
  // The second console must wait for the row, not give up with an error.
  EXPECT_EQ(r.out.find("ORA-"), std::string::npos) << r.out;
  const Result rows = RunConsole("--db " + db + " -c \"SELECT QUEM FROM NORVA.T_LOCK\"");
  EXPECT_NE(rows.out.find("QUEM\n-------\nsegundo\n"), std::string::npos) << rows.out;
}

// Numbers and dates print with the session's settings, which ALTER SESSION changes.
TEST(ConsoleTest, ValuesPrintWithTheSessionsSettings) {
  // The same query runs before and after the ALTER SESSION statements, so a difference in the
  // output can come only from them.
  const std::string query = "SELECT TO_DATE('2024-03-05 10:30', 'YYYY-MM-DD HH24:MI') D, 1.5 N FROM DUAL;\n";
  const Result r = RunConsole("", query +
                                      "ALTER SESSION SET NLS_DATE_FORMAT = 'YYYY-MM-DD HH24:MI';\n"
                                      "ALTER SESSION SET NLS_NUMERIC_CHARACTERS = '.,';\n" +
                                      query + "VARIABLE x NUMBER\nEXEC :x := 2.5\nPRINT x\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("D                     N\n------------------- ---\n05/03/2024 10:30:00 1,5\n"), std::string::npos)
      << r.out;
  // The column follows the format: 19 characters wide in the first answer and 16 here.
  EXPECT_NE(r.out.find("D                  N\n---------------- ---\n2024-03-05 10:30 1.5\n"), std::string::npos) << r.out;
  // PRINT obeys the new decimal character too, and shows the variable x under its name in
  // capitals.
  EXPECT_NE(r.out.find("  X\n---\n2.5\n"), std::string::npos) << r.out;
}

// A SQL*Plus command the console does not take is refused alone: the statement after it still runs.
TEST(ConsoleTest, AnUntakenSqlPlusCommandIsRefusedAlone) {
  const std::vector<std::string> lines = {"SET PAGESIZE 100", "set linesize 200", "WHENEVER SQLERROR EXIT 1",
                                          "COLUMN NOME FORMAT A10", "SPOOL saida.txt", "@outro.sql", "SHOW USER"};
  for (const auto& line : lines) {
    const Result r = RunConsole("", line + "\nSELECT 'segue' S FROM DUAL;\n");
    // The message quotes the first ten characters and adds dots only to a longer line: "SET
    // PAGESIZE 100" becomes "SET PAGESI...", while "@outro.sql" has exactly ten and is quoted
    // whole.
    const std::string start = line.size() > 10 ? line.substr(0, 10) + "..." : line;
    EXPECT_NE(r.out.find("SP2-0734: unknown command beginning \"" + start + "\" - rest of line ignored."), std::string::npos)
        << line << "\n" << r.out;
    EXPECT_NE(r.out.find("S\n-----\nsegue\n"), std::string::npos) << line << "\n" << r.out;
  }
  // SET ROLE and SET TRANSACTION are SQL, and reach the database
  const Result role = RunConsole("", "SET ROLE NONE;\n");
  // Checks only that the console did not refuse the line itself; what the database answers is left
  // open.
  EXPECT_EQ(role.out.find("SP2-0734"), std::string::npos) << role.out;
}

TEST(ConsoleTest, TheDictionaryListsWhatExists) {
  const std::string db = TempPath("console_dictionary.db");
  // The last line describes an object that does not exist. It is there to fail, and it is why the
  // run ends with status 1 although the queries before it all answer.
  const Result r = RunConsole("--create --db " + db,
                              "CREATE TABLE NORVA.T_DIC (ID NUMBER(10) PRIMARY KEY, NOME VARCHAR2(20));\n"
                              "CREATE SEQUENCE NORVA.SQ_DIC START WITH 7;\n"
                              "SELECT TABLE_NAME FROM USER_TABLES WHERE TABLE_NAME = 'T_DIC';\n"
                              "SELECT OWNER || '.' || TABLE_NAME T FROM ALL_TABLES WHERE TABLE_NAME = 'T_DIC';\n"
                              "SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, NULLABLE FROM ALL_TAB_COLUMNS WHERE TABLE_NAME = 'T_DIC' ORDER BY COLUMN_ID;\n"
                              "SELECT SEQUENCE_NAME, LAST_NUMBER FROM USER_SEQUENCES WHERE SEQUENCE_NAME = 'SQ_DIC';\n"
                              "SELECT OBJECT_TYPE FROM ALL_OBJECTS WHERE OBJECT_NAME IN ('T_DIC', 'SQ_DIC') ORDER BY 1;\n"
                              "DESC NORVA.NAO_EXISTE\n");
  EXPECT_NE(r.out.find("TABLE_NAME\n----------\nT_DIC\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("T\n-----------\nNORVA.T_DIC\n"), std::string::npos) << r.out;
  // DATA_LENGTH is 22 for a NUMBER whatever its precision, and the declared length for the text.
  // ID is not nullable because of its PRIMARY KEY; no NOT NULL was written.
  EXPECT_NE(r.out.find("COLUMN_NAME DATA_TYPE DATA_LENGTH NULLABLE\n----------- --------- ----------- --------\n"
                       "ID          NUMBER             22 N\nNOME        VARCHAR2           20 Y\n"),
            std::string::npos)
      << r.out;
  // No value has been drawn from the sequence, so LAST_NUMBER is still its start, 7.
  EXPECT_NE(r.out.find("SEQUENCE_NAME LAST_NUMBER\n------------- -----------\nSQ_DIC                  7\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("OBJECT_TYPE\n-----------\nSEQUENCE\nTABLE\n"), std::string::npos) << r.out;
  // the server packages and functions, each package once
  const Result code = RunConsole("--db " + db + " -c \"SELECT OWNER, OBJECT_NAME, OBJECT_TYPE FROM ALL_OBJECTS WHERE "
                                 "OBJECT_NAME IN ('PKG_NORVA', 'PKG_MDFE', 'SO_NUMERO') ORDER BY 2, 1\"");
  // The whole output is compared, so a package listed twice would fail the test. SO_NUMERO has two
  // rows because two owners have one each, and the second sort column puts NORVA before NORVA_PDV.
  EXPECT_EQ(code.out,
            "OWNER     OBJECT_NAME OBJECT_TYPE\n--------- ----------- -----------\n"
            "NORVA_FIS PKG_MDFE    PACKAGE\nNORVA     PKG_NORVA   PACKAGE\nNORVA     SO_NUMERO   FUNCTION\n"
            "NORVA_PDV SO_NUMERO   FUNCTION\n\n"
            "4 rows selected.\n\n");
  EXPECT_NE(r.out.find("ORA-04043: object NORVA.NAO_EXISTE does not exist"), std::string::npos) << r.out;
  EXPECT_EQ(r.status, 1);
}

TEST(ConsoleTest, ALinkIsAttachedByName) {
  const std::string other = TempPath("console_link_other.db");
  RunConsole("--create --db " + other + " -c \"CREATE TABLE NORVA.T_REMOTA (NOME VARCHAR2(10)); INSERT INTO NORVA.T_REMOTA VALUES ('remota')\"");
  // --link ties a name to a database file, and the name after @ in the query picks it. The table
  // exists only in that other file, so the row can come from nowhere else.
  const Result r = RunConsole("--link FILIAL=" + other + " -c \"SELECT NOME FROM NORVA.T_REMOTA@FILIAL\"");
  EXPECT_NE(r.out.find("NOME\n------\nremota\n"), std::string::npos) << r.out;
  const Result unknown = RunConsole("-c \"SELECT NOME FROM NORVA.T_REMOTA@OUTRA\"");
  EXPECT_EQ(unknown.status, 1);
  EXPECT_NE(unknown.out.find("ORA-02019"), std::string::npos) << unknown.out;
  // a mistyped file is refused, and no empty database is made in its place
  const std::string missing = TempPath("console_link_missing.db");
  // A file left by an earlier run would defeat the checks below, so it is removed first.
  std::filesystem::remove(missing);
  // The query never uses the link: a bad file must be refused when the console opens it, not at
  // first use.
  const Result typo = RunConsole("--link FILIAL=" + missing + " -c \"SELECT 1 FROM DUAL\"");
  EXPECT_EQ(typo.status, 1);
  EXPECT_NE(typo.out.find("ORA-12154"), std::string::npos) << typo.out;
  EXPECT_FALSE(std::filesystem::exists(missing));
}

// A variable holds its declared type: what does not fit fails the assignment with ORA-06502 and the
// variable keeps its value, as in SQL*Plus.
TEST(ConsoleTest, AVariableHoldsItsDeclaredType) {
  struct Case {
    std::string declared, assigned, printed, error;
  };
  // Lengths count characters, so 'ção' fits in three although it takes five bytes in UTF-8.
  // CHAR(3) pads 'x' with two blanks. A text put into a NUMBER is converted with the decimal comma
  // of the session, so '12,5' is accepted and 'abc' is not.
  const std::vector<Case> cases = {
      {"VARCHAR2(2)", "'ab'", "[ab]", ""},
      {"VARCHAR2(2)", "'abc'", "", "ORA-06502: PL/SQL: numeric or value error: character string buffer too small"},
      {"VARCHAR2(3)", "'ção'", "[ção]", ""},
      {"VARCHAR2(3)", "42", "[42]", ""},
      {"CHAR(3)", "'x'", "[x  ]", ""},
      {"NUMBER", "'12,5'", "[12,5]", ""},
      {"NUMBER", "'abc'", "", "ORA-06502: PL/SQL: numeric or value error: character to number conversion error"},
      {"NUMBER", "7", "[7]", ""},
  };
  EXPECT_NE(RunConsole("", "PRINT\n").out.find("SP2-0568: No bind variables declared."), std::string::npos);
  for (const std::string bad : {"VARCHAR2(0)", "VARCHAR2(x)", "INTEIRO"}) {
    const Result r = RunConsole("", "VARIABLE x " + bad + "\nPRINT x\n");
    EXPECT_NE(r.out.find("Usage: VAR[IABLE]"), std::string::npos) << bad << "\n" << r.out;
    // A refused declaration leaves no variable behind, so PRINT does not find it. The name is
    // reported in capitals.
    EXPECT_NE(r.out.find("SP2-0552: Bind variable \"X\" not declared."), std::string::npos) << bad << "\n" << r.out;
  }
  for (const auto& c : cases) {
    // The brackets make the padding of a CHAR visible, and also an empty value, which prints as
    // "[]".
    const Result r = RunConsole("", "VARIABLE x " + c.declared + "\nEXEC :x := " + c.assigned + "\nSELECT '[' || :x || ']' V FROM DUAL;\n");
    const std::string where = c.declared + " := " + c.assigned + "\n" + r.out;
    if (c.error.empty()) {
      EXPECT_EQ(r.status, 0) << where;
      EXPECT_NE(r.out.find("\n" + c.printed + "\n"), std::string::npos) << where;
    } else {
      EXPECT_EQ(r.status, 1) << where;
      EXPECT_NE(r.out.find(c.error), std::string::npos) << where;
      // The SELECT after the failed EXEC still runs, and the variable has the null it had before.
      EXPECT_NE(r.out.find("\n[]\n"), std::string::npos) << "still null: " << where;
    }
  }
  // the failed assignment undoes its block, and only its block
  const std::string db = TempPath("console_bind_type.db");
  // 'longo' does not fit in two characters, so the block fails after its insert and row 2 is
  // undone. Row 1 was inserted outside the block and is committed at the end of the input, which
  // leaves the list "1".
  const Result r = RunConsole("--create --db " + db,
                              "CREATE TABLE NORVA.T_VAR (ID NUMBER(10));\n"
                              "VARIABLE v VARCHAR2(2)\n"
                              "INSERT INTO NORVA.T_VAR VALUES (1);\n"
                              "BEGIN\n  INSERT INTO NORVA.T_VAR VALUES (2);\n  :v := 'longo';\nEND;\n/\n");
  EXPECT_NE(r.out.find("ORA-06502"), std::string::npos) << r.out;
  const Result rows = RunConsole("--db " + db + " -c \"SELECT LISTAGG(ID, ',') WITHIN GROUP (ORDER BY ID) IDS FROM NORVA.T_VAR\"");
  EXPECT_NE(rows.out.find("IDS\n---\n1\n"), std::string::npos) << rows.out;
}

// A global temporary table is listed with its columns and described, in the session that made it
// and in a later one.
TEST(ConsoleTest, ATemporaryTableHasItsColumns) {
  const std::string db = TempPath("console_temporary.db");
  const std::string look = "SELECT COLUMN_NAME, DATA_TYPE FROM ALL_TAB_COLUMNS WHERE TABLE_NAME = 'T_TEMPO' ORDER BY COLUMN_ID;\n"
                           "DESCRIBE NORVA.T_TEMPO\n";
  const std::string listed = "COLUMN_NAME DATA_TYPE\n----------- ---------\nCHAVE       NUMBER\nTEXTO       VARCHAR2\n";
  const std::string described = " CHAVE                                     NOT NULL NUMBER(10)\n"
                                " TEXTO                                              VARCHAR2(8)\n";
  // The first run creates the table and looks at it at once; the second is a new process on the
  // same file, so the definition has to have been stored with the database.
  const Result made = RunConsole("--create --db " + db, "CREATE GLOBAL TEMPORARY TABLE NORVA.T_TEMPO (CHAVE NUMBER(10) NOT NULL, "
                                               "TEXTO VARCHAR2(8));\n" + look);
  const Result later = RunConsole("--db " + db, look);
  // Pointers, so the loop goes over the two results without copying them.
  for (const Result* r : {&made, &later}) {
    EXPECT_EQ(r->status, 0) << r->out;
    EXPECT_NE(r->out.find(listed), std::string::npos) << r->out;
    EXPECT_NE(r->out.find(described), std::string::npos) << r->out;
  }
}

// Quoted names keep their case in the dictionary and in DESCRIBE.
TEST(ConsoleTest, QuotedNamesKeepTheirCase) {
  const std::string db = TempPath("console_quoted.db");
  // An unquoted name is folded to capitals, a quoted one is not. So norva finds the schema NORVA
  // and "Misto" finds the table, but misto looks for MISTO and fails, with the name in the message
  // spelled as it was typed.
  const Result r = RunConsole("--create --db " + db,
                              "CREATE TABLE NORVA.\"Misto\" (\"Id\" NUMBER(10), NOME VARCHAR2(5));\n"
                              "SELECT COLUMN_NAME FROM ALL_TAB_COLUMNS WHERE TABLE_NAME = 'Misto' ORDER BY COLUMN_ID;\n"
                              "DESCRIBE norva.\"Misto\"\n"
                              "DESCRIBE norva.misto\n");
  EXPECT_NE(r.out.find("COLUMN_NAME\n-----------\nId\nNOME\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" Id                                                 NUMBER(10)\n"
                       " NOME                                               VARCHAR2(5)\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("ORA-04043: object norva.misto does not exist"), std::string::npos) << r.out;
}

// Each statement's feedback line, worded as SQL*Plus words it.
TEST(ConsoleTest, FeedbackNamesWhatWasDone) {
  struct Case {
    std::string statement, feedback;
  };
  // The order matters, since all statements run in one script: the view and the index need the
  // table, and the table is dropped last. Only a row with ID 1 is inserted, so the DELETE for ID 2
  // reports 0 rows.
  const std::vector<Case> cases = {
      {"CREATE TABLE NORVA.T_FB (ID NUMBER(10))", "Table created."},
      {"CREATE UNIQUE INDEX NORVA.IX_FB ON NORVA.T_FB (ID)", "Index created."},
      {"CREATE OR REPLACE VIEW NORVA.V_FB AS SELECT ID FROM NORVA.T_FB", "View created."},
      {"CREATE SEQUENCE NORVA.SQ_FB", "Sequence created."},
      {"ALTER TABLE NORVA.T_FB ADD (NOME VARCHAR2(5))", "Table altered."},
      {"INSERT INTO NORVA.T_FB (ID) VALUES (1)", "1 row created."},
      {"UPDATE NORVA.T_FB SET NOME = 'a'", "1 row updated."},
      {"DELETE FROM NORVA.T_FB WHERE ID = 2", "0 rows deleted."},
      {"TRUNCATE TABLE NORVA.T_FB", "Table truncated."},
      {"ALTER SESSION SET NLS_DATE_FORMAT = 'YYYY-MM-DD'", "Session altered."},
      {"DROP VIEW NORVA.V_FB", "View dropped."},
      {"DROP SEQUENCE NORVA.SQ_FB", "Sequence dropped."},
      {"DROP INDEX NORVA.IX_FB", "Index dropped."},
      {"DROP TABLE NORVA.T_FB", "Table dropped."},
  };
  std::string script;
  for (const auto& c : cases) script += c.statement + ";\n";
  const Result r = RunConsole("", script);
  EXPECT_EQ(r.status, 0) << r.out;
  size_t at = 0;
  for (const auto& c : cases) {
    // The search starts where the last match ended, so the feedback lines must come in the order
    // of the statements. The line breaks on both sides ask for a whole line.
    const size_t found = r.out.find("\n" + c.feedback + "\n", at);
    EXPECT_NE(found, std::string::npos) << c.statement << "\n" << r.out.substr(at);
    // This leaves `at` on the last letter of the match, so the line break after it can still open
    // the next one. A feedback not found leaves `at` unchanged; adding to npos would wrap round to
    // a small number.
    if (found != std::string::npos) at = found + c.feedback.size();
  }
}

TEST(ConsoleTest, APromptOnATerminal) {
  if (std::system("command -v script > /dev/null 2>&1") != 0) GTEST_SKIP() << "no script(1) to give the console a terminal";
  // script runs the program on a pseudo-terminal, which makes it print its prompts although the
  // tests feed it from a file. The statement is split in two lines to bring out the prompt of the
  // second, "  2 ".
  const std::string out = RunShell("script -qec '" + std::string(NORVA_SQL_PROGRAM) + "' /dev/null", "SELECT 1 UM\nFROM DUAL;\nEXIT\n").out;
  EXPECT_NE(out.find("SQL> "), std::string::npos) << out;
  EXPECT_NE(out.find("  2 "), std::string::npos) << out;
}

// On a terminal a line can be edited (Backspace) and an earlier one recalled (Up), and the lines
// stay in ~/.norva_sql_history for the next run.
TEST(ConsoleTest, ATerminalEditsLinesAndKeepsTheirHistory) {
  if (std::system("command -v script > /dev/null 2>&1") != 0) GTEST_SKIP() << "no script(1) to give the console a terminal";
  const std::filesystem::path home = TempPath("console_home");
  // Starts from an empty home folder, so the history found at the end can come only from this run.
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home);
  // HOME is set for this command alone, which keeps the history file of the person running the
  // tests untouched.
  const std::string run = "HOME='" + home.string() + "' TERM=xterm script -qec '" + std::string(NORVA_SQL_PROGRAM) + "' /dev/null";
  // \x7f is the Backspace key: it removes the X of DUAX before the L is typed, which makes DUAL.
  // \x1b[A is the Up key: it recalls that line, and the line break after it runs the query a
  // second time.
  const std::string out = RunShell(run, "SELECT 41 + 1 N FROM DUAX\x7fL;\n\x1b[A\nEXIT\n").out;
  // The answer 42 must appear twice, once for the typed line and once for the recalled one. When
  // the first is missing, `second` is npos too and the check below fails.
  size_t first = out.find("\n42"), second = first == std::string::npos ? first : out.find("\n42", first + 1);
  EXPECT_NE(second, std::string::npos) << out;
  EXPECT_EQ(out.find("ORA-"), std::string::npos) << out;
  std::ifstream history(home / ".norva_sql_history");
  const std::string kept((std::istreambuf_iterator<char>(history)), std::istreambuf_iterator<char>());
  // The history holds the line as it stood when it was entered, not the keys that were pressed.
  EXPECT_NE(kept.find("SELECT 41 + 1 N FROM DUAL;"), std::string::npos) << kept;
  // Masking with group_all leaves only the three bits of the group, and a single one of them set
  // is enough to fail.
  EXPECT_EQ(std::filesystem::status(home / ".norva_sql_history").permissions() & std::filesystem::perms::group_all,
            std::filesystem::perms::none);
}

}  // namespace
}  // namespace oracle::test
