// Stand-alone server functions and procedures: NORVA.SET_NLS_PARAMETERS, NORVA.PERMISSAO_EMPRESA,
// NORVA.SO_NUMERO, NORVA_MAT.CNPJ and NORVA_FIS.CHAVE_ACESSO.
#include "oracle/Database.h"
#include "oracle/DateTime.h"
#include "oracle/SqliteSession.h"
#include "Packages.h"

namespace oracle::packages {

namespace {

Value SoNumero(RoutineCall& c) { return Value::FromText(Digits(c.Text(0))); }

// SO_NUMERO as SQLite runs it: the digits of a text straight from SQLite's bytes; any other
// value through the routine.
void SoNumeroSqlite(sqlite3_context* ctx, int, sqlite3_value** v) {
  const int type = sqlite3_value_type(v[0]);
  if (type == SQLITE_NULL) return sqlite3_result_null(ctx);
  if (type != SQLITE_TEXT) {
    auto& session = *static_cast<SqliteSession*>(sqlite3_user_data(ctx));
    std::vector<Value> args(1);
    if (ReadValueBinary(v[0], args[0])) FillNumberText(args[0]);
    try {
      RoutineCall call{session, args, session.packageState};
      const Value r = SoNumero(call);
      if (r.IsNull()) return sqlite3_result_null(ctx);
      return sqlite3_result_text(ctx, r.text.data(), static_cast<int>(r.text.size()), SQLITE_TRANSIENT);
    } catch (const std::exception& e) {
      return sqlite3_result_error(ctx, e.what(), -1);
    }
  }
  const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v[0]));
  const auto n = static_cast<size_t>(sqlite3_value_bytes(v[0]));
  char kept[64];
  std::string longer;
  char* out = kept;
  if (n >= sizeof kept) {
    longer.resize(n + 1);
    out = longer.data();
  }
  size_t k = 0;
  for (size_t i = 0; i < n; ++i)
    if (p[i] >= '0' && p[i] <= '9') out[k++] = p[i];
  if (k == 0) return sqlite3_result_null(ctx);
  // terminated, so that SQLite keeps the copy as a terminated text (a reader of it adds none)
  out[k] = '\0';
  sqlite3_result_text(ctx, out, -1, SQLITE_TRANSIENT);
}

}  // namespace

void RegisterNorvaFunctions() {
  auto& r = Routines::Instance();
  r.Add({"NORVA.SET_NLS_PARAMETERS", false, 0, 0, {}, [](RoutineCall& c) {
           c.session.Execute("ALTER SESSION SET NLS_DATE_FORMAT = 'DD/MM/YYYY' NLS_NUMERIC_CHARACTERS = ',.'");
           return Value::Null();
         }});
  r.AddSqliteFunction({"NORVA_SO_NUMERO", 1, SoNumeroSqlite});
  r.Add({"NORVA.SO_NUMERO", true, 1, 1, {}, SoNumero, false, std::nullopt, "NORVA_SO_NUMERO"});
  // (cuf, data_emissao, cpf_cnpj, modelo, serie, numero, forma_emissao, codigo_numerico): the
  // document's access key, its year and month from the issue date.
  r.Add({"NORVA_FIS.CHAVE_ACESSO", true, 8, 8, {}, [](RoutineCall& c) {
           for (size_t i = 0; i < 8; ++i)
             if (c.Arg(i).IsNull()) return Value::Null();
           if (c.Arg(1).type != ValueType::Date) RaiseApplicationError(20040, "Data de emissão inválida: " + c.Text(1) + ".");
           const dt::Civil dia = dt::ToCivil(c.Arg(1).date);
           auto inteiro = [&](size_t i) { return static_cast<int64_t>(c.Number(i)); };
           return Value::FromText(AccessKey(static_cast<int>(inteiro(0)), dia.year, dia.month, c.Text(2),
                                            static_cast<int>(inteiro(3)), inteiro(4), inteiro(5),
                                            static_cast<int>(inteiro(6)), inteiro(7)));
         },
         true});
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
