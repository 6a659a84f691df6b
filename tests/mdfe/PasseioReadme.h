#pragma once
// The README's first tour of the demo, read from README.md itself: the values a newcomer types
// and the commands the tour names, so that the tests play and check what the guide says.
#include <string>
#include <vector>

struct PasseioReadme {
  std::string emitente, emitenteFantasia;           // "Type `1003` (TRANSLITORAL) in the Emitente box"
  std::string ufInicial, cepInicial, ufFinal, cepFinal, tipoCarga, produto, produtoDescricao;
  std::string placa, romaneio, motorista;           // the load the plate brings
  std::string chaveCte;                             // the CT-e typed by its key
  std::string responsavelSeguro, seguradora, apolice, cnpjResponsavel, cnpjSeguradora, averbacao;
  std::string lacre;
  std::string portaManager;                         // where ./dev run starts the Manager eDoc stand-in
  std::vector<std::string> comandos;                // "./dev run --company 2" ...
  std::vector<std::string> arquivos;                // files of the repository the tour names
};

// Throws std::runtime_error naming the piece of the tour it cannot find.
PasseioReadme LePasseioReadme();
