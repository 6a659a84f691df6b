// Values that would make a wrong or ambiguous code are refused instead.
#include <gtest/gtest.h>

#include <functional>

#include "SlipFixture.h"
#include "rtl/DateUtils.h"

namespace {

// Spoils one thing at a time in a title from NovoTitulo and expects an Exception in place of a
// code. Where the wording matters to the user, Mensagem gives the text to compare in full. Several
// tests also take the nearest acceptable value, so that a limit drawn too tightly fails as well.
class FalhasTest : public SlipTest {};

TEST_F(FalhasTest, ValorAcimaDoCampoDeDezDigitos) {
  auto t = NovoTitulo("341");
  // The raw value counts ten-thousandths and lies below 100 million, so the limit has to be
  // applied after rounding to cents.
  t->ValorDocumento = Currency::FromRaw(999999999999LL);  // 99.999.999,9999 rounds to 100.000.000,00
  EXPECT_EQ(Mensagem([&] { t->CodigoBarra(); }),
            "O valor do documento 100.000.000,00 não cabe no código de barras (de 0,00 a 99.999.999,99)");
  t->ValorDocumento = StrToCurr("100000000");
  EXPECT_THROW(t->CodigoBarra(), Exception);
  t->ValorDocumento = StrToCurr("-1");
  EXPECT_THROW(t->CodigoBarra(), Exception);
  t->ValorDocumento = StrToCurr("99999999,99");
  auto cb = t->CodigoBarra();
  EXPECT_EQ(cb->Codigo().size(), 44u);
  // The value starts after bank (3), currency (1), general digit (1) and factor (4), hence offset
  // 9.
  EXPECT_EQ(cb->Codigo().substr(9, 10), "9999999999");
}

TEST_F(FalhasTest, VencimentoNaoInformado) {
  auto t = NovoTitulo("001");
  // A zero date means not informed.
  t->DataVencimento = 0;
  EXPECT_EQ(Mensagem([&] { t->CodigoBarra(); }),
            "A data de vencimento não foi informada: o título não tem fator de vencimento");
}

TEST_F(FalhasTest, NumeroMaiorQueOCampoRecusado) {
  auto t = NovoTitulo("341");
  t->NossoNumero = "123456789";  // nine digits in a field of eight
  EXPECT_EQ(Mensagem([&] { t->CodigoBarra(); }),
            "NossoNumero \"123456789\" tem mais de 8 posições: não cabe no seu campo do código de barras");
  // The width rule also holds when the digit is asked for without a bar code.
  EXPECT_THROW(t->CalcularDigitoNossoNumero(), Exception);
  // Leading zeros beyond the width do not change the number.
  t->NossoNumero = "0012345678";
  auto a = t->CodigoBarra();
  t->NossoNumero = "12345678";
  EXPECT_EQ(t->CodigoBarra()->Codigo(), a->Codigo());
  // Accounts too.
  t->Cedente.ContaBancaria.NumeroConta = "123456";
  EXPECT_THROW(t->CodigoBarra(), Exception);
  auto b = NovoTitulo("237");
  b->Cedente.ContaBancaria.NumeroConta = "12345678";
  EXPECT_THROW(b->CodigoBarra(), Exception);
  // The display boxes keep the plain cut of the written layout.
  auto c = NovoTitulo("237");
  c->NossoNumero = "12345678901";
  c->Cedente.ContaBancaria.NossoNumeroRegraPadrao = 1;
  std::string ag, nn, cart, esp, uso;
  FormatarBoleto(*c, ag, nn, cart, esp, uso);
  // Here the number is cut, not refused: 12345678901 keeps its last seven digits, 5678901.
  EXPECT_EQ(nn.substr(0, 17), "009/1234/5678901-");
}

TEST_F(FalhasTest, Banco237Com422UsaOAnoDoDocumento) {
  auto t = NovoTitulo("237");
  t->Cedente.ContaBancaria.BancoCorrespondente = "422";
  t->NossoNumero = "22";
  t->DataDocumento = EncodeDate(2024, 12, 31);
  // The clock stands one minute before the new year and is later moved past it. Code, digit and
  // boxes must stay equal, because the year comes from DataDocumento and not from the current
  // date.
  rtl::SetLocalClock(EncodeDateTime(2024, 12, 31, 23, 59, 0, 0));
  std::string codigo = t->CodigoBarra()->Codigo();
  std::string digito = t->CalcularDigitoNossoNumero();
  std::string ag, nn, cart, esp, uso;
  FormatarBoleto(*t, ag, nn, cart, esp, uso);
  rtl::SetLocalClock(EncodeDate(2025, 1, 1));
  EXPECT_EQ(t->CodigoBarra()->Codigo(), codigo);
  EXPECT_EQ(t->CalcularDigitoNossoNumero(), digito);
  std::string nn2;
  FormatarBoleto(*t, ag, nn2, cart, esp, uso);
  EXPECT_EQ(nn2, nn);
  EXPECT_EQ(nn.substr(0, 5), "09/24");
  EXPECT_EQ(uso, "CIP130");
  // The free field starts at offset 19, so the year sits in its seventh and eighth positions.
  EXPECT_EQ(codigo.substr(25, 2), "24");
  // Without a document date there is no year to write, so the code is refused.
  t->DataDocumento = 0;
  EXPECT_THROW(t->CodigoBarra(), Exception);
}

TEST_F(FalhasTest, CampoLivreForaDe25Recusado) {
  // 399 with correspondent 637 takes the account digit as stored: three characters make 26.
  auto t = NovoTitulo("399");
  t->Cedente.ContaBancaria.BancoCorrespondente = "637";
  t->Cedente.ContaBancaria.DigitoConta = "123";
  t->NossoNumero = "1";
  EXPECT_THROW(t->CodigoBarra(), Exception);
}

}  // namespace
