// The manager screen's own behaviour: creation and show, the log box, button enabling, the
// reachability check and failure panel, tab changes, selection buttons, timers, the printing
// preference and the access-key copy.
#include "framework/C_Componentes.h"
#include "ui/Dialogs.h"
#include "host/U_FuncoesTexto.h"
#include "host/U_RotinasGlobais.h"
#include "U_eDoc.h"
#include "U_eDoc_CTe.h"
#include "U_eDoc_MDFe.h"
#include "U_eDoc_NFe.h"
#include "printing/U_Preview.h"
#include "U_eDoc_NFSe.h"
#include "U_eDocApoio.h"
#include "U_eDocBoleto.h"
#include "U_eDocCancelamento.h"
#include "U_eDocCaminhos.h"
#include "net/FormEncoding.h"

namespace {

bool PaisEmpresa5860() {
  Variant pais = RetornaConfiguracao("CODIGO_PAIS_EMPRESA");
  // The null test comes first, so an unset country counts as a different one.
  return !VarIsNull(pais) && pais.AsDouble() == 5860;
}

bool TemSQL(TQuery* q) { return !Trim(q->SQL().Text()).empty(); }

// A query without SQL text stays closed, and TemLinhas then reports it as having no rows.
void Reabrir(TQuery* q) {
  q->Close();
  if (TemSQL(q)) q->Open();
}

// Active is tested before IsEmpty, so a closed query simply counts as having no rows; callers read
// fields only behind this test.
bool TemLinhas(TQuery* q) { return q->Active() && !q->IsEmpty(); }

// The non-blank parts of a ";"-separated text, trimmed, in order.
std::vector<std::string> Partes(const std::string& texto) {
  std::vector<std::string> partes;
  size_t inicio = 0;
  // The "<=" lets the part after the last ";" be handled by the same loop. With "A; ;B" (size 5),
  // the starts are 0, 2 and 4: "A" is kept, the blank is dropped, "B" is kept, and the next start,
  // 6, ends the loop.
  while (inicio <= texto.size()) {
    size_t fim = texto.find(';', inicio);
    if (fim == std::string::npos) fim = texto.size();
    std::string parte = Trim(texto.substr(inicio, fim - inicio));
    if (!parte.empty()) partes.push_back(parte);
    inicio = fim + 1;
  }
  return partes;
}

}  // namespace

// Rewritten by verificarManagerAtivo when the CT-e side is active; a check made from another tab
// leaves the last value in place.
bool CTeEmContingencia = false;

void TF_eDoc::FormCreate(TObject* Sender) {
  TF_Single_Form5::FormCreate(Sender);
  // Raised by verificarManagerAtivo when the manager does not answer; verificarSemControle then
  // refuses the operations that call it.
  FSemControle = false;
  NFe->vParametroDataFaturamento = 0;
  NFe->vDataFaturamento.clear();
  NFe->V_ValidaSigSifApuracaoFechamentoAbate = false;
  NFe->V_ExistGuiaRecolhimento = false;
}

void TF_eDoc::FormShow(TObject* Sender) {
  TF_Single_Form5::FormShow(Sender);
  pnlAlerta->SetVisible(false);
  pnlAlerta->SetEnabled(false);
  verificarManagerAtivo();
  TTabSheet* ativa = PageControl1->ActivePage();
  // The rows are tested before the two fields are read, so the button stays hidden on a closed or
  // empty query.
  BtnCertificados->SetVisible(ativa == TabSheetNFe && TemLinhas(NFe->Q_NFe) &&
                              NFe->Q_NFe->FieldByName("ORIGEM")->AsString() == "A" &&
                              NFe->Q_NFe->FieldByName("SITUACAO")->AsString() == "A");
  btnDocumentos->SetVisible(ativa == TabSheetNFe || ativa == TabSheetRomaneio || ativa == TabSheetViagem ||
                            ativa == TabSheetCTe || ativa == TabSheetNFSe);
  btnTermoCompromisso->SetVisible(ativa == TabSheetRomaneio);
  carregarPreferenciasImpressao();
  btnImprimeNota->SetEnabled(true);
  BtnMonitoramento->SetVisible(NFe->utilizaSistemaMonitoramento);
  // Hands back the caption already on the label, whereas ajustarAbaAtiva passes a fixed document
  // name for its tab.
  posicionarBotoesImpressao(LblDanfeDacte->Caption());
  HabilitarControleContingenciaEPEC(true);
  TFormaEmissao forma;
  formaEmissaoAtual(forma);
  TrataIndicadoresContingencia(forma);
  TQuery* dados = datasetAbaAtiva(nullptr);
  // Without a data set, or with one that has no rows, the company is passed as 0.
  vPermiteContigenciaFSDA = permiteContingenciaFSDA(
      dados && TemLinhas(dados) ? dados->FieldByName("CODIGO_EMPRESA")->AsFloat() : 0);
  // Without the FS-DA permission the combo becomes owner-drawn, the style in which the program
  // paints the items itself, before item 1 is marked as disabled.
  comboModo->SetStyle(vPermiteContigenciaFSDA ? csDropDownList : csOwnerDrawFixed);
  if (!vPermiteContigenciaFSDA) desabilitarItemModo(comboModo, 1, true);
}

