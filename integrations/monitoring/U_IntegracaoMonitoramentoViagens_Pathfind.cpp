// The Pathfind layout of the trip-monitoring screen: the loading of the load's route with its
// points of interest, the release of the trip, its consultation and its revert.
#include "U_IntegracaoMonitoramentoViagens.h"

#include "U_IntegracaoMonitoramentoViagens_Interno.h"
#include "db/Field.h"
#include "integrations/console/U_ConsoleIntegracao.h"

using namespace monitoramento;
using Form = TF_IntegracaoMonitoramentoViagens;

// What each of the four operations does of its own.
struct Form::Pathfind {
  const char* progresso;
  const char* nome;  // the name the failure record keeps
  TRESTRequestMethod metodo;
  bool documento;             // the loading document is the body, the request text and the address as configured
  int statusSucesso;          // the status that is success, or 0: the answer's "status" member decides
  const char* statusEsperado;  // that member's value of success
  int estado;                 // the load's monitoring state on success
  const char* linhaSucesso;
  TColor corSucesso;
  const char* identificador;
  const char* pendente;
  const char* falha;
  bool verique;  // the failure line ends with the console hint
  bool aborta;   // a failure aborts the dispatcher
};

namespace {

// "[" + {"idRoute": the first row's route, "pois": every POI of the load} + "]".
std::string DocumentoCarregamento(TQuery* pois) {
  TJSONObject documento;
  pois->First();
  documento["idRoute"] = pois->FieldByName("rota_monitoramento_id")->AsString();
  documento["pois"] = TJSONObject::array();
  for (; !pois->Eof(); pois->Next()) documento["pois"].push_back(pois->FieldByName("rota_monitoramento_poi")->AsString());
  return "[" + JsonCompacto(documento) + "]";
}

}  // namespace

bool Form::OperacaoPathfind(const Pathfind& p, double AIdAPI, const std::string& ARecurso) {
  exibirLog(p.progresso, clBlack);
  if (VerificaRecurso(AIdAPI, ARecurso, p.nome) != Pendencia::nenhuma) Abort();
  const std::string load = FloatToStr(vSequencialRomaneio);
  Chamada c{Recurso(), p.metodo};
  if (p.documento) {
    c.corpo = DocumentoCarregamento(Q_ValidaRotaMonitoramentoPOI);
  } else {
    if (!Q_Romaneio->Active()) AbreConsulta(Q_Romaneio);
    Q_Romaneio->First();
    c.url = SubstituiParametroUrl(c.url, "idRoute", Q_Romaneio->FieldByName("rota_monitoramento_id")->AsString());
  }
  const std::string envio = p.documento ? c.corpo : c.url;
  try {
    Executa(c);
    const bool sucesso = p.statusSucesso ? c.status == p.statusSucesso
                                         : getCamposJsonString(c.resposta, "status") == p.statusEsperado;
    if (!sucesso) {
      if (p.statusSucesso) Abort();
      if (p.aborta) {
        exibirLog("Processo de Liberação Viagem pendente no Pathfind", clHighlight);
      } else {
        // a revert the provider did not make is told and kept in the console
        exibirLog("statuscode: " + std::to_string(c.status) + " error: " + c.resposta, clRed);
        Registra(c, ARecurso, AIdAPI, load, p.pendente, 0, c.status, envio);
      }
      return true;
    }
    vStatusCode = c.status;
    GravaStatusMonitoramento(p.estado);
    exibirLog(p.linhaSucesso, p.corSucesso);
    Registra(c, ARecurso, AIdAPI, load, p.identificador, 0, c.status, envio);
    return true;
  } catch (const std::exception&) {
    Falha(c, p.nome, p.pendente,
          std::string(p.falha) + c.resposta + (p.verique ? ", verique no console de integração" : ""));
    vJsonEnvio = p.documento ? c.corpo : "Apenas url: " + c.url;
    if (p.aborta) Abort();
    // a failed revert has no abort to log it: its row is written here
    GravaLogIntegracao(ARecurso, 0, AIdAPI, vStatusCode, load, vJsonEnvio, c.resposta, vIdentificador);
    return false;
  }
}

bool Form::ConfirmarCarregamento(double AIdAPI, const std::string& ARecurso) {
  static const Pathfind p{"Enviando Carregamento dos Pedidos", "confirmarCarregamento", TRESTRequestMethod::rmPOST,
                          true, 200, "", 1, "Carregamento de Pedidos confirmado", clGreen,
                          "Confirmação de Careregamento Concluído", "Confirmação de Careregamento Pendente",
                          "Atenção! Falha na Confirmação do Carregamento de Pedidos - ", true, true};
  return OperacaoPathfind(p, AIdAPI, ARecurso);
}

bool Form::LiberarViagem(double AIdAPI, const std::string& ARecurso) {
  static const Pathfind p{"Enviando Liberação de Viagem", "liberarViagem", TRESTRequestMethod::rmPOST, false, 202, "", 2,
                          "Liberação de Viagem enviada, utilize o botão Resolve para verificar se a Viagem foi "
                          "Liberada pelo sistema de monitoramento",
                          clHighlight, "Liberação de Viagem Concluído", "Liberação de Viagem Pendente",
                          "Atenção! Falha na Liberação da Viagem - ", false, true};
  return OperacaoPathfind(p, AIdAPI, ARecurso);
}

bool Form::ConsultarLiberacaoViagem(double AIdAPI, const std::string& ARecurso) {
  static const Pathfind p{"Consultando Liberação de Viagem", "ConsultarLiberacaoViagem", TRESTRequestMethod::rmGET,
                          false, 0, "DONE", 3, "Processo de Liberação de Viagem Concluído", clGreen,
                          "Processo de Liberação de Viagem Concluído", "Processo de Liberação de Viagem Pendente",
                          "Atenção! Falha na Liberação da Viagem - ", false, true};
  return OperacaoPathfind(p, AIdAPI, ARecurso);
}

bool Form::ReverterLiberacaoViagem(double AIdAPI, const std::string& ARecurso) {
  static const Pathfind p{"Cancelando Liberação de Viagem", "ReverterLiberacaoViagem", TRESTRequestMethod::rmPOST,
                          false, 0, "REVERTED", 0, "Liberação de Viagem Cancelada", clGreen,
                          "Processo de Cancelamento da Liberação de Viagem Concluído",
                          "Processo de Cancelamento da Liberação de Viagem Pendente",
                          "Atenção! Falha no Cancelamento da Liberação da Viagem - ", false, false};
  return OperacaoPathfind(p, AIdAPI, ARecurso);
}
