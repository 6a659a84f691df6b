#pragma once
// National-language settings of a session (Brazilian by default) and the conversions that use them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "oracle/Decimal.h"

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

// A number format model read once, for a statement that formats every row with the same model. The
// session's characters (group, decimal, currency) are taken when a number is formatted.
class NumberModel {
 public:
  explicit NumberModel(std::string_view model);  // throws ORA-01481
  void Format(const Decimal& value, const Nls& nls, std::string& out) const;
  void FormatWhole(int64_t value, const Nls& nls, std::string& out) const;  // as Format of the same number

 private:
  // the digits of the rounded number, before and after its point
  void Write(bool negative, std::string_view intPart, std::string_view fracPart, const Nls& nls, std::string& out) const;
  std::string ints_, fracs_;  // '9', '0', 'G' (the session's group) and ',' before and after the point
  size_t width_ = 0;          // without the 'L' currencies
  size_t currencies_ = 0;     // 'L' elements
  size_t intDigits_ = 0, firstZero_ = 0, lastDigitPos_ = 0;
  int fracDigits_ = 0;
  bool fm_ = false, empty_ = false, seenPoint_ = false, pointIsD_ = false, leadingSign_ = false, trailingSign_ = false,
       trailingMinus_ = false, currency_ = false, dollar_ = false;
  bool plain_ = false;  // FM, digits and a point only, no '9' after the point ("FM999990.00")
};
Decimal ParseNumber(const std::string& text, const std::string& model, const Nls& nls);

}  // namespace oracle
