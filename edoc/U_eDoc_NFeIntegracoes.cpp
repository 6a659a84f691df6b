// The calls the NF-e send makes into the financial documents, card payments, trip monitoring,
// traceability, the carrier's e-mail and the expedition files around a batch. None of those services is part of this version: each call does
// nothing while its feature is off in the company's commercial parameters, and refuses when it
// is on, so that no batch is sent as if the service had run.
#include "U_eDoc.h"

void TF_eDoc::integracaoIndisponivel(const std::string& coluna, const std::string& operacao) {
  if (parametroVendasAtivo(coluna)) throw Exception(operacao + ": not available in this version");
}

void TF_eDoc::validarPreAutorizacoesSupplierPay(TQuery*) {
  integracaoIndisponivel("UTILIZA_SUPPLIER_PAY", "validarPreAutorizacoesSupplierPay");
}

void TF_eDoc::enviarFaturamentoSupplierPay(TQuery*) {
  integracaoIndisponivel("UTILIZA_SUPPLIER_PAY", "enviarFaturamentoSupplierPay");
}

void TF_eDoc::solicitarBoletosSupplierPay(TQuery*) {
  integracaoIndisponivel("UTILIZA_SUPPLIER_PAY", "solicitarBoletosSupplierPay");
}

void TF_eDoc::consultarPagamentosCartao(TQuery*) {
  integracaoIndisponivel("UTILIZA_PAGAMENTO_CARTAO", "consultarPagamentosCartao");
}

void TF_eDoc::capturarPagamentosCartao(TQuery*) {
  integracaoIndisponivel("UTILIZA_PAGAMENTO_CARTAO", "capturarPagamentosCartao");
}

void TF_eDoc::gerarBoletosNotasEnviadas(TQuery*) {
  integracaoIndisponivel("GERA_BOLETO_ENVIO_NFE", "gerarBoletosNotasEnviadas");
}

void TF_eDoc::enviarXMLMonitoramentoRomaneios(TQuery*) {
  integracaoIndisponivel("UTILIZA_MONITORAMENTO_VIAGEM", "enviarXMLMonitoramentoRomaneios");
}

void TF_eDoc::enviarXMLSafeTraceRomaneios(TQuery*) {
  integracaoIndisponivel("INTEGRA_SAFE_TRACE", "enviarXMLSafeTraceRomaneios");
}

void TF_eDoc::enviarMonitoramentoViagemRomaneios(TQuery*) {
  integracaoIndisponivel("UTILIZA_MONITORAMENTO_VIAGEM", "enviarMonitoramentoViagemRomaneios");
}

void TF_eDoc::EnviarEmailTransportadora(TQuery*) {
  integracaoIndisponivel("ENVIA_EMAIL_TRANSPORTADORA", "EnviarEmailTransportadora");
}

void TF_eDoc::enviarArquivosExpedicao(TQuery*) {
  integracaoIndisponivel("ENVIA_ARQUIVO_EXPEDICAO", "enviarArquivosExpedicao");
}
