// The consult base's title click: the ORDER BY clause always last behind its marker, replaced by
// the next click; the marker found on its last line; a bad column leaves the query closed.
#include "printing/C_Consult_Form5.h"
#include "ui/DBGrids.h"
#include "db/Field.h"
#include "Impressao.h"

namespace {

// A form with a two-column grid over table T, whose names run against its codes. Ordering by NOME
// and by CODIGO therefore gives opposite rows, and the rows show which clause ran.
class Consulta : public Impressao {
 protected:
  void SetUp() override {
    Impressao::SetUp();
    q = TabelaT(3);
    // The table is wanted, not its query: the text is emptied so that each test adds its own
    // SELECT.
    q->Close();
    q->SQL().Clear();
    ds = std::make_unique<TDataSource>(nullptr);
    ds->SetDataSet(q);
    tela = TCustomForm::Create<TF_Consult_Form5>(Application);
    grid = new TDBGrid(tela);
    grid->SetParent(tela);
    grid->SetDataSource(ds.get());
    for (const char* campo : {"CODIGO", "NOME"}) grid->AddColumn()->SetFieldName(campo);
  }
  // The form goes first, taking the grid it owns, because the grid is tied to the data source and
  // query that the base then destroys. It is null if SetUp stopped early.
  void TearDown() override {
    if (tela) tela->Free();
    Impressao::TearDown();
  }
  std::vector<std::string> Linhas() const {
    std::vector<std::string> out;
    for (int i = 0; i < q->SQL().Count(); ++i) out.push_back(q->SQL()[i]);
    return out;
  }
  // Reads the rows in the query's order and leaves it at the end.
  std::vector<std::string> Nomes() {
    std::vector<std::string> out;
    for (q->First(); !q->Eof(); q->Next()) out.push_back(q->FieldByName("NOME")->AsString());
    return out;
  }
  // Null when no column has the field.
  TColumn* Coluna(const std::string& campo) {
    for (int i = 0; i < grid->ColumnCount(); ++i)
      if (grid->Columns(i)->FieldName() == campo) return grid->Columns(i);
    return nullptr;
  }
  TQuery* q = nullptr;
  TF_Consult_Form5* tela = nullptr;
  TDBGrid* grid = nullptr;
};

}  // namespace

TEST_F(Consulta, TitleClicksPutTheMarkersAndReplaceTheOrdering) {
  q->SQL().Add("SELECT * FROM T");
  tela->CliqueTitulo(Coluna("NOME"));
  EXPECT_EQ(Linhas(), (std::vector<std::string>{"SELECT * FROM T", "/* Clausula WHERE */", "/* Clausula ORDER BY */",
                                                "ORDER BY \"NOME\""}));
  EXPECT_TRUE(q->Active());
  EXPECT_EQ(Nomes(), (std::vector<std::string>{"Nome 1", "Nome 2", "Nome 3"}));
  // The second click finds the markers already there, so the text stays at four lines and only the
  // clause changes.
  tela->CliqueTitulo(Coluna("CODIGO"));
  EXPECT_EQ(Linhas(), (std::vector<std::string>{"SELECT * FROM T", "/* Clausula WHERE */", "/* Clausula ORDER BY */",
                                                "ORDER BY \"CODIGO\""}));
  EXPECT_EQ(Nomes(), (std::vector<std::string>{"Nome 3", "Nome 2", "Nome 1"}));
  EXPECT_EQ(Screen->Cursor(), crDefault);
}

// The marker also stands inside the subquery on the first line. A rewrite from that match would
// cut away the outer query's own lines; starting from the last match replaces just the DESC
// clause.
TEST_F(Consulta, TheRewriteStartsAtTheLastMarkerLine) {
  for (const char* linha : {"SELECT * FROM (SELECT * FROM T /* Clausula ORDER BY */)", "/* Clausula WHERE */",
                            "/* Clausula ORDER BY */", "ORDER BY CODIGO DESC"})
    q->SQL().Add(linha);
  tela->CliqueTitulo(Coluna("NOME"));
  EXPECT_EQ(Linhas(), (std::vector<std::string>{"SELECT * FROM (SELECT * FROM T /* Clausula ORDER BY */)",
                                                "/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"NOME\""}));
  EXPECT_EQ(Nomes(), (std::vector<std::string>{"Nome 1", "Nome 2", "Nome 3"}));
}

// The grid has the column but the SELECT does not, so the failure comes when the query is opened,
// after the new clause was written. The clause stays in the text, and the cursor is restored
// although the click raises.
TEST_F(Consulta, AColumnTheSelectDoesNotHaveLeavesTheQueryClosed) {
  q->SQL().Add("SELECT CODIGO FROM T");
  grid->AddColumn()->SetFieldName("OUTRO");
  EXPECT_ANY_THROW(tela->CliqueTitulo(Coluna("OUTRO")));
  EXPECT_FALSE(q->Active());
  EXPECT_EQ(Linhas().back(), "ORDER BY \"OUTRO\"");
  EXPECT_EQ(Screen->Cursor(), crDefault);
}

TEST_F(Consulta, TheButtonsOfTheBase) {
  EXPECT_EQ(tela->B_Localiza->Caption(), "&Localizar");
  EXPECT_EQ(tela->B_Sair->Hint(), "Fechar a janela");
  EXPECT_TRUE(tela->b_detalhe->Visible());
  EXPECT_FALSE(tela->b_grafico->Visible());
}