void TF_eDoc::FormClose(TObject*, TCloseAction&) {
  // The preference record opened by FormShow stays pending while the screen is in use and is
  // posted here, at closing.
  gravarPreferenciasImpressao();
  RichProgresso->Lines()->Clear();
}

// Picks the colour and the wording from the situation; the long wording adds the return code. "A"
// gives a short green line, "P" under "EPEC" the same, "P" under another mode a long red one, and
// an unlisted letter such as "R" a long black one.
void TF_eDoc::exibirRetorno(const TRetornoManager& retorno, const std::string& prefixo) {
  const std::string curta = prefixo + ": " + retorno.numero_documento + " : " + retorno.descricaoRetorno;
  const std::string longa = prefixo + ": " + retorno.numero_documento + " : Código " + Trim(retorno.codigoRetorno) +
                            "  " + retorno.descricaoRetorno;
  const std::string& s = retorno.situacao;
  const std::string& modo = retorno.descricaoFormaEmissao;
  if (s == "C" || (s == "P" && (modo == "FS-DA" || modo == "DPEC" || modo == "SCAN" || modo == "EPEC")))
    Nucleo->exibirLog(curta, clGreen);
  else if (s == "P" || s == "D" || s == "G")
    Nucleo->exibirLog(longa, clRed);
  else if (s != "A")
    Nucleo->exibirLog(longa, clBlack);
  else
    Nucleo->exibirLog(curta, clGreen);
}

// The second loop runs after the first and overrides it: with (false, true) the five buttons it
// lists stay usable without the manager while the others are off.
void TF_eDoc::habilitarBotoes(bool Habilitar, bool SemComunicacao) {
  for (TSpeedButton* b : {btnEnvia, btnResolve, btnCancela, btnImprime, btnPreview, btnReenvia, btnExporta,
                          btnInutiliza, btnEncerra, btnAtualizaStatus, btnObservacoesRomaneio, btnDocumentos,
                          btnTermoCompromisso, btnObservacoesCompraGado, btnComprovante})
    b->SetEnabled(Habilitar);
  if (SemComunicacao)
    for (TSpeedButton* b : {btnObservacoesRomaneio, btnObservacoesCompraGado, btnDocumentos, btnTermoCompromisso,
                            btnComprovante})
      b->SetEnabled(true);
}

// The flag tells marcarCTeGrade which grid was edited: true for the trip's, false for the
// standalone CT-e's.
void TF_eDoc::cxGridDBTViagemSelPropertiesEditValueChanged(TObject*) { CTe->marcarCTeGrade(true); }

void TF_eDoc::cxGridDBTCTeAvulsoSelPropertiesEditValueChanged(TObject*) { CTe->marcarCTeGrade(false); }

bool TF_eDoc::ladoCTeAtivo() {
  TTabSheet* ativa = PageControl1->ActivePage();
  // The trip tab counts only while it is also showing, as it can be the active page without being
  // displayed.
  return ativa == TabSheetCTe || (ativa == TabSheetViagem && TabSheetViagem->Showing());
}

// The GET's reply is not looked at: an answer without an exception is what counts as reachable.
// The status update runs inside the same try, so an exception out of it also brings up the failure
// panel.
void TF_eDoc::verificarManagerAtivo() {
  try {
    std::string modoCTe;
    const bool cte = ladoCTeAtivo();
    if (cte) {
      // Cleared before the request, so a failed check does not leave an earlier contingency in
      // force.
      CTeEmContingencia = false;
      Nucleo->IdHTTP1->Get(Nucleo->ServerURL + edoc::caminhos::kCTeModo);
      modoCTe = retornaModoCTe();
      if (modoCTe == "CONTINGENCIA") CTeEmContingencia = true;
    } else {
      Nucleo->IdHTTP1->Get(Nucleo->ServerURL + edoc::caminhos::kNFeModo);
    }
    exibirFalhaComunicacao(false, "");
    // On the CT-e side the status is refreshed only in "NORMAL" mode; with "CONTINGENCIA" it is
    // skipped. Off that side modoCTe is empty and the refresh goes ahead.
    if (!(cte && modoCTe != "NORMAL")) atualizarStatusFacade();
  } catch (const std::exception&) {
    FSemControle = true;
    exibirFalhaComunicacao(true, "Atenção! Falha de comunicação com o Manager eDoc! Verifique se ele está ativo.");
  }
}

