/*
 * Builds Number values that hold a double and its decimal text together; text input is parsed and
 * written anew, and text that does not parse raises ORA-01722.
 */
#include <charconv>
#include <cmath>

#include "oracle/Decimal.h"
#include "Session.h"

namespace oracle {

Value Value::FromNumber(double v) {
  Value r;
  r.type = ValueType::Number;
  r.number = v;
  Decimal::WriteTextOf(v, r.text);
  return r;
}

Value Value::FromDecimal(std::string decimalText) {
  const auto d = Decimal::Parse(decimalText);
  if (!d) throw Error(1722, "ORA-01722: invalid number");
  Value r;
  r.type = ValueType::Number;
  r.number = d->ToDouble();
  r.text = d->ToString();
  return r;
}

}  // namespace oracle
