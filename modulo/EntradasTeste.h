#pragma once
// The test build's entries into the electronic-document manager: one per document family, each
// writing the selection its entry reads and opening the manager on it.
#include <string>
#include <vector>

class TF_eDoc;

namespace modulo {

struct EntradaTeste {
  const char* familia;
  void (*abre)(TF_eDoc* manager, const std::vector<double>& chaves);
};

const std::vector<EntradaTeste>& EntradasTeste();

// Opens the manager on `familia` ("mdfe", "nfe", ...) with the ids in `chaves` ("12,13"), runs it
// modally and frees it. Throws for an unknown family or a malformed id.
void AbreGerenciadorTeste(const std::string& familia, const std::string& chaves);

}  // namespace modulo
