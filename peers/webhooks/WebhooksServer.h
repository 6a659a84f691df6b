#pragma once
// A stand-in of the webhook service: JSON documents posted, put or deleted under a base path, one
// resource per document kind, Basic authentication, and the refusals of the real service.
#include <memory>
#include <string>
#include <vector>

#include "peers/harness/StandIn.h"

namespace webhooks {

struct Options {
  standin::Options server;
  std::string base_path = "/api/";                         // the resources live under it
  std::vector<std::string> resources = {"reclassificacao"};  // each also the name of its scripts
};

// Builds the stand-in on a harness server (not yet started).
std::unique_ptr<standin::Server> make_server(Options options);

}  // namespace webhooks
