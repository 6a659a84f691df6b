// Hostile or careless input: a statement runs whole or not at all, deep nesting and huge results
// raise an error instead of exhausting the stack or the memory, role passwords match exactly,
// and a damaged file is refused and left as it was.
#include <dirent.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "TestSupport.h"

namespace oracle::test {
namespace {

namespace fs = std::filesystem;

class BadInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    s_ = NewSession();
    s_->Execute("CREATE TABLE NORVA.CW (ID NUMBER(10), W NUMBER(10), NOME VARCHAR2(40))");
    s_->Execute("INSERT INTO NORVA.CW (ID, W, NOME) VALUES (1, 3, 'um')");
    s_->Execute("INSERT INTO NORVA.CW (ID, W, NOME) VALUES (2, 3, 'dois')");
  }
  std::string Rows() { return One(*s_, "SELECT COUNT(*) || '/' || MAX(NOME) FROM NORVA.CW"); }
  std::unique_ptr<Session> s_;
};

struct Refused {
  std::string sql;
  int code;
};

TEST_F(BadInputTest, TextThatCannotRunWholeIsRefusedAndNothingRuns) {
  using namespace std::string_literals;
  const Refused cases[] = {
      {"DELETE FROM NORVA.CW WHERE W = 3\0 AND 1 = 0"s, 911},
      {"UPDATE NORVA.CW SET NOME = 'x' WHERE ID = 1\0 AND 1 = 0"s, 911},
      {"DELETE FROM NORVA.CW WHERE W = 3 /* never closed"s, 1742},
      {"UPDATE NORVA.CW SET NOME = 'x /* not a comment"s, 1756},
      {"INSERT INTO NORVA.CW (ID, NOME) VALUES (3, 'a\xff" "b')"s, 29275},
      {"INSERT INTO NORVA.CW (ID, NOME) VALUES (3, 'a\xc3')"s, 29275},
      {"INSERT INTO NORVA.CW (ID, NOME) VALUES (3, '\xed\xa0\x80')"s, 29275},  // a surrogate
      {"INSERT INTO NORVA.CW (ID, NOME) VALUES (3, '\xc0\xaf')"s, 29275},      // an overlong '/'
      {"BEGIN DELETE FROM NORVA.CW; END;\0 garbage"s, 911},
  };
  const std::string before = Rows();
  for (const auto& c : cases) {
    std::string text;
    EXPECT_EQ(ErrorCode(*s_, c.sql, {}, &text), c.code) << c.sql << " -> " << text;
    EXPECT_EQ(Rows(), before) << c.sql;
  }
  EXPECT_EQ(One(*s_, "SELECT 1 /* closed */ FROM DUAL"), "1");
  EXPECT_EQ(One(*s_, "SELECT LENGTH('ação ✓ 😀') FROM DUAL"), "8");
}

TEST_F(BadInputTest, TextBindsMustBeWellFormed) {
  const std::string before = Rows();
  std::vector<Bind> binds{{"NOME", Value::FromText("a\xff" "b")}};
  EXPECT_EQ(ErrorCode(*s_, "INSERT INTO NORVA.CW (ID, NOME) VALUES (3, :NOME)", binds), 29275);
  EXPECT_EQ(ErrorCode(*s_, "UPDATE NORVA.CW SET NOME = :NOME WHERE ID = 1", binds), 29275);
  EXPECT_EQ(ErrorCode(*s_, "BEGIN UPDATE NORVA.CW SET NOME = :NOME WHERE ID = 1; END;", binds), 29275);
  EXPECT_EQ(Rows(), before);
  binds[0].value = Value::FromText("coração");
  EXPECT_EQ(ErrorCode(*s_, "INSERT INTO NORVA.CW (ID, NOME) VALUES (3, :NOME)", binds), 0);
  EXPECT_EQ(One(*s_, "SELECT LENGTH(NOME) || UPPER(NOME) FROM NORVA.CW WHERE ID = 3"), "7CORAÇÃO");
}

TEST_F(BadInputTest, ABadByteIsFoundWhereverItStandsInALongText) {
  // long ASCII runs are checked several bytes at a time: the bad byte at every offset of them
  for (size_t at = 0; at <= 19; ++at) {
    std::string ruim(19, 'a'), bom(19, 'a');
    ruim.insert(at, "\xff");
    bom.insert(at, "\xc3\xa7");
    std::vector<Bind> binds{{"NOME", Value::FromText(ruim)}};
    EXPECT_EQ(ErrorCode(*s_, "UPDATE NORVA.CW SET NOME = :NOME WHERE ID = 1", binds), 29275) << at;
    binds[0].value = Value::FromText(bom);
    EXPECT_EQ(ErrorCode(*s_, "UPDATE NORVA.CW SET NOME = :NOME WHERE ID = 1", binds), 0) << at;
    EXPECT_EQ(One(*s_, "SELECT LENGTH(NOME) FROM NORVA.CW WHERE ID = 1"), "20") << at;
  }
}

