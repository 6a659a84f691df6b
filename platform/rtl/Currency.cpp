/*
 * Does the rounding, range checks and text conversion behind a money value held as a signed 64-bit
 * count of ten-thousandths. The compound operators work in 128 bits and narrow back through
 * DivRoundEven or Checked, which throw EOverflow instead of wrapping. One parser reads text by
 * gathering digits as an integer and turns to floating point only for exponent notation. Masked
 * output takes one of two routes: simple masks are rendered here from the raw integer, the others
 * by the general mask renderer. Overloads without settings use the global FormatSettings.
 */
#include "Currency.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "rtl/Decimal.h"
#include "SysUtils.h"

namespace {

// Rounds num / den to the nearest integer, ties to even.
std::int64_t DivRoundEven(__int128 num, __int128 den) {
    // The remainder test below needs a positive divisor, so a negative one hands its sign to the
    // numerator.
    if (den < 0) {
        num = -num;
        den = -den;
    }
    __int128 q = num / den, r = num % den;
    // Division truncates toward zero; this makes it a floor with 0 <= r < den, so one tie test
    // serves both signs. For -25000 / 10000, q goes from -2 to -3 and r from -5000 to 5000; the
    // tie with an odd q then brings it back to -2.
    if (r < 0) {
        --q;
        r += den;
    }
    __int128 twice = r * 2;
    if (twice > den || (twice == den && (q & 1))) ++q;
    if (q > std::numeric_limits<std::int64_t>::max() || q < std::numeric_limits<std::int64_t>::min())
        throw EOverflow("Floating point overflow");
    return static_cast<std::int64_t>(q);
}

std::int64_t Checked(__int128 v) {
    if (v > std::numeric_limits<std::int64_t>::max() || v < std::numeric_limits<std::int64_t>::min())
        throw EOverflow("Floating point overflow");
    return static_cast<std::int64_t>(v);
}

}  // namespace

Currency::Currency(long units) : Currency(static_cast<long long>(units)) {}

Currency::Currency(long long units) : raw_(Checked(static_cast<__int128>(units) * Scale)) {}

Currency::Currency(double value) {
    double scaled = value * Scale;
    // Rejects NaN and infinities before digits are asked for, and bounds the digit loops below.
    // The constant is 2 to the 63rd as a double; Checked decides the exact edge.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2233720368547758e18)
        throw EOverflow("Floating point overflow");
    // Decimal digits first, so that 0.1 reads as 1000 and not 999.99...
    rtl::detail::Decimal d = rtl::detail::ToDecimal(value, 17);
    std::string digits = d.digits;
    int exp = d.exponent;
    __int128 acc = 0;
    // The exponent counts the digits before the point, so the digit 1 with exponent 0 is 0.1: four
    // digits are kept, one read and three filled with zeros, giving 1000.
    int kept = exp + 4;  // digits at or above the fourth decimal
    for (int i = 0; i < kept && i < static_cast<int>(digits.size()); ++i) acc = acc * 10 + (digits[static_cast<std::size_t>(i)] - '0');
    for (int i = static_cast<int>(digits.size()); i < kept; ++i) acc *= 10;
    if (kept < static_cast<int>(digits.size())) {
        // The digits below the fourth decimal decide the rounding, ties to even.
        std::string rest = kept >= 0 ? digits.substr(static_cast<std::size_t>(kept)) : std::string(static_cast<std::size_t>(-kept), '0') + digits;
        int first = rest[0] - '0';
        bool more = rest.find_first_not_of('0', 1) != std::string::npos;
        if (first > 5 || (first == 5 && (more || (acc & 1)))) ++acc;
    }
    raw_ = Checked(d.negative ? -acc : acc);
}

Currency& Currency::operator+=(Currency o) {
    // The wide sum cannot wrap, so Checked sees the true value, and a throw leaves raw_ as it was.
    raw_ = Checked(static_cast<__int128>(raw_) + o.raw_);
    return *this;
}

Currency& Currency::operator-=(Currency o) {
    raw_ = Checked(static_cast<__int128>(raw_) - o.raw_);
    return *this;
}

Currency& Currency::operator*=(Currency o) {
    // Both factors carry the scale, so the product carries it twice and one is divided out: 1.5 *
    // 2.5 is 15000 * 25000 / 10000 = 37500, or 3.75.
    raw_ = DivRoundEven(static_cast<__int128>(raw_) * o.raw_, Scale);
    return *this;
}

