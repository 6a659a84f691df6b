#pragma once
// The bank rules: one rule class per bank code, registered as "TbolBanco" plus the three-digit
// code when the module loads. The set of classes is closed: only the 27 banks of the engine's own
// table can be registered, and a code is looked up only as a three-digit number.
#include <string>
#include <string_view>

#include "rtl/Classes.h"

class TbolTitulo;
class TbolCobranca;

// The published operations of one bank's rule class. Rules keep no state: all they need comes
// from their arguments.
struct TbolRegraBanco {
  const char* Classe;  // "TbolBanco001"
  const char* Codigo;  // "001"
  const char* Nome;
  std::string (*Digito)(const TbolTitulo& ATitulo);
  std::string (*CampoLivre)(const TbolTitulo& ATitulo);
  void (*Formatacao)(const TbolTitulo& ATitulo, std::string& AAgenciaCodigoCedente, std::string& ANossoNumero,
                     std::string& ACarteira, std::string& AEspecieDocumento, std::string& AUsoBanco);
  bool (*Remessa)(const TbolRegraBanco& ABanco, TbolCobranca& ACobranca, TStringList& Remessa);
  bool (*Retorno)(const TbolRegraBanco& ABanco, TbolCobranca& ACobranca, const TStrings& Retorno);

  std::string GetNomeBanco() const { return Nome; }
  std::string CalcularDigitoNossoNumero(const TbolTitulo& ATitulo) const { return Digito(ATitulo); }
  std::string GetCampoLivreCodigoBarra(const TbolTitulo& ATitulo) const { return CampoLivre(ATitulo); }
  void FormatarBoleto(const TbolTitulo& ATitulo, std::string& AAgenciaCodigoCedente, std::string& ANossoNumero,
                      std::string& ACarteira, std::string& AEspecieDocumento, std::string& AUsoBanco) const {
    Formatacao(ATitulo, AAgenciaCodigoCedente, ANossoNumero, ACarteira, AEspecieDocumento, AUsoBanco);
  }
  bool GerarRemessa(TbolCobranca& ACobranca, TStringList& ARemessa) const { return Remessa(*this, ACobranca, ARemessa); }
  bool LerRetorno(TbolCobranca& ACobranca, const TStrings& ARetorno) const { return Retorno(*this, ACobranca, ARetorno); }
};

// The registered class for a bank code (formatted right-aligned to three characters with zeros),
// or nullptr.
const TbolRegraBanco* ProcuraRegraBanco(std::string_view CodigoBanco);
// The registered class of that name ("TbolBanco" and three digits), or nullptr.
const TbolRegraBanco* ProcuraClasseBanco(std::string_view NomeClasse);
// Registers one of the engine's own bank classes; any other raises.
void RegistraRegraBanco(const TbolRegraBanco& Regra);

// The slip forms hand their five box texts to the bank of the title; a bank without a class
// leaves them as they are.
void FormatarBoleto(const TbolTitulo& ATitulo, std::string& AAgenciaCodigoCedente, std::string& ANossoNumero,
                    std::string& ACarteira, std::string& AEspecieDocumento, std::string& AUsoBanco);

namespace slipengine {
// Load and unload work of the unit bolBancos: registers the 27 bank classes in table order, and
// sets the allocator for large files and slip batches (PreparaMemoria).
void RegistraBancos();
void PreparaMemoria();
void RemoveBancos();
}  // namespace slipengine
