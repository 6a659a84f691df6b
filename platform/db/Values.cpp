/*
 * Converts field values between the server's form (oracle::Value, read through ValueView), C++
 * types, display text and Variants. Reading starts from the type the value itself carries, while
 * the field type decides which form is wanted; writing back goes by the field type, or by the
 * Variant's own type when the field type is unknown. Decimals travel as digits or Currency where
 * possible, so that they do not pass through a double. Null is settled first on each path: it
 * gives zero, false, empty text or a Null Variant.
 */
#include "Values.h"

#include <cmath>
#include <limits>

#include "oracle/Decimal.h"

namespace db::detail {

namespace {

// Number texts from the server side use a dot whatever the program's own separators are. Built
// once, on first use.
const TFormatSettings& DotSettings() {
  static const TFormatSettings settings = [] {
    TFormatSettings s;
    s.DecimalSeparator = '.';
    s.ThousandSeparator = ',';
    return s;
  }();
  return settings;
}

}  // namespace

bool IsIntegerType(TFieldType type) {
  return type == ftSmallint || type == ftInteger || type == ftWord || type == ftAutoInc ||
         type == ftLargeint;
}

// ftBCD and ftFMTBcd count as floats here too, so code that wants them exact has to test for them
// before calling this.
bool IsFloatType(TFieldType type) {
  return type == ftFloat || type == ftCurrency || type == ftBCD || type == ftFMTBcd;
}

bool IsDateType(TFieldType type) { return type == ftDate || type == ftTime || type == ftDateTime; }

bool IsBlobType(TFieldType type) {
  return type == ftBlob || type == ftMemo || type == ftGraphic || type == ftFmtMemo ||
         type == ftOraBlob || type == ftOraClob || type == ftWideMemo;
}

// Used when the field type is unknown. Text and Null both end up as ftString.
TFieldType TypeOfValue(const ValueView& value) {
  switch (value.type) {
    case oracle::ValueType::Integer:
      return ftInteger;
    case oracle::ValueType::Number:
      return ftFloat;
    case oracle::ValueType::Date:
      return ftDateTime;
    case oracle::ValueType::Blob:
      return ftBlob;
    case oracle::ValueType::Text:
    case oracle::ValueType::Null:
      break;
  }
  return ftString;
}

// The result points either into the value's own text or into held, so both must outlive it. held
// is written only when the value brings no text.
std::string_view NumberText(const ValueView& v, std::string& held) {
  if (!v.text.empty()) return v.text;
  held.clear();
  oracle::Decimal::WriteTextOf(v.number, held);
  return held;
}

oracle::Value ValueView::ToValue() const {
  oracle::Value v;
  switch (type) {
    case oracle::ValueType::Null:
      break;
    case oracle::ValueType::Integer:
      return oracle::Value::FromInteger(integer);
    case oracle::ValueType::Number:
      v.type = type;
      v.number = number;
      // The digits are kept beside the double when they came along, as they can hold more than a
      // double does; otherwise they are written from the number.
      if (text.empty()) oracle::Decimal::WriteTextOf(number, v.text);
      else v.text.assign(text);
      break;
    case oracle::ValueType::Date:
      return oracle::Value::FromDate(date);
    case oracle::ValueType::Text:
    case oracle::ValueType::Blob:
      v.type = type;
      v.text.assign(text);
      break;
  }
  return v;
}

// A Number is rounded but a Date is cut to its whole days: the time is the fraction, so 2.75 gives
// 2. Text is trimmed before it is read.
int64_t ToInt64(const ValueView& v) {
  switch (v.type) {
    case oracle::ValueType::Null:
      return 0;
    case oracle::ValueType::Integer:
      return v.integer;
    case oracle::ValueType::Number:
      return Round(v.number);
    case oracle::ValueType::Date:
      return Trunc(v.date);
    case oracle::ValueType::Text:
    case oracle::ValueType::Blob:
      break;
  }
  return StrToInt64(Trim(std::string(v.text)));
}

double ToDouble(const ValueView& v) {
  switch (v.type) {
    case oracle::ValueType::Null:
      return 0;
    case oracle::ValueType::Integer:
      return static_cast<double>(v.integer);
    case oracle::ValueType::Number:
      return v.number;
    case oracle::ValueType::Date:
      return v.date;
    case oracle::ValueType::Text:
    case oracle::ValueType::Blob:
      break;
  }
  return StrToFloat(Trim(std::string(v.text)));
}

Currency ToCurrency(const ValueView& v) {
  switch (v.type) {
    case oracle::ValueType::Null:
      return Currency();
    case oracle::ValueType::Integer:
      return Currency(static_cast<long long>(v.integer));
    // The digits are read first, so that 0.1 arrives as exactly 0.1000. Text that StrToCurr cannot
    // convert falls back to the double.
    case oracle::ValueType::Number: {
      std::string held;
      try {
        return StrToCurr(std::string(NumberText(v, held)), DotSettings());
      } catch (const EConvertError&) {
      }
      return Currency(v.number);
    }
    case oracle::ValueType::Date:
      return Currency(v.date);
    case oracle::ValueType::Text:
    case oracle::ValueType::Blob:
      break;
  }
  // Plain text is read with the default format settings, unlike the digits of a Number above.
  return StrToCurr(Trim(std::string(v.text)));
}

// Numbers are taken as a count of days, with the time of day as the fraction.
TDateTime ToDateTime(const ValueView& v) {
  switch (v.type) {
    case oracle::ValueType::Null:
      return 0;
    case oracle::ValueType::Date:
      return v.date;
    case oracle::ValueType::Integer:
      return static_cast<double>(v.integer);
    case oracle::ValueType::Number:
      return v.number;
    case oracle::ValueType::Text:
    case oracle::ValueType::Blob:
      break;
  }
  return StrToDateTime(Trim(std::string(v.text)));
}

bool ToBoolean(const ValueView& v) {
  switch (v.type) {
    case oracle::ValueType::Null:
      return false;
    case oracle::ValueType::Integer:
      return v.integer != 0;
    case oracle::ValueType::Number:
      return v.number != 0;
    case oracle::ValueType::Date:
      return v.date != 0;
    case oracle::ValueType::Text:
    case oracle::ValueType::Blob:
      break;
  }
  // Only the first character decides: "True" and "yes" are true, while "1" and empty text are
  // false.
  char c = v.text.empty() ? '\0' : v.text[0];
  return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

std::string ToText(const ValueView& v, TFieldType type) {
  switch (v.type) {
    case oracle::ValueType::Null:
      return std::string();
    case oracle::ValueType::Text:
    case oracle::ValueType::Blob:
      return std::string(v.text);
    case oracle::ValueType::Integer:
      return IntToStr(v.integer);
    case oracle::ValueType::Number:
      // The field type shapes a Number's text: an integer field shows 2.75 as 3, and a BCD field
      // goes through Currency instead of the double.
      if (IsIntegerType(type)) return IntToStr(ToInt64(v));
      if (type == ftBCD || type == ftFMTBcd) return CurrToStr(ToCurrency(v));
      return FloatToStr(v.number);
    case oracle::ValueType::Date:
      if (type == ftDate) return DateToStr(v.date);
      if (type == ftTime) return TimeToStr(v.date);
      return DateTimeToStr(v.date);
  }
  return std::string();
}

Variant ToVariant(const ValueView& v, TFieldType type) {
  if (v.IsNull()) return Null();
  // Must come before the type tests below, which would all miss ftUnknown and send the value to
  // the byte string at the end.
  if (type == ftUnknown) type = TypeOfValue(v);
  if (IsStringType(type)) return Variant(ToText(v, type));
  if (IsIntegerType(type)) {
    int64_t i = ToInt64(v);
    // Values that fit an int give an int Variant and only larger ones a 64-bit one, so the
    // Variant's type depends on the value, not on the field.
    if (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max())
      return Variant(static_cast<int>(i));
    return Variant(static_cast<long long>(i));
  }
  // Has to stand before the IsFloatType test, which accepts these types as well and would turn
  // them into doubles.
  if (type == ftBCD || type == ftFMTBcd) return Variant(ToCurrency(v));
  if (IsFloatType(type)) return Variant(ToDouble(v));
  if (IsDateType(type)) return Variant::FromDateTime(ToDateTime(v));
  if (type == ftBoolean) return Variant(ToBoolean(v));
  // What is left, blobs among them, becomes a byte string. held backs the view NumberText may
  // return until the string is copied from it.
  std::string held;
  if (v.type == oracle::ValueType::Integer) return Variant::FromAnsiString(IntToStr(v.integer));
  return Variant::FromAnsiString(std::string(v.type == oracle::ValueType::Number ? NumberText(v, held) : v.text));
}

oracle::Value FromCurrency(Currency c) {
  int64_t raw = c.Raw();
  bool negative = raw < 0;
  // Negated as unsigned, because the lowest int64_t has no positive counterpart and negating it
  // signed would overflow.
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
  std::string units = std::to_string(magnitude / Currency::Scale);
  std::string decimals = std::to_string(magnitude % Currency::Scale);
  // Leading zeros of the fraction must be put back: raw -10050 splits into "1" and "50", which is
  // padded to "0050" and gives "-1.0050". The sign is added apart, so -0.5 keeps it although its
  // units are "0".
  decimals.insert(0, 4 - decimals.size(), '0');
  return oracle::Value::FromDecimal((negative ? "-" : "") + units + "." + decimals);
}

oracle::Value FromVariant(const Variant& v, TFieldType type) {
  if (v.IsNull() || v.IsEmpty()) return oracle::Value::Null();
  TVarType vt = v.VType();
  if (type == ftUnknown) {
    // Currency, dates and Booleans are picked out before the general ordinal and float checks, so
    // that currency stays decimal and a Boolean is stored as 1 or 0 whatever those checks accept.
    if (vt == varCurrency) return FromCurrency(v.AsCurrency());
    if (vt == varDate) return oracle::Value::FromDate(v.AsDateTime());
    if (vt == varBoolean) return oracle::Value::FromInteger(v.AsBoolean() ? 1 : 0);
    if (VarIsOrdinal(v)) return oracle::Value::FromInteger(v.AsInt64());
    if (VarIsFloat(v)) return oracle::Value::FromNumber(v.AsDouble());
    // A varString holds bytes and is stored as a Blob; other strings become Text.
    if (vt == varString) return oracle::Value::FromBlob(v.AsString());
    return oracle::Value::FromText(v.AsString());
  }
  if (IsStringType(type)) return oracle::Value::FromText(v.AsString());
  if (IsIntegerType(type)) return oracle::Value::FromInteger(v.AsInt64());
  if (type == ftBCD || type == ftFMTBcd) return FromCurrency(v.AsCurrency());
  if (IsFloatType(type)) {
    // A currency Variant keeps its decimal digits even in a float field.
    if (vt == varCurrency) return FromCurrency(v.AsCurrency());
    return oracle::Value::FromNumber(v.AsDouble());
  }
  if (IsDateType(type)) return oracle::Value::FromDate(v.AsDateTime());
  if (type == ftBoolean) return oracle::Value::FromInteger(v.AsBoolean() ? 1 : 0);
  return oracle::Value::FromBlob(v.AsString());
}

oracle::Value FromText(const std::string& text, TFieldType type) {
  // Empty text means Null for every type, strings included. Text of blanks alone is not empty and
  // goes on to the conversions, where only the non-string types are trimmed.
  if (text.empty()) return oracle::Value::Null();
  if (IsIntegerType(type)) return oracle::Value::FromInteger(StrToInt64(Trim(text)));
  if (type == ftBCD || type == ftFMTBcd) return FromCurrency(StrToCurr(Trim(text)));
  if (IsFloatType(type)) return oracle::Value::FromNumber(StrToFloat(Trim(text)));
  if (type == ftDate) return oracle::Value::FromDate(StrToDate(Trim(text)));
  if (type == ftTime) return oracle::Value::FromDate(StrToTime(Trim(text)));
  if (type == ftDateTime) return oracle::Value::FromDate(StrToDateTime(Trim(text)));
  if (type == ftBoolean) return oracle::Value::FromInteger(StrToBool(Trim(text)) ? 1 : 0);
  // Memo and Clob types are not listed here, so they are stored as Text like strings.
  if (type == ftBlob || type == ftGraphic || type == ftOraBlob) return oracle::Value::FromBlob(text);
  return oracle::Value::FromText(text);
}

bool SameValue(const ValueView& a, const ValueView& b) {
  // Two Nulls are the same, and a Null differs from any other value, empty text included.
  if (a.IsNull() || b.IsNull()) return a.IsNull() && b.IsNull();
  bool an = a.type == oracle::ValueType::Integer || a.type == oracle::ValueType::Number;
  bool bn = b.type == oracle::ValueType::Integer || b.type == oracle::ValueType::Number;
  if (an && bn) {
    // Compared as integers, since two large values that differ by one can become the same double.
    if (a.type == oracle::ValueType::Integer && b.type == oracle::ValueType::Integer)
      return a.integer == b.integer;
    return a.number == b.number;
  }
  // Past the numbers the types must match, so a Text and a Blob with equal bytes are different
  // values.
  if (a.type != b.type) return false;
  if (a.type == oracle::ValueType::Date) return a.date == b.date;
  return a.text == b.text;
}

}  // namespace db::detail
