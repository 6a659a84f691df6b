/*
 * Resolves data source names to database files and opens plain sessions on them. Registrations
 * live in one process-wide map, keyed by upper-cased name and guarded by one mutex; a name not
 * found there is looked up in the installation's settings.
 */
#include "DataSources.h"

#include <map>
#include <mutex>

#include "oracle/Database.h"
#include "rtl/SysUtils.h"

namespace db {

namespace {

std::mutex& RegistryMutex() {
  static std::mutex m;
  return m;
}

std::map<std::string, std::string>& Registered() {
  static std::map<std::string, std::string> names;  // upper-cased name -> file
  return names;
}

}  // namespace

void RegisterDataSource(const std::string& name, const std::string& file) {
  std::lock_guard lock(RegistryMutex());
  // Registering a name again, in any letter case, replaces its file.
  Registered()[UpperCase(name)] = file;
}

void UnregisterDataSource(const std::string& name) {
  std::lock_guard lock(RegistryMutex());
  Registered().erase(UpperCase(name));
}

std::optional<std::string> DataSourceFile(const std::string& name, const std::string& installationDatabase) {
  {
    // The inner block frees the mutex before the settings are read, so other threads can register
    // meanwhile.
    std::lock_guard lock(RegistryMutex());
    auto it = Registered().find(UpperCase(name));
    if (it != Registered().end()) return it->second;
  }
  for (const auto& [nome, file] : oracle::DataSourceSettings(installationDatabase))
    if (SameText(nome, name)) return file;
  return std::nullopt;
}

std::unique_ptr<oracle::ISession> OpenDataSource(const std::string& name, const std::string& file) {
  return oracle::OpenPlainSession(name, file);
}

}  // namespace db
