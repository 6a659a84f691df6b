#pragma once
// The printers installed in the print system, in its order.
#include <string>
#include <vector>

namespace report {

// NORVA_PRINTERS (names separated by ';') when set, else the destinations `lpstat -e` lists;
// empty when there is no print system.
std::vector<std::string> InstalledPrinters();

}  // namespace report
