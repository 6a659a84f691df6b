// The Oracle functions the dialect layer calls, registered on every connection.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "DateTime.h"
#include "oracle/Decimal.h"
#include "Routines.h"
#include "SqliteSession.h"
#include "oracle/Text.h"
#include "Tokenizer.h"

namespace oracle {

namespace {

using Args = sqlite3_value**;

SqliteSession& S(sqlite3_context* ctx) { return *static_cast<SqliteSession*>(sqlite3_user_data(ctx)); }

[[noreturn]] void Fail(int code, const std::string& text) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "ORA-%05d", code);
  throw Error(code, std::string(buf) + ": " + text);
}

// The longest text a value holds (VARCHAR2 of PL/SQL and of extended SQL, in bytes). Results are
// measured before they are built.
constexpr size_t kMaxTextBytes = 32767;

void CheckTextLength(sqlite3_context* ctx, size_t bytes) {
  if (bytes <= kMaxTextBytes) return;
  if (S(ctx).InBlock()) Fail(6502, "PL/SQL: numeric or value error: character string buffer too small");
  Fail(1489, "result of string concatenation is too long");
}

bool IsNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }

bool IsDate(sqlite3_value* v) {
  return sqlite3_value_type(v) == SQLITE_BLOB && dt::IsEncoded(sqlite3_value_blob(v), sqlite3_value_bytes(v));
}

double DateOf(sqlite3_value* v) { return dt::Decode(sqlite3_value_blob(v)); }

// A number too long for a double, in its exact form.
bool IsExact(sqlite3_value* v) {
  return sqlite3_value_type(v) == SQLITE_BLOB && Decimal::IsExact(sqlite3_value_blob(v), sqlite3_value_bytes(v));
}

bool IsNumber(sqlite3_value* v) {
  const int t = sqlite3_value_type(v);
  return t == SQLITE_INTEGER || t == SQLITE_FLOAT || IsExact(v);
}

std::string RawText(sqlite3_value* v) {
  const unsigned char* p = sqlite3_value_text(v);
  return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(sqlite3_value_bytes(v))) : std::string();
}

// A number argument whose SQLite type is known already.
Decimal Num(sqlite3_context* ctx, sqlite3_value* v, int type) {
  switch (type) {
    case SQLITE_INTEGER:
      return Decimal::FromInt(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
      return Decimal::FromDouble(sqlite3_value_double(v));
    case SQLITE_TEXT:
      return TextToNumber(RawText(v), S(ctx).nls);
    default:
      if (IsExact(v)) return Decimal::FromExact(sqlite3_value_blob(v));
      if (IsDate(v)) Fail(932, "inconsistent datatypes: expected NUMBER got DATE");
      Fail(1722, "invalid number");
  }
}

Decimal Num(sqlite3_context* ctx, sqlite3_value* v) { return Num(ctx, v, sqlite3_value_type(v)); }

std::string Text(sqlite3_context* ctx, sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: {
      // a whole number's text is its digits, whatever the session's characters
      char buf[24];
      return std::string(buf, std::to_chars(buf, buf + sizeof buf, sqlite3_value_int64(v)).ptr);
    }
    case SQLITE_FLOAT:
      return NumberText(Num(ctx, v), S(ctx).nls);
    case SQLITE_BLOB:
      if (IsDate(v)) return FormatDate(DateOf(v), S(ctx).nls.dateFormat, S(ctx).nls);
      if (IsExact(v)) return NumberText(Num(ctx, v), S(ctx).nls);
      return std::string(static_cast<const char*>(sqlite3_value_blob(v)), static_cast<size_t>(sqlite3_value_bytes(v)));
    case SQLITE_NULL:
      return {};
    default:
      return RawText(v);
  }
}

// The text of an argument, read in place when it is a text already (then SQLite's own, which ends
// in a NUL as `held` does otherwise). NULL reads as empty.
std::string_view TextOf(sqlite3_context* ctx, sqlite3_value* v, std::string& held) {
  if (sqlite3_value_type(v) == SQLITE_TEXT) {
    if (const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v)))
      return {p, static_cast<size_t>(sqlite3_value_bytes(v))};
    return {};
  }
  held = Text(ctx, v);
  return held;
}

double DateArg(sqlite3_context* ctx, sqlite3_value* v) {
  if (IsDate(v)) return DateOf(v);
  if (sqlite3_value_type(v) == SQLITE_TEXT) return TextToDate(RawText(v), S(ctx).nls);
  Fail(932, "inconsistent datatypes: expected DATE got NUMBER");
}

// The place count of ROUND and TRUNC: any integer, held within what a NUMBER's digits can reach.
int Places(sqlite3_context* ctx, sqlite3_value* v) {
  const Decimal d = Num(ctx, v).Trunc(0);
  if (d.Compare(Decimal::FromInt(400)) > 0) return 400;
  if (d.Compare(Decimal::FromInt(-400)) < 0) return -400;
  return static_cast<int>(*d.ToInt64());
}

int64_t IntArg(sqlite3_context* ctx, sqlite3_value* v) {
  if (sqlite3_value_type(v) == SQLITE_INTEGER) return sqlite3_value_int64(v);
  const auto i = Num(ctx, v).Trunc(0).ToInt64();
  return i ? *i : 0;
}

// Oracle's NUMBER holds magnitudes below 10^126 and down to 10^-130: the number a result holds.
constexpr int kHeldLowest = -129, kHeldHighest = 126 - 38;  // whatever its 1 to 38 digits

Decimal Held(const Decimal& d) {
  if (d.Exponent() >= kHeldLowest && d.Exponent() <= kHeldHighest) return d;
  const int magnitude = d.Digits() + d.Exponent();
  if (magnitude > 126) Fail(1426, "numeric overflow");
  if (magnitude < -129) return Decimal();
  return d;
}

// Whole numbers go back as integers, others as doubles when the double reads back as the same
// number, in the exact form otherwise.
void ResultDecimal(sqlite3_context* ctx, const Decimal& d) {
  if (auto i = d.ToInt64()) return sqlite3_result_int64(ctx, *i);
  if (Held(d).IsZero()) return sqlite3_result_int64(ctx, 0);
  if (d.FitsDouble()) return sqlite3_result_double(ctx, d.ToDouble());
  unsigned char b[Decimal::kExactSize];
  d.Exact(b);
  sqlite3_result_blob(ctx, b, sizeof b, SQLITE_TRANSIENT);
}

// A text given with its terminator: SQLite keeps it so, and need not copy it once more to add one
// when the value is read as text (by the next function or by the row's reader).
void ResultTerminated(sqlite3_context* ctx, const char* p, size_t n) {
  if (n == 0) return sqlite3_result_null(ctx);
  const bool noNul = std::strlen(p) == n;  // a NUL inside goes with its length
  sqlite3_result_text(ctx, p, noNul ? -1 : static_cast<int>(n), SQLITE_TRANSIENT);
}

void ResultText(sqlite3_context* ctx, const std::string& s) { ResultTerminated(ctx, s.c_str(), s.size()); }

// A piece of a longer text, terminated in a buffer of the thread's own first.
void ResultPiece(sqlite3_context* ctx, std::string_view s) {
  if (s.empty()) return sqlite3_result_null(ctx);
  thread_local std::string piece;
  piece.assign(s);
  ResultTerminated(ctx, piece.c_str(), piece.size());
}

// Days since 1899-12-30 of 0001-01-01 and of 10000-01-01.
constexpr double kFirstDay = -693593, kEndDay = 2958466;

void ResultDate(sqlite3_context* ctx, double days) {
  if (!(days >= kFirstDay && days < kEndDay)) Fail(1841, "(full) year must be between -4713 and +9999, and not be 0");
  const std::string b = dt::Encode(days);
  sqlite3_result_blob(ctx, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
}

Value ValueOf(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
      return Value::FromInteger(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
      return Value::FromNumber(sqlite3_value_double(v));
    case SQLITE_TEXT:
      return Value::FromText(RawText(v));
    case SQLITE_BLOB:
      if (IsDate(v)) return Value::FromDate(DateOf(v));
      if (IsExact(v)) return Value::FromDecimal(Decimal::FromExact(sqlite3_value_blob(v)).ToString());
      return Value::FromBlob(std::string(static_cast<const char*>(sqlite3_value_blob(v)), static_cast<size_t>(sqlite3_value_bytes(v))));
    default:
      return Value::Null();
  }
}

void ResultValue(sqlite3_context* ctx, const Value& v) {
  switch (v.type) {
    case ValueType::Null: sqlite3_result_null(ctx); break;
    case ValueType::Integer: sqlite3_result_int64(ctx, v.integer); break;
    case ValueType::Number:
      if (auto d = Decimal::Parse(v.text)) ResultDecimal(ctx, *d);
      else sqlite3_result_double(ctx, v.number);
      break;
    case ValueType::Text: ResultText(ctx, v.text); break;
    case ValueType::Date: ResultDate(ctx, v.date); break;
    case ValueType::Blob: sqlite3_result_blob(ctx, v.text.data(), static_cast<int>(v.text.size()), SQLITE_TRANSIENT); break;
  }
}

// An argument as the result. Texts and blobs are copied into the result's own buffer, which SQLite
// keeps from row to row (sqlite3_result_value would allocate a copy on every call).
void ResultSame(sqlite3_context* ctx, sqlite3_value* v) {
  const int t = sqlite3_value_type(v);
  if (t == SQLITE_TEXT && sqlite3_value_bytes(v) > 0) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return ResultTerminated(ctx, p, static_cast<size_t>(sqlite3_value_bytes(v)));
  }
  if (t == SQLITE_BLOB && sqlite3_value_bytes(v) > 0)
    return sqlite3_result_blob(ctx, sqlite3_value_blob(v), sqlite3_value_bytes(v), SQLITE_TRANSIENT);
  sqlite3_result_value(ctx, v);
}

