#pragma once
// Exact decimal numbers for Oracle NUMBER arithmetic: up to 38 significant digits.
// value = coefficient * 10^exponent.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace oracle {

class Decimal {
 public:
  Decimal() = default;
  static Decimal FromInt(int64_t v) {  // inline: the divisor of most quotients
    Decimal d;
    if (v == 0) return d;
    while (v % 10 == 0) v /= 10, ++d.exp_;
    d.coef_ = v;
    return d;
  }
  // Through the shortest text that reads back as v; inline for numbers of up to two decimals below
  // 10^12, the dividends of most quotients.
  [[gnu::always_inline]] static Decimal FromDouble(double v) {
    if (v > -1e12 && v < 1e12) {
      const double product = v * 100;
      constexpr double kShift = 6755399441055744.0;  // 1.5 * 2^52: the sum keeps no bits below the units
      const double scaled = (product + kShift) - kShift;
      const double off = product - scaled;
      if (off <= 0.25 && off >= -0.25 && scaled / 100 == v) {
        const auto c = static_cast<int64_t>(scaled);
        if (c % 100 == 0) return FromInt(c / 100);
        return c % 10 == 0 ? Decimal(c / 10, -1, Normalized{}) : Decimal(c, -2, Normalized{});
      }
    }
    return FromAnyDouble(v);
  }
  static std::string TextOf(double v);  // FromDouble(v).ToString(), without the decimal when it can
  static void WriteTextOf(double v, std::string& out);  // the same, into `out`
  // Plain or exponent notation, optional sign, `point` as the decimal separator; blanks around allowed.
  static std::optional<Decimal> Parse(std::string_view text, char point = '.');

  Decimal operator+(const Decimal& o) const;
  Decimal operator-(const Decimal& o) const;
  Decimal operator*(const Decimal& o) const;
  Decimal Divide(const Decimal& o) const;  // the divisor must not be zero
  Decimal Negate() const;
  Decimal Abs() const { return IsNegative() ? Negate() : *this; }
  int Compare(const Decimal& o) const;
  // this + sign * (a / b) with the quotient as Divide gives it (b must not be zero), in one call: the
  // quotient is added only while its exponent lies within [lowest, highest]; false otherwise, and
  // then `quotient` holds sign * (a / b) for the caller to judge (`quotient` is scratch otherwise).
  bool AddQuotient(const Decimal& a, const Decimal& b, int sign, int lowest, int highest, Decimal& quotient);

  Decimal Round(int scale) const;  // half away from zero, `scale` digits after the point (may be < 0)
  Decimal Trunc(int scale) const;
  Decimal Floor() const;
  Decimal Ceil() const;

  bool IsZero() const { return coef_ == 0; }
  bool IsNegative() const { return coef_ < 0; }
  bool IsInteger() const { return exp_ >= 0 || coef_ == 0; }
  std::optional<int64_t> ToInt64() const;  // when integral and in range
  double ToDouble() const;
  std::string ToString() const;  // plain notation, '.' point, no trailing zeros
  int Digits() const;            // significant digits of the coefficient
  int Exponent() const { return exp_; }
  int Scale() const { return exp_ < 0 ? -exp_ : 0; }  // digits after the point
  // True when the nearest double reads back as this number (its shortest text gives it again):
  // such numbers travel through SQLite as doubles, the others in their exact form below.
  bool FitsDouble() const;

  // The exact form of a number inside SQLite: a blob of kExactSize bytes (a marker byte, the
  // exponent, the coefficient), equal numbers equal bytes.
  static constexpr int kExactSize = 19;
  static constexpr unsigned char kExactMarker = 0xDC;
  std::string Exact() const;
  void Exact(unsigned char (&out)[kExactSize]) const;
  static bool IsExact(const void* data, int size) {
    return size == kExactSize && static_cast<const unsigned char*>(data)[0] == kExactMarker;
  }
  static Decimal FromExact(const void* data);

 private:
  Decimal(__int128 c, int e) : coef_(c), exp_(e) { Normalize(); }
  struct Normalized {};  // a coefficient of at most 38 digits that does not end in 0
  Decimal(__int128 c, int e, Normalized) : coef_(c), exp_(e) {}
  void Normalize();
  static Decimal FromAnyDouble(double v);
  // the bodies of Divide and operator+, inlined where the sum of quotients calls them
  [[gnu::always_inline]] inline static Decimal Quotient(const Decimal& x, const Decimal& o);
  [[gnu::always_inline]] inline static Decimal Sum(const Decimal& x, const Decimal& o);
  [[gnu::always_inline]] inline void Set(unsigned __int128 magnitude, int exp, bool negative);
  [[gnu::always_inline]] inline void SetSum(unsigned __int128 sum, int start, bool negative);
  [[gnu::noinline]] void AddOutOfLine(const Decimal& o);
  Decimal RoundTo(int exponent, bool truncate) const;
  static __int128 ShiftRight(__int128 coef, int drop, bool truncate);

  __int128 coef_ = 0;
  int exp_ = 0;
};

}  // namespace oracle
