#pragma once
// The server session over a PostgreSQL connection (libpq), for many stations on one database.
#include <libpq-fe.h>

#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "BlockHost.h"
#include "Database.h"
#include "Nls.h"
#include "PgDialect.h"

namespace oracle {

class PgSession final : public Session, public BlockHost, public pg::ColumnKinds {
 public:
  // What the session's cursors share with it: whether it is still open, and the cursors still to
  // be read to their end before the session writes.
  struct CursorHome {
    bool open = true;
    std::vector<std::pair<const void*, std::function<void()>>> readRest;
    // A query whose reader left rows unread runs again on a server cursor that hands over its
    // first rows only; the transaction holding the open ones ends with the last of them.
    struct ServerCursor {
      virtual void ReadRest() = 0;  // reads the rows still on the server and closes the cursor there
      virtual void Lose() = 0;      // the transaction holding it is gone
      virtual const std::string& Name() const = 0;  // the server cursor's, quoted
    };
    PGconn* conn = nullptr;
    std::vector<ServerCursor*> serverCursors;
  };

  PgSession(const std::string& uri, const OpenOptions& options);
  ~PgSession() override;

  using ISession::Execute;
  std::unique_ptr<Cursor> Execute(std::string_view sql, std::vector<Bind>& binds) override;
  int64_t RowsAffected() const override { return rowsAffected_; }
  void StartTransaction() override;
  void Commit() override;
  void Rollback() override;
  bool InTransaction() const override { return explicitTransaction_; }
  std::string UserName() const override { return user_; }
  std::string ServerSettingsFolder() const override { return settingsFolder_; }
  bool Connected() const override;

  ServerClock& Clock() override { return *clock_; }
  const std::string& Path() const override { return uri_; }
  int SchemaVersion() const override { return schemaVersion_; }
  void AttachLink(const std::string& name, const std::string& path) override;
  void SetTrace(std::function<void(const std::string&)> trace) override { trace_ = std::move(trace); }
  void Close() override;

  // BlockHost
  Session& Self() override { return *this; }
  std::unique_ptr<Cursor> RunStatement(std::string_view sql, const std::vector<Token>& tokens,
                                       std::vector<Bind>& binds) override;
  void CommitWork() override;
  void RollbackWork() override;
  void BlockBegin() override;
  void BlockEnd(bool ok) override;
  bool HasLink(const std::string& name) const override { return links_.count(name) > 0; }
  std::map<std::string, Value>& PackageState(const std::string& link) override {
    return link.empty() ? packageState_ : linkStates_[link];
  }

  // ColumnKinds: from the server's catalog, kept until the cache of statements is emptied
  std::vector<std::pair<std::string, pg::ParameterType::Kind>> Columns(const std::string& table) const override;
  std::string ColumnType(const std::string& table, const std::string& column) const override;
  // Whether a column of the table defaults to SYSDATE, which the session's clock gives: it is
  // sent before the table is written.
  bool ClockDefault(const std::string& table) const;
  // A catalog query about a table, its server name as $1; null when the name is not a plain one.
  PGresult* TableCatalog(const std::string& table, const char* sql) const;
  std::vector<std::set<std::string>> UniqueKeys(const std::string& table) const override;

 private:
  struct Translated {
    pg::Statement statement;
    std::vector<Oid> types;  // by parameter, once a run has settled them
    // Kept in the session's cache: from its second run on, it runs prepared on the server, once
    // for each set of parameter types it meets (the name, empty while it has run once only).
    bool kept = true;
    std::map<std::vector<Oid>, std::string> prepared;
    // its server cursor's declare, prepared on the server from its second opening on, by types
    std::map<std::vector<Oid>, std::string> declared;
    // set by a cursor of it whose reader left rows unread: its next runs fetch the first rows only
    std::shared_ptr<bool> partlyRead = std::make_shared<bool>(false);
  };
  // Runs SQL of ours (no translation, no binds); throws the mapped ORA error.
  void Exec(const std::string& sql);
  std::unique_ptr<Cursor> Run(Translated& t, std::vector<Bind>& binds);
  // Run, with ORA-12899 naming the column that `sql` stores the text too large into
  std::unique_ptr<Cursor> RunBlockStatement(std::string_view sql, const std::vector<Token>& tokens, std::vector<Bind>& binds);
  std::unique_ptr<Cursor> RunNamingColumns(Translated& t, std::vector<Bind>& binds, std::string_view sql);
  void RunDdl(const std::vector<Token>& tokens);
  void CreateSchema();
  void LoadSessionState();
  void SendNls();
  void SendClock();
  // Empties the cache of translated statements and lets go of their server-side prepared forms.
  void ClearCache();
  // Runs the statement with its parameters: prepared once it runs a second time with these types.
  PGresult* Send(Translated& t, const std::vector<Oid>& types, const std::vector<const char*>& values,
                 const std::vector<int>& lengths, const std::vector<int>& formats);
  bool Typed(const pg::ParameterType& type, const Value& v, std::string& text, Oid& oid) const;
  [[noreturn]] void Throw(PGresult* result, const std::string& kind);
  std::string InvalidView(const std::string& message);
  Error TooLarge(const std::vector<Token>& tokens, const std::vector<Bind>& binds, const Error& plain) const;

  std::string uri_;
  std::string user_;
  std::string rolePassword_;
  std::string settingsFolder_;
  std::shared_ptr<ServerClock> clock_;
  PGconn* conn_ = nullptr;
  Nls nls_;
  std::string timeZone_;
  std::unordered_map<std::string, Translated> cache_;
  mutable std::map<std::string, std::vector<std::pair<std::string, pg::ParameterType::Kind>>> columnKinds_;
  mutable std::map<std::string, std::vector<std::string>> columnTypes_;  // the server's, in the same order
  mutable std::map<std::string, bool> clockDefaults_;
  mutable std::map<std::string, std::vector<std::set<std::string>>> uniqueKeys_;
  int64_t preparedNames_ = 0;
  int running_ = 0;  // Run calls under way (a routine inside one runs statements of its own)
  std::function<void(const std::string&)> trace_;
  int64_t rowsAffected_ = 0;
  bool explicitTransaction_ = false;
  int blockDepth_ = 0;
  bool blockStart_ = false;  // the block's BEGIN or savepoint, not sent yet
  void StartBlockWork();     // sends it, before the block's first statement
  std::map<std::string, Value> packageState_;
  std::shared_ptr<CursorHome> home_ = std::make_shared<CursorHome>();
  // Reads every cursor that asked for it to its end: their rows stay those of their moment.
  void ReadOpenCursors();
  // Reads the rest of the queries still open on server cursors and ends their transaction, before
  // the session writes or starts a transaction of its own.
  void EndCursorTransaction();
  // The query on a server cursor, its first rows fetched; null when it does not run that way.
  std::unique_ptr<Cursor> OpenServerCursor(Translated& t, const std::vector<Oid>& types,
                                           const std::vector<const char*>& values, const std::vector<int>& lengths,
                                           const std::vector<int>& formats);
  int64_t cursorNames_ = 0;
  std::set<std::string> links_;  // the database links attached, upper case
  std::map<std::string, std::map<std::string, Value>> linkStates_;  // the package state at each link
  int schemaVersion_ = 0;
  Oid dateOid_ = 0;  // orafce's oracle.date
  std::vector<Oid> textOids_;  // orafce's varchar2 and nvarchar2
};

}  // namespace oracle
