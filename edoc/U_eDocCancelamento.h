#pragma once
// The cancellation dialog "Cancelamento": the justification of the cancellation and, for the notes
// of a load, the cancellation motive with its physical reception or destination order. Its answer
// goes to the manager through dadosCancelamento when it closes.
#include <string>

#include "framework/C_Form5.h"
#include "ui/StdCtrls.h"
#include "ui/cxGrid.h"

class TDataSet;
class TDataSource;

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
  TGroupBox* gbDocumentosLeitor;
  // The documents with reader items, one row per selected note (multi-document mode).
  TcxGrid* cxGrid2;
  TcxGridDBTableView* cxGrid2Level1NotasFat;
  TcxGridDBColumn* cxGrid2Level1NotasFatDocumento;
  TcxGridDBColumn* cxGrid2Level1NotasFatRecepcaoFisica;
  TcxGridDBColumn* cxGrid2Level1NotasFatPedidoDestino;
  TcxGridDBColumn* cxGrid2Level1NotasFatTransferenciaExpedicao;
  TcxGridDBColumn* cxGrid2Level1NotasFatbotaoTranferenciaExpedicao;
  TDataSource* dtsDocumentosComLeitor;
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
  bool vExigeRecepcaoFisicaDesistencia = false;
  bool vRecepcaoAutomatica = false;
  bool vVariosDocumentosComLeitor = false;
  int imprime = 0;

  // The reprint flag of the selection; the dialog does not use it.
  void validaReimpressao(const std::string& tipo);
  // Refuses a justification shorter than 15 characters.
  void validaJustificativa(const std::string& justificativa);
  // The reception typed (single mode) or of the current row must be a closed reception of the
  // note's outgoing note; otherwise the warning and abort.
  void ValidarRecepcaoFisica();
  // The destination against the origin and the previous destination; false (with the warning)
  // when it may not be taken.
  bool ValidaPedido(double vOrigem, double vDestino, double vOldDestino);
  // The destination typed (single mode) or of the current row, while its transfer is not done:
  // approved, on a load, not expedited, without composed or similar products; else abort.
  void ValidaPedidoDestino();

  void FormCreate(TObject* Sender) override;
  void FormShow(TObject* Sender) override;
  // Undoes the transfers done in the dialog unless it was confirmed; a failed undo keeps it open.
  virtual void FormClose(TObject* Sender, TCloseAction& Action);
  void B_SairClick(TObject* Sender) override;
  virtual void SpeedButton3Click(TObject* Sender);
  virtual void rdbDesistenciaVendaClick(TObject* Sender);
  virtual void rdbNovoFaturamentoClick(TObject* Sender);
  virtual void btnTranferenciaExpedicaoClick(TObject* Sender);
  virtual void edtRecepcaoFisicaExit(TObject* Sender);
  virtual void edtRecepcaoFisicaKeyDown(TObject* Sender, TKey& Key, TShiftState Shift);
  virtual void edtPedidoDestinoKeyDown(TObject* Sender, TKey& Key, TShiftState Shift);
  // The lookups: closed receptions of the note's goods, approved orders on a load without boxes.
  virtual void spBtnPesquisaRecepFisicaClick(TObject* Sender);
  virtual void spBtnPesquisaPedidoDestinoClick(TObject* Sender);
  virtual void cxGrid2Level1NotasFatRecepcaoFisicaPropertiesButtonClick(TObject* Sender);
  virtual void cxGrid2Level1NotasFatPedidoDestinoPropertiesButtonClick(TObject* Sender);
  virtual void edtPedidoDestinoExit(TObject* Sender);
  // Enter in the motive's editable column confirms the cell (a changed destination undoes the
  // transfer done for the earlier one first) and moves to the next row.
  virtual void cxGrid2Level1NotasFatEditKeyDown(TObject* Sender, TKey& Key, TShiftState Shift);
  // The row's "Transferência Expedição" button: the transfer of that note's order.
  virtual void cxGrid2Level1NotasFatbotaoTranferenciaExpedicaoPropertiesButtonClick(TObject* Sender);
  // While Desistência is chosen each move in the grid checks the row's reception.
  virtual void dtsDocumentosComLeitorDataChange(TObject* Sender, TField* Field);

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
  // Runs the transfer of the note's order to `destino`; true when no box was left behind.
  bool transferir(TDataSet* notas, double destino);
  bool desfazer(TDataSet* notas, double destino);
  // The chosen value of a lookup over the current note (Null when none was chosen).
  Variant pesquisarRecepcao();
  Variant pesquisarPedidoDestino();
  // The motive rules of several notes with reader items: the grid and its columns.
  void aplicarRegrasVariosDocumentos();
  void aplicarRegrasTransferencia();
  // The destination order's summary for the note's company: count, load expedited, boxes of the
  // load's other orders, boxes of this order.
  struct ResumoPedido {
    int total = 0, expedido = 0, expedidoPedido = 0, expedidoPedidoAtual = 0;
  };
  ResumoPedido resumoPedido(double pedido, double empresa) const;
  // Clears the destination that a check refused (the edit in single mode, the row's otherwise).
  void limparDestinoRecusado();
  // The selected notes' rows: destination and done transfer written in memory.
  void gravarLinha(TDataSet* notas, const char* campo, const Variant& valor);
  // The destination of each row whose transfer is done, by note, as it was transferred.
  std::vector<std::pair<double, double>> destinosTransferidos_;
  double notaAtual_ = -1;  // the grid's row at the last data change: a move is another note
  double destinoTransferido(double nota) const;
  void lembrarTransferencia(double nota, double destino);
};

extern TF_eDocCancelamento* F_eDocCancelamento;
