#include "LibreOffice.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "Shell.h"
#include "rtl/Exception.h"

namespace shell {

namespace {

namespace fs = std::filesystem;

// Macros of the documents never run in the profile made for a conversion.
const char* const kPerfil = R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="MacroSecurityLevel" oor:op="fuse"><value>3</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="DisableMacrosExecution" oor:op="fuse"><value>true</value></prop></item>
</oor:items>
)";

// The profile folder of one run; removed with everything in it when the run ends.
class Perfil {
 public:
  Perfil() {
    std::string modelo = TemporaryFolder() + "norva-libreoffice-XXXXXX";
    if (!mkdtemp(modelo.data())) throw EInOutError("Não foi possível criar a pasta temporária do LibreOffice");
    pasta_ = modelo;
    fs::create_directories(pasta_ / "user");
    std::ofstream(pasta_ / "user" / "registrymodifications.xcu") << kPerfil;
  }
  ~Perfil() {
    std::error_code ec;
    fs::remove_all(pasta_, ec);
  }
  Perfil(const Perfil&) = delete;
  Perfil& operator=(const Perfil&) = delete;
  std::string Url() const { return "file://" + pasta_.string(); }

 private:
  fs::path pasta_;
};

// Runs argv in a process group of its own, its output discarded; false when it outlived the
// time-out (the group is killed then).
bool RodaComLimite(const std::vector<std::string>& args, int segundos) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t filho = fork();
  if (filho < 0) throw EInOutError("Não foi possível iniciar o LibreOffice");
  if (filho == 0) {
    setpgid(0, 0);
    const int nulo = open("/dev/null", O_RDWR);
    if (nulo >= 0) {
      dup2(nulo, 0);
      dup2(nulo, 1);
      dup2(nulo, 2);
    }
    execv(argv[0], argv.data());
    _exit(127);
  }
  setpgid(filho, filho);
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(segundos);
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(filho, &status, WNOHANG);
    if (r == filho || (r < 0 && errno != EINTR)) break;
    if (std::chrono::steady_clock::now() >= limite) {
      kill(-filho, SIGKILL);
      while (waitpid(filho, &status, 0) < 0 && errno == EINTR) {
      }
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // what the program left running in its group goes with it
  kill(-filho, SIGKILL);
  return true;
}

}  // namespace

std::string LibreOfficeProgram() {
  std::string p = FindOnPath("soffice");
  return p.empty() ? FindOnPath("libreoffice") : p;
}

int LibreOfficeTimeout() {
  if (const char* env = std::getenv("NORVA_LIBREOFFICE_TIMEOUT"); env && *env) {
    char* fim = nullptr;
    const long v = std::strtol(env, &fim, 10);
    if (*fim == '\0' && v > 0 && v <= 86400) return static_cast<int>(v);
  }
  return 120;
}

std::vector<std::string> ConvertWithLibreOffice(const std::vector<std::string>& files, const std::string& format,
                                                const std::string& folder) {
  if (files.empty()) return {};
  std::string programa = LibreOfficeProgram();
  if (programa.empty()) throw EInOutError("O LibreOffice não está instalado");
  // the launcher script ends in the launcher program beside it (which restarts the office once
  // a new profile is set up); run that one, with no shell at all
  std::error_code ec;
  const fs::path real = fs::canonical(programa, ec);
  if (!ec && fs::exists(real.parent_path() / "oosplash")) programa = (real.parent_path() / "oosplash").string();
  Perfil perfil;
  std::vector<std::string> args = {programa,     "-env:UserInstallation=" + perfil.Url(),
                                   "--headless", "--invisible", "--norestore", "--nologo", "--nodefault",
                                   "--nolockcheck", "--convert-to", format, "--outdir", folder};
  std::vector<std::string> saidas;
  const std::string extensao = format.substr(0, format.find(':'));
  for (const std::string& f : files) {
    args.push_back(f);
    saidas.push_back((fs::path(folder) / fs::path(f).stem()).string() + "." + extensao);
    fs::remove(saidas.back(), ec);
  }
  const int limite = LibreOfficeTimeout();
  if (!RodaComLimite(args, limite))
    throw EInOutError("O LibreOffice não concluiu a conversão em " + std::to_string(limite) + " segundos");
  for (size_t i = 0; i < saidas.size(); ++i)
    if (!fs::exists(saidas[i]))
      throw EInOutError("O LibreOffice não gerou o arquivo " + saidas[i] + " a partir de " + files[i]);
  return saidas;
}

}  // namespace shell
