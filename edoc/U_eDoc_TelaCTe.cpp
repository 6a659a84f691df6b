// The screen's CT-e side: the two entries that show the CT-e tab or the trip tab alone, the test
// of a visible CT-e side, and the CT-e service status with its labels.
#include "framework/C_Componentes.h"
#include "ui/Dialogs.h"
#include "host/U_FuncoesTexto.h"
#include "host/U_RotinasGlobais.h"
#include "U_eDoc.h"
#include "U_eDoc_CTe.h"
#include "U_eDoc_MDFe.h"
#include "U_eDocCaminhos.h"
#include "U_eDocTexto.h"

bool TF_eDoc::abaCTeVisivel() {
  return TabSheetCTe->TabVisible() || (TabSheetViagem->TabVisible() && TabSheetViagem->Showing());
}

namespace {

// What both entries do to the layout: only `aba` of the document tabs, the CT-e buttons.
void LayoutCTe(TF_eDoc* f, TTabSheet* aba) {
  for (TTabSheet* t : {f->TabSheetMDFe, f->TabSheetNFSe, f->TabSheetOrdemCompra, f->TabSheetRomaneio, f->TabSheetNFe,
                       f->TabSheetViagem, f->TabSheetCTe})
    t->SetTabVisible(t == aba);
  for (TControl* c : {static_cast<TControl*>(f->btnExportaRomaneioExcel), static_cast<TControl*>(f->BtnCertificados),
                      static_cast<TControl*>(f->btnTermoCompromisso), static_cast<TControl*>(f->btnComprovante)})
    c->SetVisible(false);
  f->btnDocumentos->SetVisible(true);
  f->Panel4->SetVisible(true);
  f->LblDanfeDacte->SetCaption("DACTE");
}

// What both entries do before the show: the tab's dataset opened (false, after the warning, when
// it is empty), the connection, the certificate and the modes.
bool PreparaCTe(TF_eDoc* f, TQuery* dados, const std::string& vazio) {
  dados->Close();
  dados->Open();
  if (dados->IsEmpty()) {
    MessageDlg(vazio, mtWarning, {mbOK});
    return false;
  }
  dados->First();
  f->Nucleo->configurarParametrosEDoc(Variant(dados->FieldByName("CNPJ")->AsString()));
  f->VerificaVencimentoCertificado("cte");
  f->preencherMotivosContingencia(f->Nucleo->Q_Parametros->FieldByName("EDOC_MOTIVOS_CONTINGENCIA")->AsString());
  f->preencherModosCTe();
  f->comboModo->SetItemIndex(0);
  return true;
}

}  // namespace

void TF_eDoc::gerenciarCTe() {
  LayoutCTe(this, TabSheetCTe);
  PageControl1->SetActivePage(TabSheetCTe);
  if (!PreparaCTe(this, CTe->Q_Cte, "Nenhum documento eletrônico (Próprio) a ser gerenciado")) return;
  ShowModal();
}

void TF_eDoc::gerenciarViagem() {
  LayoutCTe(this, TabSheetViagem);
  // The trip tab is the only one left to show.
  PageControl1->SetActivePage(TabSheetViagem);
  if (!PreparaCTe(this, CTe->Q_Viagem, "Nenhum documento eletrônico a ser gerenciado")) return;
  CTe->Q_ViagemMDFe->Close();
  CTe->Q_ViagemMDFe->ParamByName("ID_CTE_VIAGEM")->SetValue(CTe->Q_Viagem->FieldByName("ID_CTE_VIAGEM")->Value());
  CTe->Q_ViagemMDFe->Open();
  if (!CTe->Q_ViagemMDFe->IsEmpty()) {
    LimpaClausulaIn(16);
    for (CTe->Q_ViagemMDFe->First(); !CTe->Q_ViagemMDFe->Eof(); CTe->Q_ViagemMDFe->Next())
      InsereClausulaIn(16, CTe->Q_ViagemMDFe->FieldByName("ID_MDFE")->Value());
    MDFe->Q_MDFe->Close();
    MDFe->Q_MDFe->Open();
    if (!MDFe->Q_MDFe->IsEmpty()) TabSheetMDFe->SetTabVisible(true);
  }
  CTe->Q_ViagemMDFe->Close();
  ShowModal();
}