void TF_eDoc::exibirFalhaComunicacao(bool Exibir, const std::string& Mensagem) {
  // A text of 100 characters or more gets the small left-aligned font so that it fits. A shorter
  // one is large, bold and centred, pushed down by two blank lines.
  if (Mensagem.size() > 99) {
    MemoMensagemFalhaComunicacao->SetAlignment(taLeftJustify);
    MemoMensagemFalhaComunicacao->Font()->SetStyle(0);
    MemoMensagemFalhaComunicacao->Font()->SetSize(8);
    MemoMensagemFalhaComunicacao->SetText(Mensagem);
  } else {
    MemoMensagemFalhaComunicacao->SetAlignment(taCenter);
    MemoMensagemFalhaComunicacao->Font()->SetStyle(fsBold);
    MemoMensagemFalhaComunicacao->Font()->SetSize(12);
    MemoMensagemFalhaComunicacao->SetText("\r\n\r\n" + Mensagem);
  }
  // Set first, because the lines after it read the panel's visibility back. Hiding the panel also
  // re-enables the whole button list of habilitarBotoes, so a caller that wants buttons off must
  // disable them afterwards.
  pnlStatusComunicacaoManager->SetVisible(Exibir);
  habilitarBotoes(!Exibir, pnlStatusComunicacaoManager->Visible());
  GroupBoxProgresso->SetVisible(!pnlStatusComunicacaoManager->Visible());
  GroupBoxEdoc->SetVisible(!pnlStatusComunicacaoManager->Visible());
}

bool TF_eDoc::verificarCertificadoVencido(const std::string& Retorno) {
  const std::string marca = "CERTIFICADO VENCIDO EM";
  // The search runs on an upper-case copy but the position is used on the original text, which
  // needs both to have the same length. Without the marker the failure panel is hidden as a side
  // effect.
  const size_t p = AnsiUpperCase(Retorno).find(marca);
  if (p == std::string::npos) {
    exibirFalhaComunicacao(false, "");
    return false;
  }
  // The marker takes 22 of the 43 characters, which leaves 21 for what follows it; a shorter reply
  // is shown as far as it goes.
  exibirFalhaComunicacao(true, "Atenção! " + Retorno.substr(p, 43));
  return true;
}

// Operacao starts with the ending that completes "efetuad": "o o Cancelamento" gives "efetuado o
// Cancelamento". Abort raises a silent exception, so the calling click handler stops there.
void TF_eDoc::verificarSemControle(const std::string& Operacao) {
  if (!FSemControle) return;
  MessageDlg("Atenção! \"Não poder ser efetuad" + Operacao + "\"! Processo sem Controle.", mtWarning, {mbOK});
  Abort();
}

void TF_eDoc::btnCancelaClick(TObject*) {
  NFe->validarDataFaturamentoRomaneio();
  verificarSemControle("o o Cancelamento do Documento Fiscal");
  cancelarFacade();
}

// Both checks run before the buttons are disabled, because an abort out of them would otherwise
// leave the buttons off. After that point both the normal and the failing path enable them again.
void TF_eDoc::btnResolveClick(TObject*) {
  NFe->validarDataFaturamentoRomaneio();
  verificarSemControle("o o Evento de Resolver");
  habilitarBotoes(false, false);
  try {
    resolverFacade();
  } catch (...) {
    habilitarBotoes(true, false);
    throw;
  }
  habilitarBotoes(true, false);
}

void TF_eDoc::PageControl1Change(TObject*) { ajustarAbaAtiva(); }

