/*
 * Checks how floating point values become text and text becomes values, mostly through tables of
 * cases run by one parameterised test each. Unless a test passes its own settings, the expected
 * texts rest on the global FormatSettings holding a decimal comma and a thousands point. One test
 * changes those globals and puts them back, since the other tests in the process read them too.
 */
#include <gtest/gtest.h>

#include "CaseName.h"

#include <cmath>

#include "rtl/SysUtils.h"

namespace {

struct MaskCase {
    std::string mask;
    double value;
    std::string expected;
};

// GoogleTest finds PrintTo through the argument's namespace, so it must stay in the same one as
// the type; without it a failing case would be shown as raw bytes.
void PrintTo(const MaskCase& c, std::ostream* os) { *os << CaseText(c.mask) << " " << c.value; }

class FormatFloatTest : public testing::TestWithParam<MaskCase> {};

TEST_P(FormatFloatTest, FormatsWithBrazilianSeparators) {
    const MaskCase& c = GetParam();
    EXPECT_EQ(FormatFloat(c.mask, c.value), c.expected) << c.mask << " " << c.value;
}

// The section after the semicolons is picked on the rounded value: 0.001 under "0.00;-0.00;zero"
// rounds to 0,00 and so shows "zero", and -0.001 under "0.00" loses its sign. Digits fill the mask
// from the right around literals, so 1234 in "00-00" gives 12-34. A percent sign is plain text and
// multiplies nothing, and an empty mask gives the general format.
INSTANTIATE_TEST_SUITE_P(
    RtlMasks, FormatFloatTest,
    testing::Values(MaskCase{",0.00", 1234567.891, "1.234.567,89"}, MaskCase{",0.00", 0, "0,00"},
                    MaskCase{",0.00", -1234.5, "-1.234,50"}, MaskCase{"#,0.000", 1234.5, "1.234,500"},
                    MaskCase{"#,0.000", 0.0005, "0,001"}, MaskCase{"0.00", 3.14159, "3,14"},
                    MaskCase{"0.00", 12, "12,00"}, MaskCase{"0", 12.5, "13"}, MaskCase{"0", 13.5, "14"},
                    MaskCase{"0", -12.5, "-13"}, MaskCase{"00000", 42, "00042"}, MaskCase{"0.##", 1, "1"},
                    MaskCase{"0.##", 1.5, "1,5"}, MaskCase{"#.##", 0.5, ",5"}, MaskCase{"#", 0, ""},
                    MaskCase{"#,##0.00", 999.999, "1.000,00"}, MaskCase{"#,##0", 1234567, "1.234.567"},
                    MaskCase{"0.00;(0.00)", -5.5, "(5,50)"}, MaskCase{"0.00;(0.00);zero", 0, "zero"},
                    MaskCase{"0.00;-0.00;zero", 0.001, "zero"}, MaskCase{"0.00", -0.001, "0,00"},
                    MaskCase{"R$ #,##0.00", 1500, "R$ 1.500,00"}, MaskCase{"0.00 %", 12.345, "12,35 %"},
                    MaskCase{"\"Nº \"000", 7, "Nº 007"}, MaskCase{"0.00E+00", 1234.5, "1,23E+03"},
                    MaskCase{"0.00E-00", 0.00012345, "1,23E-04"}, MaskCase{"00-00", 1234, "12-34"},
                    MaskCase{"", 1.5, "1,5"}, MaskCase{"0.0000", 1.23456789, "1,2346"}));

// Masks round half away from zero on the decimal digits: 2.675 is stored
// as 2.67499999..., but it shows as 2,68 as people expect.
INSTANTIATE_TEST_SUITE_P(
    RtlTies, FormatFloatTest,
    testing::Values(MaskCase{"0.00", 0.125, "0,13"}, MaskCase{"0.00", 0.135, "0,14"},
                    MaskCase{"0.00", 2.675, "2,68"}, MaskCase{"0.00", 1.005, "1,01"},
                    MaskCase{"0.00", -0.125, "-0,13"}, MaskCase{"0.0", 0.25, "0,3"}, MaskCase{"0.0", 0.35, "0,4"},
                    MaskCase{"0", 0.5, "1"}, MaskCase{"0", 1.5, "2"}, MaskCase{"0", 2.5, "3"},
                    MaskCase{"0", -2.5, "-3"}, MaskCase{",0.00", 1234.565, "1.234,57"}));

struct GeneralCase {
    double value;
    std::string expected;
};

void PrintTo(const GeneralCase& c, std::ostream* os) { *os << c.value; }

class FloatToStrTest : public testing::TestWithParam<GeneralCase> {};

TEST_P(FloatToStrTest, GeneralFormat) { EXPECT_EQ(FloatToStr(GetParam().value), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    RtlCases, FloatToStrTest,
    testing::Values(GeneralCase{0, "0"}, GeneralCase{1.5, "1,5"}, GeneralCase{-1.5, "-1,5"},
                    GeneralCase{0.1 + 0.2, "0,3"}, GeneralCase{100, "100"}, GeneralCase{1234567.5, "1234567,5"},
                    GeneralCase{1e15, "1E15"}, GeneralCase{123456789012345, "123456789012345"},
                    GeneralCase{0.0001, "0,0001"}, GeneralCase{0.00001, "1E-5"}, GeneralCase{1.5e-7, "1,5E-7"},
                    GeneralCase{1.0 / 3, "0,333333333333333"}, GeneralCase{2.0 / 3, "0,666666666666667"}));

TEST(RtlFloats, FloatToStrF) {
    EXPECT_EQ(FloatToStrF(1234.5678, ffFixed, 15, 2), "1234,57");
    EXPECT_EQ(FloatToStrF(1234.5678, ffNumber, 15, 2), "1.234,57");
    // Here 4 counts significant digits and 2 the digits of the exponent: 1234.5 is 1.2345E3, whose
    // last 5 rounds up to 1,235.
    EXPECT_EQ(FloatToStrF(1234.5, ffExponent, 4, 2), "1,235E+03");
    EXPECT_EQ(FloatToStrF(1234.5, ffCurrency, 15, 2), "R$ 1.234,50");
    // The minus sign goes before the currency symbol, not between it and the digits.
    EXPECT_EQ(FloatToStrF(-1234.5, ffCurrency, 15, 2), "-R$ 1.234,50");
    // For ffGeneral the 6 counts all significant digits, so two are left after the comma.
    EXPECT_EQ(FloatToStrF(1234.5678, ffGeneral, 6, 0), "1234,57");
}

// The value is read only when the text is valid; refused texts carry a 0 that is not compared.
struct ParseCase {
    std::string text;
    bool valid;
    double value;
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << CaseText(c.text); }

class StrToFloatTest : public testing::TestWithParam<ParseCase> {};

TEST_P(StrToFloatTest, ParsesOrRaisesWithTheMessage) {
    const ParseCase& c = GetParam();
    if (c.valid) {
        EXPECT_DOUBLE_EQ(StrToFloat(c.text), c.value);
        EXPECT_DOUBLE_EQ(StrToFloatDef(c.text, -7), c.value);
        return;
    }
    // No valid row holds -7, so getting it back proves that the default was used.
    EXPECT_DOUBLE_EQ(StrToFloatDef(c.text, -7), -7);
    try {
        StrToFloat(c.text);
        FAIL() << "no exception for " << c.text;
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'" + c.text + "' is not a valid floating point value");
    }
}

// Only the decimal comma is taken: "1.5" is refused, and so is "1.234,56", although FormatFloat
// writes such text. Spaces around the number and a missing digit on one side of the comma are
// accepted, but a comma alone or an E without digits is not. A value too large for a double,
// 1e999, is an error rather than infinity.
INSTANTIATE_TEST_SUITE_P(
    RtlCases, StrToFloatTest,
    testing::Values(ParseCase{"1,5", true, 1.5}, ParseCase{"-1,5", true, -1.5}, ParseCase{" 2 ", true, 2},
                    ParseCase{"1,", true, 1}, ParseCase{",5", true, 0.5}, ParseCase{"1E3", true, 1000},
                    ParseCase{"1,5e-2", true, 0.015}, ParseCase{"+3", true, 3}, ParseCase{"x", false, 0},
                    ParseCase{"1.5", false, 0}, ParseCase{"1.234,56", false, 0}, ParseCase{"", false, 0},
                    ParseCase{",", false, 0}, ParseCase{"1E", false, 0}, ParseCase{"1,5,6", false, 0},
                    ParseCase{"1e999", false, 0}));

TEST(RtlFloats, ParsingFollowsTheSettingsPassed) {
    TFormatSettings us = TFormatSettings::Brazil();
    us.DecimalSeparator = '.';
    EXPECT_DOUBLE_EQ(StrToFloat("1.5", us), 1.5);
    EXPECT_THROW(StrToFloat("1,5", us), EConvertError);
    // Only the decimal separator was changed, so the thousands separator is still a point and both
    // look the same.
    EXPECT_EQ(FormatFloat("#,0.00", 1234.5, us), "1.234.50");
}

TEST(RtlFloats, GlobalSettingsChangeAtRunTime) {
    // A failed EXPECT does not leave the test, so the copy is still put back below.
    TFormatSettings saved = FormatSettings;
    FormatSettings.DecimalSeparator = '.';
    FormatSettings.ThousandSeparator = ',';
    EXPECT_EQ(FormatFloat(",0.00", 1234.5), "1,234.50");
    EXPECT_DOUBLE_EQ(StrToFloat("2.5"), 2.5);
    FormatSettings = saved;
    EXPECT_EQ(FormatFloat(",0.00", 1234.5), "1.234,50");
}

}  // namespace
