// The cargo-insurance endorsement from the manager's CT-e tab, against the insurer's stand-in on
// loopback: an endorsement mirrored into every manifest that carries the CT-e (once, however often
// it is endorsed), an error reply, the cancellation of the endorsement after the CT-e is cancelled,
// the pending pass by the insurer's days, and the button refused without the Manager.
#include <httplib.h>

#include <cstdlib>
#include <regex>
#include <thread>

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

// Each endorsement of the CT-e goes into the first manifest insurance row still without it; its
// cancellation stores the insurer's protocol of the cancellation and takes out the first manifest
// row of that number.
TEST_F(CTeAverbacao, EndorsedIntoOneManifestAPassThenCancelled) {
  std::string out = Averba({9901});
  const std::string numero = Seguro(9901, "NUMERO_AVERBACAO");
  ASSERT_FALSE(numero.empty()) << out;
  EXPECT_TRUE(Tem(out, "clGreen+bold: Averbação Seguro. CTe 9901 Averbado com Sucesso! Protocolo Averbação: " + numero))
      << out;
  EXPECT_EQ(Seguro(9901, "SITUACAO_AVERBACAO || '/' || ORIGEM_AVERBACAO || '/' || USUARIO_AVERBACAO || '/' || "
                         "SIGN(NVL(LENGTH(TO_CHAR(DATA_AVERBACAO)), 0)) || '/' || SIGN(INSTR(XML_RETORNO_AVERBACAO, '<AVERBADO>'))"),
            "A/A/NORVA/1/1");
  EXPECT_EQ(Manifestos(numero), "1/1") << "the first manifest insurance row found";
  // endorsed again: the insurer answers "001" with the first protocol; the next manifest gets it
  out = Averba({9901});
  EXPECT_TRUE(Tem(out, "Averbação Seguro. CTe 9901 Averbado com Sucesso! Protocolo Averbação: " + numero)) << out;
  EXPECT_EQ(Manifestos(numero), "2/2");
  out = Averba({9901});
  EXPECT_EQ(Manifestos(numero), "2/2") << "never twice in one manifest";
  EXPECT_FALSE(Tem(out, "demo-averba-senha"));

  // the CT-e is cancelled: its cancellation event cancels the endorsement under a protocol of its own
  Exec("UPDATE NORVA_FIS.CTE SET SITUACAO = 'C', XML_CANCELAMENTO = '<procEventoCTe><eventoCTe><infEvento><tpEvento>"
       "110111</tpEvento><chCTe>' || CHAVE_ACESSO || '</chCTe></infEvento></eventoCTe></procEventoCTe>' WHERE ID_CTE = 9901");
  out = Averba({9901});
  EXPECT_TRUE(Tem(out, "clGreen+bold: Averbação Seguro. CTe 9901 Cancelamento Averbação com Sucesso! Protocolo Averbação: "))
      << out;
  const std::string cancelamento = Seguro(9901, "NUMERO_AVERBACAO");
  EXPECT_NE(cancelamento, numero);
  EXPECT_TRUE(Tem(out, "Protocolo Averbação: " + cancelamento)) << out;
  EXPECT_EQ(Seguro(9901, "SITUACAO_AVERBACAO || '/' || USUARIO_CANCELAMENTO || '/' || "
                         "SIGN(INSTR(XML_RETORNO_CANCELAMENTO, '<AVERBADO>'))"),
            "C/NORVA/1");
  EXPECT_EQ(Manifestos(numero), "2/2") << "no manifest row carries the cancellation's protocol";

  // a cancellation answered with the endorsement's own number takes out the first row of it
  CriaTela();
  TXMLAverbacao r;
  r.tipoRetorno = trAverbado;
  r.ProtocoloAverbacao = numero;
  r.XML = "<Averbacao><AVERBADO/></Averbacao>";
  tela->CTe->gravarRetornoAverbacao(r, true, 9901);
  EXPECT_EQ(Manifestos(numero), "1/1");
  EXPECT_EQ(Seguro(9901, "NUMERO_AVERBACAO"), numero);
}

