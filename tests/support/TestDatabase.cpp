/*
 * Chooses between the embedded file and a new server database by whether ServerUnderTest() is
 * empty, asked again on each call.
 */
#include "tests/support/TestDatabase.h"

#include "tests/support/DemoFiles.h"
#include "tests/support/ServerDatabase.h"

namespace oracle::test {

bool OnServer() { return !ServerUnderTest().empty(); }

std::string TestDatabase(const std::string& file, const std::string& demoFolder) {
  // On the embedded side demoFolder is dropped, so whoever opens the file loads the rows.
  return OnServer() ? FreshServerDatabase(demoFolder) : file;
}

std::unique_ptr<Session> OpenTestDatabase(const std::string& file, const OpenOptions& options,
                                          const std::string& demoFolder) {
  if (OnServer()) return OpenSession(FreshServerDatabase(demoFolder), options);
  auto session = OpenSession(file, options);
  if (!demoFolder.empty()) LoadDemoFiles(*session, demoFolder);
  return session;
}

}  // namespace oracle::test
