#pragma once
// TUpdateSQL: the modify, insert and delete statements that write a dataset's changes. Their
// parameters take the update record's field values: ":X" the new value of field X, ":OLD_X" the
// value as read. A statement that is empty or only comments writes nothing (the change stays in
// memory); a DML statement must touch exactly one row, else "Update failed".
#include <memory>
#include <string>

#include "rtl/Classes.h"
#include "DataSet.h"
#include "SqlText.h"

class TQuery;

class TUpdateSQL : public TDataSetUpdateObject {
 public:
  explicit TUpdateSQL(TComponent* AOwner = nullptr);
  ~TUpdateSQL() override;
  std::string ClassName() const override { return "TUpdateSQL"; }

  TStringList& ModifySQL() { return SQL(ukModify); }
  TStringList& InsertSQL() { return SQL(ukInsert); }
  TStringList& DeleteSQL() { return SQL(ukDelete); }
  void SetModifySQL(const TStrings& lines) { SQL(ukModify).Assign(lines); }
  void SetInsertSQL(const TStrings& lines) { SQL(ukInsert).Assign(lines); }
  void SetDeleteSQL(const TStrings& lines) { SQL(ukDelete).Assign(lines); }
  TStringList& SQL(TUpdateKind kind);

  // The query that runs the statement of a kind, on the dataset's database.
  TQuery& Query(TUpdateKind kind);

  void Apply(TUpdateKind UpdateKind) override;  // SetParams, then ExecSQL
  void SetParams(TUpdateKind UpdateKind);
  void ExecSQL(TUpdateKind UpdateKind);

 private:
  // The statements are kept here and handed to a query of their kind when it first runs, or when
  // it runs again after they changed: most update objects of a screen never write.
  db::detail::SqlLines sql_[3];
  bool handed_[3] = {};  // the kind's query holds its statement's lines as they are
  std::unique_ptr<TQuery> queries_[3];
  struct Verb {
    std::string text;  // the statement of the kind last run
    std::string word;  // its first keyword, empty for a blank one
  };
  Verb verbs_[3];
};
