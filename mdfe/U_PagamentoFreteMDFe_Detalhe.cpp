/*
 * Edits the freight payment of a manifest, together with its price components and its instalments.
 * The payment row lives in a query of F_MDFeDetalhe, which must exist while this form is in use;
 * the two child lists are queries of this form, reloaded by AbreListas under the payment's key.
 * Exit handlers keep fields consistent as the user moves: a payment carries either a CNPJ or bank
 * data, and the advance and the instalment tab depend on the payment type. AcaoFilho opens an
 * editor for a child row, and dataset events fill its keys and check it before posting. FormClose
 * finally compares the stored child rows with the payment's totals and keeps the form open if they
 * disagree.
 */
#include "U_PagamentoFreteMDFe_Detalhe.h"

#include <cmath>
#include <memory>

#include "framework/C_Consultas.h"
#include "framework/C_Componentes.h"
#include "framework/C_PesquisaGlobal5.h"
#include "ui/Dialogs.h"
#include "MDFeDetalheComponentes.h"
#include "rtl/SysUtils.h"
#include "U_DetalhesComponentePagFrete.h"
#include "U_DetalhesInfoPagPrazo.h"
#include "U_MDFeDetalhe.h"
#include "host/U_RotinasGlobais.h"

using framework::Cria;
using namespace mdfe;

TF_PagamentoFreteMDFe_Detalhe* F_PagamentoFreteMDFe_Detalhe = nullptr;

namespace {

// Abort raises a silent exception, so the user sees just this message. Called from a BeforePost
// handler, it also stops the post, and code after a call to Erro can rely on the condition having
// passed.
[[noreturn]] void Erro(const std::string& texto) {
  MessageDlg(texto, mtError, {mbOK}, 0);
  Abort();
}

// Text made of blanks counts as empty too, so a field holding two spaces does not pass as filled.
bool Vazia(TField* f) { return f->IsNull() || Trim(f->AsString()).empty(); }

// The first column of the first row of a statement over stored rows, 0 when null.
double Soma(const std::string& sql, const std::function<void(TQuery*)>& parametros) {
  auto q = framework::ConsultaAvulsa(sql);
  // The callback binds the parameters, and this has to happen before Open sends the statement.
  parametros(q.get());
  q->Open();
  return q->IsEmpty() || q->Fields(0)->IsNull() ? 0 : q->Fields(0)->AsFloat();
}

}  // namespace

