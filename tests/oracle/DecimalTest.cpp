/*
 * Exercises Decimal in two ways: tables of operands and results written as text, and long runs of
 * pseudo-random operands checked against a second computation. Table rows go through Parse, one
 * operation and ToString, so reading and printing are tested along with the arithmetic. The second
 * computations are a digit-by-digit long division, 128-bit integer division, std::to_chars, and
 * Decimal's own divide followed by add. The generators start from fixed seeds, so that a failing
 * run can be repeated. LongDivision and Text turn 128-bit values into the plain notation that
 * ToString is expected to give.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "oracle/Decimal.h"
#include "TestSupport.h"

namespace oracle {
namespace {

// Operands and result are text, so no binary double touches them before Parse. For 'r' and 't' the
// second operand is a count of decimal places, a negative one reaching before the point: 1234.5 r
// -2 gives 1200.
struct DecimalCase {
  const char* a;
  char op;
  const char* b;
  const char* result;
};

// GoogleTest finds this by argument-dependent lookup and prints a failing case as "0.1+0.2"
// instead of as the bytes of its pointers, so it has to stay in the namespace of DecimalCase.
void PrintTo(const DecimalCase& c, std::ostream* os) { *os << c.a << c.op << c.b; }

class DecimalOps : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(DecimalOps, AreExact) {
  const auto& c = GetParam();
  // Parse gives an optional that is dereferenced without a check, so both operands of a case must
  // be readable numbers.
  const Decimal a = *Decimal::Parse(c.a), b = *Decimal::Parse(c.b);
  Decimal r;
  // An operation letter added to the tables needs its branch here, because r otherwise keeps the
  // value of a default Decimal.
  switch (c.op) {
    case '+': r = a + b; break;
    case '-': r = a - b; break;
    case '*': r = a * b; break;
    case '/': r = a.Divide(b); break;
    case 'r': r = a.Round(static_cast<int>(b.ToDouble())); break;
    case 't': r = a.Trunc(static_cast<int>(b.ToDouble())); break;
  }
  // Comparing the text pins the printed form as well as the value: 0.5 + 0.5 must read "1", not
  // "1.0".
  EXPECT_EQ(r.ToString(), c.result) << c.a << c.op << c.b;
}

// The sum of 1e20 and 1e-10 needs 31 digits, 21 before the point and 10 after, so it must come out
// exact, while 1 / 3 never ends and shows the cut after 38 digits.
INSTANTIATE_TEST_SUITE_P(Cases, DecimalOps,
                         ::testing::Values(DecimalCase{"0.1", '+', "0.2", "0.3"}, DecimalCase{"1000000.01", '-', "0.02", "999999.99"},
                                           DecimalCase{"19.99", '*', "3", "59.97"}, DecimalCase{"1", '/', "8", "0.125"},
                                           DecimalCase{"1", '/', "3", "0.33333333333333333333333333333333333333"},
                                           DecimalCase{"-2.5", 'r', "0", "-3"}, DecimalCase{"2.45", 'r', "1", "2.5"},
                                           DecimalCase{"-7.99", 't', "0", "-7"}, DecimalCase{"1234.5", 'r', "-2", "1200"},
                                           DecimalCase{"1e20", '+', "1e-10", "100000000000000000000.0000000001"},
                                           DecimalCase{"123456789012345678", '*', "1000", "123456789012345678000"}));

// Quotients to 38 significant digits, half away from zero: small and 64-bit divisors, divisors
// past 64 bits, dividends of 38 digits, signs, and quotients that end early.
INSTANTIATE_TEST_SUITE_P(
    Quotients, DecimalOps,
    ::testing::Values(
        DecimalCase{"2", '/', "3", "0.66666666666666666666666666666666666667"},
        DecimalCase{"1234.56", '/', "37", "33.366486486486486486486486486486486486"},
        DecimalCase{"-10", '/', "3", "-3.3333333333333333333333333333333333333"},
        DecimalCase{"1", '/', "98765432109876543210", "0.000000000000000000010124999998860937500115488281238431396"},
        DecimalCase{"12345678901234567890123456789012345678", '/', "7", "1763668414462081127160493827001763668.3"},
        DecimalCase{"0.000001", '/', "3", "0.00000033333333333333333333333333333333333333"},
        DecimalCase{"10", '/', "4", "2.5"},
        DecimalCase{"-9973.99", '/', "-97", "102.82463917525773195876288659793814433"},
        DecimalCase{"99999999999999999999", '/', "18446744073709551615", "5.4210108624275221702769274834310052124"},
        DecimalCase{"18446744073709551615", '/', "18446744073709551616", "0.9999999999999999999457898913757247783"},
        DecimalCase{"1", '/', "7", "0.14285714285714285714285714285714285714"},
        DecimalCase{"5", '/', "0.00000000000000000003", "166666666666666666666.66666666666666667"},
        DecimalCase{"123456789012345678901234567890.12345678", '/', "0.3", "411522630041152263004115226300.4115226"}));

// Sums to 38 significant digits: running totals of long quotients, one sign or the other, a
// carry past 38 digits, a total at the edge of 128 bits, trailing zeros, mixed signs.
INSTANTIATE_TEST_SUITE_P(
    Sums, DecimalOps,
    ::testing::Values(
        DecimalCase{"1234567.8901234567890123456789012345678", '+', "176.36571428571428571428571428571428571",
                    "1234744.2558377425032980599646155202821"},
        DecimalCase{"9999999.9999999999999999999999999999999", '+', "0.12345678901234567890123456789012345678",
                    "10000000.12345678901234567890123456789"},
        DecimalCase{"-1234567.8901234567890123456789012345678", '+', "-176.36571428571428571428571428571428571",
                    "-1234744.2558377425032980599646155202821"},
        DecimalCase{"-9999999.9999999999999999999999999999999", '+', "-0.12345678901234567890123456789012345678",
                    "-10000000.12345678901234567890123456789"},
        DecimalCase{"2345678.9012345678901234567890123456789", '+', "176.36571428571428571428571428571428571",
                    "2345855.2669488536044091710747266313932"},
        DecimalCase{"17014118346046923173168730371588410572", '+', "0.9", "17014118346046923173168730371588410573"},
        DecimalCase{"99999999999999999999999999999999999999", '+', "0.5", "100000000000000000000000000000000000000"},
        DecimalCase{"1.5", '+', "0.25", "1.75"}, DecimalCase{"1.25", '+', "0.75", "2"}, DecimalCase{"0.5", '+', "0.5", "1"},
        DecimalCase{"-1", '+', "0.25", "-0.75"}, DecimalCase{"1E-50", '+', "3", "3"}));

// Digit-by-digit long division of two coefficients below 10^37, to 38 significant digits.
std::string LongDivision(unsigned __int128 a, unsigned __int128 b) {
  // Holds significant digits alone: the whole part first, then the fraction, with no zeros in
  // front. It grows to 39 digits at most, 38 to keep and one to round on.
  std::string digits;
  int point = 0;  // digits before the point
  // For 10 / 4 the whole part is 2 and r is 2, so digits is "2" and point is 1. The loop below
  // then takes 20 / 4 = 5 with nothing left over, and the text becomes "2.5".
  unsigned __int128 whole = a / b, r = a % b;
  if (whole != 0) {
    for (; whole != 0; whole /= 10) digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(whole % 10)));
    point = static_cast<int>(digits.size());
  }
  // For 1 / 30 the first step gives 10 / 30 = 0, counted here, and the next gives 100 / 30 = 3,
  // the first significant digit. The zero goes back in front of the fraction at the end.
  int leading = 0;  // zeros after the point before the first significant digit
  while (digits.size() < 39 && r != 0) {
    // r is below b and so below 10^37. Ten times r stays under 10^38, which 128 bits hold; larger
    // operands would overflow here.
    r *= 10;
    const int d = static_cast<int>(r / b);
    r %= b;
    // Once there is a digit, from the whole part or the fraction, a zero is significant and is
    // appended like the others.
    if (digits.empty() && d == 0) {
      ++leading;
      continue;
    }
    digits += static_cast<char>('0' + d);
  }
  std::string text = digits.size() > 38 ? digits.substr(0, 38) : digits;
  // The 39th digit alone decides, since whatever follows it cannot bring a 4 up to a half. For 2 /
  // 3 it is 6, so the last kept 6 becomes 7.
  if (digits.size() > 38 && digits[38] >= '5') {
    int i = 37;
    // The carry turns trailing nines into zeros and stops at the first other digit, or at -1 when
    // all 38 digits were nines.
    for (; i >= 0 && text[static_cast<size_t>(i)] == '9'; --i) text[static_cast<size_t>(i)] = '0';
    if (i < 0) {
      text.insert(text.begin(), '1');
      // The extra '1' shifts the value one place: 9.99…9 becomes 10 with point going from 1 to 2,
      // 0.099…9 becomes 0.1 with one leading zero less, and 0.99…9 becomes 1 with its first whole
      // digit.
      if (point > 0) ++point;
      else if (leading > 0) --leading;
      else point = 1;
    } else {
      ++text[static_cast<size_t>(i)];
    }
  }
  std::string plain = point > 0 ? text.substr(0, std::min<size_t>(text.size(), static_cast<size_t>(point)))
                                : std::string("0");
  if (point > static_cast<int>(text.size())) plain.append(static_cast<size_t>(point) - text.size(), '0');
  // A quotient below one has no whole digits, so its fraction is the counted zeros followed by all
  // the significant digits.
  std::string fraction = point > 0 ? (static_cast<size_t>(point) < text.size() ? text.substr(static_cast<size_t>(point)) : "")
                                   : std::string(static_cast<size_t>(leading), '0') + text;
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  return fraction.empty() ? plain : plain + "." + fraction;
}

std::string Text(unsigned __int128 v) {
  std::string s;
  // The body runs before the test so that zero gives "0" and not an empty text.
  do {
    s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
    v /= 10;
  } while (v != 0);
  return s;
}

TEST(DecimalTest, QuotientsMatchLongDivision) {
  test::XorShift next(88172645463325252ULL);
  // The product is needed because an integer literal cannot be this long. The limit is what keeps
  // the tenfold remainder in LongDivision inside 128 bits.
  const unsigned __int128 limit = static_cast<unsigned __int128>(10000000000000000000ULL) * 1000000000000000000ULL;  // 10^37
  for (int i = 0; i < 20000; ++i) {
    // operand sizes from one digit to 37, so that both the 64-bit divisor path and the wide one run
    auto operand = [&] {
      // Drawing the length first spreads the operands over all sizes; reducing by 10^37 alone
      // would give nearly always numbers of 36 or 37 digits.
      const int digits = 1 + static_cast<int>(next() % 37);
      unsigned __int128 v = (static_cast<unsigned __int128>(next()) << 64 | next()) % limit;
      unsigned __int128 cap = 1;
      for (int d = 0; d < digits; ++d) cap *= 10;
      v %= cap;
      // Zero is replaced by 1 to 9, because b divides in LongDivision.
      return v == 0 ? static_cast<unsigned __int128>(1 + next() % 9) : v;
    };
    const unsigned __int128 a = operand(), b = operand();
    const Decimal q = Decimal::Parse(Text(a))->Divide(*Decimal::Parse(Text(b)));
    ASSERT_EQ(q.ToString(), LongDivision(a, b)) << Text(a) << " / " << Text(b);
  }
}

// A running sum of quotients gives, row by row, what the quotient and the sum give one after the
// other: money-like dividends over small divisors (the sum growing through every digit count),
// long and short operands of both signs, exact quotients, and rows taken back out (sign -1).
TEST(DecimalTest, AddingQuotientsIsDividingThenAdding) {
  test::XorShift next(0x2545F4914F6CDD1DULL);
  auto number = [&](int maxDigits, int maxPoint) {
    const int digits = 1 + static_cast<int>(next() % static_cast<uint64_t>(maxDigits));
    std::string v = next() % 8 == 0 ? "-" : "";
    for (int d = 0; d < digits; ++d) v += static_cast<char>('0' + next() % 10);
    // The point may stand in front of all the digits, never further left: three digits with point
    // 3 give ".123", a form that Parse must accept too.
    const int point = static_cast<int>(next() % static_cast<uint64_t>(std::min(digits, maxPoint) + 1));
    if (point > 0) v.insert(v.size() - static_cast<size_t>(point), ".");
    const Decimal d = *Decimal::Parse(v);
    // Operands are also used as divisors, so a zero becomes 7.
    return d.IsZero() ? Decimal::FromInt(7) : d;
  };
  for (int run = 0; run < 60; ++run) {
    // A third of the runs start from a default Decimal, the others from a number of up to 38
    // digits. Both totals begin equal and then go their separate ways through the rows.
    Decimal total = run % 3 == 0 ? Decimal() : number(38, 30), expected = total;
    const bool usual = run % 2 == 0;  // two-decimal dividends, divisors below 1000
    for (int row = 0; row < 2000; ++row) {
      // Gives 0.00 to 9999.99. FromDouble reads the shortest text of the double, so the dividend
      // has exactly these two decimals.
      const Decimal a = usual ? Decimal::FromDouble(static_cast<double>(next() % 1000000) / 100)
                              : number(row % 5 == 0 ? 38 : 19, 20);
      const Decimal b = usual ? Decimal::FromInt(static_cast<int64_t>(1 + next() % 999)) : number(row % 7 == 0 ? 25 : 12, 6);
      if (a.IsZero()) continue;
      const int sign = row % 11 == 10 ? -1 : 1;
      Decimal q;
      // Bounds this wide let each row be added. The cases at the end narrow them until the call
      // refuses.
      ASSERT_TRUE(total.AddQuotient(a, b, sign, -100000, 100000, q));
      expected = sign > 0 ? expected + a.Divide(b) : expected - a.Divide(b);
      ASSERT_EQ(total.ToString(), expected.ToString()) << run << " " << row << ": " << a.ToString() << " / " << b.ToString();
      // Checked beside the text, so that both ways must agree on the stored exponent and not just
      // on what is printed.
      ASSERT_EQ(total.Exponent(), expected.Exponent());
    }
  }
  // out of range the quotient is handed back, with its sign, and nothing is added
  const Decimal one = Decimal::FromInt(1), three = Decimal::FromInt(3), wide = *Decimal::Parse("123456789012345678901234");
  // The refusal is tried on a default total and on one that already holds a value, as both must
  // stay untouched.
  for (const Decimal& start : {Decimal(), one}) {
    Decimal total = start, q;
    EXPECT_FALSE(total.AddQuotient(one, three, -1, -10, 10, q));
    EXPECT_EQ(total.ToString(), start.ToString());
    EXPECT_EQ(q.ToString(), "-0.33333333333333333333333333333333333333");
    EXPECT_FALSE(total.AddQuotient(wide, Decimal::FromInt(-8), 1, -1, 10, q));  // the general road
    EXPECT_EQ(q.ToString(), "-15432098626543209862654.25");
    EXPECT_FALSE(total.AddQuotient(Decimal::FromInt(5), Decimal::FromInt(4), 1, -1, 10, q));  // exact, with a 0 dropped
    EXPECT_EQ(q.ToString(), "1.25");
  }
}

// Rounding and truncating whole numbers of up to 38 digits to 1..19 places before the point, against
// the compiler's own 128-bit division.
TEST(DecimalTest, RoundsAndTruncatesAsIntegerDivisionDoes) {
  test::XorShift next(2463534242ULL);
  for (int i = 0; i < 20000; ++i) {
    const int digits = 1 + static_cast<int>(next() % 38);
    unsigned __int128 c = 0;
    for (int d = 0; d < digits; ++d) c = c * 10 + next() % 10;
    if (c == 0) c = 1;
    const int k = 1 + static_cast<int>(next() % 19);
    unsigned __int128 p = 1;
    for (int d = 0; d < k; ++d) p *= 10;
    const unsigned __int128 q = c / p, r = c % p;
    const Decimal v = *Decimal::Parse(Text(c));
    // Half goes up. For c = 1250 and k = 2, p is 100, q is 12 and r is 50: 100 >= 100 adds one and
    // gives 1300, while truncation gives 1200. r is below 10^19, so doubling it cannot overflow.
    const std::string rounded = Text((q + (r * 2 >= p ? 1 : 0)) * p);
    ASSERT_EQ(v.Trunc(-k).ToString(), Text(q * p)) << Text(c) << " " << k;
    ASSERT_EQ(v.Round(-k).ToString(), rounded) << Text(c) << " " << k;
    // Half goes away from zero, so a negative value mirrors the positive one. A result of zero
    // carries no sign: -3 rounded to tens reads "0".
    ASSERT_EQ(v.Negate().Round(-k).ToString(), rounded == "0" ? rounded : "-" + rounded) << Text(c) << " " << k;
  }
}

TEST(DecimalTest, ReadsDoublesByTheirShortestText) {
  EXPECT_EQ(Decimal::FromDouble(0.1 + 0.2).ToString(), "0.30000000000000004");
  EXPECT_EQ(Decimal::FromDouble(1234.56).ToString(), "1234.56");
  // The second argument is the decimal separator; without it a comma makes the text unreadable and
  // Parse gives no value.
  EXPECT_EQ(Decimal::Parse("1,5", ',')->ToString(), "1.5");
  EXPECT_FALSE(Decimal::Parse("1,5").has_value());
  EXPECT_FALSE(Decimal::Parse("").has_value());
}

// Doubles of one to four decimals, and doubles of any bits: each reads as the number its shortest
// round-trip text gives.
TEST(DecimalTest, ReadsEveryDoubleAsItsShortestText) {
  // std::to_chars without a format may choose exponent notation, so its text passes through Parse
  // and ToString to reach plain digits.
  auto shortest = [](double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return Decimal::Parse(std::string_view(buf, static_cast<size_t>(r.ptr - buf)))->ToString();
  };
  for (const double step : {0.1, 0.01, 0.001, 0.0001, 0.05, 0.25})
    for (int i = -30000; i <= 30000; ++i) {
      // The product is often not the double nearest to the decimal: 3 * 0.1 reads
      // 0.30000000000000004. Short and long texts therefore both occur.
      const double v = i * step;
      ASSERT_EQ(Decimal::FromDouble(v).ToString(), shortest(v)) << i << " * " << step;
    }
  // Near 1e14 neighbouring doubles lie 0.015625 apart, more than the step of 0.01, so the two
  // decimals are no longer held exactly there.
  for (const double big : {1e11, 999999999999.0, 1e12, 1e13, 99999999999999.0})
    for (int i = -200; i <= 200; ++i) {
      const double v = big + i * 0.01;
      ASSERT_EQ(Decimal::FromDouble(v).ToString(), shortest(v)) << v;
    }
  std::mt19937_64 random(20240613);
  for (int i = 0; i < 20000; ++i) {
    uint64_t bits = random();
    // Keeps the random sign and fraction bits but sets the exponent field to 983..1072, that is
    // 2^-40 to 2^49, which rules out infinities, NaN and subnormals.
    bits = (bits & ~(0x7FFULL << 52)) | (static_cast<uint64_t>(1023 - 40 + static_cast<int>(random() % 90)) << 52);
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    ASSERT_EQ(Decimal::FromDouble(v).ToString(), shortest(v)) << i;
  }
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
  // The text "0" of -0.0 has lost the sign, so plain 0.0 is expected back.
  EXPECT_EQ(Decimal::Parse(c.text)->ToDouble(), c.value == 0 ? 0.0 : c.value);
}

// 9007199254740993 is 2^53 + 1, which a double cannot hold: the literal itself becomes ...992, and
// that is the text expected.
INSTANTIATE_TEST_SUITE_P(Cases, DecimalOfDouble,
                         ::testing::Values(DoubleCase{0.0, "0"}, DoubleCase{-0.0, "0"}, DoubleCase{1.0, "1"},
                                           DoubleCase{-42.0, "-42"}, DoubleCase{12.5, "12.5"},
                                           DoubleCase{0.1 + 0.2, "0.30000000000000004"}, DoubleCase{-1234.56, "-1234.56"},
                                           DoubleCase{1e22, "10000000000000000000000"},
                                           DoubleCase{9007199254740993.0, "9007199254740992"},
                                           DoubleCase{1e-7, "0.0000001"}, DoubleCase{123456789.125, "123456789.125"},
                                           DoubleCase{1.5e-20, "0.000000000000000000015"}, DoubleCase{-3.0e21, "-3000000000000000000000"}));

// The text of a double is its shortest form that reads back, written out without an exponent:
// below 1e15 std::to_chars in fixed notation gives exactly that (above, it writes every digit of
// the binary value).
TEST(DecimalOfDoubleTest, TextIsTheShortestFixedFormOfEveryDouble) {
  auto fixed = [](double v) {
    // The longest text here is that of 5e-324, with 324 decimals after "0.", 326 characters in
    // all.
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return std::string(buf, r.ptr);
  };
  std::vector<double> values = {0.5, -0.05, 1e-15, 123456789012345.0, 99999999999999.9, 999999999999999.0, 1e15,
                                0.1 + 0.7, 1.0 / 3, 2.675, 1e-5, 4.35, 0.3, 5e-324, 2.5e-300};
  for (int i = -2000; i <= 2000; i += 7) {
    values.push_back(i / 100.0);
    values.push_back(i / 1000.0);
    values.push_back(i * 1.1);
    values.push_back(i / 3.0);
  }
  // Growing by a factor walks through the magnitudes from 1e-9 up to 1e15 in few steps; the
  // negated copy shifted by 0.25 adds signs and long fractions.
  for (double v = 1e-9; v < 1e15; v *= 7.3) {
    values.push_back(v);
    values.push_back(-v + 0.25);
  }
  for (double v : values) EXPECT_EQ(Decimal::TextOf(v), fixed(v)) << fixed(v);
}

struct CompareCase {
  const char* a;
  const char* b;
  int result;
};

void PrintTo(const CompareCase& c, std::ostream* os) { *os << c.a << " ? " << c.b; }

class DecimalCompare : public ::testing::TestWithParam<CompareCase> {};

// Each pair is compared both ways round, so a table row also covers its mirror, and Compare must
// return exactly -1, 0 or 1.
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
  // Of the 39 digits the last, 9, is rounded into the one before it, and a zero holds its place so
  // that the magnitude stays.
  EXPECT_EQ(Decimal::Parse("123456789012345678901234567890123456789")->ToString(),
            "123456789012345678901234567890123456790");
  EXPECT_EQ(Decimal::Parse("-0.00000000000000000001")->ToString(), "-0.00000000000000000001");
  EXPECT_EQ((*Decimal::Parse("99999999999999999999") + Decimal::FromInt(1)).ToString(), "100000000000000000000");
  EXPECT_EQ(Decimal::Parse("1e-39")->Round(38).ToString(), "0");
}

}  // namespace
}  // namespace oracle