// An insurer on loopback that answers AVERBADO without the endorsement number: the insurer's own
// answer with its number taken out (emptied, or the whole PROTOCOLO block).
class SeguradoraSemNumero {
 public:
  SeguradoraSemNumero(int porta, bool semBloco) {
    server_.Post(".*", [porta, semBloco](const httplib::Request& req, httplib::Response& res) {
      httplib::Client seguradora("127.0.0.1", porta);
      const auto r = seguradora.Post(req.path, {{"SOAPAction", req.get_header_value("SOAPAction")}}, req.body,
                                     req.get_header_value("Content-Type"));
      if (!r) {
        res.status = 502;
        return;
      }
      const std::regex numero(semBloco ? "&lt;PROTOCOLO&gt;.*&lt;/PROTOCOLO&gt;"
                                       : "&lt;PROTOCOLONUMERO&gt;[0-9]*&lt;/PROTOCOLONUMERO&gt;");
      res.status = r->status;
      res.set_content(std::regex_replace(r->body, numero, semBloco ? "" : "&lt;PROTOCOLONUMERO&gt; &lt;/PROTOCOLONUMERO&gt;"),
                      r->get_header_value("Content-Type"));
    });
    porta_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~SeguradoraSemNumero() {
    server_.stop();
    thread_.join();
  }
  std::string Endereco() const { return "http://127.0.0.1:" + std::to_string(porta_) + "/index.soap"; }

 private:
  httplib::Server server_;
  std::thread thread_;
  int porta_ = 0;
};

// AVERBADO without its number is no endorsement: the CT-e stays pending with a red line, nothing
// reaches the manifests, and the next pass (the insurer answering whole) endorses it.
TEST_F(CTeAverbacao, AnEndorsementWithoutItsNumberIsTriedAgain) {
  for (bool semBloco : {false, true}) {
    SCOPED_TRACE(semBloco ? "no PROTOCOLO" : "empty PROTOCOLONUMERO");
    TearDown();
    SetUp();
    SeguradoraSemNumero falha(seguradora->port(), semBloco);
    setenv("NORVA_AVERBACAO_URL", falha.Endereco().c_str(), 1);
    std::string out = Averba({9901});
    EXPECT_TRUE(Tem(out, "clRed+bold: Averbação Seguro. CTe 9901. Erro:  | A seguradora respondeu AVERBADO sem o "
                         "número da averbação (PROTOCOLO/PROTOCOLONUMERO)."))
        << out;
    EXPECT_FALSE(Tem(out, "Averbado com Sucesso")) << out;
    EXPECT_EQ(Seguro(9901, "SITUACAO_AVERBACAO || '/' || NVL(NUMERO_AVERBACAO, '-')"), "P/-");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_FIS.MDFE_SEGURO_AVERBACAO C, NORVA_FIS.MDFE_DOCUMENTO T, "
                     "NORVA_FIS.MDFE_SEGURO S WHERE T.ID_CTE = 9901 AND S.ID_MDFE = T.ID_MDFE AND "
                     "C.ID_MDFE_SEGURO = S.ID_MDFE_SEGURO AND C.NUMERO_AVERBACAO IS NULL"),
              "0");
    setenv("NORVA_AVERBACAO_URL", (seguradora->base_url() + "/index.soap").c_str(), 1);
    out = Averba({9901});
    const std::string numero = Seguro(9901, "NUMERO_AVERBACAO");
    ASSERT_FALSE(numero.empty()) << out;
    EXPECT_TRUE(Tem(out, "Averbado com Sucesso! Protocolo Averbação: " + numero)) << out;
    EXPECT_EQ(Seguro(9901, "SITUACAO_AVERBACAO"), "A");
  }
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
