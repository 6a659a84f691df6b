#pragma once
// Conversions between server values, variants and texts, by field type.
#include <cstdint>
#include <string>
#include <string_view>

#include "rtl/Currency.h"
#include "DB.h"
#include "oracle/Session.h"
#include "rtl/SysUtils.h"
#include "rtl/Variants.h"

namespace db::detail {

// A value where it lies: in a packed row of a dataset, or in an oracle::Value (the view of one is
// made implicitly). The text is that of a Text or Blob, or the exact decimal text of a Number
// whose double does not give it (empty otherwise: NumberText makes it).
struct ValueView {
  oracle::ValueType type = oracle::ValueType::Null;
  int64_t integer = 0;  // Integer
  double number = 0;    // Number (also set for Integer)
  double date = 0;      // Date
  std::string_view text;

  ValueView() = default;
  ValueView(const oracle::Value& v)  // NOLINT(google-explicit-constructor): a view of any value
      : type(v.type), integer(v.integer), number(v.number), date(v.date),
        text(v.type == oracle::ValueType::Integer ? std::string_view() : std::string_view(v.text)) {}
  bool IsNull() const { return type == oracle::ValueType::Null; }
  oracle::Value ToValue() const;
};

// The exact decimal text of a Number: its own, or the one its double gives (made in `held`).
std::string_view NumberText(const ValueView& v, std::string& held);

inline bool IsStringType(TFieldType type) {  // strings and memos
  return type == ftString || type == ftFixedChar || type == ftWideString || type == ftMemo ||
         type == ftFmtMemo || type == ftWideMemo || type == ftOraClob;
}
bool IsIntegerType(TFieldType type);
bool IsFloatType(TFieldType type);    // floats, currency and BCD
bool IsDateType(TFieldType type);
bool IsBlobType(TFieldType type);     // memos and blobs

// The field type a result column gets from its declared kind (inline: each opening asks it of
// every column).
inline TFieldType TypeOfColumn(const oracle::Column& column) {
  switch (column.kind) {
    case oracle::ColumnKind::String:
      return ftString;
    case oracle::ColumnKind::Integer:
      return ftInteger;
    case oracle::ColumnKind::Number:
      if (column.scale > 0 && column.scale <= 4 && column.precision > 0 && column.precision <= 18)
        return ftBCD;
      return ftFloat;
    case oracle::ColumnKind::Date:
      return ftDateTime;
    case oracle::ColumnKind::Clob:
      return ftMemo;
    case oracle::ColumnKind::Blob:
      return ftBlob;
    case oracle::ColumnKind::Unknown:
      break;
  }
  return ftUnknown;
}
// The field type of a value, for columns without a declared kind.
TFieldType TypeOfValue(const ValueView& value);

int64_t ToInt64(const ValueView& v);   // EConvertError on text that is no number
double ToDouble(const ValueView& v);
Currency ToCurrency(const ValueView& v);
TDateTime ToDateTime(const ValueView& v);
bool ToBoolean(const ValueView& v);
std::string ToText(const ValueView& v, TFieldType type);  // as the field's AsString gives it
Variant ToVariant(const ValueView& v, TFieldType type);

// A value of the field type; Null and Empty give Null.
oracle::Value FromVariant(const Variant& v, TFieldType type);
oracle::Value FromText(const std::string& text, TFieldType type);  // "" gives Null
oracle::Value FromCurrency(Currency c);

// Same value and type (exact text for numbers).
bool SameValue(const ValueView& a, const ValueView& b);

}  // namespace db::detail
