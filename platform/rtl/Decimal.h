#pragma once
// A number as decimal digits, the common ground of the float and currency
// formatting: value = 0.d1d2d3... x 10^exponent.
#include <cstdint>
#include <string>

struct TFormatSettings;

namespace rtl::detail {

struct Decimal {
    bool negative = false;
    std::string digits;  // no leading or trailing zeros; empty for zero
    int exponent = 0;    // digits before the decimal point
    bool nan = false;
    bool infinite = false;

    bool IsZero() const { return digits.empty(); }
    // Rounds half away from zero, keeping `decimals` digits after the point.
    void RoundDecimals(int decimals);
    // Rounds half away from zero to `count` significant digits.
    void RoundSignificant(int count);
};

// The value with `precision` significant digits (at most 18).
Decimal ToDecimal(double value, int precision = 15);
// A Currency raw value (ten-thousandths), exactly.
Decimal ToDecimal(std::int64_t raw, int scaleDigits);

// Fixed text "1234,56" (no grouping) or grouped "1.234,56"; decimals >= 0 pads with zeros.
std::string FixedText(const Decimal& d, int decimals, bool grouped, const TFormatSettings& fs);
// Scientific text "1,5E+003": mantissa with `precision` digits, exponent
// with at least `expDigits` digits, '+' shown when plusSign.
std::string ExponentText(const Decimal& d, int precision, int expDigits, bool plusSign,
                         const TFormatSettings& fs);
// General text: shortest of fixed and scientific within `precision` digits.
std::string GeneralText(Decimal d, int precision, int expDigits, const TFormatSettings& fs);
// Applies a FormatFloat mask.
std::string FormatMask(const std::string& mask, Decimal d, const TFormatSettings& fs);

}  // namespace rtl::detail

#include "SysUtils.h"

namespace rtl::detail {
// FloatToStrF on a decimal (also for Currency values).
std::string FloatText(const Decimal& d, TFloatFormat format, int precision, int digits,
                      const TFormatSettings& fs);
std::string CurrencyText(const Decimal& d, int decimals, const TFormatSettings& fs);
}  // namespace rtl::detail
