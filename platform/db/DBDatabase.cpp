/*
 * Keeps the live databases in one registry and gives each a session, either adopted or opened on
 * first use. Session() opens on demand, and the statements and StartTransaction go through it,
 * while Commit and Rollback need a handle already there. handle_ is the session in use; own_ is
 * set only for one opened here and decides whether detaching ends it. Open datasets register in
 * dataSets_ so that they can be closed before the session goes.
 */
#include "rtl/SysUtils.h"
#include "DBDatabase.h"

#include <algorithm>

#include "oracle/Database.h"
#include "DBDataSet.h"
#include "DataSources.h"
#include "Param.h"

using namespace db::detail;

namespace {

std::vector<TDatabase*>& Registry() {
  // Built at the first call, so a database created during static initialization finds the list
  // ready.
  static std::vector<TDatabase*> databases;
  return databases;
}

}  // namespace

TDatabase::TDatabase(TComponent* AOwner) : TComponent(AOwner) { Registry().push_back(this); }

TDatabase::~TDatabase() {
  auto& r = Registry();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
  // Datasets may outlive the database; without this their destructors would call RemoveDataSet on
  // a dead object.
  for (TDBDataSet* ds : dataSets_) ds->attached_ = nullptr;
  dataSets_.clear();
  handle_ = nullptr;
  own_.reset();
}

TDatabase* TDatabase::FindDatabase(const std::string& name) {
  if (name.empty()) return nullptr;
  for (TDatabase* db : Registry())
    if (db->Registered() && SameText(db->databaseName_, name)) return db;
  return nullptr;
}

void TDatabase::CheckInactive() const {
  if (handle_) DatabaseError("Cannot perform this operation on an open database", this);
}

void TDatabase::SetDatabaseName(const std::string& name) {
  if (name == databaseName_) return;
  CheckInactive();
  TDatabase* other = FindDatabase(name);
  // FindDatabase ignores letter case, so changing only the case of its own name finds this
  // database itself and is allowed.
  if (other && other != this && Registered()) DatabaseError("Duplicate database name '" + name + "'", this);
  databaseName_ = name;
}

void TDatabase::SetParams(const TStrings& params) {
  CheckInactive();
  params_.Assign(params);
}

void TDatabase::SetHandle(oracle::ISession* session) {
  if (session == handle_) return;
  // Close also empties own_, so an adopted session is not left beside one opened here.
  if (handle_) Close();
  handle_ = session;
}

void TDatabase::SetConnected(bool connected) {
  if (connected == Connected()) return;
  if (connected) {
    if (BeforeConnect) BeforeConnect(this);
    own_ = Connect();
    // Set before AfterConnect, so the handler can call Session() or Execute without starting a
    // second connect.
    handle_ = own_.get();
    try {
      if (AfterConnect) AfterConnect(this);
    } catch (...) {
      // A connection whose preparation failed is not kept.
      handle_ = nullptr;
      own_.reset();
      throw;
    }
    return;
  }
  if (BeforeDisconnect) BeforeDisconnect(this);
  // The datasets close while the handle is still attached, since their cursors read from that
  // session.
  CloseDataSets();
  Detach();
  if (AfterDisconnect) AfterDisconnect(this);
}

void TDatabase::Detach() {
  handle_ = nullptr;
  own_.reset();  // closes only a session of its own; an adopted one stays with its owner
}

namespace {

// The file of the installation's database: that of the first live connection to one; on a
// server, a path in the folder of its settings.
std::string InstallationDatabase() {
  // Databases are asked in the order they were created; one whose session gives neither a file nor
  // a folder is passed over.
  for (TDatabase* db : Registry())
    if (oracle::ISession* s = db->Handle()) {
      if (std::string file = s->DatabaseFile(); !file.empty()) return file;
      if (std::string folder = s->ServerSettingsFolder(); !folder.empty()) return folder + "/norva-server.conf";
    }
  return {};
}

}  // namespace

std::unique_ptr<oracle::ISession> TDatabase::Connect() {
  std::string path = params_.Values("SERVER NAME");
  if (path.empty()) {
    const std::string fonte = aliasName_.empty() ? databaseName_ : aliasName_;
    if (auto file = db::DataSourceFile(fonte, InstallationDatabase()))
      return CallServer([&] { return db::OpenDataSource(fonte, *file); });
    DatabaseError("Cannot connect to database '" + databaseName_ + "': no SERVER NAME parameter", this);
  }
  oracle::OpenOptions options;
  std::string user = params_.Values("USER NAME");
  // Without USER NAME, options.user keeps its default.
  if (!user.empty()) options.user = user;
  return CallServer([&] { return std::unique_ptr<oracle::ISession>(oracle::OpenSession(path, options)); });
}

oracle::ISession& TDatabase::Session() {
  if (!handle_) Open();
  return *handle_;
}

int64_t TDatabase::Execute(const std::string& sql, TParams* params) {
  oracle::ISession& s = Session();
  TParams parsed;
  // The binds come from the parameters parsed out of this text; the caller's list lends its values
  // and takes the results back.
  std::string text = parsed.ParseSQL(sql);
  if (params) parsed.AssignValues(*params);
  std::vector<oracle::Bind> binds = MakeBinds(parsed);
  CallServer([&] { return s.Execute(text, binds); });
  if (params) {
    TakeOutValues(parsed, binds);
    params->AssignValues(parsed);
  }
  return s.RowsAffected();
}

void TDatabase::StartTransaction() {
  oracle::ISession& s = Session();
  CallServer([&] { s.StartTransaction(); });
}

void TDatabase::Commit() {
  if (!handle_) DatabaseError("Database is not connected", this);
  CallServer([&] { handle_->Commit(); });
}

void TDatabase::Rollback() {
  if (!handle_) DatabaseError("Database is not connected", this);
  CallServer([&] { handle_->Rollback(); });
}

bool TDatabase::InTransaction() const { return handle_ && handle_->InTransaction(); }

void TDatabase::ApplyUpdates(const std::vector<TDBDataSet*>& dataSets) {
  StartTransaction();
  try {
    for (TDBDataSet* ds : dataSets) ds->ApplyUpdates();
    Commit();
  } catch (...) {
    // Commit may already have ended the transaction when it threw, hence the test.
    if (InTransaction()) Rollback();
    throw;
  }
  // The cached changes are forgotten only after the commit, so a failure leaves them pending for
  // another try.
  for (TDBDataSet* ds : dataSets) ds->CommitUpdates();
}

void TDatabase::CloseDataSets() {
  // Walks a copy, because Close leads to RemoveDataSet, which erases from dataSets_.
  std::vector<TDBDataSet*> open = dataSets_;
  for (TDBDataSet* ds : open) ds->Close();
}

void TDatabase::AddDataSet(TDBDataSet* dataSet) {
  if (std::find(dataSets_.begin(), dataSets_.end(), dataSet) == dataSets_.end()) dataSets_.push_back(dataSet);
}

void TDatabase::RemoveDataSet(TDBDataSet* dataSet) {
  dataSets_.erase(std::remove(dataSets_.begin(), dataSets_.end(), dataSet), dataSets_.end());
}
