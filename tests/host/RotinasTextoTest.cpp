/*
 * Checks the routines that work on plain text and need no database, so there is no fixture. The
 * simple ones run through tables of input and expected output. Criterion blocks in SQL are
 * switched on and off and must return to the exact original. The scrambling tests rely on a lead
 * byte that varies from call to call, so they compare round trips or fixed known texts, not fresh
 * output. They also share the process environment, from which the key is read.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "host/U_RotinasGlobais.h"

TEST(SubstituiTexto, Cases) {
  struct Case {
    const char *texto, *procura, *substituto, *esperado;
  } cases[] = {
      {"aaa", "a", "aa", "aaaaaa"},  {"abc", "", "x", "abc"},     {"abcabc", "bc", "", "aa"},
      {"a.b.c", ".", "::", "a::b::c"}, {"", "a", "b", ""},         {"ação", "ç", "c", "acão"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SubstituiTexto(c.texto, c.procura, c.substituto), c.esperado) << c.texto;
}

TEST(JuntaLinhas, Cases) {
  struct Case {
    const char *texto, *esperado;
  } cases[] = {
      {"  a \r\n\r\n b  ", "a  b"},
      {"x\ny\rz", "x y z"},
      {"  only  ", "only"},
      {"a\r\n", "a"},
      {"", ""},
      {"\r\n\r\n", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(JuntaLinhas(c.texto), c.esperado) << c.texto;
}

TEST(QuebraTexto, Cases) {
  using V = std::vector<std::string>;
  struct Case {
    const char *texto, *delimitador;
    V esperado;
  } cases[] = {
      {"1|2\r\n|3", "|", V{"1", "2", "3"}},
      {"a||b", "|", V{"a", "", "b"}},
      {"", "|", V{}},
      {"\r\n", "|", V{}},
      {"|", "|", V{"", ""}},
      {"a;b|c", ";|", V{"a", "b", "c"}},
      {"ab\ncd\re", "|", V{"abcde"}},
      {"x§y", "§", V{"x", "y"}},
      {"abc", "", V{"abc"}},
  };
  for (const auto& c : cases) EXPECT_EQ(QuebraTexto(c.texto, c.delimitador), c.esperado) << c.texto;
}

TEST(AtivaCriteriosTexto, SwitchesBlocksOnAndOffBackToTheOriginal) {
  const std::string original =
      "SELECT * FROM T WHERE 1=1\n"
      "/*CRITERIO-00(R) AND ID IN (SELECT NUMERO FROM NORVA.CLAUSULA_IN WHERE CHAVE = ::CHAVE) "
      "CRITERIO-00(R)*/\n"
      "/*CRITERIO-01(R) AND X = ::X CRITERIO-01(R)*/\n"
      "/*CRITERIO-01(R) AND Y = ::Y CRITERIO-01(R)*/";
  // Switching on closes the comment right after the opening marker, reopens it around the end
  // marker, and turns "::X" into ":X" so that it becomes a parameter. Both blocks named
  // CRITERIO-01 change; CRITERIO-00 keeps its double colons.
  std::string on = AtivaCriteriosTexto(original, {"CRITERIO-01"}, true);
  EXPECT_EQ(on,
            "SELECT * FROM T WHERE 1=1\n"
            "/*CRITERIO-00(R) AND ID IN (SELECT NUMERO FROM NORVA.CLAUSULA_IN WHERE CHAVE = ::CHAVE) "
            "CRITERIO-00(R)*/\n"
            "/*CRITERIO-01(I)*/ AND X = :X /*CRITERIO-01(F)*/\n"
            "/*CRITERIO-01(I)*/ AND Y = :Y /*CRITERIO-01(F)*/");
  EXPECT_EQ(AtivaCriteriosTexto(on, {"CRITERIO-01"}, false), original);
  // Switching a block that is already off, or an unknown name, changes nothing.
  EXPECT_EQ(AtivaCriteriosTexto(original, {"CRITERIO-00", "NENHUM"}, false), original);
  std::string both = AtivaCriteriosTexto(original, {"CRITERIO-00", "CRITERIO-01"}, true);
  EXPECT_EQ(both.find("(R)"), std::string::npos);
  EXPECT_EQ(both.find("::"), std::string::npos);
  // The names are given in the reverse order here, which must not matter.
  EXPECT_EQ(AtivaCriteriosTexto(both, {"CRITERIO-01", "CRITERIO-00"}, false), original);
}

TEST(AtivaCriteriosTexto, LeavesABlockAloneWhenAMarkerIsMissingOrOutOfOrder) {
  const char* cases[] = {
      "SELECT 1 FROM DUAL /*B(R) AND X = ::X",
      "SELECT 1 FROM DUAL B(R)*/ AND X = ::X /*B(R)",
      "SELECT 1 FROM DUAL AND X = ::X B(R)*/",
  };
  for (const char* c : cases) EXPECT_EQ(AtivaCriteriosTexto(c, {"B"}, true), c) << c;
  // The same rule when switching off: an end marker that comes before its start leaves the text as
  // it was.
  EXPECT_EQ(AtivaCriteriosTexto("x /*B(F)*/ y /*B(I)*/ z", {"B"}, false), "x /*B(F)*/ y /*B(I)*/ z");
}

