// The screen's NF-e side: the three entries that show the invoice, purchase-order or load tab
// alone, the panels of a company that prints its invoices on paper, the load grid's events that
// bring a load's CT-e and manifests, the billing-date hook of the buttons, the observations of the
// invoice tabs and the NFS-e preview that shares the invoices' one.
#include "framework/C_Componentes.h"
#include "ui/Dialogs.h"
#include "host/U_RotinasGlobais.h"
#include "U_eDoc.h"
#include "U_eDoc_CTe.h"
#include "U_eDoc_MDFe.h"
#include "U_eDoc_NFe.h"
#include "printing/U_Rel_Nota_Avulsa_Certificado_Inspecao.h"
#include "U_eDoc_NFSe.h"
#include "U_eDocApoio.h"
#include "U_eDocObservacao.h"
#include "U_eDocCancelamento.h"
#include "printing/U_ImprimeDocumento.h"
#include "printing/U_NotaFiscalFormulario.h"

namespace {

// The purchase-order flags hold while the screen is open only.
struct ReiniciaFlagsOrdemCompra {
  TF_eDoc* t;
  // Being a destructor, this clears both flags on every way out of the entry: the early return for
  // an empty dataset, the normal end after ShowModal, or an exception.
  ~ReiniciaFlagsOrdemCompra() { t->NFe->V_ExistGuiaRecolhimento = t->NFe->V_ValidaSigSifApuracaoFechamentoAbate = false; }
};

// The common frame of the three entries: only `aba` shown, its dataset opened.
void MostraSomente(TF_eDoc* t, TTabSheet* aba) {
  // Walks all pages of the control instead of a fixed list, so a tab added later is hidden without
  // a change here. Opening the dataset is left to the entries.
  for (int i = 0; i < t->PageControl1->PageCount(); ++i)
    t->PageControl1->Pages(i)->SetTabVisible(t->PageControl1->Pages(i) == aba);
  t->PageControl1->SetActivePage(aba);
}

}  // namespace

// Chooses between the two ways of working. A company without UTILIZA_NFE gets the printing panel
// and returns before any connection, certificate or contingency setup. Otherwise those are
// prepared and the form takes the height passed in.
void TF_eDoc::configurarPaineisNFe(int altura) {
  if (!NFe->parametroVendasAtivo("UTILIZA_NFE")) {
    // invoices printed on paper: no Manager eDoc
    Panel1->SetVisible(false);
    pnlVerificaCertificado->SetVisible(false);
    Pnl_Impressao->SetVisible(true);
    // The hidden panel's height is taken off the form, and altura is not used on this path: with a
    // Panel1 200 high the form becomes 407.
    SetHeight(607 - Panel1->Height());
    BtnCancelaFormulario->SetEnabled(false);
    return;
  }
  Nucleo->configurarParametrosEDoc(Null());
  VerificaVencimentoCertificado("nfe");
  preencherMotivosContingencia(Nucleo->Q_Parametros->FieldByName("EDOC_MOTIVOS_CONTINGENCIA")->AsString());
  Panel1->SetVisible(true);
  Pnl_Impressao->SetVisible(false);
  SetHeight(altura);
}

