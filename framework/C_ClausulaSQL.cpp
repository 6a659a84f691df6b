#include "C_ClausulaSQL.h"

namespace framework {

int UltimaLinhaCom(const TStrings& sql, std::string_view texto) {
  for (int i = sql.Count() - 1; i >= 0; --i)
    if (sql.Strings(i).find(texto) != std::string::npos) return i;
  return -1;
}

bool TemLinhaCom(const TStrings& sql, std::string_view texto) { return UltimaLinhaCom(sql, texto) >= 0; }

void ApagaDesde(TStrings& sql, int inicio) {
  while (sql.Count() > inicio && inicio >= 0) sql.Delete(sql.Count() - 1);
}

std::string Aspas(std::string_view nome) {
  std::string out = "\"";
  for (char c : nome) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

void OrdenaPorColuna(TStrings& sql, const std::string& campo, const std::string& sufixo, WhereAoOrdenar where) {
  bool tinhaWhere = TemLinhaCom(sql, MarcadorWhere);
  int orderBy = UltimaLinhaCom(sql, MarcadorOrderBy);
  if (orderBy > 0) ApagaDesde(sql, orderBy);
  bool poeWhere = where == WhereAoOrdenar::SemMarcadorWhere ? !tinhaWhere : orderBy < 0;
  if (poeWhere) sql.Add(MarcadorWhere);
  sql.Add(MarcadorOrderBy);
  sql.Add("ORDER BY " + Aspas(campo) + sufixo);
}

}  // namespace framework
