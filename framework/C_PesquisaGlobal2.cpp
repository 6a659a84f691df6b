/*
 * Runs a modal search dialog whose statement is handed to Open, with an optional word search by
 * column and operator. Open loads and opens the query, switches the word controls on or off to
 * suit Style, and reads the result field from the current row on OK. Menu items, double click and
 * Enter in the grid click the buttons, so each action has a single handler.
 */
#include "C_PesquisaGlobal2.h"

#include "C_DialogoPesquisa.h"

using framework::CriaBotao;
using framework::CriaItem;

TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;

namespace {
// The closing null marks the end, as the array is passed without a length.
const char* const Operadores2[] = {"Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>", nullptr};
constexpr char32_t Enter = 13;
}  // namespace

TF_PesquisaGlobal2::TF_PesquisaGlobal2(TComponent* AOwner) : TForm(AOwner) {
  SetName("F_PesquisaGlobal2");
  SetCaption("Pesquisa ");
  framework::MontaDialogoPesquisa(this, Operadores2);
  // Removes the menu item's shortcut; Enter in the grid is handled by DBGrid1KeyPress.
  OK1->SetShortCut(0);
  B_Pesquisa = CriaBotao(this, Panel1, "B_Pesquisa", "&Pesquisar", "Localiza um registro");
  B_Pesquisa->SetBounds(522, 6, 80, 26);
  Pesquisar1 = CriaItem(this, PopupMenu1, "Pesquisar1", "&Pesquisar", "F3");
  // Taken out and inserted again at index 0 to stand first in the menu.
  PopupMenu1->Items()->Remove(Pesquisar1);
  PopupMenu1->Items()->Insert(0, Pesquisar1);
  DBGrid1->OnKeyPress = [this](TObject* s, char32_t& k) { DBGrid1KeyPress(s, k); };
  B_Pesquisa->OnClick = [this](TObject* s) { B_PesquisaClick(s); };
  Pesquisar1->OnClick = [this](TObject* s) { Pesquisar1Click(s); };
}

// ResultField and DefaultOperator count from 1: operator 4 selects index 3 of ComboBox2. Any
// ending but OK answers Null. The value is read before fecha is destroyed at the return.
Variant TF_PesquisaGlobal2::Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                 pgStyle Style) {
  Query->Close();
  framework::MontaPesquisa(Query->SQL(), SQL, "");
  framework::FechaAoSair<TQuery> fecha(Query);
  Query->Open();
  bool palavra = Style == pgWordSearch;
  B_Pesquisa->SetVisible(palavra);
  Panel1->SetVisible(palavra);
  // The menu item would otherwise still offer the search while its button is hidden.
  Pesquisar1->SetEnabled(palavra);
  if (palavra) {
    framework::PreencheColunas(Query, ComboBox1, DefaultField, false);
    ComboBox2->SetItemIndex(DefaultOperator - 1);
  }
  SetModalResult(mrNone);
  if (ShowModal() != mrOk) return Null();
  return Query->Fields(ResultField - 1)->Value();
}

void TF_PesquisaGlobal2::FormShow(TObject*) {
  if (Word_Search->CanFocus()) SetActiveControl(Word_Search);
}

void TF_PesquisaGlobal2::DBGrid1TitleClick(TColumn* Column) { framework::OrdenaPeloTitulo(Query, Column); }

void TF_PesquisaGlobal2::DBGrid1DblClick(TObject*) { B_OK->Click(); }

void TF_PesquisaGlobal2::DBGrid1KeyPress(TObject*, char32_t& Key) {
  if (Key != Enter) return;
  // Zero marks the key as handled, so the grid does not act on it as well.
  Key = 0;
  B_OK->Click();
}

void TF_PesquisaGlobal2::B_OKClick(TObject*) { SetModalResult(mrOk); }

void TF_PesquisaGlobal2::B_CancelaClick(TObject*) { SetModalResult(mrCancel); }

void TF_PesquisaGlobal2::B_PesquisaClick(TObject*) { framework::PesquisaPalavra(this); }

void TF_PesquisaGlobal2::Pesquisar1Click(TObject*) { B_Pesquisa->Click(); }

void TF_PesquisaGlobal2::OK1Click(TObject*) { B_OK->Click(); }

void TF_PesquisaGlobal2::Cancela1Click(TObject*) { B_Cancela->Click(); }

void TF_PesquisaGlobal2::Localizar1Click(TObject*) {
  B_Pesquisa->Click();
  // Moves the focus to the rows found, where Enter then confirms the current one.
  if (DBGrid1->CanFocus()) SetActiveControl(DBGrid1);
}
