#pragma once
// Locale settings that the formatting and parsing routines read. The global
// FormatSettings starts with the Brazilian settings and may be changed at run
// time (the module sets its short date format when it loads).
#include <array>
#include <string>

struct TFormatSettings {
    char DecimalSeparator = ',';
    char ThousandSeparator = '.';
    char DateSeparator = '/';
    char TimeSeparator = ':';
    char ListSeparator = ';';
    std::string CurrencyString = "R$";
    int CurrencyFormat = 2;     // 0 "R$1", 1 "1R$", 2 "R$ 1", 3 "1 R$"
    int NegCurrFormat = 9;      // 9 "-R$ 1"
    int CurrencyDecimals = 2;
    std::string ShortDateFormat = "dd/mm/yyyy";
    std::string LongDateFormat = "dddd, d' de 'mmmm' de 'yyyy";
    std::string ShortTimeFormat = "hh:nn";
    std::string LongTimeFormat = "hh:nn:ss";
    std::string TimeAMString = "AM";
    std::string TimePMString = "PM";
    std::array<std::string, 12> ShortMonthNames{"jan", "fev", "mar", "abr", "mai", "jun",
                                                "jul", "ago", "set", "out", "nov", "dez"};
    std::array<std::string, 12> LongMonthNames{"janeiro", "fevereiro", "março",    "abril",
                                               "maio",    "junho",     "julho",    "agosto",
                                               "setembro", "outubro",  "novembro", "dezembro"};
    std::array<std::string, 7> ShortDayNames{"dom", "seg", "ter", "qua", "qui", "sex", "sáb"};
    std::array<std::string, 7> LongDayNames{"domingo",     "segunda-feira", "terça-feira",
                                            "quarta-feira", "quinta-feira", "sexta-feira",
                                            "sábado"};
    int TwoDigitYearCenturyWindow = 50;

    // The Brazilian settings the program starts with.
    static TFormatSettings Brazil() { return TFormatSettings{}; }
};

extern TFormatSettings FormatSettings;
