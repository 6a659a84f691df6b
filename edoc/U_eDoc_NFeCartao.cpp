// The card payments around a load's send: before it, each card order's payment is consulted and an
// invoice whose pre-authorisation has expired, is not accepted or covers less than the invoice is
// held in processing and left out of the batch; after it (and after a resolve), each card order's
// transaction is captured, an invoice whose capture fails held the same way.
#include "U_eDoc_NFe.h"

#include "framework/C_Consultas.h"
#include "host/U_RotinasGlobais.h"
#include "integrations/checkout/Cielo.API.Checkout.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"

namespace {

// The selected invoices of card orders paid through the checkout, in situation :SITUACAO; for a
// capture (:CAPTURA 1) only the orders the card history does not show captured.
constexpr const char* kVendasCartao = R"SQL(SELECT DISTINCT N.ID_NOTA_FISCAL, N.ESPECIE || ' ' || N.NUMERO_DOCUMENTO DOCUMENTO,
       S.SEQUENCIAL_PEDIDO, EC.TIPO_INTEGRACAO_API, N.VALOR_TOTAL
  FROM NORVA_NFE.NOTA_FISCAL N, NORVA_MAT.NOTA_SAIDA S, NORVA_VEN.PEDIDO P, NORVA_FIN.ESPECIE_COBRANCA EC
 WHERE N.ID_NOTA_FISCAL IN (SELECT NUMERO FROM NORVA.CLAUSULA_IN WHERE CHAVE = 1)
   AND N.SITUACAO = :SITUACAO
   AND S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL
   AND P.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO
   AND EC.ID_ESPECIE_COBRANCA = P.ID_ESPECIE_COBRANCA
   AND EC.TIPO = 'CT' AND EC.TIPO_INTEGRACAO_API = 1
   AND (:CAPTURA = 0 OR NOT EXISTS (SELECT 1 FROM NORVA_VEN.HISTORICO_TRANSACAO_CARTAO H
                                     WHERE H.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO AND H.OPERACAO = 'V'))
 ORDER BY N.ID_NOTA_FISCAL)SQL";

// The payments found by order number, newest first.
constexpr const char* kHistoricoCartao = R"SQL(SELECT H.VIGENCIA_AUTORIZACAO, H.VALOR, H.STATUS,
       DECODE(H.STATUS, 1, 'Pendente', 2, 'Pago', 3, 'Negado', 4, 'Expirado', 5, 'Cancelado', 6, 'Não Finalizado',
              7, 'Autorizado', 'Chargeback') DESCRICAO_STATUS,
       H.LINK_PREAUTORIZACAO, H.MOTIVO, H.BANDEIRA, H.CODIGO_AUTORIZACAO, H.DATA_EVENTO
  FROM NORVA_VEN.HISTORICO_TRANSACAO_CARTAO H
 WHERE H.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO AND H.OPERACAO = 'F'
 ORDER BY H.DATA DESC, H.ID_HISTORICO_TRANSACAO_CARTAO DESC)SQL";

std::unique_ptr<TQuery> VendasCartao(const char* situacao, bool captura) {
  auto q = framework::ConsultaAvulsa(kVendasCartao);
  q->ParamByName("SITUACAO")->SetAsString(situacao);
  q->ParamByName("CAPTURA")->SetAsInteger(captura ? 1 : 0);
  q->Open();
  return q;
}

struct LiberaCheckout {
  TCieloCheckout* c;
  ~LiberaCheckout() { c->Free(); }
};

}  // namespace

void TeDoc_NFe::consultarPagamentosCartao(TQuery* query) {
  // the invoices being sent are in typing
  auto vendas = VendasCartao("D", false);
  if (vendas->IsEmpty()) return;
  TCieloCheckout* checkout = TDataModule::Create<TCieloCheckout>(nullptr);
  LiberaCheckout libera{checkout};
  auto historico = framework::ConsultaAvulsa(kHistoricoCartao);
  std::vector<double> retidas;
  for (; !vendas->Eof(); vendas->Next()) {
    const double id = vendas->FieldByName("ID_NOTA_FISCAL")->AsFloat();
    const std::string pedido = vendas->FieldByName("SEQUENCIAL_PEDIDO")->AsString();
    auto retem = [&](const std::string& linha) {
      setarSituacaoNFeProcessamento(id);
      retidas.push_back(id);
      Nucleo->exibirLog(linha, clRed);
    };
    try {
      Nucleo->exibirLog("Integração Vendas Cartão - Consultando Pagamento ..." + vendas->FieldByName("DOCUMENTO")->AsString(),
                        clBlack);
      std::string resposta;
      const std::string resultado = checkout->ConsultarPagamentoCheckoutOrderNumber(pedido, resposta);
      if (resultado != "OK") throw Exception(resultado);
      historico->Close();
      historico->ParamByName("SEQUENCIAL_PEDIDO")->SetAsString(pedido);
      historico->Open();
      TField* vigencia = historico->FieldByName("VIGENCIA_AUTORIZACAO");
      const int status = historico->FieldByName("STATUS")->AsInteger();
      const double total = vendas->FieldByName("VALOR_TOTAL")->AsFloat();
      const double autorizado = historico->FieldByName("VALOR")->AsFloat();
      if (historico->IsEmpty() || vigencia->IsNull() || CompareDateTime(RetornaDataServidor(), vigencia->AsDateTime()) > 0)
        retem("A Pré Autorização do Cartão de Crédito do Pedido " + pedido + " expirou!");
      else if (status != 2 && status != 7)
        retem("A Pré Autorização do Cartão de Crédito do Pedido " + pedido + " está com status (" +
              historico->FieldByName("DESCRICAO_STATUS")->AsString() + ")");
      else if (total > autorizado)
        retem("O Valor da Nota Fiscal (" + FormatFloat("#,##0.00", total) +
              ") ultrapassa o valor Pré Autorizado no Cartão de Crédito (" + FormatFloat("#,##0.00", autorizado) + ")");
    } catch (const std::exception& e) {
      retem(TraduzMensagem(e.what()));
    }
  }
  if (retidas.empty()) return;
  // a held invoice stays out of the batch
  for (double id : retidas) {
    auto tira = framework::ConsultaAvulsa("DELETE FROM NORVA.CLAUSULA_IN WHERE CHAVE = 1 AND NUMERO = :ID");
    tira->ParamByName("ID")->SetAsFloat(id);
    tira->ExecSQL();
  }
  query->Close();
  query->Open();
}

void TeDoc_NFe::capturarPagamentosCartao(TQuery*) {
  auto vendas = VendasCartao("A", true);
  if (vendas->IsEmpty()) return;
  TCieloCheckout* checkout = TDataModule::Create<TCieloCheckout>(nullptr);
  LiberaCheckout libera{checkout};
  for (; !vendas->Eof(); vendas->Next()) {
    try {
      Nucleo->exibirLog(
          "Integração Vendas Cartão - Atualizando valor da transação ..." + vendas->FieldByName("DOCUMENTO")->AsString(),
          clBlack);
      std::string resposta;
      const std::string resultado =
          checkout->CapturarTransacao(vendas->FieldByName("SEQUENCIAL_PEDIDO")->AsString(), resposta);
      if (resultado != "OK") throw Exception(resultado);
      Nucleo->exibirLog("Integração Vendas Cartão - Transação OK", clGreen);
    } catch (const std::exception& e) {
      setarSituacaoNFeProcessamento(vendas->FieldByName("ID_NOTA_FISCAL")->AsFloat());
      Nucleo->exibirLog(TraduzMensagem(e.what()), clRed);
    }
  }
}