// Handles the trip, Romaneio and MDF-e tabs; on another tab the buttons and parameters stay as
// they were.
void TF_eDoc::ajustarAbaAtiva() {
  TTabSheet* ativa = PageControl1->ActivePage();
  auto mostra = [](std::initializer_list<TControl*> cs, bool v) {
    for (TControl* c : cs) c->SetVisible(v);
  };
  if (ativa == TabSheetViagem) {
    // The query is closed before its parameter changes and reopened to fetch the chosen trip. With
    // sequence 0 it keeps the rows it has.
    if (v_sequencial_romaneio_viagem != 0 && TemSQL(CTe->Q_Viagem)) {
      CTe->Q_Viagem->Close();
      CTe->Q_Viagem->ParamByName("sequencial_romaneio")->SetAsInteger(v_sequencial_romaneio_viagem);
      CTe->Q_Viagem->Open();
    }
    // A trip without rows changes neither the buttons nor the parameters, since the company's CNPJ
    // is read from the row.
    if (TemLinhas(CTe->Q_Viagem)) {
      mostra({btnComprovante, btnTermoCompromisso, btnEncerra, BtnCertificados}, false);
      mostra({btnDocumentos, btnPreview, btnExporta, btnInutiliza}, true);
      posicionarBotoesImpressao("DACTE");
      Nucleo->configurarParametrosEDoc(CTe->Q_Viagem->FieldByName("CNPJ")->AsString());
      preencherModosCTe();
      atualizarStatusFacade();
    }
  } else if (ativa == TabSheetRomaneio) {
    mostra({btnComprovante, btnDocumentos, btnTermoCompromisso, btnPreview, btnExporta, btnInutiliza}, true);
    mostra({btnEncerra, BtnCertificados}, false);
    posicionarBotoesImpressao("DANFE");
    Nucleo->configurarParametrosEDoc(Null());
    preencherModosNFe();
    atualizarStatusFacade();
  } else if (ativa == TabSheetMDFe) {
    // Reopened on entry, so the list shows the present state. The buttons are set with or without
    // rows, while the parameters need a row to name the issuer.
    Reabrir(MDFe->Q_MDFe);
    mostra({btnInserirCondutor, btnComprovante, btnDocumentos, btnTermoCompromisso, btnPreview, btnInutiliza,
            BtnCertificados},
           false);
    mostra({btnEncerra, btnExporta}, true);
    posicionarBotoesImpressao("DAMDFE");
    if (TemLinhas(MDFe->Q_MDFe)) {
      // Has to come before the next line, which reads the contingency reasons from Q_Parametros
      // for this issuer.
      Nucleo->configurarParametrosEDoc(SemMascaraCNPJ(MDFe->Q_MDFe->FieldByName("EMITENTE_CNPJ")->AsString()));
      preencherMotivosContingencia(Nucleo->Q_Parametros->FieldByName("EDOC_MOTIVOS_CONTINGENCIA")->AsString());
      preencherModosMDFe();
      atualizarStatusFacade();
    }
  }
}

// Marca is 1 to mark, 0 to unmark and negative to invert. The MDF-e family does its own marking;
// the other grids go through the table below.
void TF_eDoc::marcarSelecao(int Marca) {
  if (PageControl1->ActivePage() == TabSheetMDFe) {
    if (Marca < 0)
      MDFe->inverterSelecaoMDFe();
    else
      MDFe->marcarTodosMDFe(Marca);
    return;
  }
  struct Aba {
    TTabSheet* aba;
    TQuery* dados;
    TcxGridDBTableView* grade;
    const char* chave;
  };
  // Ties a tab to its data, its grid and the column that identifies a row. A tab that is not
  // listed here has no mass selection, and the call ends without doing anything.
  const Aba abas[] = {{TabSheetOrdemCompra, NFe->Q_OrdemCompra, DBTVOrdemCompra, "NUMERO_DOCUMENTO"},
                      {TabSheetRomaneio, NFe->Q_Romaneio, DBTVRomaneio, "ID_NOTA_FISCAL"},
                      {TabSheetViagem, CTe->Q_Viagem, cxGridDBTViagem, "NUMERO_DOCUMENTO"},
                      {TabSheetCTe, CTe->Q_Cte, cxGridDBTCTeAvulso, "NUMERO_DOCUMENTO"}};
  for (const Aba& a : abas) {
    if (PageControl1->ActivePage() != a.aba) continue;
    // Stays empty except for the Romaneio tab, where it asks whether to take just the first 50.
    // The row count is tested first, so 50 rows raise no question and 51 do.
    std::function<bool(int)> primeiras50;
    if (a.aba == TabSheetRomaneio)
      primeiras50 = [](int linhas) {
        return linhas > 50 && Application->MessageBox("Deseja selecionar apenas as 50 primeiras NFe´s ?", "Atenção",
                                                      MB_YESNO | MB_ICONQUESTION) == IDYES;
      };
    edoc::MarcaLinhasGrade(a.dados, a.grade, a.chave, Marca, primeiras50);
    return;
  }
}

void TF_eDoc::b_SelecionarTodosClick(TObject*) { marcarSelecao(1); }
void TF_eDoc::b_DesmarcarTodosClick(TObject*) { marcarSelecao(0); }
void TF_eDoc::b_InverterSelecaoClick(TObject*) { marcarSelecao(-1); }

