/*
 * Runs norva-host and norva-sql as child processes inside a test's own folder and hands back what
 * they print, errors included. A test first makes the folder with PastaTemporaria, then runs
 * scripts and queries in it, and removes it itself. RodaHost and RodaSql both ask BancoDoHost for
 * the database, which is how a query sees what an earlier script stored.
 */
#include "HostRun.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "tests/support/ServerDatabase.h"

#ifdef NORVA_HOST_PROGRAM

namespace {

// The exit status is dropped, so callers can judge a run only by its text.
std::string Saida(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
  pclose(p);
  return out;
}

}  // namespace

// On a server, the first call creates the database and writes its address as "db=..." to the conf
// file; later calls read that line back. Without it each call would make another fresh database
// and lose the earlier run's rows.
std::string BancoDoHost(const std::filesystem::path& dir) {
  if (oracle::test::ServerUnderTest().empty()) return (dir / "data" / "norva.db").string();
  const auto conf = dir / "data" / "norva-server.conf";
  std::string linha;
  if (std::ifstream in(conf); std::getline(in, linha) && linha.rfind("db=", 0) == 0) return linha.substr(3);
  const std::string uri = oracle::test::FreshServerDatabase(NORVA_TEST_DEMO_DIR);
  std::filesystem::create_directories(dir / "data");
  std::ofstream(conf) << "db=" << uri << "\n";
  return uri;
}

std::string RodaHost(const std::filesystem::path& dir, const std::string& script, const std::string& options) {
  // Called for its side effect: the conf file has to exist before the host starts.
  BancoDoHost(dir);
  // The unnamed stream closes at the end of this statement, so the script is fully written before
  // the host reads it.
  std::ofstream(dir / "roteiro.txt") << script;
  return Saida("cd '" + dir.string() + "' && '" NORVA_HOST_PROGRAM "' --module '" NORVA_MODULE_LIBRARY
               "' --company 1 " + options + " --headless --script roteiro.txt 2>&1");
}

#ifdef NORVA_MODULE_TESTE
std::string RodaGerenciador(const std::filesystem::path& dir, const std::string& familia, const std::string& script) {
  return RodaHost(dir, script, "--module '" NORVA_MODULE_TESTE "' --edoc '" + familia + "'");
}
#endif

std::string RodaSql(const std::filesystem::path& dir, const std::string& sql) {
  std::ofstream(dir / "consulta.sql") << sql;
  return Saida("cd '" + dir.string() + "' && '" NORVA_SQL_PROGRAM "' --db '" + BancoDoHost(dir) + "' < consulta.sql 2>&1");
}

std::filesystem::path PastaTemporaria(const std::string& nome) {
  // The process number keeps test programs running at once apart; the same name used twice in one
  // process gives the same folder, emptied.
  const auto dir = std::filesystem::temp_directory_path() / (nome + "-" + std::to_string(getpid()));
  // a folder left by an earlier process of the same number would hold its files
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

#endif
