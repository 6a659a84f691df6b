// The screen's service status: the active tab's dataset, the NF-e status query and its parser
// into the labels and the mode selector, the CT-e mode, and the status facade of the active family.
#include "ui/Dialogs.h"
#include "host/U_RotinasGlobais.h"
#include "U_eDoc.h"
#include "U_eDoc_CTe.h"
#include "U_eDoc_MDFe.h"
#include "U_eDoc_NFe.h"
#include "U_eDoc_NFSe.h"
#include "U_eDocCaminhos.h"
#include "U_eDocTexto.h"

namespace {

// Delphi's Pos: 1-based position of `sub`, 0 when absent.
size_t Pos(const std::string& sub, const std::string& s) {
  size_t p = s.find(sub);
  return p == std::string::npos ? 0 : p + 1;
}

// Delete(s, 1, n).
void ApagaInicio(std::string& s, size_t n) { s.erase(0, std::min(n, s.size())); }

// The text before `marca` (empty when it does not occur), "|" and ";" as blanks, trimmed.
std::string TrechoAntes(const std::string& s, const std::string& marca) {
  const size_t p = Pos(marca, s);
  return edoc::Limpo(p == 0 ? std::string() : s.substr(0, p - 1));
}

}  // namespace

// Compares page pointers, so any page not listed here, or no active page at all, yields the
// caller's `padrao`. The returned query still belongs to its family object.
TQuery* TF_eDoc::datasetAbaAtiva(TQuery* padrao) {
  TTabSheet* ativa = PageControl1->ActivePage();
  if (ativa == TabSheetNFe) return NFe->Q_NFe;
  if (ativa == TabSheetRomaneio) return NFe->Q_Romaneio;
  if (ativa == TabSheetOrdemCompra) return NFe->Q_OrdemCompra;
  if (ativa == TabSheetCTe) return CTe->Q_Cte;
  if (ativa == TabSheetViagem) return CTe->Q_Viagem;
  if (ativa == TabSheetNFSe) return NFSe->Q_NFSe;
  if (ativa == TabSheetMDFe) return MDFe->Q_MDFe;
  return padrao;
}

// Asks for the NF-e status and shows it, unless the country setting, the button or the emission
// mode rules it out. The disabled button doubles as a guard: a call arriving while it is disabled
// returns before any request.
void TF_eDoc::verificarStatusServico() {
  Variant pais = RetornaConfiguracao("CODIGO_PAIS_EMPRESA");
  // Null is tested first, so the numeric comparison runs only on a configured value; a missing
  // setting lets the query go on.
  if (!VarIsNull(pais) && pais.AsDouble() == 5860) return;
  if (!btnAtualizaStatus->Enabled()) return;
  TFormaEmissao forma;
  formaEmissaoAtual(forma);
  if (forma.descricao == "FS-DA" || forma.descricao == "EPEC") return;
  try {
    btnAtualizaStatus->SetEnabled(false);
    Nucleo->exibirLog("Consultando Status do Serviço...", clBlack);
    const std::string retorno = Nucleo->IdHTTP1->Get(Nucleo->ServerURL + edoc::caminhos::kNFeStatus);
    // An expired certificate answer is not parsed: labels, mode selector and timer stay as they
    // were.
    if (AnsiUpperCase(retorno).find("CERTIFICADO VENCIDO EM") != std::string::npos) {
      verificarCertificadoVencido(retorno);
    } else {
      exibirFalhaComunicacao(false, "");
      // Has to come before validarStatus, which then picks an entry of comboModo by fixed index.
      preencherModosNFe();
      // The answer is parsed before validaException sees it, and the timer is enabled only once
      // that call returns. EPEC skips the check and stops the timer.
      if (validarStatus(retorno) != "EPEC") {
        Nucleo->validaException(retorno);
        TimerAtualizaStatus->SetEnabled(true);
      } else {
        TimerAtualizaStatus->SetEnabled(false);
      }
    }
    RichProgresso->Lines()->Clear();
  } catch (const std::exception& e) {
    throw Exception(e.what());
  }
}