// Oracle comparison of two values: numbers as numbers, dates as dates, otherwise text.
int Compare(sqlite3_context* ctx, sqlite3_value* a, sqlite3_value* b) {
  const int ta = sqlite3_value_type(a), tb = sqlite3_value_type(b);
  if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER) {
    const int64_t x = sqlite3_value_int64(a), y = sqlite3_value_int64(b);
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  if (ta == SQLITE_TEXT && tb == SQLITE_TEXT) {
    const auto* pa = reinterpret_cast<const char*>(sqlite3_value_text(a));
    const std::string_view x(pa, static_cast<size_t>(sqlite3_value_bytes(a)));
    const auto* pb = reinterpret_cast<const char*>(sqlite3_value_text(b));
    const std::string_view y(pb, static_cast<size_t>(sqlite3_value_bytes(b)));
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  if (IsNumber(a) || IsNumber(b)) return Num(ctx, a).Compare(Num(ctx, b));
  if (IsDate(a) || IsDate(b)) {
    const double x = DateArg(ctx, a), y = DateArg(ctx, b);
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  const std::string x = Text(ctx, a), y = Text(ctx, b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

template <void (*F)(sqlite3_context*, int, Args)>
void Safe(sqlite3_context* ctx, int n, Args v) {
  try {
    F(ctx, n, v);
  } catch (const Error& e) {
    sqlite3_result_error(ctx, e.what(), -1);
  } catch (const std::exception& e) {
    sqlite3_result_error(ctx, (std::string("ORA-06502: PL/SQL: numeric or value error: ") + e.what()).c_str(), -1);
  }
}

bool AnyNull(int n, Args v) {
  for (int i = 0; i < n; ++i)
    if (IsNull(v[i])) return true;
  return false;
}

// ---- arithmetic ----

void Add(sqlite3_context* ctx, int n, Args v) {
  if (AnyNull(n, v)) return sqlite3_result_null(ctx);
  const bool da = IsDate(v[0]), db = IsDate(v[1]);
  if (da && db) Fail(975, "date + date not allowed");
  if (da) return ResultDate(ctx, DateOf(v[0]) + Num(ctx, v[1]).ToDouble());
  if (db) return ResultDate(ctx, DateOf(v[1]) + Num(ctx, v[0]).ToDouble());
  ResultDecimal(ctx, Num(ctx, v[0]) + Num(ctx, v[1]));
}

void Sub(sqlite3_context* ctx, int n, Args v) {
  if (AnyNull(n, v)) return sqlite3_result_null(ctx);
  const bool da = IsDate(v[0]), db = IsDate(v[1]);
  if (da && db) {
    const auto seconds = static_cast<int64_t>(std::llround((DateOf(v[0]) - DateOf(v[1])) * 86400.0));
    return ResultDecimal(ctx, Decimal::FromInt(seconds).Divide(Decimal::FromInt(86400)));
  }
  if (da) return ResultDate(ctx, DateOf(v[0]) - Num(ctx, v[1]).ToDouble());
  if (db) Fail(932, "inconsistent datatypes: expected NUMBER got DATE");
  ResultDecimal(ctx, Num(ctx, v[0]) - Num(ctx, v[1]));
}

void Mul(sqlite3_context* ctx, int n, Args v) {
  if (AnyNull(n, v)) return sqlite3_result_null(ctx);
  ResultDecimal(ctx, Num(ctx, v[0]) * Num(ctx, v[1]));
}

// The operands of a / b, false when either is NULL (the SQLite types read once).
[[gnu::always_inline]] inline bool DivisionOperands(sqlite3_context* ctx, sqlite3_value* a, sqlite3_value* b, Decimal& x, Decimal& y) {
  const int ta = sqlite3_value_type(a), tb = sqlite3_value_type(b);
  if (ta == SQLITE_NULL || tb == SQLITE_NULL) return false;
  // whole numbers and doubles read in place
  auto read = [ctx](sqlite3_value* v, int type) __attribute__((always_inline)) {
    if (type == SQLITE_INTEGER) return Decimal::FromInt(sqlite3_value_int64(v));
    if (type == SQLITE_FLOAT) return Decimal::FromDouble(sqlite3_value_double(v));
    return Num(ctx, v, type);
  };
  y = read(b, tb);
  if (y.IsZero()) Fail(1476, "divisor is equal to zero");
  x = read(a, ta);
  return true;
}

std::optional<Decimal> Quotient(sqlite3_context* ctx, sqlite3_value* a, sqlite3_value* b) {
  Decimal x, y;
  if (!DivisionOperands(ctx, a, b, x, y)) return std::nullopt;
  return x.Divide(y);
}

void Div(sqlite3_context* ctx, int, Args v) {
  if (auto q = Quotient(ctx, v[0], v[1])) return ResultDecimal(ctx, *q);
  sqlite3_result_null(ctx);
}

void Neg(sqlite3_context* ctx, int n, Args v) {
  if (AnyNull(n, v)) return sqlite3_result_null(ctx);
  ResultDecimal(ctx, Num(ctx, v[0]).Negate());
}

void Concat(sqlite3_context* ctx, int n, Args v) {
  thread_local std::string r;
  r.clear();
  std::string held;
  for (int i = 0; i < n; ++i) {
    if (IsNull(v[i])) continue;
    const std::string_view piece = TextOf(ctx, v[i], held);
    CheckTextLength(ctx, r.size() + piece.size());
    r += piece;
  }
  ResultText(ctx, r);
}

void Abs(sqlite3_context* ctx, int n, Args v) {
  if (AnyNull(n, v)) return sqlite3_result_null(ctx);
  ResultDecimal(ctx, Num(ctx, v[0]).Abs());
}

void Mod(sqlite3_context* ctx, int n, Args v) {
  if (AnyNull(n, v)) return sqlite3_result_null(ctx);
  const Decimal a = Num(ctx, v[0]), b = Num(ctx, v[1]);
  if (b.IsZero()) return ResultDecimal(ctx, a);
  ResultDecimal(ctx, a - b * a.Divide(b).Trunc(0));
}

void Sign(sqlite3_context* ctx, int n, Args v) {
  if (AnyNull(n, v)) return sqlite3_result_null(ctx);
  const Decimal a = Num(ctx, v[0]);
  sqlite3_result_int(ctx, a.IsZero() ? 0 : (a.IsNegative() ? -1 : 1));
}

void Ceil(sqlite3_context* ctx, int n, Args v) {
  if (AnyNull(n, v)) return sqlite3_result_null(ctx);
  ResultDecimal(ctx, Num(ctx, v[0]).Ceil());
}

void Floor(sqlite3_context* ctx, int n, Args v) {
  if (AnyNull(n, v)) return sqlite3_result_null(ctx);
  ResultDecimal(ctx, Num(ctx, v[0]).Floor());
}

void Power(sqlite3_context* ctx, int n, Args v) {
  if (AnyNull(n, v)) return sqlite3_result_null(ctx);
  const Decimal base = Num(ctx, v[0]), exp = Num(ctx, v[1]);
  if (auto e = exp.ToInt64(); e && *e >= 0 && *e <= 64) {
    Decimal r = Decimal::FromInt(1);
    for (int64_t i = 0; i < *e; ++i) r = r * base;
    return ResultDecimal(ctx, r);
  }
  ResultDecimal(ctx, Decimal::FromDouble(std::pow(base.ToDouble(), exp.ToDouble())));
}

void Sqrt(sqlite3_context* ctx, int n, Args v) {
  if (AnyNull(n, v)) return sqlite3_result_null(ctx);
  const double x = Num(ctx, v[0]).ToDouble();
  if (x < 0) Fail(1428, "argument '" + NumberText(Num(ctx, v[0]), S(ctx).nls) + "' is out of range");
  ResultDecimal(ctx, Decimal::FromDouble(std::sqrt(x)));
}

// ---- dates and numbers: ROUND, TRUNC ----

double TruncDate(double days, const std::string& fmt) {
  dt::Civil c = dt::ToCivil(days);
  const std::string f = UpperAscii(fmt);
  if (f.empty() || f == "DD" || f == "DDD" || f == "J") c.hour = c.minute = c.second = 0;
  else if (f == "MM" || f == "MON" || f == "MONTH" || f == "RM") c.day = 1, c.hour = c.minute = c.second = 0;
  else if (f == "YYYY" || f == "YYY" || f == "YY" || f == "Y" || f == "YEAR" || f == "RRRR" || f == "RR" || f == "SYYYY")
    c.month = c.day = 1, c.hour = c.minute = c.second = 0;
  else if (f == "Q") c.month = (c.month - 1) / 3 * 3 + 1, c.day = 1, c.hour = c.minute = c.second = 0;
  else if (f == "HH" || f == "HH24" || f == "HH12") c.minute = c.second = 0;
  else if (f == "MI") c.second = 0;
  else if (f == "D" || f == "DY" || f == "DAY") {
    const double midnight = std::floor(dt::RoundToSecond(days));
    return midnight - (dt::DayOfWeek(days) - 1);
  } else {
    Fail(1898, "too many precision specifiers");
  }
  return dt::FromCivil(c);
}

void Trunc(sqlite3_context* ctx, int n, Args v) {
  if (n == 1 && IsDate(v[0])) {
    // the day of a stored date, worked out on its seconds
    const int64_t seconds = dt::EncodedSeconds(sqlite3_value_blob(v[0]));
    const int64_t day = seconds / 86400 - (seconds % 86400 < 0 ? 1 : 0);
    unsigned char b[dt::kBlobSize];
    dt::EncodeSeconds(day * 86400, b);
    return sqlite3_result_blob(ctx, b, sizeof b, SQLITE_TRANSIENT);
  }
  if (IsNull(v[0]) || (n > 1 && IsNull(v[1]))) return sqlite3_result_null(ctx);
  if (IsDate(v[0])) return ResultDate(ctx, TruncDate(DateOf(v[0]), n > 1 ? Text(ctx, v[1]) : ""));
  ResultDecimal(ctx, Num(ctx, v[0]).Trunc(n > 1 ? Places(ctx, v[1]) : 0));
}

// A value that already has no more than `scale` decimals (the usual case when storing numbers).
bool AlreadyRounded(sqlite3_value* x, sqlite3_value* scale) {
  if (sqlite3_value_type(scale) != SQLITE_INTEGER) return false;
  const int64_t s = sqlite3_value_int64(scale);
  if (s < 0 || s > 15) return false;
  if (sqlite3_value_type(x) == SQLITE_INTEGER) return true;
  if (sqlite3_value_type(x) != SQLITE_FLOAT) return false;
  const double scaled = sqlite3_value_double(x) * std::pow(10.0, static_cast<double>(s));
  return std::fabs(scaled) < 4.0e15 && scaled == std::nearbyint(scaled);
}

void Round(sqlite3_context* ctx, int n, Args v) {
  if (IsNull(v[0]) || (n > 1 && IsNull(v[1]))) return sqlite3_result_null(ctx);
  if (n > 1 && AlreadyRounded(v[0], v[1])) return sqlite3_result_value(ctx, v[0]);
  if (IsDate(v[0])) {
    const std::string f = n > 1 ? UpperAscii(Text(ctx, v[1])) : "DD";
    const double d = DateOf(v[0]);
    if (f == "DD" || f == "DDD" || f == "J") return ResultDate(ctx, std::floor(d + 0.5));
    const double t = TruncDate(d, f);
    if (f == "MM" || f == "MON" || f == "MONTH") {
      const dt::Civil c = dt::ToCivil(d);
      return ResultDate(ctx, c.day >= 16 ? TruncDate(t + 32, "MM") : t);
    }
    if (f == "YYYY" || f == "YEAR" || f == "YY" || f == "RRRR") {
      const dt::Civil c = dt::ToCivil(d);
      return ResultDate(ctx, c.month >= 7 ? TruncDate(t + 366, "YYYY") : t);
    }
    return ResultDate(ctx, t);
  }
  ResultDecimal(ctx, Num(ctx, v[0]).Round(n > 1 ? Places(ctx, v[1]) : 0));
}

// ---- conversions ----

// TO_CHAR of a text takes a number model as TO_CHAR of the number the text reads as.
bool LooksLikeNumberModel(const std::string& fmt) {
  const std::string f = UpperAscii(fmt);
  for (const char* dateElement : {"YY", "RR", "MM", "MON", "DD", "HH", "SS", "Y"})
    if (f.find(dateElement) != std::string::npos) return false;
  return f.find_first_of("90") != std::string::npos;
}

// The session's settings changed by the NLS parameters of TO_CHAR and TO_NUMBER (NLS_NUMERIC_CHARACTERS = '.,').
Nls WithParameters(const Nls& session, const std::string& parameters) {
  Nls nls = session;
  const std::string u = UpperAscii(parameters);
  size_t i = 0;
  auto value = [&]() {
    while (i < u.size() && (u[i] == ' ' || u[i] == '=')) ++i;
    const bool quoted = i < u.size() && (u[i] == '\'' || u[i] == '"');
    const char quote = quoted ? u[i++] : ' ';
    const size_t begin = i;
    while (i < u.size() && u[i] != quote) ++i;
    const std::string v = parameters.substr(begin, i - begin);
    if (i < u.size()) ++i;
    return v;
  };
  while (i < u.size()) {
    if (u[i] == ' ' || u[i] == ',') {
      ++i;
      continue;
    }
    const size_t begin = i;
    while (i < u.size() && u[i] != ' ' && u[i] != '=') ++i;
    const std::string name = u.substr(begin, i - begin);
    const std::string v = value();
    if (name == "NLS_NUMERIC_CHARACTERS" && v.size() == 2 && v[0] != v[1]) nls.decimal = v[0], nls.group = v[1];
    else if (name == "NLS_CURRENCY" && !v.empty()) nls.currency = v;
    else if (name != "NLS_DATE_LANGUAGE" && name != "NLS_ISO_CURRENCY") Fail(12702, "invalid NLS parameter string used in SQL function");
  }
  return nls;
}

// Number models by their text, read once for the program: statements run again and again with the
// same few. They stay to the end (a running statement keeps pointers to them); past the first
// kSharedModels texts a model is read for each run of a statement.
constexpr size_t kSharedModels = 256;

const NumberModel* SharedModel(const std::string& text) {
  static std::mutex guard;
  static std::unordered_map<std::string, std::unique_ptr<const NumberModel>> models;
  const std::lock_guard<std::mutex> lock(guard);
  if (auto it = models.find(text); it != models.end()) return it->second.get();
  if (models.size() >= kSharedModels) return nullptr;
  auto model = std::make_unique<const NumberModel>(text);
  return models.emplace(text, std::move(model)).first->second.get();
}

// The shared model of `text` from the last few this thread looked up, compared by their bytes
// without the lock: a statement's calls (or one row's) use the same few models.
const NumberModel* RecentModel(std::string_view text) {
  struct Recent {
    char text[40];
    size_t size = 0;
    const NumberModel* model = nullptr;
  };
  constexpr unsigned kRecent = 8;
  thread_local Recent recent[kRecent];
  thread_local unsigned next = 0;
  for (const Recent& r : recent)
    if (r.model && r.size == text.size() && std::memcmp(r.text, text.data(), text.size()) == 0) return r.model;
  const NumberModel* model = SharedModel(std::string(text));
  if (model && text.size() <= sizeof recent[0].text) {
    Recent& r = recent[next++ % kRecent];
    std::memcpy(r.text, text.data(), text.size());
    r.size = text.size();
    r.model = model;
  }
  return model;
}

// TO_CHAR of v[0], v[1] ...: its text in `out`, false for NULL. `base` is the place of v[0] among
// the call's arguments (SQLite keeps the model by its place).
bool CharText(sqlite3_context* ctx, int n, Args v, int base, std::string& out) {
  if (IsNull(v[0])) return false;
  // the session's settings are copied only when the call gives its own
  std::optional<Nls> own;
  if (n > 2 && !IsNull(v[2])) own = WithParameters(S(ctx).nls, Text(ctx, v[2]));
  const Nls& nls = own ? *own : S(ctx).nls;
  if (n > 1 && IsNull(v[1])) return false;
  if (IsDate(v[0])) {
    out = FormatDate(DateOf(v[0]), n > 1 ? Text(ctx, v[1]) : nls.dateFormat, nls);
    return !out.empty();
  }
  const int t = sqlite3_value_type(v[0]);
  if (t == SQLITE_TEXT && (n == 1 || !LooksLikeNumberModel(Text(ctx, v[1])))) {
    out = RawText(v[0]);
    return !out.empty();
  }
  const Decimal d = t == SQLITE_INTEGER ? Decimal() : Num(ctx, v[0], t);  // whole numbers go as they are
  if (n == 1) {
    out = NumberText(t == SQLITE_INTEGER ? Num(ctx, v[0], t) : d, nls);
    return !out.empty();
  }
  std::string heldModel;
  const std::string_view text = TextOf(ctx, v[1], heldModel);
  const NumberModel* model = RecentModel(text);
  std::unique_ptr<NumberModel> read;
  if (!model) {
    // past the shared ones, a model read at the first row: SQLite keeps it beside the statement
    // while the argument stays the same (a literal or a bound value), and drops it after the
    // call otherwise
    model = static_cast<const NumberModel*>(sqlite3_get_auxdata(ctx, base + 1));
    if (!model) model = (read = std::make_unique<NumberModel>(std::string(text))).get();
  }
  if (t == SQLITE_INTEGER) model->FormatWhole(sqlite3_value_int64(v[0]), nls, out);
  else model->Format(d, nls, out);
  if (read) sqlite3_set_auxdata(ctx, base + 1, read.release(), [](void* m) { delete static_cast<NumberModel*>(m); });
  return !out.empty();
}

// A whole number in a model of nines, one zero and some zeros after the point ("FM999990",
// "FM990.00"): its digits and the zeros, terminated, in `out`; false where the model is another or
// the number has more digits than the model's places (the general model writes those).
bool PlainWhole(std::string_view model, int64_t value, char (&out)[64]) {
  if (model.size() < 3 || (model[0] | 0x20) != 'f' || (model[1] | 0x20) != 'm') return false;
  size_t i = 2;
  while (i < model.size() && model[i] == '9') ++i;
  if (i == model.size() || model[i] != '0') return false;
  const size_t places = i - 1;  // the nines and the zero
  size_t zeros = 0;
  bool point = false;
  if (++i < model.size()) {
    if (model[i] != '.') return false;
    point = true;
    for (++i; i < model.size(); ++i, ++zeros)
      if (model[i] != '0') return false;
    if (zeros == 0) return false;
  }
  char digits[24];
  const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  const size_t count = static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, magnitude).ptr - digits);
  if (count > places || 1 + count + 1 + zeros >= sizeof out) return false;
  char* w = out;
  if (value < 0) *w++ = '-';
  std::memcpy(w, digits, count);
  w += count;
  if (point) *w++ = '.';
  std::memset(w, '0', zeros);
  w[zeros] = '\0';
  return true;
}

void ToChar(sqlite3_context* ctx, int n, Args v) {
  thread_local std::string out;
  // A number in a shared model: its digits, which hold no NUL, go to SQLite as they are.
  if (n == 2 && sqlite3_value_type(v[1]) == SQLITE_TEXT) {
    const int t = sqlite3_value_type(v[0]);
    if (char plain[64]; t == SQLITE_INTEGER &&
                        PlainWhole({reinterpret_cast<const char*>(sqlite3_value_text(v[1])),
                                    static_cast<size_t>(sqlite3_value_bytes(v[1]))},
                                   sqlite3_value_int64(v[0]), plain))
      return sqlite3_result_text(ctx, plain, -1, SQLITE_TRANSIENT);
    if (t == SQLITE_INTEGER || t == SQLITE_FLOAT)
      if (const NumberModel* model = RecentModel({reinterpret_cast<const char*>(sqlite3_value_text(v[1])),
                                                  static_cast<size_t>(sqlite3_value_bytes(v[1]))})) {
        if (t == SQLITE_INTEGER) model->FormatWhole(sqlite3_value_int64(v[0]), S(ctx).nls, out);
        else model->Format(Decimal::FromDouble(sqlite3_value_double(v[0])), S(ctx).nls, out);
        if (out.empty()) return sqlite3_result_null(ctx);
        return sqlite3_result_text(ctx, out.c_str(), -1, SQLITE_TRANSIENT);
      }
  }
  if (!CharText(ctx, n, v, 0, out)) return sqlite3_result_null(ctx);
  ResultText(ctx, out);
}

void ToDate(sqlite3_context* ctx, int n, Args v) {
  if (AnyNull(n, v)) return sqlite3_result_null(ctx);
  if (IsDate(v[0])) return ResultDate(ctx, DateOf(v[0]));
  const Nls& nls = S(ctx).nls;
  ResultDate(ctx, ParseDate(Text(ctx, v[0]), n > 1 ? Text(ctx, v[1]) : nls.dateFormat, nls, S(ctx).Now()));
}

void ToNumber(sqlite3_context* ctx, int n, Args v) {
  if (AnyNull(n, v)) return sqlite3_result_null(ctx);
  if (n > 1 && sqlite3_value_type(v[0]) == SQLITE_TEXT) {
    const Nls nls = n > 2 ? WithParameters(S(ctx).nls, Text(ctx, v[2])) : S(ctx).nls;
    return ResultDecimal(ctx, ParseNumber(RawText(v[0]), Text(ctx, v[1]), nls));
  }
  ResultDecimal(ctx, Num(ctx, v[0]));
}

// Implicit conversions the dialect layer wraps around text meeting a number or a date.
void ImplicitNumber(sqlite3_context* ctx, int, Args v) {
  if (sqlite3_value_type(v[0]) == SQLITE_TEXT) return ResultDecimal(ctx, TextToNumber(RawText(v[0]), S(ctx).nls));
  if (IsDate(v[0])) Fail(932, "inconsistent datatypes: expected NUMBER got DATE");
  sqlite3_result_value(ctx, v[0]);
}

void ImplicitDate(sqlite3_context* ctx, int, Args v) {
  const int t = sqlite3_value_type(v[0]);
  if (t == SQLITE_TEXT) return ResultDate(ctx, TextToDate(RawText(v[0]), S(ctx).nls));
  if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) Fail(932, "inconsistent datatypes: expected DATE got NUMBER");
  sqlite3_result_value(ctx, v[0]);
}

// The first value as compared with the second: a text meeting a number or a date converts to it.
void ImplicitAs(sqlite3_context* ctx, int, Args v) {
  if (sqlite3_value_type(v[0]) == SQLITE_TEXT) {
    const int t = sqlite3_value_type(v[1]);
    if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) return ResultDecimal(ctx, TextToNumber(RawText(v[0]), S(ctx).nls));
    if (IsDate(v[1])) return ResultDate(ctx, TextToDate(RawText(v[0]), S(ctx).nls));
  }
  sqlite3_result_value(ctx, v[0]);
}

