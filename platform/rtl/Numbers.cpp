// Integer, Boolean and floating conversions to and from text.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "rtl/Decimal.h"
#include "SysUtils.h"

using rtl::detail::ToDecimal;

namespace {

[[noreturn]] void InvalidInteger(const std::string& s) {
    throw EConvertError("'%s' is not a valid integer value", {s});
}

[[noreturn]] void InvalidFloat(const std::string& s) {
    throw EConvertError("'%s' is not a valid floating point value", {s});
}

// Leading blanks, a sign, then decimal digits or a hexadecimal number with
// '$', '0x' or 'x'; nothing may follow.
bool ParseInt64(const std::string& s, std::int64_t& out) {
    // out is written only at the very end, so a refused text leaves the caller's variable as it
    // was.
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    int base = 10;
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    } else if (i < s.size() && (s[i] == 'x' || s[i] == 'X')) {
        base = 16;
        ++i;
    }
    // A text without digits, such as "", "-", "$" or "0x", is refused here, since the loop below
    // would accept it as zero.
    if (i >= s.size()) return false;
    std::uint64_t mag = 0;
    // A negative magnitude may reach 2^63, one more than a positive one, so that
    // -9223372036854775808 can be read.
    const std::uint64_t limit = neg ? std::uint64_t(1) << 63 : (std::uint64_t(1) << 63) - 1;
    for (; i < s.size(); ++i) {
        char c = s[i];
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            return false;
        // Hexadecimal text may fill all 64 bits, as the original allows.
        const std::uint64_t maxMag = base == 16 && !neg ? ~std::uint64_t(0) : limit;
        // The test comes before the multiplication because mag * base + v could wrap around
        // unnoticed. With the limit 9223372036854775807 and mag at 922337203685477580, a further
        // digit 7 still passes and an 8 is refused.
        if (mag > (maxMag - static_cast<std::uint64_t>(v)) / static_cast<std::uint64_t>(base)) return false;
        mag = mag * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(v);
    }
    // The negation is done on the unsigned value, where 2^63 does not overflow. Hexadecimal text
    // above 2^63 - 1 wraps to a negative number: $FFFFFFFFFFFFFFFF gives -1.
    out = neg ? static_cast<std::int64_t>(0 - mag) : static_cast<std::int64_t>(mag);
    return true;
}

bool ParseInt32(const std::string& s, int& out) {
    std::int64_t v;
    if (!ParseInt64(s, v)) return false;
    // After ParseInt64 has accepted the text, one of these characters can only be the hexadecimal
    // prefix.
    bool hex = s.find_first_of("$xX") != std::string::npos;
    // Hexadecimal text may fill all 32 bits, so $FFFFFFFF becomes -1 and $80000000 the lowest int,
    // while decimal 4294967295 fails the range test below.
    if (hex && v >= 0 && v <= 0xFFFFFFFFLL) v = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(v);
    return true;
}

// Blanks around, a sign, digits with one decimal separator, an exponent.
bool ParseFloat(const std::string& s, double& out, const TFormatSettings& fs) {
    std::size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    // c collects the number in the form given to strtod, with '.' in place of the separator from
    // fs: with a comma there, "1,5" becomes "1.5".
    std::string c;
    std::size_t i = b;
    if (i < e && (s[i] == '+' || s[i] == '-')) c += s[i++];
    // Digits on both sides of the separator count together, so ",5" and "5," are accepted with a
    // comma separator, but a lone "," is not.
    int digits = 0;
    while (i < e && s[i] >= '0' && s[i] <= '9') c += s[i++], ++digits;
    if (i < e && s[i] == fs.DecimalSeparator) {
        c += '.';
        ++i;
        while (i < e && s[i] >= '0' && s[i] <= '9') c += s[i++], ++digits;
    }
    if (digits == 0) {
        // The word is taken from b, so it includes a sign that was already read into c. Letter
        // case does not matter, and NAN is accepted only without a sign.
        std::string word = UpperCase(s.substr(b, e - b));
        if (word == "INF" || word == "+INF") return out = std::numeric_limits<double>::infinity(), true;
        if (word == "-INF") return out = -std::numeric_limits<double>::infinity(), true;
        if (word == "NAN") return out = std::numeric_limits<double>::quiet_NaN(), true;
        return false;
    }
    if (i < e && (s[i] == 'e' || s[i] == 'E')) {
        c += 'e';
        ++i;
        if (i < e && (s[i] == '+' || s[i] == '-')) c += s[i++];
        int expDigits = 0;
        while (i < e && s[i] >= '0' && s[i] <= '9') c += s[i++], ++expDigits;
        if (expDigits == 0) return false;
    }
    // Anything left over refuses the text. Thousands separators are not skipped, so "1.234,5"
    // fails when the decimal separator is a comma.
    if (i != e) return false;
    errno = 0;
    double v = std::strtod(c.c_str(), nullptr);
    // Only overflow is refused, as in "1e999". A number too small for a double also may set
    // ERANGE, but the tiny value or zero from strtod is kept.
    if (errno == ERANGE && std::isinf(v)) return false;
    out = v;
    return true;
}

}  // namespace

