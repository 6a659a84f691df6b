#include "XSDecimal.h"

#include <cctype>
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

double TXSDecimal::AsDouble() const { return std::strtod(text_.c_str(), nullptr); }

}  // namespace soap
