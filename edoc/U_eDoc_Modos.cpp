// Emission modes and contingency: the selector per family, the current mode, the mode change at
// the Manager eDoc, the contingency reasons, the emission form of an invoice, the EPEC indicator
// and its timer, and the FS-DA permission.
#include "ui/Dialogs.h"
#include "host/U_RotinasGlobais.h"
#include "U_eDoc.h"
#include "U_eDocApoio.h"
#include "U_eDocCaminhos.h"
#include "U_eDocContingenciaEPEC.h"

namespace {

// The object marker of a selector item that may not be chosen.
TObject marcaDesabilitado;

// An item counts as disabled when its object pointer is the marker's address; its text plays no
// part. An index outside the list, such as -1 for no selection, counts as enabled.
bool Desabilitado(TComboBox* c, int i) {
  return i >= 0 && i < c->Items()->Count() && c->Items()->Objects(i) == &marcaDesabilitado;
}

std::string SemHifens(const std::string& s) { return Trim(StringReplace(s, "-", "", rfReplaceAll)); }

}  // namespace

void TF_eDoc::formaEmissaoAtual(TFormaEmissao& Forma) {
  const std::string texto = comboModo->Text();
  // FS-DA is recognised by position because desabilitarItemModo may have added a suffix to its
  // text. The other modes go by text because the third entry depends on Q_Parametros.
  if (comboModo->ItemIndex() == 1)
    Forma = {5, "FS-DA", ""};
  else if (texto == "SVC-AN")
    Forma = {6, "SVC-AN", ""};
  else if (texto == "SVC-RS")
    Forma = {7, "SVC-RS", ""};
  else if (texto == "EPEC")
    Forma = {4, "EPEC", ""};
  else
    Forma = {1, "Normal", ""};
  // Set last, because the assignments above replace the whole structure, reason included.
  Forma.MotivoContingencia = lerMotivoContingencia();
}

// Goes by position, so the cases must follow the order in which preencherModosCTe adds the items.
// No selection counts as Normal.
void TF_eDoc::formaEmissaoCTe(TFormaEmissao& Forma) {
  switch (comboModo->ItemIndex()) {
    case 1: Forma = {5, "FS-DA", ""}; break;
    case 2: Forma = {7, "SVC-RS", ""}; break;
    case 3: Forma = {8, "SVC-SP", ""}; break;
    default: Forma = {1, "Normal", ""};
  }
  Forma.MotivoContingencia = lerMotivoContingencia();
}

void TF_eDoc::formaEmissaoMDFe(TFormaEmissao& Forma) {
  Forma = comboModo->ItemIndex() == 1 ? TFormaEmissao{2, "CONTINGENCIA", ""} : TFormaEmissao{1, "NORMAL", ""};
  Forma.MotivoContingencia = lerMotivoContingencia();
}

std::string TF_eDoc::lerMotivoContingencia() { return ComboBoxMotivoContingencia->Text(); }

// Splits at semicolons, trims the parts and skips empty ones: "A; B;;" gives A and B, and an empty
// text gives an empty list.
void TF_eDoc::preencherMotivosContingencia(const std::string& Motivos) {
  ComboBoxMotivoContingencia->Clear();
  size_t inicio = 0;
  while (inicio <= Motivos.size()) {
    size_t fim = Motivos.find(';', inicio);
    if (fim == std::string::npos) fim = Motivos.size();
    const std::string motivo = Trim(Motivos.substr(inicio, fim - inicio));
    if (!motivo.empty()) ComboBoxMotivoContingencia->Items()->Add(motivo);
    inicio = fim + 1;
  }
  ComboBoxMotivoContingencia->SetItemIndex(-1);
}

void TF_eDoc::preencherModosNFe() {
  comboModo->Clear();
  // The third entry comes from the SVC parameter when the parameters are open and have a row;
  // otherwise SVC-RS takes its place.
  const std::string svc = Nucleo->Q_Parametros->Active() && !Nucleo->Q_Parametros->IsEmpty()
                              ? Nucleo->Q_Parametros->FieldByName("SVC")->AsString()
                              : std::string("SVC-RS");
  for (const std::string& m : {std::string("Normal"), std::string("FS-DA"), svc, std::string("EPEC")})
    comboModo->Items()->Add(m);
  desabilitarItemModo(comboModo, 1, true);
}

