/*
 * Edits one component of a freight payment: a type from a lookup list, a value and a description
 * that is open only for type 99. The constructor names the fields but sets no record source, so
 * Liga must be called before the controls can show a record. FormShow reruns the type query, and
 * closing the type list decides whether the description can be typed.
 */
#include "U_DetalhesComponentePagFrete.h"

#include "framework/C_Componentes.h"
#include "MDFeDetalheComponentes.h"

using framework::Cria;
using namespace mdfe;

TF_DetalhesComponentePagFrete* F_DetalhesComponentePagFrete = nullptr;

TF_DetalhesComponentePagFrete::TF_DetalhesComponentePagFrete(TComponent* AOwner) : TF_DetailGrid5(AOwner) {
  SetName("F_DetalhesComponentePagFrete");
  SetCaption("Detalhes Componentes do Pagamento do Frete");
  SetBounds(0, 0, 520, 200);
  Q_Tipo = mdfe::CriaConsulta(this, "Q_Tipo",
                          "SELECT CODIGO, DESCRICAO, CODIGO || ' - ' || DESCRICAO DESCRITIVO\n"
                          "  FROM NORVA_FIS.V_TIPO_COMPONENTE_FRETE\n"
                          " ORDER BY CODIGO");
  DS_Tipo = Fonte(this, "DS_Tipo", Q_Tipo);
  pnlDados = Cria<TPanel>(this, "pnlDados", this);
  pnlDados->SetAlign(alClient);
  pnlDados->SetBevelOuter(bvNone);
  Rotulo(this, pnlDados, "lblTipo", "Tipo", 8, 8);
  DBLK_Tipo = Lista(this, pnlDados, "DBLK_Tipo", "TIPO_COMPONENTE", DS_Tipo, "CODIGO", "DESCRITIVO", 8, 23, 300);
  DBEValorComponente = CaixaRotulada(this, pnlDados, "DBEValorComponente", "Valor Componente", "VALOR_COMPONENTE", 320, 8, 120);
  DBEDescricao = CaixaRotulada(this, pnlDados, "DBEDescricao", "Descrição", "DESCRICAO", 8, 52, 430);
  DBEDescricao->SetMaxLength(60);
  DBEDescricao->SetEnabled(false);
  DBLK_Tipo->OnCloseUp = [this](TObject* s) { DBLK_TipoCloseUp(s); };
}

void TF_DetalhesComponentePagFrete::Liga(TDataSource* Fonte) {
  DBLK_Tipo->SetDataSource(Fonte);
  DBEValorComponente->SetDataSource(Fonte);
  DBEDescricao->SetDataSource(Fonte);
}

void TF_DetalhesComponentePagFrete::FormShow(TObject* Sender) {
  TF_DetailGrid5::FormShow(Sender);
  Reabre(Q_Tipo);
}

void TF_DetalhesComponentePagFrete::DBLK_TipoCloseUp(TObject*) {
  TField* tipo = DBLK_Tipo->Field();
  const bool outro = tipo->AsString() == "99";
  DBEDescricao->SetEnabled(outro);
  // Leaving type 99 erases its description. The record is put into edit first because Clear is a
  // write, and a description that is already null is skipped so that merely closing the list does
  // not start an edit.
  if (!outro && !DBEDescricao->Field()->IsNull()) {
    TDataSet* d = tipo->DataSet();
    if (d->State() != dsEdit && d->State() != dsInsert) d->Edit();
    DBEDescricao->Field()->Clear();
  }
}
