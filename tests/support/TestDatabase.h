#pragma once
// The database a test opens: the embedded file by default; with NORVA_TEST_DB naming a PostgreSQL
// server, a new database on that server each time, so that the same tests run a second time there.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "oracle/Database.h"

namespace oracle::test {

bool OnServer();
// What to open: `file` (a path or ":memory:") on the embedded database, else the URI of a new
// server database, holding the demo rows of `demoFolder` when it is given.
std::string TestDatabase(const std::string& file, const std::string& demoFolder = "");
// Opens TestDatabase(file, demoFolder); on the embedded database the demo rows are loaded into it.
std::unique_ptr<Session> OpenTestDatabase(const std::string& file, const OpenOptions& options = {},
                                          const std::string& demoFolder = "");

}  // namespace oracle::test

// A test about the embedded file itself skips on the server, saying why in one line.
#define SKIP_ON_SERVER(reason) \
  if (oracle::test::OnServer()) GTEST_SKIP() << (reason)
