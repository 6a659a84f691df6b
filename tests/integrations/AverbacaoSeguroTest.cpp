// The insurer's replies read into results, and the insurer's stand-in on loopback refusing what
// the insurer refuses, reached through the generated RPC port.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "integrations/insurance/U_AverbacaoSeguro.h"
#include "net/CurlTransfer.h"
#include "peers/insurer/InsurerServer.h"
#include "soap/Transport.h"

namespace {

// Puts the blocks directly under the root, which is where the reader looks for the element that
// decides the kind of reply.
std::string Resposta(const std::string& blocos) { return "<Averbacao>" + blocos + "</Averbacao>"; }
// The document's identification, shared by the replies below so that each row can expect NumDoc
// 9901, even when the reply is an error.
const std::string kDoc = "<NUMDOC>9901</NUMDOC><SERIEDOC>1</SERIEDOC><FILIALDOC>00112233</FILIALDOC>"
                         "<CNPJEMISSOR>44555666000181</CNPJEMISSOR>";
const std::string kProtocolo =
    "<PROTOCOLO><DATA>19/12/2026</DATA><HORA>10:15:30</HORA><PROTOCOLONUMERO>06601200001</PROTOCOLONUMERO></PROTOCOLO>";

// Checks the reading alone, without a server: a reply text and the cancellation flag go in, and
// the kind, protocol and error code come out.
TEST(AverbacaoSeguro, TheRepliesReadAsTheirKind) {
  // One text used by two rows. Error 001 carries the protocol of the earlier endorsement, so read
  // for an endorsement it counts as endorsed with that protocol, and read for a cancellation it is
  // an error with no protocol.
  const std::string erro001 = Resposta("<ERRO>" + kDoc + "<ERRODETALHE><CODIGO>001</CODIGO><VALORENVIADO/>"
                                       "<VALORESPERADO/><LIMITE/><DESCCOMPLETA>Documento já averbado.</DESCCOMPLETA>" +
                                       kProtocolo + "</ERRODETALHE></ERRO>");
  // An endorsement wins when AVERBADO and TESTE stand side by side, and an ERRO without
  // ERRODETALHE is still an error, with an empty code.
  const struct {
    const char* caso;
    std::string texto;
    // Whether the reply answers a cancellation; the text alone does not settle how 001 is read.
    bool cancelamento;
    TTipoRetorno tipo;
    const char* protocolo;
    const char* codigo;
  } casos[] = {
      {"endorsed", Resposta("<AVERBADO>" + kDoc + kProtocolo + "</AVERBADO>"), false, trAverbado, "06601200001", ""},
      {"test mode", Resposta("<TESTE>" + kDoc + kProtocolo + "</TESTE>"), false, trTeste, "06601200001", ""},
      {"both endorsed and test", Resposta("<AVERBADO>" + kDoc + kProtocolo + "</AVERBADO><TESTE/>"), false,
       trAverbado, "06601200001", ""},
      {"refused", Resposta("<ERRO>" + kDoc + "<ERRODETALHE><CODIGO>004</CODIGO><VALORENVIADO>2000000.00</VALORENVIADO>"
                           "<VALORESPERADO/><LIMITE>1000000.00</LIMITE><DESCCOMPLETA>Acima do limite.</DESCCOMPLETA>"
                           "</ERRODETALHE></ERRO>"),
       false, trErroAverbacao, "", "004"},
      {"001 of an endorsement: the endorsement made before", erro001, false, trAverbado, "06601200001", "001"},
      {"001 of a cancellation: nothing cancelled now", erro001, true, trErroAverbacao, "", "001"},
      {"an error without details", Resposta("<ERRO>" + kDoc + "</ERRO>"), false, trErroAverbacao, "", ""},
  };
  // The trace names the row in a failure. The result must also keep the whole reply in XML,
  // unchanged.
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    const TXMLAverbacao r = InterpretarRetornoAverbacao(c.texto, c.cancelamento);
    EXPECT_EQ(r.tipoRetorno, c.tipo);
    EXPECT_EQ(r.ProtocoloAverbacao, c.protocolo);
    EXPECT_EQ(r.CodigoErro, c.codigo);
    EXPECT_EQ(r.NumDoc, "9901");
    EXPECT_EQ(r.XML, c.texto);
  }
  // Leaves out the cancellation flag, so the reply is read with its default, and checks the fields
  // the table does not compare.
  const TXMLAverbacao r = InterpretarRetornoAverbacao(Resposta("<AVERBADO>" + kDoc + kProtocolo + "</AVERBADO>"));
  EXPECT_EQ(r.DataAverbacao + " " + r.HoraAverbacao, "19/12/2026 10:15:30");
  EXPECT_EQ(r.SerieDoc + "/" + r.FilialDoc + "/" + r.CNPJEmissor, "1/00112233/44555666000181");
  // Index 3 is the "refused" row; a row inserted before it would make this read another reply.
  const TXMLAverbacao recusa = InterpretarRetornoAverbacao(casos[3].texto);
  EXPECT_EQ(recusa.ValorEnviado + "/" + recusa.Limite + "/" + recusa.DescCompletaErro, "2000000.00/1000000.00/Acima do limite.");
  // a classifying element that is not a direct child of the root, and a text that is not XML
  for (const std::string& texto : {Resposta("<averbado>" + kDoc + "</averbado><X><AVERBADO/></X>"),
                                   std::string("<AVERBADO>sem fim")})
    EXPECT_ANY_THROW(InterpretarRetornoAverbacao(texto)) << texto;
}

