/*
 * Keeps the registered bank rules in a table indexed by bank code and finds them by class name or
 * by code. RegistraBancos fills the table from RegrasBancos and RemoveBancos empties it. Lookups
 * read it without a lock, so neither may run while another thread is looking up a bank.
 */
#include "bolRegraBanco.h"

#include <array>

#include "rtl/SysUtils.h"
#include "bolBancos.h"
#include "bolRotinas.h"
#include "bolTitulo.h"

namespace {

// The slot is the bank code as a number, so 0 to 999 fit; nullptr means not registered.
std::array<const TbolRegraBanco*, 1000> registradas{};

// "TbolBanco" + three digits -> 0..999; -1 for anything else.
int NumeroClasse(std::string_view nome) {
  static constexpr std::string_view prefixo = "TbolBanco";
  if (nome.size() != prefixo.size() + 3 || nome.substr(0, prefixo.size()) != prefixo) return -1;
  int n = 0;
  for (char c : nome.substr(prefixo.size())) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

const TbolRegraBanco* ProcuraClasseBanco(std::string_view NomeClasse) {
  int n = NumeroClasse(NomeClasse);
  return n < 0 ? nullptr : registradas[static_cast<std::size_t>(n)];
}

const TbolRegraBanco* ProcuraRegraBanco(std::string_view CodigoBanco) {
  // A stored bank code is already three digits.
  if (CodigoBanco.size() == 3) {
    // Reaches the same slot as the class name would, without building a string: "033" gives 33.
    // The number is used only if all three characters were digits.
    int n = 0;
    bool digitos = true;
    for (char c : CodigoBanco) {
      digitos = digitos && c >= '0' && c <= '9';
      n = n * 10 + (c - '0');
    }
    if (digitos) return registradas[static_cast<std::size_t>(n)];
  }
  std::string nome = "TbolBanco";
  nome += FormatarCampo(CodigoBanco, 3, false, '0');
  return ProcuraClasseBanco(nome);
}

void RegistraRegraBanco(const TbolRegraBanco& Regra) {
  // Compares addresses, not names: a copy of an engine rule is refused too.
  for (const TbolRegraBanco* propria : RegrasBancos())
    if (propria == &Regra) {
      registradas[static_cast<std::size_t>(NumeroClasse(Regra.Classe))] = &Regra;
      return;
    }
  throw Exception("A classe %s não é uma das classes de banco do motor de boletos", {Regra.Classe});
}

void FormatarBoleto(const TbolTitulo& ATitulo, std::string& AAgenciaCodigoCedente, std::string& ANossoNumero,
                    std::string& ACarteira, std::string& AEspecieDocumento, std::string& AUsoBanco) {
  const TbolRegraBanco* regra = ProcuraRegraBanco(ATitulo.Cedente.ContaBancaria.Banco.Codigo());
  if (regra) regra->FormatarBoleto(ATitulo, AAgenciaCodigoCedente, ANossoNumero, ACarteira, AEspecieDocumento, AUsoBanco);
}

namespace slipengine {

void RegistraBancos() {
  PreparaMemoria();
  for (const TbolRegraBanco* regra : RegrasBancos()) RegistraRegraBanco(*regra);
}

void RemoveBancos() { registradas.fill(nullptr); }

}  // namespace slipengine
