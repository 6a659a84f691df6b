#include "HostRun.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>

#ifdef NORVA_HOST_PROGRAM

namespace {

std::string Saida(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
  pclose(p);
  return out;
}

}  // namespace

std::string RodaHost(const std::filesystem::path& dir, const std::string& script, const std::string& options) {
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
  return Saida("cd '" + dir.string() + "' && '" NORVA_SQL_PROGRAM "' --db data/norva.db < consulta.sql 2>&1");
}

std::filesystem::path PastaTemporaria(const std::string& nome) {
  const auto dir = std::filesystem::temp_directory_path() / (nome + "-" + std::to_string(getpid()));
  // a folder left by an earlier process of the same number would hold its files
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

#endif
