/*
 * Turns doubles and scaled integers into decimal digits and renders these as fixed, exponent,
 * general or masked text. The exponent of a Decimal tells how many digits stand before the decimal
 * point, so digits 123 with exponent 1 mean 1.23. Both ToDecimal overloads build this form without
 * trailing zeros, and RoundKeep does the rounding on the digit string, so binary fractions play no
 * part after conversion. FormatMask chooses a mask section, analyses it, rounds to its
 * placeholders and only then renders. NaN and infinity skip all of this and come out as fixed
 * words.
 */
#include "rtl/Decimal.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <algorithm>

#include "FormatSettings.h"

namespace rtl::detail {

namespace {

// The exponent counts from the front, so dropping zeros at the back leaves the value alone: 12300
// is digits 123 with exponent 5.
void StripTrailingZeros(Decimal& d) {
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    // Zero is kept as no digits with exponent 0, whatever it was rounded from.
    if (d.digits.empty()) d.exponent = 0;
}

// Keeps the first `keep` digits, rounding half away from zero.
void RoundKeep(Decimal& d, int keep) {
    if (d.nan || d.infinite || keep >= static_cast<int>(d.digits.size())) return;
    // The cut lies before the first digit, so the value is under half a unit: 0.004 to one decimal
    // has keep -1 and becomes zero.
    if (keep < 0) {
        d.digits.clear();
        d.exponent = 0;
        return;
    }
    // The first dropped digit alone decides. keep may be 0 here: 0.5 to no decimals looks at the 5
    // and rounds up to 1.
    bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
    d.digits.resize(static_cast<std::size_t>(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[static_cast<std::size_t>(i)] == '9') d.digits[static_cast<std::size_t>(i--)] = '0';
        // All kept digits were 9, so the number gains a place: 9.96 to one decimal turns 99 into
        // 100 with exponent 2, which is 10.
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        } else {
            ++d.digits[static_cast<std::size_t>(i)];
        }
    }
    // A carry leaves zeros behind, and cutting may expose some.
    StripTrailingZeros(d);
}

// Positions outside the stored digits read as 0, which supplies both the zeros after the point in
// 0.05 and the stripped ones at the end of 1200.
char DigitAt(const Decimal& d, int pos) {
    return pos >= 0 && pos < static_cast<int>(d.digits.size()) ? d.digits[static_cast<std::size_t>(pos)] : '0';
}

// Empty for values below 1; callers that want a 0 there must add it.
std::string IntegerDigits(const Decimal& d) {
    std::string out;
    for (int i = 0; i < d.exponent; ++i) out += DigitAt(d, i);
    return out;
}

// A separator of '\0' switches grouping off. Otherwise 1234567 has a lead of 1 and becomes
// 1,234,567 with a comma.
std::string Group(const std::string& digits, char sep) {
    if (sep == '\0' || digits.size() <= 3) return digits;
    std::string out;
    std::size_t lead = digits.size() % 3;
    // With a length divisible by three the first group is a full one; a lead of 0 would start the
    // text with a separator.
    if (lead == 0) lead = 3;
    out.append(digits, 0, lead);
    for (std::size_t i = lead; i < digits.size(); i += 3) {
        out += sep;
        out.append(digits, i, 3);
    }
    return out;
}

std::string SpecialText(const Decimal& d) {
    if (d.nan) return "NAN";
    return d.negative ? "-INF" : "INF";
}

}  // namespace

// The digits to keep are those before the point plus the decimals: 123.456 to one decimal keeps 3
// + 1 = 4.
void Decimal::RoundDecimals(int decimals) { RoundKeep(*this, exponent + decimals); }

void Decimal::RoundSignificant(int count) { RoundKeep(*this, count); }

