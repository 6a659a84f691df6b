#pragma once
// A real database file with the demo rows and an installation role password beside it, the module's
// data module adopting a session on it with the host's connection parameters, and the webhooks
// stand-in on a free loopback port, which the demo API "VendraliWebhooks" is pointed at.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "oracle/Database.h"
#include "peers/harness/StandIn.h"
#include "peers/webhooks/WebhooksServer.h"

inline const char* const kUsuarioWebhooks = "vendrali";
inline const char* const kSenhaWebhooks = "demo-webhooks-senha";

class IntegracoesTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void Exec(const std::string& sql);
  // The first column of the first row, as text ("" for Null or no row).
  std::string Scalar(const std::string& sql);
  // Every row of a query, its columns joined with " | ".
  std::vector<std::string> Rows(const std::string& sql);
  void Script(int status, const std::string& body, int times = 1, bool drop = false, int delay_ms = 0);

  std::filesystem::path dir;
  std::string banco;  // the database file, or the server database's URI
  std::unique_ptr<oracle::Session> session;
  std::unique_ptr<standin::Server> server;
};

// A folder of its own under the temporary folder, removed by the caller.
std::filesystem::path PastaIntegracoes(const std::string& nome);
