#include "Decimal.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace oracle {

namespace {

constexpr int kMaxDigits = 38;

struct Powers {
  __int128 p[39];
  constexpr Powers() : p() {
    p[0] = 1;
    for (int i = 1; i < 39; ++i) p[i] = p[i - 1] * 10;
  }
};
constexpr Powers kPowers;

__int128 Pow10(int n) { return n <= 0 ? 1 : kPowers.p[n]; }  // n <= 38

bool FitsInt64(__int128 v) { return v >= INT64_MIN && v <= INT64_MAX; }

int DigitCount(__int128 v) {
  if (v < 0) v = -v;
  int n = 0;
  if (v <= INT64_MAX) {
    const auto small = static_cast<uint64_t>(v);
    while (n < 19 && small >= static_cast<uint64_t>(kPowers.p[n])) ++n;
    return n;
  }
  while (n < 39 && v >= kPowers.p[n]) ++n;
  return n;
}

}  // namespace

void Decimal::Normalize() {
  if (coef_ == 0) {
    exp_ = 0;
    return;
  }
  if (FitsInt64(coef_)) {  // the usual case: 64-bit division only, and never over 38 digits
    auto c = static_cast<int64_t>(coef_);
    while (c % 10 == 0) {
      c /= 10;
      ++exp_;
    }
    coef_ = c;
    return;
  }
  while (coef_ % 10 == 0) {
    coef_ /= 10;
    ++exp_;
  }
  const int digits = DigitCount(coef_);
  if (digits > kMaxDigits) *this = RoundTo(exp_ + digits - kMaxDigits, false);
}

int Decimal::Digits() const { return DigitCount(coef_); }

Decimal Decimal::FromInt(int64_t v) { return Decimal(v, 0); }

Decimal Decimal::FromDouble(double v) {
  if (!std::isfinite(v)) return Decimal();
  if (v == std::trunc(v) && std::fabs(v) < 9007199254740992.0) return FromInt(static_cast<int64_t>(v));
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return Parse(std::string_view(buf, static_cast<size_t>(res.ptr - buf))).value_or(Decimal());
}

std::optional<Decimal> Decimal::Parse(std::string_view s, char point) {
  size_t i = 0, n = s.size();
  while (i < n && (s[i] == ' ' || s[i] == '\t')) ++i;
  while (n > i && (s[n - 1] == ' ' || s[n - 1] == '\t')) --n;
  if (i == n) return std::nullopt;
  bool negative = false;
  if (s[i] == '+' || s[i] == '-') negative = s[i++] == '-';
  __int128 coef = 0;
  int exp = 0, digits = 0, dropped = -1;
  bool any = false, seenPoint = false;
  for (; i < n; ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9') {
      any = true;
      if (coef == 0 && c == '0') {
        if (seenPoint) --exp;
        continue;
      }
      if (digits < kMaxDigits) {
        coef = coef * 10 + (c - '0');
        ++digits;
        if (seenPoint) --exp;
      } else {
        if (dropped < 0) dropped = c - '0';  // the first digit past 38 rounds the rest
        if (!seenPoint) ++exp;
      }
    } else if (c == point && !seenPoint) {
      seenPoint = true;
    } else {
      break;
    }
  }
  if (!any) return std::nullopt;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool eneg = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) eneg = s[i++] == '-';
    if (i == n) return std::nullopt;
    int e = 0;
    for (; i < n; ++i) {
      if (s[i] < '0' || s[i] > '9') return std::nullopt;
      if (e < 100000) e = e * 10 + (s[i] - '0');
    }
    exp += eneg ? -e : e;
  }
  if (i != n) return std::nullopt;
  if (coef == 0) return Decimal();
  if (dropped >= 5) ++coef;
  return Decimal(negative ? -coef : coef, exp);
}

Decimal Decimal::Negate() const {
  Decimal r = *this;
  r.coef_ = -r.coef_;
  return r;
}

Decimal Decimal::RoundTo(int exponent, bool truncate) const {
  if (coef_ == 0 || exponent <= exp_) return *this;
  const int drop = exponent - exp_;
  if (drop > kMaxDigits) return Decimal();  // every digit goes, and less than half of 10^drop
  const __int128 div = Pow10(drop);
  __int128 q = coef_ / div;
  const __int128 r = coef_ % div;
  if (!truncate) {
    const __int128 twice = (r < 0 ? -r : r) * 2;
    if (twice >= div) q += coef_ < 0 ? -1 : 1;
  }
  Decimal out;
  out.coef_ = q;
  out.exp_ = exponent;
  out.Normalize();
  return out;
}

Decimal Decimal::Round(int scale) const { return RoundTo(-scale, false); }
Decimal Decimal::Trunc(int scale) const { return RoundTo(-scale, true); }

Decimal Decimal::Floor() const {
  const Decimal t = Trunc(0);
  return (IsNegative() && t.Compare(*this) != 0) ? t - FromInt(1) : t;
}

Decimal Decimal::Ceil() const {
  const Decimal t = Trunc(0);
  return (!IsNegative() && t.Compare(*this) != 0) ? t + FromInt(1) : t;
}

