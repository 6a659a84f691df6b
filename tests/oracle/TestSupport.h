#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "oracle/Database.h"

namespace oracle::test {

// 2024-03-15 10:30:45, the server time of the sessions below
double FixedNow();
// A fresh in-memory database with the server clock stopped at FixedNow().
std::unique_ptr<Session> NewSession(const std::string& path = ":memory:", OpenOptions options = {});
// The first column of the first row, as text: "<null>", numbers with '.', dates as
// "YYYY-MM-DD HH:MM:SS", "<no rows>" when the query returns nothing.
std::string One(ISession& s, const std::string& sql, std::vector<Bind> binds = {});
std::string Render(const Value& v);
// The code of the error the statement raises, 0 when it runs.
int ErrorCode(ISession& s, const std::string& sql, std::vector<Bind> binds = {}, std::string* text = nullptr);
// A statement and the first column of its first row, as One gives it.
struct QueryCase {
  const char* sql;
  const char* expected;
};
inline void PrintTo(const QueryCase& c, std::ostream* os) { *os << c.sql; }

// A parameterised suite whose cases share one session, prepared by the statements given to Open.
template <class Param>
class SharedSessionTest : public ::testing::TestWithParam<Param> {
 protected:
  static void Open(std::initializer_list<const char*> setup) {
    s_ = NewSession().release();
    for (const char* sql : setup) s_->Execute(sql);
  }
  static void TearDownTestSuite() {
    delete s_;
    s_ = nullptr;
  }
  static inline Session* s_ = nullptr;
};

// A small repeatable random sequence (xorshift) for tables of generated cases.
class XorShift {
 public:
  explicit XorShift(uint64_t seed) : seed_(seed) {}
  uint64_t operator()() {
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 7;
    seed_ ^= seed_ << 17;
    return seed_;
  }

 private:
  uint64_t seed_;
};

// A scratch folder for database files, removed at the end of the test program.
std::string TempPath(const std::string& name);

}  // namespace oracle::test