Decimal ToDecimal(double value, int precision) {
    Decimal d;
    if (std::isnan(value)) {
        d.nan = true;
        return d;
    }
    // signbit also marks -0.0 as negative, which is why the text functions test IsZero before
    // writing a minus.
    d.negative = std::signbit(value);
    if (std::isinf(value)) {
        d.infinite = true;
        return d;
    }
    if (value == 0) return d;
    // Holds the significant digits to 1..18, which also keeps the text well within buf.
    if (precision < 1) precision = 1;
    if (precision > 18) precision = 18;
    char buf[64];
    // The %e form has one digit before the point, so precision - 1 decimals give precision digits
    // in all.
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, std::fabs(value));
    std::string text(buf);
    std::size_t e = text.find('e');
    for (std::size_t i = 0; i < e; ++i)
        if (text[i] != '.') d.digits += text[i];
    // The exponent here counts digits before the point, one more than in %e: 1234.5 prints with
    // e+03 and gets exponent 4.
    d.exponent = std::atoi(text.c_str() + e + 1) + 1;
    StripTrailingZeros(d);
    return d;
}

Decimal ToDecimal(std::int64_t raw, int scaleDigits) {
    Decimal d;
    d.negative = raw < 0;
    // Negating in unsigned arithmetic also works for the lowest int64 value, whose magnitude does
    // not fit a signed one.
    std::uint64_t mag = d.negative ? 0 - static_cast<std::uint64_t>(raw) : static_cast<std::uint64_t>(raw);
    if (mag == 0) return d;
    d.digits = std::to_string(mag);
    // raw is a value times a power of ten: 12345 with 4 scale digits has exponent 1, that is
    // 1.2345.
    d.exponent = static_cast<int>(d.digits.size()) - scaleDigits;
    StripTrailingZeros(d);
    return d;
}

// Does not round: digits beyond decimals are cut off, so callers wanting a rounded result round d
// first.
std::string FixedText(const Decimal& d, int decimals, bool grouped, const TFormatSettings& fs) {
    if (d.nan || d.infinite) return SpecialText(d);
    const std::string intPart = d.exponent > 0 ? IntegerDigits(d) : std::string(1, '0');
    std::string out;
    if (d.negative && !d.IsZero()) out += '-';
    out += grouped ? Group(intPart, fs.ThousandSeparator) : intPart;
    if (decimals > 0) {
        out += fs.DecimalSeparator;
        // The position may be negative for small values: 0.05 has exponent -1, so it reads a 0 at
        // -1 and then the 5.
        for (int i = 0; i < decimals; ++i) out += DigitAt(d, d.exponent + i);
    }
    return out;
}

std::string ExponentText(const Decimal& value, int precision, int expDigits, bool plusSign,
                         const TFormatSettings& fs) {
    if (value.nan || value.infinite) return SpecialText(value);
    Decimal d = value;
    // Rounding comes first because a carry can raise the exponent: 9.99 to two digits is 1.0E1,
    // not 10.0E0.
    d.RoundSignificant(precision);
    std::string out;
    if (d.negative && !d.IsZero()) out += '-';
    out += DigitAt(d, 0);
    if (precision > 1) {
        out += fs.DecimalSeparator;
        // Stripped zeros are written again, so the mantissa shows precision digits.
        for (int i = 1; i < precision; ++i) out += DigitAt(d, i);
    }
    // One digit stands before the point, so the exponent shown is one less than the stored one.
    int exp = d.IsZero() ? 0 : d.exponent - 1;
    out += 'E';
    if (exp < 0)
        out += '-';
    else if (plusSign)
        out += '+';
    std::string e = std::to_string(std::abs(exp));
    if (static_cast<int>(e.size()) < expDigits) e.insert(0, static_cast<std::size_t>(expDigits) - e.size(), '0');
    return out + e;
}

std::string GeneralText(Decimal d, int precision, int expDigits, const TFormatSettings& fs) {
    if (d.nan || d.infinite) return SpecialText(d);
    d.RoundSignificant(precision);
    if (d.IsZero()) return "0";
    // Plain notation holds for exponents from -3 to precision: 0.0001234 stays as it is, while
    // 0.00001234 becomes 1.234E-5.
    if (d.exponent > precision || d.exponent < -3) {
        std::string out = d.negative ? "-" : "";
        out += d.digits[0];
        if (d.digits.size() > 1) {
            out += fs.DecimalSeparator;
            out.append(d.digits, 1, std::string::npos);
        }
        int exp = d.exponent - 1;
        out += 'E';
        if (exp < 0) out += '-';
        std::string e = std::to_string(std::abs(exp));
        if (static_cast<int>(e.size()) < expDigits) e.insert(0, static_cast<std::size_t>(expDigits) - e.size(), '0');
        return out + e;
    }
    // Only the digits past the point are shown. The difference is negative for 1200, stored as 12
    // with exponent 4, hence the lower bound of 0.
    int decimals = std::max(0, static_cast<int>(d.digits.size()) - d.exponent);
    return FixedText(d, decimals, false, fs);
}