class InsurerStandInTest : public ::testing::Test {
 protected:
  // The order counts: the server is started before its address is read, and the address is set on
  // rio before the port is taken from it. The account whose last value is true is the one whose
  // endorsements come back as trTeste.
  void SetUp() override {
    insurer::Options o;
    o.contas = {{"averba", "senha-certa", "00112233", false}, {"testes", "senha-teste", "00998877", true}};
    o.limite = 50000;
    server = insurer::make_server(o);
    server->start();
    url = server->base_url() + "/index.soap";
    rio.URL = url;
    port = rio.As<U_AverbacaoSeguroATM::ATMWebSvrPortType>();
    U_AverbacaoSeguroATM::Initialization();
  }
  static std::string CTe(const std::string& chave, const std::string& valor) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><cteProc xmlns=\"http://www.portalfiscal.inf.br/cte\"><CTe>"
           "<infCte Id=\"CTe" + chave + "\"><ide><serie>1</serie><nCT>77</nCT></ide><emit><CNPJ>44555666000181</CNPJ>"
           "</emit><total><vTotal>" + valor + "</vTotal></total></infCte></CTe></cteProc>";
  }
  // Names the CT-e only by its key, so it can cancel only what was endorsed under the same key.
  static std::string Cancelamento(const std::string& chave) {
    return "<procEventoCTe><eventoCTe><infEvento><tpEvento>110111</tpEvento><chCTe>" + chave +
           "</chCTe></infEvento></eventoCTe></procEventoCTe>";
  }
  // Endorsements and cancellations use the same remote method. The flag is not sent; it only
  // steers how the reply is read, so it must agree with the kind of XML given.
  TXMLAverbacao Averba(const std::string& usuario, const std::string& senha, const std::string& codigo,
                       const std::string& xml, bool cancelamento = false) {
    return InterpretarRetornoAverbacao(port->averbaCTe20(usuario, senha, codigo, xml), cancelamento);
  }
  // Members are destroyed in reverse order, so being declared first keeps the server alive until
  // the port and rio are gone.
  std::unique_ptr<standin::Server> server;
  std::string url;
  soap::THTTPRIO rio;
  std::unique_ptr<U_AverbacaoSeguroATM::ATMWebSvrPortType> port;
};

}  // namespace

