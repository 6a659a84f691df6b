/*
 * Walks a unit's tab-separated port table and compares its argument rows with the parameter
 * entries held by the port's interface. The expected attribute text and options are derived from
 * the row's type, looked up in the type registry under the unit's name, so the unit has to be
 * registered first. Mismatches are recorded as non-fatal failures and the walk goes on to the next
 * row.
 */
#include "PortTables.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "soap/TypeRegistry.h"

namespace {

const std::string Message = "http://schemas.microsoft.com/Message";

// A path that does not open fails the expectation but still gives back an empty list. A trailing
// tab adds no empty field, so a row can be shorter than its columns suggest.
std::vector<std::vector<std::string>> Rows(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in) << path;
  std::vector<std::vector<std::string>> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> row;
    std::stringstream fields(line);
    std::string f;
    while (std::getline(fields, f, '\t')) row.push_back(f);
    rows.push_back(row);
  }
  return rows;
}

const soap::TTypeInfo* TypeNamed(const std::string& unit, const std::string& name) {
  for (const soap::TRegistration& r : soap::RemClassRegistry().Registrations(unit))
    if (r.Call != soap::TRegistration::ExternalPropName && r.Name == name) return r.Info;
  return nullptr;
}

}  // namespace

std::map<std::string, int> CheckParamRegistrations(const std::string& unit,
                                                   const soap::TInterfaceEntry& port,
                                                   const std::set<std::string>& unregistered) {
  std::map<std::string, int> kinds;
  for (const auto& row : Rows(std::string(SOAP_TABLES) + "/" + unit + "/port.tsv")) {
    if (row[0] == "op") {
      const soap::TMethodEntry* m = port.FindMethod(row[1]);
      EXPECT_NE(m, nullptr) << row[1];
      // For an operation GerarCarregamento this looks for GerarCarregamentoResult, and a method
      // without such an entry is not counted.
      if (m && m->FindParam(row[1] + "Result")) ++kinds["result"];
      continue;
    }
    if (row[0] != "arg") continue;
    const soap::TMethodEntry* m = port.FindMethod(row[1]);
    if (!m) continue;
    const std::string& type = row[3];
    const soap::TParamEntry* p = m->FindParam(row[2]);
    SCOPED_TRACE(row[1] + "." + row[2] + " " + type);
    std::string kind, attributes;
    // Holds for texts, classes and arrays; enumerations and byte sequences set it to 0 below.
    unsigned options = 4;
    if (unregistered.count(type)) {
      kind = type;
      EXPECT_EQ(p, nullptr);
      ++kinds[kind];
      continue;
    }
    if (type == "string" || type == "dateTime") {
      kind = type;
    } else {
      const soap::TTypeInfo* info = TypeNamed(unit, type);
      if (!info) {
        ADD_FAILURE() << "no registered type";
        continue;
      }
      const soap::TTypeEntry* e = soap::RemClassRegistry().Find(*info);
      attributes = "[Namespace=\"" + e->URI + "\"";
      if (info->Kind == soap::TTypeKind::Enumeration) {
        kind = "enumeration";
        options = 0;
      } else if (info->Kind == soap::TTypeKind::Class) {
        kind = "class";
      } else if (info->ItemKind == soap::TKind::Byte) {
        kind = "stream";
        options = 0;
        EXPECT_EQ(e->URI, Message);
      } else {
        kind = "array";
        // An item type with its own registration gives its XML name; a built-in item has no type
        // info and falls back on its kind's name.
        std::string item = info->Item ? soap::RemClassRegistry().Find(*info->Item)->XMLName()
                                      : soap::KindName(info->ItemKind);
        attributes += ", ArrayItemName=\"" + item + "\"";
      }
      attributes += "]";
    }
    // Counted before the entry is tested, so the tally follows the table even where a registration
    // is absent.
    ++kinds[kind];
    if (!p) {
      ADD_FAILURE() << "not registered";
      continue;
    }
    EXPECT_EQ(p->Attributes.Text(), attributes);
    EXPECT_EQ(p->Options, options);
  }
  return kinds;
}