TEST(RemoveCaracteresInvalidos, ReplacesTheNineCharacters) {
  EXPECT_EQ(RemoveCaracteresInvalidos("NF 1/2: A|B"), "NF 1-2- A-B");
  EXPECT_EQ(RemoveCaracteresInvalidos("\"*/:<>?\\|"), "---------");
  EXPECT_EQ(RemoveCaracteresInvalidos("a\tb.ção"), "a\tb.ção");
}

TEST(RetornaNomeMes, AllTwelve) {
  const char* nomes[] = {"Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                         "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};
  for (int m = 1; m <= 12; ++m) EXPECT_EQ(RetornaNomeMes(static_cast<Byte>(m)), nomes[m - 1]);
}

TEST(IIf, ChoosesByTheCondition) {
  EXPECT_EQ(IIf(true, 1, 2).AsInteger(), 1);
  EXPECT_EQ(IIf(false, 1, 2).AsInteger(), 2);
  EXPECT_EQ(IIf(0, "a", "b").AsString(), "b");
  EXPECT_TRUE(VerificaDireitoTela("print", "F_Qualquer"));
}

TEST(CriptografaTexto, ScramblesAsTheFormatSays) {
  std::string s = CriptografaTexto("E", "", "");
  // Two digits for the lead byte and two for each byte of text: none gives 2, "ABC" gives 2 + 2 *
  // 3 = 8.
  EXPECT_EQ(s.size(), 2u);
  EXPECT_EQ(CriptografaTexto("D", s, ""), "");
  std::string abc = CriptografaTexto("E", "ABC", "");
  EXPECT_EQ(abc.size(), 8u);
  EXPECT_EQ(abc.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  // Only capital "E" and "D" are actions; any other letter returns empty text.
  EXPECT_EQ(CriptografaTexto("e", "ABC", ""), "");
  EXPECT_EQ(CriptografaTexto("d", abc, ""), "");
  EXPECT_EQ(CriptografaTexto("X", "ABC", ""), "");
}

TEST(CriptografaTexto, RoundTripsWhateverTheLeadByte) {
  const std::string texto = "Chave de homologação 123 !@#$%^&*()_+{}~";
  std::set<std::string> leads;
  for (int i = 0; i < 200; ++i) {
    std::string s = CriptografaTexto("E", texto, "");
    leads.insert(s.substr(0, 2));
    EXPECT_EQ(CriptografaTexto("D", s, ""), texto);
  }
  // Shows that the lead byte really varies; the bound is far below what 200 calls should give, so
  // chance does not upset it.
  EXPECT_GT(leads.size(), 50u);
  std::string lower = CriptografaTexto("E", texto, "extra");
  // Reading must accept hexadecimal digits in lower case too.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(CriptografaTexto("D", lower, "extra"), texto);
  EXPECT_EQ(CriptografaTexto("D", lower + "7", "extra"), texto);  // a lone digit is ignored
}

TEST(CriptografaTexto, KeyComesFromTheSettingWithTheShippedDefault) {
  // A known scrambled text under the shipped key: lead byte 0x10, then "A" and "B".
  // b1 = ((0x10 + 'A') mod 255) xor 'N' = 0x51 xor 0x4E = 0x1F; b2 = ((0x1F + 'B') mod 255) xor '0'.
  const std::string known = "101F51";
  // The second byte is 0x61 xor 0x30 = 0x51. Reading goes backwards: 0x1F xor 0x4E = 0x51, less
  // the lead 0x10 gives 0x41, "A".
  EXPECT_EQ(CriptografaTexto("D", known, ""), "AB");
  setenv("NORVA_CHAVE_CRIPTOGRAFIA", "outra-chave", 1);
  // The new key applies at once, so the setting has to be read on each call and not kept from the
  // first.
  EXPECT_NE(CriptografaTexto("D", known, ""), "AB");
  std::string other = CriptografaTexto("E", "xyz", "");
  EXPECT_EQ(CriptografaTexto("D", other, ""), "xyz");
  // The environment belongs to the whole process; left set, it would change the key for the tests
  // that follow.
  unsetenv("NORVA_CHAVE_CRIPTOGRAFIA");
  EXPECT_NE(CriptografaTexto("D", other, ""), "xyz");
}

// Byte by byte: characters above code 255 come back; a text scrambled a code a character (up to
// 255) still reads. By hand, lead byte 0x10, key "N0...": "ç" as the code 0xE7 gives
// ((0x10 + 0xE7) mod 255) xor 0x4E = 0xB9; as its bytes C3 A7, 0xD3 xor 0x4E = 0x9D, then
// ((0x9D + 0xA7) mod 255) xor 0x30 = 0x75.
TEST(CriptografaTexto, TextoForaDoLatin1VoltaInteiro) {
  const std::string texto = "Multa de 2 € – “após” o vencimento";
  // Repeated because each call may draw another lead byte.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(CriptografaTexto("D", CriptografaTexto("E", texto, ""), ""), texto);
  EXPECT_EQ(CriptografaTexto("E", "€", "").size(), 2u + 2 * 3);
  // 0xB9 xor 0x4E = 0xF7, less 0x10 gives 0xE7. That byte alone is not valid UTF-8, so it is taken
  // as a character code.
  EXPECT_EQ(CriptografaTexto("D", "10B9", ""), "ç");
  EXPECT_EQ(CriptografaTexto("D", "109D75", ""), "ç");
}

TEST(CriptografaTexto, DamagedTextRaisesTheConversionError) {
  // Unlike a lone digit at the end, a full pair that is not hexadecimal is an error.
  EXPECT_THROW(CriptografaTexto("D", "10ZZ", ""), EConvertError);
}