// ---- service status ------------------------------------------------------------------------------

void TF_eDoc::atualizarStatusCTe() {
  if (!btnAtualizaStatus->Enabled()) return;
  try {
    btnAtualizaStatus->SetEnabled(false);
    Nucleo->exibirLog("Consultando Status do Serviço...", clBlack);
    const std::string retorno = Nucleo->IdHTTP1->Get(Nucleo->ServerURL + edoc::caminhos::kCTeStatus);
    const bool vencido = verificarCertificadoVencido(retorno);
    // The warning's panel enables the buttons again; Atualiza waits for the status timer.
    btnAtualizaStatus->SetEnabled(false);
    if (vencido) return;
    Nucleo->validaException(retorno);
    interpretarStatusCTe(retorno);
    RichProgresso->Lines()->Clear();
    TimerAtualizaStatus->SetEnabled(true);
  } catch (const std::exception& e) {
    throw Exception(e.what());
  }
}

namespace {

using edoc::Contem;
using edoc::Limpo;

// The text between the end of `de` (plus `alem` characters) and `ate`.
std::string Entre(const std::string& s, const std::string& de, size_t alem, const std::string& ate) {
  const size_t p = s.find(de);
  if (p == std::string::npos) return "";
  const size_t inicio = std::min(s.size(), p + de.size() + alem);
  const size_t fim = s.find(ate, inicio);
  return s.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
}

}  // namespace

void TF_eDoc::interpretarStatusCTe(const std::string& retorno) {
  lblAmbiente->SetCaption(Limpo(Entre(retorno, "AMBIENTE=", 0, "MODOATUAL")));
  const size_t p = retorno.find("MODOATUAL=");
  if (p != std::string::npos) {
    const std::string resto = retorno.substr(p + 10);
    const std::string dez = AnsiUpperCase(resto.substr(0, 10));
    size_t tamanho = 0;
    if (Contem(dez, "NORMAL"))
      tamanho = 6;
    else if (Contem(dez, "FSDA"))
      tamanho = 4;
    else if (Contem(dez, "SVCRS") || Contem(dez, "SVCSP"))
      tamanho = 5;
    const std::string modo = Trim(resto.substr(0, tamanho));
    if (modo == "Normal")
      comboModo->SetItemIndex(0);
    else if (modo == "FSDA")
      comboModo->SetItemIndex(1);
    else if (modo == "SVCRS")
      comboModo->SetItemIndex(2);
    else if (modo == "SVCSP")
      comboModo->SetItemIndex(3);
  }
  GroupBoxMotivoContingencia->SetVisible(comboModo->ItemIndex() == 1);
  lblScan->SetCaption(Limpo(Entre(retorno, "SCAN=", 4, "NORMAL=")));
  lblSefaz->SetCaption(Limpo(Entre(retorno, "NORMAL=", 4, "[Estatística]")));
}

void TF_eDoc::btnObservacoesViagemClick(TObject*) {
  CTe->verificarObservacoesCTe(CTe->selecionarCTe());
  TQuery* selecao = CTe->selecionarCTe();
  selecao->First();
  mostrarObservacoes("ID_CTE", selecao->FieldByName("ID_CTE")->Value());
}

void TF_eDoc::btnAverbarSeguroClick(TObject*) {
  verificarSemControle("a a Averbação do Documento Fiscal");
  RichProgresso->Lines()->Clear();
  Nucleo->exibirLog("Iniciando processo de Averbação Seguro CTe...", clBlack);
  try {
    CTe->processarAverbacaoSeguroCTe(CTe->selecionarCTe());
  } catch (const std::exception&) {
    // already logged
  }
}
