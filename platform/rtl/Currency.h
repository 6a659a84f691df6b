#pragma once
// Currency: money as a 64-bit integer count of ten-thousandths (4 decimals).
// Sums and differences are exact; products, quotients and conversions from
// floating values round to 4 decimals with ties to even, as the original does.
#include <compare>
#include <cstdint>
#include <string>

struct TFormatSettings;

class Currency {
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Currency() = default;
    constexpr Currency(int units) : raw_(static_cast<std::int64_t>(units) * Scale) {}
    Currency(long units);       // EOverflow beyond +-922337203685477
    Currency(long long units);
    Currency(double value);  // rounds to 4 decimals, ties to even; EOverflow out of range

    static constexpr Currency FromRaw(std::int64_t raw) {
        Currency c;
        c.raw_ = raw;
        return c;
    }
    constexpr std::int64_t Raw() const { return raw_; }
    double ToDouble() const { return static_cast<double>(raw_) / Scale; }
    explicit operator double() const { return ToDouble(); }

    Currency& operator+=(Currency o);
    Currency& operator-=(Currency o);
    Currency& operator*=(Currency o);
    Currency& operator/=(Currency o);  // EZeroDivide on zero

    friend Currency operator+(Currency a, Currency b) { return a += b; }
    friend Currency operator-(Currency a, Currency b) { return a -= b; }
    friend Currency operator*(Currency a, Currency b) { return a *= b; }
    friend Currency operator/(Currency a, Currency b) { return a /= b; }
    Currency operator-() const { return FromRaw(-raw_); }

    friend constexpr bool operator==(Currency a, Currency b) { return a.raw_ == b.raw_; }
    friend constexpr auto operator<=>(Currency a, Currency b) { return a.raw_ <=> b.raw_; }

private:
    std::int64_t raw_ = 0;
};

// Text conversions with the decimal separator of the settings ("1234,5").
std::string CurrToStr(Currency value);
std::string CurrToStr(Currency value, const TFormatSettings& settings);
Currency StrToCurr(const std::string& text);  // EConvertError on bad text
Currency StrToCurr(const std::string& text, const TFormatSettings& settings);
Currency StrToCurrDef(const std::string& text, Currency def);
bool TryStrToCurr(const std::string& text, Currency& value);
// Format mask as FormatFloat ("#,0.00"), exact on the 4 decimals.
std::string FormatCurr(const std::string& format, Currency value);
std::string FormatCurr(const std::string& format, Currency value, const TFormatSettings& settings);