void Cast(sqlite3_context* ctx, int, Args v) {
  if (IsNull(v[0])) return sqlite3_result_null(ctx);
  const std::string type = UpperAscii(RawText(v[1]));
  if (type.find("CHAR") != std::string::npos) return ResultText(ctx, Text(ctx, v[0]));
  if (type.rfind("DATE", 0) == 0) return ResultDate(ctx, DateArg(ctx, v[0]));
  ResultDecimal(ctx, Num(ctx, v[0]));
}

// ---- dates ----

void SysDate(sqlite3_context* ctx, int, Args) { ResultDate(ctx, S(ctx).Now()); }

void AddMonths(sqlite3_context* ctx, int n, Args v) {
  if (AnyNull(n, v)) return sqlite3_result_null(ctx);
  const double d = DateArg(ctx, v[0]);
  dt::Civil c = dt::ToCivil(d);
  const bool lastDay = c.day == dt::DaysInMonth(c.year, c.month);
  const Decimal months = Num(ctx, v[1]).Trunc(0);
  if (months.Compare(Decimal::FromInt(12 * 10000)) > 0 || months.Compare(Decimal::FromInt(-12 * 10000)) < 0)
    Fail(1841, "(full) year must be between -4713 and +9999, and not be 0");
  const int64_t total = static_cast<int64_t>(c.year) * 12 + (c.month - 1) + *months.ToInt64();
  if (total < 12 || total >= 12 * 10000) Fail(1841, "(full) year must be between -4713 and +9999, and not be 0");
  c.year = static_cast<int>(total / 12);
  c.month = static_cast<int>(total % 12) + 1;
  const int dim = dt::DaysInMonth(c.year, c.month);
  if (lastDay || c.day > dim) c.day = dim;
  ResultDate(ctx, dt::FromCivil(c));
}

