// norva-sql, run as a program.
#include <array>
#include <cstdio>
#include <fstream>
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

}  // namespace
}  // namespace oracle::test