TF_PagamentoFreteMDFe_Detalhe::TF_PagamentoFreteMDFe_Detalhe(TComponent* AOwner) : TF_DetailGrid5(AOwner) {
  SetName("F_PagamentoFreteMDFe_Detalhe");
  SetCaption("Detalhes Pagamento de Frete");
  SetBounds(0, 0, 760, 560);
  Q_TipoPagamento = mdfe::CriaConsulta(this, "Q_TipoPagamento",
                                   "SELECT CODIGO, DESCRICAO, CODIGO || ' - ' || DESCRICAO DESCRITIVO\n"
                                   "  FROM NORVA_FIS.V_TIPO_PAGAMENTO_FRETE\n"
                                   " ORDER BY CODIGO");
  DS_TipoPagamento = Fonte(this, "DS_TipoPagamento", Q_TipoPagamento);
  QR_AntecipacaoParcela = mdfe::CriaConsulta(this, "QR_AntecipacaoParcela",
                                         "SELECT '0' CODIGO, 'Não permite antecipar ' DESCRICAO FROM DUAL UNION ALL\n"
                                         "SELECT '1', 'Permite antecipar as parcelas' FROM DUAL UNION ALL\n"
                                         "SELECT '2', 'Permite antecipar as parcelas mediante confirmação' FROM DUAL");
  DS_AntecipacaoParcela = Fonte(this, "DS_AntecipacaoParcela", QR_AntecipacaoParcela);
  // DESCRITIVO comes from the joined view and is therefore absent from the insert and update
  // statements. The join also leaves out a component whose type is not in the view. The key
  // parameter is named ID_PAGAMENTO_FRETE here, unlike in the instalment query, and AbreListas
  // must use each name as written.
  Q_ComponentesPagFrete = Filho(
      this, "Q_ComponentesPagFrete",
      "SELECT CP.ID_MDFE_COMPONENTES_PAG, CP.ID_MDFE_PAGAMENTO_FRETE, CP.TIPO_COMPONENTE, CP.VALOR_COMPONENTE,\n"
      "       CP.DESCRICAO, CP.VALOR_CONTRATO, CP.TRANSP_ALTO_DESEMPENHO, TC.CODIGO || ' - ' || TC.DESCRICAO DESCRITIVO\n"
      "  FROM NORVA_FIS.MDFE_COMPONENTES_PAG_FRETE CP, NORVA_FIS.MDFE_PAGAMENTO_FRETE PF,\n"
      "       NORVA_FIS.V_TIPO_COMPONENTE_FRETE TC\n"
      " WHERE PF.ID_MDFE_PAGAMENTO_FRETE = CP.ID_MDFE_PAGAMENTO_FRETE\n"
      "   AND TC.CODIGO = CP.TIPO_COMPONENTE\n"
      "   AND CP.ID_MDFE_PAGAMENTO_FRETE = :ID_PAGAMENTO_FRETE\n"
      " ORDER BY CP.ID_MDFE_COMPONENTES_PAG",
      true, UPD_ComponentesPagFrete,
      "INSERT INTO NORVA_FIS.MDFE_COMPONENTES_PAG_FRETE (ID_MDFE_COMPONENTES_PAG, ID_MDFE_PAGAMENTO_FRETE,\n"
      "  TIPO_COMPONENTE, VALOR_COMPONENTE, DESCRICAO, VALOR_CONTRATO, TRANSP_ALTO_DESEMPENHO)\n"
      "VALUES (:ID_MDFE_COMPONENTES_PAG, :ID_MDFE_PAGAMENTO_FRETE, :TIPO_COMPONENTE, :VALOR_COMPONENTE, :DESCRICAO,\n"
      "  :VALOR_CONTRATO, :TRANSP_ALTO_DESEMPENHO)",
      "UPDATE NORVA_FIS.MDFE_COMPONENTES_PAG_FRETE SET TIPO_COMPONENTE = :TIPO_COMPONENTE,\n"
      "  VALOR_COMPONENTE = :VALOR_COMPONENTE, DESCRICAO = :DESCRICAO, VALOR_CONTRATO = :VALOR_CONTRATO,\n"
      "  TRANSP_ALTO_DESEMPENHO = :TRANSP_ALTO_DESEMPENHO\n"
      " WHERE ID_MDFE_COMPONENTES_PAG = :OLD_ID_MDFE_COMPONENTES_PAG",
      "DELETE FROM NORVA_FIS.MDFE_COMPONENTES_PAG_FRETE WHERE ID_MDFE_COMPONENTES_PAG = :OLD_ID_MDFE_COMPONENTES_PAG");
  DS_ComponentesPagFrete = Fonte(this, "DS_ComponentesPagFrete", Q_ComponentesPagFrete);
  // Instalments are listed by due date, with the key as tie-breaker so that two on the same day
  // keep a stable order. The OLD_ parameter finds the stored row by the key it had when it was
  // read.
  Q_InformacoesPagPrazo = Filho(
      this, "Q_InformacoesPagPrazo",
      "SELECT ID_MDFE_PAGAMENTO_PRAZO, ID_MDFE_PAGAMENTO_FRETE, DATA_VENCIMENTO, VALOR_CONTRATO\n"
      "  FROM NORVA_FIS.MDFE_PAGAMENTO_PRAZO\n"
      " WHERE ID_MDFE_PAGAMENTO_FRETE = :ID_MDFE_PAGAMENTO_FRETE\n"
      " ORDER BY DATA_VENCIMENTO, ID_MDFE_PAGAMENTO_PRAZO",
      true, UPD_InformacoesPagPrazo,
      "INSERT INTO NORVA_FIS.MDFE_PAGAMENTO_PRAZO (ID_MDFE_PAGAMENTO_PRAZO, ID_MDFE_PAGAMENTO_FRETE, DATA_VENCIMENTO,\n"
      "  VALOR_CONTRATO)\n"
      "VALUES (:ID_MDFE_PAGAMENTO_PRAZO, :ID_MDFE_PAGAMENTO_FRETE, :DATA_VENCIMENTO, :VALOR_CONTRATO)",
      "UPDATE NORVA_FIS.MDFE_PAGAMENTO_PRAZO SET DATA_VENCIMENTO = :DATA_VENCIMENTO, VALOR_CONTRATO = :VALOR_CONTRATO\n"
      " WHERE ID_MDFE_PAGAMENTO_PRAZO = :OLD_ID_MDFE_PAGAMENTO_PRAZO",
      "DELETE FROM NORVA_FIS.MDFE_PAGAMENTO_PRAZO WHERE ID_MDFE_PAGAMENTO_PRAZO = :OLD_ID_MDFE_PAGAMENTO_PRAZO");
  DS_InformacoesPagPrazo = Fonte(this, "DS_InformacoesPagPrazo", Q_InformacoesPagPrazo);

  PNLMain = Cria<TPanel>(this, "PNLMain", this);
  PNLMain->SetAlign(alTop);
  PNLMain->SetHeight(250);
  PNLMain->SetBevelOuter(bvNone);
  TWinControl* p = PNLMain;
  // The last argument receives the search button created beside the box, so B_Entidade can be
  // named only after this call. B_Banco is obtained the same way.
  DBEResponsavel = CaixaRotulada(this, p, "DBEResponsavel", "Responsável Pagamento", "ID_RESPONSAVEL_PAGAMENTO", 8, 8,
                                 80, &B_Entidade);
  B_Entidade->SetName("B_Entidade");
  DBTEntidade = Texto(this, p, "DBTEntidade", "FANTASIA", 118, 26, 250);
  Rotulo(this, p, "lblTipoPagamento", "Tipo do Pagamento", 380, 8);
  DBLK_TipoPagamento =
      Lista(this, p, "DBLK_TipoPagamento", "TIPO_PAGAMENTO", DS_TipoPagamento, "CODIGO", "DESCRITIVO", 380, 23, 200);
  DBEValorFrete = CaixaRotulada(this, p, "DBEValorFrete", "Valor Total do Frete", "VALOR_TOTAL_FRETE", 590, 8, 130);
  DBECNPJ = CaixaRotulada(this, p, "DBECNPJ", "CNPJ da IPEF", "CNPJ_EPEF", 8, 52, 150);
  DBEBanco = CaixaRotulada(this, p, "DBEBanco", "Banco", "CODIGO_BANCO", 170, 52, 60, &B_Banco);
  B_Banco->SetName("B_Banco");
  DBT_Banco = Texto(this, p, "DBT_Banco", "NOME_BANCO", 258, 70, 200);
  DBEAgencia = CaixaRotulada(this, p, "DBEAgencia", "Agencia", "AGENCIA", 470, 52, 80);
  DBEDigito = CaixaRotulada(this, p, "DBEDigito", "Digito", "DIGITO_AGENCIA", 560, 52, 40);
  DBEChavePix = CaixaRotulada(this, p, "DBEChavePix", "Chave PIX", "CHAVE_PIX", 8, 96, 400);
  DBEChavePix->SetMaxLength(60);
  DBEValorContrato = CaixaRotulada(this, p, "DBEValorContrato", "Valor Contrato", "VALOR_CONTRATO", 420, 96, 130);
  DBEVALORADIANTAMENTO =
      CaixaRotulada(this, p, "DBEVALORADIANTAMENTO", "Valor Adiantamento", "VALOR_ADIANTAMENTO", 560, 96, 130);
  // The column holds "1" or "0" rather than a boolean, so both values are spelled out for the
  // check box.
  auto marca = [this, p](const std::string& nome, const std::string& titulo, const std::string& campo, int topo) {
    auto* c = Cria<TDBCheckBox>(this, nome, p);
    c->SetCaption(titulo);
    c->SetBounds(8, topo, 330, 17);
    c->SetDataField(campo);
    c->SetValueChecked("1");
    c->SetValueUnchecked("0");
    return c;
  };
  DBCHK_TranspAltoDesempenho = marca("DBCHK_TranspAltoDesempenho", "Operação de Transporte de Alto Desempenho",
                                     "TRANSPORTE_ALTO_DESEMPENHO", 144);
  DBCkB_AntecipaAdiantamento =
      marca("DBCkB_AntecipaAdiantamento", "Permite antecipar o Adiantamento", "PERMITE_ANTECIPAR_ADIANTAMENTO", 166);
  // Starts disabled; habilitaAntecipaAdiantamento turns it on once the advance is above zero.
  DBCkB_AntecipaAdiantamento->SetEnabled(false);
  Rotulo(this, p, "lblAntecipacaoParcela", "Antecipação Parcela", 8, 190);
  DBLookupComboBox1 = Lista(this, p, "DBLookupComboBox1", "ANTECIPACAO_PARCELA", DS_AntecipacaoParcela, "CODIGO",
                            "DESCRICAO", 8, 205, 330);

  PGC_Informacoes = Cria<TPageControl>(this, "PGC_Informacoes", this);
  PGC_Informacoes->SetAlign(alClient);
  TBS_Componentes = Aba(this, PGC_Informacoes, "TBS_Componentes", "Componentes do Pagamento do Frete");
  TBS_PagamentoPrazo = Aba(this, PGC_Informacoes, "TBS_PagamentoPrazo", "Informações do Pagamento a Prazo");
  B_AddCompPag = Botao(this, TBS_Componentes, "B_AddCompPag", "Inclui Componente", 4, 4, 130);
  B_ModPagFrete = Botao(this, TBS_Componentes, "B_ModPagFrete", "Altera Componente", 138, 4, 130);
  B_ExcluiPagFrete = Botao(this, TBS_Componentes, "B_ExcluiPagFrete", "Exclui Componente", 272, 4, 130);
  grdComponentesPagFrete = Grade(this, TBS_Componentes, "grdComponentesPagFrete", tvComponentesPagFrete,
                                 DS_ComponentesPagFrete, {{"DESCRITIVO", "Tipo", 300}, {"VALOR_COMPONENTE", "Valor", 120}},
                                 false);
  grdComponentesPagFrete->SetBounds(4, 34, 720, 200);
  B_AddInfoPrazo = Botao(this, TBS_PagamentoPrazo, "B_AddInfoPrazo", "Inclui Parcela", 4, 4, 130);
  B_ModPagPrazo = Botao(this, TBS_PagamentoPrazo, "B_ModPagPrazo", "Altera Parcela", 138, 4, 130);
  B_ExcluiPagPrazo = Botao(this, TBS_PagamentoPrazo, "B_ExcluiPagPrazo", "Exclui Parcela", 272, 4, 130);
  grdInformacoesPagPrazo = Grade(this, TBS_PagamentoPrazo, "grdInformacoesPagPrazo", tvInformacoesPagPrazo,
                                 DS_InformacoesPagPrazo,
                                 {{"DATA_VENCIMENTO", "Data Vencimento", 150}, {"VALOR_CONTRATO", "Valor Parcela", 120}},
                                 false);
  grdInformacoesPagPrazo->SetBounds(4, 34, 720, 200);

  DBEResponsavel->OnExit = [this](TObject* s) { DBEResponsavelExit(s); };
  B_Entidade->OnClick = [this](TObject* s) { B_EntidadeClick(s); };
  DBLK_TipoPagamento->OnCloseUp = [this](TObject* s) { DBLK_TipoPagamentoCloseUp(s); };
  // Leaving the combo runs the same handler as closing its list, so a type changed from the
  // keyboard without opening the list is handled as well. The handler must therefore tolerate
  // running twice for one change.
  DBLK_TipoPagamento->OnExit = [this](TObject* s) { DBLK_TipoPagamentoCloseUp(s); };
  DBEBanco->OnExit = [this](TObject* s) { DBEBancoExit(s); };
  B_Banco->OnClick = [this](TObject* s) { B_BancoClick(s); };
  DBECNPJ->OnExit = [this](TObject* s) { DBECNPJExit(s); };
  DBEAgencia->OnExit = [this](TObject* s) { DBEAgenciaExit(s); };
  // Agency and digit share one handler, which looks at Sender to learn which box was left.
  DBEDigito->OnExit = [this](TObject* s) { DBEAgenciaExit(s); };
  DBEVALORADIANTAMENTO->OnExit = [this](TObject* s) { DBEVALORADIANTAMENTOExit(s); };
  B_AddCompPag->OnClick = [this](TObject* s) { B_AddCompPagClick(s); };
  B_ModPagFrete->OnClick = [this](TObject* s) { B_ModPagFreteClick(s); };
  tvComponentesPagFrete->OnDblClick = [this](TObject* s) { B_ModPagFreteClick(s); };
  B_ExcluiPagFrete->OnClick = [this](TObject* s) { B_ExcluiPagFreteClick(s); };
  B_AddInfoPrazo->OnClick = [this](TObject* s) { B_AddInfoPrazoClick(s); };
  B_ModPagPrazo->OnClick = [this](TObject* s) { B_ModPagPrazoClick(s); };
  tvInformacoesPagPrazo->OnDblClick = [this](TObject* s) { B_ModPagPrazoClick(s); };
  B_ExcluiPagPrazo->OnClick = [this](TObject* s) { B_ExcluiPagPrazoClick(s); };
  // The key and validation rules hang on the datasets and not on the editor forms, so they apply
  // to whatever code inserts or posts through these queries.
  Q_ComponentesPagFrete->AfterInsert = [this](TDataSet* d) { Q_ComponentesPagFreteAfterInsert(d); };
  Q_ComponentesPagFrete->BeforePost = [this](TDataSet* d) { Q_ComponentesPagFreteBeforePost(d); };
  Q_InformacoesPagPrazo->AfterInsert = [this](TDataSet* d) { Q_InformacoesPagPrazoAfterInsert(d); };
  Q_InformacoesPagPrazo->BeforePost = [this](TDataSet* d) { Q_InformacoesPagPrazoBeforePost(d); };
}

