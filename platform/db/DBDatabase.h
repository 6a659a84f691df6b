#pragma once
// TDatabase: the connection component. Queries name it by its DatabaseName (an alias such as
// "Data_Base", matched in any letter case) through a registry of the live databases.
//
// A database either adopts a session that is already open (SetHandle: no connecting, no
// AfterConnect; SetHandle(nullptr) or Close only detaches and never closes it), or connects by
// itself from its Params when a query needs it ("SERVER NAME" is the database file, "USER NAME"
// the Oracle user); then AfterConnect runs, and Close ends that session. Without "SERVER NAME" it
// connects to the installation's data source named by AliasName, or by DatabaseName when it has
// no alias (DataSources.h).
#include <memory>
#include <string>
#include <vector>

#include "rtl/Classes.h"
#include "rtl/Component.h"
#include "DB.h"
#include "oracle/Session.h"

class TDBDataSet;
class TParams;

class TDatabase : public TComponent {
 public:
  explicit TDatabase(TComponent* AOwner = nullptr);
  ~TDatabase() override;
  std::string ClassName() const override { return "TDatabase"; }

  const std::string& DatabaseName() const { return databaseName_; }
  void SetDatabaseName(const std::string& name);  // only while not connected; names are unique
  const std::string& AliasName() const { return aliasName_; }
  void SetAliasName(const std::string& name) {
    CheckInactive();
    aliasName_ = name;
  }
  const std::string& DriverName() const { return driverName_; }
  void SetDriverName(std::string name) { driverName_ = std::move(name); }
  bool LoginPrompt() const { return loginPrompt_; }
  void SetLoginPrompt(bool prompt) { loginPrompt_ = prompt; }
  const std::string& SessionName() const { return sessionName_; }
  void SetSessionName(std::string name) { sessionName_ = std::move(name); }

  // Connection parameters, one "NAME=value" line each. Replacing them is refused while a handle
  // is attached ("Cannot perform this operation on an open database").
  TStringList& Params() { return params_; }
  const TStringList& Params() const { return params_; }
  void SetParams(const TStrings& params);

  oracle::ISession* Handle() const { return handle_; }
  void SetHandle(oracle::ISession* session);

  bool Connected() const { return handle_ != nullptr; }
  void SetConnected(bool connected);
  void Open() { SetConnected(true); }
  void Close() { SetConnected(false); }

  // Runs one statement on the connection (connecting first when needed); the rows affected.
  int64_t Execute(const std::string& sql, TParams* params = nullptr);

  void StartTransaction();
  void Commit();
  void Rollback();
  bool InTransaction() const;
  // Applies the cached updates of each dataset in one transaction, then commits them.
  void ApplyUpdates(const std::vector<TDBDataSet*>& dataSets);

  int DataSetCount() const { return static_cast<int>(dataSets_.size()); }
  TDBDataSet* DataSets(int index) const { return dataSets_.at(static_cast<size_t>(index)); }
  void CloseDataSets();

  TNotifyEvent BeforeConnect, AfterConnect, BeforeDisconnect, AfterDisconnect;

  // The live database of that name (letter case ignored), or nullptr.
  static TDatabase* FindDatabase(const std::string& name);

  // The session, connecting by itself first when no handle is attached.
  oracle::ISession& Session();

 protected:
  // Opens the database's own session from its parameters.
  virtual std::unique_ptr<oracle::ISession> Connect();
  virtual bool Registered() const { return true; }  // takes part in the alias registry
  void CheckInactive() const;

 private:
  friend class TDBDataSet;
  void AddDataSet(TDBDataSet* dataSet);
  void RemoveDataSet(TDBDataSet* dataSet);
  void Detach();

  std::string databaseName_;
  std::string aliasName_;
  std::string driverName_;
  std::string sessionName_ = "Default";
  bool loginPrompt_ = true;
  TStringList params_;
  oracle::ISession* handle_ = nullptr;
  std::unique_ptr<oracle::ISession> own_;  // the session this database opened itself
  std::vector<TDBDataSet*> dataSets_;
};

namespace db::detail {
// Runs a server call and turns the server's error into EDBEngineError (code and text kept).
template <typename F>
auto CallServer(F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const oracle::Error& e) {
    throw EDBEngineError(e.Code(), e.what());
  }
}
}  // namespace db::detail
