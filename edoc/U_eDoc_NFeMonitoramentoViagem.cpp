// The trip-monitoring send after an NF-e send: each load of the sent invoices whose company
// monitors its trips through a REST layout, with no invoice left to authorise and not yet sent, is
// handed to the trip-monitoring screen, created hidden, and its result is logged.
#include "U_eDoc_NFe.h"

#include "framework/C_Consultas.h"
#include "integrations/monitoring/U_IntegracaoMonitoramentoViagens.h"
#include "rtl/SysUtils.h"

namespace {

// The loads of the invoices under key 1; an invoice not yet authorised keeps its load pending.
constexpr const char* kRomaneioEnvioMonitoramentoViagem = R"SQL(SELECT DISTINCT R.SEQUENCIAL_ROMANEIO,
       CASE WHEN NVL(PA.UTILIZA_MONITORAMENTO_VIAGEM, 0) = 1 AND PA.LAYOUT_INTEGRACAO IN ('P', 'T', 'X') THEN 1 ELSE 0 END
         UTILIZA_MONITORAMENTO_VIAGEM,
       (SELECT COUNT(*) FROM NORVA_MAT.NOTA_SAIDA X, NORVA_NFE.NOTA_FISCAL N
         WHERE X.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO AND N.ID_NOTA_FISCAL = X.ID_NOTA_FISCAL
           AND NVL(N.SITUACAO, 'D') <> 'A') POSSUI_NOTA_PENDENTES,
       NVL(R.STATUS_MONITORAMENTO, 'P') STATUS_MONITORAMENTO
  FROM NORVA_MAT.NOTA_SAIDA S, NORVA_VEN.ROMANEIO R, NORVA_VEN.PARAMETROS PA
 WHERE R.SEQUENCIAL_ROMANEIO = S.SEQUENCIAL_ROMANEIO
   AND PA.CODIGO_EMPRESA (+) = R.CODIGO_EMPRESA
   AND S.ID_NOTA_FISCAL IN (SELECT NUMERO FROM NORVA.CLAUSULA_IN WHERE CHAVE = 1)
 ORDER BY R.SEQUENCIAL_ROMANEIO)SQL";

}  // namespace

void TeDoc_NFe::enviarMonitoramentoViagemRomaneios(TQuery*) {
  auto romaneios = framework::ConsultaAvulsa(kRomaneioEnvioMonitoramentoViagem);
  romaneios->Open();
  TDataSet* dados = Vista->datasetAtivo();
  const int empresa = dados && dados->Active() && !dados->IsEmpty() ? dados->FieldByName("CODIGO_EMPRESA")->AsInteger()
                                                                    : vCodigoEmpresa;
  for (; !romaneios->Eof(); romaneios->Next()) {
    const std::string status = romaneios->FieldByName("STATUS_MONITORAMENTO")->AsString();
    if (romaneios->FieldByName("UTILIZA_MONITORAMENTO_VIAGEM")->AsInteger() != 1 ||
        romaneios->FieldByName("POSSUI_NOTA_PENDENTES")->AsInteger() > 0 || (status != "P" && status != "0"))
      continue;
    const double romaneio = romaneios->FieldByName("SEQUENCIAL_ROMANEIO")->AsFloat();
    try {
      Nucleo->exibirLog("Iniciando Integração Trafegus", clBlack);
      auto* tela = TCustomForm::Create<TF_IntegracaoMonitoramentoViagens>(Owner() ? Owner() : this);
      struct Libera {
        TF_IntegracaoMonitoramentoViagens* t;
        ~Libera() { t->Free(); }
      } libera{tela};
      tela->vCodigoEmpresa = empresa;
      tela->vSequencialRomaneio = romaneio;
      // while the manager is shown its log takes the screen's lines
      tela->LogGerenciador = [this](const std::string& texto, TColor cor) {
        if (!Vista->visivel()) return false;
        Nucleo->exibirLog(texto, cor);
        return true;
      };
      tela->FormShow(nullptr);
      tela->btn_EnviaClick(nullptr);
      const std::string texto = tela->memoRetorno->Lines()->Text();
      if (tela->vViagemFaturada) {
        Nucleo->exibirLog("Envio da Integração da Viagem Concluída!", clGreen);
        Nucleo->exibirLog(texto, clGreen);
      } else {
        Nucleo->exibirLog("Erro: ", clRed);
        Nucleo->exibirLog(texto, clRed);
      }
    } catch (const std::exception& e) {
      Nucleo->exibirLog("Falha ao enviar o integração da Viagem Monitoramento do Romaneio: " + FloatToStr(romaneio) +
                            ". Erro: " + e.what(),
                        clRed);
    }
  }
}
