/*
 * Opens sessions whose clock stands still and turns query results into plain text, so that a test
 * compares one string or one code. NewSession chooses the database, One shows the first cell
 * through Render, and ErrorCode reads a statement to its end. TempPath gives the process its own
 * folder, emptied at the first call and removed at exit.
 */
#include "TestSupport.h"

#include <cstdio>
#include <filesystem>
#include <unistd.h>

#include "oracle/DateTime.h"
#include "tests/support/ServerDatabase.h"

namespace oracle::test {

double FixedNow() { return dt::FromCivil(dt::Civil{2024, 3, 15, 10, 30, 45}); }

std::unique_ptr<Session> NewSession(const std::string& path, OpenOptions options) {
  // A clock the caller supplies is kept, fixed or not.
  if (!options.clock) {
    options.clock = std::make_shared<ServerClock>();
    options.clock->SetFixed(FixedNow());
  }
  // Only ":memory:" moves to the server under test; a file path is opened as given.
  if (path == ":memory:" && !ServerUnderTest().empty()) return OpenSession(FreshServerDatabase(), options);
  return OpenSession(path, options);
}

std::string Render(const Value& v) {
  switch (v.type) {
    case ValueType::Null: return "<null>";
    case ValueType::Integer: return std::to_string(v.integer);
    case ValueType::Number: return v.text;
    case ValueType::Date: {
      const dt::Civil c = dt::ToCivil(v.date);
      char buf[32];
      std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day, c.hour, c.minute, c.second);
      return buf;
    }
    default: return v.text;
  }
}

std::string One(ISession& s, const std::string& sql, std::vector<Bind> binds) {
  auto c = s.Execute(sql, binds);
  if (!c) return "<no cursor>";
  if (!c->Next()) return "<no rows>";
  return Render(c->Get(0));
}

int ErrorCode(ISession& s, const std::string& sql, std::vector<Bind> binds, std::string* text) {
  try {
    auto c = s.Execute(sql, binds);
    // Some errors come only when a later row is read, so the cursor is drained.
    while (c && c->Next()) {
    }
  } catch (const Error& e) {
    if (text) *text = e.what();
    return e.Code();
  }
  return 0;
}

std::string TempPath(const std::string& name) {
  static const std::string dir = [] {
    auto p = std::filesystem::temp_directory_path() / ("oracle_tests_" + std::to_string(getpid()));
    std::filesystem::remove_all(p);  // a folder left by an earlier process of the same number
    std::filesystem::create_directories(p);
    // atexit takes a plain function pointer: the lambda can capture nothing and builds the path
    // again.
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(std::filesystem::temp_directory_path() / ("oracle_tests_" + std::to_string(getpid())), ec);
    });
    return p.string();
  }();
  return dir + "/" + name;
}

}  // namespace oracle::test
