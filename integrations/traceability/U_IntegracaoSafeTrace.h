#pragma once
// The beef-traceability sending of a load: its document built and stored per load and per order,
// each order's stored XML sent to the Safe Trace service through the service's outside library
// (DLLSafeTrace.dll beside the host program, export envioXML), the load's row following the outcome
// and a failure queued as an e-mail notice.
#include <string>

#include "ui/Graphics.h"

class TRichEdit;
namespace WSIntegracaoSafeTrace {
class romaneio;
}

// The library's file name and its entry point: four Windows-1252 texts (service address, XML, user,
// password) in, the service's Windows-1252 answer out.
inline constexpr const char* kBibliotecaSafeTrace = "DLLSafeTrace.dll";
extern "C" typedef const char* (*TEnvioXMLSafeTrace)(const char* url, const char* xml, const char* usuario,
                                                      const char* senha);

// Builds, stores and sends the traceability document of each eligible order of the load, when the
// company sends traceability. A setting missing raises its message; any failure on the way marks the
// load pending, queues the notice and raises "Falha no envio do XML. Erro: " with its message. An
// order counts as sent only when the service's answer says success.
void IntegrarSafeTrace(std::string& Mensagem, bool Gravar, double SequencialRomaneio, double CodigoEmpresa);
void ExibirLogSafeTrace(TRichEdit* Log, const std::string& Texto, TColor Cor);
// Stores the load's XML (the whole document) and each order's own.
void GravarXMLSafeTrace(const WSIntegracaoSafeTrace::romaneio& documento, double SequencialRomaneio);
// The answers of the order's stored XML sent, joined with ", " (empty when nothing is stored).
std::string EnviarPedidosSafeTrace(const std::string& URL, const std::string& Usuario, const std::string& Senha,
                                   double SequencialPedido, double SequencialRomaneio);
// One call of the library, loaded and unloaded around it; texts in UTF-8.
std::string ChamarEnvioXMLSafeTrace(const std::string& URL, const std::string& XML, const std::string& Usuario,
                                    const std::string& Senha);
void RegistrarEnvioSafeTrace(const std::string& Situacao, double SequencialRomaneio);
void AtualizarSituacaoSafeTrace(const std::string& Situacao, double SequencialRomaneio);
void NotificarFalhaSafeTrace(const std::string& Destinatario, const std::string& Retorno, double CodigoEmpresa,
                             double IdAutoTexto, double SequencialRomaneio);
