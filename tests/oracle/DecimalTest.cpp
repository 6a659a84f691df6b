#include <gtest/gtest.h>

#include "Decimal.h"

namespace oracle {
namespace {

struct DecimalCase {
  const char* a;
  char op;
  const char* b;
  const char* result;
};

void PrintTo(const DecimalCase& c, std::ostream* os) { *os << c.a << c.op << c.b; }

class DecimalOps : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(DecimalOps, AreExact) {
  const auto& c = GetParam();
  const Decimal a = *Decimal::Parse(c.a), b = *Decimal::Parse(c.b);
  Decimal r;
  switch (c.op) {
    case '+': r = a + b; break;
    case '-': r = a - b; break;
    case '*': r = a * b; break;
    case '/': r = a.Divide(b); break;
    case 'r': r = a.Round(static_cast<int>(b.ToDouble())); break;
    case 't': r = a.Trunc(static_cast<int>(b.ToDouble())); break;
  }
  EXPECT_EQ(r.ToString(), c.result) << c.a << c.op << c.b;
}

INSTANTIATE_TEST_SUITE_P(Cases, DecimalOps,
                         ::testing::Values(DecimalCase{"0.1", '+', "0.2", "0.3"}, DecimalCase{"1000000.01", '-', "0.02", "999999.99"},
                                           DecimalCase{"19.99", '*', "3", "59.97"}, DecimalCase{"1", '/', "8", "0.125"},
                                           DecimalCase{"1", '/', "3", "0.33333333333333333333333333333333333333"},
                                           DecimalCase{"-2.5", 'r', "0", "-3"}, DecimalCase{"2.45", 'r', "1", "2.5"},
                                           DecimalCase{"-7.99", 't', "0", "-7"}, DecimalCase{"1234.5", 'r', "-2", "1200"},
                                           DecimalCase{"1e20", '+', "1e-10", "100000000000000000000.0000000001"},
                                           DecimalCase{"123456789012345678", '*', "1000", "123456789012345678000"}));

TEST(DecimalTest, ReadsDoublesByTheirShortestText) {
  EXPECT_EQ(Decimal::FromDouble(0.1 + 0.2).ToString(), "0.30000000000000004");
  EXPECT_EQ(Decimal::FromDouble(1234.56).ToString(), "1234.56");
  EXPECT_EQ(Decimal::Parse("1,5", ',')->ToString(), "1.5");
  EXPECT_FALSE(Decimal::Parse("1,5").has_value());
  EXPECT_FALSE(Decimal::Parse("").has_value());
}


// The text of a double read from the database: its shortest round-trip digits, in plain notation.
struct DoubleCase {
  double value;
  const char* text;
};

void PrintTo(const DoubleCase& c, std::ostream* os) { *os << c.text; }

class DecimalOfDouble : public ::testing::TestWithParam<DoubleCase> {};

TEST_P(DecimalOfDouble, IsItsShortestExactText) {
  const auto& c = GetParam();
  EXPECT_EQ(Decimal::TextOf(c.value), c.text);
  EXPECT_EQ(Decimal::FromDouble(c.value).ToString(), c.text);
  EXPECT_EQ(Decimal::Parse(c.text)->ToDouble(), c.value == 0 ? 0.0 : c.value);
}

INSTANTIATE_TEST_SUITE_P(Cases, DecimalOfDouble,
                         ::testing::Values(DoubleCase{0.0, "0"}, DoubleCase{-0.0, "0"}, DoubleCase{1.0, "1"},
                                           DoubleCase{-42.0, "-42"}, DoubleCase{12.5, "12.5"},
                                           DoubleCase{0.1 + 0.2, "0.30000000000000004"}, DoubleCase{-1234.56, "-1234.56"},
                                           DoubleCase{1e22, "10000000000000000000000"},
                                           DoubleCase{9007199254740993.0, "9007199254740992"},
                                           DoubleCase{1e-7, "0.0000001"}, DoubleCase{123456789.125, "123456789.125"},
                                           DoubleCase{1.5e-20, "0.000000000000000000015"}, DoubleCase{-3.0e21, "-3000000000000000000000"}));

struct CompareCase {
  const char* a;
  const char* b;
  int result;
};

void PrintTo(const CompareCase& c, std::ostream* os) { *os << c.a << " ? " << c.b; }

class DecimalCompare : public ::testing::TestWithParam<CompareCase> {};

TEST_P(DecimalCompare, OrdersByValue) {
  const auto& c = GetParam();
  EXPECT_EQ(Decimal::Parse(c.a)->Compare(*Decimal::Parse(c.b)), c.result);
  EXPECT_EQ(Decimal::Parse(c.b)->Compare(*Decimal::Parse(c.a)), -c.result);
}

INSTANTIATE_TEST_SUITE_P(Cases, DecimalCompare,
                         ::testing::Values(CompareCase{"1", "1.000", 0}, CompareCase{"0.3", "0.30000000000000004", -1},
                                           CompareCase{"-5", "3", -1}, CompareCase{"0", "-0.0001", 1},
                                           CompareCase{"100", "99.99", 1}, CompareCase{"-100", "-99.99", -1},
                                           CompareCase{"12345678901234567890123456789012345678", "1.2345678901234567890123456789012345678e37", 0},
                                           CompareCase{"99999999999999999999999999999999999999", "1e38", -1}));

TEST(DecimalTest, KeepsThirtyEightDigits) {
  EXPECT_EQ(Decimal::Parse("123456789012345678901234567890123456789")->ToString(),
            "123456789012345678901234567890123456790");
  EXPECT_EQ(Decimal::Parse("-0.00000000000000000001")->ToString(), "-0.00000000000000000001");
  EXPECT_EQ((*Decimal::Parse("99999999999999999999") + Decimal::FromInt(1)).ToString(), "100000000000000000000");
  EXPECT_EQ(Decimal::Parse("1e-39")->Round(38).ToString(), "0");
}

}  // namespace
}  // namespace oracle