void TF_eDoc::btnExportaRomaneioExcelClick(TObject*) {
  if (TemLinhas(NFe->Q_Romaneio)) ExportaGridExcel(cxGrid2);
}

void TF_eDoc::btnAtualizaStatusClick(TObject*) {
  if (PaisEmpresa5860()) return;
  atualizarStatusFacade();
}

// Fires once per agendarStatus: it gives the status button back and stops itself.
void TF_eDoc::TimerAtualizaStatusTimer(TObject*) {
  btnAtualizaStatus->SetEnabled(true);
  TimerAtualizaStatus->SetEnabled(false);
}

void TF_eDoc::TimerStandByTimer(TObject*) {
  TFormaEmissao forma;
  formaEmissaoAtual(forma);
  TrataIndicadoresContingencia(forma);
}

// ---- printing preference ------------------------------------------------------------------

void TF_eDoc::carregarPreferenciasImpressao() {
  ComboBoxImpressoras->Clear();
  // The login is compared in upper case on both sides, so its letter case does not matter.
  auto q = framework::ConsultaAvulsa("SELECT ID_ENTIDADE FROM NORVA_RH.FUNCIONARIO WHERE UPPER(USERNAME) = :USUARIO");
  q->ParamByName("USUARIO")->SetAsString(AnsiUpperCase(Trim(RetornaUsuarioOracle())));
  q->Open();
  // 0 stands for a user without an employee record; gravarPreferenciasImpressao saves nothing for
  // it.
  entidadeUsuario_ = q->IsEmpty() ? 0 : q->Fields(0)->AsFloat();
  q->Close();
  Q_UsuarioPreferencias->Close();
  Q_UsuarioPreferencias->ParamByName("ID_ENTIDADE")->SetAsFloat(entidadeUsuario_);
  Q_UsuarioPreferencias->Open();
  // The record is left in insert or edit state for as long as the screen is open, so that the
  // check box and the printer combo can write into it directly.
  const bool vazia = Q_UsuarioPreferencias->IsEmpty();
  if (vazia)
    Q_UsuarioPreferencias->Insert();
  else
    Q_UsuarioPreferencias->Edit();
  if (vazia || Q_UsuarioPreferencias->FieldByName("UTILIZA_IMPRESSAO_EDOC")->AsInteger() == 0) {
    CheckUtilizaImpressaoEdoc->SetChecked(false);
    ComboBoxImpressoras->SetVisible(false);
  } else {
    CheckUtilizaImpressaoEdoc->SetChecked(true);
  }
}

// Shows or hides the printer combo and copies the choice into the pending record. Nothing reaches
// the database before gravarPreferenciasImpressao posts it.
void TF_eDoc::CheckUtilizaImpressaoEdocClick(TObject*) {
  TQuery* p = Q_UsuarioPreferencias;
  // Assigning a field outside edit or insert state raises an error, so the field is written only
  // in those states.
  const bool editando = p->State() == dsEdit || p->State() == dsInsert;
  if (CheckUtilizaImpressaoEdoc->Checked()) {
    ComboBoxImpressoras->SetVisible(true);
    if (editando) p->FieldByName("UTILIZA_IMPRESSAO_EDOC")->SetAsInteger(1);
    preencherImpressoras();
  } else {
    // The saved IMPRESSORA field is not touched here, so ticking the box again before closing
    // finds the same printer.
    ComboBoxImpressoras->Clear();
    ComboBoxImpressoras->SetVisible(false);
    if (editando) p->FieldByName("UTILIZA_IMPRESSAO_EDOC")->SetAsInteger(0);
  }
}

void TF_eDoc::preencherImpressoras() {
  ComboBoxImpressoras->Clear();
  if (!Nucleo->Q_Parametros->Active()) return;
  const std::string salva =
      Q_UsuarioPreferencias->Active() ? Q_UsuarioPreferencias->FieldByName("IMPRESSORA")->AsString() : "";
  int escolhida = 0;
  for (const std::string& nome : Partes(Nucleo->Q_Parametros->FieldByName("IMPRESSORAS_EDOC")->AsString())) {
    // The count before the Add is the index this name is about to get: with "A;B;C" and "B" saved,
    // the list holds one name at that moment, so index 1 is chosen. A saved printer no longer on
    // the list leaves index 0.
    if (nome == salva) escolhida = ComboBoxImpressoras->Items()->Count();
    ComboBoxImpressoras->Items()->Add(nome);
  }
  if (ComboBoxImpressoras->Items()->Count() > 0) ComboBoxImpressoras->SetItemIndex(escolhida);
}

