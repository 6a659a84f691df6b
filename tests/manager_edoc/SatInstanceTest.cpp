// The Manager beside a SAT device: one CF-e per sale, and the request rules the SAT client's
// failures are shown with (an answer as given, an answer lost after the device acted).
#include "EdocTestSupport.h"
#include "peers/manager_edoc/Text.h"

namespace edoc_test {
namespace {

std::string Cupom(const std::string& id) {
  return join_lines({"Formato=tx2", "IdIntegracao=" + id, "INCLUIR", "CNPJ_C02=" + std::string(kCnpj),
                     "INCLUIRITEM", "nItem_H02=1", "SALVARITEM", "SALVAR"});
}

struct SatPeer : ::testing::Test {
  Options sat() {
    Options o;
    o.sat = true;
    o.delimiter = ";";
    return o;
  }
  Peer peer{sat(), account(";")};
  Client& c = *peer.client;
};

TEST_F(SatPeer, UmaVendaUmCFe) {
  const std::string primeiro = c.post("/ManagerAPIWeb/nfce/envia", form_encode(Cupom("81")));
  ASSERT_EQ(text::split(primeiro, ";").at(2), "06000") << primeiro;
  const std::string chave = text::split(primeiro, ";").at(1);
  const std::string segundo = c.post("/ManagerAPIWeb/nfce/envia", form_encode(Cupom("81")));
  EXPECT_EQ(segundo, "EXCEPTION;EspdManCFeJaAutorizadoException;O CF-e da integração 81 já foi autorizado pelo SAT "
                     "com a chave " + chave);
  // another sale is another CF-e
  EXPECT_EQ(text::split(c.post("/ManagerAPIWeb/nfce/envia", form_encode(Cupom("82"))), ";").at(2), "06000");
  // the text must name its format and its integration id
  EXPECT_EQ(c.post("/ManagerAPIWeb/nfce/envia", form_encode("IdIntegracao=83\r\nINCLUIR\r\nSALVAR\r\n")).rfind("EXCEPTION;", 0),
            0u);
  EXPECT_EQ(c.post("/ManagerAPIWeb/nfce/envia", form_encode("Formato=tx2\r\nINCLUIR\r\nSALVAR\r\n")).rfind("EXCEPTION;", 0),
            0u);
  // a cancelled key is not cancelled twice, an unknown one not at all
  EXPECT_EQ(text::split(c.post("/ManagerAPIWeb/nfce/cancela", form_encode("chavenota=" + chave)), ";").at(1), "07000");
  EXPECT_EQ(text::split(c.post("/ManagerAPIWeb/nfce/cancela", form_encode("chavenota=" + chave)), ";").at(1), "218");
  EXPECT_EQ(c.post("/ManagerAPIWeb/nfce/cancela", form_encode("chavenota=35261212345678000195590000000010000990000990"))
                .rfind("EXCEPTION;", 0),
            0u);
}

TEST_F(SatPeer, RespostaComoDadaERespostaPerdida) {
  Scenario raw;
  raw.action = Action::Raw;
  raw.operacao = "envia";
  raw.text = "";
  peer.server->add_scenario(raw);
  EXPECT_EQ(c.post("/ManagerAPIWeb/nfce/envia", form_encode(Cupom("91"))), "");
  // the rule is spent and the device holds nothing of it
  EXPECT_EQ(c.get("/ManagerAPIWeb/nfce/consultaoffline?consulta=sat&filtro=idintegracao=91"),
            "Nenhum registro foi encontrado");

  Scenario perdida;
  perdida.action = Action::DropAfter;
  perdida.operacao = "envia";
  peer.server->add_scenario(perdida);
  EXPECT_FALSE(c.raw_post("/ManagerAPIWeb/nfce/envia", form_encode(Cupom("92"))));
  EXPECT_EQ(text::split(c.get("/ManagerAPIWeb/nfce/consultaoffline?consulta=sat&filtro=idintegracao=92"), ";").at(2),
            "06000");
}

}  // namespace
}  // namespace edoc_test