// Returns what became of the invoice while the screen was open. A result still in its initial
// state means that no invoice was found and nothing was shown.
TNFe TF_eDoc::gerenciarNFe(int id_nota_fiscal) {
  TNFe resultado;
  MostraSomente(this, TabSheetNFe);
  Panel4->SetVisible(false);  // one invoice: nothing to tick
  btnComprovante->SetVisible(true);
  NFe->Q_NFe->Close();
  NFe->Q_NFe->ParamByName("id_nota_fiscal")->SetAsInteger(id_nota_fiscal);
  NFe->Q_NFe->Open();
  ReiniciaFlagsOrdemCompra reinicia{this};
  if (!NFe->Q_NFe->IsEmpty()) {
    NFe->lerIntegracoesNFe();
  }
  if (NFe->Q_NFe->IsEmpty()) {
    MessageDlg("Nenhum documento eletrônico (Próprio) a ser gerenciado", mtWarning, {mbOK});
    return resultado;
  }
  configurarPaineisNFe(605);
  GroupCancelamento->SetVisible(NFe->Q_NFe->FieldByName("SITUACAO")->AsString() == "C");
  // An order of zero counts as no purchase order: the lookup is skipped and the flag keeps its
  // value.
  if (const double ordem = TeDoc_NFe::ordemCompraDaNota(NFe->Q_NFe))
    NFe->V_ExistGuiaRecolhimento =
        TeDoc_NFe::guiasRecolhimento(ordem, NFe->Q_NFe->FieldByName("CODIGO_EMPRESA")->AsFloat());
  ShowModal();
  resultado.id_nota = id_nota_fiscal;
  // Read again with the same parameter, since the situation may have changed while the screen was
  // open. If the row no longer comes back, only id_nota is filled in.
  NFe->Q_NFe->Close();
  NFe->Q_NFe->Open();
  if (!NFe->Q_NFe->IsEmpty()) {
    resultado.situacao = NFe->Q_NFe->FieldByName("SITUACAO")->AsString();
    resultado.descricao_situacao = NFe->Q_NFe->FieldByName("DESCRICAO_SITUACAO")->AsString();
  }
  return resultado;
}

void TF_eDoc::gerenciarOrdemCompra(int id_ordem_compra) {
  MostraSomente(this, TabSheetOrdemCompra);
  btnComprovante->SetVisible(false);
  // The grid may lack this column, so the lookup result is tested before use.
  if (TcxGridDBColumn* c = DBTVOrdemCompra->GetColumnByFieldName("ID_NOTA_FISCAL")) c->SetVisible(false);
  NFe->Q_OrdemCompra->Close();
  NFe->Q_OrdemCompra->ParamByName("id_ordem_compra_gado")->SetAsInteger(id_ordem_compra);
  NFe->Q_OrdemCompra->Open();
  ReiniciaFlagsOrdemCompra reinicia{this};
  if (NFe->Q_OrdemCompra->IsEmpty()) {
    MessageDlg("Nenhum documento eletrônico (Próprio) a ser gerenciado", mtWarning, {mbOK});
    return;
  }
  Nucleo->configurarParametrosEDoc(Null());
  VerificaVencimentoCertificado("nfe");
  preencherMotivosContingencia(Nucleo->Q_Parametros->FieldByName("EDOC_MOTIVOS_CONTINGENCIA")->AsString());
  // Both flags are set before ShowModal, so they are in place while the user works, and reinicia
  // clears them when the entry returns.
  NFe->V_ExistGuiaRecolhimento =
      TeDoc_NFe::guiasRecolhimento(id_ordem_compra, NFe->Q_OrdemCompra->FieldByName("CODIGO_EMPRESA")->AsFloat());
  NFe->V_ValidaSigSifApuracaoFechamentoAbate = NFe->apuracaoAbateFechada(id_ordem_compra);
  ShowModal();
}

// Looks for a CT-e issued for an invoice of this load and notes the trip of the first row found. A
// load without one leaves both fields as they were, so v_sequencial_romaneio_viagem tells which
// load v_id_viagem_romaneio belongs to.
void TF_eDoc::verificarCTeRomaneio(int sequencial_romaneio) {
  auto q = framework::ConsultaAvulsa(
      "SELECT P.ID_CTE_VIAGEM\n"
      "  FROM NORVA_FIS.CTE_VIAGEM_PEDIDO P, NORVA_MAT.NOTA_SAIDA S, NORVA_FIS.CTE C\n"
      " WHERE S.SEQUENCIAL_NOTA_SAIDA = P.SEQUENCIAL_NOTA_SAIDA AND C.ID_CTE_VIAGEM_PEDIDO = P.ID_CTE_VIAGEM_PEDIDO\n"
      "   AND S.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO");
  q->ParamByName("SEQUENCIAL_ROMANEIO")->SetAsInteger(sequencial_romaneio);
  q->Open();
  if (q->IsEmpty()) return;
  v_id_viagem_romaneio = q->Fields(0)->AsInteger();
  v_sequencial_romaneio_viagem = sequencial_romaneio;
  CTe->habilitaEdoc_Nfe_Cte(sequencial_romaneio);
}