void TF_eDoc::ComboBoxImpressorasCloseUp(TObject*) {
  TQuery* p = Q_UsuarioPreferencias;
  if (p->State() == dsEdit || p->State() == dsInsert)
    p->FieldByName("IMPRESSORA")->SetAsString(ComboBoxImpressoras->Text());
}

void TF_eDoc::gravarPreferenciasImpressao() {
  TQuery* p = Q_UsuarioPreferencias;
  // Without an open preference query or a known user there is no record to save.
  if (!p->Active() || entidadeUsuario_ == 0) return;
  // A record posted earlier is back in browse state and has to be put into edit again before its
  // fields are written.
  if (p->State() != dsEdit && p->State() != dsInsert) p->Edit();
  if (CheckUtilizaImpressaoEdoc->Checked()) {
    p->FieldByName("UTILIZA_IMPRESSAO_EDOC")->SetAsInteger(1);
    // An empty combo, as when no printers could be listed, keeps the printer saved before.
    if (!ComboBoxImpressoras->Text().empty()) p->FieldByName("IMPRESSORA")->SetAsString(ComboBoxImpressoras->Text());
  } else {
    p->FieldByName("UTILIZA_IMPRESSAO_EDOC")->SetAsInteger(0);
    p->FieldByName("IMPRESSORA")->Clear();
  }
  p->FieldByName("ID_ENTIDADE")->SetAsFloat(entidadeUsuario_);
  // The key is drawn from the sequence for a new record only; an existing one keeps its own.
  if (p->State() == dsInsert)
    p->FieldByName("ID_USUARIO_PREFERENCIAS")->SetAsFloat(RetornaSequence("NORVA.SQ_USUARIO_PREFERENCIAS"));
  // Fires Q_UsuarioPreferenciasAfterPost, which carries the change to the database.
  p->Post();
}

// The query works with cached updates: Post changes the local copy, and ApplyUpdates here sends it
// within a transaction. A failure is rolled back and thrown on to whoever called Post.
void TF_eDoc::Q_UsuarioPreferenciasAfterPost(TDataSet*) {
  TDatabase* db = Q_UsuarioPreferencias->Database();
  if (!db->InTransaction()) db->StartTransaction();
  try {
    Q_UsuarioPreferencias->ApplyUpdates();
    db->Commit();
  } catch (...) {
    if (db->InTransaction()) db->Rollback();
    throw;
  }
  // Empties the cache of applied changes, and so comes after the commit; a failure above skips it
  // and the changes stay pending.
  Q_UsuarioPreferencias->CommitUpdates();
}

// ---- access key, temporary folder, certificate --------------------------------------------

void TF_eDoc::DBText4Click(TObject*) {
  ppChaveAcesso->SetPopupComponent(DBText4);
  ppChaveAcesso->Popup(DBText4->Left(), DBText4->Top() + DBText4->Height());
}

void TF_eDoc::CopiarChaveAcesso1Click(TObject*) {
  // Without a loaded note the clipboard keeps what it had.
  if (TemLinhas(NFe->Q_NFe)) Clipboard()->SetAsText(NFe->Q_NFe->FieldByName("CHAVE_ACESSO")->AsString());
}

// A failure becomes an empty string, so callers have to test for it before building a path.
std::string TF_eDoc::GetNomeDiretorioTemp() {
  try {
    return RetornaPastaTemporaria();
  } catch (const std::exception&) {
    return "";
  }
}

