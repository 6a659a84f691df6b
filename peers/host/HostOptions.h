#pragma once
// Command line of norva-host.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace host {

// A failure the host reports as one line on standard error before it exits non-zero.
class HostError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct HostOptions {
  static constexpr const char* kDefaultDatabase = "data/norva.db";
  static constexpr const char* kDefaultMaster = "data/norva-master.db";
  // The installation's settings: its line "db=URI" names a server database in place of the default
  // file; for a server database its other lines are the installation's (the role password ...).
  static constexpr const char* kSettingsFolder = "data";

  std::string database = kDefaultDatabase;
  bool databaseGiven = false;       // --db was named; only the default file is created when absent
  // the settings' "db=" line named it: an empty server database gets the demo rows, as a new
  // default file does
  bool databaseFromSettings = false;
  int language = 1;                 // 1 Portuguese, 2 Spanish, 3 English
  int company = 1;
  bool modal = true;                // --modeless clears it
  double serverClockOffsetHours = 0;
  bool headless = false;
  std::string script;               // --script FILE (headless only)
  std::string module;               // --module FILE; empty: NORVA_MODULE or beside the program
  std::string edocFamily;           // --edoc FAMILY[:IDS]: the test build opens the manager instead
  std::string edocIds;
  // --master FILE: the master database, attached as the database link MASTER. Without it the
  // default demo database gets the demo's master database kDefaultMaster; a named database none.
  std::string master;
  bool masterGiven = false;
  bool help = false;
};

// Throws HostError with a message naming the faulty option.
HostOptions ParseHostOptions(const std::vector<std::string>& args);

// Without --db, the database the installation's settings name (their "db=" line), if any. The
// master database file of the demo belongs to the default file only (a server database's demo gets
// its master on the server). Throws HostError when --master names a file for a server database.
void ApplyInstallationSettings(HostOptions& options);

const char* HostUsage();

}  // namespace host
