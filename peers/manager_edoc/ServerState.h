#pragma once
// What the server keeps while it runs; shared by the HTTP wiring and the operations.
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "DocumentStore.h"
#include "ManagerServer.h"
#include "Scenarios.h"

namespace manager_edoc {

class ServerState {
 public:
  explicit ServerState(Options opts);

  Options options;
  DocumentStore store;
  Scenarios scenarios;
  std::chrono::system_clock::time_point started = std::chrono::system_clock::now();
  std::string base_url;

  std::optional<Account> authenticate(const std::string& cookie_header) const;
  std::optional<Account> account_by_cnpj(const std::string& grupo, const std::string& cnpj) const;
  void add_account(Account account);  // throws std::invalid_argument for one without a password
  std::vector<std::string> passwords() const;  // of every account, for masking

  std::string mode(const std::string& grupo, Kind kind) const;
  void set_mode(const std::string& grupo, Kind kind, const std::string& word);
  bool taxable_unit(const std::string& grupo) const;
  void set_taxable_unit(const std::string& grupo, bool on);

  // Generated files served by download links (exported XML).
  std::string keep_file(std::string content);
  std::optional<std::string> file(const std::string& token) const;

  void log(LoggedRequest entry);
  std::vector<LoggedRequest> log_entries() const;
  void clear_log();

  // "1" + UF + year + sequence: 15 digits.
  std::string new_protocol(const std::string& uf);

 private:
  mutable std::mutex mutex_;
  std::vector<Account> accounts_;
  std::map<std::string, std::string> modes_;
  std::map<std::string, bool> taxable_unit_;
  std::map<std::string, std::string> files_;
  std::deque<LoggedRequest> log_;
  size_t log_bytes_ = 0;
  long long log_sequence_ = 0;
};

}  // namespace manager_edoc
