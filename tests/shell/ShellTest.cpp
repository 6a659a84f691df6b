/*
 * Checks how files are handed to outside programs and how the outcome is reported. Some tests
 * record requests to a file instead of running them; the others run small shell scripts placed on
 * PATH under the names of xdg-open, lp, localc and gnumeric, which lets a test set exit status and
 * output. PATH, TMPDIR and the recording settings belong to the whole process, so a test that
 * changes one has to undo it before the next test runs.
 */
#include "shell/Shell.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "rtl/Exception.h"

namespace fs = std::filesystem;

TEST(ShellTemporaryFolder, EndsWithSlashAndFollowsTmpdir) {
  fs::path dir = fs::temp_directory_path() / ("norva-shell-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const char* old = std::getenv("TMPDIR");
  // Copied before setenv, which may invalidate the pointer from getenv; afterwards the pointer
  // only tells whether the variable was set.
  std::string saved = old ? old : "";
  setenv("TMPDIR", dir.c_str(), 1);
  EXPECT_EQ(shell::TemporaryFolder(), dir.string() + "/");
  // A TMPDIR that names no existing folder is passed over in favour of /tmp/.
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
  // Set right before Execute and with no call to SetRecordFile, so the variable alone must be
  // enough.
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
    // Writes each argument on a line of its own, so a path split at its blanks would show up as
    // several lines.
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << (dir / program).string()
                          << ".args\"\n";
    fs::permissions(script, fs::perms::owner_all);
  }
  const char* oldPath = std::getenv("PATH");
  std::string saved = oldPath ? oldPath : "";
  // Put ahead of the old PATH, so these scripts win over an installed xdg-open or lp.
  setenv("PATH", (dir.string() + ":" + saved).c_str(), 1);
  shell::SetRecordFile("");
  unsetenv("NORVA_SHELL_RECORD");
  shell::Execute({"open", "/tmp/nota fiscal; rm -rf x.pdf", false});
  shell::Execute({"print", "-boleto.pdf", true});
  setenv("PATH", saved.c_str(), 1);

  // The program may still be running when Execute returns, so this polls for up to 2 seconds (200
  // times 10 ms). The shell creates the file before it writes the lines, hence the extra 20 ms
  // before reading.
  auto readWhenThere = [](const fs::path& file) {
    for (int i = 0; i < 200 && !fs::exists(file); ++i) usleep(10000);
    usleep(20000);
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  };
  EXPECT_EQ(readWhenThere(dir / "xdg-open.args"), (std::vector<std::string>{"/tmp/nota fiscal; rm -rf x.pdf"}));
  // The "--" ends the options, so a file name that starts with a dash is not taken for one.
  EXPECT_EQ(readWhenThere(dir / "lp.args"), (std::vector<std::string>{"--", "-boleto.pdf"}));
  fs::remove_all(dir);
}

namespace {

// A folder of programs put first on PATH for one test, real processes; recording off meanwhile.
class ProgramasNoPath {
 public:
  ProgramasNoPath() : dir(fs::temp_directory_path() / ("norva-shell-progs-" + std::to_string(getpid()))) {
    fs::create_directories(dir);
    const char* old = std::getenv("PATH");
    saved = old ? old : "";
    // PATH is replaced, not extended, so programs the test did not write cannot be found there.
    // Scripts must therefore keep to shell builtins or full paths such as /bin/sleep.
    setenv("PATH", dir.c_str(), 1);
    shell::SetRecordFile("");
    unsetenv("NORVA_SHELL_RECORD");
  }
  // Being a destructor, this restores PATH even when a failed ASSERT leaves the test early.
  ~ProgramasNoPath() {
    setenv("PATH", saved.c_str(), 1);
    fs::remove_all(dir);
  }
  void Programa(const std::string& nome, const std::string& corpo) {
    const fs::path script = dir / nome;
    // Writing the same name again replaces the script, which lets a test change a program between
    // calls. The unnamed stream closes at the end of the statement, so the script is complete
    // before it is run.
    std::ofstream(script) << "#!/bin/sh\n" << corpo << "\n";
    fs::permissions(script, fs::perms::owner_all);
  }
  fs::path dir;

 private:
  std::string saved;
};

// Uses the steady clock, which changes to the system time do not disturb.
long long Milissegundos(const std::chrono::steady_clock::time_point& desde) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - desde).count();
}

}  // namespace

