#pragma once
// What the search dialogs TF_PesquisaGlobal5 and TF_PesquisaGlobal2 share: their grid, word-search
// panel and menus, the word search and the title click.
#include "C_Consultas.h"
#include "C_ClausulaSQL.h"
#include "C_Componentes.h"
#include "ui/DBGrids.h"
#include "db/Field.h"
#include "db/Query.h"

namespace framework {

CaixaPesquisa CaixaEscolhida(TRadioButton* Minuscula, TRadioButton* Identico);
// Field names of the result, for the column list of the word search; the entry CampoPadrao
// (from 1) is selected before ROWID leaves the list (when TiraRowid).
void PreencheColunas(TQuery* Query, TComboBox* Colunas, int CampoPadrao, bool TiraRowid);

// The grid, the word-search panel and the menus of the search dialogs.
template <class F>
void MontaDialogoPesquisa(F* Form, const char* const* Operadores) {
  Form->SetKeyPreview(true);
  Form->SetPosition(poScreenCenter);
  Form->SetBorderStyle(fbsDialog);
  Form->SetBounds(0, 0, 620, 420);
  Form->Query = framework::CriaConsulta(Form, "Query");
  Form->DataSource1 = Cria<TDataSource>(Form, "DataSource1");
  Form->DataSource1->SetDataSet(Form->Query);
  Form->Panel1 = Cria<TPanel>(Form, "Panel1", Form);
  Form->Panel1->SetAlign(alTop);
  Form->Panel1->SetHeight(60);
  Form->Word_Search = Cria<TEdit>(Form, "Word_Search", Form->Panel1);
  Form->Word_Search->SetBounds(8, 8, 220, 21);
  Form->ComboBox1 = Cria<TComboBox>(Form, "ComboBox1", Form->Panel1);
  Form->ComboBox1->SetStyle(csDropDownList);
  Form->ComboBox1->SetBounds(236, 8, 160, 21);
  Form->ComboBox2 = Cria<TComboBox>(Form, "ComboBox2", Form->Panel1);
  Form->ComboBox2->SetStyle(csDropDownList);
  Form->ComboBox2->SetBounds(404, 8, 110, 21);
  for (const char* const* o = Operadores; *o; ++o) Form->ComboBox2->Items()->Add(*o);
  Form->RadioMaiuscula = Cria<TRadioButton>(Form, "RadioMaiuscula", Form->Panel1);
  Form->RadioMaiuscula->SetCaption("&Maiúsculas");
  Form->RadioMinuscula = Cria<TRadioButton>(Form, "RadioMinuscula", Form->Panel1);
  Form->RadioMinuscula->SetCaption("Mi&núsculas");
  Form->RadioIdentico = Cria<TRadioButton>(Form, "RadioIdentico", Form->Panel1);
  Form->RadioIdentico->SetCaption("&Idêntico");
  Form->RadioMaiuscula->SetChecked(true);
  Form->RadioMaiuscula->SetBounds(8, 34, 100, 20);
  Form->RadioMinuscula->SetBounds(112, 34, 100, 20);
  Form->RadioIdentico->SetBounds(216, 34, 100, 20);
  Form->Panel_Botoes = Cria<TPanel>(Form, "Panel_Botoes", Form);
  Form->Panel_Botoes->SetAlign(alBottom);
  Form->Panel_Botoes->SetHeight(36);
  Form->DBGrid1 = Cria<TDBGrid>(Form, "DBGrid1", Form);
  Form->DBGrid1->SetAlign(alClient);
  Form->DBGrid1->SetDataSource(Form->DataSource1);
  Form->DBGrid1->SetReadOnly(true);
  Form->B_OK = CriaBotao(Form, Form->Panel_Botoes, "B_OK", "&OK", "");
  Form->B_OK->SetLeft(446);
  Form->B_Cancela = CriaBotao(Form, Form->Panel_Botoes, "B_Cancela", "&Cancela", "");
  Form->B_Cancela->SetLeft(524);
  Form->PopupMenu1 = Cria<TPopupMenu>(Form, "PopupMenu1");
  Form->OK1 = CriaItem(Form, Form->PopupMenu1, "OK1", "OK", "Enter");
  Form->Cancela1 = CriaItem(Form, Form->PopupMenu1, "Cancela1", "Cancela", "Esc");
  Form->SetPopupMenu(Form->PopupMenu1);
  Form->DBGrid1->SetPopupMenu(Form->PopupMenu1);
  Form->PopupMenu2 = Cria<TPopupMenu>(Form, "PopupMenu2");
  Form->Localizar1 = CriaItem(Form, Form->PopupMenu2, "Localizar1", "Localizar", "Enter");
  Form->Word_Search->SetPopupMenu(Form->PopupMenu2);

  Form->OnShow = [Form](TObject* s) { Form->FormShow(s); };
  Form->DBGrid1->OnTitleClick = [Form](TColumn* c) { Form->DBGrid1TitleClick(c); };
  Form->DBGrid1->OnDblClick = [Form](TObject* s) { Form->DBGrid1DblClick(s); };
  Form->B_OK->OnClick = [Form](TObject* s) { Form->B_OKClick(s); };
  Form->B_Cancela->OnClick = [Form](TObject* s) { Form->B_CancelaClick(s); };
  Form->OK1->OnClick = [Form](TObject* s) { Form->OK1Click(s); };
  Form->Cancela1->OnClick = [Form](TObject* s) { Form->Cancela1Click(s); };
  Form->Localizar1->OnClick = [Form](TObject* s) { Form->Localizar1Click(s); };
}

// Runs the word search of a search dialog; the number of rows found.
template <class F>
int PesquisaPalavra(F* Form) {
  CursorEspera cursor;
  std::string valor;
  PredicadoPesquisa(Form->Query->SQL(), Form->ComboBox1->Text(), CaixaEscolhida(Form->RadioMinuscula, Form->RadioIdentico),
                    Form->ComboBox2->Text(), Form->Word_Search->Text(), valor);
  Form->Query->ParamByName(ParametroPesquisa)->SetAsString(valor);
  Form->Query->Open();
  return Form->Query->RecordCount();
}

// The title click of the search dialogs 5 and 2: ascending by the clicked column.
void OrdenaPeloTitulo(TQuery* Query, TColumn* Column);


}  // namespace framework