namespace {

// What a FormatFloat section asks for.
struct MaskSection {
    // The raw section with its quotes; Render walks it a second time.
    std::string text;
    int intPlaces = 0;      // '0' and '#' before the decimal point
    int firstIntZero = -1;  // index of the first '0' among them
    int decPlaces = 0;      // placeholders after the point
    int decMin = 0;         // up to the last '0' after the point
    // Set by a comma anywhere before the point, whatever its position.
    bool grouped = false;
    bool scientific = false;
};

// Splits at semicolons outside quotes. Quotes stay in the text for the later passes, and the
// result has at least one section, possibly empty.
std::vector<std::string> SplitSections(const std::string& mask) {
    std::vector<std::string> out(1);
    char quote = 0;
    for (char c : mask) {
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            out.emplace_back();
            continue;
        }
        out.back() += c;
    }
    return out;
}

MaskSection Analyse(const std::string& text) {
    MaskSection s;
    s.text = text;
    bool point = false;
    char quote = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '0' || c == '#') {
            if (point) {
                ++s.decPlaces;
                // Keeps moving to the latest '0', so "0.0#0#" has four places of which three are
                // always shown.
                if (c == '0') s.decMin = s.decPlaces;
            } else {
                // Placeholders from the first '0' on are mandatory: "#,##0" has intPlaces 4 and
                // firstIntZero 3, so at least one digit.
                if (c == '0' && s.firstIntZero < 0) s.firstIntZero = s.intPlaces;
                ++s.intPlaces;
            }
        } else if (c == '.') {
            point = true;
        } else if (c == ',') {
            if (!point) s.grouped = true;
        } else if ((c == 'E' || c == 'e') && i + 1 < text.size() && (text[i + 1] == '+' || text[i + 1] == '-')) {
            s.scientific = true;
            // The zeros after the E give the exponent width and must not count as placeholders.
            break;
        }
    }
    return s;
}

