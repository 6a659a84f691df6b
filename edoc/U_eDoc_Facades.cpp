// The row of action buttons every family shares: each facade looks at the tab that is showing and
// runs that family's operation (the MDF-e tab first, then the CT-e side, then the NFS-e tab, else
// the NF-e path of the invoice, load and purchase-order tabs).
#include "ui/Dialogs.h"
#include "net/FormEncoding.h"
#include "U_Inutilizacao_CTe.h"
#include "U_Inutilizacao_eDoc.h"
#include "U_eDoc.h"
#include "U_eDoc_CTe.h"
#include "U_eDoc_MDFe.h"
#include "U_eDoc_NFe.h"
#include "U_eDoc_NFSe.h"
#include "U_eDocApoio.h"
#include "U_eDocCancelamento.h"
#include "U_eDocCaminhos.h"

using edoc::ComDialogo;

void TF_eDoc::btnInutilizaClick(TObject*) {
  RichProgresso->Lines()->Clear();
  inutilizarFacade();
}

void TF_eDoc::btnExportaClick(TObject*) { exportarXmlFacade(); }
void TF_eDoc::btnReenviaClick(TObject*) {
  reenviarEmailFacade();
  // Reached whatever was answered inside reenviarEmailFacade, but not when that call throws. Each
  // sending gets a freshly fetched selection.
  if (PageControl1->ActivePage() == TabSheetRomaneio) {
    NFe->EnviarEmailTransportadora(NFe->selecionarNFe());
    NFe->enviarArquivosExpedicao(NFe->selecionarNFe());
  }
}
void TF_eDoc::btnImprimeClick(TObject*) { imprimeFacade(); }
void TF_eDoc::btnPreviewClick(TObject*) { previewFacade(); }

void TF_eDoc::inutilizarFacade() {
  if (abaMDFeVisivel()) {
    MessageDlg("Falta Desenvolver!", mtWarning, {mbOK});
    return;
  }
  if (abaCTeVisivel()) {
    ComDialogo<TF_Inutilizacao_CTe>(this, F_Inutilizacao_CTe, [](TF_Inutilizacao_CTe* d) { d->ShowModal(); });
    return;
  }
  // 1 stands for the NFS-e tab, 0 for every other one that gets here; the dialog must receive it
  // before ShowModal.
  const double servico = PageControl1->ActivePage() == TabSheetNFSe ? 1 : 0;
  ComDialogo<TF_Inutilizacao_eDoc>(this, F_Inutilizacao_eDoc, [servico](TF_Inutilizacao_eDoc* d) {
    d->setarTipoInutilizacao(servico);
    d->ShowModal();
  });
}

// Checks the selection before asking anything, so a selection refused by an exception never
// reaches the question or the folder dialog.
void TF_eDoc::exportarXmlFacade() {
  const bool mdfe = abaMDFeVisivel();
  if (mdfe)
    MDFe->verificaSelecaoExportaXMLMDFe(MDFe->selecionarMDFe());
  else if (abaCTeVisivel())
    CTe->verificaSelecaoExportaXMLCTe(CTe->selecionarCTe());
  else {
    // On the CT-e side with neither the CT-e nor the MDF-e tab showing, nothing is exported.
    if (!ladoCTeAtivo()) exportarXmlNFeFacade();
    return;
  }
  if (MessageDlg("Deseja realmente Exportar o XML?", mtConfirmation, {mbYes, mbNo}) != mrYes) return;
  habilitarBotoes(false, false);
  acaoComBotoes(false, [this, mdfe] {
    TFolderDialog siSelecionaPasta(this);
    siSelecionaPasta.SetTitle("Selecione a pasta");
    // Leaves only the lambda: a cancelled or empty folder choice ends the export and hands control
    // back to acaoComBotoes.
    if (!siSelecionaPasta.Execute() || siSelecionaPasta.Directory().empty()) return;
    const std::string pasta = siSelecionaPasta.Directory();
    RichProgresso->Lines()->Clear();
    TQuery* selecao = mdfe ? MDFe->selecionarMDFe() : CTe->selecionarCTe();
    // First() starts the export at the top, wherever the cursor of the selection stood. An
    // exception from one document ends the loop, and the success lines below are then not written.
    for (selecao->First(); !selecao->Eof(); selecao->Next()) {
      const std::string chave = selecao->FieldByName("CHAVE_ACESSO")->AsString();
      if (mdfe)
        MDFe->exportarXMLMDFe(chave, pasta);
      else
        CTe->exportarXMLCTe(chave, pasta);
    }
    Nucleo->exibirLog("", clGreen);
    Nucleo->exibirLog("Xml gerado com Sucesso no caminho: " + pasta, clGreen);
  });
}

