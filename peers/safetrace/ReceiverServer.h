#pragma once
// A stand-in of the traceability service's receiver: the XML documents the service's library posts,
// one order each, with Basic authentication; it answers the service's texts: success, or a failure
// for wrong credentials, XML that is not well-formed or lacks what the service requires, and bad
// dates.
#include <memory>
#include <string>

#include "peers/harness/StandIn.h"

namespace safetrace {

struct Options {
  standin::Options server;
  std::string path = "/safetrace/receber";  // where the documents are posted (operation "receber")
};

std::unique_ptr<standin::Server> make_server(Options options);

// What the receiver answers a document: "SUCESSO: ..." or "FALHA: ..." (also for tests).
std::string check_document(const std::string& xml);

}  // namespace safetrace
