// The bindings the module calls: the trip-import unit (its ports, its registration order, its
// date-times, decimals and embedded schema, the proxy factory) and the insurer's RPC port in
// ISO-8859-1, over a SOAP stand-in on loopback.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "LoopbackServer.h"
#include "U_AverbacaoSeguroATM.h"
#include "WSIntegracaoRavex.h"
#include "rtl/DateUtils.h"
#include "soap/HTTPRIO.h"
#include "soap/ObterServicoRavex.h"
#include "soap/SOAPReader.h"
#include "soap/SOAPWriter.h"
#include "soap/TypeRegistry.h"

namespace {

using namespace WSIntegracaoRavex;

// Checks two SOAP bindings from both sides: what their units leave in the registries, and the XML
// that goes out and comes back through their message classes and proxies. Registry tests look
// entries up by unit name or port Info(), while wire tests fill message objects and serialise them
// directly or send them through THTTPRIO to a loopback server. SetUp runs both Initialization
// functions before each test, since lookups and proxies depend on the shared registries they fill.
// They are therefore called repeatedly in one process, and later calls must not add entries, or
// the exact counts below would drift.
class Bindings : public ::testing::Test {
protected:
  void SetUp() override {
    WSIntegracaoRavex::Initialization();
    U_AverbacaoSeguroATM::Initialization();
  }
};

TEST_F(Bindings, TheTripImportUnitRegistersThreePortsAndItsTypesInOrder) {
  EXPECT_EQ(soap::InvRegistry().InterfaceNames("WSIntegracaoRavex"),
            (std::vector<std::string>{"SiviraFullWebServiceSoap", "SiviraFullWebServiceHttpGet",
                                      "SiviraFullWebServiceHttpPost"}));
  const std::string ns = EnderecoServicoRavex();
  EXPECT_EQ(ns.substr(ns.size() - std::string("/sivirafull/Service.asmx").size()), "/sivirafull/Service.asmx");
  const struct {
    const soap::TIntfInfo& port;
    bool document;
    const char* action;
  } portas[] = {{SiviraFullWebServiceSoap::Info(), true, "/CancelarViagem"},
                {SiviraFullWebServiceHttpGet::Info(), false, ""},
                {SiviraFullWebServiceHttpPost::Info(), false, ""}};
  for (const auto& p : portas) {
    SCOPED_TRACE(p.port.Name);
    const soap::TInterfaceEntry* e = soap::InvRegistry().Find(p.port);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Namespace, ns);
    EXPECT_EQ(e->WSDLEncoding, "utf-8");
    EXPECT_EQ(e->HasOption(soap::ioDocument), p.document);
    // The SOAP port builds its action from namespace and method, here ns + "/CancelarViagem". The
    // empty action in the table for the two HTTP ports stands for an empty expected result, not
    // for the bare namespace.
    EXPECT_EQ(e->SOAPAction("CancelarViagem"), *p.action ? ns + p.action : "");
    EXPECT_TRUE(e->Methods.empty()) << "no operation information: the runtime's defaults";
  }
  // Class and type-info calls go into ordem in call order, so 35 + 16 gives the 51 names checked
  // next. The remaining calls are counted in itens and kept out of ordem, so positions 9 and 10
  // depend on classes and types alone.
  std::size_t classes = 0, arrays = 0, itens = 0;
  std::vector<std::string> ordem;
  for (const soap::TRegistration& r : soap::RemClassRegistry().Registrations("WSIntegracaoRavex")) {
    if (r.Call == soap::TRegistration::XSClass) ++classes, ordem.push_back(r.Name);
    else if (r.Call == soap::TRegistration::XSInfo) ++arrays, ordem.push_back(r.Name);
    else ++itens;
  }
  EXPECT_EQ(classes, 35u);
  EXPECT_EQ(arrays, 16u);
  EXPECT_EQ(itens, 6u);
  ASSERT_EQ(ordem.size(), 51u);
  EXPECT_EQ(ordem.front(), "sgrRetornaReservasClienteResult2");
  EXPECT_EQ(ordem[9], "Retorno2");
  EXPECT_EQ(ordem[10], "Retorno");
  EXPECT_EQ(ordem.back(), "Produto");
  // a name resolves to the type class, registered before its element class
  EXPECT_EQ(soap::RemClassRegistry().FindClass("WSIntegracaoRavex", ns, "Retorno"), &Retorno2::TypeInfo_);
  EXPECT_EQ(soap::RemClassRegistry().FindType("WSIntegracaoRavex", ns, "ArrayOfAnomalia"), &info::ArrayOfAnomalia2);
  EXPECT_EQ(soap::RemClassRegistry().ItemName(RoteiroViagem::TypeInfo_, "Coordenadas"), "CoordenadaRoteiro");
}

