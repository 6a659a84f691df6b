// NORVA.EXTENSO (an amount of money written out in Portuguese words, as invoices print it) and
// NORVA_FIN.PKG_TITULO_RECEBER.VALOR_RECEBIDO_TODOS (what was received of a receivable title).
#include <cmath>

#include "oracle/Database.h"
#include "Packages.h"

namespace oracle::packages {

namespace {

// Indexed by the number itself, 0 to 19, since Portuguese has a single word for each of these.
// Entry 0 is empty so that Trio's joiner skips it: 120 gives "cento e vinte", with nothing after
// the tens.
const char* const kUnidades[] = {"",       "um",        "dois",     "três",      "quatro",   "cinco",
                                 "seis",   "sete",      "oito",     "nove",      "dez",      "onze",
                                 "doze",   "treze",     "quatorze", "quinze",    "dezesseis", "dezessete",
                                 "dezoito", "dezenove"};
// Indexed by the tens digit. Entries 0 and 1 stay empty because Trio takes remainders below 20
// from kUnidades.
const char* const kDezenas[] = {"", "", "vinte", "trinta", "quarenta", "cinquenta", "sessenta", "setenta", "oitenta",
                                "noventa"};
const char* const kCentenas[] = {"",           "cento",      "duzentos",   "trezentos", "quatrocentos",
                                 "quinhentos", "seiscentos", "setecentos", "oitocentos", "novecentos"};

// 1 to 999 in words.
std::string Trio(int n) {
  // Exactly 100 is "cem"; the table's "cento" serves only 101 to 199, as in "cento e um".
  if (n == 100) return "cem";
  std::string s;
  // Skips empty words, so " e " appears only between two real parts: 305 gives "trezentos e
  // cinco".
  auto junta = [&s](const std::string& parte) {
    if (parte.empty()) return;
    s += (s.empty() ? "" : " e ") + parte;
  };
  junta(kCentenas[n / 100]);
  const int resto = n % 100;
  if (resto < 20) {
    junta(kUnidades[resto]);
  } else {
    junta(kDezenas[resto / 10]);
    junta(kUnidades[resto % 10]);
  }
  return s;
}

// A whole number below a trillion in words ("" for 0).
std::string Inteiro(long long n) {
  const struct {
    long long valor;
    const char* um;
    const char* varios;
  } escalas[] = {{1000000000LL, "um bilhão", "bilhões"}, {1000000LL, "um milhão", "milhões"}, {1000LL, "mil", "mil"}};
  std::vector<std::string> partes;
  std::vector<int> grupos;
  // Peels off groups from the largest scale down, leaving the remainder in n. Empty groups are
  // dropped, and a group of one uses its fixed form, so 1000 is "mil" and not "um mil". partes and
  // grupos grow together, because the joining loop reads both by the same index.
  for (const auto& e : escalas) {
    const int g = static_cast<int>(n / e.valor);
    n %= e.valor;
    if (g == 0) continue;
    partes.push_back(g == 1 ? std::string(e.um) : Trio(g) + " " + e.varios);
    grupos.push_back(g);
  }
  if (n > 0) {
    partes.push_back(Trio(static_cast<int>(n)));
    grupos.push_back(static_cast<int>(n));
  }
  std::string s;
  for (size_t i = 0; i < partes.size(); ++i) {
    // the last group joins with "e" when it is below a hundred or a round hundred
    const bool ultimo = i + 1 == partes.size() && i > 0;
    // 1100 gives "mil e cem" and 2050 "dois mil e cinquenta", but 1234 gives "mil, duzentos e
    // trinta e quatro".
    const bool comE = ultimo && (grupos[i] < 100 || grupos[i] % 100 == 0);
    s += (i == 0 ? "" : comE ? " e " : ", ") + partes[i];
  }
  return s;
}

std::string Extenso(double valor) {
  // Rounds to whole cents before splitting, so 1.999 becomes 200 cents and reads "dois reais",
  // never a hundred centavos. The sign is dropped.
  const long long centavosTotais = std::llround(std::fabs(valor) * 100);
  const long long reais = centavosTotais / 100;
  const int centavos = static_cast<int>(centavosTotais % 100);
  std::string s;
  if (reais > 0) {
    s = Inteiro(reais);
    // "um milhão de reais", "dois milhões de reais"
    const bool redondo = reais >= 1000000 && reais % 1000000 == 0;
    s += redondo ? " de reais" : reais == 1 ? " real" : " reais";
  }
  if (centavos > 0) {
    // Without whole reais the cents stand alone: 0.50 gives "cinquenta centavos".
    s += (s.empty() ? "" : " e ") + Trio(centavos) + (centavos == 1 ? " centavo" : " centavos");
  }
  if (s.empty()) s = "zero real";
  return s;
}

}  // namespace

void RegisterPkgNfse() {
  auto& r = Routines::Instance();
  r.Add({"NORVA.EXTENSO", true, 1, 1, {}, [](RoutineCall& c) {
           if (c.Arg(0).IsNull()) return Value::Null();
           return Value::FromText(Extenso(c.Number(0)));
         }});
  r.Add({"NORVA_FIN.PKG_TITULO_RECEBER.VALOR_RECEBIDO_TODOS", true, 1, 1, {}, [](RoutineCall& c) {
           std::vector<Bind> binds{{"TITULO", c.Arg(0)}};
           auto cur = c.session.Execute(
               "SELECT NVL(VALOR_RECEBIDO, 0) FROM NORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :TITULO",
               binds);
           // A title that isn't found gives 0, the same as one with nothing received.
           return cur && cur->Next() ? cur->Get(0) : Value::FromInteger(0);
         }});
}

}  // namespace oracle::packages
