#pragma once
// Editing of list statements around the markers "/* Clausula WHERE */" and
// "/* Clausula ORDER BY */", shared by the list screen, the editor, the search and filter dialogs.
#include <string>
#include <string_view>

#include "rtl/Classes.h"

class TColumn;

namespace framework {

inline constexpr const char* MarcadorWhere = "/* Clausula WHERE */";
inline constexpr const char* MarcadorOrderBy = "/* Clausula ORDER BY */";

// Index of the last line holding the text, -1 when none does.
int UltimaLinhaCom(const TStrings& sql, std::string_view texto);
bool TemLinhaCom(const TStrings& sql, std::string_view texto);
// Deletes the line at `inicio` and every line after it.
void ApagaDesde(TStrings& sql, int inicio);
// A column name as a quoted identifier: "NOME" (a double quote inside is doubled).
std::string Aspas(std::string_view nome);

// When should the title click add the WHERE marker before the new ORDER BY lines?
enum class WhereAoOrdenar {
  SemMarcadorWhere,     // the text had no WHERE marker (list screen)
  SemMarcadorOrderBy,   // no line held the ORDER BY marker (record editor)
};
// Replaces the ORDER BY part by the marker and "ORDER BY <field><suffix>" (list screen and editor).
// An ORDER BY marker on the first line is left in place.
void OrdenaPorColuna(TStrings& sql, const std::string& campo, const std::string& sufixo, WhereAoOrdenar where);

// The title click of a VCL grid column on a list screen or an editor: the grid's query is ordered
// by the column (hourglass cursor meanwhile) and reopened.
void OrdenaGradePorColuna(TColumn* Column, WhereAoOrdenar where);

// The search dialogs' statement: "SELECT * FROM (", the caller's text, ")", the WHERE and
// ORDER BY markers and, with an order field, "ORDER BY" and the quoted trimmed field.
void MontaPesquisa(TStrings& sql, const std::string& texto, const std::string& campoOrdem);

// Word search of the search dialogs: the letter case option and the operator give the predicate
// "WHERE <column expression> <operator> :PESQUISA" that replaces an earlier one between the
// markers; the value to bind comes back in `valor`.
enum class CaixaPesquisa { Maiusculas, Minusculas, Identico };
inline constexpr const char* ParametroPesquisa = "PESQUISA";
void PredicadoPesquisa(TStrings& sql, const std::string& coluna, CaixaPesquisa caixa,
                       const std::string& operador, const std::string& palavra, std::string& valor);
// The title click of the search dialogs: the ORDER BY part becomes "ORDER BY <field>".
void OrdenaPesquisa(TStrings& sql, const std::string& campo);

}  // namespace framework