Decimal Decimal::operator+(const Decimal& o) const {
  if (coef_ == 0) return o;
  if (o.coef_ == 0) return *this;
  Decimal a = *this, b = o;
  if (a.exp_ < b.exp_) std::swap(a, b);  // a has the larger exponent
  int target = b.exp_;
  const int room = kMaxDigits - 1 - a.Digits();
  if (a.exp_ - target > room) {
    target = a.exp_ - room;
    b = b.RoundTo(target, false);
    if (b.exp_ > target) {  // rounding may have shortened it
      b.coef_ *= Pow10(b.exp_ - target);
      b.exp_ = target;
    }
  }
  const __int128 ca = a.coef_ * Pow10(a.exp_ - target);
  const __int128 cb = b.coef_ * Pow10(b.exp_ - target);
  return Decimal(ca + cb, target);
}

Decimal Decimal::operator-(const Decimal& o) const { return *this + o.Negate(); }

Decimal Decimal::operator*(const Decimal& o) const {
  Decimal a = *this, b = o;
  if (a.Digits() + b.Digits() > kMaxDigits) {
    if (a.Digits() > 19) a = a.RoundTo(a.exp_ + a.Digits() - 19, false);
    if (b.Digits() > 19) b = b.RoundTo(b.exp_ + b.Digits() - 19, false);
  }
  return Decimal(a.coef_ * b.coef_, a.exp_ + b.exp_);
}

Decimal Decimal::Divide(const Decimal& o) const {
  if (coef_ == 0) return Decimal();
  const int shift = 37 - Digits();
  const __int128 n = coef_ * Pow10(shift);
  __int128 q = n / o.coef_;
  const __int128 r = n % o.coef_;
  const __int128 absR = r < 0 ? -r : r, absD = o.coef_ < 0 ? -o.coef_ : o.coef_;
  if (absR * 2 >= absD) q += ((n < 0) != (o.coef_ < 0)) ? -1 : 1;
  return Decimal(q, exp_ - shift - o.exp_);
}

int Decimal::Compare(const Decimal& o) const {
  if (exp_ == o.exp_ || coef_ == 0 || o.coef_ == 0 || (coef_ < 0) != (o.coef_ < 0))
    return coef_ == o.coef_ ? 0 : (coef_ < o.coef_ ? -1 : 1);
  const int sign = coef_ < 0 ? -1 : 1;
  const int ma = Digits() + exp_, mb = o.Digits() + o.exp_;
  if (ma != mb) return ma < mb ? -sign : sign;
  // same magnitude: the one with the larger exponent has fewer digits, scaled up to the other's
  __int128 a = coef_, b = o.coef_;
  if (exp_ > o.exp_) a *= Pow10(exp_ - o.exp_);
  else b *= Pow10(o.exp_ - exp_);
  return a == b ? 0 : (a < b ? -1 : 1);
}

std::optional<int64_t> Decimal::ToInt64() const {
  if (!IsInteger()) return std::nullopt;
  if (exp_ > 18) return std::nullopt;
  const __int128 v = coef_ * Pow10(exp_);
  if (v > INT64_MAX || v < INT64_MIN) return std::nullopt;
  return static_cast<int64_t>(v);
}

std::string Decimal::ToString() const {
  if (coef_ == 0) return "0";
  char buf[48];
  char* end = buf + sizeof buf;
  char* p = end;
  __int128 v = coef_ < 0 ? -coef_ : coef_;
  while (v > INT64_MAX) {
    *--p = static_cast<char>('0' + static_cast<int>(v % 10));
    v /= 10;
  }
  for (auto small = static_cast<uint64_t>(v); small != 0; small /= 10) *--p = static_cast<char>('0' + small % 10);
  const std::string_view digits(p, static_cast<size_t>(end - p));
  std::string out;
  if (coef_ < 0) out += '-';
  if (exp_ >= 0) {
    out.append(digits).append(static_cast<size_t>(exp_), '0');
    return out;
  }
  const int point = static_cast<int>(digits.size()) + exp_;
  if (point > 0) {
    out.append(digits.substr(0, static_cast<size_t>(point))).append(1, '.').append(digits.substr(static_cast<size_t>(point)));
  } else {
    out.append("0.").append(static_cast<size_t>(-point), '0').append(digits);
  }
  return out;
}

std::string Decimal::TextOf(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  const std::string_view shortest(buf, static_cast<size_t>(r.ptr - buf));
  // shortest round-trip digits in plain notation are already the exact text; others go through
  // the decimal (exponent notation, -0, and what is not finite)
  if (shortest.find_first_of("eni") != std::string_view::npos || shortest == "-0") return FromDouble(v).ToString();
  return std::string(shortest);
}

double Decimal::ToDouble() const {
  // both parts exact in a double: one correctly rounded division or product
  constexpr __int128 kExact = __int128(1) << 53;
  if (coef_ > -kExact && coef_ < kExact && exp_ >= -22 && exp_ <= 22) {
    static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const auto c = static_cast<double>(static_cast<int64_t>(coef_));
    return exp_ < 0 ? c / kTens[-exp_] : c * kTens[exp_];
  }
  if (auto i = ToInt64()) return static_cast<double>(*i);
  return std::strtod(ToString().c_str(), nullptr);
}

}  // namespace oracle