void TF_eDoc::preencherModosCTe() {
  comboModo->Clear();
  for (const char* m : {"Normal", "FS-DA", "SVC-RS", "SVC-SP"}) comboModo->Items()->Add(m);
  desabilitarItemModo(comboModo, 1, true);
}

void TF_eDoc::preencherModosMDFe() {
  comboModo->Clear();
  for (const char* m : {"Normal", "Contingência"}) comboModo->Items()->Add(m);
}

// Works one way: it marks an item but does not clear the mark, so a call with Desabilitar false
// changes nothing. The same holds when FS-DA is permitted or the index is outside the list.
void TF_eDoc::desabilitarItemModo(TComboBox* Combo, int Indice, bool Desabilitar) {
  if (!Combo || vPermiteContigenciaFSDA || Indice >= Combo->Items()->Count() || Indice < 0 || !Desabilitar) return;
  if (Desabilitado(Combo, Indice)) return;
  // The tag holds the index that comboModoChange goes back to; -1 keeps it from going back to the
  // item being disabled.
  if (Combo->ItemIndex() == Indice) Combo->SetTag(-1);
  Combo->Items()->SetObjects(Indice, &marcaDesabilitado);
  // The selection is noted and put back because replacing an item's text can lose it.
  const int atual = Combo->ItemIndex();
  Combo->Items()->SetStrings(Indice, Combo->Items()->Strings(Indice) + " (Desabilitado)");
  Combo->SetItemIndex(atual);
}

// The tag remembers the last allowed selection: choosing a disabled item brings that one back
// instead of being recorded.
void TF_eDoc::comboModoChange(TObject*) {
  if (vPermiteContigenciaFSDA) return;
  if (Desabilitado(comboModo, comboModo->ItemIndex()))
    comboModo->SetItemIndex(comboModo->Tag());
  else
    comboModo->SetTag(comboModo->ItemIndex());
}

void TF_eDoc::comboModoDrawItem(TWinControl*, int Index, TRect, TOwnerDrawState State) {
  TCanvas* c = comboModo->Canvas();
  const bool destacado = (State & odSelected) != 0;
  if (Index == 1) {
    c->Font()->SetColor(clGray);
    // The white brush keeps the grey item from showing the selection highlight.
    if (destacado) c->Brush()->SetColor(clWhite);
  } else {
    c->Font()->SetColor(destacado ? clWhite : clBlack);
  }
}

// The index noted here is what comboModoCloseUp compares with, and what aplicarModo returns to
// when the mode change fails.
void TF_eDoc::comboModoDropDown(TObject*) { indiceModoAnterior_ = comboModo->ItemIndex(); }

void TF_eDoc::comboModoCloseUp(TObject*) {
  if (!vPermiteContigenciaFSDA && comboModo->ItemIndex() == 1) {
    comboModo->SetItemIndex(0);
    MessageDlg("O Modo \"FS-DA\" está desabilitado nos Parâmetros Comerciais.", mtWarning, {mbOK});
    // Abort raises a silent exception, so neither the confirmation nor the mode request follows.
    Abort();
  }
  if (comboModo->ItemIndex() == indiceModoAnterior_) return;
  if (MessageDlg("Deseja realmente mudar o Modo de Transmissão?", mtConfirmation, mbYesNo) != mrYes) {
    comboModo->SetItemIndex(indiceModoAnterior_);  // the Manager keeps its mode: so does the selector
    return;
  }
  solicitarModoEmissao();
}

// The side on screen decides which family's mode changes, with invoices as the fallback. The
// description passed on ends up in the request address, so its spelling matters. The EPEC timer is
// set up for invoices alone.
void TF_eDoc::solicitarModoEmissao() {
  TFormaEmissao forma;
  if (ladoCTeAtivo()) {
    formaEmissaoCTe(forma);
    solicitarModoCTe(forma.descricao);
  } else if (abaMDFeVisivel()) {
    formaEmissaoMDFe(forma);
    solicitarModoMDFe(forma.descricao);
  } else {
    formaEmissaoAtual(forma);
    solicitarModoNFe(forma.descricao);
    HabilitarControleContingenciaEPEC(true);
  }
}