std::string IntToStr(std::int64_t v) { return std::to_string(v); }

std::string IntToHex(std::int64_t v, int digits) {
    static const char hex[] = "0123456789ABCDEF";
    // The unsigned copy makes the shift bring in zeros, so the loop ends for negative numbers too;
    // they print as 16 digits, -1 as sixteen F.
    std::uint64_t u = static_cast<std::uint64_t>(v);
    std::string out;
    // The body runs at least once, so that zero gives "0" and not an empty text.
    do {
        out.insert(out.begin(), hex[u & 15]);
        u >>= 4;
    } while (u);
    if (static_cast<int>(out.size()) < digits) out.insert(0, static_cast<std::size_t>(digits) - out.size(), '0');
    return out;
}

int StrToInt(const std::string& s) {
    int v;
    if (!ParseInt32(s, v)) InvalidInteger(s);
    return v;
}

std::int64_t StrToInt64(const std::string& s) {
    std::int64_t v;
    if (!ParseInt64(s, v)) InvalidInteger(s);
    return v;
}

// The default also stands in for a number that is well formed but outside the range of int.
int StrToIntDef(const std::string& s, int def) {
    int v;
    return ParseInt32(s, v) ? v : def;
}

std::int64_t StrToInt64Def(const std::string& s, std::int64_t def) {
    std::int64_t v;
    return ParseInt64(s, v) ? v : def;
}

bool TryStrToInt(const std::string& s, int& v) { return ParseInt32(s, v); }
bool TryStrToInt64(const std::string& s, std::int64_t& v) { return ParseInt64(s, v); }

bool TryStrToBool(const std::string& s, bool& v) {
    if (SameText(s, "True")) return v = true, true;
    if (SameText(s, "False")) return v = false, true;
    double d;
    // A number is true when it is not zero, so both "-1" and "0" from BoolToStr read back
    // correctly. The decimal separator is that of the global FormatSettings.
    if (ParseFloat(s, d, FormatSettings)) return v = d != 0, true;
    return false;
}

bool StrToBool(const std::string& s) {
    bool v;
    if (!TryStrToBool(s, v)) throw EConvertError("'%s' is not a valid boolean value", {s});
    return v;
}

bool StrToBoolDef(const std::string& s, bool def) {
    bool v;
    return TryStrToBool(s, v) ? v : def;
}

std::string BoolToStr(bool v, bool useBoolStrs) {
    if (useBoolStrs) return v ? "True" : "False";
    return v ? "-1" : "0";
}

std::string FloatToStr(double v) { return FloatToStr(v, FormatSettings); }

std::string FloatToStr(double v, const TFormatSettings& settings) {
    return rtl::detail::GeneralText(ToDecimal(v), 15, 0, settings);
}

std::string FloatToStrF(double v, TFloatFormat format, int precision, int digits) {
    return FloatToStrF(v, format, precision, digits, FormatSettings);
}

