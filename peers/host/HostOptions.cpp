/*
 * Turns the program's arguments into a HostOptions, then settles what they left open.
 * ParseHostOptions goes through the arguments once and throws HostError at the first bad one; the
 * checks that involve two options wait for the end of the loop, so the options can come in either
 * order. ApplyInstallationSettings has to run on that result, since the databaseGiven and
 * masterGiven flags tell it whether the settings file or a default may still choose.
 */
#include "HostOptions.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <system_error>

#include "oracle/Database.h"

namespace host {

namespace {

// The whole text has to be the number: "3x", " 3", "+3" and the empty text give nullopt, and so
// does a value too large for T. As an int, "3.1" stops at the dot and is refused.
template <typename T>
std::optional<T> ParseNumber(const std::string& text) {
  T value{};
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
  return value;
}

}  // namespace

const char* HostUsage() {
  return "usage: norva-host [--db FILE|postgresql://...] [--language 1|2|3] [--company N] [--modeless]\n"
         "                  [--server-clock-offset HOURS] [--headless --script FILE] [--module FILE]\n"
         "                  [--edoc FAMILY[:ID,ID...]]   (test build of the module only)\n"
         "                  [--master FILE]\n";
}

HostOptions ParseHostOptions(const std::vector<std::string>& args) {
  HostOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves i onto the value, so that the loop does not read it as an option next; the messages
    // below can then quote it as args[i], while `a` still names the option.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw HostError("option " + a + " needs a value");
      return args[++i];
    };
    if (a == "--db") {
      o.database = value();
      o.databaseGiven = true;
      if (o.database.empty()) throw HostError("option --db needs a file name or a postgresql:// URI");
    } else if (a == "--language") {
      auto n = ParseNumber<int>(value());
      if (!n || *n < 1 || *n > 3) throw HostError("option --language takes 1, 2 or 3, not '" + args[i] + "'");
      o.language = *n;
    } else if (a == "--company") {
      auto n = ParseNumber<int>(value());
      if (!n || *n < 1) throw HostError("option --company takes a company code, not '" + args[i] + "'");
      o.company = *n;
    } else if (a == "--modeless") {
      o.modal = false;
    } else if (a == "--server-clock-offset") {
      // from_chars also reads "inf" and "nan" as doubles, hence the finite test; a refused number
      // is reset to share the error of unreadable text.
      auto h = ParseNumber<double>(value());
      // hours a clock can be set to: a finite number, within a century either way
      if (h && !(std::isfinite(*h) && std::fabs(*h) <= 876000.0)) h.reset();
      if (!h) throw HostError("option --server-clock-offset takes hours such as 3.1, not '" + args[i] + "'");
      o.serverClockOffsetHours = *h;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--script") {
      o.script = value();
    } else if (a == "--module") {
      o.module = value();
    } else if (a == "--edoc") {
      const std::string& v = value();
      // "nfe:12,13" gives the family "nfe" and the ids "12,13". Without a colon the family is the
      // whole text and the ids are empty; ":12" has no family and is refused.
      const size_t colon = v.find(':');
      o.edocFamily = v.substr(0, colon);
      o.edocIds = colon == std::string::npos ? "" : v.substr(colon + 1);
      if (o.edocFamily.empty()) throw HostError("option --edoc takes a family such as nfe:12,13, not '" + v + "'");
    } else if (a == "--master") {
      o.master = value();
      o.masterGiven = true;
      if (o.master.empty()) throw HostError("option --master needs a file name");
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else {
      throw HostError("unknown option '" + a + "'");
    }
  }
  // Help comes before the checks on pairs, so "--help --headless" is not refused for its missing
  // script.
  if (o.help) return o;
  if (o.headless && o.script.empty()) throw HostError("--headless needs --script FILE");
  if (!o.headless && !o.script.empty()) throw HostError("--script runs only with --headless");
  return o;
}

void ApplyInstallationSettings(HostOptions& o) {
  if (!o.databaseGiven) {
    std::ifstream in(std::string(HostOptions::kSettingsFolder) + "/norva-server.conf");
    // The loop does not stop at a match, so the last "db=" line with a value wins. A file that
    // cannot be opened gives no lines and leaves the default.
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.rfind("db=", 0) != 0 || line.size() == 3) continue;
      o.database = line.substr(3);
      o.databaseFromSettings = true;
    }
  }
  const bool server = oracle::IsServerUri(o.database);
  if (server && o.masterGiven)
    throw HostError("option --master attaches a database file, which a server database cannot link");
  // Tested after the settings are read: a "db=" line found there leaves the master empty, just as
  // --db does.
  if (!o.masterGiven && !o.databaseGiven && !o.databaseFromSettings) o.master = HostOptions::kDefaultMaster;
}

}  // namespace host
