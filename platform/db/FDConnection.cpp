/*
 * Opens the connection's session from its Database and User_Name parameters, and runs a statement
 * for a single value.
 */
#include "FDConnection.h"

#include "oracle/Database.h"
#include "Values.h"

using namespace db::detail;

std::unique_ptr<oracle::ISession> TFDConnection::Connect() {
  std::string path = Params().Values("Database");
  if (path.empty()) DatabaseError("Cannot connect: no Database parameter", this);
  oracle::OpenOptions options;
  std::string user = Params().Values("User_Name");
  // Without a User_Name the user option keeps its default.
  if (!user.empty()) options.user = user;
  return CallServer([&] { return std::unique_ptr<oracle::ISession>(oracle::OpenSession(path, options)); });
}

Variant TFDConnection::ExecSQLScalar(const std::string& sql) {
  oracle::ISession& s = Session();
  std::vector<oracle::Bind> none;
  std::unique_ptr<oracle::Cursor> cursor = CallServer([&] { return s.Execute(sql, none); });
  // The tests run in this order so that Next() is not called on a null cursor and Get(0) is
  // reached only with a fetched row and a column.
  if (!cursor || !CallServer([&] { return cursor->Next(); }) || cursor->Columns().empty()) return Null();
  const oracle::Value& v = cursor->Get(0);
  return ToVariant(v, TypeOfColumn(cursor->Columns()[0]));
}
