#pragma once
// A stand-in of the slip-registration service PlugBoleto: titles registered one batch at a time,
// their situation and failure reason, print batches by protocol and their PDFs, the three headers
// of the software house and the assignor on every request, and the refusals of the real service.
// Request bodies are read as Windows-1252, answers are UTF-8.
//
// Control requests (header X-Control-Token):
//   POST /control/situacao  {"idintegracao", "situacao", "motivo"}: the situation of a slip
//   POST /control/impressao {"pendentes": N}: the next print batches answer "not ready" N times
//   GET  /control/boletos   the slips registered, with their bodies as read
#include <memory>
#include <string>
#include <vector>

#include "peers/harness/StandIn.h"

namespace plugboleto_standin {

struct Options {
  standin::Options server;            // accounts: usuario = the software house's CNPJ, token = its token
  std::vector<std::string> cedentes;  // the assignors' CNPJs the service knows
};

struct State;

// The service on a harness server (not yet started), with its state.
struct Service {
  std::unique_ptr<standin::Server> api;
  std::shared_ptr<State> state;
};
Service make_service(Options options);

// A server of the finished print batches only, on a port of its own, over the same state.
std::unique_ptr<standin::Server> make_download_server(standin::Options server, const Options& service,
                                                      std::shared_ptr<State> state);

// Windows-1252 bytes as UTF-8.
std::string cp1252_to_utf8(const std::string& bytes);

}  // namespace plugboleto_standin
