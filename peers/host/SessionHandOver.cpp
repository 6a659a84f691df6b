/*
 * Readies the host's session with two server blocks and leaves the connection parameters as rows,
 * all through the session the caller passes in.
 */
#include "SessionHandOver.h"

#include "oracle/Session.h"

#include "HostOptions.h"

namespace host {

// The user name comes from the session, not from the options, so the session has to exist first.
// The numbers become text because C_VALUE is bound as text.
ConnectionParameters HostConnectionParameters(const HostOptions& options, const oracle::ISession& session) {
  return {
      {"SERVER NAME", options.database},
      {"USER NAME", session.UserName()},
      {"LANGUAGE", std::to_string(options.language)},
      {"DEFAULT COMPANY", std::to_string(options.company)},
  };
}

void PrepareHostSession(oracle::ISession& session, const HostOptions& options) {
  session.Execute("BEGIN NORVA.SET_NLS_PARAMETERS; END;");
  std::vector<oracle::Bind> binds = {{"empresa", oracle::Value::FromInteger(options.company)}};
  session.Execute("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(:empresa); END;", binds);
}

void WriteHandOverRows(oracle::ISession& session, const ConnectionParameters& parameters) {
  int64_t order = 0;
  for (const auto& [name, value] : parameters) {
    std::vector<oracle::Bind> binds = {
        {"NAME", oracle::Value::FromText("*BDE*" + name)},
        {"C_VALUE", oracle::Value::FromText(value)},
        {"N_VALUE", oracle::Value::FromInteger(++order)},
    };
    // The place is counted up before it is bound: "LANGUAGE", third in the list, becomes
    // "*BDE*LANGUAGE" with N_VALUE 3.
    session.Execute("INSERT INTO NORVA.NORVA_SESSION (NAME, C_VALUE, N_VALUE) VALUES (:NAME, :C_VALUE, :N_VALUE)",
                    binds);
  }
}

}  // namespace host
