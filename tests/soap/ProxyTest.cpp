// Calls through the proxy to a SOAP stand-in on loopback: what goes on the wire, the reply read
// back, a fault, an HTTP error, and requests that get no answer.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "soap/HTTPRIO.h"
#include "LoopbackServer.h"
#include "soap/SOAPWriter.h"
#include "Units.h"

namespace {

class Proxy : public ::testing::Test {
protected:
  void SetUp() override {
    InitializeUnits();
    rio.URL = server.URL();
  }
  LoopbackSoapServer server;
  soap::THTTPRIO rio;
};

TEST_F(Proxy, RPCCallOfConsultaCep) {
  server.Answer(200, Envelope(
      "<NS1:ConsultaCepResponse xmlns:NS1=\"urn:U_SDM-ISDMCep\" "
      "xmlns:NS2=\"urn:ActionWebService\"><return xsi:type=\"NS2:CepStructArray\">"
      "<item xsi:type=\"NS2:CepStruct\"><cod_munic>3550308</cod_munic><cep>01310100</cep>"
      "<endereco>Avenida Paulista</endereco><uf>SP</uf><nome_munic>São Paulo</nome_munic>"
      "<bairro>Bela Vista</bairro></item>"
      "<item xsi:type=\"NS2:CepStruct\"><cod_munic/><cep/><endereco/><uf/><nome_munic/><bairro/>"
      "</item></return></NS1:ConsultaCepResponse>"));
  auto port = rio.As<WS_CEP::ISDMCep>();
  WS_CEP::CepStructArray ceps = port->ConsultaCep("hash", "01310100", "");
  ASSERT_EQ(ceps.size(), 2u);
  EXPECT_EQ(ceps[0]->nome_munic(), "São Paulo");
  EXPECT_EQ(ceps[1]->cep(), "");
  EXPECT_EQ(server.LastSOAPAction(), "\"urn:U_SDM-ISDMCep#ConsultaCep\"");
  EXPECT_EQ(server.LastContentType(), "text/xml; charset=utf-8");
  std::string body = server.LastBody();
  EXPECT_NE(body.find("<soap:Body><ConsultaCep xmlns=\"urn:U_SDM-ISDMCep\" "
                      "soap:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
                      "<pHashAut xmlns=\"\" xsi:type=\"xsd:string\">hash</pHashAut>"),
            std::string::npos)
      << body;
  EXPECT_NE(body.find("<pInfo xmlns=\"\" xsi:type=\"xsd:string\"/>"), std::string::npos);
}

TEST_F(Proxy, RPCInOutAndOutParameters) {
  server.Answer(200, Envelope(
      "<m:AS_ApplyUpdatesResponse xmlns:m=\"urn:U_SDM-ISDM\">"
      "<return xsi:type=\"xsd:int\">3</return>"
      "<OwnerData xsi:type=\"xsd:string\">novo</OwnerData>"
      "<ErrorCount xsi:type=\"xsd:int\">2</ErrorCount></m:AS_ApplyUpdatesResponse>"));
  auto port = rio.As<WS_MDE::ISDM>();
  Variant owner = Variant(std::string("antigo"));
  std::int32_t errors = -1;
  Variant result = port->AS_ApplyUpdates("dsp", Variant(5), 10, owner, errors);
  EXPECT_EQ(result.AsInteger(), 3);
  EXPECT_EQ(owner.AsString(), "novo");
  EXPECT_EQ(errors, 2);
  std::string body = server.LastBody();
  EXPECT_NE(body.find("<Delta xmlns=\"\" xsi:type=\"xsd:int\">5</Delta>"), std::string::npos)
      << body;
  EXPECT_NE(body.find("<OwnerData xmlns=\"\" xsi:type=\"xsd:string\">antigo</OwnerData>"),
            std::string::npos);
  EXPECT_EQ(body.find("ErrorCount"), std::string::npos);
  EXPECT_EQ(server.LastSOAPAction(), "\"urn:U_SDM-ISDM#AS_ApplyUpdates\"");
}

TEST_F(Proxy, DocumentCallOfPamCardExecute) {
  server.Answer(200, Envelope(
      "<ns2:executeResponse xmlns:ns2=\"http://webservice.pamcard.jee.pamcary.com.br\"><return>"
      "<fields><key>mensagem.codigo</key><value>0</value></fields>"
      "<fields><key>mensagem.descricao</key><value>Sucesso</value></fields>"
      "</return></ns2:executeResponse>"));
  WS_PamCard::requestTO request;
  request.Setcontext("FindCard");
  WS_PamCard::responseTO fields;
  for (const char* key : {"viagem.contratante.documento.numero", "viagem.cartao.numero", "senha"}) {
    auto f = std::make_unique<WS_PamCard::fieldTO>();
    f->Setkey(key);
    f->Setvalue("1");
    fields.push_back(std::move(f));
  }
  request.Setfields(std::move(fields));
  WS_PamCard::responseTO reply = rio.As<WS_PamCard::WSTransacional>()->execute(&request);
  ASSERT_EQ(reply.size(), 2u);
  EXPECT_EQ(reply[1]->key(), "mensagem.descricao");
  EXPECT_EQ(reply[1]->value(), "Sucesso");
  EXPECT_EQ(server.LastSOAPAction(), "\"\"");
  std::string body = server.LastBody();
  EXPECT_NE(body.find("<execute xmlns=\"http://webservice.pamcard.jee.pamcary.com.br\">"
                      "<arg0 xmlns=\"\"><context>FindCard</context><fields><key>"),
            std::string::npos)
      << body;
}

TEST_F(Proxy, DocumentCallWithTextResult) {
  server.Answer(200, Envelope(
      "<ObterDadosNFeResponse xmlns=\"http://tempuri.org/\"><ObterDadosNFeResult>"
      "&lt;nfeProc/&gt;</ObterDadosNFeResult></ObterDadosNFeResponse>"));
  auto port = rio.As<InvoiceCareServices1::InvoiceCareServicesSoap>();
  EXPECT_EQ(port->ObterDadosNFe("usuario", "segredo", "3520"), "<nfeProc/>");
  EXPECT_EQ(server.LastSOAPAction(), "\"http://tempuri.org/ObterDadosNFe\"");
  EXPECT_NE(server.LastBody().find("<ObterDadosNFe xmlns=\"http://tempuri.org/\"><userName>usuario"
                                   "</userName><Password>segredo</Password>"),
            std::string::npos)
      << server.LastBody();
}

TEST_F(Proxy, DocumentCallWithObjectsReadInTheUnitsOwnClasses) {
  SoapProbe::Pedido2 answer;
  answer.SetPrincipal(std::make_unique<SoapProbe::Item2>());
  answer.SetVersao(7);
  std::string result = soap::TSOAPWriter::ToXML(answer, "EnviarResult");
  server.Answer(200, Envelope("<EnviarResponse xmlns=\"http://tempuri.org/\">" + result +
                              "</EnviarResponse>"));
  SoapProbe::Pedido2 pedido;
  pedido.SetNumero(12);
  auto port = rio.As<SoapProbe::IProbe>();
  std::unique_ptr<SoapProbe::Pedido2> reply = port->Enviar(&pedido, "segredo");
  ASSERT_NE(reply, nullptr);
  EXPECT_EQ(reply->Versao(), 7);
  EXPECT_EQ(&reply->Principal()->ClassInfo(), &SoapProbe::Item2::TypeInfo_);
  EXPECT_EQ(server.LastSOAPAction(), "\"http://tempuri.org/IProbe/Enviar\"");
  EXPECT_NE(server.LastBody().find(
                "<Enviar xmlns=\"http://tempuri.org/\"><pedido><Numero xmlns=\"http://"
                "schemas.datacontract.org/2004/07/Probe.Pedidos\">12</Numero>"),
            std::string::npos)
      << server.LastBody();

  server.Answer(200, Envelope("<SituarResponse xmlns=\"http://tempuri.org/\"><SituarResult>"
                              "Rejeitado</SituarResult></SituarResponse>"));
  EXPECT_EQ(port->Situar(SoapProbe::Situacao::Poupanca), SoapProbe::Situacao::Rejeitado);
  EXPECT_NE(server.LastBody().find("<situacao>Poupança</situacao>"), std::string::npos);

  server.Answer(200, Envelope("<SituarResponse xmlns=\"http://tempuri.org/\"><SituarResult>"
                              "Aprovado</SituarResult></SituarResponse>"));
  EXPECT_THROW(port->Situar(SoapProbe::Situacao::Autorizado), EConvertError);
}

TEST_F(Proxy, AFaultBecomesAnExceptionWithItsMessage) {
  server.Answer(500, Envelope("<s:Fault><faultcode>s:Client</faultcode>"
                              "<faultstring>Chave de acesso inválida</faultstring></s:Fault>"));
  auto port = rio.As<InvoiceCareServices1::InvoiceCareServicesSoap>();
  try {
    port->ObterDadosNFe("usuario", "s3nh4-secreta", "123");
    FAIL() << "no fault raised";
  } catch (const soap::ERemotableException& e) {
    EXPECT_EQ(e.Message(), "Chave de acesso inválida");
    EXPECT_EQ(e.FaultCode(), "s:Client");
  }
  // Also when the fault comes with status 200.
  server.Answer(200, Envelope("<s:Fault><faultcode>s:Server</faultcode>"
                              "<faultstring>Falha interna</faultstring></s:Fault>"));
  EXPECT_THROW(port->ObterDadosNFe("u", "p", "1"), soap::ERemotableException);
}

TEST_F(Proxy, BadRepliesNeverQuoteTheEnvelope) {
  auto port = rio.As<InvoiceCareServices1::InvoiceCareServicesSoap>();
  struct Case {
    int status;
    std::string body;
  };
  const Case cases[] = {
      {404, "<html>s3nh4-secreta not found</html>"},
      {200, "s3nh4-secreta <not xml"},
      {200, "<html>s3nh4-secreta</html>"},
      {200, Envelope("<OutraResponse xmlns=\"http://tempuri.org/\">s3nh4-secreta</OutraResponse>")},
  };
  for (const Case& c : cases) {
    server.Answer(c.status, c.body);
    try {
      port->ObterDadosNFe("usuario", "s3nh4-secreta", "123");
      ADD_FAILURE() << c.body;
    } catch (const soap::ESOAPError& e) {
      EXPECT_EQ(e.Message().find("s3nh4-secreta"), std::string::npos) << e.Message();
      EXPECT_EQ(c.status != 200, dynamic_cast<const soap::ESOAPHTTPException*>(&e) != nullptr);
      if (c.status != 200)
        EXPECT_EQ(e.Message(), "O serviço respondeu com o status HTTP 404 à chamada InvoiceCareServicesSoap.ObterDadosNFe.");
    }
  }
}

// Requests that get no answer: our own Portuguese text naming the server's host and port, never
// libcurl's words, the user and password of the address, its query string or the envelope.
TEST_F(Proxy, ARequestWithoutAnswerIsATransportErrorInOurWordsNamingHostAndPort) {
  DroppingServer dropping;
  LoopbackHTTP slow([](const httplib::Request&, httplib::Response& res) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    res.set_content(Envelope(""), "text/xml");
  });
  auto port = [](const std::string& url) { return url.substr(17, url.find('/', 17) - 17); };
  struct Case {
    std::string url;
    long connectMs, receiveMs;
    std::string message;
  };
  const Case cases[] = {
      {"http://127.0.0.1:" + port(dropping.URL()) + "/soap", 30000, 60000,
       "A conexão com o servidor 127.0.0.1:" + port(dropping.URL()) + " foi interrompida antes da resposta."},
      {"http://norva:s3nh4-secreta@127.0.0.1:1/soap?token=s3nh4-secreta", 30000, 60000,
       "Não foi possível conectar ao servidor 127.0.0.1:1: ele recusou a conexão ou está fora do ar."},
      {slow.URL("/soap?chave=s3nh4-secreta"), 200, 300,
       "O servidor 127.0.0.1:" + port(slow.URL("/")) + " não respondeu dentro do tempo limite de 0,5 segundos."},
      {"ftp://127.0.0.1:1/soap", 30000, 60000, "Endereço inválido do serviço: ftp://127.0.0.1:1"},
  };
  for (const Case& c : cases) {
    soap::THTTPRIO rio(c.url);
    rio.HTTPSettings.ConnectTimeoutMs = c.connectMs;
    rio.HTTPSettings.ReceiveTimeoutMs = c.receiveMs;
    auto service = rio.As<WS_PamCard::WSTransacional>();
    WS_PamCard::requestTO request;
    request.Setcontext("s3nh4-secreta");
    try {
      service->execute(&request);
      ADD_FAILURE() << c.url;
    } catch (const soap::ESOAPHTTPException& e) {
      EXPECT_EQ(e.Message(), c.message) << c.url;
    }
  }
}

TEST_F(Proxy, NoAddressNoCall) {
  soap::THTTPRIO nowhere;
  EXPECT_THROW(nowhere.As<WS_CEP::ISDMCep>()->AS_GetProviderNames(), soap::ESOAPError);
}

}  // namespace