TF_PagamentoFreteMDFe_Detalhe::~TF_PagamentoFreteMDFe_Detalhe() {
  // The global is cleared only if it points to this instance; destroying an older form must not
  // drop the pointer to a newer one.
  if (F_PagamentoFreteMDFe_Detalhe == this) F_PagamentoFreteMDFe_Detalhe = nullptr;
}

// The pointer is used unchecked, so F_MDFeDetalhe has to be alive before any method that reads the
// payment is called.
TDataSet* TF_PagamentoFreteMDFe_Detalhe::Pagamento() const { return F_MDFeDetalhe->Q_PagamentoFrete; }

TField* TF_PagamentoFreteMDFe_Detalhe::Campo(const std::string& Nome) const { return Pagamento()->FieldByName(Nome); }

// Writing to a field outside edit or insert state raises an error, so handlers either test this or
// call Edit first.
bool TF_PagamentoFreteMDFe_Detalhe::EmEdicao() const {
  return Pagamento()->State() == dsEdit || Pagamento()->State() == dsInsert;
}

void TF_PagamentoFreteMDFe_Detalhe::FormCreate(TObject* Sender) {
  TF_DetailGrid5::FormCreate(Sender);
  MainTable = F_MDFeDetalhe->Q_PagamentoFrete;
  // The constructor gave these controls no data source; this call binds those on PNLMain to the
  // payment row.
  LigaControles(PNLMain, F_MDFeDetalhe->ds_PagamentoFrete);
  PGC_Informacoes->SetActivePage(TBS_Componentes);
  FirstTabField = DBEResponsavel;
}

