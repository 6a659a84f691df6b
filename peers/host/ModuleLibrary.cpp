#include "ModuleLibrary.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "HostOptions.h"

namespace host {

namespace fs = std::filesystem;

namespace {
// Under AddressSanitizer the module stays mapped after dlclose, so that the leak check at exit still
// sees what its globals hold (the data of an unloaded library would all count as leaked).
#if defined(__SANITIZE_ADDRESS__)
constexpr int kKeepMapped = RTLD_NODELETE;
#else
constexpr int kKeepMapped = 0;
#endif
}  // namespace

ModuleLibrary::ModuleLibrary(const std::string& path) : path_(path) {
  // Functions bind on their first call: the module links with --no-undefined, so every symbol it
  // calls is known to exist, and binding all of them (and its libraries') at load was most of the
  // load's time.
  handle_ = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL | kKeepMapped);
  if (!handle_) {
    const char* why = dlerror();
    throw HostError("cannot load the module library " + path + ": " + (why ? why : "unknown error"));
  }
  try {
    dorude_ = reinterpret_cast<DORudeProc>(Resolve("DORude"));
    exFMDFe_ = reinterpret_cast<Ex_F_MDFeProc>(Resolve("Ex_F_MDFe"));
    libExit_ = reinterpret_cast<LibExitProc>(Resolve("LibExit"));
  } catch (...) {
    dlclose(handle_);
    throw;
  }
}

ModuleLibrary::~ModuleLibrary() {
  if (handle_) dlclose(handle_);
}

void* ModuleLibrary::Resolve(const char* symbol) {
  dlerror();
  void* p = dlsym(handle_, symbol);
  if (!p) throw HostError("the module library " + path_ + " does not export " + symbol);
  return p;
}

void ModuleLibrary::DORude(oracle::ISession* session) { dorude_(0, session, 0); }

void ModuleLibrary::Ex_F_MDFe(bool modal) { exFMDFe_(0, modal); }

void ModuleLibrary::LibExit() { libExit_(); }

void ModuleLibrary::Ex_eDoc_Teste(const std::string& family, const std::string& ids) {
  dlerror();
  auto entry = reinterpret_cast<Ex_eDoc_TesteProc>(dlsym(handle_, "Ex_eDoc_Teste"));
  if (!entry)
    throw HostError("--edoc needs the test build of the module (libnorva_mdfe_teste.so); " + path_ +
                    " does not export Ex_eDoc_Teste");
  entry(family.c_str(), ids.c_str());
}

std::string ModuleLibrary::Locate(const std::string& named, const std::string& programPath) {
  if (!named.empty()) {
    if (!fs::exists(named)) throw HostError("module library not found: " + named);
    return named;
  }
  if (const char* env = std::getenv("NORVA_MODULE"); env && *env) {
    if (!fs::exists(env)) throw HostError("module library not found: " + std::string(env) + " (NORVA_MODULE)");
    return env;
  }
  std::error_code ec;
  fs::path self = fs::canonical(programPath, ec);
  if (ec) self = fs::absolute(programPath);
  const fs::path dir = self.parent_path();
  // Installed beside the program, or in the build tree: build/peers/host/norva-host and build/host/.
  const std::vector<fs::path> candidates = {dir / kFileName, dir / ".." / ".." / "host" / kFileName};
  for (const fs::path& c : candidates)
    if (fs::exists(c)) return fs::weakly_canonical(c).string();
  throw HostError(std::string("module library ") + kFileName + " not found beside " + dir.string() +
                  " (build it, or name it with --module FILE or NORVA_MODULE)");
}

}  // namespace host
