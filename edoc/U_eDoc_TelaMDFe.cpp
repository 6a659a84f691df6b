// The screen's MDF-e side: the MDF-e status labels, the Send, Resolve and Close buttons with the
// facades that dispatch them by the active tab, the driver and observation buttons, the
// cancellation dialog's answer and the panel's action frame, and the MDF-e entry.
#include <cstdlib>

#include "framework/C_Componentes.h"
#include "framework/C_Consultas.h"
#include "ui/Dialogs.h"
#include "net/FormEncoding.h"
#include "host/U_FuncoesTexto.h"
#include "host/U_RotinasGlobais.h"
#include "U_eDoc.h"
#include "U_eDoc_CTe.h"
#include "U_eDoc_MDFe.h"
#include "U_eDoc_NFe.h"
#include "U_eDoc_NFSe.h"
#include "U_eDocApoio.h"
#include "U_eDocCaminhos.h"
#include "U_eDocObservacao.h"
#include "U_eDocTexto.h"

// TabVisible only says that the tab is offered. gerenciarViagem can offer the MDF-e tab while the
// trip tab stays active, so Showing must confirm that the page is the one on display before a
// button acts on manifests.
bool TF_eDoc::abaMDFeVisivel() { return TabSheetMDFe->TabVisible() && TabSheetMDFe->Showing(); }

void TF_eDoc::gerenciarMDFe() {
  for (TTabSheet* t : {TabSheetCTe, TabSheetNFSe, TabSheetOrdemCompra, TabSheetRomaneio, TabSheetNFe, TabSheetViagem})
    t->SetTabVisible(false);
  TabSheetMDFe->SetTabVisible(true);
  PageControl1->SetActivePage(TabSheetMDFe);
  Panel4->SetVisible(true);
  for (TControl* c : {btnEncerra, btnPreview, btnExporta}) c->SetVisible(true);
  for (TControl* c : {btnInserirCondutor, btnComprovante, btnInutiliza, btnDocumentos, btnTermoCompromisso, BtnCertificados})
    c->SetVisible(false);
  btnExportaRomaneioExcel->SetVisible(false);
  // Runs after the visibility changes above, because the placement skips hidden buttons and would
  // otherwise leave gaps or overlaps.
  posicionarBotoesImpressao("DAMDFE");
  // False ends the entry before the certificate check and the show; the layout set above stays as
  // it is.
  if (!MDFe->abrirMDFe()) return;
  VerificaVencimentoCertificado("mdfe");
  preencherMotivosContingencia(Nucleo->Q_Parametros->FieldByName("EDOC_MOTIVOS_CONTINGENCIA")->AsString());
  preencherModosMDFe();
  comboModo->SetItemIndex(0);
  ShowModal();
}

// Packs the visible buttons from left to right, each one starting where the previous one ended
// plus two pixels. With "DAMDFE" the row starts at 351, so a preview button 70 wide puts the next
// visible one at 423. Any other document name starts at 274 and uses the order that includes
// btnInutiliza.
void TF_eDoc::posicionarBotoesImpressao(const std::string& documento) {
  const bool mdfe = documento == "DAMDFE";
  LblDanfeDacte->SetCaption(documento);
  LblDanfeDacte->SetLeft(mdfe ? 350 : 273);
  // the shown buttons side by side, two pixels apart
  int esquerda = mdfe ? 351 : 274;
  const std::vector<TSpeedButton*> ordem =
      mdfe ? std::vector<TSpeedButton*>{btnPreview, btnImprime, btnReenvia, btnExporta, btnEncerra}
           : std::vector<TSpeedButton*>{btnImprime, btnPreview, btnReenvia, btnExporta, btnInutiliza, btnEncerra};
  for (TSpeedButton* b : ordem) {
    if (!b->Visible()) continue;
    b->SetLeft(esquerda);
    esquerda += b->Width() + 2;
  }
  // the extras from the left edge, their heading only over shown ones
  esquerda = 8;
  for (TSpeedButton* b : {btnDocumentos, BtnCertificados, btnComprovante, BtnMonitoramento, btnTermoCompromisso}) {
    if (!b->Visible()) continue;
    b->SetLeft(esquerda);
    esquerda += b->Width() + 2;
  }
  // The position moves past 8 only when at least one extra was placed, so it doubles as the test
  // for a shown button.
  lblExtras->SetVisible(esquerda > 8);
}

namespace {

using edoc::Limpo;

// The text from just after `marca` on (all of it when absent).
std::string Depois(const std::string& s, const std::string& marca, size_t alem = 0) {
  const size_t p = s.find(marca);
  if (p == std::string::npos) return s;
  // The clamp keeps the start within the string: substr throws when it begins past the end, which
  // a reply cut off right after the marker would cause.
  return s.substr(std::min(s.size(), p + marca.size() + alem));
}

// An absent marker gives an empty string here, whereas Depois gives the whole text back; a label
// whose end marker is missing is therefore left blank instead of showing the rest of the reply.
std::string Antes(const std::string& s, const std::string& marca) {
  const size_t p = s.find(marca);
  return p == std::string::npos ? std::string() : s.substr(0, p);
}

}  // namespace

