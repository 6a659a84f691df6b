#pragma once
// The value object of the XML Schema type decimal, owned by the message object that holds it.
#include <string>

#include "Remotable.h"

namespace soap {

// An xs:decimal, held as its canonical text so that no digit is lost.
class TXSDecimal final : public TRemotable {
public:
  TXSDecimal() = default;
  explicit TXSDecimal(const std::string& text) { SetDecimalString(text); }
  const TTypeInfo& ClassInfo() const override;

  // Raises EConvertError on a text that is not a decimal number (an optional sign, digits, an
  // optional point and digits).
  void SetDecimalString(const std::string& text);
  const std::string& DecimalString() const { return text_; }
  // The number in general form: up to 15 significant digits, a point, no exponent and no
  // trailing zeros (12.5, 100, 0). Raises EConvertError for an infinite or undefined number.
  void SetAsDouble(double value);
  double AsDouble() const;

  bool operator==(const TXSDecimal& other) const { return text_ == other.text_; }

private:
  std::string text_ = "0";
};

}  // namespace soap
