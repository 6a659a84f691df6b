/*
 * Prepares the engine for the slip tests and gives them a filled title, a way to read error texts
 * and a decoder for typeable lines. Banks are registered once per suite, through the module's load
 * sequence or directly, depending on the build macro, and the clock is reset after each test. The
 * decoder recomputes the check digits with its own helpers, so a mistake in the engine's
 * arithmetic cannot hide itself.
 */
#include "SlipFixture.h"

#include <stdexcept>

#include "rtl/DateUtils.h"
#ifdef NORVA_SLIP_UNIDADES_MODULO
#include "modulo/LibraryUnits.h"
#endif

void SlipTest::SetUpTestSuite() {
#ifdef NORVA_SLIP_UNIDADES_MODULO
  // The unit of the module's load sequence that registers the banks.
  bool achou = false;
  for (const TUnidadeModulo& u : UnidadesModulo())
    if (std::string(u.Nome) == "bolBancos" && u.Inicializacao) {
      u.Inicializacao();
      achou = true;
    }
  ASSERT_TRUE(achou) << "the unit bolBancos is not in the module's load sequence";
#else
  slipengine::RegistraBancos();
#endif
}

void SlipTest::TearDown() { rtl::ResetLocalClock(); }

std::unique_ptr<TbolTitulo> NovoTitulo(const std::string& banco) {
  auto t = std::make_unique<TbolTitulo>();
  t->Cedente.ContaBancaria.Banco.SetCodigo(banco);
  t->Cedente.ContaBancaria.CodigoAgencia = "1234";
  t->Cedente.ContaBancaria.NumeroConta = "12345";
  t->Cedente.ContaBancaria.DigitoConta = "6";
  t->Carteira = "09";
  t->NossoNumero = "123";
  t->DataDocumento = EncodeDate(2025, 1, 2);
  t->DataVencimento = EncodeDate(2025, 3, 1);
  t->ValorDocumento = Currency(100);
  return t;
}

// An error with an empty message looks the same as no error; exceptions not derived from Exception
// pass through to the test.
std::string Mensagem(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "";
}

namespace {

int Mod10(const std::string& s) {
  int soma = 0;
  bool dois = true;
  for (auto it = s.rbegin(); it != s.rend(); ++it, dois = !dois) {
    int p = (*it - '0') * (dois ? 2 : 1);
    // Subtracting 9 equals adding the two digits: 7*2 = 14 gives 5, as 1 + 4 does.
    soma += p > 9 ? p - 9 : p;
  }
  return (10 - soma % 10) % 10;
}

int DigitoGeral(const std::string& corpo43) {
  int soma = 0, peso = 2;
  for (auto it = corpo43.rbegin(); it != corpo43.rend(); ++it) {
    soma += (*it - '0') * peso;
    peso = peso == 9 ? 2 : peso + 1;
  }
  int d = 11 - soma % 11;
  // Remainders 0 and 1 give 11 and 10, and both become 1, so this digit is never 0.
  return d >= 10 ? 1 : d;
}

}  // namespace

std::string CodigoDaLinha(const std::string& linha) {
  if (linha.size() != 54) throw std::runtime_error("line of " + std::to_string(linha.size()) + " characters");
  std::string f1 = linha.substr(0, 5) + linha.substr(6, 5);
  std::string f2 = linha.substr(12, 5) + linha.substr(18, 6);
  std::string f3 = linha.substr(25, 5) + linha.substr(31, 6);
  std::string k = linha.substr(38, 1), f5 = linha.substr(40, 14);
  for (const std::string* f : {&f1, &f2, &f3})
    if (Mod10(f->substr(0, f->size() - 1)) != f->back() - '0') throw std::runtime_error("field digit of " + *f);
  // The general digit moves to index 4 and the three field digits are dropped: 4 + 1 + 14 + 5 + 10
  // + 10 = 44.
  std::string codigo = f1.substr(0, 4) + k + f5 + f1.substr(4, 5) + f2.substr(0, 10) + f3.substr(0, 10);
  std::string corpo = codigo.substr(0, 4) + codigo.substr(5);
  if (DigitoGeral(corpo) != k[0] - '0') throw std::runtime_error("general digit " + k);
  return codigo;
}