void TF_eDoc::exportarXmlNFeFacade() {
  NFe->verificaSelecaoExportaXml(NFe->selecionarNFe());
  if (MessageDlg("Deseja realmente Exportar o XML?", mtConfirmation, {mbYes, mbNo}) != mrYes) return;
  TFolderDialog siSelecionaPasta(this);
  siSelecionaPasta.SetTitle("Selecione a pasta");
  if (!siSelecionaPasta.Execute() || siSelecionaPasta.Directory().empty()) return;
  const std::string pasta = siSelecionaPasta.Directory();
  RichProgresso->Lines()->Clear();
  // Disabled only once the folder is known, so the early returns above have nothing to restore.
  // From here on every handled way out has to enable the buttons again.
  habilitarBotoes(false, false);
  try {
    NFe->gerenciaExportacao(NFe->selecionarNFe(), pasta);
    Nucleo->exibirLog("", clGreen);
    Nucleo->exibirLog("Xml gerado com Sucesso no caminho: " + pasta, clGreen);
  } catch (const EAbort&) {
    // An abort goes on to the caller, so the buttons are restored before the rethrow; the shared
    // line at the end is not reached.
    habilitarBotoes(true, false);
    throw;
  } catch (const Exception& e) {
    // Other errors stop here: the selection is marked again, the message goes to the log in red,
    // and control falls through to enabling the buttons.
    NFe->remarcarSelecao(NFe->Q_NFeSelecionada);
    Nucleo->exibirLog(e.what(), clRed);
  }
  habilitarBotoes(true, false);
}

// Three separate routes, and the NF-e one returns on its own. A "no" to resending the invoices
// still leads to the question about the slips, as the two mailings are independent.
void TF_eDoc::reenviarEmailFacade() {
  if (!abaMDFeVisivel() && !ladoCTeAtivo() && PageControl1->ActivePage() != TabSheetNFSe) {
    NFe->verificaSelecaoReenviarEmail(NFe->selecionarNFe());
    if (MessageDlg("Deseja reenviar o email da nota Fiscal eletrônica?", mtConfirmation, {mbYes, mbNo}) == mrYes) {
      RichProgresso->Lines()->Clear();
      habilitarBotoes(false, false);
      NFe->gerenciaReenvioemails(NFe->selecionarNFe());
    }
    // the slips go again by e-mail where the company e-mails its slips, whatever the first answer
    if (!Nucleo->Q_Parametros->Active()) Nucleo->Q_Parametros->Open();
    // The parameter is tested first, so the question appears only where it is 1.
    if (Nucleo->Q_Parametros->FieldByName("ENVIAR_EMAIL_BOLETO")->AsInteger() == 1 &&
        MessageDlg("Deseja reenviar o email dos boletos das nota Fiscal eletrônica?", mtConfirmation, {mbYes, mbNo}) ==
            mrYes) {
      RichProgresso->Lines()->Clear();
      habilitarBotoes(false, false);
      NFe->gerarBoletosNotas(NFe->selecionarNFe(), opReenviar);
    }
    // One call serves both mailings, whether neither, one or both of them disabled the buttons.
    habilitarBotoes(true, false);
    return;
  }
  if (abaMDFeVisivel()) {
    MDFe->verificaSelecaoReenviarEmailMDFe(MDFe->selecionarMDFe());
    if (MessageDlg("Deseja reenviar o email da MDFe?", mtConfirmation, {mbYes, mbNo}) == mrYes) {
      RichProgresso->Lines()->Clear();
      habilitarBotoes(false, false);
      MDFe->gerenciaReenvioEmailsMDFe(MDFe->selecionarMDFe());
    }
  } else if (abaCTeVisivel()) {
    CTe->verificaSelecaoReenviarEmailCTe(CTe->selecionarCTe());
    if (MessageDlg("Deseja reenviar o email da CTe?", mtConfirmation, {mbYes, mbNo}) == mrYes) {
      RichProgresso->Lines()->Clear();
      habilitarBotoes(false, false);
      CTe->gerenciaReenvioEmailsCte(CTe->selecionarCTe());
    }
  } else if (abaNFSeVisivel()) {
    // Goes straight to sending: unlike the other families, no selection check or question is made
    // here.
    NFSe->gerenciaReenvioemailsNFSe(NFSe->selecionarNFSe());
  }
  habilitarBotoes(true, false);
}