void LastDay(sqlite3_context* ctx, int n, Args v) {
  if (AnyNull(n, v)) return sqlite3_result_null(ctx);
  dt::Civil c = dt::ToCivil(DateArg(ctx, v[0]));
  c.day = dt::DaysInMonth(c.year, c.month);
  ResultDate(ctx, dt::FromCivil(c));
}

void MonthsBetween(sqlite3_context* ctx, int n, Args v) {
  if (AnyNull(n, v)) return sqlite3_result_null(ctx);
  const double d1 = DateArg(ctx, v[0]), d2 = DateArg(ctx, v[1]);
  const dt::Civil a = dt::ToCivil(d1), b = dt::ToCivil(d2);
  const int months = (a.year - b.year) * 12 + (a.month - b.month);
  const bool bothLast = a.day == dt::DaysInMonth(a.year, a.month) && b.day == dt::DaysInMonth(b.year, b.month);
  if (a.day == b.day || bothLast) return ResultDecimal(ctx, Decimal::FromInt(months));
  const double fa = a.day + (a.hour * 3600 + a.minute * 60 + a.second) / 86400.0;
  const double fb = b.day + (b.hour * 3600 + b.minute * 60 + b.second) / 86400.0;
  ResultDecimal(ctx, Decimal::FromDouble(months + (fa - fb) / 31.0));
}

void Extract(sqlite3_context* ctx, int n, Args v) {
  if (AnyNull(n, v)) return sqlite3_result_null(ctx);
  const std::string part = RawText(v[0]);
  const dt::Civil c = dt::ToCivil(DateArg(ctx, v[1]));
  int r = 0;
  if (part == "YEAR") r = c.year;
  else if (part == "MONTH") r = c.month;
  else if (part == "DAY") r = c.day;
  else if (part == "HOUR") r = c.hour;
  else if (part == "MINUTE") r = c.minute;
  else if (part == "SECOND") r = c.second;
  else Fail(907, "missing right parenthesis");
  sqlite3_result_int(ctx, r);
}

// ---- text ----

// UPPER and LOWER: ASCII texts eight bytes at a time, others by their characters.
template <char From, char To>
void ChangeCase(sqlite3_context* ctx, int n, Args v, std::string (*change)(std::string_view)) {
  if (AnyNull(n, v)) return sqlite3_result_null(ctx);
  std::string held;
  const std::string_view s = TextOf(ctx, v[0], held);
  thread_local std::string r;
  r.resize(s.size());
  char* out = r.data();
  size_t i = 0;
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  for (uint64_t w; i + 8 <= s.size(); i += 8) {
    std::memcpy(&w, s.data() + i, 8);
    if (w & kHigh) return ResultText(ctx, change(s));
    // the high bit of each byte from From to To: past From - 1 and not past To
    const uint64_t inRange = (w + kOnes * (0x80 - From)) & ~(w + kOnes * (0x7F - To)) & kHigh;
    w ^= inRange >> 2;
    std::memcpy(out + i, &w, 8);
  }
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (static_cast<unsigned char>(c) >= 0x80) return ResultText(ctx, change(s));
    out[i] = c >= From && c <= To ? static_cast<char>(c ^ 0x20) : c;
  }
  ResultText(ctx, r);
}

void Upper(sqlite3_context* ctx, int n, Args v) { ChangeCase<'a', 'z'>(ctx, n, v, text::Upper); }
void Lower(sqlite3_context* ctx, int n, Args v) { ChangeCase<'A', 'Z'>(ctx, n, v, text::Lower); }

void InitCap(sqlite3_context* ctx, int n, Args v) {
  if (AnyNull(n, v)) return sqlite3_result_null(ctx);
  ResultText(ctx, text::InitCap(Text(ctx, v[0])));
}

void Length(sqlite3_context* ctx, int n, Args v) {
  if (AnyNull(n, v)) return sqlite3_result_null(ctx);
  // a BLOB counts its bytes
  if (sqlite3_value_type(v[0]) == SQLITE_BLOB && !IsDate(v[0]) && !IsExact(v[0]))
    return sqlite3_result_int64(ctx, sqlite3_value_bytes(v[0]));
  const std::string s = Text(ctx, v[0]);
  if (s.empty()) return sqlite3_result_null(ctx);
  sqlite3_result_int64(ctx, static_cast<int64_t>(text::Length(s)));
}

// Each of the `n` bytes in 1..0x7f: a word at a time, the last word ending with the bytes.
bool AsciiWithoutNul(const char* p, size_t n) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  auto clean = [](uint64_t w) { return ((w | ((w - kOnes) & ~w)) & kHigh) == 0; };  // no high bit, no zero byte
  if (n < 8) {
    bool ascii = true;
    for (size_t i = 0; i < n; ++i) ascii &= static_cast<unsigned char>(p[i] - 1) < 0x7f;
    return ascii;
  }
  uint64_t w;
  for (size_t i = 0; i + 8 < n; i += 8) {
    std::memcpy(&w, p + i, 8);
    if (!clean(w)) return false;
  }
  std::memcpy(&w, p + n - 8, 8);
  return clean(w);
}