std::string Repeat(const std::string& piece, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += piece;
  return r;
}

struct Nesting {
  const char* what;
  std::string (*make)(int depth);
  int deep;     // refused at this depth
  int shallow;  // runs at this depth
  int code;
};

const Nesting kNestings[] = {
    {"parentheses", [](int n) { return "SELECT " + Repeat("(", n) + "1" + Repeat(")", n) + " FROM DUAL"; }, 5000, 30, 36},
    {"NVL", [](int n) { return "SELECT " + Repeat("NVL(", n) + "1" + Repeat(", 2)", n) + " FROM DUAL"; }, 5000, 30, 36},
    {"CASE", [](int n) { return "SELECT " + Repeat("CASE WHEN 1 = 1 THEN ", n) + "1" + Repeat(" END", n) + " FROM DUAL"; }, 3000, 10, 36},
    {"signs", [](int n) { return "SELECT " + Repeat("- ", n) + "1 FROM DUAL"; }, 5000, 30, 36},
    {"subquery in FROM", [](int n) { return "SELECT * FROM " + Repeat("(SELECT * FROM ", n) + "DUAL" + Repeat(")", n); }, 2000, 10, 36},
    {"subquery in WHERE",
     [](int n) { return "SELECT 1 FROM DUAL WHERE 1 IN " + Repeat("(SELECT 1 FROM DUAL WHERE 1 IN ", n) + "(1)" + Repeat(")", n); },
     2000, 10, 36},
    {"BEGIN blocks", [](int n) { return Repeat("BEGIN ", n) + "NULL;" + Repeat(" END;", n); }, 5000, 60, 6550},
    {"IF", [](int n) { return "BEGIN " + Repeat("IF 1 = 1 THEN ", n) + "NULL;" + Repeat(" END IF;", n) + " END;"; }, 5000, 30, 6550},
};

TEST_F(BadInputTest, DeepNestingRaisesAnErrorInsteadOfEndingTheProcess) {
  for (const auto& c : kNestings) {
    std::string text;
    EXPECT_EQ(ErrorCode(*s_, c.make(c.deep), {}, &text), c.code) << c.what << ": " << text;
    EXPECT_EQ(ErrorCode(*s_, c.make(c.shallow), {}, &text), 0) << c.what << " " << c.shallow << ": " << text;
  }
  EXPECT_EQ(One(*s_, "SELECT COUNT(*) FROM NORVA.CW"), "2");
}

TEST_F(BadInputTest, ResultsPastTheTextLimitAreRefusedBeforeTheyAreBuilt) {
  const Refused cases[] = {
      {"SELECT LPAD('x', 2000000000, 'y') FROM DUAL", 1489},
      {"SELECT RPAD('x', 32768) FROM DUAL", 1489},
      {"SELECT LPAD('x', 20000, 'é') FROM DUAL", 1489},  // 20 000 characters, 40 000 bytes
      {"SELECT LPAD('x', 20000, 'y') || LPAD('x', 20000, 'y') FROM DUAL", 1489},
      {"SELECT REPLACE(LPAD('x', 30000, 'y'), 'y', 'yy') FROM DUAL", 1489},
      {"BEGIN UPDATE NORVA.CW SET NOME = LPAD('x', 2000000000, 'y'); END;", 6502},
      {"DECLARE V VARCHAR2(100); BEGIN V := RPAD('x', 99999); END;", 6502},
  };
  const std::string before = Rows();
  for (const auto& c : cases) {
    std::string text;
    EXPECT_EQ(ErrorCode(*s_, c.sql, {}, &text), c.code) << c.sql << " -> " << text;
  }
  EXPECT_EQ(Rows(), before);
  EXPECT_EQ(One(*s_, "SELECT LENGTH(LPAD('x', 32767, 'y')) FROM DUAL"), "32767");
  EXPECT_EQ(One(*s_, "SELECT LENGTH(LPAD('x', 16000, 'y') || LPAD('x', 16000, 'y')) FROM DUAL"), "32000");
}

