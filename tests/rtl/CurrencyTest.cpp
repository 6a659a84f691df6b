/*
 * Checks a money type that holds its amount as a 64-bit count of ten-thousandths, so an amount of
 * 1 has the raw value 10000. Arithmetic and conversions from doubles and text come first, then
 * formatting through masks. Comparing raw counts makes an error of a single ten-thousandth
 * visible. Two rounding rules are in play: products, quotients and parsed text send a tie to the
 * even neighbour, while FormatCurr sends it away from zero. Calls without explicit settings expect
 * a decimal comma and a dot between thousands.
 */
#include <gtest/gtest.h>

#include "rtl/Currency.h"
#include "rtl/SysUtils.h"

namespace {

TEST(RtlCurrency, SumsAreExact) {
    Currency sum;
    // Each 0.1 becomes the raw value 1000 before it is added, so a thousand of them give exactly
    // 1000000. Summing the doubles themselves would gather binary error.
    for (int i = 0; i < 1000; ++i) sum += Currency(0.1);
    EXPECT_EQ(sum, Currency(100));
    EXPECT_EQ(Currency(0.1) + Currency(0.2), Currency(0.3));
    EXPECT_EQ(Currency(1) - Currency(0.9999), Currency::FromRaw(1));
}

TEST(RtlCurrency, FromDoubleRoundsToFourDecimals) {
    struct Case {
        double value;
        std::int64_t raw;
    };
    // The double is scaled by 10000 and rounded to the nearest count: 1.23456 gives 12345.6 and so
    // 12346, while -0.00004 gives -0.4 and so 0.
    const Case cases[] = {{0.1, 1000},        {1.23456, 12346},     {1.00004, 10000},  {1.00006, 10001},
                          {-1.00006, -10001}, {2.5, 25000},         {0.00005, 1},      {123456789.1234, 1234567891234},
                          {0, 0},             {-0.00004, 0}};
    for (const Case& c : cases) EXPECT_EQ(Currency(c.value).Raw(), c.raw) << c.value;
}

TEST(RtlCurrency, ProductsAndQuotientsRoundTiesToEven) {
    // 0.0001 * 0.5 = 0.00005 -> 0 (even); 0.0003 * 0.5 = 0.00015 -> 0.0002
    EXPECT_EQ((Currency::FromRaw(1) * Currency(0.5)).Raw(), 0);
    EXPECT_EQ((Currency::FromRaw(3) * Currency(0.5)).Raw(), 2);
    EXPECT_EQ(Currency(19.99) * 3, Currency(59.97));
    EXPECT_EQ((Currency(10) / Currency(3)).Raw(), 33333);
    EXPECT_EQ((Currency(20) / Currency(3)).Raw(), 66667);
    // One raw unit halved is 0.5 and goes to the even 0; three halved are 1.5 and go to the even
    // 2.
    EXPECT_EQ((Currency::FromRaw(1) / Currency(2)).Raw(), 0);
    EXPECT_EQ((Currency::FromRaw(3) / Currency(2)).Raw(), 2);
    EXPECT_THROW(Currency(1) / Currency(0), EZeroDivide);
}

TEST(RtlCurrency, OverflowRaises) {
    Currency big = Currency::FromRaw(INT64_MAX);
    EXPECT_THROW(big + Currency::FromRaw(1), EOverflow);
    EXPECT_THROW(Currency(1e300), EOverflow);
    // Scaled by 10000 this is 10 to the 19th, above the 64-bit limit of about 9.22 times 10 to the
    // 18th. The next line uses the largest whole amount that still fits.
    EXPECT_THROW(Currency(1000000000000000LL), EOverflow);
    EXPECT_EQ(Currency(922337203685477LL).Raw(), 9223372036854770000);
}

TEST(RtlCurrency, TextConversions) {
    EXPECT_EQ(CurrToStr(Currency(1234.5)), "1234,5");
    EXPECT_EQ(CurrToStr(Currency(-0.0001)), "-0,0001");
    EXPECT_EQ(CurrToStr(Currency(0)), "0");
    EXPECT_EQ(StrToCurr("1234,5678"), Currency::FromRaw(12345678));
    // Spaces around the number are accepted, and minus half a unit is a tie that goes to the even
    // 0.
    EXPECT_EQ(StrToCurr(" -0,00005 "), Currency::FromRaw(0));
    EXPECT_EQ(StrToCurr("0,00015"), Currency::FromRaw(2));
    EXPECT_EQ(StrToCurr("0,000151"), Currency::FromRaw(2));
    EXPECT_EQ(StrToCurr("0,00025"), Currency::FromRaw(2));
    // This is 2.50001 units, just past the tie, so the digits after the fifth decimal must count
    // too. Without them it would give 2, like the line above.
    EXPECT_EQ(StrToCurr("0,000250001"), Currency::FromRaw(3));
    EXPECT_EQ(StrToCurr("922337203685477,5807"), Currency::FromRaw(INT64_MAX));
    EXPECT_EQ(StrToCurrDef("abc", Currency(7)), Currency(7));
    try {
        // Thousand separators are refused on input, although FormatCurr writes them.
        StrToCurr("1.234,5");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'1.234,5' is not a valid floating point value");
    }
    // An amount out of range in text is reported as a conversion error, not as EOverflow as in the
    // arithmetic.
    EXPECT_THROW(StrToCurr("922337203685478"), EConvertError);
}

TEST(RtlCurrency, FormatCurrIsExact) {
    EXPECT_EQ(FormatCurr(",0.00", Currency(1234567.895)), "1.234.567,90");
    // All nineteen digits have to survive, which is more than a double can carry.
    EXPECT_EQ(FormatCurr(",0.00", Currency::FromRaw(9223372036854775807)), "922.337.203.685.477,58");
    EXPECT_EQ(FormatCurr("0.00", Currency(-0.005)), "-0,01");
}

// Texts worked out by hand with the Brazilian separators; halves round away from zero.
TEST(RtlCurrency, FormatCurrMaskTable) {
    struct Case {
        const char* mask;
        Currency value;
        const char* expected;
    };
    const Currency max = Currency::FromRaw(9223372036854775807LL);
    // The lowest value is written as a subtraction because its magnitude does not fit a signed
    // 64-bit literal.
    const Currency min = Currency::FromRaw(-9223372036854775807LL - 1);
    // A 0 forces a digit and a # drops it when it is not needed: 2.004 under "0.##" rounds to 2.00
    // and prints "2", without the point. Semicolons part the positive, negative and zero sections.
    // The zero section is chosen after rounding, so 0.001 under two decimals prints "zero".
    const Case cases[] = {
        {",0.00", Currency(0), "0,00"},
        {",0.00", Currency(-0.004), "0,00"},  // negative, rounded to zero: no sign
        {",0.00", Currency(-0.005), "-0,01"},
        {",0.00", Currency(0.005), "0,01"},
        {",0.00", Currency(0.0049), "0,00"},
        {",0.00", Currency(100), "100,00"},
        {",0.00", Currency(999.99), "999,99"},
        {",0.00", Currency(1000), "1.000,00"},
        {",0.00", Currency(999.995), "1.000,00"},
        {",0.00", Currency(-999.995), "-1.000,00"},
        {",0.00", Currency(1234567.895), "1.234.567,90"},
        {",0.00", Currency(-123456.78), "-123.456,78"},
        {",0.00", max, "922.337.203.685.477,58"},
        {",0.00", min, "-922.337.203.685.477,58"},
        {",0.000", Currency(12.3456), "12,346"},
        {",0.000", Currency(0.0005), "0,001"},
        {",0.000", Currency(-0.0004), "0,000"},
        {",0.000", Currency(1234.5), "1.234,500"},
        {"0.00", Currency(1234567.5), "1234567,50"},
        {"0.##", Currency(1.5), "1,5"},
        {"0.##", Currency(2.004), "2"},
        {"0.#0", Currency(2.5), "2,50"},
        {"#.##", Currency(0.5), ",5"},
        {"#.##", Currency(0), ""},
        {"#,##0", Currency(1234567.5), "1.234.568"},
        {"#,##0", Currency(-0.5), "-1"},
        {"0000", Currency(12), "0012"},
        {"00,000.0", Currency(12.34), "00.012,3"},
        {"0.000000", Currency(1.23456), "1,234600"},  // the value keeps four decimals
        {",", Currency(1234.5), "1.235"},
        {"0.0.0", Currency(1.25), "1,25"},  // a second point is no placeholder
        {"0.00,", Currency(1234.5), "1234,50"},  // a comma after the point groups nothing
        {"R$ ,0.00;(,0.00)", Currency(-1234.5), "(1.234,50)"},
        {"R$ ,0.00;(,0.00)", Currency(5), "R$ 5,00"},
        {",0.00;;'zero'", Currency(0.001), "zero"},
    };
    for (int round = 0; round < 2; ++round)  // each mask worked out, then found again
        for (const Case& c : cases) EXPECT_EQ(FormatCurr(c.mask, c.value), c.expected) << c.mask << " " << c.value.Raw();
    TFormatSettings plain = TFormatSettings::Brazil();
    // A null separator switches grouping off, even though the mask asks for it with a comma.
    plain.ThousandSeparator = '\0';
    plain.DecimalSeparator = '.';
    EXPECT_EQ(FormatCurr(",0.00", Currency(1234.5), plain), "1234.50");
    plain.ThousandSeparator = ' ';
    EXPECT_EQ(FormatCurr(",0.00", Currency(-1234567.5), plain), "-1 234 567.50");
    // The same mask as before must go back to the default separators after two calls with other
    // settings.
    EXPECT_EQ(FormatCurr(",0.00", Currency(1234.5)), "1.234,50");
}

}  // namespace