void TF_eDoc::gerenciarRomaneio() {
  // Declared before anything else so that key 14 is cleared on every exit, after the screen has
  // closed. The catch is needed because an exception leaving a destructor ends the program.
  struct LimpaChave14 {
    ~LimpaChave14() {
      try {
        LimpaClausulaIn(14);
      } catch (const std::exception&) {
        // the key is private to the session; a failure here leaves nothing behind that matters
      }
    }
  } limpa;
  MostraSomente(this, TabSheetRomaneio);
  btnExportaRomaneioExcel->SetVisible(true);
  btnComprovante->SetVisible(true);
  NFe->Q_Romaneio->Close();
  NFe->Q_Romaneio->Open();
  if (!NFe->Q_Romaneio->IsEmpty()) {
    NFe->lerIntegracoesNFe();
  }
  if (NFe->Q_Romaneio->IsEmpty()) {
    MessageDlg("Nenhum documento eletrônico (Próprio) a ser gerenciado", mtWarning, {mbOK});
    return;
  }
  configurarPaineisNFe(600);
  NFe->Q_Romaneio->First();
  v_sequencial_romaneio_selecionado = NFe->Q_Romaneio->FieldByName("SEQUENCIAL_ROMANEIO")->AsInteger();
  // Fetched here explicitly because Q_RomaneioAfterScroll returns early for a load already noted
  // as selected, which the first one is by now.
  verificarCTeRomaneio(v_sequencial_romaneio_selecionado);
  MDFe->verificarMDFeRomaneioViagem(v_sequencial_romaneio_selecionado, 0);
  ShowModal();
}

// Formats the amounts with two decimals and the weight with three, so 1234.5 gets a thousands
// separator and shows as 50 hundredths or 500 thousandths. Columns missing from the dataset are
// passed over. The noted load becomes the current row's, or 0 when there is none.
void TF_eDoc::Q_RomaneioAfterOpen(TDataSet* DataSet) {
  for (const char* c : {"VALOR_TOTAL", "VALOR_TOTAL_CARGA", "VALOR_PRESTACAO_SERVICO_TOTAL"})
    if (TField* f = DataSet->FindField(c)) f->SetDisplayFormat("#,0.00");
  if (TField* f = DataSet->FindField("PESO_BRUTO")) f->SetDisplayFormat("#,0.000");
  v_sequencial_romaneio_selecionado = DataSet->IsEmpty() ? 0 : DataSet->FieldByName("SEQUENCIAL_ROMANEIO")->AsInteger();
}

// Brings in the CT-e and manifests when the cursor reaches another load. Scrolling events that
// stay on the same load stop at the comparison, which spares repeated queries.
void TF_eDoc::Q_RomaneioAfterScroll(TDataSet* DataSet) {
  if (!DataSet->Active() || DataSet->IsEmpty()) return;
  const int romaneio = DataSet->FieldByName("SEQUENCIAL_ROMANEIO")->AsInteger();
  if (romaneio == v_sequencial_romaneio_selecionado) return;
  // Noted before the lookups, so a further scroll event on this load during them does not start
  // them again.
  v_sequencial_romaneio_selecionado = romaneio;
  verificarCTeRomaneio(romaneio);
  MDFe->verificarMDFeRomaneioViagem(romaneio, 0);
}

// Serves the load tab and the purchase-order tab alike. After the check the selection is fetched
// again and its first row alone decides whose observations appear.
void TF_eDoc::observacoes() {
  NFe->verificaSelecaoObservacoes(NFe->selecionarNFe());
  TQuery* selecao = NFe->selecionarNFe();
  selecao->First();
  mostrarObservacoes("ID_NOTA_FISCAL", selecao->FieldByName("ID_NOTA_FISCAL")->Value());
}

