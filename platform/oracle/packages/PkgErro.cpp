// NORVA.PKG_ERRO: the user's text of a database error, from the mapping in NORVA.MENSAGEM_ERRO.
#include <cstdlib>

#include "oracle/Database.h"
#include "Packages.h"

namespace oracle::packages {

namespace {

struct OraError {
  int code = -1;
  std::string text;    // after "ORA-nnnnn: " up to the end of the line
  std::string object;  // the name in parentheses, e.g. NORVA.PK_X or "NORVA"."T"."C"
};

OraError Parse(const std::string& msg) {
  OraError e;
  for (size_t p = msg.find("ORA-"); p != std::string::npos; p = msg.find("ORA-", p + 4)) {
    if (p + 9 > msg.size()) break;
    bool digits = true;
    for (size_t k = p + 4; k < p + 9; ++k) digits = digits && msg[k] >= '0' && msg[k] <= '9';
    if (!digits) continue;
    e.code = std::atoi(msg.substr(p + 4, 5).c_str());
    size_t b = p + 9;
    if (b < msg.size() && msg[b] == ':') ++b;
    while (b < msg.size() && msg[b] == ' ') ++b;
    const size_t end = msg.find_first_of("\r\n", b);
    e.text = msg.substr(b, end == std::string::npos ? std::string::npos : end - b);
    const size_t open = e.text.find('('), close = e.text.rfind(')');
    if (open != std::string::npos && close != std::string::npos && close > open) e.object = e.text.substr(open + 1, close - open - 1);
    break;
  }
  return e;
}

// The mapped user text, empty when the error has no mapping.
std::string Mapped(RoutineCall& call, const OraError& e) {
  if (e.code >= 20000 && e.code <= 20999) return e.text;
  if (e.code < 0) return {};
  std::vector<Bind> binds{{"CODIGO", Value::FromInteger(e.code)}};
  auto c = call.session.Execute("SELECT MENSAGEM FROM NORVA.MENSAGEM_ERRO WHERE CODIGO = :CODIGO", binds);
  if (!c->Next() || c->Get(0).IsNull()) return {};
  std::string text = c->Get(0).text;
  const size_t mark = text.find("%s");
  if (mark != std::string::npos) text.replace(mark, 2, e.object);
  return text;
}

}  // namespace

void RegisterPkgErro() {
  auto& r = Routines::Instance();
  r.Add({"NORVA.PKG_ERRO.MENSAGEM_ERRO", true, 1, 1, {}, [](RoutineCall& c) {
           const std::string msg = c.Text(0);
           const std::string mapped = Mapped(c, Parse(msg));
           return Value::FromText(mapped.empty() ? msg : mapped);
         }});
  r.Add({"NORVA.PKG_ERRO.MENSAGEM_PKG", true, 1, 1, {}, [](RoutineCall& c) {
           return Value::FromText(Mapped(c, Parse(c.Text(0))));
         }});
}

}  // namespace oracle::packages