// Reads only the characters up to the last one asked for (all of them for a position from the end).
void Substr(sqlite3_context* ctx, int n, Args v) {
  // whole positions into a short text of ASCII characters (a row's codes): its bytes are its characters
  if (n == 3 && sqlite3_value_type(v[0]) == SQLITE_TEXT && sqlite3_value_type(v[1]) == SQLITE_INTEGER &&
      sqlite3_value_type(v[2]) == SQLITE_INTEGER) {
    const int64_t pos = sqlite3_value_int64(v[1]), count = sqlite3_value_int64(v[2]);
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v[0]));
    const int64_t size = sqlite3_value_bytes(v[0]);
    if (p && pos >= 1 && count >= 1 && pos <= size && size <= 64) {
      const int64_t end = std::min(size, pos - 1 + count);
      if (AsciiWithoutNul(p, static_cast<size_t>(end))) {
        if (end == size) return sqlite3_result_text(ctx, p + pos - 1, -1, SQLITE_TRANSIENT);
        return ResultPiece(ctx, {p + pos - 1, static_cast<size_t>(end - pos + 1)});
      }
    }
  }
  if (AnyNull(n, v)) return sqlite3_result_null(ctx);
  std::string converted;
  const std::string_view s = TextOf(ctx, v[0], converted);
  int64_t pos = IntArg(ctx, v[1]);
  if (pos == 0) pos = 1;
  if (pos < 0) pos = static_cast<int64_t>(text::Characters(s)) + pos + 1;
  if (pos < 1) return sqlite3_result_null(ctx);
  const size_t begin = text::Advance(s, 0, static_cast<size_t>(pos - 1));
  if (begin >= s.size()) return sqlite3_result_null(ctx);
  const int64_t count = n > 2 ? IntArg(ctx, v[2]) : static_cast<int64_t>(s.size());
  if (count < 1) return sqlite3_result_null(ctx);
  const size_t end = text::Advance(s, begin, static_cast<size_t>(count));
  if (end == s.size()) return ResultTerminated(ctx, s.data() + begin, end - begin);
  ResultPiece(ctx, s.substr(begin, end - begin));
}

void Instr(sqlite3_context* ctx, int n, Args v) {
  if (AnyNull(n, v)) return sqlite3_result_null(ctx);
  const auto s = text::Decode(Text(ctx, v[0])), sub = text::Decode(Text(ctx, v[1]));
  const int64_t pos = n > 2 ? IntArg(ctx, v[2]) : 1, occurrence = n > 3 ? IntArg(ctx, v[3]) : 1;
  if (pos == 0 || occurrence < 1) {
    if (occurrence < 1) Fail(1428, "argument '" + std::to_string(occurrence) + "' is out of range");
    return sqlite3_result_int(ctx, 0);
  }
  const int64_t len = static_cast<int64_t>(s.size()), sl = static_cast<int64_t>(sub.size());
  auto matchAt = [&](int64_t i) {
    if (i < 0 || i + sl > len) return false;
    for (int64_t k = 0; k < sl; ++k)
      if (s[static_cast<size_t>(i + k)] != sub[static_cast<size_t>(k)]) return false;
    return true;
  };
  int64_t found = 0;
  if (pos > 0) {
    for (int64_t i = pos - 1; i + sl <= len; ++i)
      if (matchAt(i) && ++found == occurrence) return sqlite3_result_int64(ctx, i + 1);
  } else {
    for (int64_t i = len + pos; i >= 0; --i)
      if (matchAt(i) && ++found == occurrence) return sqlite3_result_int64(ctx, i + 1);
  }
  sqlite3_result_int(ctx, 0);
}

void Pad(sqlite3_context* ctx, int n, Args v, bool left) {
  if (AnyNull(n, v)) return sqlite3_result_null(ctx);
  const int64_t width = IntArg(ctx, v[1]);
  std::string heldFill, heldText;
  const std::string_view fillText = n > 2 ? TextOf(ctx, v[2], heldFill) : std::string_view(" ");
  const std::string_view text = TextOf(ctx, v[0], heldText);
  if (text::IsAscii(text) && text::IsAscii(fillText)) {
    // a byte a character
    if (width < 1 || fillText.empty()) return sqlite3_result_null(ctx);
    CheckTextLength(ctx, static_cast<uint64_t>(width));
    const size_t w = static_cast<size_t>(width);
    if (text.size() >= w) return ResultPiece(ctx, text.substr(0, w));
    thread_local std::string r;
    r.clear();
    if (!left) r.append(text);
    for (size_t k = 0; k < w - text.size(); ++k) r += fillText[k % fillText.size()];
    if (left) r.append(text);
    return ResultText(ctx, r);
  }
  const auto fill = text::Decode(fillText);
  auto s = text::Decode(text);
  if (width < 1 || fill.empty()) return sqlite3_result_null(ctx);
  CheckTextLength(ctx, static_cast<uint64_t>(width));
  const size_t w = static_cast<size_t>(width);
  if (s.size() >= w) {
    s.resize(w);
    return ResultText(ctx, text::Encode(s));
  }
  std::vector<char32_t> padding;
  for (size_t k = 0; padding.size() < w - s.size(); ++k) padding.push_back(fill[k % fill.size()]);
  if (left) padding.insert(padding.end(), s.begin(), s.end());
  else padding.insert(padding.begin(), s.begin(), s.end());
  const std::string result = text::Encode(padding);
  CheckTextLength(ctx, result.size());
  ResultText(ctx, result);
}

void Lpad(sqlite3_context* ctx, int n, Args v) { Pad(ctx, n, v, true); }
void Rpad(sqlite3_context* ctx, int n, Args v) { Pad(ctx, n, v, false); }

void TrimSides(sqlite3_context* ctx, int n, Args v, bool left, bool right) {
  if (AnyNull(n, v)) return sqlite3_result_null(ctx);
  std::string heldText, heldSet;
  const std::string_view text = TextOf(ctx, v[0], heldText);
  const std::string_view setText = n > 1 ? TextOf(ctx, v[1], heldSet) : std::string_view(" ");
  if (text::IsAscii(setText) && text::ValidUtf8(text)) {
    // a byte at a time: in well-formed UTF-8 a byte below 0x80 is a character of its own, and no
    // other character holds one
    size_t b = 0, e = text.size();
    if (left)
      while (b < e && setText.find(text[b]) != std::string_view::npos) ++b;
    if (right)
      while (e > b && setText.find(text[e - 1]) != std::string_view::npos) --e;
    if (e == text.size()) return ResultTerminated(ctx, text.data() + b, e - b);
    return ResultPiece(ctx, text.substr(b, e - b));
  }
  auto s = text::Decode(text);
  const auto set = text::Decode(setText);
  auto inSet = [&](char32_t c) { return std::find(set.begin(), set.end(), c) != set.end(); };
  size_t b = 0, e = s.size();
  if (left)
    while (b < e && inSet(s[b])) ++b;
  if (right)
    while (e > b && inSet(s[e - 1])) --e;
  ResultText(ctx, text::Encode(std::vector<char32_t>(s.begin() + static_cast<long>(b), s.begin() + static_cast<long>(e))));
}

void Trim(sqlite3_context* ctx, int n, Args v) { TrimSides(ctx, n, v, true, true); }
void Ltrim(sqlite3_context* ctx, int n, Args v) { TrimSides(ctx, n, v, true, false); }
void Rtrim(sqlite3_context* ctx, int n, Args v) { TrimSides(ctx, n, v, false, true); }

// The text s with every `from` in it replaced by `to` (`to` null when not given) put in r; false
// when there is nothing to replace (r left alone).
bool Replaced(sqlite3_context* ctx, std::string_view s, sqlite3_value* fromArg, sqlite3_value* toArg, std::string& r) {
  std::string held[2];
  const std::string_view from = IsNull(fromArg) ? std::string_view() : TextOf(ctx, fromArg, held[0]);
  size_t q = from.empty() ? std::string_view::npos : s.find(from);
  if (q == std::string_view::npos) return false;
  const std::string_view to = toArg && !IsNull(toArg) ? TextOf(ctx, toArg, held[1]) : std::string_view();
  r.clear();
  size_t p = 0;
  for (; q != std::string_view::npos; p = q + from.size(), q = s.find(from, p)) {
    CheckTextLength(ctx, r.size() + (q - p) + to.size());
    r.append(s.substr(p, q - p)).append(to);
  }
  CheckTextLength(ctx, r.size() + (s.size() - p));
  r.append(s.substr(p));
  return true;
}

// REPLACE(s, from, to) of a text s that ends in a NUL; `to` null when not given.
void ResultReplaced(sqlite3_context* ctx, std::string_view s, sqlite3_value* fromArg, sqlite3_value* toArg) {
  thread_local std::string r;
  if (!Replaced(ctx, s, fromArg, toArg, r)) return ResultTerminated(ctx, s.data(), s.size());
  ResultText(ctx, r);
}

void Replace(sqlite3_context* ctx, int n, Args v) {
  if (IsNull(v[0])) return sqlite3_result_null(ctx);
  std::string held;
  ResultReplaced(ctx, TextOf(ctx, v[0], held), v[1], n > 2 ? v[2] : nullptr);
}

// A chain REPLACE(REPLACE(s, from1, to1), from2, to2) ... in one call, as (s, from1, to1, from2,
// to2, ...): each replacement made on the text the one before left, which is NULL once empty.
void Replaces(sqlite3_context* ctx, int n, Args v) {
  if (n < 3 || n % 2 == 0) Fail(909, "invalid number of arguments");
  if (IsNull(v[0])) return sqlite3_result_null(ctx);
  std::string held;
  std::string_view s = TextOf(ctx, v[0], held);
  thread_local std::string made[2];
  int in = -1;  // the one of `made` that holds s, when one does
  for (int k = 1; k < n && !s.empty(); k += 2) {
    const int out = in == 0 ? 1 : 0;
    if (!Replaced(ctx, s, v[k], v[k + 1], made[out])) continue;
    in = out;
    s = made[out];
  }
  ResultTerminated(ctx, s.data(), s.size());
}

// REPLACE(TO_CHAR(...), from[, to]) in one call: the count of TO_CHAR's arguments, those, REPLACE's.
void ToCharReplace(sqlite3_context* ctx, int n, Args v) {
  const int count = static_cast<int>(sqlite3_value_int64(v[0]));
  if (count < 1 || count > 3 || n < count + 2 || n > count + 3) Fail(909, "invalid number of arguments");
  thread_local std::string text;
  if (!CharText(ctx, count, v + 1, 1, text)) return sqlite3_result_null(ctx);
  ResultReplaced(ctx, text, v[count + 1], n > count + 2 ? v[count + 2] : nullptr);
}

