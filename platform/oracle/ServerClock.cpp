/*
 * Supplies the server's date and time, which can be shifted or frozen, and reads the
 * installation's settings from norva-server.conf. The settings functions first turn a database
 * path into a folder, then read the file afresh on each call, so edits show without a restart. The
 * clock's state and the program-set folder are each guarded by a mutex of their own.
 */
#include <cstdlib>
#include <fstream>
#include <mutex>

#include "Database.h"
#include "DateTime.h"

namespace oracle {

std::shared_ptr<ServerClock> ServerClock::Default() {
  static std::shared_ptr<ServerClock> clock = std::make_shared<ServerClock>();
  return clock;
}

double ServerClock::Now() const {
  std::lock_guard lock(mutex_);
  // A fixed time wins over the offset, which is kept meanwhile but has no effect until Release,
  // and that clears it too.
  if (fixed_) return *fixed_;
  return dt::RoundToSecond(dt::WallClockNow() + offset_);
}

void ServerClock::SetOffset(double days) {
  std::lock_guard lock(mutex_);
  // In days, so 0.5 puts the clock twelve hours ahead.
  offset_ = days;
}

void ServerClock::SetFixed(double days) {
  std::lock_guard lock(mutex_);
  // Rounded once here, so that Now gives whole seconds in either mode.
  fixed_ = dt::RoundToSecond(days);
}

void ServerClock::Release() {
  std::lock_guard lock(mutex_);
  fixed_.reset();
  offset_ = 0;
}

namespace {

std::mutex serverSettingsMutex;
std::string serverSettingsFolder;

// The folder of the database file, empty for an in-memory database; for a server database (or a
// session that names none) the folder the program set for it.
std::string SettingsFolder(const std::string& databasePath) {
  if (databasePath.empty() || IsServerUri(databasePath)) {
    std::lock_guard lock(serverSettingsMutex);
    return serverSettingsFolder;
  }
  if (databasePath == ":memory:") return {};
  // "/data/norva.db" gives "/data"; a bare "norva.db" gives ".", the working directory.
  const size_t slash = databasePath.find_last_of('/');
  return slash == std::string::npos ? "." : databasePath.substr(0, slash);
}

// The lines of "norva-server.conf" beside the database, without line ends.
std::vector<std::string> SettingLines(const std::string& folder) {
  std::vector<std::string> lines;
  // An in-memory database has no folder, and so no settings. A file that cannot be opened likewise
  // gives no lines.
  if (folder.empty()) return lines;
  std::ifstream in(folder + "/norva-server.conf");
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

void SetServerSettingsFolder(const std::string& folder) {
  std::lock_guard lock(serverSettingsMutex);
  serverSettingsFolder = folder;
}

std::string ServerSettingsFolder() {
  std::lock_guard lock(serverSettingsMutex);
  return serverSettingsFolder;
}

std::string RolePasswordSetting(const std::string& databasePath) {
  // A non-empty environment variable overrides the file; otherwise the first matching line counts,
  // and an empty result means none was set.
  if (const char* env = std::getenv("NORVA_ROLE_PASSWORD"); env && *env) return env;
  for (const auto& line : SettingLines(SettingsFolder(databasePath)))
    if (line.rfind("role_password=", 0) == 0) return line.substr(14);
  return {};
}

namespace {

// The lines "PREFIX.NAME=FILE" of the settings beside the database, a relative FILE taken from
// that folder.
std::vector<std::pair<std::string, std::string>> NamedFileSettings(const std::string& databasePath,
                                                                   const std::string& prefix) {
  std::vector<std::pair<std::string, std::string>> named;
  const std::string folder = SettingsFolder(databasePath);
  const size_t n = prefix.size();
  for (const auto& line : SettingLines(folder)) {
    const size_t eq = line.find('=');
    // Skips lines with an empty name or an empty file, so file[0] below always exists.
    if (line.rfind(prefix, 0) != 0 || eq == std::string::npos || eq == n || eq + 1 == line.size()) continue;
    std::string file = line.substr(eq + 1);
    if (file[0] != '/') file = folder + "/" + file;
    // With folder "/data", "dblink.MASTER=other.db" has n = 7 and eq = 13, giving "MASTER" and
    // "/data/other.db". Repeated names are all kept, in file order.
    named.emplace_back(line.substr(n, eq - n), file);
  }
  return named;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> DatabaseLinkSettings(const std::string& databasePath) {
  return NamedFileSettings(databasePath, "dblink.");
}

std::vector<std::pair<std::string, std::string>> DataSourceSettings(const std::string& databasePath) {
  return NamedFileSettings(databasePath, "datasource.");
}

}  // namespace oracle
