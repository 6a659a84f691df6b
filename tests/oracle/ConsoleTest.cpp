// norva-sql, run as a program.
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>

#include "TestSupport.h"

namespace oracle::test {
namespace {

struct Result {
  int status;
  std::string out;
};

Result RunConsole(const std::string& args, const std::string& input = "") {
  const std::string in = TempPath("console_input.sql");
  std::ofstream(in) << input;
  const std::string cmd = std::string(NORVA_SQL_PROGRAM) + " " + args + " < " + in + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  Result r{0, {}};
  std::array<char, 4096> buf{};
  while (size_t n = fread(buf.data(), 1, buf.size(), p)) r.out.append(buf.data(), n);
  const int status = pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

TEST(ConsoleTest, PrintsAColumnUnderItsName) {
  const std::string db = TempPath("console.db");
  const Result r = RunConsole("--db " + db + " -c \"SELECT TO_CHAR(1234.5,'FM999G990D00') V FROM DUAL\"");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("\nV\n--------\n1.234,50\n"), std::string::npos) << r.out;
}

TEST(ConsoleTest, ErrorsGoToStandardErrorAndFailInCommandMode) {
  const Result r = RunConsole("-c \"SELECT * FROM NORVA.NAO_EXISTE\"");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("ORA-00942: table or view does not exist"), std::string::npos) << r.out;
}

TEST(ConsoleTest, ReadsAScriptFromStandardInput) {
  const std::string db = TempPath("console_script.db");
  const Result r = RunConsole("--db " + db,
                       "CREATE TABLE NORVA.T_CONSOLE (ID NUMBER(10), NOME VARCHAR2(20));\n"
                       "INSERT INTO NORVA.T_CONSOLE (ID, NOME) VALUES (1, 'ação');\n"
                       "BEGIN\n  INSERT INTO NORVA.T_CONSOLE (ID, NOME) VALUES (22, 'b');\nEND;\n/\n"
                       "SELECT ID, NOME \"Nome\" FROM NORVA.T_CONSOLE ORDER BY ID\n/\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("1 row created."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("PL/SQL procedure successfully completed."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ID Nome\n-- ----\n 1 ação\n22 b\n"), std::string::npos) << r.out;
}

// A NUL byte would cut the statement short: the console refuses it and the rows stay.
TEST(ConsoleTest, AStatementWithANulByteIsRefusedWhole) {
  const std::string db = TempPath("console_nul.db");
  ASSERT_EQ(RunConsole("--db " + db, "CREATE TABLE NORVA.CW (W NUMBER(10), ID NUMBER(10));\n"
                                     "INSERT INTO NORVA.CW (W, ID) VALUES (3, 1);\n").status, 0);
  using namespace std::string_literals;
  const Result r = RunConsole("--db " + db, "DELETE FROM NORVA.CW WHERE W = 3\0 AND 1 = 0;\n"s);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("ORA-00911: invalid character"), std::string::npos) << r.out;
  EXPECT_NE(RunConsole("--db " + db + " -c \"SELECT COUNT(*) N FROM NORVA.CW\"").out.find("\n1\n"), std::string::npos);
}

// A damaged database: one line naming it, and the folder as it was (no journal files beside it).
TEST(ConsoleTest, ADamagedDatabaseIsRefusedAndLeftAsItWas) {
  const std::filesystem::path dir = TempPath("console_damaged");
  std::filesystem::create_directories(dir);
  const std::string whole = (dir / "whole.db").string();
  ASSERT_EQ(RunConsole("--db " + whole, "CREATE TABLE NORVA.T (ID NUMBER(10), TEXTO VARCHAR2(200));\n"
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
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::filesystem::remove(whole);
  const std::string cut = (dir / "cut.db").string();
  std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  const Result r = RunConsole("--db " + cut + " -c \"SELECT COUNT(*) FROM NORVA.T\"");
  EXPECT_EQ(r.status, 1);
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
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"cut.db", "garbage.db"}));
}

}  // namespace
}  // namespace oracle::test