// Asks the manager for the expiry date of the certificate of the company in Q_Parametros, shows
// it, and adds a notice when it is near or past. Errors end in a message box, so the caller goes
// on.
void TF_eDoc::VerificaVencimentoCertificado(const std::string& tipo) {
  try {
    lblInfoCertificado->SetCaption("");
    // An unset notice period counts as 50 days, while a stored 0 is kept and turns off the advance
    // notice.
    const int dias = Nucleo->Q_Parametros->FieldByName("QTD_DIAS_NOTIFICACAO")->IsNull()
                         ? 50
                         : Nucleo->Q_Parametros->FieldByName("QTD_DIAS_NOTIFICACAO")->AsInteger();
    // Encoded because the values go into the address, where a space or "&" would break the
    // parameters apart.
    const std::string grupo = net::FormEncode(Nucleo->Q_Parametros->FieldByName("EDOC_GRUPO")->AsString());
    const std::string cnpj = net::FormEncode(Nucleo->Q_Parametros->FieldByName("CNPJ")->AsString());
    std::string caminho = Nucleo->ServerURL + edoc::caminhos::kRaiz + tipo + edoc::caminhos::kVencimentoCertificado;
    if (tipo == "nfse")
      caminho += "&nomecidade=" + net::FormEncode(Nucleo->Q_Parametros->FieldByName("CIDADE")->AsString());
    caminho += "&Grupo=" + grupo + "&CNPJ=" + cnpj;
    const std::string retorno = Nucleo->IdHTTP1->Get(caminho);
    // Looks at the reply before it is shown or converted as a date.
    Nucleo->validaException(retorno);
    if (Trim(retorno).empty()) {
      lblInfoCertificado->SetCaption("Data de Validade do Certificado não encontrada!");
      return;
    }
    lblInfoDataCertificado->SetCaption(Trim(retorno));
    // The database counts from its own date, and both sides lose their time of day: at 23:50, a
    // certificate expiring at 00:10 the next day is 1 day away, not 0.
    auto q = framework::ConsultaAvulsa(
        "SELECT TRUNC(TO_DATE(:data, 'DD/MM/YYYY HH24:MI:SS')) - TRUNC(SYSDATE) \"Dias\" FROM DUAL");
    q->ParamByName("data")->SetAsString(Trim(retorno));
    q->Open();
    const int restam = q->IsEmpty() ? 0 : q->FieldByName("Dias")->AsInteger();
    q->Close();
    std::string aviso;
    // With a period of 50, 49 days left gives the notice and 50 gives none; 0 means it expires
    // today and a negative count that it has expired.
    if (restam > 0 && restam < dias)
      aviso = "Faltam " + IntToStr(restam) + " Dia(s) para vencer o Certificado Digital!";
    else if (restam == 0)
      aviso = "O Certificado Digital Vence Hoje!";
    else if (restam < 0)
      aviso = "O Certificado Digital expirou!";
    if (!aviso.empty()) {
      lblInfoCertificado->SetCaption(aviso);
      lblInfoDataCertificado->Font()->SetColor(clRed);
    }
  } catch (const std::exception& e) {
    MessageDlg("Não foi possível localizar o certificado digital. Favor verifique o cadastro no Manager eDoc!\r" +
                   std::string(e.what()),
               mtError, {mbOK});
  }
}

bool TF_eDoc::variosDocumentosComLeitor() const {
  // The cancellation form may not exist yet; that counts as false.
  return F_eDocCancelamento && F_eDocCancelamento->vVariosDocumentosComLeitor;
}

// Needs F_eDocCancelamento to exist. The old justification is cleared before the form opens, and
// the answer is read from the Cancelamento state, not from the result of ShowModal.
bool TF_eDoc::abrirDialogoCancelamento() {
  F_eDocCancelamento->MemoJustificativaCancelamento->Lines()->Clear();
  F_eDocCancelamento->validaReimpressao(Cancelamento.reimprimeSelecao);
  F_eDocCancelamento->ShowModal();
  return Cancelamento.cancelamento_nota;
}

// ---- the view the families see ----------------------------------------------------------------

TTabSheet* TF_eDoc::aba(TAbaEDoc a) const {
  // Callers such as abaVisivel and mostrarAba use the tab without a null test, so a new TAbaEDoc
  // value needs its case here.
  switch (a) {
    case TAbaEDoc::NFe: return TabSheetNFe;
    case TAbaEDoc::CTe: return TabSheetCTe;
    case TAbaEDoc::NFSe: return TabSheetNFSe;
    case TAbaEDoc::Romaneio: return TabSheetRomaneio;
    case TAbaEDoc::OrdemCompra: return TabSheetOrdemCompra;
    case TAbaEDoc::Viagem: return TabSheetViagem;
    case TAbaEDoc::MDFe: return TabSheetMDFe;
  }
  return nullptr;
}

// The single note's tab has no grid.
TcxGridDBTableView* TF_eDoc::grade(TAbaEDoc a) const {
  // The null for the single note is expected: coletarMarcados, marcarLinhas and colunaDaGrade test
  // for it and do nothing.
  switch (a) {
    case TAbaEDoc::CTe: return cxGridDBTCTeAvulso;
    case TAbaEDoc::NFSe: return cxGridNFSeDBTb;
    case TAbaEDoc::Romaneio: return DBTVRomaneio;
    case TAbaEDoc::OrdemCompra: return DBTVOrdemCompra;
    case TAbaEDoc::Viagem: return cxGridDBTViagem;
    case TAbaEDoc::MDFe: return cxGridDBTVMDFe;
    case TAbaEDoc::NFe: break;
  }
  return nullptr;
}

bool TF_eDoc::abaVisivel(TAbaEDoc a) const { return aba(a)->TabVisible(); }

bool TF_eDoc::abaAtiva(TAbaEDoc a) const { return PageControl1->ActivePage() == aba(a); }

