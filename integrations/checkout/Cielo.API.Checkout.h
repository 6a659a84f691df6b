#pragma once
// TCieloCheckout: the client of the Cielo Checkout payment links for sales orders paid by card.
// For one order it creates, updates, consults and excludes the payment link, consults the payment
// made through it (by link or by checkout order number), and captures or cancels the card
// transaction; each answer lands on the order and in its card-transaction history. Every operation
// runs on a checkout connection of its own, with a bearer token renewed when it has expired, and
// answers "OK" or the text of its failure: none raises.
#include <string>

#include "VendraliCheckout.API.Conn.h"
#include "db/FDQuery.h"
#include "ui/Forms.h"

class TCieloCheckout : public TDataModule {
 public:
  explicit TCieloCheckout(TComponent* AOwner);
  std::string ClassName() const override { return "TCieloCheckout"; }

  // Bound to the connection of the running operation.
  TFDQuery* TDadosAPI;
  TFDQuery* TPedido;

  std::string CriarLinkPagamento(const std::string& AIdPedido, std::string& AJsonRetorno);
  std::string AtualizarLinkPagamento(const std::string& AIdPedido, std::string& AJsonRetorno);
  std::string ConsultarLinkPagamento(const std::string& AIdPedido, std::string& AJsonRetorno);
  std::string ExcluirLinkPagamento(const std::string& AIdPedido, std::string& AJsonRetorno);
  std::string ConsultarPagamentoIDLink(const std::string& AIdPedido, std::string& AJsonRetorno);
  std::string ConsultarPagamentoCheckoutOrderNumber(const std::string& AIdPedido, std::string& AJsonRetorno);
  std::string CapturarTransacao(const std::string& AIdPedido, std::string& AJsonRetorno);
  std::string CancelarTransacao(const std::string& AIdPedido, std::string& AJsonRetorno);

  // The number of a payment status word (letter case ignored): 1 pending .. 8 chargeback, 0 other.
  static int RetornaStatusPagamento(const std::string& AStatus);
  // The first member named `value` (trimmed, letter case ignored), depth first into objects and the
  // first element of arrays, as text; empty when none or `json` is not an object.
  static std::string getCamposJsonString(const std::string& json, const std::string& value);

  // Renews the API's token when it has expired, on `conexao`; "Falha ao gerar novo token." when
  // it cannot. Only a renewed token moves the stored validity.
  void ValidarTokenCheckout(TVendraliCheckoutConn& conexao, const std::string& AIdAPI);
  // The link still in its validity: its newest validity among the link rows (else the delivery
  // date) is not before the server's clock.
  bool VerificarVigenciaLink(TVendraliCheckoutConn& conexao, double ASequencialPedido);

 private:
  struct Operacao;
  std::string Executar(const std::string& AIdPedido, std::string& AJsonRetorno, const Operacao& op);
  void GerarTokenCheckout(const std::string& AIdAPI, std::string& token, TDateTime& validade);
  void AtualizarPercentualPreAutorizacao(TVendraliCheckoutConn& conexao, double ASequencialPedido);
  void GravarLinkPagamento(TVendraliCheckoutConn& conexao, const std::string& ALetra, const std::string& AResposta);
  void GravarPagamentoLink(TVendraliCheckoutConn& conexao, const std::string& AResposta);
  void GravarPagamentoPedido(TVendraliCheckoutConn& conexao, const std::string& AResposta);
  void GravarTransacaoCartao(TVendraliCheckoutConn& conexao, const std::string& ALetra, const std::string& AResposta);
  double pedido_ = 0;
};
