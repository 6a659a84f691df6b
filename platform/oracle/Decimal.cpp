#include "oracle/Decimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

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

constexpr unsigned __int128 kInt128Max = ~(static_cast<unsigned __int128>(1) << 127);

// v % 10, as 2^64 leaves 6.
inline uint64_t Mod10(unsigned __int128 v) {
  return (static_cast<uint64_t>(v) % 10 + static_cast<uint64_t>(v >> 64) % 10 * 6) % 10;
}

// v / 10 for a multiple of 10: halved, then times the inverse of 5 modulo 2^128.
inline unsigned __int128 DivideExactly10(unsigned __int128 v) {
  constexpr unsigned __int128 kInverse5 = (static_cast<unsigned __int128>(0xCCCCCCCCCCCCCCCCULL) << 64) | 0xCCCCCCCCCCCCCCCDULL;
  return (v >> 1) * kInverse5;
}

// The largest coefficients that can take n more digits within 128 bits.
struct Growth {
  __int128 limit[39];
  constexpr Growth() : limit() {
    for (int n = 0; n < 39; ++n) limit[n] = static_cast<__int128>(kInt128Max) / kPowers.p[n];
  }
};
constexpr Growth kGrowth;

bool FitsInt64(__int128 v) { return v >= INT64_MIN && v <= INT64_MAX; }

// Without a 128-bit division: 2^64 leaves 1 divided by 5.
bool DivisibleBy10(__int128 v) {
  const auto u = static_cast<unsigned __int128>(v < 0 ? -v : v);
  const auto low = static_cast<uint64_t>(u), high = static_cast<uint64_t>(u >> 64);
  // low + high leaves the same remainder, each carry out of 64 bits adding 1 (in carry arithmetic,
  // without a branch)
  const auto once = static_cast<unsigned __int128>(low) + high;  // below 2^65
  const auto twice = static_cast<unsigned __int128>(static_cast<uint64_t>(once)) + static_cast<uint64_t>(once >> 64);  // at most 2^64
  const uint64_t folded = static_cast<uint64_t>(twice) + static_cast<uint64_t>(twice >> 64);
  // even, and a multiple of 5 times the inverse of 5; without a branch on the parity, which is
  // either as often as the other
  const uint64_t even = ~low & 1, five = folded * 0xCCCCCCCCCCCCCCCDULL <= 0x3333333333333333ULL ? 1 : 0;
  return (even & five) != 0;
}

using u128 = unsigned __int128;

constexpr uint64_t kTens64[20] = {1ULL,
                                  10ULL,
                                  100ULL,
                                  1000ULL,
                                  10000ULL,
                                  100000ULL,
                                  1000000ULL,
                                  10000000ULL,
                                  100000000ULL,
                                  1000000000ULL,
                                  10000000000ULL,
                                  100000000000ULL,
                                  1000000000000ULL,
                                  10000000000000ULL,
                                  100000000000000ULL,
                                  1000000000000000ULL,
                                  10000000000000000ULL,
                                  100000000000000000ULL,
                                  1000000000000000000ULL,
                                  10000000000000000000ULL};

// (high * 2^64 + low) / d for high < d, so that the quotient fits 64 bits: one hardware division
// where there is one, in place of the general 128-bit routine.
inline uint64_t Divide128By64(uint64_t high, uint64_t low, uint64_t d, uint64_t& rem) {
#if defined(__x86_64__)
  uint64_t q;
  __asm__("divq %[d]" : "=a"(q), "=d"(rem) : [d] "rm"(d), "a"(low), "d"(high) : "cc");
  return q;
#else
  const u128 n = (static_cast<u128>(high) << 64) | low;
  rem = static_cast<uint64_t>(n % d);
  return static_cast<uint64_t>(n / d);
#endif
}

// Quotient and remainder of a 128-bit magnitude by a 64-bit divisor.
inline u128 DivMod64(u128 n, uint64_t d, uint64_t& rem) {
  const auto high = static_cast<uint64_t>(n >> 64), low = static_cast<uint64_t>(n);
  if (high == 0) {
    rem = low % d;
    return low / d;
  }
  const uint64_t qh = high / d;
  const uint64_t ql = Divide128By64(high % d, low, d, rem);
  return (static_cast<u128>(qh) << 64) | ql;
}

