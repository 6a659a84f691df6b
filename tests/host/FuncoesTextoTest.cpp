/*
 * Compares the results of the text helpers with fixed expected strings. Helpers that return a
 * string share one table: each row holds a name, a deferred call and the text wanted, and a single
 * parameterised body runs the call and compares. Number parsing, date splitting and the module
 * path return other types or need several checks, so they have tests of their own. No state passes
 * from one test to the next.
 */
#include "host/U_FuncoesTexto.h"

#include <gtest/gtest.h>

#include <functional>

#include "rtl/DateUtils.h"

namespace {

struct TextCase {
  // Becomes the suffix of the test's name, so it has to be unique in the table and hold only
  // letters, digits and underscores, as GoogleTest demands.
  const char* name;
  // A callable rather than a ready result: the helper runs inside the test body, so an exception
  // fails that one row instead of breaking the registration of the suite.
  std::function<std::string()> run;
  std::string expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TextCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class FuncoesTextoCases : public ::testing::TestWithParam<TextCase> {};

}  // namespace

TEST_P(FuncoesTextoCases, GivesTheExpectedText) { EXPECT_EQ(GetParam().run(), GetParam().expected); }

// Padding counts the length before trimming: " 12 " has 4 characters, so width 5 adds one space to
// "12". Texts over the width are trimmed but not cut. Codifica64 takes six bits at a time, high
// bits first, over 0-9, A-Z, a-z, +, /: "abc" gives 24, 22, 9, 35, hence "OM9Z". A short last
// group is filled with zero bits and gets no padding sign. "é" is encoded as the one byte 0xE9.
// RemoveTrecho counts from 1: position 2, length 3 takes "bcd" out of "abcdef".
INSTANTIATE_TEST_SUITE_P(
    Textos, FuncoesTextoCases,
    ::testing::Values(
        TextCase{"SomenteNumeros_mixed", [] { return SomenteNumeros("A-12.3/4"); }, "1234"},
        TextCase{"SomenteNumeros_none", [] { return SomenteNumeros("abc"); }, ""},
        TextCase{"CompletaEsquerda_pads", [] { return CompletaEsquerda("12", 5); }, "   12"},
        TextCase{"CompletaEsquerda_lengthBeforeTrim", [] { return CompletaEsquerda(" 12 ", 5); }, " 12"},
        TextCase{"CompletaEsquerda_tooLong", [] { return CompletaEsquerda(" 123456 ", 3); }, "123456"},
        TextCase{"CompletaEsquerda_accentsCountAsOne", [] { return CompletaEsquerda("ção", 4); }, " ção"},
        TextCase{"RemoveBrancos_bothEnds", [] { return RemoveBrancos("  a b  "); }, "a b"},
        TextCase{"RemoveBrancos_keepsTabs", [] { return RemoveBrancos("\t a \n"); }, "\t a \n"},
        TextCase{"RemoveBrancos_allBlank", [] { return RemoveBrancos("   "); }, ""},
        TextCase{"RemoveBrancosDireita", [] { return RemoveBrancosDireita("  abc  "); }, "  abc"},
        TextCase{"RemoveBrancosEsquerda", [] { return RemoveBrancosEsquerda("   abc"); }, "abc"},
        TextCase{"RepeteCaractere", [] { return RepeteCaractere('0', 4); }, "0000"},
        TextCase{"RepeteCaractere_negative", [] { return RepeteCaractere('x', -2); }, ""},
        TextCase{"ZerosEsquerda15_mask", [] { return ZerosEsquerda15("12.345-6"); }, "000000000123456"},
        TextCase{"ZerosEsquerda15_noDigit", [] { return ZerosEsquerda15("abc"); }, "000000000000000"},
        TextCase{"ZerosEsquerda15_leadingZeros", [] { return ZerosEsquerda15("0007"); }, "000000000000007"},
        TextCase{"ZerosEsquerda15_accessKey44",
                 [] { return ZerosEsquerda15("35200114200166000187550010000000046550000004"); },
                 "35200114200166000187550010000000046550000004"},
        TextCase{"ZerosEsquerda15_sixteenDigits", [] { return ZerosEsquerda15("1234567890123456"); },
                 "1234567890123456"},
        TextCase{"TrocaCaractere", [] { return TrocaCaractere("1.234.5", '.', ','); }, "1,234,5"},
        TextCase{"DigestParaHex_abc",
                 [] {
                   // CalculaSHA1 writes into the caller's digest; its 20 bytes become 40
                   // lower-case hexadecimal digits.
                   TSHA1Digest d{};
                   CalculaSHA1("abc", d);
                   return DigestParaHex(d);
                 },
                 "a9993e364706816aba3e25717850c26c9cd0d89d"},
        TextCase{"DigestParaHex_empty",
                 [] {
                   // An empty message still has a digest of its own, so it must not come back as
                   // zeros or as empty text.
                   TSHA1Digest d{};
                   CalculaSHA1("", d);
                   return DigestParaHex(d);
                 },
                 "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        TextCase{"DigestParaHex_twoBlocks",
                 [] {
                   // These 56 bytes plus the 0x80 mark and the 8-byte length make 65, one more
                   // than a 64-byte block, so the padding spills into a second block.
                   TSHA1Digest d{};
                   CalculaSHA1("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", d);
                   return DigestParaHex(d);
                 },
                 "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        TextCase{"Codifica64_three", [] { return Codifica64("abc"); }, "OM9Z"},
        TextCase{"Codifica64_one", [] { return Codifica64("a"); }, "OG"},
        TextCase{"Codifica64_two", [] { return Codifica64("ab"); }, "OM8"},
        TextCase{"Codifica64_empty", [] { return Codifica64(""); }, ""},
        TextCase{"Codifica64_highBits", [] { return Codifica64("\xFF\xFF\xFF"); }, "////"},
        TextCase{"Codifica64_latinLetterIsOneByte", [] { return Codifica64("é"); }, "wG"},
        TextCase{"SemMascaraCNPJ_alphanumeric", [] { return SemMascaraCNPJ("12.ABC.345/01DE-35"); }, "12ABC34501DE35"},
        TextCase{"SemMascaraCNPJ_cpf", [] { return SemMascaraCNPJ("123.456.789-09"); }, "12345678909"},
        // the example the authority's technical note publishes
        TextCase{"CalculaHashCSRT_publishedExample",
                 [] {
                   // The result is standard Base64 with its closing "=": 20 digest bytes give 28
                   // characters. Codifica64 has another alphabet and no padding, so it can't stand
                   // in here.
                   return CalculaHashCSRT("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO",
                                          "41180678393592000146558900000006041028190697");
                 },
                 "aWv6LeEM4X6u4+qBI2OYZ8grigw="},
        TextCase{"RemoveTrecho_middle", [] { return RemoveTrecho("abcdef", 2, 3); }, "aef"},
        TextCase{"RemoveTrecho_pastEnd", [] { return RemoveTrecho("abc", 9, 2); }, "abc"},
        TextCase{"RemoveTrecho_runsOver", [] { return RemoveTrecho("abcdef", 5, 10); }, "abcd"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextoParaFloat, ReadsDecimalCommaAndFallsBack) {
  struct Case {
    const char* texto;
    // The fallback differs from the value a readable text should give, so a wrong fallback shows
    // up. Dots are dropped as thousands separators and the comma is the decimal mark; a second
    // comma, or no text at all, yields padrao.
    double padrao, esperado;
  } cases[] = {
      {"1.234,56", -1, 1234.56}, {"0,5", -1, 0.5}, {"12", -1, 12},
      {"x", 7.5, 7.5},           {"", 3, 3},       {"1,2,3", -2, -2},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(TextoParaFloat(c.texto, c.padrao), c.esperado) << c.texto;
}

TEST(DecodificaDataHora, FillsAllSevenParts) {
  TPartesDataHora p;
  // The seven parts all differ, so two swapped fields can't go unnoticed. The time is a fraction
  // of a day, and the 250 milliseconds must survive that rounding exactly.
  DecodificaDataHora(p, EncodeDateTime(2026, 12, 15, 19, 45, 30, 250));
  EXPECT_EQ(p.Ano, 2026);
  EXPECT_EQ(p.Mes, 12);
  EXPECT_EQ(p.Dia, 15);
  EXPECT_EQ(p.Hora, 19);
  EXPECT_EQ(p.Minuto, 45);
  EXPECT_EQ(p.Segundo, 30);
  EXPECT_EQ(p.Milissegundo, 250);
}

TEST(NomeArquivoModulo, IsAnAbsolutePathToAnExistingFile) {
  std::string name = NomeArquivoModulo();
  // Stops the test here, because front() on an empty string is undefined.
  ASSERT_FALSE(name.empty());
  EXPECT_EQ(name.front(), '/');
  EXPECT_TRUE(FileExists(name));
}
