// The traceability step after a send: each load of the sent invoices whose customer asks for
// traceability hands its document to the traceability sending, and the log tells how it ended.
#include "U_eDoc_NFe.h"

#include "framework/C_Consultas.h"
#include "integrations/traceability/U_IntegracaoSafeTrace.h"

namespace {

// The loads of the selected invoices whose customer asks for traceability and whose outgoing note is issued.
constexpr const char* kRomaneioXMLSafeTrace = R"SQL(SELECT DISTINCT S.SEQUENCIAL_ROMANEIO
  FROM NORVA_MAT.NOTA_SAIDA S, NORVA_FIN.CLIENTE C
 WHERE S.ID_NOTA_FISCAL IN (SELECT NUMERO FROM NORVA.CLAUSULA_IN WHERE CHAVE = 1)
   AND C.CODIGO_CLIENTE = S.CODIGO_CLIENTE
   AND NVL(C.ATIVO_SAFE_TRACE, 0) = 1
   AND S.SITUACAO = 'I'
 ORDER BY S.SEQUENCIAL_ROMANEIO)SQL";

}  // namespace

void TeDoc_NFe::enviarXMLSafeTrace() {
  auto romaneios = framework::ConsultaAvulsa(kRomaneioXMLSafeTrace);
  romaneios->Open();
  TDataSet* aba = Vista->datasetAbaAtiva(Q_NFe);
  const double empresa = aba && aba->Active() ? aba->FieldByName("CODIGO_EMPRESA")->AsFloat() : 0;
  TRichEdit* log = Nucleo->RichProgresso();
  for (; !romaneios->Eof(); romaneios->Next()) {
    const std::string romaneio = romaneios->FieldByName("SEQUENCIAL_ROMANEIO")->AsString();
    ExibirLogSafeTrace(log, " ", clBlack);
    ExibirLogSafeTrace(log, "Iniciando o envio do XML da Safe Trace... Romaneio: " + romaneio, clBlack);
    try {
      std::string mensagem;
      IntegrarSafeTrace(mensagem, true, romaneios->FieldByName("SEQUENCIAL_ROMANEIO")->AsFloat(), empresa);
      ExibirLogSafeTrace(log, "Envio do XML Concluído!", clGreen);
    } catch (const std::exception& e) {
      // a setting missing or a send that failed ends this load with its line; the next one follows
      ExibirLogSafeTrace(log, e.what(), clRed);
    }
  }
}
