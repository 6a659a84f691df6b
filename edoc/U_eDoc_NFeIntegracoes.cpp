// The reclassification webhook a load's billing and its undo announce.
#include "U_eDoc_NFe.h"

#include "framework/C_Consultas.h"
#include "host/U_RotinasGlobais.h"
#include "integrations/webhooks/Webhooks.API.Reclassificacao.h"
#include "rtl/SysUtils.h"

// Counts the load's order items that carry an incoming current-account entry and have at least one
// lot row. EXISTS keeps an item with several lots counted once, and one such item is enough for
// true.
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
    // A load text that is no number becomes 0 and is looked up as such instead of raising. The
    // registered integration is asked for only when the load has reclassified items; lacking
    // either, the method returns without a log line.
    if (!romaneioPossuiReclassificacao(StrToFloatDef(SequencialRomaneio, 0)) ||
        !RecursoIntegracaoCadastrado("VendraliWebhooks", "Reclassificacao"))
      return;
    TReclassificacao* reclassificacao = TDataModule::Create<TReclassificacao>(nullptr);
    // The guard frees the module on each way out of the block, including the throw for a refused
    // reply.
    struct Libera {
      TReclassificacao* r;
      ~Libera() { r->Free(); }
    } libera{reclassificacao};
    reclassificacao->ExibeLog = [this](const std::string& texto, TColor cor) { Nucleo->exibirLog(texto, cor); };
    const std::string resposta = reclassificacao->Post_Reclassificacao(SequencialRomaneio, Operacao, "FAT", "N");
    // A reply other than exactly "OK" becomes an exception carrying that reply, which the catch
    // below wraps with the WebHooks prefix like a failure of the call itself.
    if (resposta != "OK") throw Exception(resposta);
  } catch (const std::exception& e) {
    throw Exception("Erro ao comunicar com o WebHooks \r" + std::string(e.what()));
  }
}
