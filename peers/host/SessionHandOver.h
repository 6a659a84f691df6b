#pragma once
// The connection parameters the host leaves for the module in NORVA.NORVA_SESSION before DORude.
#include <string>
#include <utility>
#include <vector>

namespace oracle {
class ISession;
}

namespace host {

struct HostOptions;

using ConnectionParameters = std::vector<std::pair<std::string, std::string>>;

// The host's connection parameters, in the order it hands them over. A password is never among
// them: a connection of the module's own takes it from the installation's settings.
ConnectionParameters HostConnectionParameters(const HostOptions& options, const oracle::ISession& session);

// Prepares the host's own session as the host ERP does after logging in: the national-language
// settings and the current company.
void PrepareHostSession(oracle::ISession& session, const HostOptions& options);

// One row per parameter: NAME "*BDE*" + name, C_VALUE the value, N_VALUE its place from 1.
void WriteHandOverRows(oracle::ISession& session, const ConnectionParameters& parameters);

}  // namespace host
