// The cargo-insurance endorsement from the manager's CT-e tab, against the insurer's stand-in on
// loopback: an endorsement mirrored into every manifest that carries the CT-e (once, however often
// it is endorsed), an error reply, the cancellation of the endorsement after the CT-e is cancelled,
// the pending pass by the insurer's days, and the button refused without the Manager.
#include <cstdlib>

#include "EdocFixture.h"
#include "edoc/U_eDoc_CTe.h"
#include "integrations/insurance/U_AverbacaoSeguro.h"
#include "peers/insurer/InsurerServer.h"

namespace {

class CTeAverbacao : public EdocTest {
 protected:
  void SetUp() override {
    EdocTest::SetUp();
    U_AverbacaoSeguroATM::Initialization();  // as the module's load does
    insurer::Options o;
    o.contas = {{"serraazul.averba", "demo-averba-senha", "00112233", false}};
    seguradora = insurer::make_server(o);
    seguradora->start();
    setenv("NORVA_AVERBACAO_URL", (seguradora->base_url() + "/index.soap").c_str(), 1);
    // CT-e 9901 is carried by manifests 1 and 2, each with its insurance row
    for (int mdfe : {1, 2})
      Exec("INSERT INTO NORVA_FIS.MDFE_DOCUMENTO (ID_MDFE_DOCUMENTO, ID_MDFE, MODELO_TIPO, ID_CTE) VALUES (" +
           std::to_string(99000 + mdfe) + ", " + std::to_string(mdfe) + ", 1, 9901)");
  }
  void TearDown() override {
    unsetenv("NORVA_AVERBACAO_URL");
    seguradora.reset();
    EdocTest::TearDown();
  }
  // The manager on the CT-e `ids`, every one ticked, the button pressed; the progress log printed.
  std::string Averba(std::initializer_list<int> ids, bool semControle = false) {
    transcript.str("");
    EntregaCTe(ids);
    F_eDoc = TCustomForm::Create<TF_eDoc>(Application);
    tela = F_eDoc;
    user->QueueAction([this] { tela->gerenciarCTe(); }, "gerenciarCTe");
    user->QueueAction([this, semControle] { tela->FSemControle = semControle; }, "control");
    user->QueueScript("click F_eDoc.b_SelecionarTodos\nclick F_eDoc.btnAverbarSeguroManual\nlines F_eDoc.RichProgresso\n");
    user->Queue("close F_eDoc");
    user->Run();
    return transcript.str();
  }
  std::string Seguro(int id, const std::string& expressao) {
    return Scalar("SELECT " + expressao + " FROM NORVA_FIS.CTE_SEGURO WHERE ID_CTE = " + std::to_string(id));
  }
  std::string Manifestos(const std::string& numero) {
    return Scalar("SELECT COUNT(*) || '/' || COUNT(DISTINCT S.ID_MDFE) FROM NORVA_FIS.MDFE_SEGURO_AVERBACAO C, "
                  "NORVA_FIS.MDFE_SEGURO S WHERE S.ID_MDFE_SEGURO = C.ID_MDFE_SEGURO AND C.NUMERO_AVERBACAO = '" +
                  numero + "'");
  }
  static bool Tem(const std::string& texto, const std::string& parte) { return texto.find(parte) != std::string::npos; }
  std::unique_ptr<standin::Server> seguradora;
};

}  // namespace

TEST_F(CTeAverbacao, EndorsedIntoEveryManifestOnceThenCancelledKeepingTheNumber) {
  std::string out = Averba({9901});
  const std::string numero = Seguro(9901, "NUMERO_AVERBACAO");
  ASSERT_FALSE(numero.empty()) << out;
  EXPECT_TRUE(Tem(out, "clGreen+bold: Averbação Seguro. CTe 9901 Averbado com Sucesso! Protocolo Averbação: " + numero))
      << out;
  EXPECT_EQ(Seguro(9901, "SITUACAO_AVERBACAO || '/' || ORIGEM_AVERBACAO || '/' || USUARIO_AVERBACAO || '/' || "
                         "SIGN(NVL(LENGTH(TO_CHAR(DATA_AVERBACAO)), 0)) || '/' || SIGN(INSTR(XML_RETORNO_AVERBACAO, '<AVERBADO>'))"),
            "A/A/NORVA/1/1");
  EXPECT_EQ(Manifestos(numero), "2/2") << "one row in each manifest that carries the CT-e";
  // endorsed again: the insurer answers "001" with the first protocol; nothing more is stored
  out = Averba({9901});
  EXPECT_TRUE(Tem(out, "Averbação Seguro. CTe 9901 Averbado com Sucesso! Protocolo Averbação: " + numero)) << out;
  EXPECT_EQ(Manifestos(numero), "2/2");
  EXPECT_FALSE(Tem(out, "demo-averba-senha"));

  // the CT-e is cancelled: its cancellation event cancels the endorsement, the number stays
  Exec("UPDATE NORVA_FIS.CTE SET SITUACAO = 'C', XML_CANCELAMENTO = '<procEventoCTe><eventoCTe><infEvento><tpEvento>"
       "110111</tpEvento><chCTe>' || CHAVE_ACESSO || '</chCTe></infEvento></eventoCTe></procEventoCTe>' WHERE ID_CTE = 9901");
  out = Averba({9901});
  EXPECT_TRUE(Tem(out, "clGreen+bold: Averbação Seguro. CTe 9901 Cancelamento Averbação com Sucesso! Protocolo Averbação: "))
      << out;
  EXPECT_EQ(Seguro(9901, "SITUACAO_AVERBACAO || '/' || NUMERO_AVERBACAO || '/' || USUARIO_CANCELAMENTO || '/' || "
                         "SIGN(INSTR(XML_RETORNO_CANCELAMENTO, '<AVERBADO>'))"),
            "C/" + numero + "/NORVA/1");
  EXPECT_EQ(Manifestos(numero), "0/0") << "the manifests' rows of the endorsement number are gone";
}

