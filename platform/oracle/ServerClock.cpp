#include <cstdlib>
#include <fstream>

#include "Database.h"
#include "DateTime.h"

namespace oracle {

std::shared_ptr<ServerClock> ServerClock::Default() {
  static std::shared_ptr<ServerClock> clock = std::make_shared<ServerClock>();
  return clock;
}

double ServerClock::Now() const {
  std::lock_guard lock(mutex_);
  if (fixed_) return *fixed_;
  return dt::RoundToSecond(dt::WallClockNow() + offset_);
}

void ServerClock::SetOffset(double days) {
  std::lock_guard lock(mutex_);
  offset_ = days;
}

void ServerClock::SetFixed(double days) {
  std::lock_guard lock(mutex_);
  fixed_ = dt::RoundToSecond(days);
}

void ServerClock::Release() {
  std::lock_guard lock(mutex_);
  fixed_.reset();
  offset_ = 0;
}

std::string RolePasswordSetting(const std::string& databasePath) {
  if (const char* env = std::getenv("NORVA_ROLE_PASSWORD"); env && *env) return env;
  if (databasePath.empty() || databasePath == ":memory:") return {};
  const size_t slash = databasePath.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "." : databasePath.substr(0, slash);
  std::ifstream in(dir + "/norva-server.conf");
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("role_password=", 0) == 0) return line.substr(14);
  }
  return {};
}

}  // namespace oracle
