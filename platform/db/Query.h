#pragma once
// TQuery: a dataset over one SQL statement. SQL is a list of lines that code edits in place;
// every change closes the query and parses its parameters again (values of parameters that keep
// their name are kept). Parameters are written ":name"; a name used several times is one
// parameter with one value; "::" is a literal colon; nothing inside quoted literals or comments
// is a parameter.
//
// With a DataSource, the query is the detail of that source's dataset: parameters that code did
// not set take the master's current field values of the same name, and the query reopens when
// the master moves to a record with other values.
#include <memory>
#include <string>
#include <vector>

#include "rtl/Classes.h"
#include "DBDataSet.h"
#include "Param.h"
#include "SqlText.h"

class TDataSource;
namespace db::detail {
class MasterLink;
}

class TQuery : public TDBDataSet {
 public:
  explicit TQuery(TComponent* AOwner = nullptr);
  ~TQuery() override;
  std::string ClassName() const override { return "TQuery"; }

  TStringList& SQL() { return sql_; }
  const TStringList& SQL() const { return sql_; }
  void SetSQL(const TStrings& lines) { sql_.Assign(lines); }
  const std::string& Text() const;  // the statement as sent: parameters as ":name", "::" as ":"

  TParams& Params() { return params_; }
  const TParams& Params() const { return params_; }
  TParam* ParamByName(const std::string& name) { return params_.ParamByName(name); }
  int ParamCount() const { return params_.Count(); }
  bool ParamCheck() const { return paramCheck_; }
  void SetParamCheck(bool check) { paramCheck_ = check; }

  TDataSource* DataSource() const { return masterSource_; }
  void SetDataSource(TDataSource* source);

  void Prepare() { prepared_ = true; }
  void UnPrepare() { prepared_ = false; }
  bool Prepared() const { return prepared_; }
  void SetPrepared(bool prepared) { prepared_ = prepared; }

  // Runs a statement that returns no rows (DML, DDL, a PL/SQL block); out and in-out
  // parameters take the values the server wrote back.
  void ExecSQL();
  int64_t RowsAffected() const { return rowsAffected_; }

  // The master's values reach the parameters that code left unset (called on opening).
  void SetParamsFromMaster();
  // Reopens when the master's values of the linked parameters changed.
  void RefreshParams();

 protected:
  std::unique_ptr<oracle::Cursor> CreateCursor() override;
  int64_t CountRows() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void SQLChanged();
  std::string text_;  // the statement parsed from SQL
  std::vector<oracle::Bind> openBinds_;  // the values of the parameters the open statement ran with

  db::detail::SqlLines sql_;
  TParams params_;
  bool paramCheck_ = true;
  bool prepared_ = false;
  int64_t rowsAffected_ = -1;
  TDataSource* masterSource_ = nullptr;
  std::unique_ptr<db::detail::MasterLink> masterLink_;
};
