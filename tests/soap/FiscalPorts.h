#pragma once
// What the tests of the platform's fiscal-document ports (NF-e, CT-e, MDF-e) share: the units
// initialized in the module's order, the namespaces, and checks of the registration pieces.
#include <string>
#include <utility>
#include <vector>

#include "soap/InvokeRegistry.h"
#include "soap/TypeRegistry.h"

inline const std::string DC = "http://schemas.datacontract.org/2004/07/";
inline const std::string Service = "http://tempuri.org/";
inline const std::string Arrays = "http://schemas.microsoft.com/2003/10/Serialization/Arrays";

// The test units, then the platform's ports in the module's unit order (each once).
void InitializeFiscalPorts();

// One piece of a type-registration routine and the calls it must make.
struct TPiece {
  void (*Run)();
  int classes, infos, items;
};
// Runs each piece and checks its counts and the unit's order (CheckOrder); answers what each
// piece registered.
std::vector<std::vector<soap::TRegistration>> CheckPieces(const std::string& unit,
                                                          const std::vector<TPiece>& pieces);
// Item names follow their class at once; each element class comes after its type class.
void CheckOrder(const std::vector<soap::TRegistration>& regs);

// Namespace, encoding, document style, SOAP action template and the method and result
// registrations that every operation of the platform's ports has.
void CheckPlatformPort(const soap::TInterfaceEntry& port, const std::string& name);

// Of the unit's class and type registrations, how many name a namespace and XML name that
// `other` registered too, and how many there are.
std::pair<int, int> SharedPairs(const std::string& unit, const std::string& other);