// Expects d to be rounded to the section already; it only lays out digits and literals.
std::string Render(const MaskSection& s, const Decimal& d, bool minus, int exp10, const TFormatSettings& fs) {
    std::string intDigits;
    for (int i = 0; i < d.exponent; ++i) intDigits += DigitAt(d, i);
    // Without any '0' the minimum is 0, so "#" prints nothing for zero.
    int minInt = s.firstIntZero >= 0 ? s.intPlaces - s.firstIntZero : 0;
    if (static_cast<int>(intDigits.size()) < minInt)
        intDigits.insert(0, static_cast<std::size_t>(minInt) - intDigits.size(), '0');
    // Optional zeros at the end go, down to decMin: 1.5 under "0.0##" has frac 500 and keeps 5.
    std::string frac;
    for (int i = 0; i < s.decPlaces; ++i) frac += DigitAt(d, d.exponent + i);
    while (static_cast<int>(frac.size()) > s.decMin && frac.back() == '0') frac.pop_back();

    std::string out = minus ? "-" : "";
    const int len = static_cast<int>(intDigits.size());
    bool intDone = false, point = false;
    int intIndex = 0, decIndex = 0;
    // Writes the integer part at most once, however many places in the mask ask for it.
    auto emitIntegerWhole = [&] {
        if (!intDone) out += s.grouped ? Group(intDigits, fs.ThousandSeparator) : intDigits;
        intDone = true;
    };
    char quote = 0;
    const std::string& t = s.text;
    for (std::size_t i = 0; i < t.size(); ++i) {
        char c = t[i];
        if (quote) {
            if (c == quote)
                quote = 0;
            else
                out += c;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
        } else if ((c == '0' || c == '#') && !point) {
            // Separators do not line up with placeholders, so the first placeholder takes the
            // whole grouped number and the others nothing.
            if (s.grouped) {
                emitIntegerWhole();
            } else {
                // Digits that exceed the placeholders go out at the first one: 1234 under "00-00"
                // fits exactly, while 12345 gives 123-45.
                if (intIndex == 0 && len > s.intPlaces) out.append(intDigits, 0, static_cast<std::size_t>(len - s.intPlaces));
                int fromRight = s.intPlaces - 1 - intIndex;
                // Placeholders are matched from the right; one without a digit prints nothing.
                if (fromRight < len) out += intDigits[static_cast<std::size_t>(len - 1 - fromRight)];
            }
            ++intIndex;
        } else if (c == '0' || c == '#') {
            if (decIndex < static_cast<int>(frac.size())) out += frac[static_cast<std::size_t>(decIndex)];
            ++decIndex;
        } else if (c == '.') {
            if (point) continue;
            // A mask such as ".00" has no integer placeholder, so the integer digits go in just
            // before the point: 12.5 gives 12.50.
            if (s.intPlaces == 0) emitIntegerWhole();
            point = true;
            // No separator when all decimals were dropped: 3 under "0.##" is just 3.
            if (!frac.empty()) out += fs.DecimalSeparator;
        } else if (c == ',') {
            continue;
        } else if ((c == 'E' || c == 'e') && s.scientific && i + 1 < t.size() && (t[i + 1] == '+' || t[i + 1] == '-')) {
            // Keeps the case of the mask's letter. A '+' asks for a sign on positive exponents
            // too, and the zeros that follow set the minimum width.
            out += c;
            if (exp10 < 0)
                out += '-';
            else if (t[i + 1] == '+')
                out += '+';
            ++i;
            int expDigits = 0;
            while (i + 1 < t.size() && t[i + 1] == '0') {
                ++expDigits;
                ++i;
            }
            std::string e = std::to_string(std::abs(exp10));
            if (static_cast<int>(e.size()) < expDigits) e.insert(0, static_cast<std::size_t>(expDigits) - e.size(), '0');
            out += e;
        } else {
            out += c;
        }
    }
    // With neither an integer placeholder nor a point, the integer digits follow the section's own
    // text: 5 under "abc" gives abc5.
    if (s.intPlaces == 0 && !point) emitIntegerWhole();
    return out;
}

}  // namespace

std::string FormatMask(const std::string& mask, Decimal d, const TFormatSettings& fs) {
    if (d.nan || d.infinite) return SpecialText(d);
    if (mask.empty()) return GeneralText(d, 15, 0, fs);
    std::vector<std::string> sections = SplitSections(mask);
    std::size_t index = 0;
    // An empty second section is passed over, and the first then serves negative values with a
    // minus.
    if (d.negative && !d.IsZero() && sections.size() > 1 && !sections[1].empty()) index = 1;
    MaskSection s = Analyse(sections[index]);

    int exp10 = 0;
    if (s.scientific) {
        int places = std::max(1, s.intPlaces);
        // Rounding precedes the exponent, as a carry may change it.
        d.RoundSignificant(places + s.decPlaces);
        if (!d.IsZero()) {
            // Moves the point so that places digits stand before it: 12345 under "00.0E+0" rounds
            // to 123, gets exp10 3 and prints 12.3E+3.
            exp10 = d.exponent - places;
            d.exponent = places;
        }
    } else {
        d.RoundDecimals(s.decPlaces);
    }
    // Tested after rounding, so 0.004 under "0.00;-0.00;zero" takes the third section.
    if (d.IsZero() && sections.size() > 2 && !sections[2].empty()) {
        index = 2;
        s = Analyse(sections[2]);
        exp10 = 0;
    }
    // The second section supplies its own sign, so -5 under "0.00;(0.00)" gives (5.00). A value
    // rounded to zero loses its minus.
    bool minus = index == 0 && d.negative && !d.IsZero();
    return Render(s, d, minus, exp10, fs);
}

}  // namespace rtl::detail
