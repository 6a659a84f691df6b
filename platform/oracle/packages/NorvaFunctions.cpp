// Stand-alone server functions and procedures: NORVA.SET_NLS_PARAMETERS, NORVA.PERMISSAO_EMPRESA,
// NORVA.SO_NUMERO and NORVA_MAT.CNPJ.
#include "oracle/Database.h"
#include "Packages.h"

namespace oracle::packages {

namespace {

bool ValidCnpj(const std::string& text) {
  const std::string d = Digits(text);
  if (d.size() != 14) return false;
  auto check = [&](size_t count) {
    int sum = 0, weight = static_cast<int>(count) - 7;
    for (size_t i = 0; i < count; ++i) {
      sum += (d[i] - '0') * weight;
      weight = weight == 2 ? 9 : weight - 1;
    }
    const int rest = sum % 11;
    return rest < 2 ? 0 : 11 - rest;
  };
  return check(12) == d[12] - '0' && check(13) == d[13] - '0';
}

}  // namespace

void RegisterNorvaFunctions() {
  auto& r = Routines::Instance();
  r.Add({"NORVA.SET_NLS_PARAMETERS", false, 0, 0, {}, [](RoutineCall& c) {
           c.session.Execute("ALTER SESSION SET NLS_DATE_FORMAT = 'DD/MM/YYYY' NLS_NUMERIC_CHARACTERS = ',.'");
           return Value::Null();
         }});
  r.Add({"NORVA.SO_NUMERO", true, 1, 1, {}, [](RoutineCall& c) { return Value::FromText(Digits(c.Text(0))); }});
  r.Add({"NORVA_MAT.CNPJ", true, 1, 1, {}, [](RoutineCall& c) { return Value::FromText(ValidCnpj(c.Text(0)) ? "S" : "N"); }});
  // 1 when the session's user may see the company: a user without rows in NORVA.USUARIO_EMPRESA sees
  // every company of NORVA_FIS.EMPRESA, a user with rows sees those companies.
  r.Add({"NORVA.PERMISSAO_EMPRESA", true, 1, 1, {}, [](RoutineCall& c) {
           std::vector<Bind> binds{{"EMPRESA", c.Arg(0)}, {"USUARIO", Value::FromText(c.session.UserName())}};
           auto cur = c.session.Execute(
               "SELECT COUNT(1) FROM NORVA_FIS.EMPRESA E WHERE E.CODIGO_EMPRESA = :EMPRESA AND (NOT EXISTS "
               "(SELECT 1 FROM NORVA.USUARIO_EMPRESA U WHERE U.USUARIO = :USUARIO) OR EXISTS (SELECT 1 FROM "
               "NORVA.USUARIO_EMPRESA U WHERE U.USUARIO = :USUARIO AND U.CODIGO_EMPRESA = :EMPRESA))",
               binds);
           cur->Next();
           return Value::FromInteger(cur->Get(0).integer > 0 ? 1 : 0);
         }});
}

}  // namespace oracle::packages
