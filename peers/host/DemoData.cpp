/*
 * Splits each script into statements and executes them in order on the caller's session, with one
 * commit after the last.
 */
#include "DemoData.h"

#include "oracle/Database.h"

#include "HostOptions.h"

namespace host {

void LoadDemoData(oracle::ISession& session, const std::vector<DemoScript>& scripts) {
  session.StartTransaction();
  try {
    for (const DemoScript& script : scripts) {
      for (const std::string& statement : oracle::SplitScript(script.sql)) {
        try {
          session.Execute(statement);
        } catch (const std::exception& e) {
          throw HostError(std::string("demo data ") + script.name + ": " + e.what() + " in: " +
                          statement.substr(0, 120));
        }
      }
    }
    session.Commit();
  } catch (...) {
    // The HostError built above lands here too, its message complete before the rollback, and goes
    // on unchanged.
    session.Rollback();
    throw;
  }
}

}  // namespace host
