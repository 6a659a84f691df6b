/*
 * Checks conversions between integers, booleans and text, and the functions that turn doubles into
 * whole numbers. The cases sit mostly at the limits of the 32-bit and 64-bit types and on ties,
 * where an overflow or a wrong rounding rule would show. Refused text must raise EConvertError,
 * and a double that does not fit must raise EInvalidOp.
 */
#include <gtest/gtest.h>

#include "CaseName.h"

#include <cmath>

#include "rtl/SysUtils.h"

namespace {

struct IntCase {
    std::string text;
    bool valid;
    int value;
};

void PrintTo(const IntCase& c, std::ostream* os) { *os << CaseText(c.text); }

class StrToIntTest : public testing::TestWithParam<IntCase> {};

TEST_P(StrToIntTest, ParsesOrRaisesWithTheMessage) {
    const IntCase& c = GetParam();
    if (c.valid) {
        EXPECT_EQ(StrToInt(c.text), c.value);
        EXPECT_EQ(StrToIntDef(c.text, -7), c.value);
        return;
    }
    // No valid row holds -7, so this result can only be the default.
    EXPECT_EQ(StrToIntDef(c.text, -7), -7);
    try {
        StrToInt(c.text);
        FAIL() << "no exception for " << c.text;
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'" + c.text + "' is not a valid integer value");
    }
}

// Hexadecimal text may fill all 32 bits, so $FFFFFFFF is -1, while the decimal 2147483648, one
// above the maximum, is refused. Spaces are accepted before the number but not after it.
INSTANTIATE_TEST_SUITE_P(RtlCases, StrToIntTest,
                         testing::Values(IntCase{"0", true, 0}, IntCase{"123", true, 123}, IntCase{"-45", true, -45},
                                         IntCase{"+7", true, 7}, IntCase{"  12", true, 12},
                                         IntCase{"$FF", true, 255}, IntCase{"0x1f", true, 31},
                                         IntCase{"$FFFFFFFF", true, -1}, IntCase{"2147483647", true, 2147483647},
                                         IntCase{"-2147483648", true, INT32_MIN}, IntCase{"2147483648", false, 0},
                                         IntCase{"abc", false, 0}, IntCase{"", false, 0}, IntCase{"12 ", false, 0},
                                         IntCase{"1.5", false, 0}, IntCase{"1,5", false, 0}, IntCase{"-", false, 0},
                                         IntCase{"12a", false, 0}));

TEST(RtlIntegers, Int64Limits) {
    EXPECT_EQ(StrToInt64("9223372036854775807"), INT64_MAX);
    EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
    EXPECT_THROW(StrToInt64("9223372036854775808"), EConvertError);
    EXPECT_EQ(StrToInt64Def("x", 5), 5);
}

TEST(RtlIntegers, IntToStrAndHex) {
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(-123), "-123");
    // This value has no positive counterpart in 64 bits, so its digits can't be had by simply
    // negating it.
    EXPECT_EQ(IntToStr(INT64_MIN), "-9223372036854775808");
    EXPECT_EQ(IntToHex(255, 4), "00FF");
    EXPECT_EQ(IntToHex(0, 0), "0");
    // The digit count is a minimum: longer values are not cut.
    EXPECT_EQ(IntToHex(0x1A2B, 2), "1A2B");
    // The argument is widened to 64 bits, hence sixteen digits for -1.
    EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFFFFFFFFFF");
}

TEST(RtlIntegers, Booleans) {
    EXPECT_TRUE(StrToBool("true"));
    EXPECT_FALSE(StrToBool("FALSE"));
    EXPECT_TRUE(StrToBool("-1"));
    EXPECT_FALSE(StrToBool("0"));
    try {
        StrToBool("talvez");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'talvez' is not a valid boolean value");
    }
    // True is written as -1, which StrToBool reads back as true; passing true as the second
    // argument gives words instead.
    EXPECT_EQ(BoolToStr(true), "-1");
    EXPECT_EQ(BoolToStr(false, true), "False");
}

struct RoundCase {
    double value;
    std::int64_t expected;
};

void PrintTo(const RoundCase& c, std::ostream* os) { *os << c.value; }

class RoundTest : public testing::TestWithParam<RoundCase> {};

// Unlike the masks of FormatFloat, which take 2.5 to 3, Round takes it to 2, the even neighbour.
TEST_P(RoundTest, TiesGoToEven) { EXPECT_EQ(Round(GetParam().value), GetParam().expected); }

// Doubles near 1e15 are 0.125 apart, so 1e15 + 0.5 is held exactly and is a real tie.
INSTANTIATE_TEST_SUITE_P(RtlTies, RoundTest,
                         testing::Values(RoundCase{0.5, 0}, RoundCase{1.5, 2}, RoundCase{2.5, 2}, RoundCase{3.5, 4},
                                         RoundCase{-0.5, 0}, RoundCase{-1.5, -2}, RoundCase{-2.5, -2},
                                         RoundCase{2.4999, 2}, RoundCase{2.5001, 3}, RoundCase{-2.6, -3},
                                         RoundCase{1e15 + 0.5, 1000000000000000}));

TEST(RtlIntegers, RoundAndTruncRefuseWhatDoesNotFit) {
    EXPECT_THROW(Round(1e300), EInvalidOp);
    EXPECT_THROW(Trunc(std::nan("")), EInvalidOp);
    // The lowest 64-bit integer is about -9.22e18, so -1e19 lies below it.
    EXPECT_THROW(Round(-1e19), EInvalidOp);
}

TEST(RtlIntegers, TruncFracInt) {
    EXPECT_EQ(Trunc(2.9), 2);
    EXPECT_EQ(Trunc(-2.9), -2);
    EXPECT_DOUBLE_EQ(Int(-2.75), -2);
    // Frac keeps the sign, so Int and Frac add up to the value: -2 + -0.75 = -2.75.
    EXPECT_DOUBLE_EQ(Frac(-2.75), -0.75);
    EXPECT_DOUBLE_EQ(Frac(3.25), 0.25);
}

}  // namespace
