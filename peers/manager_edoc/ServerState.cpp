/*
 * Holds what the server's requests share: accounts, modes per group and kind, kept files, the
 * request log and the document store. Callers get copies, not references, so nothing they hold
 * changes under them. One mutex guards the members kept here; it is not recursive, so a method
 * holding it must not call another that locks.
 */
#include "ServerState.h"

#include <ctime>
#include <stdexcept>

#include "peers/manager_edoc/Text.h"

namespace manager_edoc {

namespace {
// The line break keeps group and path apart, so that two different pairs do not run together into
// one key.
std::string mode_key(const std::string& grupo, Kind kind) { return grupo + "\n" + kind_info(kind).path; }
}  // namespace

// The store opens from the member, as `opts` has already been moved from; `options` must therefore
// be initialised before `store`.
ServerState::ServerState(Options opts) : options(std::move(opts)), store(options.database) {
  for (Account& a : options.accounts) add_account(a);
}

void ServerState::add_account(Account account) {
  // Normalised before the search below, so the same login written with other punctuation can still
  // replace the earlier one.
  account.cnpj = text::cnpj_chars(account.cnpj);
  if (account.senha.empty())
    throw std::invalid_argument("account " + account.cnpj + " (" + account.usuario + ") has no password");
  if (account.delimitador.empty()) account.delimitador = options.delimiter;
  if (account.certificate_expiry.empty())
    account.certificate_expiry = text::format_br(started + std::chrono::hours(24 * 365));
  std::lock_guard lock(mutex_);
  // the same login given again replaces the earlier one
  for (Account& a : accounts_)
    if (a.cnpj == account.cnpj && a.grupo == account.grupo && a.usuario == account.usuario) {
      a = std::move(account);
      return;
    }
  accounts_.push_back(std::move(account));
}

std::optional<Account> ServerState::authenticate(const std::string& header) const {
  std::lock_guard lock(mutex_);
  for (const Account& a : accounts_) {
    // The credentials must appear in this exact order and spelling, password included.
    std::string expected = "ManagerAPIWeb=cnpj=" + a.cnpj + "&grupo=" + a.grupo + "&usuario=" + a.usuario +
                           "&senha=" + a.senha;
    size_t p = header.find(expected);
    if (p == std::string::npos) continue;
    // The match must start the header or follow ";" or a space, and end at ";" or the end of the
    // header. Without the end test a password "abc" would also accept "abcd".
    if (p > 0 && header[p - 1] != ';' && header[p - 1] != ' ') continue;
    size_t end = p + expected.size();
    if (end == header.size() || header[end] == ';') return a;
  }
  return std::nullopt;
}

std::vector<std::string> ServerState::passwords() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> list;
  for (const Account& a : accounts_) list.push_back(a.senha);
  return list;
}

std::optional<Account> ServerState::account_by_cnpj(const std::string& grupo, const std::string& cnpj) const {
  std::lock_guard lock(mutex_);
  for (const Account& a : accounts_)
    if (a.grupo == grupo && a.cnpj == cnpj) return a;
  return std::nullopt;
}

std::string ServerState::mode(const std::string& grupo, Kind kind) const {
  std::lock_guard lock(mutex_);
  auto it = modes_.find(mode_key(grupo, kind));
  // A group whose mode was never set counts as "Normal".
  return it == modes_.end() ? "Normal" : it->second;
}

void ServerState::set_mode(const std::string& grupo, Kind kind, const std::string& word) {
  std::lock_guard lock(mutex_);
  modes_[mode_key(grupo, kind)] = word;
}

bool ServerState::taxable_unit(const std::string& grupo) const {
  std::lock_guard lock(mutex_);
  auto it = taxable_unit_.find(grupo);
  return it != taxable_unit_.end() && it->second;
}

void ServerState::set_taxable_unit(const std::string& grupo, bool on) {
  std::lock_guard lock(mutex_);
  taxable_unit_[grupo] = on;
}

std::string ServerState::keep_file(std::string content) {
  std::string token = text::random_token(32);
  std::lock_guard lock(mutex_);
  files_[token] = std::move(content);
  return token;
}

std::optional<std::string> ServerState::file(const std::string& token) const {
  std::lock_guard lock(mutex_);
  auto it = files_.find(token);
  if (it == files_.end()) return std::nullopt;
  return it->second;
}

namespace {
// The bytes an entry holds: its texts' capacities, not only their lengths.
size_t size_of(const LoggedRequest& e) {
  // Capacity counts because it is the memory really held, which is what log_total_bytes limits.
  size_t n = sizeof e + e.time.capacity() + e.method.capacity() + e.target.capacity() + e.body.capacity() +
             e.answer.capacity() + e.account.capacity() + e.headers.capacity() * sizeof(e.headers[0]);
  for (const auto& [k, v] : e.headers) n += k.capacity() + v.capacity();
  return n;
}
}  // namespace

void ServerState::log(LoggedRequest entry) {
  std::lock_guard lock(mutex_);
  entry.sequence = ++log_sequence_;
  log_bytes_ += size_of(entry);
  log_.push_back(std::move(entry));
  // Drops the oldest entries until both limits hold. An entry larger than the byte limit by itself
  // is dropped too, leaving the log empty. The size is measured again on removal, so entries must
  // not change while they are in the log.
  while (!log_.empty() && (log_.size() > options.log_capacity || log_bytes_ > options.log_total_bytes)) {
    log_bytes_ -= size_of(log_.front());
    log_.pop_front();
  }
}

std::vector<LoggedRequest> ServerState::log_entries() const {
  std::lock_guard lock(mutex_);
  return {log_.begin(), log_.end()};
}

void ServerState::clear_log() {
  std::lock_guard lock(mutex_);
  log_.clear();
  // The byte count goes back with the entries, but the sequence runs on, so numbers are not reused
  // after clearing.
  log_bytes_ = 0;
}

std::string ServerState::new_protocol(const std::string& uf) {
  long long seq = store.next_value("protocolo");
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  // Anything but two digits falls back to "35". For "43", year 2025 and sequence 7 the result is
  // 143250000000007, 15 digits.
  std::string u = uf.size() == 2 && text::all_digits(uf) ? uf : "35";
  std::snprintf(buf, sizeof buf, "1%s%02d%010lld", u.c_str(), tm.tm_year % 100, seq);
  return buf;
}

}  // namespace manager_edoc
