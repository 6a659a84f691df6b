/*
 * Checks string functions on text where accented letters take several bytes: lengths and positions
 * must count characters, and positions start at 1. Copy and StringReplace run as parameterised
 * tests, where each case in the table reaches the test body through GetParam. The other functions
 * are checked inline with values written next to the expected result.
 */
#include <gtest/gtest.h>

#include "CaseName.h"

#include "rtl/SysUtils.h"

namespace {

struct CopyCase {
    std::string text;
    int index, count;
    std::string expected;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CopyCase; otherwise a failing case is shown without readable text.
void PrintTo(const CopyCase& c, std::ostream* os) { *os << CaseText(c.text) << " " << c.index << " " << c.count; }

class CopyTest : public testing::TestWithParam<CopyCase> {};

TEST_P(CopyTest, CountsCharacters) {
    const CopyCase& c = GetParam();
    EXPECT_EQ(Copy(c.text, c.index, c.count), c.expected);
}

// Arguments out of range are clamped and raise nothing: index 0 acts as 1, a count past the end
// stops at the end, and a start past the end or a count of 0 or less gives an empty string.
INSTANTIATE_TEST_SUITE_P(RtlCases, CopyTest,
                         testing::Values(CopyCase{"abcdef", 2, 3, "bcd"}, CopyCase{"abcdef", 0, 2, "ab"},
                                         CopyCase{"abcdef", 5, 10, "ef"}, CopyCase{"abcdef", 7, 1, ""},
                                         CopyCase{"abcdef", 2, 0, ""}, CopyCase{"abcdef", 2, -1, ""},
                                         CopyCase{"Ação nº 5", 1, 4, "Ação"}, CopyCase{"Ação nº 5", 6, 2, "nº"},
                                         CopyCase{"Ação nº 5", 3, 100, "ão nº 5"}, CopyCase{"", 1, 1, ""}));

TEST(RtlStrings, LengthCountsCharactersNotBytes) {
    EXPECT_EQ(Length(""), 0);
    EXPECT_EQ(Length("abc"), 3);
    EXPECT_EQ(Length("Ação"), 4);
    EXPECT_EQ(Length("nº"), 2);
    EXPECT_EQ(Length("€"), 1);
}

TEST(RtlStrings, PosAndPosExReturnCharacterPositions) {
    EXPECT_EQ(Pos("c", "abc"), 3);
    EXPECT_EQ(Pos("x", "abc"), 0);
    // An empty search text counts as not found, which is 0.
    EXPECT_EQ(Pos("", "abc"), 0);
    EXPECT_EQ(Pos("o", "Ação"), 4);
    EXPECT_EQ(Pos("nº", "Ação nº 5"), 6);
    EXPECT_EQ(PosEx("a", "banana", 3), 4);
    EXPECT_EQ(PosEx("a", "banana", 7), 0);
    // Position 3 is counted in characters; in UTF-8 bytes the second "ã" would start at 4.
    EXPECT_EQ(PosEx("ã", "ãoão", 2), 3);
    EXPECT_EQ(PosEx("a", "banana", 0), 0);
}

TEST(RtlStrings, DeleteAndInsertWorkOnCharacters) {
    std::string s = "Ação nº 5";
    Delete(s, 2, 2);
    EXPECT_EQ(s, "Ao nº 5");
    // A start past the end deletes nothing, while Insert further down appends when its index is
    // too large.
    Delete(s, 50, 1);
    EXPECT_EQ(s, "Ao nº 5");
    Insert("çã", s, 2);
    EXPECT_EQ(s, "Ação nº 5");
    Insert("!", s, 100);
    EXPECT_EQ(s, "Ação nº 5!");
}

TEST(RtlStrings, TrimDropsControlCharactersAndBlanks) {
    EXPECT_EQ(Trim("  \t a b \r\n"), "a b");
    EXPECT_EQ(TrimLeft("  a "), "a ");
    EXPECT_EQ(TrimRight("  a "), "  a");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(Trim(" ção "), "ção");
}

TEST(RtlStrings, UpperCaseTouchesOnlyAsciiLetters) {
    EXPECT_EQ(UpperCase("ação abc"), "AçãO ABC");
    EXPECT_EQ(LowerCase("AÇÃO ABC"), "aÇÃo abc");
    // The Ansi forms also convert accented letters; "º" has no capital and stays.
    EXPECT_EQ(AnsiUpperCase("ação é nº"), "AÇÃO É Nº");
    EXPECT_EQ(AnsiLowerCase("AÇÃO É"), "ação é");
}

TEST(RtlStrings, Comparisons) {
    EXPECT_TRUE(SameText("Abc", "aBC"));
    EXPECT_FALSE(SameText("ação", "AÇÃO"));
    EXPECT_TRUE(AnsiSameText("ação", "AÇÃO"));
    EXPECT_LT(CompareText("abc", "ABD"), 0);
    EXPECT_GT(CompareText("b", "A"), 0);
    EXPECT_EQ(CompareText("", ""), 0);
    EXPECT_LT(CompareText("ab", "abc"), 0);
    // Compares by code, where "B" (66) comes before "a" (97); ignoring case would reverse the two.
    EXPECT_LT(CompareStr("B", "a"), 0);
    EXPECT_EQ(AnsiCompareText("É", "é"), 0);
}

struct ReplaceCase {
    std::string text, from, to;
    TReplaceFlags flags;
    std::string expected;
};

void PrintTo(const ReplaceCase& c, std::ostream* os) { *os << CaseText(c.text) << " " << CaseText(c.from) << " " << c.flags; }

class ReplaceTest : public testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceTest, Replaces) {
    const ReplaceCase& c = GetParam();
    EXPECT_EQ(StringReplace(c.text, c.from, c.to, c.flags), c.expected);
}

// Flags 0 replaces just the first match and minds case. The search goes on behind each replaced
// piece, so "aaa" with "aa" to "b" leaves one "a" over and gives "ba". An empty search text leaves
// the input as it was.
INSTANTIATE_TEST_SUITE_P(
    RtlCases, ReplaceTest,
    testing::Values(ReplaceCase{"a.b.c", ".", ",", 0, "a,b.c"}, ReplaceCase{"a.b.c", ".", ",", rfReplaceAll, "a,b,c"},
                    ReplaceCase{"aXbxc", "x", "-", rfReplaceAll, "aXb-c"},
                    ReplaceCase{"aXbxc", "x", "-", rfReplaceAll | rfIgnoreCase, "a-b-c"},
                    ReplaceCase{"aXbxc", "x", "-", rfIgnoreCase, "a-bxc"},
                    ReplaceCase{"AÇÃO ação", "ação", "x", rfReplaceAll | rfIgnoreCase, "x x"},
                    ReplaceCase{"abc", "", "x", rfReplaceAll, "abc"},
                    ReplaceCase{"aaa", "aa", "b", rfReplaceAll, "ba"},
                    ReplaceCase{"1.234,56", ".", "", rfReplaceAll, "1234,56"}));

TEST(RtlStrings, QuotedStrDoublesQuotes) {
    EXPECT_EQ(QuotedStr("abc"), "'abc'");
    EXPECT_EQ(QuotedStr("O'Brien"), "'O''Brien'");
    EXPECT_EQ(QuotedStr(""), "''");
    EXPECT_EQ(AnsiQuotedStr("a\"b", '"'), "\"a\"\"b\"");
    EXPECT_EQ(AnsiDequotedStr("'O''Brien'", '\''), "O'Brien");
    // Text that does not start with the quote comes back unchanged.
    EXPECT_EQ(AnsiDequotedStr("abc", '\''), "abc");
}

TEST(RtlStrings, StringOfCharAndSides) {
    EXPECT_EQ(StringOfChar('0', 3), "000");
    EXPECT_EQ(StringOfChar('0', -1), "");
    // "º" takes two bytes in UTF-8 and fits no char, hence the form that takes a string.
    EXPECT_EQ(StringOfChar("º", 2), "ºº");
    EXPECT_EQ(LeftStr("Ação", 2), "Aç");
    EXPECT_EQ(RightStr("Ação", 2), "ão");
    EXPECT_EQ(RightStr("Ação", 10), "Ação");
}

}  // namespace
