// SQLite's memory as the sessions hand it out: texts of every size on both sides of each block
// class, grown in place and moved, and blocks one thread takes and another gives back.
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "oracle/SqliteMemory.h"

namespace oracle::test {
namespace {

// Lengths around the block classes' edges (16-byte steps to 1 KB, then 1280 .. 4096) and past them.
std::vector<int> Lengths() {
  std::vector<int> n;
  for (int edge : {16, 32, 48, 256, 1024, 1280, 2048, 3584, 4096, 8192, 70000})
    for (int d : {-9, -8, -1, 0, 1, 7})
      if (edge + d > 0) n.push_back(edge + d);
  return n;
}

// A text of `n` characters that tells its own length in its first and last digits.
std::string Text(int n) {
  std::string s(static_cast<size_t>(n), 'a');
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>('a' + (i * 7 + static_cast<size_t>(n)) % 26);
  return s;
}

TEST(SqliteMemoryTest, IsNotHandedToSqliteOnceItHasStarted) {
  auto s = NewSession();
  EXPECT_FALSE(InstallSqliteMemory());
  EXPECT_EQ(One(*s, "SELECT LENGTH(RPAD('x', 5000, 'y')) FROM DUAL"), "5000");
}

TEST(SqliteMemoryTest, TextsOfEverySizeComeBackWhole) {
  auto s = NewSession();
  s->Execute("CREATE TABLE NORVA.T_MEMORIA (ID NUMBER(10) PRIMARY KEY, TEXTO CLOB)");
  const std::vector<int> lengths = Lengths();
  for (size_t i = 0; i < lengths.size(); ++i) {
    std::vector<Bind> b{{"ID", Value::FromInteger(static_cast<int64_t>(i))}, {"T", Value::FromText(Text(lengths[i]))}};
    s->Execute("INSERT INTO NORVA.T_MEMORIA (ID, TEXTO) VALUES (:ID, :T)", b);
  }
  // read back, cut down, and joined with itself where the join stays a text (the result grows
  // past the stored block)
  for (int round = 0; round < 2; ++round)
    for (size_t i = 0; i < lengths.size(); ++i) {
      const std::string t = Text(lengths[i]);
      std::vector<Bind> b{{"ID", Value::FromInteger(static_cast<int64_t>(i))}};
      auto c = s->Execute(
          "SELECT TEXTO, SUBSTR(TEXTO, 2), CASE WHEN LENGTH(TEXTO) <= 2000 THEN TO_CHAR(TEXTO) || TO_CHAR(TEXTO) END "
          "FROM NORVA.T_MEMORIA WHERE ID = :ID",
          b);
      ASSERT_TRUE(c->Next()) << lengths[i];
      EXPECT_EQ(c->Get(0).text, t) << lengths[i];
      EXPECT_EQ(c->Get(1).text, t.substr(1)) << lengths[i];
      EXPECT_EQ(c->Get(2).text, lengths[i] <= 2000 ? t + t : "") << lengths[i];
    }
}

TEST(SqliteMemoryTest, BlocksGoBackFromAnotherThreadAndFromAThreadThatEnded) {
  // a session opened and read in a thread that ends, then read again and closed here
  std::unique_ptr<Session> made;
  std::vector<std::string> seen;
  auto read = [&made] {
    std::vector<std::string> rows;
    auto c = made->Execute("SELECT ID, TEXTO || '!' FROM NORVA.T_MEMORIA ORDER BY ID");
    while (c->Next()) {
      rows.push_back(c->Get(1).text);
      EXPECT_EQ(std::to_string(rows.back().size() - 1), Render(c->Get(0)));
    }
    return rows;
  };
  std::thread([&] {
    made = NewSession();
    made->Execute("CREATE TABLE NORVA.T_MEMORIA (ID NUMBER(10), TEXTO VARCHAR2(4000))");
    for (int n : Lengths())
      if (n <= 4000)
        made->Execute("INSERT INTO NORVA.T_MEMORIA (ID, TEXTO) VALUES (" + std::to_string(n) + ", RPAD('m', " +
                      std::to_string(n) + ", 'n'))");
    seen = read();
  }).join();
  EXPECT_EQ(seen.size(), 48u);
  EXPECT_EQ(read(), seen);
  made.reset();
}

}  // namespace
}  // namespace oracle::test
