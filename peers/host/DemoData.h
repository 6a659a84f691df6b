#pragma once
// The demo database: a small carrier's rows, kept as SQL text under peers/host/demo/ and built
// into the program.
#include <string>
#include <vector>

namespace oracle {
class ISession;
}

namespace host {

struct DemoScript {
  const char* name;  // file name, e.g. "10_empresas.sql"
  const char* sql;   // statements ended by ";"
};

const std::vector<DemoScript>& DemoScripts();

// Runs every demo script in one transaction; on failure nothing stays and the error names the
// script and the statement.
void LoadDemoData(oracle::ISession& session);

}  // namespace host