// Division by a power of ten through its reciprocal: two multiplications in place of each
// hardware division (the 2-by-1 word division of Moller and Granlund).
struct Reciprocal {
  uint64_t divisor = 0;  // 10^k shifted left until its top bit is set (the shift below)
  uint64_t inverse = 0;  // floor((2^128 - 1) / divisor) - 2^64
  int shift = 0;
};

struct Reciprocals {
  Reciprocal r[20];
  constexpr Reciprocals() : r() {
    for (int k = 1; k < 20; ++k) {
      int shift = 0;
      while ((kTens64[k] << shift) >> 63 == 0) ++shift;
      const uint64_t d = kTens64[k] << shift;
      r[k] = {d, static_cast<uint64_t>(~static_cast<u128>(0) / d - (static_cast<u128>(1) << 64)), shift};
    }
  }
};
constexpr Reciprocals kReciprocals;

// (high * 2^64 + low) / d for a normalized d and high < d.
inline uint64_t Divide2By1(uint64_t high, uint64_t low, const Reciprocal& d, uint64_t& rem) {
  u128 q = static_cast<u128>(d.inverse) * high;
  q += (static_cast<u128>(high) << 64) | low;
  uint64_t q1 = static_cast<uint64_t>(q >> 64) + 1;
  uint64_t r = low - q1 * d.divisor;
  // taken about half the time: without a branch
  const uint64_t over = -static_cast<uint64_t>(r > static_cast<uint64_t>(q));
  q1 += over;
  r += over & d.divisor;
  if (r >= d.divisor) [[unlikely]] {
    ++q1;
    r -= d.divisor;
  }
  rem = r;
  return q1;
}

// n / 10^k and its remainder, for 1 <= k <= 19.
inline u128 DivPow10(u128 n, int k, uint64_t& rem) {
  const Reciprocal& d = kReciprocals.r[k];
  const int s = d.shift;
  const auto high = static_cast<uint64_t>(n >> 64), low = static_cast<uint64_t>(n);
  // n << s in three words; the top one is below the divisor
  const uint64_t u2 = s ? high >> (64 - s) : 0;
  const uint64_t u1 = s ? (high << s) | (low >> (64 - s)) : high;
  const uint64_t u0 = low << s;
  uint64_t r = 0;
  const uint64_t qh = Divide2By1(u2, u1, d, r);
  const uint64_t ql = Divide2By1(r, u0, d, r);
  rem = r >> s;
  return (static_cast<u128>(qh) << 64) | ql;
}

// Drops the trailing zeros of v (not 0), counting them into exp: eight, four, two, then one at a time.
// Without branches: how many zeros a quotient ends in is as good as random.
inline void StripZeros64(uint64_t& v, int& exp) {
  auto strip = [&v, &exp](uint64_t unit, int digits) {
    const uint64_t q = v / unit;
    const bool zeros = q * unit == v;
    v = zeros ? q : v;
    exp += zeros ? digits : 0;
  };
  strip(10000000000000000ULL, 16);
  strip(100000000, 8);
  strip(10000, 4);
  strip(100, 2);
  strip(10, 1);
}

int DigitCount64(uint64_t v) {
  if (v == 0) return 0;
  const int t = ((64 - __builtin_clzll(v)) * 1233) >> 12;
  return t + (v >= kTens64[t] ? 1 : 0);
}

// From the bit length: floor(bits * log10(2)) digits, or one more.
int DigitCount(__int128 v) {
  const auto u = static_cast<unsigned __int128>(v < 0 ? -v : v);
  if (u == 0) return 0;
  const auto high = static_cast<uint64_t>(u >> 64), low = static_cast<uint64_t>(u);
  const int bits = high ? 128 - __builtin_clzll(high) : 64 - __builtin_clzll(low);
  const int t = (bits * 1233) >> 12;
  return t + (u >= static_cast<unsigned __int128>(kPowers.p[t]) ? 1 : 0);
}

// std::nearbyint for |x| < 2^51 in the default rounding mode (nearest, ties to even), without a
// library call: adding 1.5 * 2^52 leaves no bits below the units.
inline double NearestWhole(double x) {
  constexpr double kShift = 6755399441055744.0;
  return (x + kShift) - kShift;
}