void TF_PagamentoFreteMDFe_Detalhe::AbreListas() {
  // The payment key drives both lists. Each is closed before its parameter changes, because an
  // open query would go on showing the previous payment's rows.
  const Variant id = Campo("ID_MDFE_PAGAMENTO_FRETE")->Value();
  Q_ComponentesPagFrete->Close();
  Q_ComponentesPagFrete->ParamByName("ID_PAGAMENTO_FRETE")->SetValue(id);
  Q_ComponentesPagFrete->Open();
  Q_InformacoesPagPrazo->Close();
  Q_InformacoesPagPrazo->ParamByName("ID_MDFE_PAGAMENTO_FRETE")->SetValue(id);
  Q_InformacoesPagPrazo->Open();
  // The formats are applied after Open, when the fields exist to be looked up by name.
  Q_ComponentesPagFrete->FieldByName("VALOR_COMPONENTE")->SetDisplayFormat(",0.00");
  Q_InformacoesPagPrazo->FieldByName("VALOR_CONTRATO")->SetDisplayFormat(",0.00");
  // Change and delete make sense only with a row to act on. The buttons are refreshed here alone,
  // so a change to the child rows should be followed by a call to AbreListas.
  B_ModPagFrete->SetEnabled(!Q_ComponentesPagFrete->IsEmpty());
  B_ExcluiPagFrete->SetEnabled(!Q_ComponentesPagFrete->IsEmpty());
  B_ModPagPrazo->SetEnabled(!Q_InformacoesPagPrazo->IsEmpty());
  B_ExcluiPagPrazo->SetEnabled(!Q_InformacoesPagPrazo->IsEmpty());
}

void TF_PagamentoFreteMDFe_Detalhe::FormShow(TObject* Sender) {
  TF_DetailGrid5::FormShow(Sender);
  Reabre(Q_TipoPagamento);
  if (!DBEResponsavel->Text().empty()) DBEResponsavelExit(DBEResponsavel);
  Reabre(QR_AntecipacaoParcela);
  // Must precede the payment-type handler below, which asks whether the instalment list is empty.
  AbreListas();
  DBLK_TipoPagamentoCloseUp(DBLK_TipoPagamento);
  // Setting the bank boxes first means DBECNPJExit finds them already in their final state and
  // does not pull the focus to the bank box while the form is opening.
  habilitaDadosBancarios(Vazia(Campo("CNPJ_EPEF")));
  DBECNPJExit(DBECNPJ);
  // Comes after DBECNPJExit because that call may clear the bank code. With both a CNPJ and a bank
  // present in edit state, the bank is cleared and the CNPJ box stays enabled.
  habilitaCNPJEPEF(Vazia(Campo("CODIGO_BANCO")));
  habilitaAntecipaAdiantamento(Campo("VALOR_ADIANTAMENTO")->AsFloat() > 0);
}

