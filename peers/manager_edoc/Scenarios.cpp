/*
 * Keeps an ordered list of rules that decide how coming requests and documents are answered.
 * Outcome and request rules go through take(), which hands out a copy and counts the rule down
 * until it is spent; condition() just looks and leaves the rule in place. One mutex guards the
 * list: the public methods lock it, and take() relies on its caller holding it.
 */
#include "Scenarios.h"

#include <algorithm>

namespace manager_edoc {

namespace {
struct Name {
  Action action;
  const char* name;
};
const Name kNames[] = {
    {Action::Authorise, "authorise"},
    {Action::Reject, "reject"},
    {Action::Deny, "deny"},
    {Action::Processing, "processing"},
    {Action::Contingency, "contingency"},
    {Action::Exception, "exception"},
    {Action::Slow, "slow"},
    {Action::Drop, "drop"},
    {Action::DropAfter, "drop_after"},
    {Action::Raw, "raw"},
    {Action::ExpiredCertificate, "expired_certificate"},
    {Action::AutomaticNumbering, "automatic_numbering"},
    {Action::Paralysed, "paralysed"},
};

bool matches(const Scenario& s, const std::string& cnpj, const std::vector<std::string>& keys) {
  // A rule with a key is judged by the key alone, even if it also names a CNPJ; with neither it
  // matches everyone.
  if (!s.chave.empty()) return std::find(keys.begin(), keys.end(), s.chave) != keys.end();
  return s.cnpj.empty() || s.cnpj == cnpj;
}
}  // namespace

const char* action_name(Action action) {
  for (const Name& n : kNames)
    if (n.action == action) return n.name;
  return "";
}

std::optional<Action> action_from_name(const std::string& name) {
  for (const Name& n : kNames)
    if (name == n.name) return n.action;
  return std::nullopt;
}

bool is_outcome(Action a) {
  return a == Action::Authorise || a == Action::Reject || a == Action::Deny ||
         a == Action::Processing || a == Action::Contingency;
}

bool is_condition(Action a) {
  return a == Action::ExpiredCertificate || a == Action::AutomaticNumbering || a == Action::Paralysed;
}

void Scenarios::add(Scenario s) {
  std::lock_guard lock(mutex_);
  rules_.push_back(std::move(s));
}

void Scenarios::clear() {
  std::lock_guard lock(mutex_);
  rules_.clear();
}

std::vector<Scenario> Scenarios::list() const {
  std::lock_guard lock(mutex_);
  return rules_;
}

namespace {
std::optional<Scenario> take(std::vector<Scenario>& rules, bool (*kind)(Action),
                             const std::string& cnpj, const std::vector<std::string>& keys,
                             const std::string& operacao = {}) {
  // Rules naming a key come before rules naming a CNPJ.
  for (int pass = 0; pass < 2; ++pass) {
    for (auto it = rules.begin(); it != rules.end(); ++it) {
      // Pass 0 skips rules without a key and pass 1 skips those with one, so a key rule added last
      // still beats an earlier CNPJ rule. Within a pass the oldest wins.
      if (!kind(it->action) || it->chave.empty() != (pass == 1)) continue;
      if (!matches(*it, cnpj, keys)) continue;
      if (!it->operacao.empty() && it->operacao != operacao) continue;
      // Copied first, because erase() destroys the rule. With times = 2 the first take leaves 1
      // and the second removes it.
      Scenario found = *it;
      if (it->times > 0 && --it->times == 0) rules.erase(it);  // times <= 0: until cleared
      return found;
    }
  }
  return std::nullopt;
}

bool is_event_outcome(Action a) { return a == Action::Authorise || a == Action::Reject; }

bool is_request(Action a) {
  return a == Action::Exception || a == Action::Slow || a == Action::Drop || a == Action::DropAfter ||
         a == Action::Raw;
}
}  // namespace

std::optional<Scenario> Scenarios::take_outcome(const std::string& cnpj, const std::string& chave,
                                                bool event) {
  std::lock_guard lock(mutex_);
  return take(rules_, event ? is_event_outcome : is_outcome, cnpj, {chave});
}

std::optional<Scenario> Scenarios::take_request(const std::string& cnpj, const std::vector<std::string>& keys,
                                                const std::string& operacao) {
  std::lock_guard lock(mutex_);
  return take(rules_, is_request, cnpj, keys, operacao);
}

bool Scenarios::condition(const std::string& cnpj, Action action) const {
  std::lock_guard lock(mutex_);
  // Neither the count nor the key of a rule plays a part here, so a condition holds until clear().
  for (const Scenario& s : rules_)
    if (s.action == action && (s.cnpj.empty() || s.cnpj == cnpj)) return true;
  return false;
}

}  // namespace manager_edoc
