// Check digits, due factors and fixed-width texts.
#include <gtest/gtest.h>

#include "SlipFixture.h"

namespace {

// The factor counts days from 1997-10-07, which itself gives 0, and comes back unpadded. After
// 9999 it goes on at 1000, not 0, so 2000-07-03, 2025-02-22 and 2049-10-14 share one factor.
TEST(FatorVencimento, DatasDaNorma) {
  struct Caso {
    Word a, m, d;
    const char* fator;
  } casos[] = {
      {2000, 7, 3, "1000"}, {2025, 2, 21, "9999"}, {2025, 2, 22, "1000"}, {2025, 2, 23, "1001"},
      {2049, 10, 13, "9999"}, {2049, 10, 14, "1000"}, {1997, 10, 7, "0"}, {2000, 7, 2, "999"},
  };
  for (const Caso& c : casos) EXPECT_EQ(CalcularFatorVencimento(EncodeDate(c.a, c.m, c.d)), c.fator) << c.a << "-" << c.m << "-" << c.d;
  // The time of day is dropped.
  EXPECT_EQ(CalcularFatorVencimento(EncodeDate(2025, 2, 21) + 0.99), "9999");
}

// 1997-10-06 is one day before factor 0 and so pins the lower limit; a zero date must raise too
// instead of yielding a factor.
TEST(FatorVencimento, DataNaoInformadaOuAnteriorABaseRecusada) {
  EXPECT_THROW(CalcularFatorVencimento(0), Exception);
  EXPECT_THROW(CalcularFatorVencimento(EncodeDate(1997, 10, 6)), Exception);
}

TEST(Modulos, ExemplosDasRegras) {
  // Weights 2, 1, 2 from the right: 6 + 2 + 2 = 10, which gives 0 and not 10. For 5, the product
  // 10 counts as 1 + 0, and 10 - 1 = 9.
  EXPECT_EQ(Modulo10("123"), "0");
  EXPECT_EQ(Modulo10("5"), "9");
  EXPECT_EQ(Modulo10(""), "0");
  // The bank-code digits.
  EXPECT_EQ(Modulo11("001", 9, false), "9");
  // 7*2 + 3*3 + 2*4 = 31, remainder 9, and 11 - 9 = 2.
  EXPECT_EQ(Modulo11("237", 9, false), "2");
  EXPECT_EQ(Modulo11("341", 9, false), "7");
  EXPECT_EQ(Modulo11("748", 9, false), "0");  // remainder 1
  EXPECT_EQ(Modulo11("748", 9, true), "1");
  EXPECT_EQ(Modulo11Base9("237"), "2");
  // 2*5 + 3*2 = 16, remainder 5: with the bare remainder two digits are possible.
  EXPECT_EQ(Modulo11("25", 9, true), "5");
  EXPECT_EQ(Modulo11("5", 9, true), "10");
  // Weights restart after the base: 1*2 + 1*3 + 1*2 with base 3.
  EXPECT_EQ(Modulo11("111", 3, true), "7");
  // Alternative: a sum that is a multiple of 11 gives 1, remainder 1 gives 0.
  EXPECT_EQ(Modulo11Alternativo("0", 9, false), "1");
  EXPECT_EQ(Modulo11Alternativo("748", 9, false), "0");
  EXPECT_EQ(Modulo11Alternativo("237", 9, false), "2");
  EXPECT_EQ(Modulo11Alternativo("748", 9, true), "1");
  // Weights 0, 1, 9, 7 from the left: 1*0 + 1*1 + 1*9 + 1*7 = 17; 0*0 + 1*1 + 2*9 + 3*7 = 40.
  EXPECT_EQ(Modulo10Pesos("1111"), "7");
  EXPECT_EQ(Modulo10Pesos("0123"), "0");
}

TEST(Modulos, CaracterNaoNumericoFalhaNaConversao) {
  EXPECT_THROW(Modulo10("12a"), EConvertError);
  EXPECT_THROW(Modulo11("1 2", 9, false), EConvertError);
  EXPECT_THROW(Modulo11Alternativo("P", 9, false), EConvertError);
  // All 22 characters are digits, so here it is the length that is refused, under the broader
  // exception type.
  EXPECT_THROW(Modulo10Pesos("1234567890123456789012"), Exception);
}

// Accents count as one character and are stripped, letters become capitals, and outer blanks go
// before padding. A text that is too long keeps its start when left-aligned and its end when
// right-aligned. The fill is cleaned like the text: '*' pads as a blank and 'x' as 'X'.
TEST(FormatarCampo, LarguraEmCaracteres) {
  struct Caso {
    const char* texto;
    int tamanho;
    bool esquerda;
    char fill;
    const char* esperado;
  } casos[] = {
      {"ação", 6, true, '0', "ACAO00"},
      {"12", 5, false, '*', "   12"},
      {"123456", 4, false, '0', "3456"},
      {"123456", 4, true, '0', "1234"},
      {"  José da Conceição  ", 20, true, ' ', "JOSE DA CONCEICAO   "},
      {"Ñandú", 7, false, '0', "00NANDU"},
      {"São Paulo?", 10, true, ' ', "SAO PAULO "},
      {"€uro", 5, false, 'x', "X URO"},
      {"1", 3, false, '0', "001"},
      {"", 3, false, '0', "000"},
      {"abc", 0, false, '0', ""},
      {"{a}[b]", 6, true, ' ', "{A}[B]"},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(FormatarCampo(c.texto, c.tamanho, c.esquerda, c.fill), c.esperado) << c.texto;
}

TEST(FormatarComMascara, CpfCnpjCep) {
  EXPECT_EQ(FormatarComMascara("999.999.999-99;0;_", "12345678909"), "123.456.789-09");
  EXPECT_EQ(FormatarComMascara("99.999.999/9999-99;0;_", "11222333000181"), "11.222.333/0001-81");
  EXPECT_EQ(FormatarComMascara("99999-999;0;_", "01310100"), "01310-100");
  EXPECT_EQ(FormatarComMascara("!##\\.###\\.###\\/####\\-##;0; ", "11222333000181"), "11.222.333/0001-81");
  EXPECT_EQ(FormatarComMascara("#####\\-###;0; ", "01310100"), "01310-100");
  // Shorter texts: the first positions, or the last ones after '!'.
  EXPECT_EQ(FormatarComMascara("99999-999;0;_", "0131"), "0131_-___");
  // Six digits for eight positions: the two missing ones become blanks on the left, taken from the
  // last part of the mask.
  EXPECT_EQ(FormatarComMascara("!99999-999;0; ", "131010"), "  131-010");
}

TEST(RemoverZerosEsquerda, Exemplos) {
  EXPECT_EQ(RemoverZerosEsquerda("000123"), "123");
  EXPECT_EQ(RemoverZerosEsquerda("0000"), "");
  EXPECT_EQ(RemoverZerosEsquerda("00-5"), "-5");
  // More than zeros is dropped: the blank, the dot and the letter before the 7 go too, while a
  // minus sign, as above, ends the removal.
  EXPECT_EQ(RemoverZerosEsquerda(" 0.a07x"), "7x");
  EXPECT_EQ(RemoverZerosEsquerda(""), "");
}

}  // namespace
