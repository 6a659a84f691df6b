/*
 * Builds a detail form with a single edit box tied to the LACRE column by name; the box has no
 * dataset until Liga hands it a data source, so that call comes before use.
 */
#include "U_MDFeDetalheLacre.h"

#include "framework/C_Componentes.h"

using framework::Cria;

TF_MDFeDetalheLacre* F_MDFeDetalheLacre = nullptr;

TF_MDFeDetalheLacre::TF_MDFeDetalheLacre(TComponent* AOwner) : TF_DetailGrid5(AOwner) {
  SetName("F_MDFeDetalheLacre");
  SetCaption("Detalhe MDFe Lacre");
  SetBounds(0, 0, 360, 140);
  pnlDados = Cria<TPanel>(this, "pnlDados", this);
  pnlDados->SetAlign(alClient);
  pnlDados->SetBevelOuter(bvNone);
  auto* l = Cria<TLabel>(this, "lblLacre", pnlDados);
  l->SetCaption("Lacre");
  l->SetBounds(8, 15, 40, 13);
  DBEdit1 = Cria<TDBEdit>(this, "DBEdit1", pnlDados);
  DBEdit1->SetBounds(56, 12, 200, 21);
  DBEdit1->SetDataField("LACRE");
}