// Reads the reply from left to right, each step cutting off what was already used, so the markers
// must come in the order AMBIENTE, MODOATUAL, NORMAL. For "MODOATUAL=Normal" the first ten
// characters contain NORMAL, six are kept, "Normal" matches and the mode index becomes 0; another
// mode name gives index 1, which also shows the contingency reasons.
void TF_eDoc::exibirStatusServicoMDFe(const std::string& retorno) {
  std::string s = Depois(retorno, "AMBIENTE=");
  lblAmbiente->SetCaption(Limpo(Antes(s, "MODOATUAL")));
  s = Depois(s, "MODOATUAL=");
  const bool normal = AnsiUpperCase(s.substr(0, 10)).find("NORMAL") != std::string::npos;
  const std::string modo = Trim(s.substr(0, normal ? 6 : 12));
  comboModo->SetItemIndex(modo != "Normal" ? 1 : 0);
  indiceModoAnterior_ = comboModo->ItemIndex();
  GroupBoxMotivoContingencia->SetVisible(comboModo->ItemIndex() == 1);
  s = Depois(s, "NORMAL=", 4);
  lblSefaz->SetCaption(Limpo(Antes(s, "[Estatística]")));
}

// Both checks come before the buttons are disabled, so an exception from them leaves the screen as
// it was. After that the buttons are enabled again on success and on failure alike, and a failure
// travels on to the caller, which skips the e-mail and the dispatch files of the load tab.
void TF_eDoc::btnEnviaClick(TObject*) {
  NFe->validarDataFaturamentoRomaneio();
  verificarSemControle("o o Envio do Documento Fiscal");
  // The status check before the send keeps its own pace: Atualiza stays as it was.
  const bool atualiza = btnAtualizaStatus->Enabled();
  habilitarBotoes(false, false);
  btnAtualizaStatus->SetEnabled(atualiza);
  try {
    enviarFacade();
  } catch (...) {
    habilitarBotoes(true, false);
    throw;
  }
  habilitarBotoes(true, false);
  if (PageControl1->ActivePage() == TabSheetRomaneio) {
    NFe->EnviarEmailTransportadora(NFe->selecionarNFe());
    NFe->enviarArquivosExpedicao(NFe->selecionarNFe());
  }
}

// The tabs are tried in a fixed order and one branch runs at most. Invoices are sent only when
// neither the CT-e side nor the NFS-e page is active; otherwise the call ends without sending and
// without a message.
void TF_eDoc::enviarFacade() {
    if (abaMDFeVisivel())
    MDFe->enviarMDFe(MDFe->selecionarMDFe());
  else if (abaCTeVisivel())
    CTe->enviarCTeFacade(CTe->selecionarCTe());
  else if (abaNFSeVisivel())
    NFSe->enviarNFSeFacade(NFSe->selecionarNFSe());
  else if (!ladoCTeAtivo() && PageControl1->ActivePage() != TabSheetNFSe)
    NFe->enviarNFe(NFe->selecionarNFe());
}

// Stores the dialog's answer in the shared Cancelamento record. cancelarImpressao clears the
// justification and the confirmation before the dialog opens and reads cancelamento_nota
// afterwards.
void TF_eDoc::dadosCancelamento(const std::string& justificativa, const std::string& motivo, int reimprime,
                                int id_recepcao_produto, int sequencial_pedido_destino, bool confirmado) {
  Cancelamento.cancJustificativa = justificativa;
  Cancelamento.cancMotivo = motivo;
  Cancelamento.cancReimprime = reimprime;
  Cancelamento.cancRecepcaoProduto = id_recepcao_produto;
  Cancelamento.cancPedidoDestino = sequencial_pedido_destino;
  Cancelamento.cancelamento_nota = confirmado;
}

void TF_eDoc::resolverFacade() {
  if (abaMDFeVisivel())
    MDFe->resolverMDFe(MDFe->selecionarMDFe());
  else if (abaCTeVisivel())
    CTe->resolverCTeFacade(CTe->selecionarCTe());
  else if (abaNFSeVisivel())
    NFSe->resolverNFSeFacade(NFSe->selecionarNFSe());
  else
    NFe->resolverNFeFacade(NFe->selecionarNFe());
}

// Runs the action and enables the buttons again afterwards. An EAbort is passed on without a log
// entry; another standard exception is logged in red and ends here, so the caller carries on as
// after a success. With remarca, the failed manifests' selection is marked again first.
void TF_eDoc::acaoComBotoes(bool remarca, const std::function<void()>& acao) {
  try {
    acao();
  } catch (const EAbort&) {
    habilitarBotoes(true, false);
    throw;
  } catch (const std::exception& e) {
    if (remarca) MDFe->remarcarSelecaoMDFe(MDFe->Q_MDFeSelecionado);
    Nucleo->exibirLog("", clRed);
    Nucleo->exibirLog(e.what(), clRed);
  }
  habilitarBotoes(true, false);
}

void TF_eDoc::btnEncerraClick(TObject*) { encerrarFacade(); }

void TF_eDoc::encerrarFacade() {
  if (!abaMDFeVisivel()) return;
  if (MessageDlg("Deseja realmente Encerrar esta(s) MDFe(s)?", mtConfirmation, {mbYes, mbNo}) != mrYes) return;
  acaoComBotoes(true, [this] {
    RichProgresso->Lines()->Clear();
    // Disabled inside the action, after the user's yes, so that acaoComBotoes undoes it whether
    // the closing succeeds or fails.
    habilitarBotoes(false, false);
    MDFe->gerenciaEncerramentoMDFe(MDFe->selecionarMDFe());
  });
}

void TF_eDoc::btnInserirCondutorClick(TObject*) {
  MDFe->selecionarMDFe();
  MDFe->incluirCondutorMDFe();
}

void TF_eDoc::btnObservacaoMDFeClick(TObject*) {
  MDFe->verificaSelecaoObservacaoMDFe(MDFe->selecionarMDFe());
  TQuery* selecao = MDFe->selecionarMDFe();
  // Only the first row of the selection supplies the ID_MDFE whose observations are shown.
  selecao->First();
  mostrarObservacoes("ID_MDFE", Variant(selecao->FieldByName("ID_MDFE")->AsFloat()));
}

