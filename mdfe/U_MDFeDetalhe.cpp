#include "U_MDFeDetalhe.h"

#include "C_Componentes.h"
#include "U_MDFe.h"

using framework::Cria;

TF_MDFeDetalhe* F_MDFeDetalhe = nullptr;

namespace {

TQuery* CriaEstados(TComponent* Owner, const std::string& Name) {
  TQuery* q = Cria<TQuery>(Owner, Name);
  q->SetDatabaseName("Data_Base");
  q->SQL().Add("SELECT CODIGO_ORGAO_SEFAZ, UF FROM NORVA_MAT.ESTADO ORDER BY UF");
  return q;
}

TDBLookupComboBox* CriaListaEstados(TComponent* Owner, TWinControl* Parent, const std::string& Name,
                                    TDataSource* Lista, int Left) {
  auto* c = Cria<TDBLookupComboBox>(Owner, Name, Parent);
  c->SetBounds(Left, 8, 60, 21);
  c->SetListSource(Lista);
  c->SetKeyField("UF");
  c->SetListField("UF");
  return c;
}

}  // namespace

TF_MDFeDetalhe::TF_MDFeDetalhe(TComponent* AOwner) : TF_DetailGrid5(AOwner) {
  SetName("F_MDFeDetalhe");
  SetCaption("Detalhes Manifesto Eletrônico de Documentos Fiscais - MDFe");
  SetBounds(0, 0, 900, 600);
  pnlTopo = Cria<TPanel>(this, "pnlTopo", this);
  pnlTopo->SetAlign(alTop);
  pnlTopo->SetHeight(80);
  Q_UFInicial = CriaEstados(this, "Q_UFInicial");
  Q_UFFinal = CriaEstados(this, "Q_UFFinal");
  DS_UFInicial = Cria<TDataSource>(this, "DS_UFInicial");
  DS_UFInicial->SetDataSet(Q_UFInicial);
  DS_UFFinal = Cria<TDataSource>(this, "DS_UFFinal");
  DS_UFFinal->SetDataSet(Q_UFFinal);
  lcbUFInicial = CriaListaEstados(this, pnlTopo, "lcbUFInicial", DS_UFInicial, 8);
  lcbUFFinal = CriaListaEstados(this, pnlTopo, "lcbUFFinal", DS_UFFinal, 80);
  edtProdutoPredominante = Cria<TDBEdit>(this, "edtProdutoPredominante", pnlTopo);
  edtProdutoPredominante->SetBounds(152, 8, 80, 21);
  edtProdutoPredominanteDesc = Cria<TDBEdit>(this, "edtProdutoPredominanteDesc", pnlTopo);
  edtProdutoPredominanteDesc->SetBounds(240, 8, 300, 21);
}

void TF_MDFeDetalhe::LigaRegistro() {
  if (!F_MDFe || lcbUFInicial->DataSource()) return;
  lcbUFInicial->SetDataSource(F_MDFe->DS_MainTable);
  lcbUFInicial->SetDataField("UF_CARREGAMENTO_INICIAL");
  lcbUFFinal->SetDataSource(F_MDFe->DS_MainTable);
  lcbUFFinal->SetDataField("UF_DESCARREGAMENTO_FINAL");
  edtProdutoPredominante->SetDataSource(F_MDFe->DS_MainTable);
  edtProdutoPredominante->SetDataField("CODIGO_PRODUTO");
  edtProdutoPredominanteDesc->SetDataSource(F_MDFe->DS_MainTable);
  edtProdutoPredominanteDesc->SetDataField("PRODUTO_PREDOMINANTE");
}

void TF_MDFeDetalhe::FormShow(TObject* Sender) {
  LigaRegistro();
  if (!Q_UFInicial->Active()) Q_UFInicial->Open();
  if (!Q_UFFinal->Active()) Q_UFFinal->Open();
  TF_DetailGrid5::FormShow(Sender);
}