// Consumes the answer from left to right: each step cuts through a key, then reads up to the next
// one. The keys must therefore come in the order AMBIENTE=, MODOATUAL=, SCAN=, NORMAL=,
// [Estatística].
std::string TF_eDoc::validarStatus(const std::string& retorno) {
  std::string s = Trim(StringReplace(retorno, "\r\n", " ", rfReplaceAll));
  // Pos is 1-based, so adding the key length minus one cuts exactly through the key: in "X
  // AMBIENTE=2" Pos is 3, and 3 + 8 = 11 characters go, leaving "2".
  ApagaInicio(s, Pos("AMBIENTE=", s) + 8);
  lblAmbiente->SetCaption(TrechoAntes(s, "MODOATUAL"));
  ApagaInicio(s, Pos("MODOATUAL=", s) + 9);
  const std::string modo = TrechoAntes(s, "SCAN=");
  // The comparison is case-sensitive, and a mode not listed here leaves the selector on its
  // current entry.
  if (modo == "Normal")
    comboModo->SetItemIndex(0);
  else if (modo == "FSDA" || modo == "FS")
    comboModo->SetItemIndex(1);
  else if (modo == "SVCAN" || modo == "SVCRS")
    comboModo->SetItemIndex(2);
  else if (modo == "EPEC")
    comboModo->SetItemIndex(3);
  GroupBoxMotivoContingencia->SetVisible(comboModo->ItemIndex() != 0);
  // "SCAN=" has 5 characters, so Pos + 8 also drops the four characters after it; the + 10 for
  // "NORMAL=" likewise drops four more.
  ApagaInicio(s, Pos("SCAN=", s) + 8);
  lblScan->SetCaption(TrechoAntes(s, "NORMAL="));
  ApagaInicio(s, Pos("NORMAL=", s) + 10);
  lblSefaz->SetCaption(TrechoAntes(s, "[Estatística]"));
  return modo;
}

// Only the FSDA contingency touches the screen; for "NORMAL" the function returns before changing
// the label, the selector or the reason group.
std::string TF_eDoc::retornaModoCTe() {
  const std::string retorno = Nucleo->IdHTTP1->Get(Nucleo->ServerURL + edoc::caminhos::kCTeModoConfig);
  Nucleo->validaException(retorno);
  const std::string maiusculo = AnsiUpperCase(retorno);
  if (maiusculo.find("MODOOPERACAO=FSDA") == std::string::npos) return "NORMAL";
  const size_t p = maiusculo.find("AMBIENTE=");
  // The offset found in the uppercase copy indexes the original text, so both must keep the same
  // byte positions. The 9 is the length of "AMBIENTE="; the size test covers an answer ending
  // right there, and anything but '2' shows as Produção.
  const bool homologacao = p != std::string::npos && p + 9 < retorno.size() && retorno[p + 9] == '2';
  lblAmbiente->SetCaption(homologacao ? "Homologação" : "Produção");
  comboModo->SetItemIndex(1);
  GroupBoxMotivoContingencia->SetVisible(comboModo->ItemIndex() == 1);
  return "CONTINGENCIA";
}

// Queries one family per call, the first whose tab test succeeds, with the NF-e as the fallback.
// Failures end here as a red log line instead of reaching the caller.
void TF_eDoc::atualizarStatusFacade() {
  Variant pais = RetornaConfiguracao("CODIGO_PAIS_EMPRESA");
  if (!VarIsNull(pais) && pais.AsDouble() == 5860) return;
  try {
    if (abaMDFeVisivel())
      MDFe->consultarStatusServicoMDFe();
    else if (abaCTeVisivel())
      atualizarStatusCTe();
    else if (abaNFSeVisivel())
      atualizarStatusNFSe();
    else
      verificarStatusServico();
  } catch (const std::exception& e) {
    Nucleo->exibirLog(e.what(), clRed);
  }
}
