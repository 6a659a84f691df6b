#pragma once
// The SOAP layout of trip monitoring (layout "R"): a load sent as a trip to the provider's
// trip-import service and cancelled there, with the outcome kept in the load row (the XML copies of
// the request and the reply, the status letter, the provider's protocol, who and when). No screen:
// the electronic-document manager calls these while it works through its loads.
#include <string>

#include <pugixml.hpp>

#include "soap/Remotable.h"
#include "ui/ComCtrls.h"
#include "ui/Graphics.h"
#include "WSIntegracaoRavex.h"

// The operation whose element the XML copies are written under.
enum class TServico { ImportarViagem, CancelarViagem };

// Sends one load. Protocol -1 and an empty message while monitoring is off or the layout is not
// "R"; a parameter missing, or a load without a trip, gives its message and sends nothing. A failure
// of the call gives "Falha no envio do XML. Erro: ..."; a failure while recording the answer sets
// the protocol back to -1 and is raised.
void EnviarViagemMonitoramento(double CodigoEmpresa, double SequencialRomaneio, bool Gravar,
                               std::string& XMLEnvio, std::string& XMLRetorno, int& Protocolo,
                               std::string& Mensagem);
// Cancels one load's trip (`IdViagem` the provider's protocol, `Referencia` the load number).
void CancelarViagemMonitoramento(int IdViagem, const std::string& Referencia, const std::string& CNPJ, bool Gravar,
                                 double CodigoEmpresa, std::string& Mensagem, int& Protocolo,
                                 std::string& XMLRetorno);
void GravarEnvioMonitoramento(const std::string& XMLEnvio, const std::string& XMLRetorno, int Protocolo,
                              double SequencialRomaneio);
void GravarCancelamentoMonitoramento(int Protocolo, double SequencialRomaneio);
void ExibirLogMonitoramento(TRichEdit* Log, const std::string& Texto, TColor Cor);

// The XML copy of a request (`Retorno` false: the trip, with the login and a blank password) or of
// a reply, in `Namespace`.
std::string GerarEnvelopeViagem(const soap::TRemotable& Objeto, const std::string& Usuario, const std::string& Senha,
                                const std::string& Namespace, TServico Operacao, bool Retorno);
void SerializarRemotavelXML(pugi::xml_node Pai, const soap::TRemotable& Objeto, TServico Operacao, bool Retorno);

// Fills the trip of a load and its trans-shipment loads: deliveries, invoices, items, totals and the
// trip's window. False, leaving the trip as it came, when the load has no trip row (load, company,
// postal code, city, sales region or parameters missing).
bool MontarViagem(WSIntegracaoRavex::Viagem& Viagem, double SequencialRomaneio);
