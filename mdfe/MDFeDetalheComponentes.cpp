#include "MDFeDetalheComponentes.h"

using framework::Cria;

namespace mdfe {

TLabel* Rotulo(TComponent* Owner, TWinControl* Parent, const std::string& Name, const std::string& Caption, int Left,
               int Top, int Width) {
  auto* l = Cria<TLabel>(Owner, Name, Parent);
  l->SetCaption(Caption);
  l->SetBounds(Left, Top, Width ? Width : static_cast<int>(Caption.size()) * 7 + 4, 13);
  return l;
}

TDBEdit* Caixa(TComponent* Owner, TWinControl* Parent, const std::string& Name, const std::string& Field, int Left,
               int Top, int Width) {
  auto* e = Cria<TDBEdit>(Owner, Name, Parent);
  e->SetBounds(Left, Top, Width, 21);
  e->SetDataField(Field);
  return e;
}

TDBText* Texto(TComponent* Owner, TWinControl* Parent, const std::string& Name, const std::string& Field, int Left,
               int Top, int Width) {
  auto* t = Cria<TDBText>(Owner, Name, Parent);
  t->SetBounds(Left, Top, Width, 17);
  t->SetDataField(Field);
  return t;
}

TSpeedButton* Pesquisa(TComponent* Owner, TWinControl* Parent, const std::string& Name, int Left, int Top) {
  auto* b = Cria<TSpeedButton>(Owner, Name, Parent);
  b->SetBounds(Left, Top, 23, 22);
  b->SetCaption("...");
  b->SetHint("Pesquisa");
  b->SetShowHint(true);
  return b;
}

TDBLookupComboBox* Lista(TComponent* Owner, TWinControl* Parent, const std::string& Name, const std::string& Field,
                         TDataSource* Source, const std::string& Key, const std::string& Text, int Left, int Top,
                         int Width) {
  auto* c = Cria<TDBLookupComboBox>(Owner, Name, Parent);
  c->SetBounds(Left, Top, Width, 21);
  c->SetDataField(Field);
  c->SetListSource(Source);
  c->SetKeyField(Key);
  c->SetListField(Text);
  return c;
}

TQuery* Consulta(TComponent* Owner, const std::string& Name, const std::string& SQL) {
  TQuery* q = Cria<TQuery>(Owner, Name);
  q->SetDatabaseName("Data_Base");
  q->SQL().SetText(SQL);
  return q;
}

TDataSource* Fonte(TComponent* Owner, const std::string& Name, TDataSet* DataSet) {
  auto* d = Cria<TDataSource>(Owner, Name);
  d->SetDataSet(DataSet);
  return d;
}

TTabSheet* Aba(TComponent* Owner, TPageControl* Pages, const std::string& Name, const std::string& Caption) {
  auto* t = Cria<TTabSheet>(Owner, Name);
  t->SetPageControl(Pages);
  t->SetCaption(Caption);
  return t;
}

void Reabre(TDataSet* DataSet) {
  DataSet->Close();
  DataSet->Open();
}

bool Vazio(const Variant& v) { return VarIsNull(v) || VarIsEmpty(v) || VarToStr(v).empty(); }

}  // namespace mdfe