// TRANSLATE whose characters to change are all ASCII, byte by byte: a byte of a character beyond
// ASCII is never one of them. False when they are not all ASCII.
bool TranslateAscii(sqlite3_context* ctx, std::string_view s, std::string_view from, std::string_view to) {
  auto ascii = [](std::string_view t) {
    return std::all_of(t.begin(), t.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  };
  if (!ascii(from) || !ascii(to)) return false;
  constexpr short kKeep = -1, kDrop = -2;
  short map[128];
  std::fill(std::begin(map), std::end(map), kKeep);
  for (size_t i = 0; i < from.size(); ++i) {
    short& m = map[static_cast<unsigned char>(from[i])];
    if (m == kKeep) m = i < to.size() ? static_cast<short>(static_cast<unsigned char>(to[i])) : kDrop;
  }
  thread_local std::string r;
  r.clear();
  for (char c : s) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80 || map[b] == kKeep) r += c;
    else if (map[b] != kDrop) r += static_cast<char>(map[b]);
  }
  ResultText(ctx, r);
  return true;
}

void Translate(sqlite3_context* ctx, int n, Args v) {
  if (AnyNull(n, v)) return sqlite3_result_null(ctx);
  std::string held[3];
  if (TranslateAscii(ctx, TextOf(ctx, v[0], held[0]), TextOf(ctx, v[1], held[1]), TextOf(ctx, v[2], held[2]))) return;
  const auto s = text::Decode(Text(ctx, v[0])), from = text::Decode(Text(ctx, v[1])), to = text::Decode(Text(ctx, v[2]));
  std::vector<char32_t> r;
  for (char32_t c : s) {
    auto it = std::find(from.begin(), from.end(), c);
    if (it == from.end()) r.push_back(c);
    else if (static_cast<size_t>(it - from.begin()) < to.size()) r.push_back(to[static_cast<size_t>(it - from.begin())]);
  }
  ResultText(ctx, text::Encode(r));
}

void Chr(sqlite3_context* ctx, int n, Args v) {
  if (AnyNull(n, v)) return sqlite3_result_null(ctx);
  ResultText(ctx, text::Encode(static_cast<char32_t>(IntArg(ctx, v[0]))));
}

void Ascii(sqlite3_context* ctx, int n, Args v) {
  if (AnyNull(n, v)) return sqlite3_result_null(ctx);
  const auto cps = text::Decode(Text(ctx, v[0]));
  if (cps.empty()) return sqlite3_result_null(ctx);
  sqlite3_result_int64(ctx, static_cast<int64_t>(cps[0]));
}

// DBMS_LOB.GETLENGTH: bytes of a BLOB, characters of a CLOB; an empty LOB is 0 long.
void LobLength(sqlite3_context* ctx, int, Args v) {
  if (IsNull(v[0])) return sqlite3_result_null(ctx);
  if (sqlite3_value_type(v[0]) == SQLITE_BLOB && !IsDate(v[0]) && !IsExact(v[0]))
    return sqlite3_result_int64(ctx, sqlite3_value_bytes(v[0]));
  sqlite3_result_int64(ctx, static_cast<int64_t>(text::Length(Text(ctx, v[0]))));
}

// HEXTORAW: the bytes that pairs of hexadecimal digits spell.
void HexToRaw(sqlite3_context* ctx, int, Args v) {
  if (IsNull(v[0])) return sqlite3_result_null(ctx);
  const std::string hex = Text(ctx, v[0]);
  auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string bytes;
  bytes.reserve(hex.size() / 2 + 1);
  size_t i = hex.size() % 2;  // an odd count reads its first digit alone, as Oracle does
  if (i == 1) {
    if (digit(hex[0]) < 0) return sqlite3_result_error(ctx, "ORA-01465: invalid hex number", -1);
    bytes.push_back(static_cast<char>(digit(hex[0])));
  }
  for (; i < hex.size(); i += 2) {
    const int hi = digit(hex[i]), lo = digit(hex[i + 1]);
    if (hi < 0 || lo < 0) return sqlite3_result_error(ctx, "ORA-01465: invalid hex number", -1);
    bytes.push_back(static_cast<char>(hi * 16 + lo));
  }
  if (bytes.empty()) return sqlite3_result_null(ctx);
  sqlite3_result_blob(ctx, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}

// ---- storing into a column ----

// A number stored into NUMBER(p,s): rounded to s decimals, at most p - s digits before the point.
void StoreNumber(sqlite3_context* ctx, int, Args v) {
  if (IsNull(v[0])) return sqlite3_result_null(ctx);
  const int64_t precision = sqlite3_value_int64(v[1]), scale = sqlite3_value_int64(v[2]);
  // the usual case: a whole number of a few digits
  if (sqlite3_value_type(v[0]) == SQLITE_INTEGER && scale >= 0 && precision - scale >= 18) return sqlite3_result_value(ctx, v[0]);
  if (sqlite3_value_type(v[0]) == SQLITE_INTEGER && scale >= 0 && precision - scale < 19) {
    const int64_t x = sqlite3_value_int64(v[0]);
    int64_t limit = 1;
    for (int64_t k = 0; k < precision - scale; ++k) limit *= 10;
    if (x < limit && x > -limit) return sqlite3_result_value(ctx, v[0]);
  }
  // a double of no more decimals than the scale, well inside the precision
  if (precision - scale <= 15 && AlreadyRounded(v[0], v[2]) &&
      std::fabs(sqlite3_value_double(v[0])) < std::pow(10.0, static_cast<double>(precision - scale)) * 0.999)
    return sqlite3_result_value(ctx, v[0]);
  const Decimal d = Num(ctx, v[0]).Round(static_cast<int>(scale));
  if (!d.IsZero() && d.Digits() + d.Exponent() > precision - scale)
    Fail(1438, "value larger than specified precision allowed for this column");
  ResultDecimal(ctx, d);
}

// A text stored into VARCHAR2(n) or CHAR(n): at most n characters.
void StoreText(sqlite3_context* ctx, int, Args v) {
  const int t = sqlite3_value_type(v[0]);
  if (t == SQLITE_NULL || (t == SQLITE_BLOB && IsDate(v[0]))) return sqlite3_result_value(ctx, v[0]);
  const int64_t maximum = sqlite3_value_int64(v[1]);
  if (t == SQLITE_TEXT && sqlite3_value_bytes(v[0]) <= maximum) return sqlite3_result_value(ctx, v[0]);
  const std::string s = Text(ctx, v[0]);
  const auto actual = static_cast<int64_t>(text::Length(s));
  if (actual > maximum)
    Fail(12899, "value too large for column " + RawText(v[2]) + " (actual: " + std::to_string(actual) + ", maximum: " +
                    std::to_string(maximum) + ")");
  if (t == SQLITE_TEXT) return sqlite3_result_value(ctx, v[0]);
  ResultText(ctx, s);
}

// ---- exact comparison ----

void Cmp(sqlite3_context* ctx, int n, Args v) {
  if (AnyNull(n, v)) return sqlite3_result_null(ctx);
  sqlite3_result_int(ctx, Compare(ctx, v[0], v[1]));
}

// The nearest double of a number in the exact form; any other value as it is.
void Approx(sqlite3_context* ctx, int, Args v) {
  if (IsExact(v[0])) return sqlite3_result_double(ctx, Num(ctx, v[0]).ToDouble());
  sqlite3_result_value(ctx, v[0]);
}

void Raise(sqlite3_context* ctx, int, Args v) {
  const int64_t code = sqlite3_value_int64(v[0]);
  if (code == 1427) Fail(1427, "single-row subquery returns more than one row");
  Fail(static_cast<int>(code), "error raised");
}

// ---- choices ----

void Nvl2(sqlite3_context* ctx, int, Args v) { ResultSame(ctx, IsNull(v[0]) ? v[2] : v[1]); }

void Decode(sqlite3_context* ctx, int n, Args v) {
  if (n < 3) Fail(938, "not enough arguments for function");
  int i = 1;
  for (; i + 1 < n; i += 2) {
    const bool match = (IsNull(v[0]) && IsNull(v[i])) || (!IsNull(v[0]) && !IsNull(v[i]) && Compare(ctx, v[0], v[i]) == 0);
    if (match) return ResultSame(ctx, v[i + 1]);
  }
  if (i < n) return ResultSame(ctx, v[i]);
  sqlite3_result_null(ctx);
}

void Extreme(sqlite3_context* ctx, int n, Args v, int sign) {
  if (AnyNull(n, v)) return sqlite3_result_null(ctx);
  int best = 0;
  for (int i = 1; i < n; ++i)
    if (Compare(ctx, v[i], v[best]) * sign > 0) best = i;
  sqlite3_result_value(ctx, v[best]);
}

void Greatest(sqlite3_context* ctx, int n, Args v) { Extreme(ctx, n, v, 1); }
void Least(sqlite3_context* ctx, int n, Args v) { Extreme(ctx, n, v, -1); }

// ---- session ----

void User(sqlite3_context* ctx, int, Args) { ResultText(ctx, S(ctx).UserName()); }

void SessionTimeZone(sqlite3_context* ctx, int, Args) { ResultText(ctx, S(ctx).TimeZone()); }

void NextVal(sqlite3_context* ctx, int, Args v) {
  sqlite3_result_int64(ctx, S(ctx).NextVal(RawText(v[0]), RawText(v[1])));
}

void CurrVal(sqlite3_context* ctx, int, Args v) {
  sqlite3_result_int64(ctx, S(ctx).CurrVal(RawText(v[0]), RawText(v[1])));
}

// What one call site of ORA_CALL keeps while its statement runs (SQLite's auxiliary data of the
// routine's name, a literal of the statement), for a routine whose result follows from its
// arguments and the data: the results of this run by arguments. The statement reads one
// snapshot, so those stay true until the connection itself changes a row: results are kept only
// while no statement that writes is running (a writing statement changes rows between its own
// calls), and dropped when a statement run between two calls changed rows.
struct CallSite {
  bool keepsResults = false;
  int64_t changes = 0;  // the connection's change count the results were read at
  std::unordered_map<std::string, Value> results;
  std::string key;  // the key of the call being made, its buffer kept from call to call
};

bool AWriterRuns(sqlite3* db) {
  for (sqlite3_stmt* st = sqlite3_next_stmt(db, nullptr); st; st = sqlite3_next_stmt(db, st))
    if (sqlite3_stmt_busy(st) && !sqlite3_stmt_readonly(st)) return true;
  return false;
}

constexpr size_t kMaxKeptResults = 4096;

const Routine* FindCalled(sqlite3_value* name) {
  const std::string text = RawText(name);
  const Routine* r = Routines::Instance().Find(text);
  if (!r || !r->function) Fail(904, "\"" + text + "\": invalid identifier");
  return r;
}

// The routine a call names: looked up by its name once, then found in the session's slot for the
// address of the name's text, the slot's routine checked against that text.
const Routine& CalledRoutine(SqliteSession& s, int n, sqlite3_value* name) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(name));
  const auto size = static_cast<size_t>(sqlite3_value_bytes(name));
  auto& slot = s.calledRoutines[(reinterpret_cast<uintptr_t>(p) >> 3) % s.calledRoutines.size()];
  const Routine* r = slot.routine;
  if (!p || slot.name != p || r->name.size() != size || std::memcmp(p, r->name.data(), size) != 0) {
    r = FindCalled(name);
    slot = {p, r};
  }
  const size_t count = static_cast<size_t>(n - 1);
  if (count < r->minArgs || count > r->maxArgs)
    Fail(6553, "PLS-306: wrong number or types of arguments in call to '" + r->name.substr(r->name.rfind('.') + 1) + "'");
  return *r;
}

