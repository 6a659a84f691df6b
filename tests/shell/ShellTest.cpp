#include "Shell.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "Exception.h"

namespace fs = std::filesystem;

TEST(ShellTemporaryFolder, EndsWithSlashAndFollowsTmpdir) {
  fs::path dir = fs::temp_directory_path() / ("norva-shell-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const char* old = std::getenv("TMPDIR");
  std::string saved = old ? old : "";
  setenv("TMPDIR", dir.c_str(), 1);
  EXPECT_EQ(shell::TemporaryFolder(), dir.string() + "/");
  setenv("TMPDIR", (dir / "missing").c_str(), 1);
  EXPECT_EQ(shell::TemporaryFolder(), "/tmp/");
  if (old) setenv("TMPDIR", saved.c_str(), 1); else unsetenv("TMPDIR");
  fs::remove_all(dir);
}

TEST(ShellRecording, RequestsAreRecordedInOrderAndNotRun) {
  std::string record = fs::temp_directory_path() / ("norva-shell-rec-" + std::to_string(getpid()));
  fs::remove(record);
  shell::SetRecordFile(record);
  shell::Execute({"open", "/tmp/a b.pdf", false});
  shell::Execute({"print", "/tmp/x.pdf", true});
  shell::SetRecordFile("");
  auto requests = shell::ReadRecordFile(record);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].verb, "open");
  EXPECT_EQ(requests[0].file, "/tmp/a b.pdf");
  EXPECT_FALSE(requests[0].hidden);
  EXPECT_EQ(requests[1].verb, "print");
  EXPECT_TRUE(requests[1].hidden);
  fs::remove(record);
}

TEST(ShellRecording, EnvironmentVariableTurnsRecordingOn) {
  std::string record = fs::temp_directory_path() / ("norva-shell-env-" + std::to_string(getpid()));
  fs::remove(record);
  setenv("NORVA_SHELL_RECORD", record.c_str(), 1);
  shell::Execute({"open", "/tmp/y.xml", false});
  unsetenv("NORVA_SHELL_RECORD");
  auto requests = shell::ReadRecordFile(record);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].file, "/tmp/y.xml");
  fs::remove(record);
}

TEST(ShellNotAvailable, RaisesOneClearError) {
  try {
    shell::NotAvailable("regsvr32");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "regsvr32 is not available on this platform");
  }
}
