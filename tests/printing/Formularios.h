#pragma once
// What the certificate tests read off a printed form: a text expected at a line and column, and
// today's date as the forms print it (day "DD", the month's name without accents, year "YYYY").
#include <ctime>
#include <string>

struct Celula {
  int linha, coluna;
  std::string texto;
};

struct Hoje {
  Hoje() {
    static const char* const meses[] = {"Janeiro", "Fevereiro", "Marco",    "Abril",   "Maio",     "Junho",
                                        "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};
    const std::time_t agora = std::time(nullptr);
    std::tm t{};
    localtime_r(&agora, &t);
    dia = (t.tm_mday < 10 ? "0" : "") + std::to_string(t.tm_mday);
    mes = meses[t.tm_mon];
    ano = std::to_string(1900 + t.tm_year);
  }
  std::string dia, mes, ano;
};
