// NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL: the accounting inconsistencies found in the session,
// written into NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO by GRAVA_INCONSISTENCIA and forgotten by
// ZERA_INCONSISTENCIA.
#include "oracle/Database.h"
#include "Packages.h"

namespace oracle::packages {

namespace {

// The pending rows live in call.state as flat entries under one prefix. This entry holds how many
// there are, and row n keeps each column under the prefix, n and the column name, so the first
// row's date is PKG_INCONSISTENCIA_CONTABIL.0.DATA.
constexpr const char* kCount = "PKG_INCONSISTENCIA_CONTABIL.COUNT";

std::string Key(int64_t row, const char* field) {
  return "PKG_INCONSISTENCIA_CONTABIL." + std::to_string(row) + "." + field;
}

// A missing entry counts as zero rows, so the state needs no setup before the first use or after
// ZERA_INCONSISTENCIA.
int64_t Count(const std::map<std::string, Value>& state) {
  auto it = state.find(kCount);
  return it == state.end() ? 0 : it->second.integer;
}

// AddAccountingInconsistency pairs these with its values by index, so both lists must keep one
// order; the names are also the INSERT's bind names.
const char* const kFields[] = {"CODIGO_EMPRESA", "DATA", "CHAVE", "ESPECIE", "DOCUMENTO", "DESCRICAO_ERRO"};

}  // namespace

void AddAccountingInconsistency(RoutineCall& call, const AccountingInconsistency& row) {
  const int64_t n = Count(call.state);
  const Value* values[] = {&row.company, &row.date, &row.key, &row.kind, &row.document, &row.description};
  for (size_t f = 0; f < 6; ++f) call.state[Key(n, kFields[f])] = *values[f];
  call.state[kCount] = Value::FromInteger(n + 1);
}

void RegisterPkgInconsistenciaContabil() {
  auto& r = Routines::Instance();
  r.Add({"NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA", false, 0, 0, {}, [](RoutineCall& c) {
           const int64_t n = Count(c.state);
           // The rows stay in the state after the insert, so a second call writes them again
           // unless ZERA_INCONSISTENCIA ran in between.
           for (int64_t i = 0; i < n; ++i) {
             std::vector<Bind> binds;
             for (const char* f : kFields) binds.push_back({f, c.state[Key(i, f)]});
             c.session.Execute(
                 "INSERT INTO NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO (CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, "
                 "DESCRICAO_ERRO) VALUES (:CODIGO_EMPRESA, :DATA, :CHAVE, :ESPECIE, :DOCUMENTO, :DESCRICAO_ERRO)",
                 binds);
           }
           return Value::Null();
         }});
  r.Add({"NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA", false, 0, 0, {}, [](RoutineCall& c) {
           for (auto it = c.state.begin(); it != c.state.end();) {
             // The prefix also covers the count, so numbering restarts at 0, while entries under
             // other prefixes stay.
             if (it->first.rfind("PKG_INCONSISTENCIA_CONTABIL.", 0) == 0) it = c.state.erase(it);
             else ++it;
           }
           return Value::Null();
         }});
}

}  // namespace oracle::packages
