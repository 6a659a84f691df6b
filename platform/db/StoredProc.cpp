/*
 * Runs a server procedure by building an anonymous PL/SQL block from the parameter list, executing
 * it with binds made from those parameters, and copying the values that came back into them.
 */
#include "StoredProc.h"

#include "DBDatabase.h"

using namespace db::detail;

void TStoredProc::SetStoredProcName(const std::string& name) {
  procName_ = name;
  prepared_ = false;
}

// The result may stand anywhere in the list. A ptResult R with parameters A and B on procedure P
// gives "BEGIN :R := P(:A, :B); END;", and without arguments the parentheses are left out.
std::string TStoredProc::CallText() const {
  std::string result;
  std::string args;
  for (int i = 0; i < params_.Count(); ++i) {
    const TParam* p = params_.Items(i);
    if (p->ParamType() == ptResult) {
      result = ":" + p->Name() + " := ";
      continue;
    }
    if (!args.empty()) args += ", ";
    args += ":" + p->Name();
  }
  return "BEGIN " + result + procName_ + (args.empty() ? "" : "(" + args + ")") + "; END;";
}

void TStoredProc::ExecProc() {
  if (procName_.empty()) DatabaseError("No stored procedure name", this);
  std::vector<oracle::Bind> binds = MakeBinds(params_);
  oracle::ISession& session = DBSession();
  const std::string text = CallText();
  CallServer([&] { session.Execute(text, binds); });
  TakeOutValues(params_, binds);
}

std::unique_ptr<oracle::Cursor> TStoredProc::CreateCursor() {
  DatabaseError("The stored procedure returns no rows; call ExecProc", this);
}
