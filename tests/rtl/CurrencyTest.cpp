#include <gtest/gtest.h>

#include "rtl/Currency.h"
#include "rtl/SysUtils.h"

namespace {

TEST(RtlCurrency, SumsAreExact) {
    Currency sum;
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
    EXPECT_EQ((Currency::FromRaw(1) / Currency(2)).Raw(), 0);
    EXPECT_EQ((Currency::FromRaw(3) / Currency(2)).Raw(), 2);
    EXPECT_THROW(Currency(1) / Currency(0), EZeroDivide);
}

TEST(RtlCurrency, OverflowRaises) {
    Currency big = Currency::FromRaw(INT64_MAX);
    EXPECT_THROW(big + Currency::FromRaw(1), EOverflow);
    EXPECT_THROW(Currency(1e300), EOverflow);
    EXPECT_THROW(Currency(1000000000000000LL), EOverflow);
    EXPECT_EQ(Currency(922337203685477LL).Raw(), 9223372036854770000);
}

TEST(RtlCurrency, TextConversions) {
    EXPECT_EQ(CurrToStr(Currency(1234.5)), "1234,5");
    EXPECT_EQ(CurrToStr(Currency(-0.0001)), "-0,0001");
    EXPECT_EQ(CurrToStr(Currency(0)), "0");
    EXPECT_EQ(StrToCurr("1234,5678"), Currency::FromRaw(12345678));
    EXPECT_EQ(StrToCurr(" -0,00005 "), Currency::FromRaw(0));
    EXPECT_EQ(StrToCurr("0,00015"), Currency::FromRaw(2));
    EXPECT_EQ(StrToCurr("0,000151"), Currency::FromRaw(2));
    EXPECT_EQ(StrToCurr("0,00025"), Currency::FromRaw(2));
    EXPECT_EQ(StrToCurr("0,000250001"), Currency::FromRaw(3));
    EXPECT_EQ(StrToCurr("922337203685477,5807"), Currency::FromRaw(INT64_MAX));
    EXPECT_EQ(StrToCurrDef("abc", Currency(7)), Currency(7));
    try {
        StrToCurr("1.234,5");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'1.234,5' is not a valid floating point value");
    }
    EXPECT_THROW(StrToCurr("922337203685478"), EConvertError);
}

TEST(RtlCurrency, FormatCurrIsExact) {
    EXPECT_EQ(FormatCurr(",0.00", Currency(1234567.895)), "1.234.567,90");
    EXPECT_EQ(FormatCurr(",0.00", Currency::FromRaw(9223372036854775807)), "922.337.203.685.477,58");
    EXPECT_EQ(FormatCurr("0.00", Currency(-0.005)), "-0,01");
}

}  // namespace