// An opener's status decides: one that fails (xdg-open's 3, no method; 4, the viewer failed) is a
// file not opened, at once; one that ends with 0 opened it.
TEST(ShellOpen, TheOpenersStatusSaysWhetherTheFileOpened) {
  ProgramasNoPath path;
  struct Caso {
    const char* corpo;
    bool aberto;
  };
  for (const Caso& c : {Caso{"echo \"xdg-open: no method available for opening '$1'\" >&2; exit 3", false},
                        Caso{"exit 4", false}, Caso{"exit 0", true}}) {
    path.Programa("xdg-open", c.corpo);
    const auto inicio = std::chrono::steady_clock::now();
    const shell::Result r = shell::Submit({"open", "/tmp/MDFe.pdf", false});
    EXPECT_EQ(r.accepted, c.aberto) << c.corpo;
    // Staying under the bound shows that Submit returned when the program ended and did not sit
    // out the full wait.
    EXPECT_LT(Milissegundos(inicio), shell::kOpenWaitMilliseconds) << c.corpo;
    EXPECT_EQ(shell::Execute({"open", "/tmp/MDFe.pdf", false}), c.aberto) << c.corpo;
  }
  // no opener on the machine at all
  fs::remove(path.dir / "xdg-open");
  EXPECT_FALSE(shell::Submit({"open", "/tmp/MDFe.pdf", false}).accepted);
}

// Without a desktop session xdg-open runs the viewer itself until it is closed: still running at
// the bound, the file is open, and the viewer is left running.
TEST(ShellOpen, AViewerThatStaysOpenIsAnOpenedFileAndIsLeftRunning) {
  ProgramasNoPath path;
  const fs::path fim = path.dir / "fechado";
  // The marker file appears only once the script has run to its end. Its 4 seconds must stay
  // longer than kOpenWaitMilliseconds, or the viewer would be gone before the bound is reached.
  path.Programa("xdg-open", "/bin/sleep 4; : > \"" + fim.string() + "\"");
  const auto inicio = std::chrono::steady_clock::now();
  EXPECT_TRUE(shell::Submit({"open", "/tmp/MDFe.pdf", false}).accepted);
  EXPECT_GE(Milissegundos(inicio), shell::kOpenWaitMilliseconds);
  EXPECT_FALSE(fs::exists(fim));
  // Allows 3 more seconds (300 times 10 ms) for the marker, which never appears if Submit killed
  // the viewer.
  for (int i = 0; i < 300 && !fs::exists(fim); ++i) usleep(10000);
  EXPECT_TRUE(fs::exists(fim)) << "the viewer ran on to its end";
}

// lp's own words come back: the job id when it took the job, the reason when it took none.
TEST(ShellPrint, WhatLpAnsweredComesBackWithItsVerdict) {
  ProgramasNoPath path;
  struct Caso {
    const char* corpo;
    bool aceito;
    const char* resposta;
  };
  // The answer may come from either stream, error output for the refusal and standard output for
  // the job id, and it lacks the line break that echo adds.
  for (const Caso& c : {Caso{"echo 'lp: Error - No default destination.' >&2; exit 1", false,
                             "lp: Error - No default destination."},
                        Caso{"echo 'request id is Sala-12 (1 file(s))'", true, "request id is Sala-12 (1 file(s))"},
                        Caso{"exit 1", false, ""}}) {
    path.Programa("lp", c.corpo);
    const shell::Result r = shell::Submit({"print", "/tmp/Danfe.pdf", true});
    EXPECT_EQ(r.accepted, c.aceito) << c.corpo;
    EXPECT_EQ(r.answer, c.resposta) << c.corpo;
  }
  fs::remove(path.dir / "lp");
  const shell::Result semLp = shell::Submit({"print", "/tmp/Danfe.pdf", true});
  EXPECT_FALSE(semLp.accepted);
  // A missing lp looks the same as one that failed without a word: not accepted, with an empty
  // answer.
  EXPECT_EQ(semLp.answer, "");
}

// A spreadsheet program that fails hands the file to the next one, then to the opener.
TEST(ShellOpen, ASpreadsheetGoesToTheFirstProgramThatOpensIt) {
  ProgramasNoPath path;
  const fs::path quem = path.dir / "quem";
  // There is no xdg-open in the folder yet, so the first success can come only from gnumeric,
  // which leaves its name in the file.
  path.Programa("localc", "exit 1");
  path.Programa("gnumeric", "echo gnumeric > \"" + quem.string() + "\"");
  EXPECT_TRUE(shell::OpenSpreadsheet("/tmp/grid.xlsx"));
  std::string nome;
  std::ifstream(quem) >> nome;
  EXPECT_EQ(nome, "gnumeric");
  // Now all three programs fail, and only then is the result false.
  path.Programa("gnumeric", "exit 1");
  path.Programa("xdg-open", "exit 3");
  EXPECT_FALSE(shell::OpenSpreadsheet("/tmp/grid.xlsx"));
}
