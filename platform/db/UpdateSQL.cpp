/*
 * Writes one changed record through the statement of its update kind. Apply first fills the
 * parameters from the dataset's fields, then runs the statement, and both steps go through Query,
 * which creates the kind's query on first use and copies the lines over only while handed_ is
 * false. The three kinds share nothing but the dataset.
 */
#include "rtl/SysUtils.h"
#include "UpdateSQL.h"

#include "DBDatabase.h"
#include "Field.h"
#include "Query.h"
#include "SqlText.h"

using namespace db::detail;

TUpdateSQL::TUpdateSQL(TComponent* AOwner) : TDataSetUpdateObject(AOwner) {
  // A change only clears the flag; the copy waits until Query is next called for this kind.
  for (int kind = 0; kind < 3; ++kind) sql_[kind].OnChange = [this, kind](TObject*) { handed_[kind] = false; };
}

TUpdateSQL::~TUpdateSQL() {
  // The handlers capture this, so they are dropped before the members go.
  for (auto& lines : sql_) lines.OnChange = nullptr;
  if (TDataSet* ds = DataSet()) ds->SetUpdateObject(nullptr);
}

TStringList& TUpdateSQL::SQL(TUpdateKind kind) { return sql_[kind]; }

TQuery& TUpdateSQL::Query(TUpdateKind kind) {
  if (!queries_[kind]) queries_[kind] = std::make_unique<TQuery>(nullptr);
  TQuery& q = *queries_[kind];
  if (!handed_[kind]) {
    q.SQL().Assign(sql_[kind]);
    handed_[kind] = true;
  }
  if (auto* ds = dynamic_cast<TDBDataSet*>(DataSet())) {
    q.SetDatabase(ds->Database());
    q.SetDatabaseName(ds->DatabaseName());
  }
  return q;
}

void TUpdateSQL::SetParams(TUpdateKind UpdateKind) {
  TDataSet* ds = DataSet();
  if (!ds) DatabaseError("The update object has no dataset", this);
  TParams& params = Query(UpdateKind).Params();
  for (int i = 0; i < params.Count(); ++i) {
    TParam* p = params.Items(i);
    const std::string& full = p->Name();
    // ":OLD_QTY" reads the old value of field QTY, in any letter case; a name that is just "OLD_"
    // is taken whole.
    const bool old = full.size() > 4 && SameText(std::string_view(full).substr(0, 4), "OLD_");
    TField* f = ds->FindField(old ? full.substr(4) : full);
    // A parameter that matches no field keeps the value it already has.
    if (!f) continue;
    p->AssignFieldValue(f, old ? f->OldValue() : f->NewValue());
  }
}

void TUpdateSQL::ExecSQL(TUpdateKind UpdateKind) {
  TQuery& q = Query(UpdateKind);
  const std::string& text = q.Text();
  Verb& v = verbs_[UpdateKind];
  if (v.text != text) {  // read once per text, not once per record
    v.text = text;
    v.word = FirstKeyword(text);
  }
  if (v.word.empty()) return;  // nothing to write: the change stays in memory
  q.ExecSQL();
  // Other statements, such as a "BEGIN" block, are not held to one row.
  const bool dml = v.word == "INSERT" || v.word == "UPDATE" || v.word == "DELETE";
  if (dml && q.RowsAffected() != 1) DatabaseError("Update failed", this);
}

void TUpdateSQL::Apply(TUpdateKind UpdateKind) {
  SetParams(UpdateKind);
  ExecSQL(UpdateKind);
}