// The CT-e side decides first; the MDF-e branch is reached only when that side is inactive and the
// MDF-e tab is showing.
void TF_eDoc::cancelarFacade() {
  if (ladoCTeAtivo()) {
    cancelarFacadeDocumentos(true);
    return;
  }
  if (!abaMDFeVisivel()) {
    cancelarFacadeDocumentos(false);
    return;
  }
  acaoComBotoes(true, [this] {
    MDFe->verificaSelecaoCancelamentoMDFe(MDFe->selecionarMDFe());
    if (MessageDlg("Deseja realmente Cancelar esta(s) MDFe(s)?", mtConfirmation, {mbYes, mbNo}) != mrYes) return;
    ComDialogo<TF_eDocCancelamento>(this, F_eDocCancelamento, [this](TF_eDocCancelamento*) {
      RichProgresso->Lines()->Clear();
      // The justification and the flag are shared state: both are cleared before the run so that
      // nothing from an earlier cancellation carries over into this one.
      Cancelamento.cancJustificativa.clear();
      Cancelamento.cancelamento_nota = false;
      habilitarBotoes(false, false);
      MDFe->gerenciaCancelamentoMDFe(MDFe->selecionarMDFe());
    });
  });
}

// One path for CT-e and NF-e: check, confirm, then run inside the justification dialog. Errors
// other than an abort end in the log with the selection marked again, so the caller sees a normal
// return.
void TF_eDoc::cancelarFacadeDocumentos(bool cte) {
  try {
    TQuery* selecao = cte ? CTe->selecionarCTe() : NFe->selecionarNFe();
    // Filled on the NF-e side by the selection check and handed on to gerenciaCancelamento; for a
    // CT-e it stays empty and unused.
    std::vector<int> deixadas;
    if (cte)
      CTe->verificaSelecaoCancelamentoCTe(selecao);
    else
      deixadas = NFe->verificaSelecaoCancelamento(selecao);
    // A "no" returns without touching the buttons, since they are disabled only later, inside the
    // dialog's callback.
    if (MessageDlg(cte ? "Deseja realmente Cancelar esta(s) CTe(s)?" : "Deseja realmente Cancelar esta(s) NFe(s)?",
                   mtConfirmation, {mbYes, mbNo}) != mrYes)
      return;
    ComDialogo<TF_eDocCancelamento>(this, F_eDocCancelamento, [this, cte, &deixadas](TF_eDocCancelamento*) {
      RichProgresso->Lines()->Clear();
      Cancelamento.cancJustificativa.clear();
      Cancelamento.cancelamento_nota = false;
      habilitarBotoes(false, false);
      if (cte)
        CTe->gerenciaCancelamentoCTe(CTe->selecionarCTe());
      else
        NFe->gerenciaCancelamento(NFe->selecionarNFe(), deixadas);
      if (!cte && NFe->utilizaSistemaMonitoramento) NFe->cancelarViagemMonitoramentoRavex();
    });
    if (cte) CTe->processarAverbacaoSeguroCTe(CTe->Q_CTeSelecionado);
    // cancelamento_nota was reset to false above, so it is true here only if this run set it. On
    // other tabs the group keeps its present visibility.
    if (!cte && Cancelamento.cancelamento_nota && PageControl1->ActivePage() == TabSheetNFe)
      GroupCancelamento->SetVisible(true);
  } catch (const EAbort&) {
    // This handler stands before the general one so that an abort is passed on to the caller and
    // not logged as an error.
    habilitarBotoes(true, false);
    throw;
  } catch (const Exception& e) {
    if (cte)
      CTe->remarcarSelecaoCTe(CTe->Q_CTeSelecionado);
    else
      NFe->remarcarSelecao(NFe->Q_NFeSelecionada);
    Nucleo->exibirLog("", clRed);
    Nucleo->exibirLog(e.what(), clRed);
  }
  habilitarBotoes(true, false);
}

// The NFS-e tab has no branch of its own here and prints through the NF-e path, whereas the
// preview does tell it apart.
void TF_eDoc::imprimeFacade() {
  try {
    if (abaMDFeVisivel())
      MDFe->imprimirMDFe();
    else if (abaCTeVisivel())
      CTe->imprimirCTe();
    else
      NFe->imprimirNFe();
  } catch (...) {
    // Catches everything, so the buttons come back whatever was thrown; the error itself is left
    // to the caller and not logged here.
    habilitarBotoes(true, false);
    throw;
  }
  habilitarBotoes(true, false);
}

// Leaves the buttons alone, so no path has to restore them. An abort passes through; any other
// Exception ends as a red line in the log.
void TF_eDoc::previewFacade() {
  try {
    if (abaCTeVisivel())
      CTe->previewCTe();
    else if (abaMDFeVisivel())
      MDFe->previewMDFe();
    else if (abaNFSeVisivel())
      previewNFSe();
    else
      NFe->previewNFe();
  } catch (const EAbort&) {
    throw;
  } catch (const Exception& e) {
    Nucleo->exibirLog(e.what(), clRed);
  }
}
