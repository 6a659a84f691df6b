#include "Currency.h"

#include <cmath>
#include <limits>

#include "rtl/Decimal.h"
#include "SysUtils.h"

namespace {

// Rounds num / den to the nearest integer, ties to even.
std::int64_t DivRoundEven(__int128 num, __int128 den) {
    if (den < 0) {
        num = -num;
        den = -den;
    }
    __int128 q = num / den, r = num % den;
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
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2233720368547758e18)
        throw EOverflow("Floating point overflow");
    // Decimal digits first, so that 0.1 reads as 1000 and not 999.99...
    rtl::detail::Decimal d = rtl::detail::ToDecimal(value, 17);
    std::string digits = d.digits;
    int exp = d.exponent;
    __int128 acc = 0;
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
    raw_ = Checked(static_cast<__int128>(raw_) + o.raw_);
    return *this;
}

Currency& Currency::operator-=(Currency o) {
    raw_ = Checked(static_cast<__int128>(raw_) - o.raw_);
    return *this;
}

Currency& Currency::operator*=(Currency o) {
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
        if (acc > (static_cast<__int128>(1) << 64)) return false;
        if (point) ++decimals;
    }
    if (digits == 0) return false;
    if (i < e && (text[i] == 'e' || text[i] == 'E')) {
        double v;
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
    if (roundUp || (tie && (acc & 1))) ++acc;
    if (neg) acc = -acc;
    if (acc > std::numeric_limits<std::int64_t>::max() || acc < std::numeric_limits<std::int64_t>::min()) return false;
    value = Currency::FromRaw(static_cast<std::int64_t>(acc));
    return true;
}

}  // namespace

std::string CurrToStr(Currency value) { return CurrToStr(value, FormatSettings); }

std::string CurrToStr(Currency value, const TFormatSettings& settings) {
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

std::string FormatCurr(const std::string& format, Currency value, const TFormatSettings& settings) {
    return rtl::detail::FormatMask(format, rtl::detail::ToDecimal(value.Raw(), 4), settings);
}
