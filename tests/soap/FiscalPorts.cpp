/*
 * Runs the unit initializers that the port tests share and checks, through gtest expectations,
 * what the registries then hold. CheckPieces watches each piece through the type registry's call
 * observer, then passes the unit's stored registrations to CheckOrder. CheckPlatformPort examines
 * one interface entry, and SharedPairs compares two units by namespace and XML name. The checks
 * read global registries, so the units concerned must have registered first.
 */
#include "FiscalPorts.h"

#include <gtest/gtest.h>

#include <map>

#include "Units.h"
#include "WSCTe.h"
#include "WSCargas.h"
#include "WSMDFe.h"
#include "WSNFe.h"

void InitializeFiscalPorts() {
  InitializeUnits();
  WSCargas::Initialization();
  WSNFe::Initialization();
  WSCTe::Initialization();
  WSMDFe::Initialization();
}

std::vector<std::vector<soap::TRegistration>> CheckPieces(const std::string& unit,
                                                          const std::vector<TPiece>& pieces) {
  std::vector<std::vector<soap::TRegistration>> all;
  for (const TPiece& piece : pieces) {
    std::vector<soap::TRegistration> seen;
    // The observer holds a reference to this iteration's list, so it must be cleared before that
    // list is moved away and goes out of scope.
    soap::RemClassRegistry().SetCallObserver([&seen](const soap::TRegistration& r) { seen.push_back(r); });
    piece.Run();
    soap::RemClassRegistry().SetCallObserver({});
    SCOPED_TRACE(unit + " piece " + std::to_string(all.size() + 1));
    int classes = 0, infos = 0, items = 0;
    for (const soap::TRegistration& r : seen) {
      if (r.Call == soap::TRegistration::ExternalPropName) {
        ++items;
      } else if (r.Call == soap::TRegistration::XSClass) {
        ++classes;
      } else {
        ++infos;
      }
    }
    EXPECT_EQ(classes, piece.classes);
    EXPECT_EQ(infos, piece.infos);
    EXPECT_EQ(items, piece.items);
    all.push_back(std::move(seen));
  }
  // Order is checked on the registry's own list for the unit, which holds what all the pieces
  // stored, not on the calls seen piece by piece.
  CheckOrder(soap::RemClassRegistry().Registrations(unit));
  return all;
}

void CheckOrder(const std::vector<soap::TRegistration>& regs) {
  std::map<const soap::TTypeInfo*, std::size_t> at;
  for (std::size_t i = 0; i < regs.size(); ++i) {
    if (regs[i].Call == soap::TRegistration::XSClass) at[regs[i].Info] = i;
    if (regs[i].Call != soap::TRegistration::ExternalPropName) continue;
    // Walks back over neighbouring item names to the registration that opens the run. With a class
    // at 4 and item names at 5 and 6, i = 6 ends at j = 4, and both must carry the same Info.
    std::size_t j = i;
    while (j > 0 && regs[j].Call == soap::TRegistration::ExternalPropName) --j;
    EXPECT_EQ(regs[j].Info, regs[i].Info) << regs[i].Name;
  }
  for (auto [info, i] : at)
    if (info->Parent) {
      // A parent that was never registered as a class makes at() throw, which also fails the test.
      EXPECT_LT(at.at(info->Parent), i) << info->Name;
    }
}

void CheckPlatformPort(const soap::TInterfaceEntry& port, const std::string& name) {
  EXPECT_EQ(port.Namespace, Service);
  EXPECT_EQ(port.WSDLEncoding, "utf-8");
  EXPECT_TRUE(port.HasOption(soap::ioDocument));
  for (const soap::TMethodEntry& m : port.Methods) {
    SCOPED_TRACE(m.Name);
    EXPECT_EQ(port.SOAPAction(m.Name), Service + name + "/" + m.Name);
    EXPECT_EQ(m.ReturnAttributes.Text(), "[ReturnName=\"" + m.Name + "Result\"]");
    EXPECT_EQ(m.Options, 5u);
    // Params.back() on an empty list is undefined, so this leaves the function before the result
    // checks.
    ASSERT_FALSE(m.Params.empty());
    EXPECT_EQ(m.Params.back().Name, m.Name + "Result");
    EXPECT_EQ(m.Params.back().Attributes.Text(), "[Namespace=\"" + DC + "ZIZ.WebService\"]");
    EXPECT_EQ(m.Params.back().Options, 4u);
  }
}

std::pair<int, int> SharedPairs(const std::string& unit, const std::string& other) {
  int shared = 0, total = 0;
  auto& reg = soap::RemClassRegistry();
  for (const soap::TRegistration& r : reg.Registrations(unit)) {
    // An item name carries the Info of its class, so counting it would count that class again.
    if (r.Call == soap::TRegistration::ExternalPropName) continue;
    ++total;
    const soap::TTypeEntry* e = reg.Find(*r.Info);
    if (reg.FindType(other, e->URI, e->XMLName())) ++shared;
  }
  return {shared, total};
}
