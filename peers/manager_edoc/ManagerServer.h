#pragma once
// A stand-in of the Manager eDoc document server: HTTP on loopback, the paths under
// "/ManagerAPIWeb/", a document store of its own, scenario control and a request log.
#include <map>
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
  int rejeicao_mdfe = 0;                 // when set, every MDF-e of the account is rejected with this code
  // What the authority answers for an NF-e of the account, by invoice number ("*": any other):
  // "autorizada", "denegada", "rejeitada", "processamento" or "epec" (received as an EPEC event
  // until it is sent again ignoring the mode).
  std::map<std::string, std::string> respostas_nfe = {};
  int rejeicao_cte = 0;                  // the same for every CT-e
  // 108 or 109: the authority's CT-e service is paralysed for the account (briefly, or without
  // forecast); its CT-e stay sent and unanswered, and a resolve answers the pause.
  int paralisacao_cte = 0;
  // The consultation hands out the cancellation XML of the account's NF-e cut short, without its
  // closing "</procCancNFe>" (as a Manager whose event file was left incomplete).
  bool xml_cancelamento_incompleto = false;
};

struct Options {
  std::string host = "127.0.0.1";  // loopback only
  int port = 0;                    // 0: any free port
  std::string database = ":memory:";
  std::string delimiter = "|";     // of answers to requests without a valid account
  bool sat = false;                // the instance beside a SAT device (CF-e answers)
  size_t log_capacity = 10000;           // entries
  size_t log_entry_bytes = 64u << 10;     // of each body and answer an entry keeps
  size_t log_total_bytes = 64u << 20;     // of the whole log; the oldest entries go first
  // The largest request body taken, form-encoded or not: a TX2 batch of many documents,
  // URL-encoded, fits several times over.
  size_t max_body_bytes = 16u << 20;
  int workers = 64;                       // connections served at once; more wait their turn
  int read_timeout_ms = 5000;             // of each read and write on a connection
  int write_timeout_ms = 5000;
  int keep_alive_seconds = 2;             // an idle kept-alive connection is closed after this
  // What a request to /control/* sends in its X-Control-Token header; a random one when empty.
  std::string control_token;
  std::vector<Account> accounts;          // every one with a password
  // The printers the Manager's machine drives; a print job naming another is refused. Empty: any name.
  std::vector<std::string> printers;
};

struct LoggedRequest {
  long long sequence = 0;
  std::string time;
  std::string method;
  std::string target;  // path and query as sent
  std::vector<std::pair<std::string, std::string>> headers;  // passwords masked
  std::string body;  // passwords masked, at most Options::log_entry_bytes of it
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
  const std::string& control_token() const;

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

// The loopback address `host` stands for (127.0.0.0/8 or ::1, "localhost" resolved), as numbers;
// empty when it does not resolve or any address it resolves to is not loopback.
std::string loopback_address(const std::string& host);
bool is_loopback(const std::string& host);

}  // namespace manager_edoc
