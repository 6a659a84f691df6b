#pragma once
// Conversions between server values, variants and texts, by field type.
#include <string>

#include "Currency.h"
#include "DB.h"
#include "Session.h"
#include "SysUtils.h"
#include "Variants.h"

namespace db::detail {

bool IsStringType(TFieldType type);   // strings and memos
bool IsIntegerType(TFieldType type);
bool IsFloatType(TFieldType type);    // floats, currency and BCD
bool IsDateType(TFieldType type);
bool IsBlobType(TFieldType type);     // memos and blobs

// The field type a result column gets from its declared kind.
TFieldType TypeOfColumn(const oracle::Column& column);
// The field type of a value, for columns without a declared kind.
TFieldType TypeOfValue(const oracle::Value& value);

const oracle::Value& NullValue();

int64_t ToInt64(const oracle::Value& v);   // EConvertError on text that is no number
double ToDouble(const oracle::Value& v);
Currency ToCurrency(const oracle::Value& v);
TDateTime ToDateTime(const oracle::Value& v);
bool ToBoolean(const oracle::Value& v);
std::string ToText(const oracle::Value& v, TFieldType type);  // as the field's AsString gives it
Variant ToVariant(const oracle::Value& v, TFieldType type);

// A value of the field type; Null and Empty give Null.
oracle::Value FromVariant(const Variant& v, TFieldType type);
oracle::Value FromText(const std::string& text, TFieldType type);  // "" gives Null
oracle::Value FromCurrency(Currency c);

// Same value and type (exact text for numbers).
bool SameValue(const oracle::Value& a, const oracle::Value& b);

}  // namespace db::detail
