#include "Decimal.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace oracle {

namespace {

constexpr int kMaxDigits = 38;

__int128 Pow10(int n) {
  __int128 r = 1;
  for (int i = 0; i < n; ++i) r *= 10;
  return r;
}

int DigitCount(__int128 v) {
  if (v < 0) v = -v;
  int n = 0;
  while (v != 0) {
    v /= 10;
    ++n;
  }
  return n;
}

}  // namespace

void Decimal::Normalize() {
  if (coef_ == 0) {
    exp_ = 0;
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
  int exp = 0, digits = 0;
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
      } else if (!seenPoint) {
        ++exp;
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
  if (drop > kMaxDigits + 1) return Decimal();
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
  const Decimal d = *this - o;
  return d.coef_ == 0 ? 0 : (d.coef_ < 0 ? -1 : 1);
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
  __int128 v = coef_ < 0 ? -coef_ : coef_;
  std::string digits;
  while (v != 0) {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
    v /= 10;
  }
  std::string out;
  if (exp_ >= 0) {
    out = digits + std::string(static_cast<size_t>(exp_), '0');
  } else {
    const int point = static_cast<int>(digits.size()) + exp_;
    if (point > 0) {
      out = digits.substr(0, static_cast<size_t>(point)) + "." + digits.substr(static_cast<size_t>(point));
    } else {
      out = "0." + std::string(static_cast<size_t>(-point), '0') + digits;
    }
  }
  return coef_ < 0 ? "-" + out : out;
}

double Decimal::ToDouble() const {
  if (auto i = ToInt64()) return static_cast<double>(*i);
  return std::strtod(ToString().c_str(), nullptr);
}

}  // namespace oracle
