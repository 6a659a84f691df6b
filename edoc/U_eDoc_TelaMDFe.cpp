// The screen's MDF-e side: the MDF-e status labels, the Send, Resolve and Close buttons with the
// facades that dispatch them by the active tab, the driver and observation buttons, the
// cancellation dialog's answer and the panel's action frame. The MDF-e entry and status request
// are the family's.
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

bool TF_eDoc::abaMDFeVisivel() { return TabSheetMDFe->TabVisible() && TabSheetMDFe->Showing(); }

namespace {

using edoc::Limpo;

// The text from just after `marca` on (all of it when absent).
std::string Depois(const std::string& s, const std::string& marca, size_t alem = 0) {
  const size_t p = s.find(marca);
  if (p == std::string::npos) return s;
  return s.substr(std::min(s.size(), p + marca.size() + alem));
}

std::string Antes(const std::string& s, const std::string& marca) {
  const size_t p = s.find(marca);
  return p == std::string::npos ? std::string() : s.substr(0, p);
}

}  // namespace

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
  selecao->First();
  Q_Observacoes->Close();
  Q_Observacoes->ParamByName("ID_MDFE")->SetAsFloat(selecao->FieldByName("ID_MDFE")->AsFloat());
  Q_Observacoes->Open();
  edoc::ComDialogo<TF_eDocObservacao>(this, F_eDocObservacao, [](TF_eDocObservacao* d) { d->ShowModal(); });
}

void TF_eDoc::configurarImpressaoUnidadeTributada() {
  auto q = framework::ConsultaAvulsa(
      "SELECT COUNT(*) QTD FROM NORVA_NFE.NOTA_FISCAL N, NORVA_NFE.ITEM_NOTA I\n"
      " WHERE I.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL AND I.UNIDADE_MEDIDA <> I.UNIDADE_TRIBUTAVEL\n"
      "   AND N.ID_NOTA_FISCAL IN (SELECT NUMERO FROM NORVA.CLAUSULA_IN WHERE CHAVE = 1)");
  q->Open();
  std::string valor = q->FieldByName("QTD")->AsInteger() > 0 ? "1" : "0";
  if (const char* forcada = std::getenv("NORVA_INSTALACAO_UNIDADE_TRIBUTADA");
      forcada && *forcada && RetornaNomeInstalacao() == forcada)
    valor = "1";
  Nucleo->validaException(Nucleo->IdHTTP1->Get(edoc::caminhos::kNFeModoUnidadeTributada + valor));
}
