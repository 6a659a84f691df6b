/*
 * Moves values between SQLite and Value in both directions and describes result columns from their
 * declared or inferred type. On reading, a number's text is filled in after its binary value, and
 * a blob is sorted into date, exact decimal or plain bytes. On binding, the text of a number
 * decides whether it goes in as an int64, a double or an exact blob. StoresAsIs rests on the same
 * classification as BindValue, so a NumberBinding worked out once can serve both calls for the
 * same value.
 */
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "DateTime.h"
#include "oracle/Decimal.h"
#include "SqliteSession.h"
#include "Tokenizer.h"

namespace oracle {

void ReadColumn(sqlite3_stmt* st, int i, Value& v) {
  if (ReadColumnBinary(st, i, v)) FillNumberText(v);
}

// For numeric values only: whatever is not Integer gets its text from v.number.
void FillNumberText(Value& v) {
  if (v.type == ValueType::Integer) {
    // The longest int64 text, -9223372036854775808, takes 20 characters, so the conversion cannot
    // run out of room.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v.integer);
    v.text.clear();
    v.text.append(buf, static_cast<size_t>(r.ptr - buf));
  } else {
    Decimal::WriteTextOf(v.number, v.text);
  }
}

// The bytes alone decide the type, tested as date first, then exact decimal. The text is set in
// each branch because v may still hold an earlier value.
void ReadBlobColumn(const void* p, int n, Value& v) {
  if (dt::IsEncoded(p, n)) {
    v.type = ValueType::Date;
    v.date = dt::Decode(p);
    v.text.clear();
  } else if (Decimal::IsExact(p, n)) {
    const Decimal d = Decimal::FromExact(p);
    v.type = ValueType::Number;
    v.number = d.ToDouble();
    v.text = d.ToString();
  } else {
    v.type = ValueType::Blob;
    v.text.assign(static_cast<const char*>(p), static_cast<size_t>(n));
  }
}

Column DescribeColumn(sqlite3_stmt* st, int i, const std::string& inferred) {
  Column c;
  c.name = sqlite3_column_name(st, i);
  const char* decl = sqlite3_column_decltype(st, i);
  // With neither a declared nor an inferred type, only the name is filled in.
  if (!decl && inferred.empty()) return c;
  c.declType = decl ? decl : "";
  const std::string u = UpperAscii(decl ? decl : inferred);
  int a = 0, b = 0;
  const size_t paren = u.find('(');
  if (paren != std::string::npos) {
    // atoi stops at the first character that is no digit, so NUMBER(15,2) gives a = 15 here and b
    // = 2 below.
    a = std::atoi(u.c_str() + paren + 1);
    const size_t comma = u.find(',', paren);
    if (comma != std::string::npos) b = std::atoi(u.c_str() + comma + 1);
  }
  const std::string base = u.substr(0, paren);
  // LONG must match whole, so that LONG RAW goes on to the RAW test and becomes a Blob.
  if (base.find("CHAR") != std::string::npos || base == "LONG") {
    c.kind = ColumnKind::String;
    c.size = a;
  } else if (base == "DATE" || base.rfind("TIMESTAMP", 0) == 0) {
    c.kind = ColumnKind::Date;
  } else if (base == "CLOB" || base == "NCLOB") {
    c.kind = ColumnKind::Clob;
  } else if (base == "BLOB" || base.find("RAW") != std::string::npos) {
    c.kind = ColumnKind::Blob;
  } else if (base == "INTEGER" || base == "INT" || base == "SMALLINT" || (base == "NUMBER" && paren != std::string::npos && b == 0)) {
    // NUMBER(10) comes here with scale 0, while a bare NUMBER has no parenthesis and stays a
    // Number, since it may hold decimals.
    c.kind = ColumnKind::Integer;
    c.precision = a;
  } else if (base == "NUMBER" || base == "FLOAT" || base == "DECIMAL" || base == "NUMERIC") {
    c.kind = ColumnKind::Number;
    c.precision = a;
    c.scale = b;
  }
  return c;
}

namespace {

// Takes the first form that holds the value: int64, then double, then the exact blob that
// ReadBlobColumn recognises.
void BindDecimal(sqlite3_stmt* st, int i, const Decimal& d) {
  if (auto v = d.ToInt64()) return (void)sqlite3_bind_int64(st, i, *v);
  if (d.FitsDouble()) return (void)sqlite3_bind_double(st, i, d.ToDouble());
  const std::string b = d.Exact();
  sqlite3_bind_blob(st, i, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
}

// A character below '0' wraps round to a large unsigned value, so one comparison checks both ends
// of the range.
bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

NumberForm FormOf(const Value& v, int64_t& whole) {
  const std::string& text = v.text;
  // Without text only v.number is left to bind.
  if (text.empty()) return NumberForm::Double;
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* const first = begin + (*begin == '-');
  const char* dot = first;
  while (dot != end && IsDigit(*dot)) ++dot;
  // whole numbers in range: a text past int64 reads as out of range, never as a number
  if (dot == end && dot != first) {
    // Parsing starts at begin to take in the minus sign. A text out of range falls through to the
    // digit count, which finds it Exact.
    if (const auto r = std::from_chars(begin, end, whole); r.ec == std::errc() && r.ptr == end) return NumberForm::Whole;
  }
  // the usual text, digits '.' digits: its significant digits are its digits after the leading zeros
  if (dot != end && *dot == '.') {
    const char* e = dot + 1;
    while (e != end && IsDigit(*e)) ++e;
    if (e == end) {
      const char* lead = first;
      while (lead != end && (*lead == '0' || *lead == '.')) ++lead;
      // The point is subtracted only if it lies within the counted stretch: 123.45 gives 6 - 1 = 5
      // digits, 0.05 gives 1.
      const long digits = (end - lead) - (lead <= dot ? 1 : 0);
      // A double keeps any decimal of up to 15 significant digits; longer ones could change.
      return digits <= 15 ? NumberForm::Double : NumberForm::Exact;
    }
  }
  int digits = 0;
  bool leading = true;
  for (const char* c = begin; c != end; ++c) {
    if (*c == 'e' || *c == 'E') return NumberForm::Exact;
    if (!IsDigit(*c) || (leading && *c == '0')) continue;
    leading = false;
    ++digits;
  }
  return digits <= 15 ? NumberForm::Double : NumberForm::Exact;
}

}  // namespace

// The whole field has a meaning only when the form is Whole.
NumberBinding NumberBindingOf(const Value& v) {
  NumberBinding b;
  b.form = FormOf(v, b.whole);
  return b;
}

namespace {

// A whole number that NUMBER(p,s) keeps as it is.
bool IntegerFits(int64_t x, const StoreCheck& c) {
  if (c.scale < 0) return false;
  static constexpr int64_t kTens[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000,
                                      10000000000, 100000000000, 1000000000000, 10000000000000, 100000000000000,
                                      1000000000000000, 10000000000000000, 100000000000000000};
  // Digits allowed before the point: NUMBER(5,2) leaves 3, so 999 fits and 1000 does not.
  const int digits = c.precision - c.scale;
  if (digits >= 18) return true;
  if (digits <= 0) return x == 0;
  return x < kTens[digits] && x > -kTens[digits];
}

// A double of no more decimals than the scale, well inside the precision.
bool DoubleFits(double x, const StoreCheck& c) {
  static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const int digits = c.precision - c.scale;
  // Keeps both indexes inside kPowers.
  if (c.scale < 0 || c.scale > 15 || digits > 15 || digits < 0) return false;
  // For NUMBER(5,2), 12.5 scales to 1250 and fits, 12.345 does not. Rounding can also refuse a
  // good value, as 0.29 * 100 falls just short of 29; that only keeps it off the unchecked form.
  // The 4e15 test must come before the cast, which would otherwise be undefined for huge values.
  const double scaled = x * kPowers[c.scale];
  // below 4e15 a whole double is its truncation
  return std::fabs(scaled) < 4.0e15 && scaled == static_cast<double>(static_cast<int64_t>(scaled)) &&
         std::fabs(x) < kPowers[digits] * 0.999;
}

}  // namespace

bool StoresAsIs(const Value& v, const StoreCheck& c, const NumberBinding* number) {
  switch (v.type) {
    case ValueType::Null:
      return true;
    case ValueType::Text:
      // Counts bytes against a length in characters, so multibyte text may be refused but text
      // that is too long never passes.
      return c.length > 0 && v.text.size() <= static_cast<size_t>(c.length);
    case ValueType::Date:
      return c.length > 0;
    case ValueType::Integer:
      return c.length == 0 && IntegerFits(v.integer, c);
    case ValueType::Number: {
      if (c.length > 0) return false;
      // as BindValue binds it: a whole text as an integer, a short one as the double
      const NumberBinding b = number ? *number : NumberBindingOf(v);
      switch (b.form) {
        case NumberForm::Whole: return IntegerFits(b.whole, c);
        case NumberForm::Double: return DoubleFits(v.number, c);
        case NumberForm::Exact: return false;
      }
      return false;
    }
    case ValueType::Blob:
      return false;
  }
  return false;
}

void BindValue(sqlite3_stmt* st, int i, const Value& v, BindTarget target, const Nls& nls, bool copy,
               const NumberBinding* number) {
  // a value's own bytes go in without a copy when the caller keeps them until the statement is reset
  const sqlite3_destructor_type own = copy ? SQLITE_TRANSIENT : SQLITE_STATIC;
  switch (v.type) {
    case ValueType::Null:
      sqlite3_bind_null(st, i);
      return;
    case ValueType::Integer:
      sqlite3_bind_int64(st, i, v.integer);
      return;
    case ValueType::Number: {
      // whole numbers go in as integers; the double of any other number is its nearest value
      const NumberBinding b = number ? *number : NumberBindingOf(v);
      switch (b.form) {
        case NumberForm::Whole: return (void)sqlite3_bind_int64(st, i, b.whole);
        case NumberForm::Double: return (void)sqlite3_bind_double(st, i, v.number);
        case NumberForm::Exact: break;
      }
      // Exact only means that the double is not known to suffice; BindDecimal may still choose an
      // integer or a double.
      if (const auto d = Decimal::Parse(v.text)) return BindDecimal(st, i, *d);
      sqlite3_bind_double(st, i, v.number);
      return;
    }
    case ValueType::Date: {
      const std::string b = dt::Encode(v.date);
      // The encoded bytes are a local string, so SQLite must copy them whatever `copy` says.
      sqlite3_bind_blob(st, i, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
      return;
    }
    case ValueType::Blob:
      sqlite3_bind_blob(st, i, v.text.data(), static_cast<int>(v.text.size()), own);
      return;
    case ValueType::Text:
      // Oracle treats an empty string as NULL; testing this first also keeps it away from the
      // conversions below.
      if (v.text.empty()) {
        sqlite3_bind_null(st, i);
      } else if (target == BindTarget::Number) {
        BindDecimal(st, i, TextToNumber(v.text, nls));
      } else if (target == BindTarget::Date) {
        const std::string b = dt::Encode(TextToDate(v.text, nls));
        sqlite3_bind_blob(st, i, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
      } else {
        sqlite3_bind_text(st, i, v.text.data(), static_cast<int>(v.text.size()), own);
      }
      return;
  }
}

}  // namespace oracle