// An argument as ValueOf reads it, into a value kept from call to call whose text buffer serves
// again.
void ReadArgument(sqlite3_value* v, Value& into) {
  const int type = sqlite3_value_type(v);
  if (type == SQLITE_INTEGER || type == SQLITE_NULL || type == SQLITE_TEXT) {
    into.integer = 0;
    into.number = 0;
    into.date = 0;
    into.text.clear();
  }
  switch (type) {
    case SQLITE_NULL: into.type = ValueType::Null; break;
    case SQLITE_INTEGER: {
      into.type = ValueType::Integer;
      into.integer = sqlite3_value_int64(v);
      into.number = static_cast<double>(into.integer);
      char digits[24];
      into.text.assign(digits, std::to_chars(digits, digits + sizeof digits, into.integer).ptr);
      break;
    }
    case SQLITE_TEXT: {
      const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
      const auto size = static_cast<size_t>(sqlite3_value_bytes(v));
      into.type = p && size ? ValueType::Text : ValueType::Null;  // '' is Null
      if (p) into.text.assign(p, size);
      break;
    }
    default: into = ValueOf(v);
  }
}

// An argument's part of the key of its call: its type and its value.
void AppendKey(std::string& key, const Value& a) {
  key += static_cast<char>('0' + static_cast<int>(a.type));
  switch (a.type) {
    case ValueType::Null: break;
    case ValueType::Integer: key += std::to_string(a.integer); break;
    case ValueType::Date: key.append(reinterpret_cast<const char*>(&a.date), sizeof a.date); break;
    case ValueType::Number:
      key.append(reinterpret_cast<const char*>(&a.number), sizeof a.number);
      [[fallthrough]];
    default:
      key += std::to_string(a.text.size()) + ':' + a.text;
  }
}

// The arguments of a call (past the routine's name) as one key, into `key`: read from SQLite's
// values as ValueOf reads them, without making the values for the usual whole numbers, texts
// and nulls.
void ArgumentsKey(int n, Args v, std::string& key) {
  key.clear();
  for (int i = 1; i < n; ++i) switch (sqlite3_value_type(v[i])) {
      case SQLITE_NULL: key += static_cast<char>('0' + static_cast<int>(ValueType::Null)); break;
      case SQLITE_INTEGER: {
        key += static_cast<char>('0' + static_cast<int>(ValueType::Integer));
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, sqlite3_value_int64(v[i])).ptr;
        key.append(digits, end);
        break;
      }
      case SQLITE_TEXT: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v[i]));
        const auto size = static_cast<size_t>(sqlite3_value_bytes(v[i]));
        key += static_cast<char>('0' + static_cast<int>(ValueType::Text));
        key += std::to_string(size);
        key += ':';
        key.append(p, size);
        break;
      }
      default: AppendKey(key, ValueOf(v[i]));
    }
}

// Runs the routine with the call's arguments, read into the session's list for this depth of
// calls (a routine may run statements that call routines in turn).
Value RunCalled(SqliteSession& s, const Routine& r, int n, Args v) {
  struct Depth {
    size_t& d;
    explicit Depth(size_t& depth) : d(depth) { ++d; }
    ~Depth() { --d; }
  } depth(s.callDepth);
  if (s.callArguments.size() < s.callDepth) s.callArguments.resize(s.callDepth);
  std::vector<Value>& args = s.callArguments[s.callDepth - 1];
  args.resize(static_cast<size_t>(n - 1));
  for (int i = 1; i < n; ++i) ReadArgument(v[i], args[static_cast<size_t>(i - 1)]);
  RoutineCall call{s, args, s.packageState};
  return r.body(call);
}

void Call(sqlite3_context* ctx, int n, Args v) {
  SqliteSession& s = S(ctx);
  const Routine& r = CalledRoutine(s, n, v[0]);
  if (!r.sameResultInStatement) return ResultValue(ctx, RunCalled(s, r, n, v));
  auto* site = static_cast<CallSite*>(sqlite3_get_auxdata(ctx, 0));
  if (!site) {
    auto kept = std::make_unique<CallSite>();
    kept->keepsResults = !AWriterRuns(s.Db());
    sqlite3_set_auxdata(ctx, 0, kept.release(), [](void* p) { delete static_cast<CallSite*>(p); });
    site = static_cast<CallSite*>(sqlite3_get_auxdata(ctx, 0));  // null when SQLite could not keep it
  }
  if (!site || !site->keepsResults) return ResultValue(ctx, RunCalled(s, r, n, v));
  const int64_t changes = sqlite3_total_changes64(s.Db());
  if (changes != site->changes || site->results.size() >= kMaxKeptResults) {
    site->results.clear();
    site->changes = changes;
  }
  // a row's call whose arguments came before makes neither values nor a key of its own
  ArgumentsKey(n, v, site->key);
  if (auto it = site->results.find(site->key); it != site->results.end()) return ResultValue(ctx, it->second);
  const Value result = RunCalled(s, r, n, v);
  site->results.emplace(site->key, result);
  ResultValue(ctx, result);
}

// ---- decimal aggregates ----

// The running total lives in SQLite's aggregate memory, zeroed at first (a zero total of no
// rows), which is only 8-byte aligned: the state sits at the first address fit for __int128.
struct Sum {
  Decimal total;
  int64_t count = 0;
};

Sum* SumState(sqlite3_context* ctx, bool create) {
  void* p = sqlite3_aggregate_context(ctx, create ? static_cast<int>(sizeof(Sum) + alignof(Sum)) : 0);
  if (!p) return nullptr;
  const auto at = (reinterpret_cast<uintptr_t>(p) + alignof(Sum) - 1) & ~static_cast<uintptr_t>(alignof(Sum) - 1);
  return reinterpret_cast<Sum*>(at);
}

void Accumulate(sqlite3_context* ctx, const Decimal& d, int sign) {
  Sum* s = SumState(ctx, true);
  if (!s) return;
  s->total = sign > 0 ? s->total + d : s->total - d;
  s->count += sign;
}

void SumAdd(sqlite3_context* ctx, sqlite3_value* v, int sign) {
  if (IsNull(v)) return;
  try {
    Accumulate(ctx, Num(ctx, v), sign);
  } catch (const Error& e) {
    sqlite3_result_error(ctx, e.what(), -1);
  }
}

void SumStep(sqlite3_context* ctx, int, Args v) { SumAdd(ctx, v[0], 1); }
void SumInverse(sqlite3_context* ctx, int, Args v) { SumAdd(ctx, v[0], -1); }

// SUM(a / b): each quotient as ORA_DIV gives it, added without going through SQLite's values.
template <int Sign>
void SumDivAdd(sqlite3_context* ctx, int, Args v) {
  Decimal a, b;
  if (!DivisionOperands(ctx, v[0], v[1], a, b)) return;
  Sum* s = SumState(ctx, true);
  if (!s) return;
  // quotients whose exponent any 38 digits leave in range are added in the same call
  Decimal q;
  if (!s->total.AddQuotient(a, b, Sign, kHeldLowest, kHeldHighest, q)) s->total = s->total + Held(q);
  s->count += Sign;
}

void SumValue(sqlite3_context* ctx) {
  const Sum* s = SumState(ctx, false);
  if (!s || s->count == 0) return sqlite3_result_null(ctx);
  ResultDecimal(ctx, s->total);
}

void AvgValue(sqlite3_context* ctx) {
  const Sum* s = SumState(ctx, false);
  if (!s || s->count == 0) return sqlite3_result_null(ctx);
  ResultDecimal(ctx, s->total.Divide(Decimal::FromInt(s->count)));
}

// ---- MAX and MIN of computed numbers ----

template <int Sign>
void ExtremeStep(sqlite3_context* ctx, int, Args v) {
  try {
    if (IsNull(v[0])) return;
    auto** best = static_cast<sqlite3_value**>(sqlite3_aggregate_context(ctx, static_cast<int>(sizeof(sqlite3_value*))));
    if (!best) return;
    if (*best && Compare(ctx, v[0], *best) * Sign <= 0) return;
    sqlite3_value_free(*best);
    *best = sqlite3_value_dup(v[0]);
  } catch (const Error& e) {
    sqlite3_result_error(ctx, e.what(), -1);
  }
}

void ExtremeFinal(sqlite3_context* ctx) {
  auto** best = static_cast<sqlite3_value**>(sqlite3_aggregate_context(ctx, 0));
  if (!best || !*best) return sqlite3_result_null(ctx);
  sqlite3_result_value(ctx, *best);
  sqlite3_value_free(*best);
  *best = nullptr;
}

// ---- LISTAGG ----

// Oracle's order of two values of one ORDER BY key: numbers, dates, then text by code point.
int CompareValues(const Value& a, const Value& b) {
  const bool na = a.type == ValueType::Integer || a.type == ValueType::Number;
  const bool nb = b.type == ValueType::Integer || b.type == ValueType::Number;
  if (na && nb) {
    const auto x = Decimal::Parse(a.text), y = Decimal::Parse(b.text);
    if (x && y) return x->Compare(*y);
  }
  if (a.type == ValueType::Date && b.type == ValueType::Date) return a.date < b.date ? -1 : (a.date > b.date ? 1 : 0);
  return a.text < b.text ? -1 : (a.text > b.text ? 1 : 0);
}

