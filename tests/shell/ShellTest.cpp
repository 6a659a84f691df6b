#include "shell/Shell.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "rtl/Exception.h"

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

TEST(ShellExecute, RunsXdgOpenAndLpFromThePathWithTheFileAsOneArgument) {
  fs::path dir = fs::temp_directory_path() / ("norva-shell-path-" + std::to_string(getpid()));
  fs::create_directories(dir);
  for (const char* program : {"xdg-open", "lp"}) {
    fs::path script = dir / program;
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << (dir / program).string()
                          << ".args\"\n";
    fs::permissions(script, fs::perms::owner_all);
  }
  const char* oldPath = std::getenv("PATH");
  std::string saved = oldPath ? oldPath : "";
  setenv("PATH", (dir.string() + ":" + saved).c_str(), 1);
  shell::SetRecordFile("");
  unsetenv("NORVA_SHELL_RECORD");
  shell::Execute({"open", "/tmp/nota fiscal; rm -rf x.pdf", false});
  shell::Execute({"print", "-boleto.pdf", true});
  setenv("PATH", saved.c_str(), 1);

  auto readWhenThere = [](const fs::path& file) {
    for (int i = 0; i < 200 && !fs::exists(file); ++i) usleep(10000);
    usleep(20000);
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  };
  EXPECT_EQ(readWhenThere(dir / "xdg-open.args"), (std::vector<std::string>{"/tmp/nota fiscal; rm -rf x.pdf"}));
  EXPECT_EQ(readWhenThere(dir / "lp.args"), (std::vector<std::string>{"--", "-boleto.pdf"}));
  fs::remove_all(dir);
}
