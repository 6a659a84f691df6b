// The calls the NF-e send makes into the card payments, trip monitoring,
// traceability, the carrier's e-mail and the expedition files around a batch. None of those services is part of this version: each call does
// nothing while its feature is off in the company's commercial parameters, and refuses when it
// is on, so that no batch is sent as if the service had run. The reclassification webhook is the
// one call made here.
#include "U_eDoc_NFe.h"

#include "framework/C_Consultas.h"
#include "host/U_RotinasGlobais.h"
#include "integrations/webhooks/Webhooks.API.Reclassificacao.h"
#include "rtl/SysUtils.h"

void TeDoc_NFe::integracaoIndisponivel(const std::string& coluna, const std::string& operacao) {
  if (parametroVendasAtivo(coluna)) throw Exception(operacao + ": not available in this version");
}

void TeDoc_NFe::consultarPagamentosCartao(TQuery*) {
  integracaoIndisponivel("UTILIZA_PAGAMENTO_CARTAO", "consultarPagamentosCartao");
}

void TeDoc_NFe::capturarPagamentosCartao(TQuery*) {
  integracaoIndisponivel("UTILIZA_PAGAMENTO_CARTAO", "capturarPagamentosCartao");
}

void TeDoc_NFe::enviarXMLMonitoramentoRomaneios(TQuery*) {
  integracaoIndisponivel("UTILIZA_MONITORAMENTO_VIAGEM", "enviarXMLMonitoramentoRomaneios");
}

void TeDoc_NFe::enviarXMLSafeTraceRomaneios(TQuery*) {
  integracaoIndisponivel("INTEGRA_SAFE_TRACE", "enviarXMLSafeTraceRomaneios");
}

void TeDoc_NFe::enviarMonitoramentoViagemRomaneios(TQuery*) {
  integracaoIndisponivel("UTILIZA_MONITORAMENTO_VIAGEM", "enviarMonitoramentoViagemRomaneios");
}

void TeDoc_NFe::EnviarEmailTransportadora(TQuery*) {
  integracaoIndisponivel("ENVIA_EMAIL_TRANSPORTADORA", "EnviarEmailTransportadora");
}

void TeDoc_NFe::enviarArquivosExpedicao(TQuery*) {
  integracaoIndisponivel("ENVIA_ARQUIVO_EXPEDICAO", "enviarArquivosExpedicao");
}

bool TeDoc_NFe::romaneioPossuiReclassificacao(double SequencialRomaneio) {
  auto q = framework::ConsultaAvulsa(
      "SELECT COUNT(*) QTDE FROM NORVA_VEN.PEDIDO PE, NORVA_VEN.ITEM_PEDIDO IP "
      "WHERE PE.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO AND IP.SEQUENCIAL_PEDIDO = PE.SEQUENCIAL_PEDIDO "
      "AND IP.SEQ_CONTA_CORRENTE_ENTRADA IS NOT NULL "
      "AND EXISTS (SELECT 1 FROM NORVA_VEN.ITEM_PEDIDO_LOTE L WHERE L.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO)");
  q->ParamByName("SEQUENCIAL_ROMANEIO")->SetAsFloat(SequencialRomaneio);
  q->Open();
  return q->FieldByName("QTDE")->AsInteger() > 0;
}

void TeDoc_NFe::enviarReclassificacao(const std::string& SequencialRomaneio, const std::string& Operacao) {
  try {
    if (!romaneioPossuiReclassificacao(StrToFloatDef(SequencialRomaneio, 0)) ||
        !RecursoIntegracaoCadastrado("VendraliWebhooks", "Reclassificacao"))
      return;
    TReclassificacao* reclassificacao = TDataModule::Create<TReclassificacao>(nullptr);
    struct Libera {
      TReclassificacao* r;
      ~Libera() { r->Free(); }
    } libera{reclassificacao};
    reclassificacao->ExibeLog = [this](const std::string& texto, TColor cor) { Nucleo->exibirLog(texto, cor); };
    const std::string resposta = reclassificacao->Post_Reclassificacao(SequencialRomaneio, Operacao, "FAT", "N");
    if (resposta != "OK") throw Exception(resposta);
  } catch (const std::exception& e) {
    throw Exception("Erro ao comunicar com o WebHooks \r" + std::string(e.what()));
  }
}

void TeDoc_NFe::cancelarIntegracaoViagem() {
  integracaoIndisponivel("UTILIZA_MONITORAMENTO_VIAGEM", "cancelarIntegracaoViagem");
}
