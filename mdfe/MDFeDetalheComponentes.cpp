/*
 * Builds the controls, queries and grids of the manifest editor's screens and holds the lookup
 * logic those screens share. A builder creates its component under Owner, places it on Parent
 * where it is visual, and returns a pointer. Data-aware boxes leave here with a field name but no
 * data source; LigaControles supplies it later by walking the parent's tree. On the lookup side, a
 * search writes the chosen value into the box's field and then runs the box's exit handler, while
 * the two Saida functions derive a line's names and codes from its id column.
 */
#include "MDFeDetalheComponentes.h"

#include "framework/C_Consultas.h"
#include "framework/C_PesquisaGlobal5.h"
#include "ui/Dialogs.h"
#include "host/U_RotinasGlobais.h"

using framework::Cria;

namespace mdfe {

// A Width of 0, the default, is estimated from the caption at 7 pixels a character plus 4: "Tipo"
// gives 4 * 7 + 4 = 32. The count is of bytes, so an accented letter stored as two bytes widens
// the label a little.
TLabel* Rotulo(TComponent* Owner, TWinControl* Parent, std::string Name, const std::string& Caption, int Left,
               int Top, int Width) {
  auto* l = Cria<TLabel>(Owner, std::move(Name), Parent);
  l->SetCaption(Caption);
  l->SetBounds(Left, Top, Width ? Width : static_cast<int>(Caption.size()) * 7 + 4, 13);
  return l;
}

TDBEdit* Caixa(TComponent* Owner, TWinControl* Parent, std::string Name, const std::string& Field, int Left,
               int Top, int Width) {
  auto* e = Cria<TDBEdit>(Owner, std::move(Name), Parent);
  e->SetBounds(Left, Top, Width, 21);
  e->SetDataField(Field);
  return e;
}

TDBText* Texto(TComponent* Owner, TWinControl* Parent, std::string Name, const std::string& Field, int Left,
               int Top, int Width) {
  auto* t = Cria<TDBText>(Owner, std::move(Name), Parent);
  t->SetBounds(Left, Top, Width, 17);
  t->SetDataField(Field);
  return t;
}

TSpeedButton* Pesquisa(TComponent* Owner, TWinControl* Parent, std::string Name, int Left, int Top) {
  auto* b = Cria<TSpeedButton>(Owner, std::move(Name), Parent);
  b->SetBounds(Left, Top, 23, 22);
  b->SetCaption("...");
  b->SetHint("Pesquisa");
  b->SetShowHint(true);
  return b;
}

// Two bindings meet here: Field is the record's column that receives the choice, while Source, Key
// and Text supply the rows, the value taken from a row and the text shown. The record's own data
// source still has to be set by the caller.
TDBLookupComboBox* Lista(TComponent* Owner, TWinControl* Parent, std::string Name, const std::string& Field,
                         TDataSource* Source, const std::string& Key, const std::string& Text, int Left, int Top,
                         int Width) {
  auto* c = Cria<TDBLookupComboBox>(Owner, std::move(Name), Parent);
  c->SetBounds(Left, Top, Width, 21);
  c->SetDataField(Field);
  c->SetListSource(Source);
  c->SetKeyField(Key);
  c->SetListField(Text);
  return c;
}

TDataSource* Fonte(TComponent* Owner, std::string Name, TDataSet* DataSet) {
  auto* d = Cria<TDataSource>(Owner, std::move(Name));
  d->SetDataSet(DataSet);
  return d;
}

TTabSheet* Aba(TComponent* Owner, TPageControl* Pages, std::string Name, const std::string& Caption) {
  auto* t = Cria<TTabSheet>(Owner, std::move(Name));
  t->SetPageControl(Pages);
  t->SetCaption(Caption);
  return t;
}

// Close comes first so that Open runs the query again and picks up changed parameters and rows.
void Reabre(TDataSet* DataSet) {
  DataSet->Close();
  DataSet->Open();
}

// Null, unassigned and empty text all count as empty; a number 0 does not, since its text is "0".
bool Vazio(const Variant& v) { return VarIsNull(v) || VarIsEmpty(v) || VarToStr(v).empty(); }

// Upd is an output: it receives the new update object, which belongs to Owner like the query. Name
// needs its two-character prefix, because substr(2) cuts it off unconditionally: "Q_Seguro" gives
// "UPD_Seguro".
TQuery* Filho(TComponent* Owner, const std::string& Name, const std::string& SQL, bool Cache, TUpdateSQL*& Upd,
              const std::string& Insere, const std::string& Modifica, const std::string& Exclui) {
  TQuery* q = framework::CriaConsulta(Owner, Name, SQL);
  q->SetCachedUpdates(Cache);
  Upd = Cria<TUpdateSQL>(Owner, "UPD_" + Name.substr(2));
  Upd->InsertSQL().SetText(Insere);
  Upd->ModifySQL().SetText(Modifica);
  Upd->DeleteSQL().SetText(Exclui);
  q->SetUpdateObject(Upd);
  return q;
}



// View is an output too. Editavel is applied to the view and again to each column, while inserting
// and deleting through the grid stay off whatever its value. A column is named from the grid and
// its field, so a field listed twice would produce two columns of the same name.
TcxGrid* Grade(TComponent* Owner, TWinControl* Parent, const std::string& Name, TcxGridDBTableView*& View,
               TDataSource* Source, std::initializer_list<Coluna> Colunas, bool Editavel) {
  auto* g = Cria<TcxGrid>(Owner, Name, Parent);
  View = Cria<TcxGridDBTableView>(Owner, "tv" + Name.substr(3));
  View->DataController()->SetDataSource(Source);
  View->OptionsView().GroupByBox = false;
  View->OptionsData().Editing = Editavel;
  View->OptionsData().Inserting = false;
  View->OptionsData().Deleting = false;
  TcxGridLevel* nivel = g->AddLevel();
  nivel->SetName("lv" + Name.substr(3));
  nivel->SetGridView(View);
  for (const Coluna& c : Colunas) {
    TcxGridDBColumn* col = View->CreateColumn();
    col->SetName("col" + Name.substr(3) + c.campo);
    col->SetCaption(c.titulo);
    col->DataBinding()->SetFieldName(c.campo);
    col->SetWidth(c.largura);
    col->Options().Editing = Editavel;
  }
  return g;
}

TSpeedButton* Botao(TComponent* Owner, TWinControl* Parent, std::string Name, const std::string& Caption,
                    int Left, int Top, int Width) {
  auto* b = Cria<TSpeedButton>(Owner, std::move(Name), Parent);
  b->SetCaption(Caption);
  b->SetHint(Caption);
  b->SetBounds(Left, Top, Width, 25);
  return b;
}

// Recursion reaches boxes nested in panels and tab sheets. A control that already has a data
// source is given the new one, so boxes of another dataset under the same parent must be linked
// after this call. The list source of a lookup is not touched.
void LigaControles(TWinControl* Parent, TDataSource* Source) {
  for (int i = 0; i < Parent->ControlCount(); ++i) {
    TControl* filho = Parent->Controls(i);
    if (auto* d = filho->AsDataAware(); d && !d->DataField().empty()) d->SetDataSource(Source);
    if (auto* w = filho->AsWinControl()) LigaControles(w, Source);
  }
}

// With Left 170, Top 8 and Width 120 the label sits at 8, the box at 23 and the button at 292, 22.
// Name must have at least three characters, the prefix that is swapped for "lbl" or "btn".
TDBEdit* CaixaRotulada(TComponent* Owner, TWinControl* Parent, const std::string& Name, const std::string& Caption,
                       const std::string& Field, int Left, int Top, int Width, TSpeedButton** Busca) {
  Rotulo(Owner, Parent, "lbl" + Name.substr(3), Caption, Left, Top, Width);  // the caption over its box
  TDBEdit* e = Caixa(Owner, Parent, Name, Field, Left, Top + 15, Width);
  if (Busca) *Busca = Pesquisa(Owner, Parent, "btn" + Name.substr(3), Left + Width + 2, Top + 14);
  return e;
}

void Libera(TDBEdit* Box, TSpeedButton* Button, bool Liberar) {
  Box->SetReadOnly(!Liberar);
  Box->SetColor(Liberar ? clWindow : clBtnFace);
  if (Button) Button->SetEnabled(Liberar);
}

namespace {

// Null and empty text both read as "", so the null flags are compared as well. An unchanged value
// is not written, which spares the record a needless modification.
void Atribui(TField* f, const Variant& v) {
  if (VarToStr(f->Value()) != VarToStr(v) || f->IsNull() != VarIsNull(v)) f->SetValue(v);
}

}  // namespace

// Prefixo picks the columns: the id is read from Prefixo_ID, the name goes to Prefixo_NOM and the
// code to Prefixo_COD. Code and UF are looked up only for an id that is neither null nor zero.
void SaidaMunicipio(TDataSet* Linha, const std::string& Prefixo, bool ComUF) {
  TField* id = Linha->FieldByName(Prefixo + "_ID");
  const Variant nome = id->IsNull() ? Null() : BuscaCampo("NORVA_FIN.CIDADE", "DESCRICAO", "ID_CIDADE", "", id->Value());
  Atribui(Linha->FieldByName(Prefixo + "_NOM"), nome);
  if (id->IsNull() || id->AsFloat() == 0) return;
  Atribui(Linha->FieldByName(Prefixo + "_COD"),
          BuscaCampo("NORVA_FIN.CIDADE", "CODIGO_MUNICIPIO_IBGE", "ID_CIDADE", "", id->Value()));
  if (ComUF) Atribui(Linha->FieldByName("UF"), BuscaCampo("NORVA_FIN.CIDADE", "UF", "ID_CIDADE", "", id->Value()));
}

void SaidaDestinatario(TDataSet* Linha) {
  TField* id = Linha->FieldByName("DESTINATARIO_ID_ENTIDADE");
  const Variant nome = id->IsNull() ? Null() : BuscaCampo("NORVA_VEN.ENTIDADE", "NOME", "ID_ENTIDADE", "", id->Value());
  Atribui(Linha->FieldByName("RAZAO_SOCIAL"), nome);
  // An id without a registered name is not tested for activity. For an inactive recipient the name
  // is already in the row when Abort stops the handler that called.
  if (!id->IsNull() && id->AsFloat() != 0 && !VarIsNull(nome) && RetornaEntidadeAtiva(id->AsFloat()) == 0) {
    MessageDlg("Atenção! Esse Destinatário encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ",
               mtError, {mbOK}, 0);
    Abort();
  }
}

namespace {

void Escolhe(TDBEdit* Box, const std::string& sql, int Coluna) {
  const Variant v = F_PesquisaGlobal5->Open(sql, Coluna, 2, 3, pgWordSearch, "");
  // Focus returns to the box before the cancel test, so giving up the search also leaves the user
  // there.
  if (Box->CanFocus()) Box->SetFocus();
  if (VarIsNull(v) || VarIsEmpty(v)) return;
  TDataSet* ds = Box->Field()->DataSet();
  if (ds->State() != dsEdit && ds->State() != dsInsert) ds->Edit();
  Box->Field()->SetValue(v);
  // Writing the field from code does not fire the exit event, so the handler that fills the
  // dependent columns is called by hand.
  if (Box->OnExit) Box->OnExit(Box);
}

}  // namespace

void PesquisaMunicipio(TDBEdit* Box) {
  // Escolhe writes to the field directly and would bypass the box's read-only state, hence the
  // test here.
  if (Box->ReadOnly()) return;
  Escolhe(Box, "SELECT ID_CIDADE \"Código\", DESCRICAO \"Descrição\" FROM NORVA_FIN.CIDADE ORDER BY ID_CIDADE", 1);
}

void PesquisaDestinatario(TDBEdit* Box) {
  // The CT-e lines keep the entity's id; the NF-e line its code.
  const bool porCodigo = Box->DataField() == "CODIGO_ENTIDADE";
  Escolhe(Box,
          std::string("SELECT ") + (porCodigo ? "CODIGO_ENTIDADE" : "ID_ENTIDADE") +
              " \"Código\", NOME \"Razão Social\", CPF_CNPJ \"CNPJ\", FANTASIA \"Fantasia\"\n"
              "  FROM NORVA_VEN.V_ENTIDADE",
          1);
}

}  // namespace mdfe
