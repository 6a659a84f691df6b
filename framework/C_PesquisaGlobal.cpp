/*
 * Runs a modal search over a query that the caller has prepared. Open shows the form, FormShow
 * empties the word and runs the first search, and Pesquisa binds the word as a LIKE pattern and
 * reopens the query. A click on a column title rewrites the statement's ORDER BY and keeps the
 * bound values. On OK the current row is copied into Results, where GetResults can read it after
 * the dialog is gone.
 */
#include "C_PesquisaGlobal.h"
#include "C_Consultas.h"

#include <algorithm>

#include "C_ClausulaSQL.h"
#include "C_Componentes.h"
#include "ui/DBGrids.h"
#include "ui/Dialogs.h"
#include "db/Field.h"

using framework::Cria;
using framework::CriaBotao;

TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;

TF_PesquisaGlobal::TF_PesquisaGlobal(TComponent* AOwner) : TForm(AOwner) {
  SetName("F_PesquisaGlobal");
  SetCaption("Pesquisa");
  SetPosition(poScreenCenter);
  SetKeyPreview(true);
  SetBounds(0, 0, 620, 420);
  Query = framework::CriaConsulta(this, "Query");
  DataSource1 = Cria<TDataSource>(this, "DataSource1");
  DataSource1->SetDataSet(Query);
  Panel1 = Cria<TPanel>(this, "Panel1", this);
  Panel1->SetAlign(alTop);
  Panel1->SetHeight(60);
  Edit_WordSearch = Cria<TEdit>(this, "Edit_WordSearch", Panel1);
  Edit_WordSearch->SetBounds(8, 8, 300, 21);
  Label1 = Cria<TLabel>(this, "Label1", Panel1);
  Label1->SetCaption("Modo de Pesquisa:");
  Label1->SetBounds(8, 36, 100, 16);
  RadioConteudo = Cria<TRadioButton>(this, "RadioConteudo", Panel1);
  RadioConteudo->SetCaption("Conteúdo");
  RadioIniciado = Cria<TRadioButton>(this, "RadioIniciado", Panel1);
  RadioIniciado->SetCaption("Iniciado por");
  RadioFinalizado = Cria<TRadioButton>(this, "RadioFinalizado", Panel1);
  RadioFinalizado->SetCaption("Finalizado por");
  // Contents is the starting mode; Pesquisa tests only the other two buttons and falls back to
  // this one.
  RadioConteudo->SetChecked(true);
  RadioConteudo->SetBounds(112, 34, 90, 20);
  RadioIniciado->SetBounds(206, 34, 100, 20);
  RadioFinalizado->SetBounds(310, 34, 110, 20);
  B_Pesquisa = CriaBotao(this, Panel1, "B_Pesquisa", "&Pesquisar", "");
  B_Pesquisa->SetBounds(316, 6, 80, 26);
  Panel_Botoes = Cria<TPanel>(this, "Panel_Botoes", this);
  Panel_Botoes->SetAlign(alBottom);
  Panel_Botoes->SetHeight(36);
  DBGrid1 = Cria<TDBGrid>(this, "DBGrid1", this);
  DBGrid1->SetAlign(alClient);
  DBGrid1->SetDataSource(DataSource1);
  DBGrid1->SetReadOnly(true);
  B_OK = CriaBotao(this, Panel_Botoes, "B_OK", "&OK", "");
  B_OK->SetLeft(446);
  B_Cancela = CriaBotao(this, Panel_Botoes, "B_Cancela", "&Cancela", "");
  B_Cancela->SetLeft(524);
  OnShow = [this](TObject* s) { FormShow(s); };
  DBGrid1->OnTitleClick = [this](TColumn* c) { DBGrid1TitleClick(c); };
  DBGrid1->OnDblClick = [this](TObject* s) { DBGrid1DblClick(s); };
  B_Pesquisa->OnClick = [this](TObject* s) { B_PesquisaClick(s); };
  B_OK->OnClick = [this](TObject* s) { B_OKClick(s); };
  B_Cancela->OnClick = [this](TObject* s) { B_CancelaClick(s); };
}

// Answers Null unless the dialog ends with OK, and Results is then empty, as it is cleared before
// showing.
Variant TF_PesquisaGlobal::Open() {
  Panel1->SetVisible(WordSearch);
  Results.clear();
  SetModalResult(mrNone);
  if (ShowModal() != mrOk) return Null();
  for (int i = 0; i < Query->FieldCount(); ++i) Results.push_back(Query->Fields(i)->Value());
  // ResultField counts from 1, so 1 reads Fields(0); it must lie between 1 and the field count.
  return Query->Fields(ResultField - 1)->Value();
}

