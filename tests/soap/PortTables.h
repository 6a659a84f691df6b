#pragma once
// A unit's port table (soap/tables/<unit>/port.tsv) read back and checked against what the
// unit registered for each parameter: the registration follows from the parameter's kind.
#include <map>
#include <set>
#include <string>

#include "soap/InvokeRegistry.h"

// Parameters of the port by kind ("int", "decimal", "string", "dateTime", "enumeration",
// "class", "array", "stream", "result"); each parameter's registration is checked on the way.
// Parameters of the kinds in `unregistered` must have none.
std::map<std::string, int> CheckParamRegistrations(
    const std::string& unit, const soap::TInterfaceEntry& port,
    const std::set<std::string>& unregistered = {"int", "decimal"});
