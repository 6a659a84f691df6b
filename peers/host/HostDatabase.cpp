#include "HostDatabase.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "DemoData.h"
#include "HostOptions.h"

namespace host {

namespace fs = std::filesystem;

namespace {

// Builds a database file with the schemas and the scripts' rows.
void CreateDemoFile(const std::string& path, const std::vector<DemoScript>& scripts) {
  const fs::path target(path);
  if (target.has_parent_path()) fs::create_directories(target.parent_path());
  // Built beside the target and moved in place once complete, so a failed run leaves no half file.
  const fs::path draft = target.string() + ".new";
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(draft.string() + suffix);
  try {
    {
      auto session = oracle::OpenSession(draft.string());
      LoadDemoData(*session, scripts);
      session->Close();
    }
    // A journal the closed session left belongs to the file and moves with it.
    for (const char* suffix : {"-wal", "-shm"})
      if (fs::exists(draft.string() + suffix)) fs::rename(draft.string() + suffix, target.string() + suffix);
    fs::rename(draft, target);
  } catch (...) {
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(draft.string() + suffix);
    throw;
  }
}

std::unique_ptr<oracle::Session> CreateDemoDatabase(const std::string& path, const std::string& master) {
  CreateDemoFile(path, DemoScripts());
  oracle::OpenOptions open;
  open.createSchema = false;
  open.masterPath = master;
  return oracle::OpenSession(path, open);
}

// The database file as it is, nothing written to it; throws HostError when the file is no NORVA
// database.
std::unique_ptr<oracle::Session> OpenAsItIs(const std::string& path, const std::string& master = {}) {
  oracle::OpenOptions asItIs;
  asItIs.createSchema = false;
  asItIs.masterPath = master;
  std::unique_ptr<oracle::Session> session;
  try {
    session = oracle::OpenSession(path, asItIs);
  } catch (const oracle::Error& e) {
    if (e.Code() == 1578) throw HostError("database " + path + " is damaged: " + e.what());
    throw HostError("database " + path + " is not a NORVA database: " + e.what());
  } catch (const std::exception& e) {
    throw HostError("database " + path + " is not a NORVA database: " + e.what());
  }
  if (session->SchemaVersion() <= 0)
    throw HostError("database " + path + " is not a NORVA database: it holds no NORVA schema");
  return session;
}

// The master database the options name, made with the demo's master rows when it is the default
// one and absent; "" when there is none. A named file must exist and be a NORVA database.
std::string MasterDatabase(const HostOptions& options) {
  const std::string& path = options.master;
  if (path.empty()) return path;
  std::error_code ec;
  if (!fs::exists(path, ec)) {
    if (options.masterGiven) throw HostError("master database file not found: " + path);
    try {
      CreateDemoFile(path, MasterDemoScripts());
    } catch (const HostError&) {
      throw;
    } catch (const std::exception& e) {
      throw HostError("cannot create the master database " + path + ": " + e.what());
    }
    return path;
  }
  if (!fs::is_regular_file(path, ec)) throw HostError("master database " + path + " is not a file");
  OpenAsItIs(path);
  return path;
}

// Whether the table holds no row: a database the demo's rows are still to go into.
bool HoldsNoRow(oracle::ISession& session, const char* table) {
  auto rows = session.Execute(std::string("SELECT COUNT(*) FROM ") + table);
  return rows->Next() && rows->Get(0).integer == 0;
}

// The demo's master database on the server: the database beside the demo's one, named after it
// with "_master", made with the schemas and the master's demo rows while it holds no order, then
// linked as MASTER (the link stays in the database for every session).
void LinkServerMaster(oracle::Session& session, const std::string& uri) {
  try {
    const std::string master = oracle::ServerDatabaseBeside(uri, "_master");
    {
      auto m = oracle::OpenSession(master);
      if (HoldsNoRow(*m, "NORVA_VEN.PEDIDO")) LoadDemoData(*m, MasterDemoScripts());
      m->Close();
    }
    session.AttachLink("MASTER", master);
  } catch (const std::exception& e) {
    throw HostError(std::string("cannot make the master database on the server: ") + e.what());
  }
}

// A server database (a libpq URI): opened as it is; one with no NORVA schema gets it made, an older
// one is upgraded. The one the installation's settings name gets the demo rows and the demo's
// master database while it holds no company (so a start whose demo load failed loads them at the
// next start). The URI is never printed: the messages name the server database only.
std::unique_ptr<oracle::Session> OpenServerDatabase(const HostOptions& options) {
  const std::string& uri = options.database;
  oracle::SetServerSettingsFolder(HostOptions::kSettingsFolder);
  oracle::OpenOptions asItIs;
  asItIs.createSchema = false;
  std::unique_ptr<oracle::Session> session;
  try {
    session = oracle::OpenSession(uri, asItIs);
  } catch (const std::exception& e) {
    throw HostError(std::string("cannot open the server database: ") + e.what());
  }
  const int version = session->SchemaVersion();
  if (version > CurrentSchemaVersion())
    throw HostError("the server database has schema version " + std::to_string(version) + ", newer than the " +
                    std::to_string(CurrentSchemaVersion()) + " of this program");
  if (version < CurrentSchemaVersion()) {
    session.reset();
    try {
      session = oracle::OpenSession(uri);  // makes or upgrades the schemas, one station at a time
    } catch (const std::exception& e) {
      throw HostError(std::string("cannot make the schemas of the server database: ") + e.what());
    }
  }
  if (options.databaseFromSettings && HoldsNoRow(*session, "NORVA_FIS.EMPRESA")) {
    LinkServerMaster(*session, uri);
    LoadDemoData(*session);
  }
  return session;
}

}  // namespace

void WaitForWrites(const std::string& path, std::ostream& say) {
  // A server's readers and writers take row locks only: nothing to wait for.
  if (oracle::IsServerUri(path)) return;
  oracle::OpenOptions probe;
  probe.createSchema = false;
  probe.busyTimeoutMs = 500;  // the first wait is short, so that the line comes at once
  auto session = oracle::OpenSession(path, probe);
  for (bool told = false;;) {
    try {
      session->StartTransaction();
      session->Rollback();
      return;
    } catch (const oracle::Error& e) {
      if (e.Code() != 54) throw;
    }
    if (!told)
      say << "norva-host: waiting for the database " << path
          << ": another session holds changes it has not committed; the start goes on when it commits or rolls back"
          << std::endl;
    told = true;
  }
}

int CurrentSchemaVersion() { return oracle::BuiltSchemaVersion(); }

std::unique_ptr<oracle::Session> OpenHostDatabase(const HostOptions& options) {
  const std::string& path = options.database;
  if (oracle::IsServerUri(path)) return OpenServerDatabase(options);
  std::error_code ec;
  const bool present = fs::exists(path, ec);
  if (!present && (options.databaseGiven || options.databaseFromSettings)) throw HostError("database file not found: " + path);
  const std::string master = MasterDatabase(options);
  if (!present) {
    try {
      return CreateDemoDatabase(path, master);
    } catch (const HostError&) {
      throw;
    } catch (const std::exception& e) {
      throw HostError("cannot create the database " + path + ": " + e.what());
    }
  }
  if (!fs::is_regular_file(path, ec)) throw HostError("database " + path + " is not a file");
  if (access(path.c_str(), R_OK | W_OK) != 0)
    throw HostError("cannot open the database file " + path + ": " + std::strerror(errno));

  // An older schema is what the versions are for: the file is upgraded as it opens. A newer one
  // belongs to a later program and is left as it is.
  // The file is opened once; only an upgrade opens it again, to write the new steps.
  std::unique_ptr<oracle::Session> session = OpenAsItIs(path, master);
  const int version = session->SchemaVersion();
  if (version > CurrentSchemaVersion())
    throw HostError("database " + path + " has schema version " + std::to_string(version) + ", newer than the " +
                    std::to_string(CurrentSchemaVersion()) + " of this program");
  if (version == CurrentSchemaVersion()) return session;
  session.reset();
  try {
    oracle::OpenOptions upgrade;
    upgrade.masterPath = master;
    session = oracle::OpenSession(path, upgrade);
  } catch (const std::exception& e) {
    throw HostError("cannot upgrade the database " + path + ": " + e.what());
  }
  return session;
}

}  // namespace host
