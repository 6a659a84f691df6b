/*
 * Checks the conversion of UTF-8 text to the bytes of a code page and back. Two parameterized
 * suites run the same round trip over tables of texts, one for Windows-1252 and one for
 * ISO-8859-1. The plain tests after them cover characters without a place in the code page,
 * undefined bytes and lookup by number.
 */
#include <gtest/gtest.h>

#include "CaseName.h"

#include "rtl/Encoding.h"
#include "rtl/Exception.h"

namespace {

struct RoundTrip {
    std::string utf8;
    std::string bytes;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of RoundTrip. Each
// byte outside the plain set becomes an underscore: "nº" is listed as "n__".
void PrintTo(const RoundTrip& c, std::ostream* os) { *os << CaseText(c.utf8); }

class Cp1252Test : public testing::TestWithParam<RoundTrip> {};

TEST_P(Cp1252Test, RoundTripsPortugueseText) {
    const RoundTrip& c = GetParam();
    EXPECT_EQ(TEncoding::ANSI().GetBytes(c.utf8), c.bytes);
    EXPECT_EQ(TEncoding::ANSI().GetString(c.bytes), c.utf8);
}

// The literal is split after \x80 because a hex escape would otherwise take in the digit 5.
INSTANTIATE_TEST_SUITE_P(RtlTexts, Cp1252Test,
                         testing::Values(RoundTrip{"Ação", "A\xE7\xE3o"}, RoundTrip{"nº", "n\xBA"},
                                         RoundTrip{"é", "\xE9"}, RoundTrip{"Preço: €5 — “ok”", "Pre\xE7o: \x80" "5 \x97 \x93ok\x94"},
                                         RoundTrip{"plain", "plain"}, RoundTrip{"", ""}));

class Latin1Test : public testing::TestWithParam<RoundTrip> {};

TEST_P(Latin1Test, RoundTripsPortugueseText) {
    const RoundTrip& c = GetParam();
    EXPECT_EQ(TEncoding::Latin1().GetBytes(c.utf8), c.bytes);
    EXPECT_EQ(TEncoding::Latin1().GetString(c.bytes), c.utf8);
}

INSTANTIATE_TEST_SUITE_P(RtlTexts, Latin1Test,
                         testing::Values(RoundTrip{"Ação", "A\xE7\xE3o"}, RoundTrip{"nº", "n\xBA"},
                                         RoundTrip{"é", "\xE9"}, RoundTrip{"São Paulo - SP", "S\xE3o Paulo - SP"}));

TEST(RtlEncoding, WhatACodePageCannotHoldBecomesAQuestionMark) {
    EXPECT_EQ(TEncoding::ANSI().GetBytes("α€"), "?\x80");
    EXPECT_EQ(TEncoding::Latin1().GetBytes("€é"), "?\xE9");
    EXPECT_EQ(TEncoding::Latin1().GetBytes("São Paulo – SP"), "S\xE3o Paulo ? SP");
    // The byte FF cannot occur in UTF-8, so it too becomes a single question mark.
    EXPECT_EQ(TEncoding::ANSI().GetBytes("a\xFF" "b"), "a?b");
}

TEST(RtlEncoding, UndefinedWindows1252BytesKeepTheirValue) {
    std::string text = TEncoding::ANSI().GetString("\x81\x8D");
    EXPECT_EQ(text, "\xC2\x81\xC2\x8D");
    EXPECT_EQ(TEncoding::ANSI().GetBytes(text), "\x81\x8D");
}

TEST(RtlEncoding, Utf8AndCodePages) {
    EXPECT_EQ(TEncoding::UTF8().GetString("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(TEncoding::UTF8().GetBytes("Ação"), "Ação");
    EXPECT_EQ(TEncoding::UTF8().GetPreamble(), "\xEF\xBB\xBF");
    EXPECT_EQ(TEncoding::GetEncoding(1252).CodePage(), 1252);
    EXPECT_EQ(TEncoding::GetEncoding(28591).EncodingName(), "ISO-8859-1");
    // Compares addresses: both calls must return the same object.
    EXPECT_EQ(&TEncoding::Default(), &TEncoding::ANSI());
    EXPECT_THROW(TEncoding::GetEncoding(437), EEncodingError);
}

}  // namespace
