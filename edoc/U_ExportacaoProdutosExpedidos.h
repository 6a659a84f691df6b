#pragma once
// "Exportação de Produtos Expedidos": the expedited boxes of an origin order and of a destination
// order side by side, moved between them box by box or all at once. Either order may live in this
// database or in the master database reached through the link @MASTER; a move between the two
// copies the box across and deletes it on the other side. Each transfer is recorded in
// NORVA_VEN.CONTROLE_ETIQUETA, and the cancellation dialog can undo one without showing the screen.
#include <functional>
#include <string>

#include "framework/C_Form.h"
#include "db/DBTables.h"
#include "framework/NumEdit.h"
#include "ui/StdCtrls.h"
#include "ui/cxGrid.h"

class TF_ExportacaoProdutosExpedidos : public TF_Single_Form {
 public:
  explicit TF_ExportacaoProdutosExpedidos(TComponent* AOwner);
  std::string ClassName() const override { return "TF_ExportacaoProdutosExpedidos"; }

  TGroupBox* gbOrigem;
  TNumEdit* nedtPedOrigem;
  TSpeedButton* btnPsqPedOrigem;
  TLabel* lblPedidoOrigem;
  TEdit* Edt_ItemOrigem;
  TSpeedButton* b_item_origem;
  TLabel* lb_ItemOrigem;
  TcxGrid* cxGridOrigem;
  TcxGridDBTableView* cxGridOrigemDBTV;

  TGroupBox* gbDestino;
  TNumEdit* nedtPedDestino;
  TSpeedButton* btnPsqPedDestino;
  TLabel* lblPedidoDestino;
  TEdit* Edt_ItemDestino;
  TSpeedButton* b_item_destino;
  TLabel* Lb_ItemDestino;
  TcxGrid* cxGridDestino;
  TcxGridDBTableView* cxGridDestinoDBTV;

  TPanel* pnlOrigem;
  TPanel* pnlDestino;
  TPanel* pnlMeio;
  TSpeedButton* b_Insere;         // ">"
  TSpeedButton* b_InsereTodos;    // ">>"
  TSpeedButton* b_Retorna;        // "<"
  TSpeedButton* b_RetornaTodos;   // "<<"

  TQuery* Q_Origem;
  TQuery* Q_Destino;
  TDataSource* DS_Origem;
  TDataSource* DS_Destino;
  TQuery* Q_Item_Pedido_Destino;
  TQuery* Q_Pedido;
  TQuery* Q_Item;
  TQuery* Q_Controle;

  double pedidoOrigemAntigo = 0;
  double pedidoDestinoAntigo = 0;
  double nSeqItemPedidoOrigem = 0;
  double nSeqItemPedidoDestino = 0;
  int nTodos = 0;  // 0 the selected boxes, 1 all from origin to destination, 2 all from destination to origin
  std::string link_PedidoOrigem;   // "LOCAL", "REMOTO" or empty
  std::string link_PedidoDestino;
  bool vSimilarComposicao = true;  // the origin has composed or similar products: moved item by item
  bool vDesfazerTransferenciaPedido = false;
  bool executandoCancelamentoNFe = false;
  bool vFinalizadaTransferencia = false;  // the origin order has no box left

  // Opens the screen for a cancellation (both orders fixed); the caller reads vFinalizadaTransferencia.
  void SetarPedidoOrigemDestino(double AOrigem, double ADestino);
  // Moves every box of the destination back to the origin without showing the screen; true when
  // done or not needed.
  bool DesfazerTransferenciaPedidoOrigemDestino(double AOrigem, double ADestino);

  void FormCreate(TObject* Sender) override;
  void FormShow(TObject* Sender) override;
  virtual void FormClose(TObject* Sender, TCloseAction& Action);
  virtual void nedtPedOrigemExit(TObject* Sender);
  virtual void nedtPedDestinoExit(TObject* Sender);
  virtual void Edt_ItemOrigemExit(TObject* Sender);
  virtual void Edt_ItemDestinoExit(TObject* Sender);
  virtual void btnPsqPedOrigemClick(TObject* Sender);
  virtual void btnPsqPedDestinoClick(TObject* Sender);
  virtual void b_item_origemClick(TObject* Sender);
  virtual void b_item_destinoClick(TObject* Sender);
  virtual void b_InsereClick(TObject* Sender);
  virtual void b_InsereTodosClick(TObject* Sender);
  virtual void b_RetornaClick(TObject* Sender);
  virtual void b_RetornaTodosClick(TObject* Sender);

 private:
  struct Lado;
  Lado origem();
  Lado destino();
  void sairPedido(const Lado& lado);
  void sairItem(const Lado& lado);
  void pesquisarPedido(const Lado& lado);
  void pesquisarItem(const Lado& lado);
  // Loads a side's list from the local or the @MASTER template for an order and a product code.
  void abrirLista(TQuery* lista, const std::string& link, double pedido, const std::string& codigoProduto);
  void reabrirLista(TQuery* lista);
  void atualizarBotoes();
  bool origemComComposto(const std::string& link);
  bool origemComSimilar(const std::string& link);
  // ">" / "<" (the selected boxes) and ">>" / "<<" (all of them), from the origin or back to it.
  void moverCaixas(bool daOrigem, bool todas);
  void transferir(TcxGridDBTableView* grade, TQuery* fonte, double pedidoFonte, double pedidoAlvo,
                  double itemAlvo, const std::string& linkFonte, const std::string& linkAlvo, int todos);
  void moverCaixa(const std::string& linkFonte, const std::string& linkAlvo, double itemAlvo, double idLote);
  void atualizarItens(const std::string& linkFonte, const std::string& linkAlvo);
  void registrarTransferencia(double numeroCaixa, double pedidoFonte, double pedidoAlvo);
  bool confirmar(const std::string& texto);
};

extern TF_ExportacaoProdutosExpedidos* F_ExportacaoProdutosExpedidos;

// Creates the screen owned by `dono` as F_ExportacaoProdutosExpedidos, runs one operation on it and
// releases it, also after a failure.
void NaTelaDeTransferencia(TComponent* dono, const std::function<void(TF_ExportacaoProdutosExpedidos&)>& operacao);
