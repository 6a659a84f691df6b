// UTL_RAW.CAST_TO_VARCHAR2 (the bytes of a BLOB as text: the layouts keep their templates so;
// reached by its public name, as the session's own schema resolves it),
// NORVA.EXTENSO_ESPANHOL (an amount written out in Spanish words, as the Paraguayan invoices and
// withholding receipts print it) and NORVA_FIS.PKG_COMPROVANTE_RETENCAO_IVA.RETORNA_TITULOS_COMPROVANTE
// (the titles of a withholding receipt, joined by ", ").
#include <cctype>
#include <cmath>
#include <cstdio>

#include "oracle/Database.h"
#include "Packages.h"

namespace oracle::packages {

namespace {

const char* const kUnidades[] = {"",          "uno",        "dos",        "tres",        "cuatro",     "cinco",
                                 "seis",      "siete",      "ocho",       "nueve",       "diez",       "once",
                                 "doce",      "trece",      "catorce",    "quince",      "dieciséis",  "diecisiete",
                                 "dieciocho", "diecinueve", "veinte",     "veintiuno",   "veintidós",  "veintitrés",
                                 "veinticuatro", "veinticinco", "veintiséis", "veintisiete", "veintiocho", "veintinueve"};
const char* const kDecenas[] = {"", "", "", "treinta", "cuarenta", "cincuenta", "sesenta", "setenta", "ochenta", "noventa"};
const char* const kCentenas[] = {"",           "ciento",      "doscientos",  "trescientos", "cuatrocientos",
                                 "quinientos", "seiscientos", "setecientos", "ochocientos", "novecientos"};

// 1 to 999; `apocope` writes "un" for a final one (before "mil", "millones").
std::string Trio(int n, bool apocope) {
  if (n == 100) return "cien";
  std::string s = kCentenas[n / 100];
  const int resto = n % 100;
  std::string dec;
  if (resto < 30) {
    dec = kUnidades[resto];
    if (apocope && resto == 1) dec = "un";
    if (apocope && resto == 21) dec = "veintiún";
  } else {
    dec = kDecenas[resto / 10];
    if (resto % 10) dec += std::string(" y ") + (apocope && resto % 10 == 1 ? "un" : kUnidades[resto % 10]);
  }
  if (!dec.empty()) s += (s.empty() ? "" : " ") + dec;
  return s;
}

// 0 to 999 999 999 999 in words.
std::string Inteiro(long long n) {
  if (n == 0) return "cero";
  std::string s;
  auto junta = [&s](const std::string& parte) { s += (s.empty() ? "" : " ") + parte; };
  const long long millones = n / 1000000, resto = n % 1000000;
  if (millones) {
    const int milesDeMillon = static_cast<int>(millones / 1000), unidades = static_cast<int>(millones % 1000);
    if (milesDeMillon) junta(milesDeMillon == 1 ? "mil" : Trio(milesDeMillon, true) + " mil");
    if (unidades) junta(Trio(unidades, true));
    junta(millones == 1 ? "millón" : "millones");
  }
  const int miles = static_cast<int>(resto / 1000), unidades = static_cast<int>(resto % 1000);
  if (miles) junta(miles == 1 ? "mil" : Trio(miles, true) + " mil");
  if (unidades) junta(Trio(unidades, false));
  return s;
}

// The integer part in words, and the cents as "con NN/100" when there are any; upper case, as
// the forms print it.
std::string ExtensoEspanhol(double valor) {
  const long long centavos = std::llround(std::fabs(valor) * 100);
  std::string s = Inteiro(centavos / 100);
  if (centavos % 100) {
    char buf[16];
    std::snprintf(buf, sizeof buf, " con %02lld/100", centavos % 100);
    s += buf;
  }
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == 0xC3 && i + 1 < s.size()) {  // á é í ó ú ñ as their capitals
      out += static_cast<char>(c);
      out += static_cast<char>(static_cast<unsigned char>(s[++i]) - 0x20);
    } else {
      out += static_cast<char>(std::toupper(c));
    }
  }
  return out;
}

}  // namespace

void RegisterPkgComprovanteRetencaoIva() {
  auto& r = Routines::Instance();
  r.Add({"NORVA.UTL_RAW.CAST_TO_VARCHAR2", true, 1, 1, {}, [](RoutineCall& c) {
           return c.Arg(0).IsNull() ? Value::Null() : Value::FromText(c.Arg(0).text);
         }});
  r.Add({"NORVA.EXTENSO_ESPANHOL", true, 1, 1, {}, [](RoutineCall& c) {
           if (c.Arg(0).IsNull()) return Value::Null();
           return Value::FromText(ExtensoEspanhol(c.Number(0)));
         }});
  r.Add({"NORVA_FIS.PKG_COMPROVANTE_RETENCAO_IVA.RETORNA_TITULOS_COMPROVANTE", true, 1, 1, {}, [](RoutineCall& c) {
           std::vector<Bind> binds{{"ID", c.Arg(0)}};
           auto cur = c.session.Execute(
               "SELECT NUMERO_TITULO FROM NORVA_FIS.COMPROVANTE_RETENCAO_IVA_TIT "
               "WHERE ID_RELACIONAMENTO_RETENCAO_IVA = :ID ORDER BY NUMERO_TITULO",
               binds);
           std::string titulos;
           while (cur && cur->Next()) titulos += (titulos.empty() ? "" : ", ") + cur->Get(0).text;
           return titulos.empty() ? Value::Null() : Value::FromText(titulos);
         }});
}

}  // namespace oracle::packages
