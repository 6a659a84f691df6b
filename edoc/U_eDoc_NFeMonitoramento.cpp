// The SOAP trip monitoring of the loads of the selected notes: the trip sent after the notes are
// sent (and on the "Monitoramento" button), cancelled after they are cancelled.
#include "U_eDoc_NFe.h"

#include "framework/C_Consultas.h"
#include "integrations/monitoring/U_IntegracaoMonitoramento.h"
#include "rtl/SysUtils.h"
#include "ui/Dialogs.h"

namespace {

// The loads of the notes under key 1; a trans-shipment load stands for its master load.
const char* const kRomaneioEnvioXMLMonitoramento = R"SQL(SELECT NVL(T.UTILIZA_SISTEMA_MONITORAMENTO, 0) UTILIZA_SISTEMA_MONITORAMENTO,
       R.SEQUENCIAL_ROMANEIO,
       (SELECT COUNT(*) FROM NORVA_MAT.NOTA_SAIDA S
         WHERE S.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO AND NVL(S.SITUACAO, 'G') = 'G') POSSUI_NOTA_PENDENTES,
       (SELECT COUNT(*) FROM NORVA_MAT.NOTA_SAIDA S
         WHERE S.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO AND NVL(S.SITUACAO, 'G') = 'I') POSSUI_NOTA_APROVADAS,
       NVL(R.STATUS_MONITORAMENTO, 'P') STATUS_MONITORAMENTO, R.PROTOCOLO_ENVIO_MONI
  FROM NORVA_VEN.ROMANEIO R
  LEFT JOIN NORVA_VEN.TRANSPORTADORA T ON T.ID_ENTIDADE = R.SEQUENCIAL_TRANSPORTADORA
 WHERE R.SEQUENCIAL_ROMANEIO IN
       (SELECT CASE WHEN NVL(R2.TRANSBORDO_CARGA, 0) = 1 THEN R2.SEQUENCIAL_ROMANEIO_MESTRE
                    ELSE R2.SEQUENCIAL_ROMANEIO END
          FROM NORVA_MAT.NOTA_SAIDA S2, NORVA_VEN.ROMANEIO R2
         WHERE S2.ID_NOTA_FISCAL IN (SELECT NUMERO FROM NORVA.CLAUSULA_IN WHERE CHAVE = 1)
           AND R2.SEQUENCIAL_ROMANEIO = S2.SEQUENCIAL_ROMANEIO)
 ORDER BY R.SEQUENCIAL_ROMANEIO)SQL";

// One load's call with its lines: the outcome in red (a result below 1) or green, a failure in red.
template <class F>
void ProcessarRomaneio(TRichEdit* log, const std::string& romaneio, F chamada) {
  // The callback returns a number and fills both texts. A result of 0 or -1 logs mensagem as an
  // error; 1 or more logs sucesso and then mensagem. Exceptions end here as a red line, so the
  // caller's loop goes on to the next load.
  try {
    std::string mensagem, sucesso;
    if (chamada(mensagem, sucesso) < 1) {
      ExibirLogMonitoramento(log, "Erro: " + mensagem, clRed);
    } else {
      ExibirLogMonitoramento(log, sucesso, clGreen);
      ExibirLogMonitoramento(log, mensagem, clGreen);
    }
  } catch (const std::exception& e) {
    ExibirLogMonitoramento(log, "Falha ao enviar o XML da Viagem Monitoramento do Romaneio: " + romaneio + ". Erro: " +
                                    e.what(),
                           clRed);
  }
}

}  // namespace

// The query object is built on first use and kept in the field, but it is closed and reopened on
// each call so that the current rows of key 1 and the current load statuses are read. Key 1 must
// therefore be filled before the call. The send and the cancellation share this one dataset, so
// calling this during a walk would reset the cursor of that walk.
TQuery* TeDoc_NFe::romaneiosMonitoramento() {
  if (!Q_RomaneioEnvioXMLMonitoramento)
    Q_RomaneioEnvioXMLMonitoramento =
        framework::CriaConsulta(this, "Q_RomaneioEnvioXMLMonitoramento", kRomaneioEnvioXMLMonitoramento);
  Q_RomaneioEnvioXMLMonitoramento->Close();
  Q_RomaneioEnvioXMLMonitoramento->Open();
  return Q_RomaneioEnvioXMLMonitoramento;
}

