#pragma once
// The slip services the manager reaches after a send: the generation run and the registration
// service's hooks live in the slip subsystem, which fills these when the module loads. Left
// empty (no slip subsystem in the build), the manager's slip step does nothing.
#include <functional>
#include <string>

class TF_eDoc;

enum TOperacaoBoleto { opEnviar, opReenviar, opVisualizar };

struct TServicosBoleto {
  // The generation run over the notes listed under key 9 for company `Empresa`, slips made only
  // for titles without one: true when every title succeeded.
  std::function<bool(double Empresa, TOperacaoBoleto Operacao)> GerarBoletos;
  // The remittance type of the default account of the first title of the screen's selection.
  std::function<std::string(TF_eDoc* Tela)> RetornarTipoRemessa;
  // The registration run for the titles of the screen's selection.
  std::function<void(TF_eDoc* Tela)> RegistrarBoletosPlugBoleto;
};

TServicosBoleto& ServicosBoleto();