// ---- enabling ------------------------------------------------------------------------------

void TF_PagamentoFreteMDFe_Detalhe::habilitaCNPJEPEF(bool a) {
  DBECNPJ->SetEnabled(a);
  DBECNPJ->SetColor(a ? clWindow : clMenu);
}

// Counterpart of habilitaCNPJEPEF: callers pass true when the CNPJ is empty. The search button
// follows the boxes, so a bank cannot be picked while they are locked.
void TF_PagamentoFreteMDFe_Detalhe::habilitaDadosBancarios(bool a) {
  for (TDBEdit* e : {DBEBanco, DBEAgencia, DBEDigito}) {
    e->SetEnabled(a);
    e->SetColor(a ? clWindow : clMenu);
  }
  B_Banco->SetEnabled(a);
}

void TF_PagamentoFreteMDFe_Detalhe::habilitaAntecipaAdiantamento(bool a) {
  DBCkB_AntecipaAdiantamento->SetEnabled(a);
  // Without an advance there is nothing to anticipate, so a ticked box is cleared. The field
  // itself is written only in edit state, which lets FormShow call this on a row that is merely
  // being viewed.
  if (!a && DBCkB_AntecipaAdiantamento->Checked()) {
    DBCkB_AntecipaAdiantamento->SetChecked(false);
    if (EmEdicao()) Campo("PERMITE_ANTECIPAR_ADIANTAMENTO")->SetAsInteger(0);
  }
}

// ---- exits ---------------------------------------------------------------------------------

void TF_PagamentoFreteMDFe_Detalhe::B_EntidadeClick(TObject*) {
  const Variant v = F_PesquisaGlobal5->Open(
      "SELECT ID_ENTIDADE \"Código\", NOME \"Nome\", FANTASIA \"Nome Fantasia\"\n"
      "  FROM NORVA_VEN.ENTIDADE\n"
      " ORDER BY ID_ENTIDADE",
      1, 2, 1, pgWordSearch, "");
  // An empty answer means nothing was chosen; returning here leaves the payment out of edit state.
  if (Vazio(v)) return;
  if (!EmEdicao()) Pagamento()->Edit();
  Campo("ID_RESPONSAVEL_PAGAMENTO")->SetValue(v);
  // Setting the field from code does not fire the box's OnExit, so the handler is called directly
  // to check the id and fill FANTASIA.
  DBEResponsavelExit(DBEResponsavel);
}

void TF_PagamentoFreteMDFe_Detalhe::DBEResponsavelExit(TObject*) {
  TField* id = Campo("ID_RESPONSAVEL_PAGAMENTO");
  if (id->IsNull()) return;
  // An entity is found by its id; a blank trade name shows the name instead.
  const Variant nome = BuscaCampo("NORVA_VEN.ENTIDADE", "NVL(FANTASIA, NOME)", "ID_ENTIDADE", "", id->Value());
  // Existence is looked up separately because the name alone cannot prove it: an entity with both
  // FANTASIA and NOME null would return null and look missing.
  const Variant existe = BuscaCampo("NORVA_VEN.ENTIDADE", "ID_ENTIDADE", "ID_ENTIDADE", "", id->Value());
  if (VarIsNull(existe)) {
    MessageDlg("Entidade não encontrada. Por favor, verifique!", mtError, {mbOK}, 0);
    if (DBEResponsavel->CanFocus()) DBEResponsavel->SetFocus();
    if (!EmEdicao()) Pagamento()->Edit();
    id->Clear();
    Campo("FANTASIA")->Clear();
    return;
  }
  // Comparing first avoids putting the payment into edit state when nothing differs, which matters
  // because FormShow runs this handler on every opening.
  if (VarToStr(Campo("FANTASIA")->Value()) != VarToStr(nome)) {
    if (!EmEdicao()) Pagamento()->Edit();
    Campo("FANTASIA")->SetValue(nome);
  }
}

// Type 1 is payment by instalments: it shows the instalment tab and enables the advance. Type 0
// allows neither, so in edit state the user must agree to lose existing instalments, and a
// positive advance is set to zero. A null type hides the tab but deletes nothing.
void TF_PagamentoFreteMDFe_Detalhe::DBLK_TipoPagamentoCloseUp(TObject*) {
  TField* tipo = Campo("TIPO_PAGAMENTO");
  const bool prazo = !tipo->IsNull() && tipo->AsInteger() == 1;
  TBS_PagamentoPrazo->SetTabVisible(prazo);
  Ativa_Desativa_Controle(DBEVALORADIANTAMENTO, prazo);
  if (!tipo->IsNull() && tipo->AsInteger() == 0 && EmEdicao()) {
    if (!Q_InformacoesPagPrazo->IsEmpty()) {
      if (MessageDlg("Deseja realmente Mudar o Tipo Pagamento? Pois Existe Lançamentos de Parcela. Se Continuar Será "
                     "Apagada.",
                     mtConfirmation, mbYesNo, 0) == mrYes) {
        // Runs before the loop, so if the permission check raises, no instalment has been deleted
        // yet.
        if (F_MDFeDetalhe) F_MDFeDetalhe->VerificaDireito(F_MDFeDetalhe->NO_Delete, nullptr);
        // Each pass deletes the first row and applies that deletion at once, until the list is
        // empty; three instalments take three passes.
        while (!Q_InformacoesPagPrazo->IsEmpty()) {
          Q_InformacoesPagPrazo->First();
          Q_InformacoesPagPrazo->Delete();
          Q_InformacoesPagPrazo->ApplyUpdates();
          Q_InformacoesPagPrazo->CommitUpdates();
        }
      } else {
        // The user kept the instalments, so the type goes back to 1. The tab and the advance box
        // were already switched off above for type 0 and have to be restored as well.
        tipo->SetAsInteger(1);
        TBS_PagamentoPrazo->SetTabVisible(true);
        Ativa_Desativa_Controle(DBEVALORADIANTAMENTO, true);
      }
    }
    // The type is read again because the refusal branch may just have put it back to 1, in which
    // case the advance must survive.
    if (tipo->AsInteger() == 0 && Campo("VALOR_ADIANTAMENTO")->AsFloat() > 0) Campo("VALOR_ADIANTAMENTO")->SetAsInteger(0);
  }
  // Has to be last, since the advance may have been zeroed just above.
  habilitaAntecipaAdiantamento(Campo("VALOR_ADIANTAMENTO")->AsFloat() > 0);
}