TEST_F(Bindings, TripDateTimesCarryMillisecondsAndZWithoutChangingOtherBindings) {
  Viagem v;
  auto data = std::make_unique<soap::TXSDateTime>();
  data->SetAsDateTime(EncodeDateTime(2026, 12, 21, 14, 30, 0, 0));
  // The text must be taken before the move, because data is null afterwards. The same value gives
  // 14:30:00 here and 14:30:00.000Z inside Viagem, which shows that the milliseconds and the Z
  // come from the trip's serialisation and not from the date-time object itself.
  const std::string comoGuardado = data->NativeToXS();
  v.SetEstimativaInicio(std::move(data));
  auto fim = std::make_unique<soap::TXSDateTime>();
  fim->XSToNative("2026-12-21T18:00:05.250-03:00");
  v.SetEstimativaFim(std::move(fim));
  auto peso = std::make_unique<soap::TXSDecimal>();
  peso->SetAsDouble(1850.5);
  v.SetPeso(std::move(peso));
  std::string login = "u", senha = "s";
  // Each parameter holds the address of a local, so login, senha and v must stay alive until
  // BuildRequest returns. No server is needed, as the request text is built without being sent.
  std::vector<soap::TParam> params{{"Login", soap::TKind::String, nullptr, soap::TParamDir::In, &login},
                                   {"Senha", soap::TKind::String, nullptr, soap::TParamDir::In, &senha},
                                   {"Viagem", soap::TKind::Object, &Viagem::TypeInfo_, soap::TParamDir::In, &v}};
  const std::string xml = soap::THTTPRIO::BuildRequest(*soap::InvRegistry().Find(SiviraFullWebServiceSoap::Info()),
                                                       "ImportarViagem", params);
  EXPECT_NE(xml.find("<EstimativaInicio>2026-12-21T14:30:00.000Z</EstimativaInicio>"
                     "<EstimativaFim>2026-12-21T18:00:05.250-03:00</EstimativaFim>"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<InicioCarregamento xsi:nil=\"true\"/>"), std::string::npos) << "nillable, never assigned";
  EXPECT_EQ(xml.find("<Identificador>"), std::string::npos) << "an optional string never assigned stays away";
  EXPECT_EQ(comoGuardado, "2026-12-21T14:30:00") << "other bindings write the date-time as held";
}

TEST_F(Bindings, ADecimalFromANumber) {
  // The expected texts follow 15 significant digits with no exponent and no trailing fraction
  // zeros: 0.1 + 0.2 gives 0.3, 2/3 gives 0.666666666666667, and 123456789012345678 is rounded to
  // 123456789012346 and padded to 123456789012346000. Negative zero loses its sign.
  const struct {
    double valor;
    const char* texto;
  } casos[] = {{12.5, "12.5"}, {100, "100"}, {0, "0"}, {-0.0, "0"}, {0.1 + 0.2, "0.3"}, {1234.56, "1234.56"},
               {-23.3105, "-23.3105"}, {1e20, "100000000000000000000"}, {0.000001, "0.000001"},
               {123456789012345678.0, "123456789012346000"}, {2.0 / 3.0, "0.666666666666667"}};
  for (const auto& c : casos) {
    soap::TXSDecimal d;
    d.SetAsDouble(c.valor);
    EXPECT_EQ(d.DecimalString(), c.texto) << c.valor;
  }
  soap::TXSDecimal d;
  EXPECT_THROW(d.SetAsDouble(1.0 / 0.0), EConvertError);
}

// The embedded schema of a dataset reply: the root element in the property's place, read back as a
// document of its own, held by a counted reference.
TEST_F(Bindings, AnEmbeddedSchemaTravelsAsItsRootElement) {
  auto ds = std::make_unique<ReturnDataset>();
  auto schema = soap::TXMLDocument::FromXML(
      "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" id=\"NewDataSet\"><xs:element name=\"Table1\"/>"
      "</xs:schema>");
  // The test keeps its own reference next to the message's, which is what lets use_count() be read
  // after the message is gone.
  ds->Setschema(schema);
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("ReturnDataset");
  soap::TSOAPWriter().WriteProperties(root, *ds);
  std::ostringstream out;
  root.print(out, "", pugi::format_raw);
  EXPECT_EQ(out.str(),
            "<ReturnDataset><xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" id=\"NewDataSet\">"
            "<xs:element name=\"Table1\"/></xs:schema></ReturnDataset>");
  ds.reset();
  EXPECT_EQ(schema.use_count(), 1) << "freeing the message drops its reference only";

  pugi::xml_document lido;
  // The xs prefix is declared on the outer r element. Once the schema is cut out as a document of
  // its own the prefix would be undeclared, so the reader has to carry the declaration down, which
  // is why xmlns:xs follows id in the expected text.
  soap::ParseXML(lido, "<r xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:schema id=\"X\"><xs:element/>"
                       "</xs:schema></r>");
  ReturnDataset2 volta;
  soap::TSOAPReader("WSIntegracaoRavex").ReadProperties(lido.document_element(), volta);
  ASSERT_TRUE(volta.schema());
  EXPECT_EQ(volta.schema()->XML(),
            "<xs:schema id=\"X\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element/></xs:schema>");
}

