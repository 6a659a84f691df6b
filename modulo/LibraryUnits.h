#pragma once
// The units of the module that have work to do when the library loads and unloads, in unit order.
// Each subsystem registers its units in its CMakeLists.txt with norva_module_unit(); the build
// writes the table, so the order is the registration order and never the order in which the
// linker happens to place static constructors.
#include <vector>

struct TUnidadeModulo {
  const char* Nome;
  void (*Inicializacao)();  // may be null
  void (*Finalizacao)();    // may be null
};

const std::vector<TUnidadeModulo>& UnidadesModulo();
