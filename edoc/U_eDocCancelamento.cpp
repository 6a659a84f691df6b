#include "U_eDocCancelamento.h"

#include "C_Componentes.h"
#include "Dialogs.h"
#include "U_ExportacaoProdutosExpedidos.h"
#include "U_RotinasGlobais.h"
#include "U_eDoc.h"

using framework::Cria;
using framework::CriaBotao;

TF_eDocCancelamento* F_eDocCancelamento = nullptr;

namespace {

TPanel* Painel(TF_eDocCancelamento* f, const std::string& nome, int altura) {
  auto* p = Cria<TPanel>(f, nome, f);
  p->SetAlign(alTop);
  p->SetHeight(altura);
  p->SetBevelOuter(bvNone);
  return p;
}

TLabel* Rotulo(TF_eDocCancelamento* f, TWinControl* pai, const std::string& nome, const std::string& texto) {
  auto* l = Cria<TLabel>(f, nome, pai);
  l->SetCaption(texto);
  l->SetBounds(8, 6, 120, 13);
  return l;
}

int Numero(const std::string& texto) {
  try {
    return Trim(texto).empty() ? 0 : std::stoi(Trim(texto));
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace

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

  pnlDocumentosItensLeitor = Painel(this, "pnlDocumentosItensLeitor", 80);
  auto* grupo = Cria<TGroupBox>(this, "gbDocumentosLeitor", pnlDocumentosItensLeitor);
  grupo->SetCaption(" Documentos com Leitor ");
  grupo->SetAlign(alClient);

  pnlRealizouTransferencia = Painel(this, "pnlRealizouTransferencia", 28);
  ckbRealizaTransferencia = Cria<TCheckBox>(this, "ckbRealizaTransferencia", pnlRealizouTransferencia);
  ckbRealizaTransferencia->SetCaption("Realizou Transferência dos Produtos Expedidos");
  ckbRealizaTransferencia->SetBounds(8, 4, 300, 17);
  ckbRealizaTransferencia->SetEnabled(false);

  SpeedButton3->OnClick = [this](TObject* s) { SpeedButton3Click(s); };
  rdbDesistenciaVenda->OnClick = [this](TObject* s) { rdbDesistenciaVendaClick(s); };
  rdbNovoFaturamento->OnClick = [this](TObject* s) { rdbNovoFaturamentoClick(s); };
  btnTranferenciaExpedicao->OnClick = [this](TObject* s) { btnTranferenciaExpedicaoClick(s); };
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
}

void TF_eDocCancelamento::FormCreate(TObject* Sender) {
  TF_Single_Form5::FormCreate(Sender);
  vConfirma = false;
}

void TF_eDocCancelamento::FormShow(TObject* Sender) {
  TF_Single_Form5::FormShow(Sender);
  oldPedido = 0;
  newPedido = 0;
  edtRecepcaoFisica->SetText("");
  edtPedidoDestino->SetText("");
  ckbRealizaTransferencia->SetChecked(false);
  // Notes of a load's billing bring their reader items with the invoices' selection; manifests
  // and documents of no load show the justification alone.
  vNotaFaturamento = F_eDoc && F_eDoc->TabSheetRomaneio->TabVisible() && F_eDoc->TabSheetRomaneio->Showing();
  vExistePedidoItensLeitor = false;
  vQtdNfeSelecComLeitor = 0;
  vVariosDocumentosComLeitor = false;
  for (TPanel* p : {pnlMotivoCancelamento, pnlRecepcaoFisica, pnlPedidoDestino, pnlDocumentosItensLeitor,
                    pnlRealizouTransferencia})
    p->SetVisible(false);
  aplicarRegrasMotivo();
}

void TF_eDocCancelamento::aplicarRegrasMotivo() {
  for (TControl* c : {static_cast<TControl*>(edtRecepcaoFisica), static_cast<TControl*>(edtPedidoDestino),
                      static_cast<TControl*>(spBtnPesquisaRecepFisica), static_cast<TControl*>(spBtnPesquisaPedidoDestino)})
    c->SetEnabled(false);
  if (!vNotaFaturamento || !vExistePedidoItensLeitor || vQtdNfeSelecComLeitor != 1) return;
  if (rdbDesistenciaVenda->Checked()) {
    edtPedidoDestino->SetText("");
    ckbRealizaTransferencia->SetChecked(false);
    pnlRecepcaoFisica->SetVisible(true);
    edtRecepcaoFisica->SetEnabled(true);
    spBtnPesquisaRecepFisica->SetEnabled(true);
  } else {
    edtRecepcaoFisica->SetText("");
    edtPedidoDestino->SetEnabled(true);
    spBtnPesquisaPedidoDestino->SetEnabled(true);
  }
  const bool transferencia = !pnlDocumentosItensLeitor->Visible() && rdbNovoFaturamento->Checked();
  btnTranferenciaExpedicao->SetVisible(transferencia);
  pnlRealizouTransferencia->SetVisible(transferencia);
}

void TF_eDocCancelamento::rdbDesistenciaVendaClick(TObject*) {
  if (!desfazerTransferencias()) {
    rdbNovoFaturamento->SetChecked(true);
    Abort();
  }
  aplicarRegrasMotivo();
}

void TF_eDocCancelamento::rdbNovoFaturamentoClick(TObject*) { aplicarRegrasMotivo(); }

TDataSet* TF_eDocCancelamento::notasSelecionadas() const { return F_eDoc ? F_eDoc->Q_NFeSelecionada : nullptr; }

double TF_eDocCancelamento::pedidoDaNota(TDataSet* notas) const {
  if (TField* pedido = notas->FindField("SEQUENCIAL_PEDIDO")) return pedido->AsFloat();
  auto q = TF_eDoc::ConsultaAvulsa("SELECT SEQUENCIAL_PEDIDO FROM NORVA_MAT.NOTA_SAIDA WHERE ID_NOTA_FISCAL = :id");
  q->ParamByName("id")->SetValue(notas->FieldByName("ID_NOTA_FISCAL")->Value());
  q->Open();
  return q->IsEmpty() ? 0 : q->Fields(0)->AsFloat();
}

void TF_eDocCancelamento::btnTranferenciaExpedicaoClick(TObject*) {
  const int destino = Numero(edtPedidoDestino->Text());
  TDataSet* notas = notasSelecionadas();
  if (destino <= 0 || !notas || !notas->Active()) return;
  const double origem = pedidoDaNota(notas);
  bool finalizada = false;
  NaTelaDeTransferencia(this, [&](TF_ExportacaoProdutosExpedidos& tela) {
    tela.SetarPedidoOrigemDestino(origem, destino);
    finalizada = tela.vFinalizadaTransferencia;
  });
  ckbRealizaTransferencia->SetChecked(finalizada);
  oldPedido = destino;
  if (finalizada)
    MessageDlg("Transferência Concluída", mtInformation, {mbOK});
  else
    MessageDlg("Não é possível prosseguir com o Cancelamento porque restaram itens da expedição pra serem "
               "transferidos para o Pedido de Destino! Por favor, clique novamente em \"Transferência Expedição\"",
               mtWarning, {mbOK});
}

bool TF_eDocCancelamento::desfazerTransferencias() {
  TDataSet* notas = notasSelecionadas();
  if (!vNotaFaturamento || vConfirma || !notas || !notas->Active()) return true;
  const int destino = Numero(edtPedidoDestino->Text());
  if (!edtPedidoDestino->CanFocus() || destino <= 0) return true;
  const double origem = pedidoDaNota(notas);
  bool desfeita = false;
  NaTelaDeTransferencia(this, [&](TF_ExportacaoProdutosExpedidos& tela) {
    desfeita = tela.DesfazerTransferenciaPedidoOrigemDestino(origem, destino);
  });
  return desfeita;
}

void TF_eDocCancelamento::FormClose(TObject*, TCloseAction& Action) {
  if (!desfazerTransferencias()) Action = caNone;
}

void TF_eDocCancelamento::validaReimpressao(const std::string&) {}

void TF_eDocCancelamento::validaJustificativa(const std::string& justificativa) {
  if (Length(justificativa) < 15) {
    MessageDlg("A justificativa deve conter mais de 15 caracteres!", mtError, {mbOK});
    Abort();
  }
}

void TF_eDocCancelamento::entregar(bool confirmado) {
  const bool desistencia = rdbDesistenciaVenda->Checked();
  vMotivoCancelamento.assign(1, desistencia ? 'D' : 'N');
  vRecepcaoFisica = desistencia ? Numero(edtRecepcaoFisica->Text()) : 0;
  vPedidoDestino = desistencia ? 0 : Numero(edtPedidoDestino->Text());
  imprime = 0;
  if (F_eDoc)
    F_eDoc->dadosCancelamento(MemoJustificativaCancelamento->Text(), vMotivoCancelamento, imprime,
                              confirmado ? vRecepcaoFisica : 0, confirmado ? vPedidoDestino : 0, confirmado);
}

void TF_eDocCancelamento::SpeedButton3Click(TObject*) {
  validaJustificativa(MemoJustificativaCancelamento->Text());
  if (vNotaFaturamento && pnlMotivoCancelamento->Visible() && !rdbDesistenciaVenda->Checked() &&
      !rdbNovoFaturamento->Checked()) {
    MessageDlg("ATENÇÃO! Informe o Motivo do Cancelamento. Por favor verifique!", mtWarning, {mbOK});
    Abort();
  }
  entregar(true);
  vConfirma = true;
  Close();
}

void TF_eDocCancelamento::B_SairClick(TObject*) {
  entregar(false);
  Close();
}
