#pragma once
// A stand-in of the Ravex trip-import SOAP service (SOAP 1.1, document/literal) at a configured path:
// ImportarViagem and CancelarViagem answer the service's Retorno (Id, Mensagem, Identificador), with
// its business refusals (Id 0) and its faults (HTTP 500) for what it cannot take.
#include <memory>
#include <string>

#include "peers/harness/StandIn.h"

namespace tripimport {

inline const char* const kNamespacePadrao = "http://www.ravex.com.br/sivirafull/Service.asmx";

struct Options {
  standin::Options server;
  std::string path = "/sivirafull/Service.asmx";
  std::string service_namespace = kNamespacePadrao;  // also the prefix of every SOAP action
  int first_id = 4711;                                // the Id of the first trip imported
};

// Builds the stand-in on a harness server (not yet started). The logins are the accounts'
// usuario and senha; requests are recorded under the operation "soap".
std::unique_ptr<standin::Server> make_server(Options options);

}  // namespace tripimport
