// The test build's fourth export: the manager opened on one family and its ids, after DORude.
#include <cstdint>

#include "modulo/EntradasTeste.h"
#include "modulo/LibraryLoad.h"
#include "rtl/Exception.h"

#define NORVA_EXPORT extern "C" __attribute__((visibility("default")))

NORVA_EXPORT void Ex_eDoc_Teste(const char* familia, const char* chaves) {
  if (!modulo::BibliotecaCarregada()) throw Exception("DORude must run before the manager is opened");
  modulo::AbreGerenciadorTeste(familia ? familia : "", chaves ? chaves : "");
}
