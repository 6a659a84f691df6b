/*
 * Edits SQL statements held as lines of text, using marker comments to find where the WHERE and
 * ORDER BY parts begin. The search dialogs build a statement with both markers first, then swap
 * its predicate or its ordering in place; the grid title click reorders an existing query and
 * reopens it. Column names go in as quoted identifiers, while the searched word is handed back for
 * binding. Since parts are found by line index, each marker must stay on a line of its own.
 */
#include "C_ClausulaSQL.h"

#include "C_Componentes.h"
#include "ui/DBGrids.h"
#include "db/Query.h"
#include "rtl/SysUtils.h"

namespace framework {

int UltimaLinhaCom(const TStrings& sql, std::string_view texto) {
  // Searches backwards so that the outermost marker wins when a wrapped statement carries markers
  // of its own.
  for (int i = sql.Count() - 1; i >= 0; --i)
    if (sql.Strings(i).find(texto) != std::string::npos) return i;
  return -1;
}

bool TemLinhaCom(const TStrings& sql, std::string_view texto) { return UltimaLinhaCom(sql, texto) >= 0; }

// Removes from the end, so no remaining line shifts; a negative `inicio` deletes nothing.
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
  // With neither marker present both modes add the WHERE marker; with only an ORDER BY marker,
  // SemMarcadorWhere adds it and SemMarcadorOrderBy does not.
  bool poeWhere = where == WhereAoOrdenar::SemMarcadorWhere ? !tinhaWhere : orderBy < 0;
  if (poeWhere) sql.Add(MarcadorWhere);
  sql.Add(MarcadorOrderBy);
  sql.Add("ORDER BY " + Aspas(campo) + sufixo);
}

void OrdenaGradePorColuna(TColumn* Column, WhereAoOrdenar where) {
  CursorEspera cursor;
  auto* query = dynamic_cast<TQuery*>(Column->Grid()->DataSource()->DataSet());
  if (!query) return;
  const std::string campo = Column->FieldName();  // the column goes when the grid rebuilds
  OrdenaPorColuna(query->SQL(), campo, "", where);
  query->Open();
}

void MontaPesquisa(TStrings& sql, const std::string& texto, const std::string& campoOrdem) {
  // one change: a query keeps the values its parameters of the same names had
  sql.BeginUpdate();
  sql.Clear();
  sql.Add("SELECT * FROM (");
  sql.Add(texto);
  sql.Add(")");
  sql.Add(MarcadorWhere);
  sql.Add(MarcadorOrderBy);
  // A blank order field leaves the bare marker, which OrdenaPesquisa can later find and fill.
  if (!Trim(campoOrdem).empty()) sql.Add("ORDER BY " + Aspas(Trim(campoOrdem)));
  sql.EndUpdate();
}

void PredicadoPesquisa(TStrings& sql, const std::string& coluna, CaixaPesquisa caixa,
                       const std::string& operador, const std::string& palavra, std::string& valor) {
  int where = UltimaLinhaCom(sql, MarcadorWhere);
  int orderBy = UltimaLinhaCom(sql, MarcadorOrderBy);
  // Without a WHERE marker the predicate goes in front of the ORDER BY marker, or at the end of
  // the text.
  if (where < 0) where = orderBy >= 0 ? orderBy : sql.Count();
  if (orderBy < where) orderBy = where;
  for (int i = orderBy - 1; i >= where; --i) sql.Delete(i);

  std::string expressao = Aspas(coluna);
  valor = Trim(palavra);
  // Column and value are folded the same way, otherwise the comparison would miss rows differing
  // only in case.
  switch (caixa) {
    case CaixaPesquisa::Maiusculas:
      expressao = "Upper(" + expressao + ")";
      valor = AnsiUpperCase(valor);
      break;
    case CaixaPesquisa::Minusculas:
      expressao = "Lower(" + expressao + ")";
      valor = AnsiLowerCase(valor);
      break;
    case CaixaPesquisa::Identico:
      break;
  }
  // The wildcards go into the bound value, not the SQL: "Contendo" with "ana" gives LIKE :PESQUISA
  // and "%ana%".
  std::string predicado;
  const std::string parametro = std::string(":") + ParametroPesquisa;
  if (operador == "Contendo") {
    predicado = "LIKE " + parametro;
    valor = "%" + valor + "%";
  } else if (operador == "Iniciado") {
    predicado = "LIKE " + parametro;
    valor += "%";
  } else if (operador == "Finalizado") {
    predicado = "LIKE " + parametro;
    valor = "%" + valor;
  } else if (operador == "=" || operador == "<" || operador == "<=" || operador == ">" || operador == ">=" ||
             operador == "<>") {
    predicado = operador + " " + parametro;
  } else {
    throw Exception("Operador de pesquisa inválido: " + operador);
  }
  sql.Insert(where, MarcadorWhere);
  sql.Insert(where + 1, "WHERE " + expressao + " " + predicado);
}

// Unlike OrdenaPorColuna, this also cuts at a marker on the first line and adds no WHERE marker.
void OrdenaPesquisa(TStrings& sql, const std::string& campo) {
  int orderBy = UltimaLinhaCom(sql, MarcadorOrderBy);
  if (orderBy >= 0) ApagaDesde(sql, orderBy);
  sql.Add(MarcadorOrderBy);
  sql.Add("ORDER BY " + Aspas(campo));
}

}  // namespace framework