void TF_PagamentoFreteMDFe_Detalhe::B_BancoClick(TObject*) {
  // The button is disabled while a CNPJ is filled in; the test also covers a direct call to this
  // method.
  if (!B_Banco->Enabled()) return;
  const Variant v = F_PesquisaGlobal5->Open(
      "SELECT CODIGO_BANCO \"Código\", NOME \"Nome\" FROM NORVA_FIN.BANCO ORDER BY CODIGO_BANCO", 1, 2, 1, pgWordSearch,
      "");
  if (Vazio(v)) return;
  if (!EmEdicao()) Pagamento()->Edit();
  Campo("CODIGO_BANCO")->SetValue(v);
  DBEBancoExit(DBEBanco);
}

void TF_PagamentoFreteMDFe_Detalhe::DBEBancoExit(TObject*) {
  TField* banco = Campo("CODIGO_BANCO");
  if (!Vazia(banco)) {
    const Variant nome = BuscaCampo("NORVA_FIN.BANCO", "NOME", "CODIGO_BANCO", "", banco->Value());
    if (VarIsNull(nome)) {
      MessageDlg("Banco não encontrado. Por favor, verifique!", mtError, {mbOK}, 0);
      if (DBEBanco->CanFocus()) DBEBanco->SetFocus();
      banco->Clear();
      Campo("NOME_BANCO")->Clear();
      // Stops here so that an unknown code, already cleared, does not go on to erase the CNPJ or
      // unlock its box. The exception also ends the calling handler.
      Abort();
    }
    if (VarToStr(Campo("NOME_BANCO")->Value()) != VarToStr(nome)) Campo("NOME_BANCO")->SetValue(nome);
  } else if (!Campo("NOME_BANCO")->IsNull()) {
    Campo("NOME_BANCO")->Clear();
  }
  // The bank wins when it was the last one entered: the CNPJ is erased, and the next line then
  // locks its box until the bank code is empty again.
  if (EmEdicao() && !Vazia(banco) && !Vazia(Campo("CNPJ_EPEF"))) Campo("CNPJ_EPEF")->Clear();
  habilitaCNPJEPEF(Vazia(banco));
}

void TF_PagamentoFreteMDFe_Detalhe::DBECNPJExit(TObject*) {
  // Mirror of DBEBancoExit: a CNPJ just entered erases the bank code, its name, the agency and the
  // digit together, so no half-filled account is left behind.
  if (EmEdicao() && !Vazia(Campo("CNPJ_EPEF")) &&
      (!Vazia(Campo("CODIGO_BANCO")) || !Vazia(Campo("AGENCIA")) || !Vazia(Campo("DIGITO_AGENCIA"))))
    for (const char* c : {"CODIGO_BANCO", "NOME_BANCO", "AGENCIA", "DIGITO_AGENCIA"}) Campo(c)->Clear();
  // The earlier state is remembered so that focus jumps to the bank only when this exit unlocked
  // it, that is, when the CNPJ was just emptied. Otherwise the user's own tab order is respected.
  const bool antes = DBEBanco->Enabled();
  habilitaDadosBancarios(Vazia(Campo("CNPJ_EPEF")));
  if (!antes && DBEBanco->Enabled() && DBEBanco->CanFocus()) DBEBanco->SetFocus();
}

void TF_PagamentoFreteMDFe_Detalhe::DBEAgenciaExit(TObject* Sender) {
  // The cast yields null if Sender is not an edit box, and the clearing step is then skipped.
  auto* caixa = dynamic_cast<TDBEdit*>(Sender);
  if (EmEdicao() && caixa && !Trim(caixa->Text()).empty() && !Vazia(Campo("CNPJ_EPEF"))) Campo("CNPJ_EPEF")->Clear();
  // Looks at the text in the three boxes, and the CNPJ opens only when all are blank: an agency
  // typed without a bank is enough to lock it.
  habilitaCNPJEPEF(Trim(DBEBanco->Text()).empty() && Trim(DBEAgencia->Text()).empty() &&
                   Trim(DBEDigito->Text()).empty());
}

void TF_PagamentoFreteMDFe_Detalhe::DBEVALORADIANTAMENTOExit(TObject*) {
  // Focus moves to the check box only on the change from disabled to enabled: raising the advance
  // from 0 to 500 does so, raising it from 500 to 600 does not.
  const bool antes = DBCkB_AntecipaAdiantamento->Enabled();
  habilitaAntecipaAdiantamento(Campo("VALOR_ADIANTAMENTO")->AsFloat() > 0);
  if (!antes && DBCkB_AntecipaAdiantamento->Enabled() && DBCkB_AntecipaAdiantamento->CanFocus())
    DBCkB_AntecipaAdiantamento->SetFocus();
}

