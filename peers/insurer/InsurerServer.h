#pragma once
// A stand-in of the cargo insurer's endorsement SOAP service (RPC, ISO-8859-1, "urn:ATMWebSvr"):
// averbaCTe20 takes a CT-e's authorised XML (an endorsement) or its cancellation event (the
// endorsement's cancellation) and answers a string holding the insurer's XML: AVERBADO, TESTE for an
// account in test mode, or ERRO with its details.
#include <memory>
#include <string>
#include <vector>

#include "peers/harness/StandIn.h"

namespace insurer {

struct Conta {
  std::string usuario, senha, codatm;
  bool teste = false;  // endorsements in the insurer's test mode
};

struct Options {
  standin::Options server;
  std::vector<Conta> contas;
  std::string path = "/index.soap";
  double limite = 1000000;  // the largest cargo value endorsed
};

// Error codes of the replies.
inline const char* const kJaAverbado = "001";
inline const char* const kNaoECTe = "002";
inline const char* const kNaoAverbado = "003";
inline const char* const kAcimaDoLimite = "004";
inline const char* const kLoginInvalido = "900";
inline const char* const kCodigoInvalido = "901";

std::unique_ptr<standin::Server> make_server(Options options);

}  // namespace insurer