// Takes the company from the current row of the active tab's dataset. With no dataset, a closed
// one or an empty one, it falls back to vCodigoEmpresa, so no field is read without a row.
double TeDoc_NFe::empresaMonitoramento() {
  TDataSet* dados = Vista->datasetAtivo();
  return dados && dados->Active() && !dados->IsEmpty() ? dados->FieldByName("CODIGO_EMPRESA")->AsFloat()
                                                        : vCodigoEmpresa;
}

// Sends the trip of each load that passes the filter, using one company for the whole walk: it is
// read once, before the loop, and not per load.
void TeDoc_NFe::enviarViagemMonitoramentoRavex() {
  TQuery* q = romaneiosMonitoramento();
  const double empresa = empresaMonitoramento();
  for (q->First(); !q->Eof(); q->Next()) {
    // A load goes out only when its carrier uses monitoring, no outgoing note is pending and its
    // status is P. The NVLs in the query decide the gaps: a load without a carrier row reads 0 and
    // is skipped, a note without a situation counts as pending, and a load without a status counts
    // as P. Three notes of which one is still G give a pending count of 1, so the load waits.
    if (q->FieldByName("UTILIZA_SISTEMA_MONITORAMENTO")->AsInteger() != 1 ||
        q->FieldByName("POSSUI_NOTA_PENDENTES")->AsInteger() > 0 ||
        q->FieldByName("STATUS_MONITORAMENTO")->AsString() != "P")
      continue;
    const std::string romaneio = q->FieldByName("SEQUENCIAL_ROMANEIO")->AsString();
    ExibirLogMonitoramento(Nucleo->RichProgresso(), " ", clBlack);
    ExibirLogMonitoramento(Nucleo->RichProgresso(), "Iniciando o envio do XML da Viagem... Romaneio: " + romaneio,
                           clBlack);
    // The lambda captures by reference and reads the current row of q. That holds because
    // ProcessarRomaneio runs it at once, before the loop moves on.
    ProcessarRomaneio(Nucleo->RichProgresso(), romaneio, [&](std::string& mensagem, std::string& sucesso) {
      std::string enviado, recebido;
      // Starting at -1 makes a send that sets no protocol count as an error, since results below 1
      // are logged in red.
      int protocolo = -1;
      EnviarViagemMonitoramento(empresa, q->FieldByName("SEQUENCIAL_ROMANEIO")->AsFloat(), true, enviado, recebido,
                                protocolo, mensagem);
      // Set whatever the outcome, but ProcessarRomaneio shows it only when the protocol is 1 or
      // more.
      sucesso = "Envio do XML Concluído!";
      return protocolo;
    });
  }
}

// The counterpart of the send: it walks the same query with the opposite status test and cancels
// by the protocol stored on the load.
void TeDoc_NFe::cancelarViagemMonitoramentoRavex() {
  TQuery* q = romaneiosMonitoramento();
  const double empresa = empresaMonitoramento();
  for (q->First(); !q->Eof(); q->Next()) {
    const std::string status = q->FieldByName("STATUS_MONITORAMENTO")->AsString();
    // Only a load with status A or M has a trip to cancel here, and none of its notes may be
    // pending or still issued. With two notes, one cancelled and one in situation I, the approved
    // count is 1 and the trip is kept.
    if (q->FieldByName("UTILIZA_SISTEMA_MONITORAMENTO")->AsInteger() != 1 ||
        q->FieldByName("POSSUI_NOTA_PENDENTES")->AsInteger() > 0 || (status != "A" && status != "M") ||
        q->FieldByName("POSSUI_NOTA_APROVADAS")->AsInteger() > 0)
      continue;
    const std::string romaneio = q->FieldByName("SEQUENCIAL_ROMANEIO")->AsString();
    ExibirLogMonitoramento(Nucleo->RichProgresso(), "", clBlack);
    ExibirLogMonitoramento(Nucleo->RichProgresso(), "Iniciando o cancelamento da Integração da Viagem...", clBlack);
    ProcessarRomaneio(Nucleo->RichProgresso(), romaneio, [&](std::string& mensagem, std::string& sucesso) {
      std::string recebido;
      // As in the send, -1 stands until the call gives a result, so an unset result is logged as
      // an error.
      int resultado = -1;
      CancelarViagemMonitoramento(q->FieldByName("PROTOCOLO_ENVIO_MONI")->AsInteger(), romaneio, "", true, empresa,
                                  mensagem, resultado, recebido);
      sucesso = "Integração Viagem Cancelada! " + mensagem;
      return resultado;
    });
  }
}