TEST_F(Bindings, TheFactoryPointsTheProxyAtTheAddress) {
  LoopbackSoapServer server;
  server.Answer(200, Envelope("<ImportarViagemResponse xmlns=\"" + EnderecoServicoRavex() +
                              "\"><ImportarViagemResult><Id>12</Id></ImportarViagemResult></ImportarViagemResponse>"));
  std::shared_ptr<SiviraFullWebServiceSoap> port = ObterServicoRavex(false, server.URL());
  Viagem v;
  for (auto set : {&Viagem::SetEstimativaInicio, &Viagem::SetEstimativaFim})
    (v.*set)(std::make_unique<soap::TXSDateTime>());
  std::unique_ptr<Retorno2> r = port->ImportarViagem("u", "s", &v);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Id(), 12);
  EXPECT_FALSE(r->Mensagem_Specified()) << "a reply without Mensagem leaves the flag unset";
  EXPECT_EQ(server.LastSOAPAction(), "\"" + EnderecoServicoRavex() + "/ImportarViagem\"");

  // Passing a THTTPRIO makes the factory configure the caller's object, so the chosen URL can be
  // read from rio without sending anything.
  soap::THTTPRIO rio;
  ObterServicoRavex(false, "", &rio);
  EXPECT_EQ(rio.URL, EnderecoServicoRavex()) << "no address: the provider's service address";
  // A try block is used because the message text is checked as well as the type: it has to mention
  // UseWSDL. FAIL() covers the case where nothing is thrown.
  try {
    ObterServicoRavex(true, server.URL());
    FAIL() << "the description-driven proxy is not built";
  } catch (const soap::ESOAPError& e) {
    EXPECT_NE(std::string(e.what()).find("UseWSDL"), std::string::npos) << e.what();
  }
}

// The insurer's port: RPC style in ISO-8859-1, its action "urn:ATMWebSvr#" and the operation.
TEST_F(Bindings, TheInsurersPortSpeaksLatin1) {
  const soap::TInterfaceEntry* e = soap::InvRegistry().Find(U_AverbacaoSeguroATM::ATMWebSvrPortType::Info());
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Namespace, "urn:ATMWebSvr");
  EXPECT_EQ(e->WSDLEncoding, "ISO-8859-1");
  EXPECT_FALSE(e->HasOption(soap::ioDocument));
  LoopbackSoapServer server;
  // "Averbação" in Latin-1 bytes
  server.Answer(200, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\""
                     "http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body><ns1:averbaCTe20Response "
                     "xmlns:ns1=\"urn:ATMWebSvr\"><return>Averba\xE7\xE3o</return></ns1:averbaCTe20Response>"
                     "</SOAP-ENV:Body></SOAP-ENV:Envelope>");
  soap::THTTPRIO rio(server.URL());
  auto port = rio.As<U_AverbacaoSeguroATM::ATMWebSvrPortType>();
  // Arguments and result are UTF-8 in the program and Latin-1 on the wire. The reply's bytes E7
  // and E3 come back as ç and ã, and the á of usuário leaves as the single byte E1.
  EXPECT_EQ(port->averbaCTe20("usuário", "s", "123", "<CTe>São Paulo</CTe>"), "Averbação");
  EXPECT_EQ(server.LastSOAPAction(), "\"urn:ATMWebSvr#averbaCTe20\"");
  EXPECT_EQ(server.LastContentType(), "text/xml; charset=ISO-8859-1");
  const std::string body = server.LastBody();
  // With start position 0, rfind can match at the very beginning and nowhere else, so this
  // requires the declaration to open the body.
  EXPECT_EQ(body.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", 0), 0u) << body;
  EXPECT_NE(body.find("<usuario xmlns=\"\" xsi:type=\"xsd:string\">usu\xE1rio</usuario>"), std::string::npos) << body;
  // The CTe document is passed as a string argument, so its markup is escaped and travels as text,
  // not as child elements.
  EXPECT_NE(body.find("&lt;CTe&gt;S\xE3o Paulo&lt;/CTe&gt;"), std::string::npos) << body;
  // a character Latin-1 cannot carry is refused, not replaced
  EXPECT_THROW(port->averbaCTe20("u", "s", "1", "\xE2\x82\xAC"), soap::ESOAPMessageError);
}

}  // namespace