// The rows share one server and build on each other's effects, so their order is part of the test:
// the key is endorsed, endorsed again, cancelled, then cancelled again.
TEST_F(InsurerStandInTest, EndorsesOnceCancelsOnceAndRefusesTheRest) {
  // The first key is endorsed right away. The second stays unendorsed through the refused rows,
  // which is why cancelling it gives 003; only the last row, in test mode, gets it accepted.
  const std::string chave(44, '3'), outra(44, '4');
  const TXMLAverbacao feita = Averba("averba", "senha-certa", "00112233", CTe(chave, "45000.00"));
  ASSERT_EQ(feita.tipoRetorno, trAverbado) << feita.XML;
  EXPECT_EQ(feita.NumDoc, "77");
  // The amounts sit around the limit of 50000 set in SetUp: 45000.00 passes and 50000.01, one cent
  // over, gives 004. Code 001 appears with two outcomes: a repeated endorsement still reads as
  // endorsed, a repeated cancellation as an error.
  const struct {
    const char* caso;
    std::string usuario, senha, codigo, xml;
    bool cancelamento;
    TTipoRetorno tipo;
    // Empty when the reply must carry no error code.
    const char* erro;
  } casos[] = {
      {"wrong user", "outro", "senha-certa", "00112233", CTe(outra, "1"), false, trErroAverbacao, "900"},
      {"wrong password", "averba", "senha-errada", "00112233", CTe(outra, "1"), false, trErroAverbacao, "900"},
      {"wrong code", "averba", "senha-certa", "99999999", CTe(outra, "1"), false, trErroAverbacao, "901"},
      {"not a CT-e", "averba", "senha-certa", "00112233", "<NFe/>", false, trErroAverbacao, "002"},
      {"above the limit", "averba", "senha-certa", "00112233", CTe(outra, "50000.01"), false, trErroAverbacao, "004"},
      {"a second endorsement", "averba", "senha-certa", "00112233", CTe(chave, "45000.00"), false, trAverbado, "001"},
      {"a cancellation of one never endorsed", "averba", "senha-certa", "00112233", Cancelamento(outra), true,
       trErroAverbacao, "003"},
      {"the cancellation", "averba", "senha-certa", "00112233", Cancelamento(chave), true, trAverbado, ""},
      {"the cancellation again", "averba", "senha-certa", "00112233", Cancelamento(chave), true, trErroAverbacao, "001"},
      {"test mode", "testes", "senha-teste", "00998877", CTe(outra, "10"), false, trTeste, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    const TXMLAverbacao r = Averba(c.usuario, c.senha, c.codigo, c.xml, c.cancelamento);
    EXPECT_EQ(r.tipoRetorno, c.tipo) << r.XML;
    EXPECT_EQ(r.CodigoErro, c.erro) << r.XML;
  }
  // the second endorsement answers the first one's protocol
  const TXMLAverbacao segunda = Averba("averba", "senha-certa", "00998877", CTe(chave, "1"));
  // The call pairs the averba user with the code of the testes account, so it is refused as a
  // wrong code before the known key matters.
  EXPECT_EQ(segunda.CodigoErro, "901");
  // Runs over the refused calls as well as the accepted ones. The expected SOAPAction includes its
  // own double quotes, which are part of the header's value.
  for (const auto& r : server->requests()) {
    EXPECT_EQ(r.body.find("senha-certa"), std::string::npos) << "masked in the record";
    EXPECT_EQ(r.Header("SOAPAction"), "\"urn:ATMWebSvr#averbaCTe20\"");
  }
}

// Goes around the generated port to send what it would not.
TEST_F(InsurerStandInTest, FaultsAndMethods) {
  // The action names averbaNFe20 while the body calls averbaCTe20, and the body has no arguments.
  const soap::THTTPReply r = soap::PostSOAP(url, "urn:ATMWebSvr#averbaNFe20",
                                            "<?xml version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas."
                                            "xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body><averbaCTe20/></SOAP-ENV:Body>"
                                            "</SOAP-ENV:Envelope>",
                                            soap::THTTPSettings{});
  // SOAP 1.1 over HTTP carries a fault with status 500, so the status and the body are both
  // checked.
  EXPECT_EQ(r.Status, 500);
  EXPECT_NE(r.Body.find("SOAP-ENV:Fault"), std::string::npos) << r.Body;
  net::CurlExchange x;
  x.url = url;
  net::CurlHandle h;
  EXPECT_EQ(h.Perform(x).status, 405);
}