// ---- components and instalments ------------------------------------------------------------

void TF_PagamentoFreteMDFe_Detalhe::AcaoFilho(bool Componentes, int Acao) {
  TQuery* lista = Componentes ? Q_ComponentesPagFrete : Q_InformacoesPagPrazo;
  if (Acao > 0 && lista->IsEmpty()) return;
  // A new child row carries the payment's key, so the payment is stored first and then put back
  // into edit state for the user to continue. If Grava raises, no editor is created.
  if (Acao == 0 && EmEdicao()) {
    Grava();
    Pagamento()->Edit();
  }
  TF_DetailGrid5* editor;
  if (Componentes) {
    auto* e = TCustomForm::Create<TF_DetalhesComponentePagFrete>(this);
    e->Liga(DS_ComponentesPagFrete);
    editor = e;
  } else {
    auto* e = TCustomForm::Create<TF_DetalhesInfoPagPrazo>(this);
    e->Liga(DS_InformacoesPagPrazo);
    editor = e;
  }
  // The destructor does the cleanup, so it also runs when an editor call leaves by an exception
  // such as Abort. The editor is freed before AbreListas closes and reopens the queries its
  // controls are bound to.
  struct Uso {
    TF_PagamentoFreteMDFe_Detalhe* f;
    TF_DetailGrid5* editor;
    ~Uso() {
      editor->Free();
      f->AbreListas();
    }
  } uso{this, editor};
  if (Acao == 0)
    editor->NovoRegistro(lista);
  else if (Acao == 1)
    editor->AlteraRegistro(lista);
  else
    editor->ExcluiRegistro(lista, true, 0);
}

// These six handlers differ only in the two arguments: which list, and which action.
void TF_PagamentoFreteMDFe_Detalhe::B_AddCompPagClick(TObject*) { AcaoFilho(true, 0); }
void TF_PagamentoFreteMDFe_Detalhe::B_ModPagFreteClick(TObject*) { AcaoFilho(true, 1); }
void TF_PagamentoFreteMDFe_Detalhe::B_ExcluiPagFreteClick(TObject*) { AcaoFilho(true, 2); }
void TF_PagamentoFreteMDFe_Detalhe::B_AddInfoPrazoClick(TObject*) { AcaoFilho(false, 0); }
void TF_PagamentoFreteMDFe_Detalhe::B_ModPagPrazoClick(TObject*) { AcaoFilho(false, 1); }
void TF_PagamentoFreteMDFe_Detalhe::B_ExcluiPagPrazoClick(TObject*) { AcaoFilho(false, 2); }

void TF_PagamentoFreteMDFe_Detalhe::Q_ComponentesPagFreteAfterInsert(TDataSet*) {
  auto f = [this](const char* n) { return Q_ComponentesPagFrete->FieldByName(n); };
  // The key is drawn from the sequence at insertion, so the row is identified before it is posted;
  // BeforePost does not check for it.
  f("ID_MDFE_COMPONENTES_PAG")->SetAsFloat(RetornaSequence("NORVA_FIS.SQ_MDFE_COMPONENTES_PAG_FRETE"));
  f("ID_MDFE_PAGAMENTO_FRETE")->SetValue(Campo("ID_MDFE_PAGAMENTO_FRETE")->Value());
  f("TRANSP_ALTO_DESEMPENHO")->SetAsInteger(0);
}

void TF_PagamentoFreteMDFe_Detalhe::Q_ComponentesPagFreteBeforePost(TDataSet*) {
  auto f = [this](const char* n) { return Q_ComponentesPagFrete->FieldByName(n); };
  if (Vazia(f("TIPO_COMPONENTE"))) Erro("É necessário informar o Tipo do Componente. Por favor, verifique!");
  // Only a missing value is refused; zero passes, unlike for an instalment.
  if (f("VALOR_COMPONENTE")->IsNull()) Erro("É necessário informar o Valor do Componente. Por favor, verifique!");
  // Type 99 is the one that cannot be posted without a description of its own.
  if (f("TIPO_COMPONENTE")->AsString() == "99" && Vazia(f("DESCRICAO")))
    Erro("É necessário informar a Descrição. Por favor, verifique!");
}

void TF_PagamentoFreteMDFe_Detalhe::Q_InformacoesPagPrazoAfterInsert(TDataSet*) {
  auto f = [this](const char* n) { return Q_InformacoesPagPrazo->FieldByName(n); };
  f("ID_MDFE_PAGAMENTO_PRAZO")->SetAsFloat(RetornaSequence("NORVA_FIS.SQ_MDFE_PAGAMENTO_PRAZO"));
  f("ID_MDFE_PAGAMENTO_FRETE")->SetValue(Campo("ID_MDFE_PAGAMENTO_FRETE")->Value());
}