Currency& Currency::operator/=(Currency o) {
    if (o.raw_ == 0) throw EZeroDivide("Floating point division by zero");
    raw_ = DivRoundEven(static_cast<__int128>(raw_) * Scale, o.raw_);
    return *this;
}

namespace {

bool ParseCurrency(const std::string& text, Currency& value, const TFormatSettings& fs) {
    std::size_t b = 0, e = text.size();
    while (b < e && text[b] == ' ') ++b;
    while (e > b && text[e - 1] == ' ') --e;
    std::size_t i = b;
    bool neg = false;
    if (i < e && (text[i] == '+' || text[i] == '-')) neg = text[i++] == '-';
    __int128 acc = 0;
    int digits = 0, decimals = 0;
    bool point = false, roundUp = false, tie = false, beyond = false;
    for (; i < e; ++i) {
        char c = text[i];
        if (c == fs.DecimalSeparator && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9') break;
        ++digits;
        if (point && decimals == 4) {
            // Digits past the fourth decimal round the value, ties to even.
            if (!beyond) {
                // With a comma as separator, 1,00005 is a tie and stays at 10000, which is even;
                // 1,000051 has a later non-zero digit, which turns the tie into a round up to
                // 10001.
                roundUp = c > '5';
                tie = c == '5';
                beyond = true;
            } else if (c != '0' && tie) {
                tie = false;
                roundUp = true;
            }
            continue;
        }
        acc = acc * 10 + (c - '0');
        // Stops long input before acc can overflow. What passes still has room for the factor of
        // up to 10000 applied later, and the exact range is tested at the end.
        if (acc > (static_cast<__int128>(1) << 64)) return false;
        if (point) ++decimals;
    }
    if (digits == 0) return false;
    if (i < e && (text[i] == 'e' || text[i] == 'E')) {
        double v;
        // Exponent notation is handed over whole, sign included, and takes the double
        // constructor's rounding; its overflow becomes an ordinary false.
        if (!TryStrToFloat(text, v, fs)) return false;
        try {
            value = Currency(v);
        } catch (const EOverflow&) {
            return false;
        }
        return true;
    }
    if (i != e) return false;
    for (; decimals < 4; ++decimals) acc *= 10;
    // Rounding is done on the magnitude, before the sign goes on. The range test follows both, so
    // the lowest negative raw value is still accepted.
    if (roundUp || (tie && (acc & 1))) ++acc;
    if (neg) acc = -acc;
    if (acc > std::numeric_limits<std::int64_t>::max() || acc < std::numeric_limits<std::int64_t>::min()) return false;
    value = Currency::FromRaw(static_cast<std::int64_t>(acc));
    return true;
}

}  // namespace

std::string CurrToStr(Currency value) { return CurrToStr(value, FormatSettings); }

std::string CurrToStr(Currency value, const TFormatSettings& settings) {
    // Nineteen digits are enough for any 64-bit raw value, so nothing is rounded away here.
    return rtl::detail::GeneralText(rtl::detail::ToDecimal(value.Raw(), 4), 19, 0, settings);
}

Currency StrToCurr(const std::string& text) { return StrToCurr(text, FormatSettings); }

Currency StrToCurr(const std::string& text, const TFormatSettings& settings) {
    Currency v;
    if (!ParseCurrency(text, v, settings)) throw EConvertError("'%s' is not a valid floating point value", {text});
    return v;
}

Currency StrToCurrDef(const std::string& text, Currency def) {
    Currency v;
    return ParseCurrency(text, v, FormatSettings) ? v : def;
}

bool TryStrToCurr(const std::string& text, Currency& value) { return ParseCurrency(text, value, FormatSettings); }

std::string FormatCurr(const std::string& format, Currency value) { return FormatCurr(format, value, FormatSettings); }

namespace {

// A mask of digit placeholders, grouping commas and a decimal point only (",0.00", "#,##0.000"),
// read in one pass: its text is the sign, the whole digits (grouped when a comma comes before the
// point, zeros before them as the placeholders from the first '0' ask), and the decimals kept
// down to the last '0' after the point, rounded half away from zero as the mask's rendering does.
struct PlainMask {
    bool plain = false;  // of those characters only: the other masks go the whole way
    bool grouped = false;
    int minInt = 0, decPlaces = 0, decMin = 0;
};

PlainMask Analyse(const std::string& mask) {
    PlainMask m;
    if (mask.empty()) return m;
    int intPlaces = 0, firstIntZero = -1;
    bool point = false;
    for (char c : mask) {
        if (c == '0' || c == '#') {
            if (point) {
                ++m.decPlaces;
                if (c == '0') m.decMin = m.decPlaces;
            } else {
                if (c == '0' && firstIntZero < 0) firstIntZero = intPlaces;
                ++intPlaces;
            }
        } else if (c == '.') {
            point = true;
        } else if (c == ',') {
            if (!point) m.grouped = true;
        } else {
            return m;
        }
    }
    // Places count from the first 0, so #,##0.000 has four whole places with the zero in the last
    // and asks for one digit.
    m.minInt = firstIntZero >= 0 ? intPlaces - firstIntZero : 0;
    // These limits keep PlainText within its fixed buffers.
    m.plain = m.decPlaces <= 24 && m.minInt <= 24;
    return m;
}

std::string PlainText(const PlainMask& m, std::int64_t raw, const TFormatSettings& fs) {
    constexpr int kScale = 4;
    // Negating as unsigned gives the right magnitude for the lowest raw value too.
    std::uint64_t mag = raw < 0 ? 0 - static_cast<std::uint64_t>(raw) : static_cast<std::uint64_t>(raw);
    static constexpr std::uint64_t kPowers[kScale + 1] = {1, 10, 100, 1000, 10000};
    const int kept = std::min(m.decPlaces, kScale);
    const std::uint64_t unit = kPowers[kScale - kept];  // what the decimals left out weigh
    if (unit > 1) {
        const std::uint64_t r = mag % unit;
        mag /= unit;
        // With two places kept, 12.345 is 123450: unit is 100 and the remainder 50, so 1234
        // becomes 1235.
        if (r * 2 >= unit) ++mag;
    }
    std::uint64_t whole = mag / kPowers[kept], fraction = mag % kPowers[kept];

    char digits[48];  // the whole digits, right-aligned
    char* end = digits + sizeof digits;
    char* p = end;
    // A zero whole part writes no digit by itself; only minInt puts one there, so 0.5 under #.00
    // starts with the separator.
    while (whole) {
        *--p = static_cast<char>('0' + whole % 10);
        whole /= 10;
    }
    while (end - p < m.minInt) *--p = '0';
    const int wholeCount = static_cast<int>(end - p);

    char frac[32];
    for (int k = kept - 1; k >= 0; --k) {
        frac[k] = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
    }
    for (int k = kept; k < m.decPlaces; ++k) frac[k] = '0';
    int fracCount = m.decPlaces;
    while (fracCount > m.decMin && frac[fracCount - 1] == '0') --fracCount;

    char out[96];
    int n = 0;
    // mag is already rounded here, so -0.004 under 0.00 prints without a sign.
    if (raw < 0 && mag != 0) out[n++] = '-';
    if (m.grouped && fs.ThousandSeparator != '\0' && wholeCount > 3) {
        int group = wholeCount % 3;  // digits left before the next separator
        if (group == 0) group = 3;
        for (int k = 0; k < wholeCount; ++k) {
            if (group == 0) {
                out[n++] = fs.ThousandSeparator;
                group = 3;
            }
            out[n++] = p[k];
            --group;
        }
    } else {
        std::memcpy(out + n, p, static_cast<std::size_t>(wholeCount));
        n += wholeCount;
    }
    if (fracCount > 0) {
        out[n++] = fs.DecimalSeparator;
        std::memcpy(out + n, frac, static_cast<std::size_t>(fracCount));
        n += fracCount;
    }
    return std::string(out, static_cast<std::size_t>(n));
}

}  // namespace

std::string FormatCurr(const std::string& format, Currency value, const TFormatSettings& settings) {
    const PlainMask mask = Analyse(format);  // a pass over a few characters
    // An empty mask, or one with any other character or too many places, goes to FormatMask, also
    // from the raw integer and not from a double.
    if (mask.plain) return PlainText(mask, value.Raw(), settings);
    return rtl::detail::FormatMask(format, rtl::detail::ToDecimal(value.Raw(), 4), settings);
}
