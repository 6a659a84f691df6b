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
                                           DecimalCase{"1", '/', "3", "0.333333333333333333333333333333333333"},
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

}  // namespace
}  // namespace oracle
