#pragma once
// The module library as the host ERP loads it: dlopen, the three exports, dlclose.
#include <cstdint>
#include <string>

namespace oracle {
class ISession;
}

namespace host {

class ModuleLibrary {
 public:
  static constexpr const char* kFileName = "libnorva_mdfe.so";

  // Loads the library and resolves its exports; throws HostError naming the file and the cause.
  explicit ModuleLibrary(const std::string& path);
  ~ModuleLibrary();
  ModuleLibrary(const ModuleLibrary&) = delete;
  ModuleLibrary& operator=(const ModuleLibrary&) = delete;

  // The database handle is the session the module adopts; the arguments around it are ignored by
  // the module and passed as 0, as the host ERP does.
  void DORude(oracle::ISession* session);
  void Ex_F_MDFe(bool modal);
  void LibExit();
  // The test build's fourth export; throws HostError when the library does not have it.
  void Ex_eDoc_Teste(const std::string& family, const std::string& ids);

  // The library file to load: the named one, else $NORVA_MODULE, else the build's module beside
  // this program. Throws HostError when none exists.
  static std::string Locate(const std::string& named, const std::string& programPath);

 private:
  using DORudeProc = void (*)(intptr_t, void*, intptr_t);
  using Ex_F_MDFeProc = void (*)(intptr_t, bool);
  using LibExitProc = void (*)();
  using Ex_eDoc_TesteProc = void (*)(const char*, const char*);

  void* Resolve(const char* symbol);

  std::string path_;
  void* handle_ = nullptr;
  DORudeProc dorude_ = nullptr;
  Ex_F_MDFeProc exFMDFe_ = nullptr;
  LibExitProc libExit_ = nullptr;
};

}  // namespace host
