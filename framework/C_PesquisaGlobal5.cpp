/*
 * Runs a statement in a modal dialog and hands back one column of the row the user confirms. Open
 * prepares the query, the search panel and the style, then blocks in ShowModal; the handlers end
 * it by setting the modal result, and Open reads the answer from the row the query stands on. Menu
 * items and the grid's double click go through the buttons' Click, so a button's handler is the
 * one place to change an action.
 */
#include "C_PesquisaGlobal5.h"

#include "C_DialogoPesquisa.h"

using framework::Cria;
using framework::CriaBotao;
using framework::CriaItem;

TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;


namespace {
// The position counts: DefaultOperator is this list's index plus one, so 3 preselects "Contendo".
// The nullptr marks the end for the code that walks the list.
const char* const Operadores5[] = {"Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>", nullptr};
}

TF_PesquisaGlobal5::TF_PesquisaGlobal5(TComponent* AOwner) : TForm(AOwner) {
  SetName("F_PesquisaGlobal5");
  SetCaption("Pesquisa ");
  framework::MontaDialogoPesquisa(this, Operadores5);
  B_Localiza = CriaBotao(this, Panel1, "B_Localiza", "&Localizar", "Localiza um registro");
  B_Localiza->SetBounds(522, 6, 80, 26);
  B_Localiza->SetEnabled(false);
  Pesquisar1 = CriaItem(this, PopupMenu1, "Pesquisar1", "&Localizar", "F3");
  // Taken out and put back at index 0, so that the search item stands first in the menu.
  PopupMenu1->Items()->Remove(Pesquisar1);
  PopupMenu1->Items()->Insert(0, Pesquisar1);
  Query->AfterOpen = [this](TDataSet* d) { QueryAfterOpen(d); };
  Word_Search->OnChange = [this](TObject* s) { Word_SearchChange(s); };
  B_Localiza->OnClick = [this](TObject* s) { B_LocalizaClick(s); };
  Pesquisar1->OnClick = [this](TObject* s) { Pesquisar1Click(s); };
}

Variant TF_PesquisaGlobal5::Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                 pgStyle Style, const std::string& OrderField) {
  Query->Close();
  // The word survives when the same statement is opened again. OrderField takes no part in the
  // comparison, so a new order alone keeps it too.
  if (SQL != FUltimaPesquisa) Word_Search->SetText("");
  FUltimaPesquisa = SQL;
  framework::MontaPesquisa(Query->SQL(), SQL, OrderField);
  // Declared before Query->Open, so the query is also closed when opening or showing throws.
  framework::FechaAoSair<TQuery> fecha(Query);
  Query->Open();
  // Has to be set before ShowModal, because FormShow picks the first focused control by it.
  FStyle = Style;
  bool palavra = Style == pgWordSearch;
  B_Localiza->SetVisible(palavra);
  Panel1->SetVisible(palavra);
  Pesquisar1->SetEnabled(palavra);
  if (palavra) {
    framework::PreencheColunas(Query, ComboBox1, DefaultField, true);
    ComboBox2->SetItemIndex(DefaultOperator - 1);
  }
  // Clears the result of the previous showing, since the same form can be opened again.
  SetModalResult(mrNone);
  if (ShowModal() != mrOk) return Null();
  // Field numbers start at 1, so ResultField 1 reads Fields(0). The Variant is built before the
  // guard's destructor closes the query.
  return Query->Fields(ResultField - 1)->Value();
}

void TF_PesquisaGlobal5::FormShow(TObject*) {
  if (FStyle == pgWordSearch) {
    SetActiveControl(Word_Search);
    Word_Search->SelectAll();
  } else {
    SetActiveControl(DBGrid1);
  }
}

void TF_PesquisaGlobal5::QueryAfterOpen(TDataSet*) {
  for (int i = 0; i < DBGrid1->ColumnCount(); ++i) {
    TColumn* c = DBGrid1->Columns(i);
    // Hiding touches the grid column alone: ROWID remains a field of the query and still counts in
    // ResultField.
    if (SameText(c->FieldName(), "ROWID")) c->SetVisible(false);
  }
}

void TF_PesquisaGlobal5::DBGrid1TitleClick(TColumn* Column) { framework::OrdenaPeloTitulo(Query, Column); }

void TF_PesquisaGlobal5::DBGrid1DblClick(TObject*) { B_OK->Click(); }

void TF_PesquisaGlobal5::B_OKClick(TObject*) { SetModalResult(mrOk); }

void TF_PesquisaGlobal5::B_CancelaClick(TObject*) { SetModalResult(mrCancel); }

void TF_PesquisaGlobal5::B_LocalizaClick(TObject*) {
  int linhas = framework::PesquisaPalavra(this);
  // A single hit confirms the dialog at once; several put the cursor on the first, and none leaves
  // the dialog open.
  if (linhas == 1) B_OK->Click();
  else if (linhas > 1) Query->First();
}

void TF_PesquisaGlobal5::Word_SearchChange(TObject*) { B_Localiza->SetEnabled(!Word_Search->Text().empty()); }

void TF_PesquisaGlobal5::Pesquisar1Click(TObject*) { B_Localiza->Click(); }

void TF_PesquisaGlobal5::OK1Click(TObject*) { B_OK->Click(); }

void TF_PesquisaGlobal5::Cancela1Click(TObject*) { B_Cancela->Click(); }

void TF_PesquisaGlobal5::Localizar1Click(TObject*) {
  B_Localiza->Click();
  if (DBGrid1->CanFocus()) SetActiveControl(DBGrid1);
}
