#pragma once
// The cancellation dialog "Cancelamento": the justification of the cancellation and, for the notes
// of a load, the cancellation motive with its physical reception or destination order. Its answer
// goes to the manager through dadosCancelamento when it closes.
#include <string>

#include "C_Form5.h"
#include "StdCtrls.h"

class TDataSet;

class TF_eDocCancelamento : public TF_Single_Form5 {
 public:
  explicit TF_eDocCancelamento(TComponent* AOwner);
  std::string ClassName() const override { return "TF_eDocCancelamento"; }

  TSpeedButton* SpeedButton3;  // "&OK"
  TPanel* pnlJustificativa;
  TMemo* MemoJustificativaCancelamento;
  TPanel* pnlMotivoCancelamento;
  TRadioButton* rdbDesistenciaVenda;
  TRadioButton* rdbNovoFaturamento;
  TPanel* pnlRecepcaoFisica;
  TEdit* edtRecepcaoFisica;
  TSpeedButton* spBtnPesquisaRecepFisica;
  TPanel* pnlPedidoDestino;
  TEdit* edtPedidoDestino;
  TSpeedButton* spBtnPesquisaPedidoDestino;
  TSpeedButton* btnTranferenciaExpedicao;
  TPanel* pnlDocumentosItensLeitor;
  TPanel* pnlRealizouTransferencia;
  TCheckBox* ckbRealizaTransferencia;

  std::string vMotivoCancelamento = "D";
  int vRecepcaoFisica = 0;
  int vPedidoDestino = 0;
  int vQtdNfeSelecComLeitor = 0;
  bool vExistePedidoItensLeitor = false;
  bool vConfirma = false;
  double oldPedido = 0;
  double newPedido = 0;
  bool vNotaFaturamento = false;
  bool vVariosDocumentosComLeitor = false;
  int imprime = 0;

  // The reprint flag of the selection; the dialog does not use it.
  void validaReimpressao(const std::string& tipo);
  // Refuses a justification shorter than 15 characters.
  void validaJustificativa(const std::string& justificativa);

  void FormCreate(TObject* Sender) override;
  void FormShow(TObject* Sender) override;
  // Undoes the transfers done in the dialog unless it was confirmed; a failed undo keeps it open.
  virtual void FormClose(TObject* Sender, TCloseAction& Action);
  void B_SairClick(TObject* Sender) override;
  virtual void SpeedButton3Click(TObject* Sender);
  virtual void rdbDesistenciaVendaClick(TObject* Sender);
  virtual void rdbNovoFaturamentoClick(TObject* Sender);
  virtual void btnTranferenciaExpedicaoClick(TObject* Sender);

 private:
  // The motive rules: which edits and lookups the chosen motive opens.
  void aplicarRegrasMotivo();
  void entregar(bool confirmado);
  // The manager's selected invoices, whose current row is the note being cancelled; null when the
  // manager has none.
  TDataSet* notasSelecionadas() const;
  // The order of the selection's current note: its own column, else its outgoing note's.
  double pedidoDaNota(TDataSet* notas) const;
  // Moves the boxes of a finished transfer back to the note's order; false when that failed.
  bool desfazerTransferencias();
};

extern TF_eDocCancelamento* F_eDocCancelamento;
