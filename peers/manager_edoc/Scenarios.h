#pragma once
// Scenario control: what the server answers next for a CNPJ or an access key.
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace manager_edoc {

enum class Action {
  // Outcomes of the next authority step (send, resolve, event) of a matching document.
  Authorise,
  Reject,       // cstat + text
  Deny,
  Processing,   // stays "ENVIADA", lote em processamento
  Contingency,  // registered in contingency (999)
  // Answers of the next matching request.
  Exception,    // "EXCEPTION" + class + text
  Slow,         // delay by ms, then the normal answer
  Drop,         // the connection is closed without an answer
  DropAfter,    // the operation runs, then the connection is closed without its answer
  Raw,          // the answer is the rule's text as it stands (empty, without delimiters ...)
  // Standing conditions of a CNPJ (or of every account when the CNPJ is empty) until cleared.
  ExpiredCertificate,
  AutomaticNumbering,
  Paralysed,
};

const char* action_name(Action action);
std::optional<Action> action_from_name(const std::string& name);
bool is_outcome(Action action);
bool is_condition(Action action);

struct Scenario {
  std::string cnpj;   // digits; empty with an empty key matches every request
  std::string chave;  // access key; takes precedence over the CNPJ
  Action action = Action::Authorise;
  int cstat = 0;
  std::string text;
  std::string exception_class;
  int ms = 0;
  int times = 1;  // answers it applies to; -1 until cleared (conditions ignore it)
  std::string operacao;  // request-level rules: only requests of this operation ("resolve"), empty any
};

class Scenarios {
 public:
  void add(Scenario s);
  void clear();
  std::vector<Scenario> list() const;

  // Takes (and counts down) the first outcome rule for the key or CNPJ. An event (cancellation,
  // closing, driver, voiding) takes only Authorise and Reject rules.
  std::optional<Scenario> take_outcome(const std::string& cnpj, const std::string& chave, bool event);
  // Takes the first request-level rule matching the CNPJ or one of the keys, and the operation.
  std::optional<Scenario> take_request(const std::string& cnpj, const std::vector<std::string>& keys,
                                       const std::string& operacao);
  bool condition(const std::string& cnpj, Action action) const;

 private:
  mutable std::mutex mutex_;
  std::vector<Scenario> rules_;
};

}  // namespace manager_edoc