TEST_F(CTeAverbacao, AnErrorReplyLeavesItPendingAndOthersLeaveNoTrace) {
  Exec("UPDATE NORVA_FIS.SEGURADORA SET SENHA_WEB_SERVICE = 'senha-velha' WHERE ID_SEGURADORA = 9");
  const std::string out = Averba({9901, 9903});
  EXPECT_TRUE(Tem(out, "clRed+bold: Averbação Seguro. CTe 9901. Erro: 900 | Usuário ou senha inválidos.")) << out;
  EXPECT_EQ(Seguro(9901, "SITUACAO_AVERBACAO || '/' || NVL(NUMERO_AVERBACAO, '-')"), "P/-");
  EXPECT_FALSE(Tem(out, "CTe 9903")) << "its insurer does not use the web service";
  EXPECT_EQ(Seguro(9903, "NVL(SITUACAO_AVERBACAO, '-')"), "-");
  EXPECT_FALSE(Tem(out, "senha-velha"));
}

// The pending pass takes the cancelled CT-e 9902 (40 days old; its insurer resends pending
// cancellations of the last 60 days), once in a pass even when its cancellation just failed in the same pass, and the
// user's selection comes back as it was.
TEST_F(CTeAverbacao, ThePendingPassByTheInsurersDaysKeepsTheUsersSelection) {
  Exec("UPDATE NORVA_FIS.SEGURADORA SET NUMERO_DIA_ENVIO = 60 WHERE ID_SEGURADORA = 9");
  std::string out = Averba({9903});
  EXPECT_TRUE(Tem(out, "Averbação Seguro. CTe 9902. Erro: 003")) << out;
  EXPECT_EQ(seguradora->requests().size(), 1u);
  EXPECT_EQ(Scalar("SELECT LISTAGG(NUMERO, ',') WITHIN GROUP (ORDER BY NUMERO) FROM NORVA.CLAUSULA_IN WHERE CHAVE = 1"),
            "9903");
  out = Averba({9902, 9903});
  EXPECT_EQ(seguradora->requests().size(), 2u) << "9902 once in the pass: " << out;
  EXPECT_EQ(Scalar("SELECT LISTAGG(NUMERO, ',') WITHIN GROUP (ORDER BY NUMERO) FROM NORVA.CLAUSULA_IN WHERE CHAVE = 1"),
            "9902,9903");
  // beyond the insurer's days it is no longer sent
  Exec("UPDATE NORVA_FIS.SEGURADORA SET NUMERO_DIA_ENVIO = 39 WHERE ID_SEGURADORA = 9");
  out = Averba({9903});
  EXPECT_EQ(seguradora->requests().size(), 2u) << out;
}

TEST_F(CTeAverbacao, TheButtonIsRefusedWithoutTheManager) {
  const std::string out = Averba({9901}, true);
  EXPECT_TRUE(Tem(out, "MESSAGE warning Aviso: Atenção! \"Não poder ser efetuada a Averbação do Documento Fiscal\"! "
                       "Processo sem Controle."))
      << out;
  EXPECT_TRUE(seguradora->requests().empty());
}

// An insurer's date that is no date: the server's time is stored, with the reply and the number.
TEST_F(CTeAverbacao, ADateThatIsNoDateStoresTheServersTime) {
  CriaTela();
  TXMLAverbacao r;
  r.tipoRetorno = trAverbado;
  r.DataAverbacao = "31/02/2026";
  r.HoraAverbacao = "25:00:00";
  r.ProtocoloAverbacao = "0660999";
  r.XML = "<Averbacao><AVERBADO/></Averbacao>";
  tela->CTe->gravarRetornoAverbacao(r, false, 9901);
  EXPECT_EQ(Seguro(9901, "SITUACAO_AVERBACAO || '/' || NUMERO_AVERBACAO || '/' || XML_RETORNO_AVERBACAO || '/' || "
                         "TO_CHAR(DATA_AVERBACAO, 'YYYYMMDD')"),
            "A/0660999/<Averbacao><AVERBADO/></Averbacao>/" + Scalar("SELECT TO_CHAR(SYSDATE, 'YYYYMMDD') FROM DUAL"));
}