void TF_PagamentoFreteMDFe_Detalhe::Q_InformacoesPagPrazoBeforePost(TDataSet*) {
  auto f = [this](const char* n) { return Q_InformacoesPagPrazo->FieldByName(n); };
  TField* vencimento = f("DATA_VENCIMENTO");
  if (vencimento->IsNull()) Erro("É necessário informar a Data de Vencimento. Por favor, verifique!");
  // Null is tested before the comparison with zero, because a null read as a number gives 0 and
  // would produce the less fitting message.
  if (f("VALOR_CONTRATO")->IsNull()) Erro("É necessário informar o Valor Parcela. Por favor, verifique!");
  if (f("VALOR_CONTRATO")->AsFloat() <= 0) Erro("O Valor Parcela deve ser maior que Zero. Por favor, verifique!");
  // The date rule runs only for a new row or a changed date. With instalments on days 10 and 20,
  // correcting the value of the first would otherwise be refused because a later one exists.
  const bool mudou = Q_InformacoesPagPrazo->State() == dsInsert ||
                     VarToStr(vencimento->NewValue()) != VarToStr(vencimento->OldValue());
  if (mudou && !validaVencimento(vencimento->AsDateTime(), f("ID_MDFE_PAGAMENTO_PRAZO")->AsFloat(),
                                 f("ID_MDFE_PAGAMENTO_FRETE")->AsFloat()))
    Erro("A Data de Vencimento da Parcela precisa ser Maior que o Vencimento Anterior. Por favor, verifique!");
}

// ---- checks over the stored rows -----------------------------------------------------------

bool TF_PagamentoFreteMDFe_Detalhe::validaTotalComponentes(double valor, double id) {
  const double soma = Soma(
      "SELECT NVL(SUM(NVL(VALOR_COMPONENTE, 0)), 0) FROM NORVA_FIS.MDFE_COMPONENTES_PAG_FRETE\n"
      " WHERE ID_MDFE_PAGAMENTO_FRETE = :ID",
      [&](TQuery* q) { q->ParamByName("ID")->SetAsFloat(id); });
  return std::fabs(soma - valor) <= 0.01 + 1e-9;
}

bool TF_PagamentoFreteMDFe_Detalhe::validaParcelas(double tipo, double id) {
  // Other payment types, including the -1 that FormClose passes for a null type, need no
  // instalments.
  if (tipo != 1) return true;
  return Soma("SELECT COUNT(*) FROM NORVA_FIS.MDFE_PAGAMENTO_PRAZO WHERE ID_MDFE_PAGAMENTO_FRETE = :ID",
              [&](TQuery* q) { q->ParamByName("ID")->SetAsFloat(id); }) > 0;
}

bool TF_PagamentoFreteMDFe_Detalhe::validaTotalParcelas(double adiantamento, double contrato, double tipo, double id) {
  if (tipo != 1) return true;
  const double soma = Soma(
      "SELECT NVL(SUM(NVL(VALOR_CONTRATO, 0)), 0) FROM NORVA_FIS.MDFE_PAGAMENTO_PRAZO WHERE ID_MDFE_PAGAMENTO_FRETE = :ID",
      [&](TQuery* q) { q->ParamByName("ID")->SetAsFloat(id); });
  // Advance plus instalments must reach the contract value within a cent: 300 in advance and two
  // instalments of 350 match a contract of 1000.
  return std::fabs(soma + adiantamento - contrato) <= 0.01 + 1e-9;
}

// Counts the payment's other instalments that fall due after data and accepts only when there are
// none. With days 10 and 20 stored, a new day 15 is refused while 20 and 25 pass, as the
// comparison is strict. The row's own key is excluded so that its stored date does not block
// moving it earlier.
bool TF_PagamentoFreteMDFe_Detalhe::validaVencimento(TDateTime data, double id_prazo, double id_frete) {
  if (!(id_frete > 0)) return true;
  return Soma(
             "SELECT COUNT(*) FROM NORVA_FIS.MDFE_PAGAMENTO_PRAZO\n"
             " WHERE ID_MDFE_PAGAMENTO_FRETE = :FRETE\n"
             "   AND ID_MDFE_PAGAMENTO_PRAZO <> :PRAZO\n"
             "   AND DATA_VENCIMENTO > :DATA",
             [&](TQuery* q) {
               q->ParamByName("FRETE")->SetAsFloat(id_frete);
               q->ParamByName("PRAZO")->SetAsFloat(id_prazo);
               q->ParamByName("DATA")->SetAsDateTime(data);
             }) == 0;
}

// The totals come from the payment's current fields, while components and instalments are read
// from the table. The checks form one chain, so the user is told of the first failure only.
void TF_PagamentoFreteMDFe_Detalhe::FormClose(TObject* Sender, TCloseAction& Action) {
  const double id = Campo("ID_MDFE_PAGAMENTO_FRETE")->AsFloat();
  const double tipo = Campo("TIPO_PAGAMENTO")->IsNull() ? -1 : Campo("TIPO_PAGAMENTO")->AsFloat();
  std::string falha;
  if (!validaTotalComponentes(Campo("VALOR_CONTRATO")->AsFloat(), id))
    falha = "O Valor Total dos Componentes deve ser igual ao Valor do Contrato. Por favor, verifique!";
  else if (!validaParcelas(tipo, id))
    falha = "Quando o Tipo Pagamento for a Prazo é Necessário ter Pelo Menos uma Parcela. Por favor, verifique!";
  else if (!validaTotalParcelas(Campo("VALOR_ADIANTAMENTO")->AsFloat(), Campo("VALOR_CONTRATO")->AsFloat(), tipo, id))
    falha = "Quando o Tipo Pagamento for a Prazo é Necessário que a Somatória do Valor Parcelas mais o Adiantamento "
            "ser igual ao Valor do Contrato. Por favor, verifique!";
  if (!falha.empty()) {
    MessageDlg(falha, mtError, {mbOK}, 0);
    // The payment returns to edit state so the values can be corrected, and caNone keeps the form
    // open. Returning here also skips the base class's closing work, which must run only once the
    // checks have passed.
    if (!EmEdicao()) Pagamento()->Edit();
    Action = caNone;
    return;
  }
  TF_DetailGrid5::FormClose(Sender, Action);
}