namespace {

// Sends the mode request and logs its answer; the failure's text (empty on success) otherwise,
// after its error box.
template <class Pedido>
std::string PedeModo(TF_eDoc* tela, Pedido pedido) {
  try {
    tela->RichProgresso->Lines()->Clear();
    tela->Nucleo->exibirLog("Solicitando alteração de modo ...", clBlack);
    const std::string retorno = pedido();
    tela->Nucleo->exibirLog("recuperando retorno ...", clBlack);
    // An exception from the request or from the checks lands in the catch below, so the answer is
    // logged by validarModo only once validaException has let it through.
    tela->Nucleo->validaException(retorno);
    tela->validarModo(retorno);
    return "";
  } catch (const std::exception& e) {
    MessageDlg("Problemas ao alterar Modo! Verifique a mensagem em vermelho no campo Progresso!\r" +
                   std::string(e.what()),
               mtError, {mbOK});
    // An empty return means success to aplicarModo, so a failure without a text is given a fixed
    // one.
    return e.what()[0] ? e.what() : "Falha ao alterar o modo";
  }
}

}  // namespace

// The selector has already moved when this runs: success confirms the new position and failure
// moves it back.
void TF_eDoc::aplicarModo(const std::string& Endereco, bool Contingencia, const std::string& AvisoContingencia,
                          const std::string& AvisoNormal, bool RefrescaStatus) {
  const std::string falha = PedeModo(this, [&] { return Nucleo->IdHTTP1->Get(Endereco); });
  if (!falha.empty()) {
    // The Manager keeps its mode: so does the selector. The refresh clears the log, so the failure
    // is written after it.
    comboModo->SetItemIndex(indiceModoAnterior_);
    if (RefrescaStatus) atualizarStatusFacade();
    Nucleo->exibirLog(falha, clRed);
    return;
  }
  // The accepted mode becomes the one that a later failure goes back to.
  indiceModoAnterior_ = comboModo->ItemIndex();
  GroupBoxMotivoContingencia->SetVisible(Contingencia);
  MessageDlg(Contingencia ? AvisoContingencia : AvisoNormal, mtInformation, {mbOK});
}

void TF_eDoc::solicitarModoNFe(const std::string& Modo) {
  // The hyphenated modes are sent without their hyphens, while EPEC and Normal pass unchanged.
  const std::string valor = Modo == "FS-DA" ? "FSDA" : Modo == "SVC-AN" ? "SVCAN" : Modo == "SVC-RS" ? "SVCRS" : Modo;
  aplicarModo(Nucleo->ServerURL + edoc::caminhos::kNFeModoTroca + valor, AnsiUpperCase(Modo) != "NORMAL",
              "Modo de Emissão alterado com sucesso para Contingência " + Modo + "\rInforme o Motivo da Contingência.",
              "Modo de Emissão alterado com sucesso para " + Modo, true);
}

// Only FS-DA shows the reason box here; SVC-RS and SVC-SP get the plain notice. SemHifens turns
// SVC-RS into SVCRS for the address.
void TF_eDoc::solicitarModoCTe(const std::string& Modo) {
  aplicarModo(Nucleo->ServerURL + edoc::caminhos::kCTeModoTroca + SemHifens(Modo), Modo == "FS-DA",
              "Modo de Emissão alterado com sucesso para Contingência " + Modo + "\rInforme o Motivo da Contingência.",
              "Modo de Emissão alterado com sucesso para " + Modo, false);
}

void TF_eDoc::solicitarModoMDFe(const std::string& Modo) {
  aplicarModo(Nucleo->ServerURL + edoc::caminhos::kMDFeModoTroca + Modo, AnsiUpperCase(Modo) != "NORMAL",
              "Modo de Emissão alterado com sucesso para Contingência \rInforme o Motivo da Contingência.",
              "Modo de Emissão alterado com sucesso para Normal", true);
}

void TF_eDoc::validarModo(const std::string& retorno) {
  // Logs what follows the first delimiter, or the whole answer when there is none: with "||" as
  // the delimiter, "x||OK" logs OK.
  const size_t p = retorno.find(Nucleo->delimitador);
  Nucleo->exibirLog(Trim(p == std::string::npos || Nucleo->delimitador.empty() ? retorno : retorno.substr(p + Nucleo->delimitador.size())),
            clBlack);
}

