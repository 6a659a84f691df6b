/*
 * Shows one instalment of a term payment as a due date and an amount, both bound to their fields
 * in the constructor and filled once Liga hands them the record's source.
 */
#include "U_DetalhesInfoPagPrazo.h"

#include "framework/C_Componentes.h"
#include "MDFeDetalheComponentes.h"

using framework::Cria;
using namespace mdfe;

TF_DetalhesInfoPagPrazo* F_DetalhesInfoPagPrazo = nullptr;

TF_DetalhesInfoPagPrazo::TF_DetalhesInfoPagPrazo(TComponent* AOwner) : TF_DetailGrid5(AOwner) {
  SetName("F_DetalhesInfoPagPrazo");
  SetCaption("Detalhes Informações do Pagamento a Prazo");
  SetBounds(0, 0, 420, 160);
  pnlDados = Cria<TPanel>(this, "pnlDados", this);
  pnlDados->SetAlign(alClient);
  pnlDados->SetBevelOuter(bvNone);
  Rotulo(this, pnlDados, "lblVencimento", "Vencimento", 8, 8);
  DBDE_Vencimento = Cria<TcxDBDateTimeEdit>(this, "DBDE_Vencimento", pnlDados);
  // Top 23 is the label's 8 plus 15, the same offset CaixaRotulada gives the value box beside it.
  DBDE_Vencimento->SetBounds(8, 23, 150, 21);
  DBDE_Vencimento->SetDataField("DATA_VENCIMENTO");
  DBEValorContrato = CaixaRotulada(this, pnlDados, "DBEValorContrato", "Valor Parcela", "VALOR_CONTRATO", 170, 8, 120);
}

void TF_DetalhesInfoPagPrazo::Liga(TDataSource* Fonte) {
  DBDE_Vencimento->SetDataSource(Fonte);
  DBEValorContrato->SetDataSource(Fonte);
}