namespace rtl::detail {

std::string CurrencyText(const Decimal& d, int decimals, const TFormatSettings& fs) {
    Decimal r = d;
    // Rounding comes before the sign is looked at, so that -0.004 at 2 decimals is laid out as a
    // plain zero, without minus or parentheses.
    r.RoundDecimals(decimals);
    Decimal mag = r;
    mag.negative = false;
    std::string num = FixedText(mag, decimals, true, fs);
    const std::string& cur = fs.CurrencyString;
    if (!r.negative || r.IsZero()) {
        switch (fs.CurrencyFormat) {
            case 0: return cur + num;
            case 1: return num + cur;
            case 3: return num + " " + cur;
            default: return cur + " " + num;
        }
    }
    // Layouts indexed by NegCurrFormat, in which '$' stands for the currency text and '1' for the
    // amount without its sign. An index outside 0 to 15 takes entry 9, "-$ 1".
    static const char* const neg[] = {"($1)", "-$1",  "$-1",  "$1-",  "(1$)",  "-1$",  "1-$",   "1$-",
                                      "-1 $", "-$ 1", "1 $-", "$ 1-", "$ -1", "1- $", "($ 1)", "(1 $)"};
    std::string out;
    // The template is walked and not the output, so a '$' within the currency text, as in "R$", is
    // not expanded again.
    for (const char* p = neg[fs.NegCurrFormat >= 0 && fs.NegCurrFormat < 16 ? fs.NegCurrFormat : 9]; *p; ++p) {
        if (*p == '$')
            out += cur;
        else if (*p == '1')
            out += num;
        else
            out += *p;
    }
    return out;
}

std::string FloatText(const Decimal& d, TFloatFormat format, int precision, int digits,
                      const TFormatSettings& fs) {
    if (precision < 1) precision = 1;
    if (precision > 18) precision = 18;
    Decimal r = d;
    switch (format) {
        case ffExponent:
            return ExponentText(d, precision, digits, true, fs);
        case ffGeneral:
            return GeneralText(d, precision, digits, fs);
        case ffFixed:
        case ffNumber:
        case ffCurrency:
            // The copy rounded to significant digits serves only to choose the layout: when its
            // exponent exceeds precision, the general format takes over.
            r.RoundSignificant(precision);
            if (r.exponent > precision) return GeneralText(d, precision, 0, fs);
            if (format == ffCurrency) return CurrencyText(d, digits, fs);
            // Starting again from d avoids rounding twice. At precision 4 and 2 decimals, 1.2349
            // would first become 1.235 and then 1.24, where the right result is 1.23.
            r = d;
            r.RoundDecimals(digits);
            return FixedText(r, digits, format == ffNumber, fs);
    }
    // Reached only by a format value that is none of the enumerators.
    return GeneralText(d, precision, digits, fs);
}

}  // namespace rtl::detail

std::string FloatToStrF(double v, TFloatFormat format, int precision, int digits,
                        const TFormatSettings& settings) {
    // The decimal is requested with a precision between 15 and 18 even when the caller wants less,
    // which leaves the rounding to the caller's precision to FloatText.
    return rtl::detail::FloatText(ToDecimal(v, std::clamp(precision, 15, 18)), format, precision, digits, settings);
}

std::string FormatFloat(const std::string& format, double v) { return FormatFloat(format, v, FormatSettings); }

std::string FormatFloat(const std::string& format, double v, const TFormatSettings& settings) {
    return rtl::detail::FormatMask(format, ToDecimal(v), settings);
}

double StrToFloat(const std::string& s) { return StrToFloat(s, FormatSettings); }

double StrToFloat(const std::string& s, const TFormatSettings& settings) {
    double v;
    if (!ParseFloat(s, v, settings)) InvalidFloat(s);
    return v;
}

double StrToFloatDef(const std::string& s, double def) { return StrToFloatDef(s, def, FormatSettings); }

double StrToFloatDef(const std::string& s, double def, const TFormatSettings& settings) {
    double v;
    return ParseFloat(s, v, settings) ? v : def;
}

bool TryStrToFloat(const std::string& s, double& v) { return ParseFloat(s, v, FormatSettings); }

bool TryStrToFloat(const std::string& s, double& v, const TFormatSettings& settings) {
    return ParseFloat(s, v, settings);
}