namespace {

// Opens the parameters of the active tab's company when they are closed; false when there is no
// company to open them for.
bool AbreParametros(TF_eDoc* tela) {
  if (tela->Nucleo->Q_Parametros->Active()) return true;
  TQuery* dados = tela->datasetAbaAtiva(nullptr);
  if (!dados || !dados->Active() || dados->IsEmpty()) return false;
  tela->Nucleo->Q_Parametros->ParamByName("codigo_empresa")->SetValue(dados->FieldByName("CODIGO_EMPRESA")->Value());
  tela->Nucleo->Q_Parametros->Open();
  return !tela->Nucleo->Q_Parametros->IsEmpty();
}

}  // namespace

void TF_eDoc::TrataIndicadoresContingencia(const TFormaEmissao& Forma_Emissao) {
  if (!AbreParametros(this)) return;
  // In a contingency mode, or with the control switched off, the alert panel keeps the state it
  // had.
  if (Forma_Emissao.codigo != 1 || Nucleo->Q_Parametros->FieldByName("ATIVA_CONTROLE_EPEC")->AsInteger() != 1) return;
  // Counts the company's notes of model 55 that are at SITUACAO P with form 4, the code
  // formaEmissaoAtual gives to EPEC. The model is read from characters 21 and 22 of the access
  // key.
  auto q = framework::ConsultaAvulsa(
      "SELECT COUNT(*) QTDE FROM NORVA_NFE.NOTA_FISCAL\n"
      " WHERE CHAVE_ACESSO IS NOT NULL AND SUBSTR(CHAVE_ACESSO, 21, 2) = '55'\n"
      "   AND SITUACAO = 'P' AND FORMA_EMISSAO = '4' AND CODIGO_EMPRESA = :CODIGO_EMPRESA");
  q->ParamByName("CODIGO_EMPRESA")->SetValue(Nucleo->Q_Parametros->FieldByName("CODIGO_EMPRESA")->Value());
  q->Open();
  const int qtde = q->Fields(0)->AsInteger();
  lblTextoDocumentosPendentes->SetCaption(
      Format("Documentos em Contingência não Autorizados: %s (Transmitir)", {IntToStr(qtde)}));
  pnlAlerta->SetVisible(qtde > 0);
  pnlAlerta->SetEnabled(qtde > 0);
}

void TF_eDoc::HabilitarControleContingenciaEPEC(bool Habilitar) {
  if (!AbreParametros(this) || Nucleo->Q_Parametros->FieldByName("ATIVA_CONTROLE_EPEC")->AsInteger() != 1) {
    TimerStandBy->SetEnabled(false);
    return;
  }
  const int intervalo = Nucleo->Q_Parametros->FieldByName("CONTROLE_EPEC_INTERVALO")->AsInteger();
  // The timer is stopped before the warning, and Abort then ends the calling action as well, such
  // as solicitarModoEmissao.
  if (intervalo == 0) {
    TimerStandBy->SetEnabled(false);
    MessageDlg("Intervalo para o Controle de Contingência EPEC não configurado nos Parametros da NFe. Por favor "
               "Verique!",
               mtWarning, {mbOK});
    Abort();
  }
  // The parameter is in minutes and the timer counts milliseconds: 5 gives 300000.
  TimerStandBy->SetInterval(static_cast<unsigned>(intervalo) * 60000u);
  TimerStandBy->SetEnabled(Habilitar);
}

// A company without a parameters row, or with a null in the column, is permitted; a stored value
// other than 1 forbids it.
bool TF_eDoc::permiteContingenciaFSDA(double CodigoEmpresa) {
  auto q = framework::ConsultaAvulsa(
      "SELECT NVL(PERMITE_CONTIGENCIA_FSDA, 1) PERMITE FROM NORVA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :codigo_empresa");
  q->ParamByName("codigo_empresa")->SetAsFloat(CodigoEmpresa);
  q->Open();
  return q->IsEmpty() || q->Fields(0)->AsInteger() == 1;
}

void TF_eDoc::btnContingenciaClick(TObject*) {
  TFormaEmissao forma;
  formaEmissaoAtual(forma);
  // The dialog opens from Normal mode alone: in another mode Abort follows the warning, and
  // ComDialogo is not reached.
  if (AnsiUpperCase(forma.descricao) != "NORMAL") {
    MessageDlg("A forma de emissão deve estar no Modo Normal para realizar as transmissões. Por Favor Verifique",
               mtWarning, {mbOK});
    Abort();
  }
  edoc::ComDialogo<TF_eDocContingenciaEPEC>(this, F_eDocContingenciaEPEC,
                                            [](TF_eDocContingenciaEPEC* d) { d->ShowModal(); });
}