// The quotient of the usual operands (b of fewer than 20 digits, k = 19 - digits of a + digits of b
// above 0) to 38 digits, rounded half away from zero, as first * 10^rest + second at exponent exp:
// the first 19 or 20 digits in one hardware division, the rest in a second one. `normalized` when
// the last digit is not 0.
struct QuotientParts {
  uint64_t first = 0, second = 0;
  int rest = 0, exp = 0;
  bool normalized = true;
};

[[gnu::always_inline]] inline QuotientParts UsualQuotient(u128 a, uint64_t b64, int k, int exp) {
  // a * 10^k is below 10^(19 + digits of b); its quotient passes 64 bits when the high word reaches
  // b, and then a * 10^(k - 1) is taken (without a branch: either happens as often as the other)
  u128 more, less;
  if (a <= UINT64_MAX && k <= 19) {  // one word times one word
    more = static_cast<u128>(static_cast<uint64_t>(a)) * kTens64[k];
    less = static_cast<u128>(static_cast<uint64_t>(a)) * kTens64[k - 1];
  } else {
    more = a * static_cast<u128>(kPowers.p[k]), less = a * static_cast<u128>(kPowers.p[k - 1]);
  }
  const uint64_t over = -static_cast<uint64_t>(static_cast<uint64_t>(more >> 64) >= b64);
  const uint64_t high = (static_cast<uint64_t>(more >> 64) & ~over) | (static_cast<uint64_t>(less >> 64) & over);
  const uint64_t low = (static_cast<uint64_t>(more) & ~over) | (static_cast<uint64_t>(less) & over);
  k += static_cast<int>(over);  // over is 0 or all ones
  QuotientParts p;
  uint64_t r = 0;
  p.first = Divide128By64(high, low, b64, r);
  p.exp = exp - k;
  if (r == 0) {
    StripZeros64(p.first, p.exp);
    return p;
  }
  p.rest = p.first >= kTens64[19] ? 18 : 19;  // the first part has 19 or 20 digits
  const u128 next = static_cast<u128>(r) * kTens64[p.rest];  // below b * 2^64
  p.second = Divide128By64(static_cast<uint64_t>(next >> 64), static_cast<uint64_t>(next), b64, r);
  if (r == 0) {
    while (p.second % 10 == 0) p.second /= 10, --p.rest;
    p.exp -= p.rest;
    return p;
  }
  p.second += r >= b64 - r ? 1 : 0;  // half away from zero
  p.exp -= p.rest;
  // 38 digits; zeros at the end, as rounding may leave them, go from the second part while it
  // keeps a digit other than 0 (past it only a normalization finds them)
  if (p.second % 10 == 0) [[unlikely]] {
    if (p.second != 0 && p.second < kTens64[p.rest]) {
      const int before = p.exp;
      StripZeros64(p.second, p.exp);
      p.rest -= p.exp - before;
    } else {
      p.normalized = false;
    }
  }
  return p;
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
  // past 38 digits rounding comes first: trailing zeros change neither it nor its result
  const int digits = DigitCount(coef_);
  if (digits > kMaxDigits) {
    *this = RoundTo(exp_ + digits - kMaxDigits, false);
    return;
  }
  const bool negative = coef_ < 0;
  auto magnitude = static_cast<u128>(negative ? -coef_ : coef_);
  while (DivisibleBy10(static_cast<__int128>(magnitude))) {
    magnitude = DivideExactly10(magnitude);
    ++exp_;
  }
  coef_ = negative ? -static_cast<__int128>(magnitude) : static_cast<__int128>(magnitude);
}

int Decimal::Digits() const { return DigitCount(coef_); }

