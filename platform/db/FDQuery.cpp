/*
 * Runs query text over a TFDConnection and writes edited rows back with SQL generated from the
 * fields. WriteByItself takes the table from the query's own text, finds the row by its old field
 * values, and binds the values as parameters instead of putting them into the text.
 */
#include "FDQuery.h"

#include "Field.h"
#include "SqlText.h"
#include "rtl/SysUtils.h"

using namespace db::detail;

namespace {

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

}  // namespace

void TFDQuery::SetConnection(TFDConnection* connection) {
  if (connection == connection_) return;
  if (connection_) RemoveFreeNotification(connection_);
  SetDatabase(connection);
  connection_ = connection;
  if (connection_) FreeNotification(connection_);
}

void TFDQuery::Notification(TComponent* AComponent, TOperation Operation) {
  TQuery::Notification(AComponent, Operation);
  // Clears this class's own typed pointer, kept beside the database set through SetDatabase, so it
  // does not dangle once the connection is freed.
  if (Operation == TOperation::opRemove && AComponent == connection_) connection_ = nullptr;
}

void TFDQuery::Open(const std::string& sql) {
  Close();
  SQL().SetText(sql);
  Open();
}

void TFDQuery::ExecSQL(const std::string& sql) {
  Close();
  SQL().SetText(sql);
  ExecSQL();
}

std::string TFDQuery::UpdateTableName() const {
  std::string table = FirstTableAfterFrom(Text());
  if (table.empty()) DatabaseError("No table to write to in the statement", this);
  return table;
}

void TFDQuery::WriteByItself(TUpdateKind kind) {
  std::string table = UpdateTableName();
  TParams binds;
  auto bind = [&](TField* f, const Variant& value) {
    // Names follow the count, P1, P2 and so on, so each call gives a new one, even for a field
    // bound in both SET and WHERE.
    TParam* p = binds.CreateParam(f->DataType(), "P" + std::to_string(binds.Count() + 1), ptInput);
    p->AssignFieldValue(f, value);
    return ":" + p->Name();
  };
  // Yields null for a field without a column or whose column has no declared type; such fields
  // stay out of the generated statements.
  auto tableColumn = [&](TField* f) -> const oracle::Column* {
    const oracle::Column* c = ColumnOf(f);
    return c && !c->declType.empty() ? c : nullptr;
  };
  auto where = [&]() {
    std::string w;
    for (int i = 0; i < FieldCount(); ++i) {
      TField* f = Fields(i);
      const oracle::Column* c = tableColumn(f);
      if (!c || f->IsBlob()) continue;
      // A null old value needs IS NULL, since "= NULL" matches no row. Deleting a row with ID 7
      // and a null NAME gives WHERE "ID" = :P1 AND "NAME" IS NULL.
      Variant old = f->OldValue();
      w += (w.empty() ? " WHERE " : " AND ") + Quoted(c->name) + (old.IsNull() ? " IS NULL" : " = " + bind(f, old));
    }
    return w;
  };
  std::string sql;
  if (kind == ukInsert) {
    std::string cols, values;
    for (int i = 0; i < FieldCount(); ++i) {
      TField* f = Fields(i);
      const oracle::Column* c = tableColumn(f);
      // Null fields are left out of the column list, so the table's defaults can apply to them.
      if (!c || f->IsNull()) continue;
      cols += (cols.empty() ? "" : ", ") + Quoted(c->name);
      values += (values.empty() ? "" : ", ") + bind(f, f->Value());
    }
    if (cols.empty()) DatabaseError("Nothing to insert", this);
    sql = "INSERT INTO " + table + " (" + cols + ") VALUES (" + values + ")";
  } else if (kind == ukModify) {
    std::string sets;
    for (int i = 0; i < FieldCount(); ++i) {
      TField* f = Fields(i);
      const oracle::Column* c = tableColumn(f);
      if (!c || f->Value() == f->OldValue()) continue;
      sets += (sets.empty() ? "" : ", ") + Quoted(c->name) + " = " + bind(f, f->Value());
    }
    // With no field changed there is nothing to send, and the one-row check below is not reached.
    if (sets.empty()) return;
    sql = "UPDATE " + table + " SET " + sets + where();
  } else {
    sql = "DELETE FROM " + table + where();
  }
  std::vector<oracle::Bind> b = MakeBinds(binds);
  oracle::ISession& session = DBSession();
  int64_t rows = CallServer([&] {
    session.Execute(sql, b);
    return session.RowsAffected();
  });
  // Zero rows means that no row holds the old values any more, for instance after a change by
  // another session; more than one means that they do not single out a row.
  if (rows != 1) DatabaseError("Update failed", this);
}

void TFDQuery::ChangeStored() {
  if (!CachedUpdates()) return;
  // If ApplyUpdates throws, CommitUpdates is not reached.
  ApplyUpdates();
  CommitUpdates();
}