Variant TF_PesquisaGlobal::GetResults(int Index) const {
  if (Index < 1 || Index > static_cast<int>(Results.size())) return Null();
  return Results[static_cast<size_t>(Index - 1)];
}

// For "ab" the bound text is "%AB%", "AB%" or "%AB", depending on the mode. The word is put in
// upper case, so the statement has to compare it with upper-case text. An empty word leaves only %
// signs, which match any text that is not null.
void TF_PesquisaGlobal::Pesquisa() {
  std::string palavra = AnsiUpperCase(Trim(Edit_WordSearch->Text()));
  std::string valor = "%" + palavra + "%";
  if (RadioIniciado->Checked()) valor = palavra + "%";
  else if (RadioFinalizado->Checked()) valor = "%" + palavra;
  Query->Close();
  // A statement without this parameter is simply run again.
  if (TParam* p = Query->Params().FindParam("WordSearch")) p->SetAsString(valor);
  Query->Open();
}

void TF_PesquisaGlobal::FormShow(TObject*) {
  Edit_WordSearch->SetText("");
  Pesquisa();
  // With the word panel hidden the edit cannot take the focus, so the grid gets it.
  if (WordSearch && Edit_WordSearch->CanFocus()) SetActiveControl(Edit_WordSearch);
  else if (DBGrid1->CanFocus()) SetActiveControl(DBGrid1);
}

void TF_PesquisaGlobal::B_PesquisaClick(TObject*) { Pesquisa(); }

// Sorts by the clicked column: the text before WHERE and the condition are kept, and an existing
// ORDER BY is replaced. The first "where" and "order by" found in the text must be those of the
// outer statement. Repeated clicks on one title give ASC, DESC, ASC.
void TF_PesquisaGlobal::DBGrid1TitleClick(TColumn* Column) {
  const std::string antigo = Query->SQL().Text();
  const std::string texto = TrimRight(antigo);
  const std::string minusculo = LowerCase(texto);
  const size_t where = minusculo.find("where");
  const size_t orderBy = minusculo.find("order by");
  // npos is the largest size_t, so min picks whichever word was found first, or the whole text if
  // neither was.
  std::string novo = texto.substr(0, std::min(where, orderBy));
  if (where != std::string::npos) {
    size_t fim = orderBy != std::string::npos && orderBy > where ? orderBy : texto.size();
    // 5 is the length of "where"; the condition runs up to ORDER BY or to the end.
    novo = TrimRight(novo) + " where " + Trim(texto.substr(where + 5, fim - where - 5));
  }
  const std::string campo = framework::Aspas(Column->FieldName());  // before the grid rebuilds
  const std::string ascendente = campo + " ASC /* ORDER ASC */";
  // The direction is remembered only in the statement's own ending, comment included, so this text
  // must stay equal to the one appended below.
  bool jaAscendente = texto.size() >= ascendente.size() &&
                      texto.compare(texto.size() - ascendente.size(), ascendente.size(), ascendente) == 0;
  novo = TrimRight(novo) + " order by " + campo + (jaAscendente ? " DESC /* ORDER DESC */" : " ASC /* ORDER ASC */");

  // New SQL rebuilds the parameters, so their values are saved and put back by position; the kept
  // condition leaves their order unchanged.
  std::vector<Variant> valores;
  for (int i = 0; i < Query->ParamCount(); ++i) valores.push_back(Query->Params().Items(i)->Value());
  auto restaura = [&] {
    for (int i = 0; i < Query->ParamCount() && i < static_cast<int>(valores.size()); ++i)
      Query->Params().Items(i)->SetValue(valores[static_cast<size_t>(i)]);
  };
  try {
    Query->SQL().SetText(novo);
    restaura();
    Query->Open();
  } catch (const Exception&) {
    MessageDlg("Erro no filtro!", mtError, {mbOK}, 0);
    // Puts the old statement and values back and reopens, so the grid shows rows again before
    // Abort silently ends the click.
    Query->SQL().SetText(antigo);
    restaura();
    Query->Open();
    Abort();
  }
}

void TF_PesquisaGlobal::DBGrid1DblClick(TObject*) { B_OK->Click(); }

void TF_PesquisaGlobal::B_OKClick(TObject*) { SetModalResult(mrOk); }

void TF_PesquisaGlobal::B_CancelaClick(TObject*) { SetModalResult(mrCancel); }
