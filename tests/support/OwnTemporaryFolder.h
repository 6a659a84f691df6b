#pragma once
// TMPDIR pointed at a folder of the test's own while this lives, the value before it put back
// after: tests run as parallel processes, and the module names its temporary files (a document's
// PDF or XML) by the document alone.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace oracle::test {

class OwnTemporaryFolder {
 public:
  explicit OwnTemporaryFolder(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    if (const char* t = std::getenv("TMPDIR")) before_ = t;
    setenv("TMPDIR", folder.c_str(), 1);
  }
  ~OwnTemporaryFolder() {
    if (before_)
      setenv("TMPDIR", before_->c_str(), 1);
    else
      unsetenv("TMPDIR");
  }
  OwnTemporaryFolder(const OwnTemporaryFolder&) = delete;
  OwnTemporaryFolder& operator=(const OwnTemporaryFolder&) = delete;

 private:
  std::optional<std::string> before_;
};

}  // namespace oracle::test
