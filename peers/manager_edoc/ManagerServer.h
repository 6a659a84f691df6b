#pragma once
// A stand-in of the Manager eDoc document server: HTTP on loopback, the paths under
// "/ManagerAPIWeb/", a document store of its own, scenario control and a request log.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Documents.h"
#include "Scenarios.h"

namespace manager_edoc {

class ServerState;

struct Account {
  std::string cnpj;
  std::string grupo;
  std::string usuario;
  std::string senha;
  std::string delimitador = "|";
  std::string ambiente = "2";            // 1 production, 2 homologation
  std::string certificate_expiry;        // "dd/mm/yyyy hh:mm:ss"; empty: one year after start
};

struct Options {
  std::string host = "127.0.0.1";  // loopback only
  int port = 0;                    // 0: any free port
  std::string database = ":memory:";
  std::string delimiter = "|";     // of answers to requests without a valid account
  bool sat = false;                // the instance beside a SAT device (CF-e answers)
  size_t log_capacity = 10000;
  std::vector<Account> accounts;
};

struct LoggedRequest {
  long long sequence = 0;
  std::string time;
  std::string method;
  std::string target;  // path and query as sent
  std::vector<std::pair<std::string, std::string>> headers;  // the password in the cookie masked
  std::string body;
  int status = 0;
  std::string answer;
  std::string account;  // CNPJ of the account the cookie matched, empty when none
};

class ManagerServer {
 public:
  explicit ManagerServer(Options options = {});
  ~ManagerServer();
  ManagerServer(const ManagerServer&) = delete;
  ManagerServer& operator=(const ManagerServer&) = delete;

  // Binds and starts serving on a thread of its own; returns the port.
  int start();
  void stop();
  int port() const;
  std::string base_url() const;

  void add_account(Account account);
  void add_scenario(Scenario scenario);
  void clear_scenarios();
  std::vector<Scenario> scenarios() const;

  std::vector<LoggedRequest> requests() const;
  void clear_requests();

  std::optional<Document> document(const std::string& chave) const;
  std::vector<Document> documents() const;
  std::vector<Event> events(const std::string& chave) const;
  std::vector<Voiding> voidings() const;
  // Current emission mode word of a group and kind ("Normal", "FSDA", "CONTINGENCIA" ...).
  std::string mode(const std::string& grupo, Kind kind) const;

  ServerState& state() { return *state_; }

 private:
  struct Http;
  std::unique_ptr<ServerState> state_;
  std::unique_ptr<Http> http_;
};

// True for 127.0.0.0/8, ::1 and "localhost".
bool is_loopback(const std::string& host);

}  // namespace manager_edoc
