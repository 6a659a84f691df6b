// The binding units stand in the module's load sequence, in unit order, and initialize once.
#include <gtest/gtest.h>

#include <algorithm>

#include "soap/InvokeRegistry.h"
#include "modulo/LibraryUnits.h"
#include "soap/TypeRegistry.h"

namespace {

TEST(ModuleUnits, BindingUnitsInitializeInUnitOrderOnce) {
  // Holds names only, so the module may load further units between these; the comparison below
  // concerns their relative order.
  const std::vector<std::string> order{"WS_CEP", "WSCargas", "WSNFe", "WSCTe", "WSMDFe",
                                       "InvoiceCareServices1", "WS_MDE", "WS_PamCard"};
  std::vector<std::string> found;
  // Names are collected in load sequence, so a missing, doubled or swapped unit makes found differ
  // from order.
  for (const TUnidadeModulo& u : UnidadesModulo())
    if (std::find(order.begin(), order.end(), u.Nome) != order.end()) found.push_back(u.Nome);
  EXPECT_EQ(found, order);
  auto run = [&] {
    for (const TUnidadeModulo& u : UnidadesModulo())
      if (std::find(order.begin(), order.end(), u.Nome) != order.end()) u.Inicializacao();
  };
  run();
  // The baseline is taken after one full run, so it holds even when the units were initialized
  // earlier in the process.
  auto calls = soap::InvRegistry().CallCount() + soap::RemClassRegistry().CallCount();
  EXPECT_NE(soap::InvRegistry().FindByName("ISDMCep"), nullptr);
  run();
  EXPECT_EQ(soap::InvRegistry().CallCount() + soap::RemClassRegistry().CallCount(), calls);
}

}  // namespace
