// The manager-edoc-stand-in program: options, the printed port, answers, and a clean stop.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "EdocTestSupport.h"

// posix_spawn takes the child's environment as an argument, so the test's own is handed on, and
// with it any change made by unsetenv before the spawn.
extern char** environ;

using namespace edoc_test;

namespace {

// One run of the program as a child process. Its output and error streams share one pipe, so
// first_line gets either the port line or the reason for a refusal. A pid above 0 marks a child
// still to be waited for.
struct Program {
  pid_t pid = -1;
  FILE* out = nullptr;

  explicit Program(std::vector<std::string> args) {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    args.insert(args.begin(), MANAGER_EDOC_PROGRAM);
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change between here and the spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn(&pid, MANAGER_EDOC_PROGRAM, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent gives up its write end; while it stayed open, a read would not see end of file
    // after the child's exit.
    close(fds[1]);
    out = fdopen(fds[0], "r");
  }
  std::string first_line() {
    char buf[512] = {};
    return out && std::fgets(buf, sizeof buf, out) ? std::string(buf) : std::string();
  }
  // Sends sig and returns the exit code, or -1 when a signal ended the child. With 0 nothing is
  // sent: it waits for a program that ends by itself. Clearing pid keeps the destructor from
  // signalling a child already reaped.
  int stop_and_wait(int sig = SIGTERM) {
    int status = 0;
    if (sig) kill(pid, sig);
    waitpid(pid, &status, 0);
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  ~Program() {
    // A failed ASSERT leaves the test early with the child still running; this ends it.
    if (pid > 0) stop_and_wait(SIGKILL);
    if (out) std::fclose(out);
  }
};

}  // namespace

TEST(EdocProgram, PrintsItsPortAnswersAndStopsOnTerm) {
  std::string accounts = ::testing::TempDir() + "edoc_accounts.json";
  std::ofstream(accounts) << R"([{"cnpj": "12345678000195", "grupo": "GRUPO1", "usuario": "norva",
                                  "senha": "s&gredo", "delimitador": "|"}])";
  Program p({"--host", "127.0.0.1", "--port", "0", "--accounts", accounts});
  std::string line = p.first_line();
  const std::string prefix = "manager-edoc-stand-in listening on 127.0.0.1:";
  ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
  // Port 0 lets the system choose a free port, so the printed line is where the test learns it.
  // stoi stops at the newline that fgets keeps.
  int port = std::stoi(line.substr(prefix.size()));
  Client c(port, cookie_of(account()));
  EXPECT_NE(c.get("/ManagerAPIWeb/mdfe/status").find("MODOATUAL=Normal"), std::string::npos);
  EXPECT_EQ(p.stop_and_wait(), 0);
}

TEST(EdocProgram, RefusesAnAddressOutsideLoopback) {
  Program p({"--host", "0.0.0.0", "--port", "0"});
  EXPECT_NE(p.first_line().find("loopback only"), std::string::npos);
  EXPECT_EQ(p.stop_and_wait(0), 2);
}

TEST(EdocProgram, WritesTheControlTokenToItsFileAndAnswersControlOnlyWithIt) {
  const std::string accounts = ::testing::TempDir() + "edoc_accounts_token.json";
  std::ofstream(accounts) << R"([{"cnpj": "12345678000195", "grupo": "GRUPO1", "usuario": "norva", "senha": "s&gredo"}])";
  const std::string token_file = ::testing::TempDir() + "edoc_control_token";
  Program p({"--port", "0", "--accounts", accounts, "--control-token-file", token_file});
  std::string line = p.first_line();
  const std::string prefix = "manager-edoc-stand-in listening on 127.0.0.1:";
  ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
  httplib::Client control("127.0.0.1", std::stoi(line.substr(prefix.size())));
  std::string token;
  // The token is read after the port line has arrived, when the program is already up.
  std::ifstream(token_file) >> token;
  EXPECT_EQ(token.size(), 32u);
  auto r = control.Get("/control/requests");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 403);
  r = control.Get("/control/requests", {{"X-Control-Token", token}});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(p.stop_and_wait(), 0);
}

TEST(EdocProgram, RefusesToStartOnBadOptions) {
  const std::string accounts = ::testing::TempDir() + "edoc_accounts_empty.json";
  std::ofstream(accounts) << R"([{"cnpj": "12345678000195", "grupo": "GRUPO1", "usuario": "norva", "senha": ""}])";
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"--account", "12345678000195:GRUPO1:norva"}, "has no password"},
      {{"--accounts", accounts}, "has no password"},
      {{"--port", "99999999999999999999"}, "--port takes a number"},
      {{"--port", "x"}, "--port takes a number"},
      {{"--host", "127.attacker.example"}, "loopback only"},
  };
  // A password in the caller's environment would otherwise be inherited by the child and could
  // upset the case that expects none.
  unsetenv("MANAGER_EDOC_SENHA");
  for (const auto& [args, says] : cases) {
    Program p(args);
    EXPECT_NE(p.first_line().find(says), std::string::npos) << says;
    EXPECT_EQ(p.stop_and_wait(0), 2) << says;
  }
}
