#pragma once
// Opening the embedded server: one session over one SQLite database file (or ":memory:").
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Session.h"

namespace oracle {

// The server's clock, behind SYSDATE. It is not the workstation clock: the host and tests can
// shift it by an offset or stop it at a fixed time. Times are days since 1899-12-30.
class ServerClock {
 public:
  static std::shared_ptr<ServerClock> Default();  // the clock every session uses unless told otherwise

  double Now() const;             // local wall time + offset, or the fixed time
  void SetOffset(double days);    // e.g. +3.0 / 24 for three hours ahead
  void SetFixed(double days);     // stops the clock at this instant
  void Release();                 // back to the running wall clock, offset 0

 private:
  mutable std::mutex mutex_;
  double offset_ = 0;
  std::optional<double> fixed_;
};

struct OpenOptions {
  std::string user = "NORVA";             // the Oracle user, as `USER` gives it
  std::shared_ptr<ServerClock> clock;     // null: ServerClock::Default()
  // The password `SET ROLE NORVA_USER IDENTIFIED BY ...` is checked against. When not given here
  // it is read from the installation's settings (see RolePasswordSetting).
  std::optional<std::string> rolePassword;
  std::string masterPath;                 // attached as the database link MASTER when not empty
  int busyTimeoutMs = 10000;
  bool createSchema = true;               // create or upgrade the NORVA schemas on open (false: as it is)
  // SESSIONTIMEZONE, as Oracle prints it ("-03:00"); empty: the workstation's offset from UTC.
  // ALTER SESSION SET TIME_ZONE = '...' changes it too.
  std::string sessionTimeZone;
  bool settingsLinks = true;  // attach the database links of the installation's settings
};

// How a session opens a database it links, for that database to get its schemas: as the session's
// user and clock, with no role password and no links of its own.
inline OpenOptions LinkedDatabaseOptions(const std::string& user, std::shared_ptr<ServerClock> clock) {
  OpenOptions options;
  options.user = user;
  options.clock = std::move(clock);
  options.rolePassword = "";
  options.settingsLinks = false;
  return options;
}

// The folder whose "norva-server.conf" holds the installation's settings when its database is on a
// server (a URI has no folder of its own): the program that opens the server database sets it
// (norva-host: its data folder). Empty, the default: a server database has no settings file.
void SetServerSettingsFolder(const std::string& folder);
std::string ServerSettingsFolder();

// The installation's role password: the environment variable NORVA_ROLE_PASSWORD, else the line
// "role_password=..." of "norva-server.conf" in the folder of the database file. Empty when unset.
std::string RolePasswordSetting(const std::string& databasePath);

// The database links of the installation: each line "dblink.NAME=FILE" of "norva-server.conf" in
// the folder of the database file (a relative FILE is taken from that folder). A session attaches
// them when it opens; a link neither there nor attached is ORA-02019.
std::vector<std::pair<std::string, std::string>> DatabaseLinkSettings(const std::string& databasePath);

// The data sources of the installation: each line "datasource.NAME=FILE" of the same settings
// (a relative FILE is taken from that folder): databases of other programs that a connection
// reaches by name.
std::vector<std::pair<std::string, std::string>> DataSourceSettings(const std::string& databasePath);

// A server session. Everything of ISession, plus what the host program and tests need.
class Session : public ISession {
 public:
  virtual ServerClock& Clock() = 0;
  virtual const std::string& Path() const = 0;
  virtual int SchemaVersion() const = 0;  // version of the NORVA schemas in this database
  // Attaches another database file as the database link `name` (MASTER): `table@MASTER` and
  // `seq.NEXTVAL@MASTER` then reach it. Its schemas are created when new.
  virtual void AttachLink(const std::string& name, const std::string& path) = 0;
  // Receives every statement as run (texts of SET ROLE are redacted). Empty function: no trace.
  virtual void SetTrace(std::function<void(const std::string&)> trace) = 0;
  virtual void Close() = 0;  // Connected() is false afterwards
};

// Splits a script into statements: ";" ends a statement (outside literals, comments and
// PL/SQL blocks), a line holding only "/" ends a block.
std::vector<std::string> SplitScript(std::string_view script);
// Whether a statement's significant tokens start a PL/SQL block (BEGIN, DECLARE, CREATE PROCEDURE ...).
struct Token;
bool StartsBlock(const std::vector<Token>& significant);

// The version of the NORVA schemas this build creates (the sum of the schema files' last steps),
// known without opening a database.
int BuiltSchemaVersion();
// The schema files this build applies, each one's name and text, as one string: what a database
// built from them and kept for later is named by.
std::string BuiltSchemaIdentity();

// Whether a database name is a PostgreSQL server's connection URI ("postgresql://...").
bool IsServerUri(const std::string& path);
// A session on the server database named by a libpq URI (never holding a password: the password
// file or peer authentication gives it); on an empty database the NORVA schemas are made.
std::unique_ptr<Session> OpenServerSession(const std::string& uri, const OpenOptions& options = {});

// The URI of the database beside the one of `uri` on the same server, named after it with
// `suffix` ("norva" + "_master"), made empty when the server has none of that name (the server's
// message in the Error when it cannot be made): the database a link of the demo reaches.
std::string ServerDatabaseBeside(const std::string& uri, const std::string& suffix);

// Opens (and on a new file creates) a database, or the server database of a connection URI.
// Throws Error on failure.
std::unique_ptr<Session> OpenSession(const std::string& path, const OpenOptions& options = {});

// A session on another program's SQLite file, in auto-commit mode: statements run as written
// (no dialect), parameters ":NAME" bound by name, dates written as "YYYY-MM-DD HH:MM:SS" texts;
// `name` leads its error texts. A file that does not exist is not created.
std::unique_ptr<ISession> OpenPlainSession(const std::string& name, const std::string& file);

}  // namespace oracle
