#pragma once
// National-language settings of a session (Brazilian by default) and the conversions that use them.
#include <optional>
#include <string>

#include "Decimal.h"

namespace oracle {

struct Nls {
  char decimal = ',';
  char group = '.';
  std::string dateFormat = "DD/MM/YYYY";
  std::string currency = "R$";
};

// Oracle's text of a number: shortest exact digits, the session's decimal character, no leading
// zero before the point (".5").
std::string NumberText(const Decimal& d, const Nls& nls);
// Text to number as an implicit conversion does: the session's decimal character; a text with a
// '.' and no session decimal character also reads, with '.' as the point. Throws ORA-01722.
Decimal TextToNumber(const std::string& text, const Nls& nls);
// Text to date as an implicit conversion does: the session's date format, time of day allowed.
double TextToDate(const std::string& text, const Nls& nls);

// TO_CHAR / TO_DATE / TO_NUMBER with a format model. Throw Error with Oracle's codes.
std::string FormatDate(double days, const std::string& model, const Nls& nls);
double ParseDate(const std::string& text, const std::string& model, const Nls& nls, double now);
std::string FormatNumber(const Decimal& value, const std::string& model, const Nls& nls);
Decimal ParseNumber(const std::string& text, const std::string& model, const Nls& nls);

}  // namespace oracle