// The one observation dialog for invoices, CT-es and manifests. The parameter name passed in must
// be one of the three cleared below, and exactly that one carries a value when the query opens.
void TF_eDoc::mostrarObservacoes(const char* parametro, const Variant& id) {
  Q_Observacoes->Close();
  // Without this, the id of an earlier call for another document type would remain set beside the
  // new one.
  for (const char* p : {"ID_NOTA_FISCAL", "ID_CTE", "ID_MDFE"}) Q_Observacoes->ParamByName(p)->Clear();
  Q_Observacoes->ParamByName(parametro)->SetValue(id);
  Q_Observacoes->Open();
  edoc::ComDialogo<TF_eDocObservacao>(this, F_eDocObservacao, [](TF_eDocObservacao* d) { d->ShowModal(); });
}

void TF_eDoc::btnObservacoesRomaneioClick(TObject*) { observacoes(); }

void TF_eDoc::btnObservacoesCompraGadoClick(TObject*) { observacoes(); }

void TF_eDoc::btnTermoCompromissoClick(TObject*) {
  if (!NFe->Q_ParametrosVendas->Active()) NFe->abrirParametrosVendas();
  // An empty parameter table is treated like a null field: both mean that no model is configured.
  const Variant modelo = NFe->Q_ParametrosVendas->IsEmpty()
                             ? Null()
                             : NFe->Q_ParametrosVendas->FieldByName("ID_DOCUMENTO_TERMO_COMPROMISSO")->Value();
  // without a model the term warns and aborts before the selection is touched
  if (!VarIsNull(modelo)) {
    LimpaClausulaIn(1);
    NFe->coletarSelecaoRomaneio();
  }
  ImprimeTermoCompromisso(modelo);
}

void TF_eDoc::btnImprimeNotaClick(TObject*) {
  TQuery* selecao = NFe->selecionarNFe();
  if (!Q_UsuarioPreferencias->Active()) Q_UsuarioPreferencias->Open();
  // A user without a preferences row gets an empty printer name; a stored name loses its
  // surrounding blanks.
  ImpressaoNotaFormulario->Impressora =
      Q_UsuarioPreferencias->IsEmpty() ? std::string() : Trim(Q_UsuarioPreferencias->FieldByName("IMPRESSORA")->AsString());
  ImpressaoNotaFormulario->imprimirNotasFormulario(selecao, selecao->RecordCount());
}

void TF_eDoc::BtnCancelaIntegralClick(TObject*) { cancelarImpressao(0); }

void TF_eDoc::BtnCancelaFormularioClick(TObject*) { cancelarImpressao(1); }

// Shared by both cancel buttons, which differ only in the 0 or 1 handed to the dialog as imprime.
// The selection check runs before the guard exists, so a refusal there leaves the printing
// controls untouched. Once the guard is set, every exit enables them, including a No to the
// question.
void TF_eDoc::cancelarImpressao(int pImprime) {
  const std::vector<int> deixadas = NFe->verificaSelecaoCancelamento(NFe->selecionarNFe());
  struct Habilita {
    TF_eDoc* t;
    // The guard lives outside the try block, so this runs after the handlers have restored the
    // selection and written the log.
    ~Habilita() { t->habilitaControlesImpressao(true, false); }
  } habilita{this};
  try {
    if (MessageDlg("Deseja realmente Cancelar esta(s) Nota(s)?", mtConfirmation, {mbYes, mbNo}) != mrYes) return;
    edoc::ComDialogo<TF_eDocCancelamento>(this, F_eDocCancelamento, [&](TF_eDocCancelamento* d) {
      d->imprime = pImprime;
      // Cleared before each run; otherwise the confirmation of an earlier cancellation would still
      // stand if the dialog closed without a new answer.
      Cancelamento.cancJustificativa.clear();
      Cancelamento.cancelamento_nota = false;
      habilitaControlesImpressao(false, false);
      NFe->gerenciaCancelamento(NFe->selecionarNFe(), deixadas);
    });
    if (Cancelamento.cancelamento_nota && TabSheetNFe->TabVisible()) {
      GroupCancelamento->SetVisible(true);
      GroupCancelamento->SetHeight(50);
    }
  } catch (const EAbort&) {
    // Both handlers mark the selection again, but only EAbort travels on; other standard
    // exceptions end in the log.
    NFe->remarcarSelecao(NFe->Q_NFeSelecionada);
    throw;
  } catch (const std::exception& e) {
    NFe->remarcarSelecao(NFe->Q_NFeSelecionada);
    Nucleo->exibirLog("", clRed);
    Nucleo->exibirLog(e.what(), clRed);
  }
}