struct ListAgg {
  std::string separator;
  std::string directions;
  std::vector<std::pair<std::vector<Value>, std::string>> items;  // keys, text
};

ListAgg*& ListAggOf(sqlite3_context* ctx) {
  return *static_cast<ListAgg**>(sqlite3_aggregate_context(ctx, static_cast<int>(sizeof(ListAgg*))));
}

void ListAggStep(sqlite3_context* ctx, int n, Args v) {
  try {
    ListAgg*& agg = ListAggOf(ctx);
    if (!agg) {
      agg = new ListAgg;
      agg->separator = Text(ctx, v[1]);
      agg->directions = RawText(v[2]);
    }
    if (IsNull(v[0])) return;
    std::vector<Value> keys;
    for (int k = 3; k < n; ++k) keys.push_back(ValueOf(v[k]));
    agg->items.emplace_back(std::move(keys), Text(ctx, v[0]));
  } catch (const Error& e) {
    sqlite3_result_error(ctx, e.what(), -1);
  }
}

void ListAggFinal(sqlite3_context* ctx) {
  auto** slot = static_cast<ListAgg**>(sqlite3_aggregate_context(ctx, 0));
  std::unique_ptr<ListAgg> agg(slot ? *slot : nullptr);
  if (!agg || agg->items.empty()) return sqlite3_result_null(ctx);
  const std::string& dirs = agg->directions;
  std::stable_sort(agg->items.begin(), agg->items.end(), [&](const auto& x, const auto& y) {
    for (size_t k = 0; k < x.first.size() && k < dirs.size(); ++k) {
      const bool desc = dirs[k] == 'D' || dirs[k] == 'd';
      const bool nullsFirst = dirs[k] == 'D' || dirs[k] == 'a';
      const bool xn = x.first[k].IsNull(), yn = y.first[k].IsNull();
      if (xn || yn) {
        if (xn == yn) continue;
        return xn == nullsFirst;
      }
      const int c = CompareValues(x.first[k], y.first[k]);
      if (c != 0) return desc ? c > 0 : c < 0;
    }
    return false;
  });
  std::string r;
  for (size_t k = 0; k < agg->items.size(); ++k) {
    if (k) r += agg->separator;
    r += agg->items[k].second;
    if (r.size() > 4000) {
      sqlite3_result_error(ctx, "ORA-01489: result of string concatenation is too long", -1);
      return;
    }
  }
  ResultText(ctx, r);
}

}  // namespace

void RegisterSqlFunctions(SqliteSession& session) {
  struct Def {
    const char* name;
    int args;
    void (*fn)(sqlite3_context*, int, Args);
    bool deterministic;
  };
  static const Def defs[] = {
      {"ORA_ADD", 2, Safe<Add>, true},          {"ORA_SUB", 2, Safe<Sub>, true},
      {"ORA_MUL", 2, Safe<Mul>, true},          {"ORA_DIV", 2, Safe<Div>, true},
      {"ORA_NEG", 1, Safe<Neg>, true},          {"ORA_CONCAT", -1, Safe<Concat>, false},
      {"ORA_ABS", 1, Safe<Abs>, true},          {"ORA_MOD", 2, Safe<Mod>, true},
      {"ORA_SIGN", 1, Safe<Sign>, true},        {"CEIL", 1, Safe<Ceil>, true},
      {"FLOOR", 1, Safe<Floor>, true},          {"POWER", 2, Safe<Power>, true},
      {"SQRT", 1, Safe<Sqrt>, true},            {"ORA_TRUNC", 1, Safe<Trunc>, true},
      {"ORA_TRUNC", 2, Safe<Trunc>, true},      {"ORA_ROUND", 1, Safe<Round>, true},
      {"ORA_ROUND", 2, Safe<Round>, true},      {"TO_CHAR", 1, Safe<ToChar>, false},
      {"TO_CHAR", 2, Safe<ToChar>, false},      {"TO_CHAR", 3, Safe<ToChar>, false},
      {"TO_DATE", 1, Safe<ToDate>, false},      {"TO_DATE", 2, Safe<ToDate>, false},
      {"TO_DATE", 3, Safe<ToDate>, false},      {"TO_NUMBER", 1, Safe<ToNumber>, false},
      {"TO_NUMBER", 2, Safe<ToNumber>, false},  {"TO_NUMBER", 3, Safe<ToNumber>, false},
      {"ORA_CAST", 2, Safe<Cast>, false},       {"ORA_SYSDATE", 0, Safe<SysDate>, false},
      {"ADD_MONTHS", 2, Safe<AddMonths>, true}, {"LAST_DAY", 1, Safe<LastDay>, true},
      {"MONTHS_BETWEEN", 2, Safe<MonthsBetween>, true}, {"ORA_EXTRACT", 2, Safe<Extract>, true},
      {"ORA_UPPER", 1, Safe<Upper>, true},      {"ORA_LOWER", 1, Safe<Lower>, true},
      {"INITCAP", 1, Safe<InitCap>, true},      {"ORA_LENGTH", 1, Safe<Length>, true},
      {"ORA_SUBSTR", 2, Safe<Substr>, true},    {"ORA_SUBSTR", 3, Safe<Substr>, true},
      {"ORA_INSTR", 2, Safe<Instr>, true},      {"ORA_INSTR", 3, Safe<Instr>, true},
      {"ORA_INSTR", 4, Safe<Instr>, true},      {"LPAD", 2, Safe<Lpad>, true},
      {"LPAD", 3, Safe<Lpad>, true},            {"RPAD", 2, Safe<Rpad>, true},
      {"RPAD", 3, Safe<Rpad>, true},            {"ORA_TRIM", 1, Safe<Trim>, true},
      {"TRIM", 2, Safe<Trim>, true},            {"ORA_TRIM", 2, Safe<Trim>, true},
      {"ORA_LTRIM", 1, Safe<Ltrim>, true},      {"ORA_LTRIM", 2, Safe<Ltrim>, true},
      {"LTRIM", 2, Safe<Ltrim>, true},          {"RTRIM", 2, Safe<Rtrim>, true},
      {"ORA_RTRIM", 1, Safe<Rtrim>, true},      {"ORA_RTRIM", 2, Safe<Rtrim>, true},
      {"ORA_REPLACE", 2, Safe<Replace>, true},  {"ORA_REPLACE", 3, Safe<Replace>, true},
      {"ORA_REPLACES", -1, Safe<Replaces>, true},
      {"ORA_TOCHAR_REPLACE", -1, Safe<ToCharReplace>, false},
      {"TRANSLATE", 3, Safe<Translate>, true},  {"ORA_CHR", 1, Safe<Chr>, true},
      {"ORA_ASCII", 1, Safe<Ascii>, true},      {"NVL2", 3, Safe<Nvl2>, true},
      {"DECODE", -1, Safe<Decode>, false},      {"ORA_GREATEST", -1, Safe<Greatest>, false},
      {"ORA_LEAST", -1, Safe<Least>, false},    {"ORA_USER", 0, Safe<User>, false},
      {"ORA_NEXTVAL", 2, Safe<NextVal>, false}, {"ORA_CURRVAL", 2, Safe<CurrVal>, false},
      {"ORA_CALL", -1, Safe<Call>, false},
      {"ORA_TONUM", 1, Safe<ImplicitNumber>, true}, {"ORA_TODATE", 1, Safe<ImplicitDate>, true},
      {"ORA_IMPLICIT", 2, Safe<ImplicitAs>, true},
      {"ORA_CMP", 2, Safe<Cmp>, true},          {"ORA_APPROX", 1, Safe<Approx>, true},
      {"ORA_RAISE", 1, Safe<Raise>, false},     {"ORA_LOBLENGTH", 1, Safe<LobLength>, true},
      {"HEXTORAW", 1, Safe<HexToRaw>, true},
      {"ORA_STORE_NUMBER", 4, Safe<StoreNumber>, true}, {"ORA_STORE_TEXT", 3, Safe<StoreText>, true},
      {"ORA_SESSIONTIMEZONE", 0, Safe<SessionTimeZone>, false},
  };
  sqlite3* db = session.Db();
  for (const Def& d : defs) {
    const int flags = SQLITE_UTF8 | (d.deterministic ? SQLITE_DETERMINISTIC : 0);
    sqlite3_create_function_v2(db, d.name, d.args, flags, &session, d.fn, nullptr, nullptr, nullptr);
  }
  sqlite3_create_window_function(db, "ORA_SUM", 1, SQLITE_UTF8, &session, SumStep, SumValue, SumValue, SumInverse, nullptr);
  sqlite3_create_window_function(db, "ORA_SUMDIV", 2, SQLITE_UTF8, &session, Safe<SumDivAdd<1>>, SumValue, SumValue,
                                 Safe<SumDivAdd<-1>>, nullptr);
  sqlite3_create_function_v2(db, "ORA_LISTAGG", -1, SQLITE_UTF8, &session, nullptr, ListAggStep, ListAggFinal, nullptr);
  sqlite3_create_function_v2(db, "ORA_MAX", 1, SQLITE_UTF8, &session, nullptr, ExtremeStep<1>, ExtremeFinal, nullptr);
  sqlite3_create_function_v2(db, "ORA_MIN", 1, SQLITE_UTF8, &session, nullptr, ExtremeStep<-1>, ExtremeFinal, nullptr);
  sqlite3_create_window_function(db, "ORA_AVG", 1, SQLITE_UTF8, &session, SumStep, AvgValue, AvgValue, SumInverse, nullptr);
  RegisterPackageFunctions(session);
}

void RegisterPackageFunctions(SqliteSession& session) {
  for (const SqliteFunction& f : Routines::Instance().SqliteFunctions())
    sqlite3_create_function_v2(session.Db(), f.name.c_str(), f.args, SQLITE_UTF8 | SQLITE_DETERMINISTIC, &session, f.fn,
                               nullptr, nullptr, nullptr);
}

}  // namespace oracle
