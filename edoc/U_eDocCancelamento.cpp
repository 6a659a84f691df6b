/*
 * Asks for the justification of a cancellation and, for billing notes with reader items, the
 * motive plus a closed reception (sale withdrawn) or a destination order (new billing). FormShow
 * reads the manager's selected notes and decides which panels apply; the rule methods run again
 * when the motive changes. With one such note the values live in the edits, with several they live
 * in the rows of the selection dataset shown in the grid. Transfers to a destination order happen
 * while the dialog is open, so changing the destination or closing without confirming has to undo
 * them. OK runs the checks, hands the values to F_eDoc and then closes.
 */
#include "U_eDocCancelamento.h"

#include "framework/C_Componentes.h"
#include "framework/C_Consultas.h"
#include "framework/C_PesquisaGlobal5.h"
#include "db/DBTables.h"
#include "ui/Dialogs.h"
#include "U_ExportacaoProdutosExpedidos.h"
#include "host/U_RotinasGlobais.h"
#include "U_eDoc.h"
#include "U_eDoc_NFe.h"

using framework::Cria;
using framework::CriaBotao;

TF_eDocCancelamento* F_eDocCancelamento = nullptr;

namespace {

// Panels are aligned to the top, so they stack in order of creation and a hidden one leaves no
// gap. That is what lets the rule methods rearrange the dialog through visibility alone.
TPanel* Painel(TF_eDocCancelamento* f, const std::string& nome, int altura) {
  auto* p = Cria<TPanel>(f, nome, f);
  p->SetAlign(alTop);
  p->SetHeight(altura);
  p->SetBevelOuter(bvNone);
  return p;
}

// The label goes to the same corner of whichever parent it gets, so a panel has room for one; the
// other controls are placed beside or below it.
TLabel* Rotulo(TF_eDocCancelamento* f, TWinControl* pai, const std::string& nome, const std::string& texto) {
  auto* l = Cria<TLabel>(f, nome, pai);
  l->SetCaption(texto);
  l->SetBounds(8, 6, 120, 13);
  return l;
}

// Reads an integer typed by the user, with 0 meaning "none": blank text, text with no leading
// number and a value too large for int all give 0. std::stoi stops at the first character that is
// no digit, so "12a" gives 12.
int Numero(const std::string& texto) {
  try {
    return Trim(texto).empty() ? 0 : std::stoi(Trim(texto));
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace

// Builds the whole dialog in code, with the form as owner of the controls. The events are
// connected at the end, so initial values set along the way run no handler before the controls
// those handlers use exist.
TF_eDocCancelamento::TF_eDocCancelamento(TComponent* AOwner) : TF_Single_Form5(AOwner) {
  SetName("F_eDocCancelamento");
  SetCaption("Cancelamento");
  SetBounds(0, 0, 520, 330);
  SpeedButton3 = CriaBotao(this, ToolBar1, "SpeedButton3", "&OK", "Confirma os dados");
  B_Sair->SetCaption("&Sair");
  B_Sair->SetHint("Fecha a tela");

  pnlJustificativa = Painel(this, "pnlJustificativa", 110);
  Rotulo(this, pnlJustificativa, "lblJustificativa", "Justificativa");
  MemoJustificativaCancelamento = Cria<TMemo>(this, "MemoJustificativaCancelamento", pnlJustificativa);
  MemoJustificativaCancelamento->SetBounds(8, 22, 496, 80);

  pnlMotivoCancelamento = Painel(this, "pnlMotivoCancelamento", 40);
  Rotulo(this, pnlMotivoCancelamento, "lblMotivo", "Motivo");
  rdbDesistenciaVenda = Cria<TRadioButton>(this, "rdbDesistenciaVenda", pnlMotivoCancelamento);
  rdbDesistenciaVenda->SetCaption("Desistência da Venda");
  rdbDesistenciaVenda->SetBounds(60, 6, 150, 17);
  // Sale withdrawn is the starting motive. OnClick is not connected yet, so this doesn't run the
  // undo in rdbDesistenciaVendaClick.
  rdbDesistenciaVenda->SetChecked(true);
  rdbNovoFaturamento = Cria<TRadioButton>(this, "rdbNovoFaturamento", pnlMotivoCancelamento);
  rdbNovoFaturamento->SetCaption("Novo Faturamento");
  rdbNovoFaturamento->SetBounds(220, 6, 150, 17);

  pnlRecepcaoFisica = Painel(this, "pnlRecepcaoFisica", 32);
  Rotulo(this, pnlRecepcaoFisica, "lblRecepcaoFisica", "Recepção Física");
  edtRecepcaoFisica = Cria<TEdit>(this, "edtRecepcaoFisica", pnlRecepcaoFisica);
  edtRecepcaoFisica->SetBounds(130, 4, 100, 21);
  spBtnPesquisaRecepFisica = Cria<TSpeedButton>(this, "spBtnPesquisaRecepFisica", pnlRecepcaoFisica);
  spBtnPesquisaRecepFisica->SetBounds(232, 4, 23, 22);

  pnlPedidoDestino = Painel(this, "pnlPedidoDestino", 32);
  Rotulo(this, pnlPedidoDestino, "lblPedidoDestino", "Pedido Destino");
  edtPedidoDestino = Cria<TEdit>(this, "edtPedidoDestino", pnlPedidoDestino);
  edtPedidoDestino->SetBounds(130, 4, 100, 21);
  spBtnPesquisaPedidoDestino = Cria<TSpeedButton>(this, "spBtnPesquisaPedidoDestino", pnlPedidoDestino);
  spBtnPesquisaPedidoDestino->SetBounds(232, 4, 23, 22);
  btnTranferenciaExpedicao = CriaBotao(this, pnlPedidoDestino, "btnTranferenciaExpedicao", "Transferir Expedição",
                                       "Transferir Expedição do Pedido Origem para o Pedido Destino");
  btnTranferenciaExpedicao->SetBounds(262, 2, 140, 26);

  pnlDocumentosItensLeitor = Painel(this, "pnlDocumentosItensLeitor", 120);
  gbDocumentosLeitor = Cria<TGroupBox>(this, "gbDocumentosLeitor", pnlDocumentosItensLeitor);
  gbDocumentosLeitor->SetCaption(" Documentos com Leitor ");
  gbDocumentosLeitor->SetAlign(alClient);
  // The source gets its dataset in FormShow, and only when the selection carries the reader item
  // count; until then the grid is empty.
  dtsDocumentosComLeitor = Cria<TDataSource>(this, "dtsDocumentosComLeitor");
  cxGrid2 = Cria<TcxGrid>(this, "cxGrid2", gbDocumentosLeitor);
  cxGrid2->SetAlign(alClient);
  cxGrid2Level1NotasFat = Cria<TcxGridDBTableView>(this, "cxGrid2Level1NotasFat");
  cxGrid2Level1NotasFat->DataController()->SetDataSource(dtsDocumentosComLeitor);
  cxGrid2Level1NotasFat->DataController()->SetKeyFieldNames("ID_NOTA_FISCAL");
  cxGrid2Level1NotasFat->OptionsView().GroupByBox = false;
  TcxGridLevel* nivel = cxGrid2->AddLevel();
  nivel->SetName("cxGrid2Level1");
  nivel->SetGridView(cxGrid2Level1NotasFat);
  // Creates a column bound to a field of the selection. `edita` is the initial setting;
  // aplicarRegrasVariosDocumentos changes it later for the reception and destination columns.
  auto coluna = [this](const std::string& nome, const std::string& titulo, const std::string& campo, bool edita) {
    TcxGridDBColumn* c = cxGrid2Level1NotasFat->CreateColumn();
    c->SetName("cxGrid2Level1NotasFat" + nome);
    c->SetCaption(titulo);
    c->DataBinding()->SetFieldName(campo);
    c->Options().Editing = edita;
    return c;
  };
  cxGrid2Level1NotasFatDocumento = coluna("Documento", "Documento", "NUMERO_DOCUMENTO", false);
  cxGrid2Level1NotasFatRecepcaoFisica = coluna("RecepcaoFisica", "Recepção Física", "ID_RECEPCAO_PRODUTO", true);
  cxGrid2Level1NotasFatPedidoDestino = coluna("PedidoDestino", "Pedido Destino", "SEQUENCIAL_PEDIDO_DESTINO", true);
  cxGrid2Level1NotasFatTransferenciaExpedicao =
      coluna("TransferenciaExpedicao", "Transferência Expedição", "FINALIZADA_TRANFERENCIA_PEDIDO", false);
  cxGrid2Level1NotasFatTransferenciaExpedicao->SetPropertiesClassName("TcxCheckBoxProperties");
  // The same 1 and 0 that the transfer code writes to FINALIZADA_TRANFERENCIA_PEDIDO and that OK
  // compares against.
  cxGrid2Level1NotasFatTransferenciaExpedicao->CheckProperties()->SetValueChecked(1);
  cxGrid2Level1NotasFatTransferenciaExpedicao->CheckProperties()->SetValueUnchecked(0);
  cxGrid2Level1NotasFatbotaoTranferenciaExpedicao =
      coluna("botaoTranferenciaExpedicao", "", "BOTAO_TRANFERENCIA_PEDIDO", false);

  pnlRealizouTransferencia = Painel(this, "pnlRealizouTransferencia", 28);
  ckbRealizaTransferencia = Cria<TCheckBox>(this, "ckbRealizaTransferencia", pnlRealizouTransferencia);
  ckbRealizaTransferencia->SetCaption("Realizou Transferência dos Produtos Expedidos");
  ckbRealizaTransferencia->SetBounds(8, 4, 300, 17);
  // Disabled because it reports the transfer's result: code ticks it, and OK relies on it as proof
  // that the transfer finished.
  ckbRealizaTransferencia->SetEnabled(false);

  SpeedButton3->OnClick = [this](TObject* s) { SpeedButton3Click(s); };
  rdbDesistenciaVenda->OnClick = [this](TObject* s) { rdbDesistenciaVendaClick(s); };
  rdbNovoFaturamento->OnClick = [this](TObject* s) { rdbNovoFaturamentoClick(s); };
  btnTranferenciaExpedicao->OnClick = [this](TObject* s) { btnTranferenciaExpedicaoClick(s); };
  edtRecepcaoFisica->OnExit = [this](TObject* s) { edtRecepcaoFisicaExit(s); };
  edtRecepcaoFisica->OnKeyDown = [this](TObject* s, TKey& k, TShiftState e) { edtRecepcaoFisicaKeyDown(s, k, e); };
  edtPedidoDestino->OnKeyDown = [this](TObject* s, TKey& k, TShiftState e) { edtPedidoDestinoKeyDown(s, k, e); };
  spBtnPesquisaRecepFisica->OnClick = [this](TObject* s) { spBtnPesquisaRecepFisicaClick(s); };
  spBtnPesquisaPedidoDestino->OnClick = [this](TObject* s) { spBtnPesquisaPedidoDestinoClick(s); };
  edtPedidoDestino->OnExit = [this](TObject* s) { edtPedidoDestinoExit(s); };
  cxGrid2Level1NotasFat->OnKeyDown = [this](TObject* s, TKey& k, TShiftState e) {
    cxGrid2Level1NotasFatEditKeyDown(s, k, e);
  };
  dtsDocumentosComLeitor->OnDataChange = [this](TObject* s, TField* f) { dtsDocumentosComLeitorDataChange(s, f); };
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
}

void TF_eDocCancelamento::FormCreate(TObject* Sender) {
  TF_Single_Form5::FormCreate(Sender);
  // Until OK sets this, a close counts as giving up and undoes the transfers.
  vConfirma = false;
}

// Starts each showing from a blank state, then works out from the selection which questions apply.
// A selection that is not from billing, or has no reader items, ends with just the justification
// visible.
void TF_eDocCancelamento::FormShow(TObject* Sender) {
  TF_Single_Form5::FormShow(Sender);
  oldPedido = 0;
  newPedido = 0;
  edtRecepcaoFisica->SetText("");
  edtPedidoDestino->SetText("");
  ckbRealizaTransferencia->SetChecked(false);
  destinosTransferidos_.clear();
  // Notes of a load's billing bring their reader items with the invoices' selection; manifests
  // and documents of no load show the justification alone.
  vNotaFaturamento = F_eDoc && F_eDoc->TabSheetRomaneio->TabVisible() && F_eDoc->TabSheetRomaneio->Showing();
  vExistePedidoItensLeitor = false;
  vQtdNfeSelecComLeitor = 0;
  vVariosDocumentosComLeitor = false;
  vExigeRecepcaoFisicaDesistencia = false;
  vRecepcaoAutomatica = false;
  // Everything optional starts hidden, so the branches below and the rule methods need to show
  // just what applies.
  for (TPanel* p : {pnlMotivoCancelamento, pnlRecepcaoFisica, pnlPedidoDestino, pnlDocumentosItensLeitor,
                    pnlRealizouTransferencia})
    p->SetVisible(false);
  TDataSet* notas = notasSelecionadas();
  // The count field is tested with FindField because a selection may come without it; such a
  // selection is treated as having no reader items.
  if (vNotaFaturamento && notas && notas->Active() && notas->FindField("QTD_ITENS_LEITOR")) {
    dtsDocumentosComLeitor->SetDataSet(notas);
    double empresa = 0;
    // One pass clears what an earlier showing left in the rows, counts the notes with reader items
    // and takes the first non-zero company code, which the parameter query below uses for the
    // whole selection.
    for (notas->First(); !notas->Eof(); notas->Next()) {
      if (empresa == 0) empresa = notas->FieldByName("CODIGO_EMPRESA")->AsFloat();
      gravarLinha(notas, "ID_RECEPCAO_PRODUTO", Null());
      gravarLinha(notas, "SEQUENCIAL_PEDIDO_DESTINO", Null());
      if (notas->FieldByName("QTD_ITENS_LEITOR")->AsInteger() > 0) ++vQtdNfeSelecComLeitor;
    }
    notas->First();
    vExistePedidoItensLeitor = vQtdNfeSelecComLeitor > 0;
    // A null parameter reads as 0 and a company with no row leaves both flags off, so nothing
    // extra is demanded unless it was configured.
    auto q = framework::ConsultaAvulsa(
        "SELECT NVL(EXIGE_RECEPCAO_CANCELAMENTO, 0) EXIGE_RECEPCAO_CANCELAMENTO,\n"
        "       NVL(REALIZA_RECEPCAO_AUTO, 0) REALIZA_RECEPCAO_AUTO\n"
        "  FROM NORVA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :empresa");
    q->ParamByName("empresa")->SetAsFloat(empresa);
    q->Open();
    vExigeRecepcaoFisicaDesistencia = !q->IsEmpty() && q->FieldByName("EXIGE_RECEPCAO_CANCELAMENTO")->AsInteger() == 1;
    vRecepcaoAutomatica = !q->IsEmpty() && q->FieldByName("REALIZA_RECEPCAO_AUTO")->AsInteger() == 1;
    // One note with reader items uses the edits, more than one uses the grid; the choice depends
    // on this count and not on how many notes were selected.
    const bool uma = vExistePedidoItensLeitor && vQtdNfeSelecComLeitor == 1;
    pnlRecepcaoFisica->SetVisible(vExigeRecepcaoFisicaDesistencia && uma);
    pnlPedidoDestino->SetVisible(uma);
    pnlMotivoCancelamento->SetVisible(vExistePedidoItensLeitor);
    // several notes with reader items take their values in the grid, whichever the motive
    vVariosDocumentosComLeitor = vQtdNfeSelecComLeitor > 1;
    pnlDocumentosItensLeitor->SetVisible(vExigeRecepcaoFisicaDesistencia && vVariosDocumentosComLeitor);
    // From here on just the notes with reader items are seen. With three notes holding 0, 2 and 5
    // reader items, the count is 2 and the loops in OK visit two rows; unfiltered, they would
    // demand an order for the first note too. With a single such note, the filter makes it the
    // current row, which the checks read. entregar removes the filter.
    if (vExistePedidoItensLeitor) {
      notas->SetFilter("QTD_ITENS_LEITOR >= 1");
      notas->SetFiltered(true);
      notas->First();
    }
  }
  // Runs last, because it depends on the counts and flags set above.
  aplicarRegrasMotivo();
}

// Brings the controls in line with the motive and the number of notes. FormShow and both radio
// buttons call it, so it has to give the same result however often it runs.
void TF_eDocCancelamento::aplicarRegrasMotivo() {
  // All four go off first; each branch then enables its own pair, so the fields of the other
  // motive can't stay editable.
  for (TControl* c : {static_cast<TControl*>(edtRecepcaoFisica), static_cast<TControl*>(edtPedidoDestino),
                      static_cast<TControl*>(spBtnPesquisaRecepFisica), static_cast<TControl*>(spBtnPesquisaPedidoDestino)})
    c->SetEnabled(false);
  if (vNotaFaturamento && vExistePedidoItensLeitor) {
    if (vQtdNfeSelecComLeitor == 1) {
      // Clears the destination and the transfer mark. A transfer has to be undone before this
      // point, since desfazerTransferencias reads the destination from this edit;
      // rdbDesistenciaVendaClick keeps that order.
      if (rdbDesistenciaVenda->Checked()) {
        edtPedidoDestino->SetText("");
        ckbRealizaTransferencia->SetChecked(false);
        pnlRecepcaoFisica->SetVisible(true);
        // The panel shows under this motive in either case, but the number can be typed just when
        // the company requires a reception.
        edtRecepcaoFisica->SetEnabled(vExigeRecepcaoFisicaDesistencia);
        spBtnPesquisaRecepFisica->SetEnabled(vExigeRecepcaoFisicaDesistencia);
      } else {
        edtRecepcaoFisica->SetText("");
        edtPedidoDestino->SetEnabled(true);
        spBtnPesquisaPedidoDestino->SetEnabled(true);
      }
    } else {
      aplicarRegrasVariosDocumentos();
    }
  }
  // Comes after the branches because it reads the grid panel's visibility, which they may have
  // changed.
  aplicarRegrasTransferencia();
}

// Grid rules for several notes: the motive selects which of the two value columns is shown and can
// be edited. A new billing needs the grid for its destinations; a withdrawal needs it when a
// reception is required or automatic. With two notes and both flags off, it is hidden for a
// withdrawal and shown for a new billing.
void TF_eDocCancelamento::aplicarRegrasVariosDocumentos() {
  const bool desistencia = rdbDesistenciaVenda->Checked();
  const bool varios = vQtdNfeSelecComLeitor > 1;
  pnlDocumentosItensLeitor->SetVisible(
      desistencia ? (vExigeRecepcaoFisicaDesistencia || vRecepcaoAutomatica) && varios : varios);
  cxGrid2Level1NotasFatRecepcaoFisica->SetVisible(desistencia);
  // an automatic reception is the system's: the user types none
  cxGrid2Level1NotasFatRecepcaoFisica->Options().Editing = desistencia && !vRecepcaoAutomatica;
  cxGrid2Level1NotasFatPedidoDestino->SetVisible(!desistencia);
  cxGrid2Level1NotasFatPedidoDestino->Options().Editing = !desistencia;
}

// The transfer controls exist twice, as button and check box for one note and as columns in the
// grid. At most one set is shown, and neither under a withdrawal, which has no destination order.
void TF_eDocCancelamento::aplicarRegrasTransferencia() {
  const bool novo = rdbNovoFaturamento->Checked();
  const bool grade = pnlDocumentosItensLeitor->Visible();
  btnTranferenciaExpedicao->SetVisible(!grade && novo);
  pnlRealizouTransferencia->SetVisible(!grade && novo);
  cxGrid2Level1NotasFatTransferenciaExpedicao->SetVisible(grade && novo);
  cxGrid2Level1NotasFatbotaoTranferenciaExpedicao->SetVisible(grade && novo);
}

// The undo comes before the rules because they clear the destination it needs. When it fails, the
// motive goes back to new billing and the abort leaves the fields as they were.
void TF_eDocCancelamento::rdbDesistenciaVendaClick(TObject*) {
  if (!desfazerTransferencias()) {
    rdbNovoFaturamento->SetChecked(true);
    Abort();
  }
  aplicarRegrasMotivo();
}

// Nothing to undo here: the transfer controls show under this motive alone.
void TF_eDocCancelamento::rdbNovoFaturamentoClick(TObject*) { aplicarRegrasMotivo(); }

// The dataset belongs to the manager and is not freed here. Null when there is no manager, so
// callers test it before use.
TDataSet* TF_eDocCancelamento::notasSelecionadas() const { return F_eDoc ? F_eDoc->NFe->Q_NFeSelecionada : nullptr; }

// Origin order of the current note: from the selection when it has the column, otherwise from the
// database. 0 means no note or no order was found.
double TF_eDocCancelamento::pedidoDaNota(TDataSet* notas) const {
  if (TField* pedido = notas->FindField("SEQUENCIAL_PEDIDO")) return pedido->AsFloat();
  auto q = framework::ConsultaAvulsa("SELECT SEQUENCIAL_PEDIDO FROM NORVA_MAT.NOTA_SAIDA WHERE ID_NOTA_FISCAL = :id");
  q->ParamByName("id")->SetValue(notas->FieldByName("ID_NOTA_FISCAL")->Value());
  q->Open();
  return q->IsEmpty() ? 0 : q->Fields(0)->AsFloat();
}

// Runs the transfer screen for the current note and answers whether it finished. The destination
// is remembered even when items were left over, because a partial transfer also has to be undone
// if the destination changes.
bool TF_eDocCancelamento::transferir(TDataSet* notas, double destino) {
  const double origem = pedidoDaNota(notas);
  bool finalizada = false;
  NaTelaDeTransferencia(this, [&](TF_ExportacaoProdutosExpedidos& tela) {
    tela.SetarPedidoOrigemDestino(origem, destino);
    finalizada = tela.vFinalizadaTransferencia;
  });
  lembrarTransferencia(notas->FieldByName("ID_NOTA_FISCAL")->AsFloat(), destino);
  return finalizada;
}

// Sends the current note's transfer back from `destino` to the origin order. The remembered
// destination is cleared just on success; after a failure it stays, so that the undo can be tried
// again.
bool TF_eDocCancelamento::desfazer(TDataSet* notas, double destino) {
  const double origem = pedidoDaNota(notas);
  bool desfeita = false;
  NaTelaDeTransferencia(this, [&](TF_ExportacaoProdutosExpedidos& tela) {
    desfeita = tela.DesfazerTransferenciaPedidoOrigemDestino(origem, destino);
  });
  if (desfeita) lembrarTransferencia(notas->FieldByName("ID_NOTA_FISCAL")->AsFloat(), 0);
  return desfeita;
}

// Destination the note was last transferred to, or 0 when there is none or it was undone. Exact
// comparison of doubles works here because the ids are whole numbers read from the same field.
double TF_eDocCancelamento::destinoTransferido(double nota) const {
  for (const auto& [n, d] : destinosTransferidos_)
    if (n == nota) return d;
  return 0;
}

// Keeps one entry per note: a second transfer overwrites the first and an undo stores 0. Note 10
// sent to order 500 and then undone goes from (10, 500) to (10, 0).
void TF_eDocCancelamento::lembrarTransferencia(double nota, double destino) {
  for (auto& [n, d] : destinosTransferidos_)
    if (n == nota) {
      d = destino;
      return;
    }
  destinosTransferidos_.emplace_back(nota, destino);
}

// Writes one field of the current row and posts at once, so no edit is pending when the cursor
// moves. A row already being edited is reused, which means its other pending changes are posted
// along with this one.
void TF_eDocCancelamento::gravarLinha(TDataSet* notas, const char* campo, const Variant& valor) {
  if (notas->State() != dsEdit && notas->State() != dsInsert) notas->Edit();
  notas->FieldByName(campo)->SetValue(valor);
  notas->Post();
}

// Transfer for the single note. With no positive destination it does nothing; the missing order is
// reported when OK is pressed.
void TF_eDocCancelamento::btnTranferenciaExpedicaoClick(TObject*) {
  const int destino = Numero(edtPedidoDestino->Text());
  TDataSet* notas = notasSelecionadas();
  if (destino <= 0 || !notas || !notas->Active()) return;
  const bool finalizada = transferir(notas, destino);
  ckbRealizaTransferencia->SetChecked(finalizada);
  // Recorded even for an unfinished transfer, so that leaving the field with another order undoes
  // what was already moved to this one.
  oldPedido = destino;
  if (finalizada)
    MessageDlg("Transferência Concluída", mtInformation, {mbOK});
  else
    MessageDlg("Não é possível prosseguir com o Cancelamento porque restaram itens da expedição pra serem "
               "transferidos para o Pedido de Destino! Por favor, clique novamente em \"Transferência Expedição\"",
               mtWarning, {mbOK});
}

// Grid counterpart of btnTranferenciaExpedicaoClick: the destination comes from the current row
// and the result goes back to that row.
void TF_eDocCancelamento::cxGrid2Level1NotasFatbotaoTranferenciaExpedicaoPropertiesButtonClick(TObject*) {
  TDataSet* notas = notasSelecionadas();
  if (!notas || !notas->Active() || notas->IsEmpty()) return;
  // Stores an edit still open in the grid before the destination is read and the transfer screen
  // opens.
  if (notas->State() == dsEdit) notas->Post();
  const double destino = notas->FieldByName("SEQUENCIAL_PEDIDO_DESTINO")->AsFloat();
  if (destino <= 0) return;
  const bool finalizada = transferir(notas, destino);
  if (finalizada) MessageDlg("Transferência Concluída", mtInformation, {mbOK});
  // Written on failure too, so a transfer that left items behind resets an earlier 1 and OK
  // refuses the row.
  gravarLinha(notas, "FINALIZADA_TRANFERENCIA_PEDIDO", Variant(finalizada ? 1 : 0));
}

// Undoes the transfers of a cancellation not confirmed. True means the caller may go on, which
// includes having nothing to undo; false means an undo failed and the caller has to stop.
bool TF_eDocCancelamento::desfazerTransferencias() {
  TDataSet* notas = notasSelecionadas();
  // Once vConfirma is set the transfers are part of the cancellation and stay.
  if (!vNotaFaturamento || vConfirma || !notas || !notas->Active()) return true;
  if (!vVariosDocumentosComLeitor) {
    const int destino = Numero(edtPedidoDestino->Text());
    // An edit that can't take focus, or that holds no order, counts as nothing transferred.
    if (!edtPedidoDestino->CanFocus() || destino <= 0) return true;
    return desfazer(notas, destino);
  }
  bool desfeitas = true;
  // Stops at the first failure. With destinations 0, 500 and 700, the first row is skipped, and if
  // 500 fails then 700 is not attempted; rows undone earlier keep their mark at 0.
  for (notas->First(); !notas->Eof() && desfeitas; notas->Next()) {
    const double destino = notas->FieldByName("SEQUENCIAL_PEDIDO_DESTINO")->AsFloat();
    if (!rdbNovoFaturamento->Checked() || destino <= 0) continue;
    desfeitas = desfazer(notas, destino);
    if (desfeitas) gravarLinha(notas, "FINALIZADA_TRANFERENCIA_PEDIDO", Variant(0));
  }
  return desfeitas;
}

// ---- checks of the reception and of the destination order --------------------------------------

void TF_eDocCancelamento::ValidarRecepcaoFisica() {
  // Refuses a reception that doesn't match the current note. No reception at all passes, because
  // whether one is required is decided in OK.
  TDataSet* notas = notasSelecionadas();
  if (!notas || !notas->Active() || notas->IsEmpty()) return;
  // The edit counts just for a single note; with several, or with a blank edit, the value comes
  // from the current row.
  const bool digitada = !vVariosDocumentosComLeitor && !Trim(edtRecepcaoFisica->Text()).empty();
  const double recepcao =
      digitada ? Numero(edtRecepcaoFisica->Text()) : notas->FieldByName("ID_RECEPCAO_PRODUTO")->AsFloat();
  if (recepcao == 0) return;
  // Accepts a reception of type 'N' that is closed, has at least one item and belongs to the
  // note's company and to this same note, whose order must have an item with boarding mode 'L'.
  // pesquisarRecepcao lists by the same conditions, so change both together.
  auto q = framework::ConsultaAvulsa(
      "SELECT COUNT(*) FROM NORVA_VEN.RECEPCAO_PRODUTO R, NORVA_MAT.NOTA_SAIDA S\n"
      " WHERE R.ID_RECEPCAO_PRODUTO = :recepcao AND R.TIPO_RECEPCAO = 'N' AND R.DATA_ENCERRAMENTO IS NOT NULL\n"
      "   AND R.CODIGO_EMPRESA = :empresa AND S.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA\n"
      "   AND S.ID_NOTA_FISCAL = :id_nota_fiscal\n"
      "   AND EXISTS (SELECT 1 FROM NORVA_VEN.ITEM_PEDIDO I\n"
      "                WHERE I.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO AND I.MODO_EMBARQUE = 'L')\n"
      "   AND EXISTS (SELECT 1 FROM NORVA_VEN.ITEM_RECEPCAO_PRODUTO IR\n"
      "                WHERE IR.ID_RECEPCAO_PRODUTO = R.ID_RECEPCAO_PRODUTO)");
  q->ParamByName("recepcao")->SetAsFloat(recepcao);
  q->ParamByName("empresa")->SetValue(notas->FieldByName("CODIGO_EMPRESA")->Value());
  q->ParamByName("id_nota_fiscal")->SetValue(notas->FieldByName("ID_NOTA_FISCAL")->Value());
  q->Open();
  if (q->Fields(0)->AsInteger() > 0) return;
  const std::string aviso = "não será possível cancelar a Nota porque a Recepção Física informada não foi Encerrado! "
                            "Por favor, verifique!";
  // With several notes the message names the document, since the user can't tell otherwise which
  // row was refused.
  if (vVariosDocumentosComLeitor)
    MessageDlg("Documento Nº " + notas->FieldByName("NUMERO_DOCUMENTO")->AsString() + ", " + aviso, mtWarning, {mbOK});
  else
    MessageDlg("Não é possível cancelar a Nota porque a Recepção Física informada não foi Encerrado! Por favor, "
               "verifique!",
               mtWarning, {mbOK});
  // A silent exception: the handler that called this check stops here, with no second message.
  Abort();
}

// Summarises an order as a destination. It must be approved, of the given company and on a load;
// otherwise the query has no row and total is not set, which ValidaPedidoDestino tests as 0.
// EXPEDIDO_PEDIDO counts the lots of the other orders on the load, EXPEDIDO_PEDIDO_ATUAL those of
// the order itself.
TF_eDocCancelamento::ResumoPedido TF_eDocCancelamento::resumoPedido(double pedido, double empresa) const {
  auto q = framework::ConsultaAvulsa(
      "SELECT /*PRG #6174*/ NVL(R.EXPEDIDO, 0) EXPEDIDO,\n"
      "       (SELECT COUNT(*) FROM NORVA_VEN.PEDIDO P2, NORVA_VEN.ITEM_PEDIDO I2, NORVA_VEN.ITEM_PEDIDO_LOTE L2\n"
      "         WHERE P2.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO AND P2.SEQUENCIAL_PEDIDO <> P.SEQUENCIAL_PEDIDO\n"
      "           AND I2.SEQUENCIAL_PEDIDO = P2.SEQUENCIAL_PEDIDO\n"
      "           AND L2.SEQUENCIAL_ITEM_PEDIDO = I2.SEQUENCIAL_ITEM_PEDIDO) EXPEDIDO_PEDIDO,\n"
      "       (SELECT COUNT(*) FROM NORVA_VEN.ITEM_PEDIDO I3, NORVA_VEN.ITEM_PEDIDO_LOTE L3\n"
      "         WHERE I3.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n"
      "           AND L3.SEQUENCIAL_ITEM_PEDIDO = I3.SEQUENCIAL_ITEM_PEDIDO) EXPEDIDO_PEDIDO_ATUAL\n"
      "  FROM NORVA_VEN.PEDIDO P, NORVA_VEN.ROMANEIO R\n"
      " WHERE R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO AND P.SEQUENCIAL_PEDIDO = :pedido\n"
      "   AND P.CODIGO_EMPRESA = :empresa AND P.SITUACAO = 'A'");
  q->ParamByName("pedido")->SetAsFloat(pedido);
  q->ParamByName("empresa")->SetAsFloat(empresa);
  q->Open();
  ResumoPedido r;
  if (q->IsEmpty()) return r;
  // The query selects one order, so total works as a found mark and not as a count.
  r.total = 1;
  r.expedido = q->FieldByName("EXPEDIDO")->AsInteger();
  r.expedidoPedido = q->FieldByName("EXPEDIDO_PEDIDO")->AsInteger();
  r.expedidoPedidoAtual = q->FieldByName("EXPEDIDO_PEDIDO_ATUAL")->AsInteger();
  return r;
}

// Answers false after its warning and does not abort, so that edtPedidoDestinoExit can put the
// previous destination back.
bool TF_eDocCancelamento::ValidaPedido(double vOrigem, double vDestino, double vOldDestino) {
  TDataSet* notas = notasSelecionadas();
  if (vDestino == vOrigem) {
    MessageDlg("O Pedido de Destino informado não pode ser o mesmo que o Pedido Origem! ", mtWarning, {mbOK});
    return false;
  }
  // An order that already has lots is refused, except when it is the previous destination: after a
  // transfer to order 500 its lots are the ones just moved, so leaving the field again with 500
  // must pass.
  if (vDestino != vOldDestino && notas &&
      resumoPedido(vDestino, notas->FieldByName("CODIGO_EMPRESA")->AsFloat()).expedidoPedidoAtual > 0) {
    MessageDlg("Não é possível cancelar a Nota porque o Pedido informado já esta expedido! Por favor, verifique!",
               mtWarning, {mbOK});
    return false;
  }
  return true;
}

// Clears the refused destination where it was typed, in the edit or in the current row, and then
// aborts. It doesn't return, so code after a call to it doesn't run.
void TF_eDocCancelamento::limparDestinoRecusado() {
  if (edtPedidoDestino->Visible() && edtPedidoDestino->CanFocus() && !Trim(edtPedidoDestino->Text()).empty()) {
    edtPedidoDestino->SetText("");
    ckbRealizaTransferencia->SetChecked(false);
  } else if (TDataSet* notas = notasSelecionadas()) {
    gravarLinha(notas, "SEQUENCIAL_PEDIDO_DESTINO", Null());
  }
  Abort();
}

// Checks the destination order in stages, from validity and shipment to product composition. The
// first refusal warns and aborts, so the later queries run just for an order that passed the
// earlier ones.
void TF_eDocCancelamento::ValidaPedidoDestino() {
  TDataSet* notas = notasSelecionadas();
  if (!notas || !notas->Active() || notas->IsEmpty()) return;
  const bool digitado = !vVariosDocumentosComLeitor && !Trim(edtPedidoDestino->Text()).empty();
  const double pedido =
      digitado ? Numero(edtPedidoDestino->Text()) : notas->FieldByName("SEQUENCIAL_PEDIDO_DESTINO")->AsFloat();
  // After a finished transfer the order holds the lots just moved and would fail the shipment
  // tests below, so it is not checked again.
  const bool feita = rdbNovoFaturamento->Checked() &&
                     (vVariosDocumentosComLeitor ? notas->FieldByName("FINALIZADA_TRANFERENCIA_PEDIDO")->AsInteger() > 0
                                                 : ckbRealizaTransferencia->Checked());
  if (pedido == 0 || feita) return;
  const ResumoPedido r = resumoPedido(pedido, notas->FieldByName("CODIGO_EMPRESA")->AsFloat());
  // No approved order with a load in this company; the number stays in the field for the user to
  // correct.
  if (r.total == 0) {
    MessageDlg("Não é possível cancelar a Nota porque o Pedido informado não é valido, não possui Romaneio ou não está "
               "na situação de Aprovado! Por favor, verifique!",
               mtWarning, {mbOK});
    Abort();
  }
  // Both shipment refusals need a load marked as shipped. With the mark at 1, no lots in other
  // orders and 3 in this one, this test passes and the next one refuses; with the mark at 0, both
  // pass.
  if (r.expedido == 1 && r.expedidoPedido > 0) {
    MessageDlg("Não é possível cancelar a Nota porque o Pedido informado possui Romaneio Expedido! Por favor, verifique!",
               mtWarning, {mbOK});
    limparDestinoRecusado();
  }
  if (r.expedido == 1 && r.expedidoPedidoAtual > 0) {
    MessageDlg("Não é possível cancelar a Nota porque o Pedido informado possui expedição! Por favor, verifique!",
               mtWarning, {mbOK});
    limparDestinoRecusado();
  }
  // Products that belong to a group or are replaced by another need a transfer by hand. The user
  // is warned and the handler stops, but the order stays in the field, because the manual transfer
  // needs it.
  auto similar = framework::ConsultaAvulsa(
      "SELECT /*PRG #6174*/ COUNT(*) FROM NORVA_VEN.ITEM_PEDIDO I, NORVA_VEN.GRUPO_PRODUTO G\n"
      " WHERE I.SEQUENCIAL_PEDIDO = :pedido\n"
      "   AND (G.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO OR G.PRODUTO_SUBSTITUIDO = I.SEQUENCIAL_PRODUTO)");
  similar->ParamByName("pedido")->SetAsFloat(pedido);
  similar->Open();
  if (similar->Fields(0)->AsInteger() > 0) {
    MessageDlg("O Pedido de Destino informado possui itens de Composição ou Similares e será obrigado a fazer a "
               "transferência de produtos Expedidos manualmente! ",
               mtWarning, {mbOK});
    Abort();
  }
  auto composto = framework::ConsultaAvulsa(
      "SELECT /*PRG #6174*/ PR.ROMANEIO_COMPOSICAO, NORVA_MAT.COMPOSICAO_VIRTUAL(PR.CODIGO_MATERIAL) COMPOSICAO_VIRTUAL\n"
      "  FROM NORVA_VEN.ITEM_PEDIDO I, NORVA_VEN.PRODUTO PR\n"
      " WHERE I.SEQUENCIAL_PEDIDO = :pedido AND PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
      " ORDER BY I.SEQUENCIAL_ITEM_PEDIDO");
  composto->ParamByName("pedido")->SetAsFloat(pedido);
  composto->Open();
  if (!composto->IsEmpty() && (composto->FieldByName("ROMANEIO_COMPOSICAO")->AsInteger() == 1 ||
                               composto->FieldByName("COMPOSICAO_VIRTUAL")->AsInteger() == 1)) {
    MessageDlg("O Pedido de Destino informado possui itens de Composição ou Similares e será obrigado a fazer a "
               "transferência de produtos Expedidos manualmente!",
               mtWarning, {mbOK});
    Abort();
  }
}

void TF_eDocCancelamento::edtRecepcaoFisicaExit(TObject*) { ValidarRecepcaoFisica(); }

// F3 does the same as the search button and respects its enabled state, so the key can't open a
// search that the motive has switched off.
void TF_eDocCancelamento::edtRecepcaoFisicaKeyDown(TObject*, TKey& Key, TShiftState) {
  if (Key == VK_F3 && spBtnPesquisaRecepFisica->Enabled()) spBtnPesquisaRecepFisicaClick(spBtnPesquisaRecepFisica);
}

void TF_eDocCancelamento::edtPedidoDestinoKeyDown(TObject*, TKey& Key, TShiftState) {
  if (Key == VK_F3 && spBtnPesquisaPedidoDestino->Enabled()) spBtnPesquisaPedidoDestinoClick(spBtnPesquisaPedidoDestino);
}

// Lists the closed receptions of the current note, newest number first, and returns the one
// chosen. Null when there is no current note; callers also treat a null or empty answer as nothing
// chosen.
Variant TF_eDocCancelamento::pesquisarRecepcao() {
  TDataSet* notas = notasSelecionadas();
  if (!notas || !notas->Active() || notas->IsEmpty()) return Null();
  // the note's own numbers, read from the database, go into the text: nothing typed does
  const std::string sql =
      "SELECT R.ID_RECEPCAO_PRODUTO \"Nº Recepção Física\", R.DATA_RECEPCAO \"Data Recepção\"\n"
      "  FROM NORVA_VEN.RECEPCAO_PRODUTO R, NORVA_MAT.NOTA_SAIDA S\n"
      " WHERE R.TIPO_RECEPCAO = 'N' AND R.DATA_ENCERRAMENTO IS NOT NULL\n"
      "   AND R.CODIGO_EMPRESA = " + FloatToStr(notas->FieldByName("CODIGO_EMPRESA")->AsFloat()) + "\n"
      "   AND S.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA\n"
      "   AND S.ID_NOTA_FISCAL = " + FloatToStr(notas->FieldByName("ID_NOTA_FISCAL")->AsFloat()) + "\n"
      "   AND EXISTS (SELECT 1 FROM NORVA_VEN.ITEM_PEDIDO I\n"
      "                WHERE I.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO AND I.MODO_EMBARQUE = 'L')\n"
      "   AND EXISTS (SELECT 1 FROM NORVA_VEN.ITEM_RECEPCAO_PRODUTO IR\n"
      "                WHERE IR.ID_RECEPCAO_PRODUTO = R.ID_RECEPCAO_PRODUTO)\n"
      " ORDER BY R.ID_RECEPCAO_PRODUTO DESC";
  return F_PesquisaGlobal5->Open(sql, 1, 1, 1, pgWordSearch, "");
}

// Offers approved orders of the note's company that are on a load and have no lots yet. The outer
// joins keep an order whose client or entity record is missing. ValidaPedido still has to refuse
// the note's own order, which this query doesn't exclude.
Variant TF_eDocCancelamento::pesquisarPedidoDestino() {
  TDataSet* notas = notasSelecionadas();
  if (!notas || !notas->Active() || notas->IsEmpty()) return Null();
  const std::string sql =
      "SELECT /*PRG #6174*/ P.SEQUENCIAL_PEDIDO \"Nº Pedido Destino\", C.RAZAO_SOCIAL \"Cliente\",\n"
      "       E.FANTASIA \"Nome Fantasia\", P.DATA_EMISSAO \"Data Emissao\"\n"
      "  FROM NORVA_VEN.PEDIDO P, NORVA_FIN.CLIENTE C, NORVA_VEN.ENTIDADE E\n"
      " WHERE C.CODIGO_CLIENTE (+) = P.CODIGO_CLIENTE AND E.ID_ENTIDADE (+) = C.ID_ENTIDADE\n"
      "   AND P.SITUACAO = 'A' AND P.SEQUENCIAL_ROMANEIO IS NOT NULL\n"
      "   AND P.CODIGO_EMPRESA = " + FloatToStr(notas->FieldByName("CODIGO_EMPRESA")->AsFloat()) + "\n"
      "   AND NOT EXISTS (SELECT 1 FROM NORVA_VEN.ITEM_PEDIDO I, NORVA_VEN.ITEM_PEDIDO_LOTE L\n"
      "                    WHERE I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n"
      "                      AND L.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO)\n"
      " ORDER BY P.SEQUENCIAL_PEDIDO DESC";
  return F_PesquisaGlobal5->Open(sql, 1, 1, 1, pgWordSearch, "");
}

void TF_eDocCancelamento::spBtnPesquisaRecepFisicaClick(TObject*) {
  const Variant v = pesquisarRecepcao();
  // Nothing chosen: the number already in the field stays.
  if (VarIsNull(v) || VarIsEmpty(v)) return;
  edtRecepcaoFisica->SetText(VarToStr(v));
  // Setting the text by code raises no exit event, so the check is called directly.
  edtRecepcaoFisicaExit(edtRecepcaoFisica);
}

void TF_eDocCancelamento::spBtnPesquisaPedidoDestinoClick(TObject*) {
  const Variant v = pesquisarPedidoDestino();
  if (VarIsNull(v) || VarIsEmpty(v)) return;
  edtPedidoDestino->SetText(VarToStr(v));
  // Called directly for the same reason; besides checking, it undoes the transfer to an earlier
  // destination.
  edtPedidoDestinoExit(edtPedidoDestino);
}

void TF_eDocCancelamento::cxGrid2Level1NotasFatRecepcaoFisicaPropertiesButtonClick(TObject*) {
  // An automatic reception is not chosen by the user, so the search doesn't open.
  if (vRecepcaoAutomatica) return;
  const Variant v = pesquisarRecepcao();
  if (VarIsNull(v) || VarIsEmpty(v)) return;
  // The selection needs no test here: pesquisarRecepcao answers null when there is no current row,
  // and that case has returned above.
  gravarLinha(notasSelecionadas(), "ID_RECEPCAO_PRODUTO", v);
}

void TF_eDocCancelamento::cxGrid2Level1NotasFatPedidoDestinoPropertiesButtonClick(TObject*) {
  const Variant v = pesquisarPedidoDestino();
  if (VarIsNull(v) || VarIsEmpty(v)) return;
  gravarLinha(notasSelecionadas(), "SEQUENCIAL_PEDIDO_DESTINO", v);
}

// Accepts or refuses the typed destination and keeps oldPedido equal to the order that may hold
// transferred boxes. The checks come first: an abort in ValidaPedidoDestino leaves oldPedido as it
// was, so the earlier transfer can still be undone.
void TF_eDocCancelamento::edtPedidoDestinoExit(TObject*) {
  ValidaPedidoDestino();
  TDataSet* notas = notasSelecionadas();
  if (!notas || !notas->Active()) return;
  newPedido = Numero(edtPedidoDestino->Text());
  // A refusal goes back to the previous order. With 500 before and the note's own order typed, the
  // field shows 500 again, newPedido equals oldPedido and nothing is undone below.
  if (newPedido > 0 && !ValidaPedido(pedidoDaNota(notas), newPedido, oldPedido)) {
    newPedido = oldPedido;
    edtPedidoDestino->SetText(oldPedido > 0 ? FloatToStr(oldPedido) : "");
  }
  // Another destination: the boxes transferred to the earlier one come back first.
  if (oldPedido > 0 && oldPedido != newPedido) {
    // From 500 to 700, the boxes come back from 500 before 700 becomes the current destination;
    // emptying the field does the same with 0. If the undo fails, 500 is shown again and the
    // return keeps oldPedido at 500.
    if (!desfazer(notas, oldPedido)) {
      edtPedidoDestino->SetText(FloatToStr(oldPedido));
      return;
    }
    ckbRealizaTransferencia->SetChecked(false);
  }
  oldPedido = newPedido;
}

// Enter in the grid confirms the row: it stores the edit, settles a changed destination and moves
// to the next note.
void TF_eDocCancelamento::cxGrid2Level1NotasFatEditKeyDown(TObject*, TKey& Key, TShiftState) {
  if (Key != VK_RETURN) return;
  TDataSet* notas = notasSelecionadas();
  if (!notas || !notas->Active() || notas->IsEmpty()) return;
  if (notas->State() == dsEdit) notas->Post();
  if (rdbNovoFaturamento->Checked()) {
    const double nota = notas->FieldByName("ID_NOTA_FISCAL")->AsFloat();
    // The dataset has already lost the old value, so the order that received the boxes comes from
    // the remembered transfers.
    const double anterior = destinoTransferido(nota);
    const double atual = notas->FieldByName("SEQUENCIAL_PEDIDO_DESTINO")->AsFloat();
    // The old transfer is undone before the new order is accepted. On success the row's finished
    // mark goes to 0, so a new transfer is required; on failure the old order is written back,
    // since its boxes are still there.
    if (anterior > 0 && anterior != atual) {
      if (desfazer(notas, anterior))
        gravarLinha(notas, "FINALIZADA_TRANFERENCIA_PEDIDO", Variant(0));
      else
        gravarLinha(notas, "SEQUENCIAL_PEDIDO_DESTINO", Variant(anterior));
    }
    // Runs on the value that was left in the row. A refusal aborts, so the cursor stays on the row
    // to be corrected.
    ValidaPedidoDestino();
  }
  notas->Next();
}

// Checks the reception of the row the cursor arrives at. A non-null Field means that a single
// field changed, which is not a move and is ignored.
void TF_eDocCancelamento::dtsDocumentosComLeitorDataChange(TObject*, TField* Field) {
  TDataSet* notas = notasSelecionadas();
  if (Field || !notas || !notas->Active() || notas->IsEmpty()) return;
  const double nota = notas->FieldByName("ID_NOTA_FISCAL")->AsFloat();
  // The event also comes when the same row is posted or refreshed. Remembering the note before the
  // check keeps an abort from repeating the warning on the same row.
  if (nota == notaAtual_) return;
  notaAtual_ = nota;
  if (!vVariosDocumentosComLeitor || !pnlDocumentosItensLeitor->Visible() || !rdbDesistenciaVenda->Checked()) return;
  ValidarRecepcaoFisica();
}

// Closing without confirmation undoes the transfers first. If that fails the form stays open, so
// boxes are not left in an order that the user has given up.
void TF_eDocCancelamento::FormClose(TObject*, TCloseAction& Action) {
  if (!desfazerTransferencias()) Action = caNone;
}

void TF_eDocCancelamento::validaReimpressao(const std::string&) {}

// Accepts lengths from 15 to 256, both included: 14 and 257 abort. It runs before the other checks
// in OK, so a refusal here changes nothing.
void TF_eDocCancelamento::validaJustificativa(const std::string& justificativa) {
  if (Length(justificativa) < 15) {
    MessageDlg("A justificativa deve conter mais de 15 caracteres!", mtError, {mbOK});
    Abort();
  }
  // The justification's column holds 256 characters: a longer one is refused before anything is sent.
  if (Length(justificativa) > 256) {
    MessageDlg("A justificativa deve conter no máximo 256 caracteres!", mtError, {mbOK});
    Abort();
  }
}

// Hands the answers to the manager, for OK and for leaving alike; `confirmado` tells them apart.
void TF_eDocCancelamento::entregar(bool confirmado) {
  const bool desistencia = rdbDesistenciaVenda->Checked();
  if (TDataSet* notas = notasSelecionadas()) {
    // Posts a pending edit and removes the filter set in FormShow, so that the manager finds all
    // the selected notes again, including those with no reader items.
    if (notas->Active() && (notas->State() == dsEdit || notas->State() == dsInsert)) notas->Post();
    notas->SetFiltered(false);
  }
  // 'D' for sale withdrawn, 'N' for new billing.
  vMotivoCancelamento.assign(1, desistencia ? 'D' : 'N');
  // Just the value of the chosen motive is passed on, the other goes as 0. With several notes, the
  // values per note are in the rows of the selection.
  vRecepcaoFisica = desistencia ? Numero(edtRecepcaoFisica->Text()) : 0;
  vPedidoDestino = desistencia ? 0 : Numero(edtPedidoDestino->Text());
  imprime = 0;
  if (F_eDoc)
    F_eDoc->dadosCancelamento(MemoJustificativaCancelamento->Text(), vMotivoCancelamento, imprime,
                              vRecepcaoFisica, vPedidoDestino, confirmado);
}

// Validates everything before handing over. Failures either abort or return, and in both cases the
// dialog stays open with vConfirma false, so the transfers can still be undone.
void TF_eDocCancelamento::SpeedButton3Click(TObject*) {
  validaJustificativa(MemoJustificativaCancelamento->Text());
  const char* const kRestaram =
      "ATENÇÃO!\rNão é possível prosseguir com o Cancelamento porque restaram itens da expedição pra serem "
      "transferidos para o Pedido de Destino! Por favor, clique novamente em \"Transferência Expedição.";
  // Other documents need just the justification and go straight to the hand-over.
  if (vNotaFaturamento && vExistePedidoItensLeitor) {
    if (!rdbDesistenciaVenda->Checked() && !rdbNovoFaturamento->Checked()) {
      MessageDlg("ATENÇÃO! Informe o Motivo do Cancelamento. Por favor verifique!", mtWarning, {mbOK});
      Abort();
    }
    const bool desistencia = rdbDesistenciaVenda->Checked();
    TDataSet* notas = notasSelecionadas();
    if (vVariosDocumentosComLeitor && notas && notas->Active()) {
      // Stores the value still being typed, so that the loops below see it.
      if (notas->State() == dsEdit) notas->Post();
      // Leaves at the first incomplete row, which stays current in the grid, so the user lands on
      // the document named in the message.
      for (notas->First(); !notas->Eof(); notas->Next()) {
        const std::string numero = notas->FieldByName("NUMERO_DOCUMENTO")->AsString();
        if (desistencia && vExigeRecepcaoFisicaDesistencia && notas->FieldByName("ID_RECEPCAO_PRODUTO")->AsFloat() <= 0) {
          MessageDlg("ATENÇÃO!\rPara o motivo \"Desistência da Venda\" é obrigatório informar uma Recepção Física "
                     "encerrada para Documento Nº " + numero +
                         ",\r e a mesma se encontra sem preenchimento! Por favor, verifique!",
                     mtWarning, {mbOK});
          return;
        }
        if (!desistencia && notas->FieldByName("SEQUENCIAL_PEDIDO_DESTINO")->AsFloat() <= 0) {
          MessageDlg("ATENÇÃO!\rPara o motivo \"Novo Faturamento\" é obrigatório informar um Pedido de Destino para "
                     "Documento Nº " + numero +
                         ",\r e o mesmo se encontra sem preenchimento! Por favor, verifique!",
                     mtWarning, {mbOK});
          return;
        }
      }
      // A second pass, after every row is known to have a destination, so a missing order is
      // reported before an unfinished transfer.
      if (!desistencia)
        for (notas->First(); !notas->Eof(); notas->Next())
          if (notas->FieldByName("FINALIZADA_TRANFERENCIA_PEDIDO")->AsInteger() != 1) {
            MessageDlg(kRestaram, mtWarning, {mbOK});
            return;
          }
    } else if (vQtdNfeSelecComLeitor == 1) {
      if (desistencia && vExigeRecepcaoFisicaDesistencia && Trim(edtRecepcaoFisica->Text()).empty()) {
        MessageDlg("ATENÇÃO! Para o motivo \"Desistência da Venda\" é obrigatório informar uma Recepção Física "
                   "encerrada e a mesma se encontra sem preenchimento! Por favor, verifique!",
                   mtWarning, {mbOK});
        // Focus has to be set before Abort, which leaves the method.
        if (edtRecepcaoFisica->CanFocus()) edtRecepcaoFisica->SetFocus();
        Abort();
      }
      if (!desistencia && Trim(edtPedidoDestino->Text()).empty()) {
        MessageDlg("ATENÇÃO! Para o motivo \"Novo Faturamento\" é obrigatório informar uma Pedido de Destino e o mesmo "
                   "se encontra sem preenchimento! Por favor, verifique!",
                   mtWarning, {mbOK});
        if (edtPedidoDestino->CanFocus()) edtPedidoDestino->SetFocus();
        Abort();
      }
      // The box is ticked by a transfer that finished, so an order that was typed but not
      // transferred, or transferred in part, stops here.
      if (!desistencia && !ckbRealizaTransferencia->Checked()) {
        MessageDlg(kRestaram, mtWarning, {mbOK});
        return;
      }
    }
  }
  entregar(true);
  // Must come before Close: FormClose calls desfazerTransferencias, which would otherwise undo the
  // transfers of a confirmed cancellation.
  vConfirma = true;
  Close();
}

void TF_eDocCancelamento::B_SairClick(TObject*) {
  // The manager is told that nothing was confirmed. vConfirma stays false, so Close then undoes
  // the transfers, with the filter already removed.
  entregar(false);
  Close();
}