TEST(RolePasswordTest, ComparesThePasswordExactlyAsTyped) {
  struct Case {
    const char* configured;
    const char* statement;
    int code;
  } cases[] = {
      {"Secret123", "SET ROLE NORVA_USER IDENTIFIED BY Secret123", 0},
      {"Secret123", "SET ROLE NORVA_USER IDENTIFIED BY secret123", 1979},
      {"Secret123", "SET ROLE NORVA_USER IDENTIFIED BY SECRET123", 1979},
      {"Secret123", "SET ROLE NORVA_USER IDENTIFIED BY Sec/*x*/ret123", 1979},
      {"Secret123", "SET ROLE NORVA_USER IDENTIFIED BY Sec ret123", 1979},
      {"Secret123", "SET ROLE NORVA_USER IDENTIFIED BY \"Secret123\"", 0},
      {"Secret123", "SET ROLE NORVA_USER IDENTIFIED BY Secret123;", 0},
      {"Secret123", "  set role norva_user identified by Secret123  ", 0},
      {"Secret123", "SET ROLE NORVA_USER IDENTIFIED BY Secret1234", 1979},
      {"Secret123", "SET ROLE NORVA_USER IDENTIFIED BY Secret12", 1979},
      {"Secret123", "SET ROLE NORVA_USER", 1979},
      {"Secret123", "SET ROLE NORVA_USER IDENTIFIED BY", 1979},
      {"two words", "SET ROLE NORVA_USER IDENTIFIED BY two words", 0},
      {"two words", "SET ROLE NORVA_USER IDENTIFIED BY \"two words\"", 0},
      {"a--b", "SET ROLE NORVA_USER IDENTIFIED BY a--b", 0},
      {"it's", "SET ROLE NORVA_USER IDENTIFIED BY it's", 0},
      {"Secret123", "SET ROLE OUTRO IDENTIFIED BY Secret123", 1924},
      {"Secret123", "SET ROLE NONE", 0},
  };
  for (const auto& c : cases) {
    OpenOptions options;
    options.rolePassword = c.configured;
    auto s = NewSession(":memory:", options);
    std::string text;
    EXPECT_EQ(ErrorCode(*s, c.statement, {}, &text), c.code) << c.statement << " -> " << text;
    EXPECT_EQ(text.find(c.configured), std::string::npos) << text;
  }
}

size_t OpenDescriptors() {
  size_t n = 0;
  for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
    (void)e;
    ++n;
  }
  return n;
}

std::set<std::string> Listing(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string() + ":" + std::to_string(e.file_size()));
  return names;
}

std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A NORVA database cut short, in a folder of its own.
fs::path TruncatedDatabase(const std::string& name) {
  const fs::path dir = TempPath(name);
  fs::create_directories(dir);
  const fs::path whole = dir / "whole.db";
  {
    auto s = NewSession(whole.string());
    s->Execute("CREATE TABLE NORVA.T_GRANDE (ID NUMBER(10), TEXTO VARCHAR2(200))");
    s->Execute("INSERT INTO NORVA.T_GRANDE (ID, TEXTO) VALUES (1, RPAD('x', 200, 'y'))");
    for (int i = 0; i < 10; ++i) s->Execute("INSERT INTO NORVA.T_GRANDE SELECT ID + 1, TEXTO FROM NORVA.T_GRANDE");
  }
  const std::string bytes = Bytes(whole);
  fs::remove(whole);
  const fs::path cut = dir / "cut.db";
  std::ofstream(cut, std::ios::binary) << bytes.substr(0, 40000);
  return cut;
}

TEST(DamagedFileTest, ADamagedFileIsRefusedNamingItAndLeftAsItWas) {
  const fs::path cut = TruncatedDatabase("damaged");
  const std::string bytes = Bytes(cut);
  const auto listing = Listing(cut.parent_path());
  for (bool create : {true, false}) {
    OpenOptions options;
    options.createSchema = create;
    try {
      NewSession(cut.string(), options);
      ADD_FAILURE() << "a damaged file opened";
    } catch (const Error& e) {
      EXPECT_EQ(e.Code(), 1578) << e.what();
      EXPECT_NE(std::string(e.what()).find("cut.db"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Listing(cut.parent_path()), listing);
    EXPECT_TRUE(Bytes(cut) == bytes);
  }
}

TEST(DamagedFileTest, AFailedOpenKeepsNoHandle) {
  const fs::path cut = TruncatedDatabase("leak");
  const size_t before = OpenDescriptors();
  for (int i = 0; i < 20; ++i) EXPECT_THROW(NewSession(cut.string()), Error);
  EXPECT_EQ(OpenDescriptors(), before);
}

}  // namespace
}  // namespace oracle::test
