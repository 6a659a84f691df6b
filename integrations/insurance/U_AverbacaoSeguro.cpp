/*
 * Endorses or cancels the cargo insurance of a CT-e with the insurer's SOAP service.
 * AverbarSeguroCTe drives the steps: LerEnvioAverbacao loads credentials and XML,
 * ObterServicoAverbacao supplies the port, and InterpretarRetornoAverbacao turns the reply into a
 * TXMLAverbacao. A CT-e without a qualifying insurance row, or whose insurer does not use the web
 * service, ends with its own result type before anything is sent. Errors reported by the insurer
 * come back as results, whereas an unreadable reply raises.
 */
#include "U_AverbacaoSeguro.h"

#include <cctype>
#include <cstdlib>
#include <pugixml.hpp>

#include "framework/C_Consultas.h"
#include "rtl/Exception.h"

namespace {

using U_AverbacaoSeguroATM::ATMWebSvrPortType;

// NVL keeps rows whose situation is still null; a bare comparison with 'C' would drop them in
// Oracle. Several insurance rows may qualify, and the ordering decides which one LerEnvioAverbacao
// reads.
const char* const kEnvio =
    "SELECT S.UTILIZA_WEB_SERVICE, S.CODIGO_ATM, S.USUARIO_WEB_SERVICE, S.SENHA_WEB_SERVICE, C.ARQUIVO_CTE,\n"
    "       C.XML_CANCELAMENTO\n"
    "  FROM NORVA_FIS.CTE C, NORVA_FIS.CTE_SEGURO CS, NORVA_FIS.SEGURADORA S\n"
    " WHERE C.ID_CTE = :ID_CTE\n"
    "   AND C.TIPO_CTE = 0\n"
    "   AND CS.ID_CTE = C.ID_CTE\n"
    "   AND CS.RESPONSAVEL_SEGURO = 4\n"
    "   AND NVL(CS.SITUACAO_AVERBACAO, 'P') <> 'C'\n"
    "   AND S.ID_SEGURADORA = CS.ID_SEGURADORA\n"
    " ORDER BY CS.ID_CTE_SEGURO";

// A missing node or child gives an empty string in pugixml, so callers can read optional elements
// without testing for them.
std::string Texto(const pugi::xml_node& pai, const char* nome) { return pai.child(nome).text().get(); }

}  // namespace

std::string EnderecoServicoAverbacao() {
  const char* url = std::getenv("NORVA_AVERBACAO_URL");
  // A variable that is set but empty counts as not set.
  return url && *url ? url : "http://webserver.averba.com.br/index.soap";
}

std::shared_ptr<ATMWebSvrPortType> ObterServicoAverbacao(bool UseWSDL, const std::string& Addr,
                                                         soap::THTTPRIO* HTTPRIO) {
  if (UseWSDL)
    throw soap::ESOAPError(
        "ObterServicoAverbacao: a proxy driven by the service description (UseWSDL) is not available in this "
        "version; call it with the service address");
  const std::string endereco = Addr.empty() ? EnderecoServicoAverbacao() : Addr;
  if (HTTPRIO) {
    // The caller's object gets its URL overwritten. Nothing here extends its life, so the caller
    // must keep it for as long as the port is used.
    HTTPRIO->URL = endereco;
    return std::shared_ptr<ATMWebSvrPortType>(HTTPRIO->As<ATMWebSvrPortType>());
  }
  auto rio = std::make_shared<soap::THTTPRIO>(endereco);
  std::shared_ptr<ATMWebSvrPortType> port(rio->As<ATMWebSvrPortType>());
  struct Dono {
    std::shared_ptr<soap::THTTPRIO> rio;
    std::shared_ptr<ATMWebSvrPortType> port;
  };
  // The returned pointer addresses the port but shares ownership of this pair, so the transport
  // lives as long as the last copy of the port. On release the port goes first, being the later
  // member.
  auto dono = std::make_shared<Dono>(Dono{rio, port});
  return std::shared_ptr<ATMWebSvrPortType>(dono, dono->port.get());
}

TEnvioAverbacao LerEnvioAverbacao(double IdCTe) {
  auto q = framework::ConsultaAvulsa(kEnvio);
  q->ParamByName("ID_CTE")->SetAsFloat(IdCTe);
  q->Open();
  TEnvioAverbacao e;
  // Leaves retorno at -1, which AverbarSeguroCTe reads as no insurer.
  if (q->IsEmpty()) return e;
  e.utilizaWebService = q->FieldByName("UTILIZA_WEB_SERVICE")->AsInteger() == 1;
  e.usuario = q->FieldByName("USUARIO_WEB_SERVICE")->AsString();
  e.senha = q->FieldByName("SENHA_WEB_SERVICE")->AsString();
  e.codAtm = q->FieldByName("CODIGO_ATM")->AsString();
  e.xmlCte = q->FieldByName("ARQUIVO_CTE")->AsString();
  e.xmlCteCancel = q->FieldByName("XML_CANCELAMENTO")->AsString();
  e.retorno = e.utilizaWebService ? 1 : 0;
  return e;
}

