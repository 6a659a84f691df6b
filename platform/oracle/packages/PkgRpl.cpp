// NORVA.PKG_RPL: the session's replication mode, on between ENABLE_ and DISABLE_REPLICATION_MODE.
#include "Packages.h"

namespace oracle::packages {

// A key not in the map reads as off, so the mode is off until the enabling routine has run on this
// state.
bool ReplicationMode(const std::map<std::string, Value>& state) {
  auto it = state.find("PKG_RPL.REPLICATION_MODE");
  return it != state.end() && it->second.integer == 1;
}

void RegisterPkgRpl() {
  auto& r = Routines::Instance();
  r.Add({"NORVA.PKG_RPL.ENABLE_REPLICATION_MODE", false, 0, 0, {}, [](RoutineCall& c) {
           c.state["PKG_RPL.REPLICATION_MODE"] = Value::FromInteger(1);
           return Value::Null();
         }});
  r.Add({"NORVA.PKG_RPL.DISABLE_REPLICATION_MODE", false, 0, 0, {}, [](RoutineCall& c) {
           // Enabling is a flag, not a count: one call here ends the mode however many enabling
           // calls came before.
           c.state["PKG_RPL.REPLICATION_MODE"] = Value::FromInteger(0);
           return Value::Null();
         }});
}

}  // namespace oracle::packages