// Hands the four buttons to the shared routine, together with whether the load tab is active.
void TF_eDoc::habilitaControlesImpressao(bool habilitar, bool habilitarCasoException) {
  TImpressaoNotaFormulario::habilitaControlesImpressao(
      {BtnCancelaIntegral, BtnCancelaFormulario, btnDocumentosPy, btnComprovantePy}, habilitar, habilitarCasoException,
      PageControl1->ActivePage() == TabSheetRomaneio);
}

void TF_eDoc::BtnMonitoramentoClick(TObject*) {
  if (!BtnMonitoramento->Enabled()) return;
  if (MessageDlg("Confirma o envio do XML Viagem para Monitoramento?", mtConfirmation, {mbYes, mbNo}) != mrYes) return;
  NFe->enviarViagemMonitoramentoRavex();
}

// An empty name stands for the Manager's default printer. It results when the option is unticked,
// when nothing is chosen (index -1) and when the first item (index 0) is chosen, so real printer
// names start at index 1.
std::string TF_eDoc::impressoraManager() {
  if (!CheckUtilizaImpressaoEdoc->Checked() || ComboBoxImpressoras->ItemIndex() <= 0) return "";
  return ComboBoxImpressoras->Text();
}

// Picks one message from the refused list and the printed count. With "12, 15" refused and 3
// printed, the warning names the two and adds that the others were printed; with none refused, an
// information message names the printer or the default one.
void TF_eDoc::avisarImpressao(const std::string& recusados, int impressos, bool noManager) {
  const std::string aviso =
      "Os Documentos " + recusados + " não serão impressos pois não se encontram Autorizados, Cancelados ou Denegados!";
  // a job the Manager took went to a printer of the Manager's machine, not of this one
  const std::string impressora = noManager ? impressoraManager() : std::string();
  const std::string onde =
      noManager ? "\rEnviados ao Manager eDoc em " + Nucleo->ServerURL + ", impressora \"" +
                      (impressora.empty() ? "Impressora Padrão eDoc" : impressora) + "\"."
                : std::string();
  // Tested first, because the next branch states that the other documents were printed, which
  // would be untrue with a count of zero.
  if (impressos == 0)
    MessageDlg(aviso, mtWarning, {mbOK});
  else if (!recusados.empty())
    MessageDlg(aviso + "\rOS outros Documentos Selecionados foram impressos!" + onde, mtWarning, {mbOK});
  else if (impressora.empty())
    MessageDlg("Documentos impressos na impressora padrão!" + onde, mtInformation, {mbOK});
  else
    MessageDlg("Documentos impressos na impressora " + impressora + "!" + onde, mtInformation, {mbOK});
}

// The NFS-e preview is the invoices' one over the NFS-e selection.
void TF_eDoc::previewNFSe() { NFe->previewNotas(true); }

// The sanitary certificates and transit guides of the selected authorised notes.
void TF_eDoc::BtnCertificadosClick(TObject*) {
  // One query serves both the check and the printing. The check's outcome is not read here, so
  // only an exception from it keeps the printing from starting.
  TQuery* selecao = NFe->selecionarNFe();
  NFe->verificaSelecaoAutorizada(selecao);
  ImprimeCertificadosDaSelecao(selecao);
}

void TF_eDoc::btnDesfazerClick(TObject*) { NFe->desfazerFaturamento(); }

// Acts on the load that the grid events last noted, which is 0 after opening an empty list.
void TF_eDoc::btnDesfazerFaturamentoCTeClick(TObject*) { CTe->desfazerFaturamentoCTe(v_sequencial_romaneio_selecionado); }