TXMLAverbacao InterpretarRetornoAverbacao(const std::string& Retorno, bool Cancelamento) {
  TXMLAverbacao r;
  std::string maiusculas;
  for (char c : Retorno) maiusculas += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const char* elemento = "ERRO";
  // The reply is classified by its tags before it is parsed, and AVERBADO takes precedence over
  // TESTE. A reply with neither must contain an ERRO element, or the check further down raises.
  if (maiusculas.find("<AVERBADO>") != std::string::npos) r.tipoRetorno = trAverbado, elemento = "AVERBADO";
  else if (maiusculas.find("<TESTE>") != std::string::npos) r.tipoRetorno = trTeste, elemento = "TESTE";
  else r.tipoRetorno = trErroAverbacao;
  r.XML = Retorno;
  pugi::xml_document doc;
  if (!doc.load_string(Retorno.c_str()) || !doc.document_element())
    throw Exception("A resposta da seguradora não é um XML válido.");
  pugi::xml_node bloco = doc.document_element().child(elemento);
  if (!bloco) throw Exception(std::string("A resposta da seguradora não traz o elemento ") + elemento + ".");
  r.NumDoc = Texto(bloco, "NUMDOC");
  r.SerieDoc = Texto(bloco, "SERIEDOC");
  r.FilialDoc = Texto(bloco, "FILIALDOC");
  r.CNPJEmissor = Texto(bloco, "CNPJEMISSOR");
  auto protocolo = [&r](const pugi::xml_node& p) {
    r.DataAverbacao = Texto(p, "DATA");
    r.HoraAverbacao = Texto(p, "HORA");
    r.ProtocoloAverbacao = Texto(p, "PROTOCOLONUMERO");
  };
  // an endorsement without its number is none: the CT-e is sent again on the next pass
  auto semNumero = [&r] {
    // A number made only of blanks counts as missing. Test replies are left as they are, with or
    // without a number.
    if (r.tipoRetorno != trAverbado || r.ProtocoloAverbacao.find_first_not_of(" \t\r\n") != std::string::npos) return;
    r.tipoRetorno = trErroAverbacao;
    r.DescCompletaErro = "A seguradora respondeu AVERBADO sem o número da averbação (PROTOCOLO/PROTOCOLONUMERO).";
  };
  if (r.tipoRetorno != trErroAverbacao) {
    protocolo(bloco.child("PROTOCOLO"));
    semNumero();
    return r;
  }
  pugi::xml_node erro = bloco.child("ERRODETALHE");
  r.CodigoErro = Texto(erro, "CODIGO");
  r.ValorEnviado = Texto(erro, "VALORENVIADO");
  r.ValorEsperado = Texto(erro, "VALORESPERADO");
  r.Limite = Texto(erro, "LIMITE");
  r.DescCompletaErro = Texto(erro, "DESCCOMPLETA");
  // "001": the document was endorsed before; its endorsement is the one of the reply's protocol.
  // For a cancellation it says nothing was cancelled now.
  if (r.CodigoErro == "001" && !Cancelamento) {
    // Here the protocol sits inside ERRODETALHE, not directly in the block. The type must be set
    // before semNumero runs, since that check acts only on trAverbado; a "001" without a number
    // thus turns back into an error.
    protocolo(erro.child("PROTOCOLO"));
    r.tipoRetorno = trAverbado;
    semNumero();
  }
  return r;
}

TXMLAverbacao AverbarSeguroCTe(int Operacao, double IdCTe) {
  const TEnvioAverbacao envio = LerEnvioAverbacao(IdCTe);
  TXMLAverbacao r;
  if (!envio.utilizaWebService) {
    r.tipoRetorno = envio.retorno == -1 ? trNaoPossuiSeguradora : trNaoUtilizaWebService;
    return r;
  }
  // Tested only once the web service is known to be in use, so for other CT-es an invalid
  // operation returns their result type instead of raising.
  if (Operacao != 0 && Operacao != 1) throw Exception("Operação de averbação inválida: " + std::to_string(Operacao));
  auto servico = ObterServicoAverbacao(false, "", nullptr);
  const std::string resposta =
      servico->averbaCTe20(envio.usuario, envio.senha, envio.codAtm, Operacao == 0 ? envio.xmlCte : envio.xmlCteCancel);
  return InterpretarRetornoAverbacao(resposta, Operacao == 1);
}