TDataSet* TF_eDoc::datasetAtivo() { return datasetAbaAtiva(nullptr); }

void TF_eDoc::mostrarAba(TAbaEDoc a) { aba(a)->SetTabVisible(true); }

void TF_eDoc::coletarMarcados(TAbaEDoc a, TDataSet* dados, const char* coluna, int* reentregas) {
  if (TcxGridDBTableView* g = grade(a)) edoc::ColetaMarcados(dados, g, coluna, reentregas);
}

std::vector<Variant> TF_eDoc::colunaDaGrade(TAbaEDoc a, const char* coluna) {
  std::vector<Variant> valores;
  TcxGridDBTableView* g = grade(a);
  if (!g) return valores;
  // Rows inside a collapsed group are not part of the row count, so the groups are expanded before
  // the column is read.
  g->ViewData()->Expand(true);
  const int indice = g->GetColumnByFieldName(coluna)->Index();
  for (int i = 0; i < g->ViewData()->RowCount(); ++i) valores.push_back(g->ViewData()->Rows(i)->Values(indice));
  return valores;
}

void TF_eDoc::marcarLinhas(TAbaEDoc a, TQuery* dados, const char* chave, int Marca) {
  if (TcxGridDBTableView* g = grade(a)) edoc::MarcaLinhasGrade(dados, g, chave, Marca);
}

// Leaves just printing and preview among the buttons it sets; the status button keeps its state.
void TF_eDoc::habilitarBotoesCTePapel() {
  for (TSpeedButton* b : {btnImprime, btnPreview}) b->SetEnabled(true);
  for (TSpeedButton* b : {btnEnvia, btnResolve, btnCancela, btnEncerra, btnReenvia, btnExporta, btnInutiliza, btnDocumentos,
                          BtnCertificados})
    b->SetEnabled(false);
  btnTermoCompromisso->SetVisible(false);
}

void TF_eDoc::habilitarCancelamento() { btnCancela->SetEnabled(true); }

void TF_eDoc::limparProgresso() { RichProgresso->Lines()->Clear(); }

void TF_eDoc::mostrarCancelamentoNFe(bool Mostrar) { GroupCancelamento->SetVisible(Mostrar); }

// The button's enabled state is itself the flag: segurarStatusMDFe(true) makes this false until
// the button is enabled again, for instance by the timer that agendarStatus starts.
bool TF_eDoc::statusMDFeLivre() const { return btnAtualizaStatus->Enabled(); }

void TF_eDoc::segurarStatusMDFe(bool Segurar) { btnAtualizaStatus->SetEnabled(!Segurar); }

void TF_eDoc::agendarStatus(int intervalo) {
  TimerAtualizaStatus->SetInterval(intervalo);
  TimerAtualizaStatus->SetEnabled(true);
}

std::string TF_eDoc::tipoRemessaBoletos() {
  const TServicosBoleto& s = ServicosBoleto();
  // The boleto service may not be set; an empty type is then returned, and registrarBoletos
  // likewise does nothing.
  return s.RetornarTipoRemessa ? s.RetornarTipoRemessa(*this, *NFe) : std::string();
}

void TF_eDoc::registrarBoletos() {
  const TServicosBoleto& s = ServicosBoleto();
  if (s.RegistrarBoletosPlugBoleto) s.RegistrarBoletosPlugBoleto(*this, *NFe);
}

// Keeps the buttons off while the preview runs, so that no other operation starts from them
// meanwhile.
void TF_eDoc::mostrarRelatorioConferencia(TppReport* relatorio) {
  relatorio->DeviceType = dtScreen;
  habilitarBotoes(false, false);
  auto* preview = TCustomForm::Create<TF_Preview>(this);
  try {
    preview->Execute(relatorio);
  } catch (...) {
    // The preview is freed and the buttons restored on this path too, before the error goes on.
    // Freeing it here also avoids keeping it until its owner, this screen, is destroyed.
    preview->Free();
    habilitarBotoes(true, false);
    throw;
  }
  preview->Free();
  habilitarBotoes(true, false);
}

// The conference reports: the DANFE's is the NF-e family's; the NFS-e's shares its details.
void TF_eDoc::CriaConsultasImpressao() {
  // Has to run first, as the next call hands the objects of this report over to the NFS-e one.
  NFe->CriaRelatorioConferencia();
  NFSe->CriaRelatorioConferenciaNFSe(NFe->Q_DanfeConferenciaFatura, NFe->ppDanfeConferenciaFatura,
                                     NFe->Q_DanfeConferenciaItem, NFe->ppDanfeConferenciaItem);
}
