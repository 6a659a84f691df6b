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
// The rows of the demo's master database, the one reached through the database link MASTER.
const std::vector<DemoScript>& MasterDemoScripts();

// Runs the scripts in one transaction; on failure nothing stays and the error names the script
// and the statement.
void LoadDemoData(oracle::ISession& session, const std::vector<DemoScript>& scripts = DemoScripts());

}  // namespace host
