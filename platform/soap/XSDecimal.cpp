/*
 * Keeps a decimal as text, so a value read from a message is written back digit for digit. A text
 * is checked in one pass and stored as it came; a double is first turned into plain digits without
 * an exponent. AsDouble converts the held text anew at each call, and no number is cached beside
 * it.
 */
#include "XSDecimal.h"

#include <cctype>
#include <charconv>
#include <string_view>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace soap {

namespace {
const TTypeInfo decimalInfo{.Kind = TTypeKind::Scalar, .Unit = "", .Name = "TXSDecimal",
                            .ItemKind = TKind::Decimal};
}  // namespace

const TTypeInfo& TXSDecimal::ClassInfo() const { return decimalInfo; }

void TXSDecimal::SetDecimalString(const std::string& text) {
  std::size_t p = 0;
  if (p < text.size() && (text[p] == '-' || text[p] == '+')) ++p;
  // The digit counts decide whether there is a number at all: "5." and ".5" pass, while "", "-"
  // and "." have no digit and are refused. An exponent as in "1e5" stops the scan early, so p does
  // not reach the end.
  std::size_t intDigits = 0, fracDigits = 0;
  while (p < text.size() && std::isdigit(static_cast<unsigned char>(text[p]))) ++p, ++intDigits;
  if (p < text.size() && text[p] == '.') {
    ++p;
    while (p < text.size() && std::isdigit(static_cast<unsigned char>(text[p]))) ++p, ++fracDigits;
  }
  if (p != text.size() || intDigits + fracDigits == 0)
    throw EConvertError("'%s' is not a valid decimal", {text});
  text_ = text;
}

void TXSDecimal::SetAsDouble(double value) {
  if (!std::isfinite(value)) throw EConvertError("%s is not a valid decimal", {std::to_string(value)});
  char buf[400];
  // The shortest text that reads back as the number is the answer when it has at most 15
  // significant digits (rounding to 15 gives the same digits); else round to 15 first.
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  if (r.ec == std::errc()) {
    int significant = 0;
    bool leading = true;
    for (const char* p = buf; p < r.ptr; ++p) {
      if (*p < '0' || *p > '9') continue;
      if (leading && *p == '0') continue;
      leading = false;
      ++significant;
    }
    // For 1200 the count drops from 4 to 2; for 12.50 nothing is dropped here, since a point is
    // present.
    std::string_view digits(buf, r.ptr - buf);
    // trailing zeros of the integer part are not significant
    if (digits.find('.') == std::string_view::npos)
      for (auto it = digits.rbegin(); it != digits.rend() && *it == '0' && significant > 1; ++it) --significant;
    if (significant <= 15) {
      text_.assign(buf, r.ptr);
      if (text_ == "-0") text_ = "0";
      return;
    }
  }
  std::snprintf(buf, sizeof buf, "%.14e", value);
  const double rounded = std::strtod(buf, nullptr);
  // The decimals are chosen so that 15 significant digits remain. The sum 0.1 + 0.2 needs 17
  // digits, so it is rounded to 0.3; its exponent is -1, which gives 15 decimals, and the zeros
  // cut off below leave "0.3".
  const int exponent = rounded == 0 ? 0 : static_cast<int>(std::floor(std::log10(std::fabs(rounded))));
  const int decimals = exponent >= 14 ? 0 : 14 - exponent;
  std::snprintf(buf, sizeof buf, "%.*f", decimals, rounded);
  std::string text = buf;
  if (text.find('.') != std::string::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
  }
  if (text == "-0") text = "0";
  text_ = text;
}

double TXSDecimal::AsDouble() const { return std::strtod(text_.c_str(), nullptr); }

}  // namespace soap
