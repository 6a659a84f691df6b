// The screen's NFS-e side: the entry that shows the NFS-e tab alone and the NFS-e service status,
// and the checks of an invoice's return occurrence and of a CT-e's received titles.
#include "ui/Dialogs.h"
#include "host/U_RotinasGlobais.h"
#include "U_eDoc.h"
#include "U_eDoc_NFe.h"
#include "U_eDoc_NFSe.h"

bool TF_eDoc::abaNFSeVisivel() { return TabSheetNFSe->TabVisible() && TabSheetNFSe->Showing(); }

void TF_eDoc::gerenciarNFSe(int chave) {
  for (TTabSheet* t : {TabSheetMDFe, TabSheetCTe, TabSheetOrdemCompra, TabSheetRomaneio, TabSheetViagem, TabSheetNFe})
    t->SetTabVisible(false);
  TabSheetNFSe->SetTabVisible(true);
  PageControl1->SetActivePage(TabSheetNFSe);
  btnExportaRomaneioExcel->SetVisible(false);
  btnComprovante->SetVisible(false);
  Panel4->SetVisible(true);
  NFSe->Q_NFSe->Close();
  NFSe->Q_NFSe->ParamByName("chave")->SetAsInteger(chave);
  NFSe->Q_NFSe->Open();
  if (NFSe->Q_NFSe->IsEmpty()) {
    MessageDlg("Nenhum documento eletrônico (Próprio) a ser gerenciado", mtWarning, {mbOK});
    return;
  }
  Nucleo->configurarParametrosEDoc(Null());
  VerificaVencimentoCertificado("nfse");
  preencherMotivosContingencia(Nucleo->Q_Parametros->FieldByName("EDOC_MOTIVOS_CONTINGENCIA")->AsString());
  NFe->abrirParametrosVendas();
  if (NFe->parametroVendasAtivo("UTILIZA_NFE")) {
    Panel1->SetVisible(true);
    Pnl_Impressao->SetVisible(false);
    SetHeight(600);
  } else {
    configurarPaineisNFe(600);  // the printing panel: the company prints on paper
  }
  ShowModal();
}

void TF_eDoc::atualizarStatusNFSe() {
  try {
    if (!btnAtualizaStatus->Enabled()) return;
    // hiding the warning enables the buttons again: the status button is disabled after it
    exibirFalhaComunicacao(false, "");
    btnAtualizaStatus->SetEnabled(false);
    lblAmbiente->SetCaption("Produção");
    comboModo->SetItemIndex(0);
    comboModo->SetEnabled(false);
    GroupBoxMotivoContingencia->SetVisible(false);
    lblSefaz->SetCaption("-");
    lblScan->SetCaption("-");
    TimerAtualizaStatus->SetEnabled(false);
  } catch (const std::exception& e) {
    throw Exception(e.what());
  }
}

bool TF_eDoc::VerificaBO(double AID_NFe) {
  auto q = framework::ConsultaAvulsa(
      "SELECT COUNT(1) FROM NORVA_MAT.NOTA_SAIDA NS, NORVA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM B\n"
      " WHERE NS.ID_NOTA_FISCAL = :ID_NOTA_FISCAL AND B.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO");
  q->ParamByName("ID_NOTA_FISCAL")->SetAsFloat(AID_NFe);
  q->Open();
  return q->Fields(0)->AsInteger() > 0;
}
