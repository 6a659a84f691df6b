// The manager's slip step after a send, with the slip services of the module: a load whose
// account makes its slips here gets them made and stored after Envia.
#include "BoletoFixture.h"
#include "edoc/U_eDoc.h"
#include "db/Field.h"
#include "db/Query.h"
#include "edoc/U_eDoc_NFe.h"
#include "host/U_RotinasGlobais.h"
#include "ui/Forms.h"

namespace {

class BoletosAposEnvioTest : public BoletoTest {
 protected:
  void SetUp() override {
    BoletoTest::SetUp();
    setenv("TMPDIR", dir.c_str(), 1);
    IniciaManager();
  }
  void TearDown() override {
    unsetenv("TMPDIR");
    BoletoTest::TearDown();
  }
  std::string Boletos() {
    return Scalar("SELECT LISTAGG(SEQUENCIAL_TITULO_RECEBER || ':' || ORIGEM, ',') WITHIN GROUP (ORDER BY "
                  "SEQUENCIAL_TITULO_RECEBER) FROM NORVA_FIN.TITULO_RECEBER_BOLETO");
  }
};

// Load 801 (invoices 4001 to 4003 in typing, their titles on accounts without a remittance type):
// after the batch is authorised, the slips of its four titles are made and stored (the notice of
// an account's slip-number range ending shows on the way).
TEST_F(BoletosAposEnvioTest, OsBoletosDoRomaneioSaoGeradosDepoisDoEnvio) {
  const std::string log = EnviaRomaneio(801, {"click F_MensagemNossoNumero.B_Sair"});
  EXPECT_EQ(Scalar("SELECT LISTAGG(SITUACAO, '') WITHIN GROUP (ORDER BY ID_NOTA_FISCAL) FROM NORVA_NFE.NOTA_FISCAL "
                   "WHERE ID_NOTA_FISCAL IN (8001, 8002, 8003)"),
            "AAA");
  const size_t inicio = log.find("Iniciando geração e envio dos Boletos...");
  ASSERT_NE(inicio, std::string::npos) << log;
  EXPECT_NE(log.find("Geração dos Boletos Concluída...", inicio), std::string::npos) << log;
  EXPECT_EQ(Boletos(), "82001:A,82002:A,82003:A,82004:A") << log;
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_FIN.TITULO_RECEBER WHERE LINHA_DIGITAVEL_BOLETO IS NULL "
                   "AND SEQUENCIAL_TITULO_RECEBER BETWEEN 82001 AND 82004"),
            "0");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA.CLAUSULA_IN WHERE CHAVE IN (7, 9)"), "0");
}

// The first title's account (8201) has no homologation row and its titles no authorisation code:
// the warning names it, and no slip is made for any note of the load.
TEST_F(BoletosAposEnvioTest, UmaContaNaoHomologadaImpedeOsBoletos) {
  Exec("DELETE FROM NORVA_FIN.HOMOLOGACAO_BOLETO WHERE SEQUENCIAL_CONTA_CORRENTE = 8201");
  const std::string log = EnviaRomaneio(801);
  EXPECT_EQ(Scalar("SELECT SITUACAO FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 8001"), "A") << log;
  bool aviso = false;
  for (const std::string& m : user->Messages())
    aviso = aviso || m.find("Não está homologada a impressão de boleto para a conta 12345-6, espécie de cobrança 08201") !=
                         std::string::npos;
  EXPECT_TRUE(aviso) << transcript.str();
  EXPECT_EQ(log.find("Iniciando geração e envio dos Boletos..."), std::string::npos) << log;
  EXPECT_EQ(Boletos(), "");
}

// A company that e-mails its slips: the e-mail resend of the load's authorised notes offers the
// slips too, and on Yes they go again by e-mail, reusing the stored slips; on No nothing is made.
TEST_F(BoletosAposEnvioTest, OReenvioDeEmailOfereceOsBoletos) {
  EnviaRomaneio(801, {"click F_MensagemNossoNumero.B_Sair"});
  ASSERT_EQ(Boletos(), "82001:A,82002:A,82003:A,82004:A");
  Exec("UPDATE NORVA_FIN.PARAMETROS SET ENVIAR_EMAIL_BOLETO = 1 WHERE CODIGO_EMPRESA = 1");
  const std::string linhas = Scalar(
      "SELECT LISTAGG(LINHA_DIGITAVEL_BOLETO, ',') WITHIN GROUP (ORDER BY SEQUENCIAL_TITULO_RECEBER) "
      "FROM NORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER BETWEEN 82001 AND 82004");
  for (const char* resposta : {"No", "Yes"}) {
    SCOPED_TRACE(resposta);
    const size_t antes = user->Messages().size();
    LimpaClausulaIn(14);
    InsereClausulaIn(14, Variant(801));
    std::string log;
    user->QueueAction([] { F_eDoc->gerenciarRomaneio(); }, "gerenciarRomaneio");
    user->QueueAction(
        [] {
          TQuery* q = F_eDoc->NFe->Q_Romaneio;
          for (q->First(); !q->Eof(); q->Next()) {
            q->Edit();
            q->FieldByName("SEL")->SetAsInteger(1);
            q->Post();
          }
        },
        "every note ticked");
    user->Queue("answer No");
    user->Queue(std::string("answer ") + resposta);
    user->Queue("click F_eDoc.btnReenvia");
    user->QueueAction([&log] { log = F_eDoc->RichProgresso->Lines()->Text(); }, "log");
    user->Queue("close F_eDoc");
    RodaUsuario();
    bool perguntou = false;
    const std::vector<std::string> mensagens = user->Messages();
    for (size_t i = antes; i < mensagens.size(); ++i)
      perguntou = perguntou ||
                  mensagens[i].find("Deseja reenviar o email dos boletos das nota Fiscal eletrônica?") != std::string::npos;
    EXPECT_TRUE(perguntou) << transcript.str();
    EXPECT_EQ(log.find("Iniciando geração e envio dos Boletos...") != std::string::npos, std::string(resposta) == "Yes")
        << log;
    EXPECT_EQ(Boletos(), "82001:A,82002:A,82003:A,82004:A");
    EXPECT_EQ(Scalar("SELECT LISTAGG(LINHA_DIGITAVEL_BOLETO, ',') WITHIN GROUP (ORDER BY SEQUENCIAL_TITULO_RECEBER) "
                     "FROM NORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER BETWEEN 82001 AND 82004"),
              linhas);
  }
}

}  // namespace
