// The marker editing of list statements.
#include <gtest/gtest.h>

#include "framework/C_ClausulaSQL.h"

using namespace framework;

namespace {
// Ends every line with CR LF, the last one included, so "A", "B" gives "A\r\nB\r\n", the form in
// which the list's Text is compared.
std::string Linhas(std::initializer_list<const char*> l) {
  std::string s;
  for (const char* x : l) s += std::string(x) + "\r\n";
  return s;
}
}  // namespace

TEST(ClausulaSQL, OrderingByColumnOnTheListAndInTheEditor) {
  struct Caso {
    std::string inicial;
    WhereAoOrdenar where;
    std::string esperado;
  } casos[] = {
      {Linhas({"SELECT * FROM T"}), WhereAoOrdenar::SemMarcadorWhere,
       Linhas({"SELECT * FROM T", MarcadorWhere, MarcadorOrderBy, "ORDER BY \"NOME\" DESC"})},
      {Linhas({"SELECT * FROM T", MarcadorWhere, "WHERE X = 1", MarcadorOrderBy, "ORDER BY \"A\""}),
       WhereAoOrdenar::SemMarcadorWhere,
       Linhas({"SELECT * FROM T", MarcadorWhere, "WHERE X = 1", MarcadorOrderBy, "ORDER BY \"NOME\" DESC"})},
      // The editor adds the WHERE marker whenever no ORDER BY marker was there, even with one.
      {Linhas({"SELECT * FROM T", MarcadorWhere}), WhereAoOrdenar::SemMarcadorOrderBy,
       Linhas({"SELECT * FROM T", MarcadorWhere, MarcadorWhere, MarcadorOrderBy, "ORDER BY \"NOME\" DESC"})},
      {Linhas({"SELECT * FROM T", MarcadorWhere}), WhereAoOrdenar::SemMarcadorWhere,
       Linhas({"SELECT * FROM T", MarcadorWhere, MarcadorOrderBy, "ORDER BY \"NOME\" DESC"})},
  };
  for (const Caso& c : casos) {
    TStringList sql;
    sql.SetText(c.inicial);
    // The direction is passed with its leading blank, because it is put straight after the quoted
    // column: "NOME" and then " DESC".
    OrdenaPorColuna(sql, "NOME", " DESC", c.where);
    EXPECT_EQ(sql.Text(), c.esperado) << c.inicial;
  }
}

TEST(ClausulaSQL, QuotedIdentifiersDoubleInnerQuotes) {
  EXPECT_EQ(Aspas("NOME"), "\"NOME\"");
  // The inner quote is doubled and an outer pair added, so the three characters A"B come out as
  // six.
  EXPECT_EQ(Aspas("A\"B"), "\"A\"\"B\"");
}

// Each row gives the predicate line and the bound value expected from one operator. Contendo puts
// % on both sides, Iniciado after the word and Finalizado before it, while >= binds the word as it
// is. The first row also trims: " ab " becomes "%AB%".
TEST(ClausulaSQL, WordSearchPredicates) {
  struct Caso {
    CaixaPesquisa caixa;
    const char* operador;
    const char* palavra;
    const char* linha;
    const char* valor;
  } casos[] = {
      {CaixaPesquisa::Maiusculas, "Contendo", " ab ", "WHERE Upper(\"NOME\") LIKE :PESQUISA", "%AB%"},
      {CaixaPesquisa::Minusculas, "Iniciado", "AÇÃO", "WHERE Lower(\"NOME\") LIKE :PESQUISA", "ação%"},
      {CaixaPesquisa::Identico, "Finalizado", "Ab", "WHERE \"NOME\" LIKE :PESQUISA", "%Ab"},
      {CaixaPesquisa::Identico, ">=", "10", "WHERE \"NOME\" >= :PESQUISA", "10"},
  };
  for (const Caso& c : casos) {
    TStringList sql;
    // The statement becomes a subquery, so the predicate can be added after the WHERE marker
    // without touching the inner text.
    MontaPesquisa(sql, "SELECT NOME FROM T", "");
    std::string valor;
    PredicadoPesquisa(sql, "NOME", c.caixa, c.operador, c.palavra, valor);
    // The repeated call checks that a search replaces the one before it: the expected text has a
    // single WHERE line.
    PredicadoPesquisa(sql, "NOME", c.caixa, c.operador, c.palavra, valor);
    EXPECT_EQ(sql.Text(), Linhas({"SELECT * FROM (", "SELECT NOME FROM T", ")", MarcadorWhere, c.linha, MarcadorOrderBy}));
    EXPECT_EQ(valor, c.valor);
  }
}