Decimal Decimal::FromAnyDouble(double v) {
  if (!std::isfinite(v)) return Decimal();
  if (std::fabs(v) < 9007199254740992.0 && v == static_cast<double>(static_cast<int64_t>(v))) return FromInt(static_cast<int64_t>(v));
  // the usual case, a few decimals: the fewest that read back as v
  static constexpr double kTens[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  if (std::fabs(v) < 1e14) {
    int scale = 1;
    // two decimals first, the usual case: when one would do, two do as well (with a last 0), and
    // when two do not, one does not either
    if (std::fabs(v) < 1e12) {
      const double product = v * 100;
      const double scaled = NearestWhole(product);
      if (std::fabs(product - scaled) <= 0.25 && scaled / 100 == v) {
        const auto c = static_cast<int64_t>(scaled);
        return c % 10 == 0 ? Decimal(c / 10, -1, Normalized{}) : Decimal(c, -2, Normalized{});
      }
      scale = 3;
    }
    for (; scale <= 15; ++scale) {
      const double product = v * kTens[scale];
      if (std::fabs(product) >= 999999999999999.5) break;  // its nearest whole number has 16 digits
      const double scaled = NearestWhole(product);
      // when scaled / 10^scale gives v, v * 10^scale is within 2.3e-16 * 10^15 of scaled: farther
      // off, the division need not be tried
      if (std::fabs(product - scaled) > 0.25) continue;
      // the fewest decimals that read back: the last of them is not 0
      if (scaled / kTens[scale] == v) return Decimal(static_cast<int64_t>(scaled), -scale, Normalized{});
    }
  }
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

// The coefficient divided by 10^drop (drop <= 38), rounded half away from zero or truncated.
__int128 Decimal::ShiftRight(__int128 coef, int drop, bool truncate) {
  const bool negative = coef < 0;
  const auto magnitude = static_cast<u128>(negative ? -coef : coef);
  u128 q = 0;
  bool up = false;
  if (drop <= 19) {
    const uint64_t div = kTens64[drop];
    uint64_t r = 0;
    q = drop == 0 ? magnitude : DivPow10(magnitude, drop, r);
    up = !truncate && r >= div - r;
  } else {
    const auto div = static_cast<u128>(Pow10(drop));
    q = magnitude / div;
    const u128 r = magnitude - q * div;
    up = !truncate && r >= div - r;
  }
  if (up) ++q;
  return negative ? -static_cast<__int128>(q) : static_cast<__int128>(q);
}

Decimal Decimal::RoundTo(int exponent, bool truncate) const {
  if (coef_ == 0 || exponent <= exp_) return *this;
  const int drop = exponent - exp_;
  if (drop > kMaxDigits) return Decimal();  // every digit goes, and less than half of 10^drop
  Decimal out;
  out.coef_ = ShiftRight(coef_, drop, truncate);
  out.exp_ = exponent;
  out.Normalize();
  return out;
}

// Any place count: past the digits a number can have, every digit stays or every digit goes.
Decimal Decimal::Round(int scale) const { return RoundTo(-std::clamp(scale, -1000, 1000), false); }
Decimal Decimal::Trunc(int scale) const { return RoundTo(-std::clamp(scale, -1000, 1000), true); }

Decimal Decimal::Floor() const {
  const Decimal t = Trunc(0);
  return (IsNegative() && t.Compare(*this) != 0) ? t - FromInt(1) : t;
}

Decimal Decimal::Ceil() const {
  const Decimal t = Trunc(0);
  return (!IsNegative() && t.Compare(*this) != 0) ? t + FromInt(1) : t;
}

// This number as a magnitude and sign at an exponent, normalized when it ends in 0. The fields are
// written one by one: a copy of a whole Decimal just built goes through the stack, and its 16-byte
// load of two 8-byte stores waits for them.
inline void Decimal::Set(unsigned __int128 magnitude, int exp, bool negative) {
  coef_ = negative ? -static_cast<__int128>(magnitude) : static_cast<__int128>(magnitude);
  exp_ = exp;
  if (DivisibleBy10(static_cast<__int128>(magnitude))) Normalize();
}

// A sum of magnitudes of one sign at exponent `start`, of up to 39 digits: 39 are rounded to 38.
inline void Decimal::SetSum(unsigned __int128 sum, int start, bool negative) {
  if (sum < static_cast<u128>(kPowers.p[kMaxDigits])) return Set(sum, start, negative);  // up to 38 digits
  const uint64_t last = Mod10(sum);
  Set(DivideExactly10(sum - last) + (last >= 5 ? 1 : 0), start + 1, negative);  // 38 digits
}

// The sum is exact while both operands, brought to the smaller exponent, fit 128 bits; beyond
// that the operand with the smaller exponent is rounded first.
Decimal Decimal::operator+(const Decimal& o) const { return Sum(*this, o); }

inline Decimal Decimal::Sum(const Decimal& x, const Decimal& o) {
  if (x.coef_ == 0) return o;
  if (o.coef_ == 0) return x;
  const Decimal& a = x.exp_ >= o.exp_ ? x : o;  // a has the larger exponent
  const Decimal& b = x.exp_ >= o.exp_ ? o : x;
  const int digits = DigitCount(a.coef_);
  int room = kMaxDigits - digits;  // how far a's coefficient can grow
  if (b.exp_ < a.exp_ - room && (a.coef_ < 0 ? -a.coef_ : a.coef_) <= kGrowth.limit[room + 1]) ++room;
  // The usual case, operands of one sign: b rounded to the start exponent with one division by
  // a power of ten, and a sum of 39 digits rounded back to 38 by an exact division by 10.
  const int start = std::max(b.exp_, a.exp_ - room), shift = a.exp_ - start, drop = start - b.exp_;
  if (drop <= 19 && (a.coef_ < 0) == (b.coef_ < 0)) {
    const bool negative = a.coef_ < 0;
    const auto ma = static_cast<u128>(negative ? -a.coef_ : a.coef_), mb = static_cast<u128>(negative ? -b.coef_ : b.coef_);
    u128 cy = mb;
    if (drop > 0) {
      uint64_t r = 0;
      cy = DivPow10(mb, drop, r);
      cy += r >= kTens64[drop] - r ? 1 : 0;
    }
    const u128 sum = ma * static_cast<u128>(kPowers.p[shift]) + cy;  // a's part fits, as room says
    if (sum <= kInt128Max) {
      Decimal r;
      r.SetSum(sum, start, negative);
      return r;
    }
  }
  // each operand's coefficient at the target exponent, rounded where digits go
  auto at = [](const Decimal& d, int target) -> __int128 {
    if (d.exp_ >= target) return d.coef_ * Pow10(d.exp_ - target);
    const int drop = target - d.exp_;
    return drop > kMaxDigits ? 0 : ShiftRight(d.coef_, drop, false);
  };
  for (int target = start;; ++target) {
    const __int128 cx = at(a, target), cy = at(b, target);
    __int128 sum = 0;
    if (!__builtin_add_overflow(cx, cy, &sum)) return Decimal(sum, target);
  }
}

Decimal Decimal::operator-(const Decimal& o) const { return *this + o.Negate(); }

Decimal Decimal::operator*(const Decimal& o) const {
  if (coef_ == 0 || o.coef_ == 0) return Decimal();
  if (Digits() + o.Digits() <= kMaxDigits) return Decimal(coef_ * o.coef_, exp_ + o.exp_);
  // the whole product in base-10^19 limbs, then rounded to 38 digits
  using u128 = unsigned __int128;
  const auto base = static_cast<u128>(kPowers.p[19]);
  const auto a = static_cast<u128>(coef_ < 0 ? -coef_ : coef_), b = static_cast<u128>(o.coef_ < 0 ? -o.coef_ : o.coef_);
  const u128 a1 = a / base, a0 = a % base, b1 = b / base, b0 = b % base;
  const u128 low = a0 * b0, middle = a0 * b1 + a1 * b0, high = a1 * b1;
  uint64_t limbs[4];
  limbs[0] = static_cast<uint64_t>(low % base);
  u128 t = middle + low / base;
  limbs[1] = static_cast<uint64_t>(t % base);
  t = high + t / base;
  limbs[2] = static_cast<uint64_t>(t % base);
  limbs[3] = static_cast<uint64_t>(t / base);
  std::string digits;
  for (int k = 3; k >= 0; --k) {
    if (digits.empty() && limbs[k] == 0) continue;
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, limbs[k]);
    if (!digits.empty()) digits.append(static_cast<size_t>(19 - (r.ptr - buf)), '0');
    digits.append(buf, r.ptr);
  }
  const int drop = std::max(0, static_cast<int>(digits.size()) - kMaxDigits);
  u128 c = 0;
  for (size_t k = 0; k < digits.size() - static_cast<size_t>(drop); ++k) c = c * 10 + static_cast<u128>(digits[k] - '0');
  if (drop > 0 && digits[kMaxDigits] >= '5') ++c;  // half away from zero: the first dropped digit decides
  const bool negative = (coef_ < 0) != (o.coef_ < 0);
  return Decimal(negative ? -static_cast<__int128>(c) : static_cast<__int128>(c), exp_ + o.exp_ + drop);
}

// Long division to 38 significant digits, rounded half away from zero. A divisor of 38 digits is
// first rounded to 37, so that every remainder times a power of ten fits 128 bits.
Decimal Decimal::Divide(const Decimal& o) const { return Quotient(*this, o); }

// this + o by operator+, out of line so that the usual steps stay short, its fields taken one by one.
void Decimal::AddOutOfLine(const Decimal& o) {
  const Decimal sum = *this + o;
  coef_ = sum.coef_;
  exp_ = sum.exp_;
}

bool Decimal::AddQuotient(const Decimal& a, const Decimal& b, int sign, int lowest, int highest, Decimal& quotient) {
  // The usual operands as Quotient takes them, and a sum of the quotient's sign whose exponent is not
  // below the quotient's: the quotient stays in its two parts and only the part that the sum's
  // rounding reaches is divided, in place of the whole 38 digits.
  const auto mb = static_cast<u128>(b.coef_ < 0 ? -b.coef_ : b.coef_);
  const auto ma = static_cast<u128>(a.coef_ < 0 ? -a.coef_ : a.coef_);
  const bool negative = (a.coef_ < 0) != (b.coef_ < 0) ? sign > 0 : sign < 0;
  if (ma != 0 && mb <= UINT64_MAX) {
    const auto b64 = static_cast<uint64_t>(mb);
    const int db = DigitCount64(b64);
    const int da = ma <= UINT64_MAX ? DigitCount64(static_cast<uint64_t>(ma)) : DigitCount(static_cast<__int128>(ma));
    const int k = kMaxDigits / 2 - da + db;
    if (db < 20 && k > 0) {
      const QuotientParts p = UsualQuotient(ma, b64, k, a.exp_ - b.exp_);
      const u128 q = static_cast<u128>(p.first) * kTens64[p.rest] + p.second;
      auto sign = [negative](u128 v) { return negative ? -static_cast<__int128>(v) : static_cast<__int128>(v); };
      // the quotient as a number of its own only where it is handed back or added whole
      auto whole = [&] {
        quotient.coef_ = sign(q);
        quotient.exp_ = p.exp;
        if (!p.normalized) quotient.Normalize();
        return quotient.exp_ >= lowest && quotient.exp_ <= highest;
      };
      if (!p.normalized || p.exp < lowest || p.exp > highest || coef_ == 0) [[unlikely]] {
        if (!whole()) return false;
        if (coef_ == 0) {
          coef_ = quotient.coef_;
          exp_ = quotient.exp_;
        } else {
          AddOutOfLine(quotient);
        }
        return true;
      }
      if (exp_ >= p.exp && (coef_ < 0) == negative) {
        // Sum's own steps, this being the operand with the larger exponent
        const auto mt = static_cast<u128>(coef_ < 0 ? -coef_ : coef_);
        // a running sum has 38 digits nearly always: known without counting them
        const int digits = mt >= static_cast<u128>(kPowers.p[kMaxDigits - 1]) ? kMaxDigits : DigitCount(coef_);
        int room = kMaxDigits - digits;
        if (p.exp < exp_ - room && mt <= static_cast<u128>(kGrowth.limit[room + 1])) ++room;
        const int start = std::max(p.exp, exp_ - room), shift = exp_ - start, drop = start - p.exp;
        if (drop < p.rest) {
          // the quotient rounded to `drop` places of the second part
          const uint64_t unit = kTens64[drop], r = p.second % unit;
          const uint64_t rounded = p.second / unit + (r >= unit - r ? 1 : 0);
          const u128 cy = static_cast<u128>(p.first) * kTens64[p.rest - drop] + rounded;
          const u128 sum = mt * static_cast<u128>(kPowers.p[shift]) + cy;
          if (sum <= kInt128Max) {
            if (shift == 1 && sum >= static_cast<u128>(kPowers.p[kMaxDigits])) {
              // 39 digits, this sum's own 38 and the quotient's: the quotient rounded once more by
              // 10, apart from this sum, which then takes it in one addition
              const uint64_t last = rounded % 10;
              const u128 c = mt + static_cast<u128>(p.first) * kTens64[p.rest - drop - 1] + rounded / 10 + (last >= 5 ? 1 : 0);
              Set(c, start + 1, negative);
              return true;
            }
            SetSum(sum, start, negative);
            return true;
          }
        } else if (drop == p.rest) {
          const u128 sum = mt * static_cast<u128>(kPowers.p[shift]) + p.first + (p.second >= kTens64[drop] - p.second ? 1 : 0);
          if (sum <= kInt128Max) {
            SetSum(sum, start, negative);
            return true;
          }
        }
      }
      if (exp_ < p.exp && (coef_ < 0) == negative) {
        // the same with the quotient as the operand with the larger exponent, an exact one most often:
        // this sum taken whole when the quotient leaves it room
        const auto mt = static_cast<u128>(coef_ < 0 ? -coef_ : coef_);
        int room = kMaxDigits - (p.rest == 0 ? DigitCount64(p.first) : DigitCount(static_cast<__int128>(q)));
        if (exp_ < p.exp - room && q <= static_cast<u128>(kGrowth.limit[room + 1])) ++room;
        const int start = std::max(exp_, p.exp - room);
        if (start == exp_) {
          const u128 sum = q * static_cast<u128>(kPowers.p[p.exp - start]) + mt;
          if (sum <= kInt128Max) {
            SetSum(sum, start, negative);
            return true;
          }
        }
      }
      whole();
      AddOutOfLine(quotient);
      return true;
    }
  }
  quotient = a.Divide(b);
  if (sign < 0) quotient.coef_ = -quotient.coef_;
  if (quotient.exp_ < lowest || quotient.exp_ > highest) [[unlikely]]
    return false;
  AddOutOfLine(quotient);
  return true;
}

inline Decimal Decimal::Quotient(const Decimal& x, const Decimal& o) {
  const __int128 coef_ = x.coef_;
  const int exp_ = x.exp_;
  if (coef_ == 0) return Decimal();
  Decimal d = o;
  const auto wide = static_cast<__int128>(UINT64_MAX);
  if ((d.coef_ > wide || d.coef_ < -wide) && d.Digits() > kMaxDigits - 1)
    d = d.RoundTo(d.exp_ + d.Digits() - (kMaxDigits - 1), false);
  const bool negative = (coef_ < 0) != (d.coef_ < 0);
  const auto b = static_cast<u128>(d.coef_ < 0 ? -d.coef_ : d.coef_);
  const auto a = static_cast<u128>(coef_ < 0 ? -coef_ : coef_);
  int exp = exp_ - d.exp_;
  auto sign = [negative](u128 v) { return negative ? -static_cast<__int128>(v) : static_cast<__int128>(v); };
  if (b <= UINT64_MAX) {
    const auto b64 = static_cast<uint64_t>(b);
    const int db = DigitCount64(b64);
    const int da = a <= UINT64_MAX ? DigitCount64(static_cast<uint64_t>(a)) : DigitCount(static_cast<__int128>(a));
    int k = kMaxDigits / 2 - da + db;
    if (db < 20 && k > 0) {
      const QuotientParts p = UsualQuotient(a, b64, k, exp);
      const u128 q = static_cast<u128>(p.first) * kTens64[p.rest] + p.second;
      return p.normalized ? Decimal(sign(q), p.exp, Normalized{}) : Decimal(sign(q), p.exp);
    }
    // up to 19 digits of the quotient per hardware division
    uint64_t r = 0;
    u128 q = DivMod64(a, b64, r);
    for (int qd = DigitCount(static_cast<__int128>(q)); r != 0 && qd < kMaxDigits;) {
      const int k = std::min(kMaxDigits - qd, 19);
      const u128 scaled = static_cast<u128>(r) * kTens64[k];  // below b * 2^64
      const uint64_t chunk = Divide128By64(static_cast<uint64_t>(scaled >> 64), static_cast<uint64_t>(scaled), b64, r);
      q = q * kTens64[k] + chunk;
      exp -= k;
      qd = DigitCount(static_cast<__int128>(q));
    }
    if (r != 0 && r >= b64 - r) ++q;
    return Decimal(negative ? -static_cast<__int128>(q) : static_cast<__int128>(q), exp);
  }
  u128 q = a / b, r = a % b;
  const int room = kMaxDigits - DigitCount(static_cast<__int128>(b));  // r * 10^room < 10^38
  for (int qd = DigitCount(static_cast<__int128>(q)); r != 0 && qd < kMaxDigits;) {
    const int k = std::min(kMaxDigits - qd, room);
    const u128 scaled = r * static_cast<u128>(kPowers.p[k]);
    q = q * static_cast<u128>(kPowers.p[k]) + scaled / b;
    r = scaled % b;
    exp -= k;
    qd = DigitCount(static_cast<__int128>(q));
  }
  if (r != 0 && r * 2 >= b) ++q;
  return Decimal(negative ? -static_cast<__int128>(q) : static_cast<__int128>(q), exp);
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

namespace {

// The text of a double that is a decimal of at most 15 significant digits and 15 places: two
// such decimals never share a double, so the one that reads back as `v` is its shortest form.
bool ShortDecimalText(double v, std::string& out) {
  static constexpr double kTens[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  if (!(std::fabs(v) < 1e15) || v == 0) return false;
  for (int k = 0; k <= 15; ++k) {
    const double product = v * kTens[k];
    if (!(std::fabs(product) < 1e15)) return false;
    // the nearest whole number (below 2^52 the half is exact)
    const int64_t scaled = static_cast<int64_t>(product + (product < 0 ? -0.5 : 0.5));
    if (static_cast<double>(scaled) / kTens[k] != v) continue;
    // written from the right: the k decimals (zeros included), the point, the whole part
    char text[48];
    char* const last = text + sizeof text;
    char* o = last;
    auto u = static_cast<uint64_t>(scaled < 0 ? -scaled : scaled);
    for (int placed = 0; placed < k; ++placed, u /= 10) *--o = static_cast<char>('0' + u % 10);
    if (k > 0) *--o = '.';
    do {
      *--o = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u != 0);
    if (v < 0) *--o = '-';
    out.clear();
    out.append(o, static_cast<size_t>(last - o));
    return true;
  }
  return false;
}

}  // namespace

std::string Decimal::TextOf(double v) {
  std::string text;
  WriteTextOf(v, text);
  return text;
}

void Decimal::WriteTextOf(double v, std::string& out) {
  if (ShortDecimalText(v, out)) return;
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  const std::string_view shortest(buf, static_cast<size_t>(r.ptr - buf));
  // shortest round-trip digits in plain notation are already the exact text; others go through
  // the decimal (exponent notation, -0, and what is not finite)
  if (shortest.find_first_of("eni") != std::string_view::npos || shortest == "-0") out = FromDouble(v).ToString();
  else out.assign(shortest);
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

bool Decimal::FitsDouble() const {
  // up to 15 digits every decimal within the double's range reads back
  const int digits = Digits();
  if (digits <= 15 && exp_ + digits <= 300 && exp_ >= -300) return true;
  if (digits > 17) return false;  // no double's shortest text is that long
  return FromDouble(ToDouble()).Compare(*this) == 0;
}

void Decimal::Exact(unsigned char (&out)[kExactSize]) const {
  out[0] = kExactMarker;
  const auto e = static_cast<int16_t>(exp_);
  std::memcpy(out + 1, &e, sizeof e);
  std::memcpy(out + 3, &coef_, sizeof coef_);
}

std::string Decimal::Exact() const {
  unsigned char b[kExactSize];
  Exact(b);
  return std::string(reinterpret_cast<const char*>(b), sizeof b);
}

Decimal Decimal::FromExact(const void* data) {
  const auto* p = static_cast<const unsigned char*>(data);
  int16_t e = 0;
  Decimal d;
  std::memcpy(&e, p + 1, sizeof e);
  std::memcpy(&d.coef_, p + 3, sizeof d.coef_);
  d.exp_ = e;
  return d;
}

}  // namespace oracle
