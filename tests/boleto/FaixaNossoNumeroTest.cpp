// The slip-number range warning at the end of a range and shortly before it, for banks that
// number per bank and per account, read off the warning form by the scripted user.
#include "BoletoFixture.h"

#include "boleto/U_MensagemNossoNumero.h"

namespace {

class FaixaTest : public BoletoTest {
 protected:
  // Runs the check and returns the warning's text ("" when none showed) with its result.
  std::pair<std::string, bool> Verifica(int banco, int conta) {
    std::string texto;
    user->QueueAction(
        [&] {
          if (F_MensagemNossoNumero) texto = F_MensagemNossoNumero->lblMensagem->Caption();
        },
        "aviso");
    user->QueueScript("click F_MensagemNossoNumero.B_Sair");
    const bool esgotada = VerificaFaixaNossoNumero(Variant(banco), Variant(conta));
    if (texto.empty()) {
      // no form took the steps
      EXPECT_TRUE(user->Pending());
      user.reset();
      user = std::make_unique<ui::ScriptedUser>(transcript);
    }
    return {texto, esgotada};
  }
};

const std::string kFim = "\rNosso-Número: \r Atual  -> ";

TEST_F(FaixaTest, AvisaNoFimDaFaixaDaConta) {
  // account 8203 of bank 104 numbers per account: 95 used of 1 .. 100, warn 10 before the end
  Exec("UPDATE NORVA_FIN.CONTA_CORRENTE SET NUMERO_BOLETO = 99 WHERE SEQUENCIAL_CONTA_CORRENTE = 8203");
  auto [texto, esgotada] = Verifica(104, 8203);
  EXPECT_EQ(texto, "A faixa de nosso-número da conta corrente 00000456-1(CAIXA SIGCB) acabou!" + kFim +
                       "100\r Limite -> 100\r\rEntre em contato com o Banco CAIXA ECONÔMICA FEDERAL, para obter uma nova faixa.");
  EXPECT_FALSE(esgotada);
  Exec("UPDATE NORVA_FIN.CONTA_CORRENTE SET NUMERO_BOLETO = 100 WHERE SEQUENCIAL_CONTA_CORRENTE = 8203");
  auto [texto2, esgotada2] = Verifica(104, 8203);
  EXPECT_NE(texto2.find(" Atual  -> 101\r Limite -> 100"), std::string::npos) << texto2;
  EXPECT_TRUE(esgotada2);
}

TEST_F(FaixaTest, AvisaAntesDoFimQuandoAContaPede) {
  Exec("UPDATE NORVA_FIN.CONTA_CORRENTE SET NUMERO_BOLETO = 90 WHERE SEQUENCIAL_CONTA_CORRENTE = 8203");
  auto [texto, esgotada] = Verifica(104, 8203);
  EXPECT_EQ(texto, "A faixa de nosso-número atual da conta corrente 00000456-1(CAIXA SIGCB) está acabando!!" + kFim +
                       "91\r Limite -> 100\r\rEntre em contato com o Banco CAIXA ECONÔMICA FEDERAL, para obter uma nova faixa.");
  EXPECT_FALSE(esgotada);
  // 89 used: 89 + 10 < 100, no warning yet
  Exec("UPDATE NORVA_FIN.CONTA_CORRENTE SET NUMERO_BOLETO = 89 WHERE SEQUENCIAL_CONTA_CORRENTE = 8203");
  EXPECT_EQ(Verifica(104, 8203).first, "");
  // without the switch, or without a count, no early warning
  Exec("UPDATE NORVA_FIN.CONTA_CORRENTE SET NUMERO_BOLETO = 90, FLAG_MENSAGEM = 0 WHERE SEQUENCIAL_CONTA_CORRENTE = 8203");
  EXPECT_EQ(Verifica(104, 8203).first, "");
  Exec("UPDATE NORVA_FIN.CONTA_CORRENTE SET FLAG_MENSAGEM = 1, QUANTIDADE_RESTA_MSG = NULL WHERE SEQUENCIAL_CONTA_CORRENTE = 8203");
  EXPECT_EQ(Verifica(104, 8203).first, "");
}

TEST_F(FaixaTest, NumeracaoPorBanco) {
  // bank 748 numbers per bank: 310 used; account 8209 ends at 99999
  Exec("UPDATE NORVA_FIN.CONTA_CORRENTE SET NOSSO_NUMERO_FIM = 311 WHERE SEQUENCIAL_CONTA_CORRENTE = 8209");
  auto [texto, esgotada] = Verifica(748, 8209);
  EXPECT_EQ(texto, "A faixa de nosso-número acabou!" + kFim +
                       "311\r Limite -> 311\r\rEntre em contato com o Banco BANCO COOPERATIVO SICREDI S.A., para obter uma nova faixa.");
  EXPECT_FALSE(esgotada);
  Exec("UPDATE NORVA_FIN.CONTA_CORRENTE SET NOSSO_NUMERO_FIM = 320, FLAG_MENSAGEM = 1, QUANTIDADE_RESTA_MSG = 10 "
       "WHERE SEQUENCIAL_CONTA_CORRENTE = 8209");
  EXPECT_EQ(Verifica(748, 8209).first.rfind("A faixa de nosso-número atual está acabando!!\r", 0), 0u);
  // no upper limit: never a warning
  Exec("UPDATE NORVA_FIN.CONTA_CORRENTE SET NOSSO_NUMERO_FIM = NULL WHERE SEQUENCIAL_CONTA_CORRENTE = 8209");
  EXPECT_EQ(Verifica(748, 8209), (std::pair<std::string, bool>{"", false}));
  EXPECT_EQ(IIfVariant(Variant("B"), Variant("B"), Variant(1), Variant(2)).AsInteger(), 1);
}

}  // namespace
