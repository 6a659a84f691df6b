// NORVA.PKG_NORVA: the session's current company and user, and the user's rights.
#include "oracle/Database.h"
#include "Packages.h"

namespace oracle::packages {

namespace {

// Reads one right of the current user: the name kept in the session state by SET_USUARIO, or the
// database session's own user when none is set. The column name is concatenated because a bind
// can't stand for an identifier, so callers must pass fixed names, as the three getters below do.
// A user without a row gives null.
Value Right(RoutineCall& call, const char* column) {
  const auto user = call.state.find("PKG_NORVA.USUARIO");
  const std::string name = user != call.state.end() && !user->second.IsNull() ? user->second.text : call.session.UserName();
  std::vector<Bind> binds{{"USUARIO", Value::FromText(name)}};
  auto c = call.session.Execute(std::string("SELECT ") + column + " FROM NORVA.DIREITO_USUARIO WHERE USUARIO = :USUARIO", binds);
  return c->Next() ? c->Get(0) : Value::Null();
}

}  // namespace

void RegisterPkgNorva() {
  auto& r = Routines::Instance();
  r.Add({"NORVA.PKG_NORVA.SET_EMPRESA", false, 1, 1, {}, [](RoutineCall& c) {
           // Stored as a number, because GET_EMPRESA reads the numeric field; a null argument
           // clears the company.
           c.state["PKG_NORVA.EMPRESA"] = c.Arg(0).IsNull() ? Value::Null() : Value::FromNumber(c.Number(0));
           return Value::Null();
         }});
  r.Add({"NORVA.PKG_NORVA.GET_EMPRESA", true, 0, 0, {}, [](RoutineCall& c) {
           auto it = c.state.find("PKG_NORVA.EMPRESA");
           if (it == c.state.end() || it->second.IsNull()) return Value::Null();
           const double v = it->second.number;
           // A whole value goes back as an integer, a fractional one as stored.
           return v == static_cast<double>(static_cast<int64_t>(v)) ? Value::FromInteger(static_cast<int64_t>(v)) : it->second;
         }});
  r.Add({"NORVA.PKG_NORVA.SET_USUARIO", false, 1, 1, {}, [](RoutineCall& c) {
           // Right and the invoice cancellation look up this same key, so it must change in all of
           // them together.
           c.state["PKG_NORVA.USUARIO"] = Value::FromText(c.Text(0));
           return Value::Null();
         }});
  r.Add({"NORVA.PKG_NORVA.GET_NO_INSERT", true, 0, 0, {}, [](RoutineCall& c) { return Right(c, "NO_INSERT"); }});
  r.Add({"NORVA.PKG_NORVA.GET_NO_UPDATE", true, 0, 0, {}, [](RoutineCall& c) { return Right(c, "NO_UPDATE"); }});
  r.Add({"NORVA.PKG_NORVA.GET_NO_DELETE", true, 0, 0, {}, [](RoutineCall& c) { return Right(c, "NO_DELETE"); }});
}

}  // namespace oracle::packages
