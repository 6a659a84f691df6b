// The CT-e port's binding: its registrations in four pieces, the enumerations it shares with the
// NF-e port, lookups scoped to the unit among many namesakes, and its messages on the wire.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "FiscalPorts.h"
#include "soap/HTTPRIO.h"
#include "LoopbackServer.h"
#include "MessageFill.h"
#include "PortTables.h"
#include "soap/SOAPReader.h"
#include "soap/SOAPWriter.h"
#include "soap/TypeRegistry.h"
#include "WSCTe.h"
#include "WSNFe.h"

namespace {

// Checks the CT-e port's unit from its registrations to its XML. The fixture initializes the
// fiscal ports, and the tests then read two shared registries: InvRegistry for the port with its
// methods and parameters, RemClassRegistry for classes, enumerations and arrays. The expected
// totals hang together across tests, so a changed contract usually moves several of them at once.
// The later tests leave the tables and work on objects, which are written to XML, filled and
// released, and finally exchanged with a loopback server through the port's proxy.
class CTe : public ::testing::Test {
protected:
  void SetUp() override { InitializeFiscalPorts(); }
};

TEST_F(CTe, TheUnitRegistersItsPortAndTypesOnce) {
  // The sum keeps its parts visible: 42 methods, 110 parameters and three further calls make the
  // 155 checked again below. SetUp runs before each test, so a repeated initialization must add no
  // calls, or these totals would depend on which tests ran earlier.
  EXPECT_EQ(soap::InvRegistry().CallCount("WSCTe"), 3u + 42u + 110u);
  EXPECT_EQ(soap::RemClassRegistry().CallCount("WSCTe"), 402u);
  const soap::TInterfaceEntry* port = soap::InvRegistry().Find(WSCTe::ICTe::Info());
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(port->Methods.size(), 42u);
  EXPECT_EQ(port->ParamCount(), 110u);
  EXPECT_STREQ(WSCTe::ICTe::Info().GUID, "{34419398-8DEB-8BCA-3692-08ABF2F5E622}");
  WSCTe::Initialization();
  EXPECT_EQ(soap::InvRegistry().CallCount("WSCTe"), 155u);
  EXPECT_EQ(soap::RemClassRegistry().CallCount("WSCTe"), 402u);
}

TEST_F(CTe, TypeRegistrationRunsInFourPieces) {
  // Each row adds up to the calls of its piece: 108, 109, 127 and 58 make the unit's 402. The
  // first column totals 238, the 119 type and 119 element classes counted below, and the second
  // totals 111, the 62 enumerations and 49 arrays.
  auto seen = CheckPieces("WSCTe", {{&WSCTe::RegisterCTeTypes1, 43, 57, 8},
                                    {&WSCTe::RegisterCTeTypes2, 68, 32, 9},
                                    {&WSCTe::RegisterCTeTypes3, 81, 19, 27},
                                    {&WSCTe::RegisterCTeTypes4, 46, 3, 9}});
  std::map<soap::TTypeKind, int> kinds;
  int types = 0, elements = 0, late = 0;
  const soap::TTypeInfo* last = nullptr;
  for (const auto& piece : seen)
    for (const soap::TRegistration& r : piece) {
      if (r.Call == soap::TRegistration::XSInfo) ++kinds[r.Info->Kind];
      if (r.Call != soap::TRegistration::XSClass) continue;
      // A class without a parent is a type class; one with a parent is the element class derived
      // from it.
      if (!r.Info->Parent) {
        ++types;
        last = r.Info;
      } else {
        ++elements;
        // Compares the parent with the latest type class, which is remembered across pieces. For
        // the order T1, T2, E1, E2, the element E1 counts as late because T2 came last, while E2
        // does not.
        late += r.Info->Parent != last;
      }
    }
  EXPECT_EQ(kinds[soap::TTypeKind::Enumeration], 62);
  EXPECT_EQ(kinds[soap::TTypeKind::Array], 49);
  EXPECT_EQ(types, 119);
  EXPECT_EQ(elements, 119);
  EXPECT_EQ(late, 28);  // element classes that do not stand right behind their type class
}

TEST_F(CTe, PortAndParameterRegistrations) {
  const soap::TInterfaceEntry* port = soap::InvRegistry().Find(WSCTe::ICTe::Info());
  CheckPlatformPort(*port, "ICTe");
  const std::map<std::string, int> kinds{{"int", 44},         {"decimal", 3}, {"string", 37},
                                         {"enumeration", 12}, {"class", 15},  {"array", 3},
                                         {"stream", 1},       {"result", 42}};
  EXPECT_EQ(CheckParamRegistrations("WSCTe", *port), kinds);
  const soap::TParamEntry* tipo = port->FindMethod("BuscarCTes")->FindParam("tipoDocumentoRetorno");
  EXPECT_EQ(tipo->Attributes.Text(),
            "[Namespace=\"" + DC + "Dominio.ObjetosDeValor.Embarcador.Enumeradores\"]");
  EXPECT_EQ(tipo->Options, 0u);
  EXPECT_EQ(port->FindMethod("IntegrarDadosCTesAnteriores")->FindParam("Ctes")->Attributes.Text(),
            "[Namespace=\"" + DC + "Dominio.ObjetosDeValor.Embarcador.CTe\", ArrayItemName=\"CTe\"]");
  EXPECT_EQ(port->FindMethod("AnularCTe")->FindParam("valorCTeSustituicao"), nullptr);
  EXPECT_NE(port->FindMethod("AnularCTe")->FindParam("observacaoCTeSustituicao"), nullptr);
}

TEST_F(CTe, EnumerationsSharedWithTheNFePortHoldItsValues) {
  auto& reg = soap::RemClassRegistry();
  int shared = 0, own = 0;
  for (const soap::TRegistration& r : reg.Registrations("WSCTe")) {
    if (r.Call != soap::TRegistration::XSInfo || r.Info->Kind != soap::TTypeKind::Enumeration) continue;
    const soap::TTypeEntry* e = reg.Find(*r.Info);
    // The lookup uses the namespace and XML name because the C++ names may carry a number that the
    // contract lacks, as UnidadeMedida2 does. A null result means that the enumeration belongs to
    // this port alone; the 33 shared and 29 own ones make up the 62 registered.
    const soap::TTypeInfo* nfe = reg.FindType("WSNFe", e->URI, e->XMLName());
    if (!nfe) {
      ++own;
      continue;
    }
    ++shared;
    SCOPED_TRACE(r.Name);
    EXPECT_NE(nfe, r.Info);
    // Stops the test on a mismatch, because the loop below indexes both value tables with one
    // count. The values are compared by position, since EnumText finds a text by its ordinal.
    ASSERT_EQ(nfe->ValueCount, r.Info->ValueCount);
    for (int i = 0; i < nfe->ValueCount; ++i) EXPECT_STREQ(nfe->Values[i], r.Info->Values[i]);
  }
  EXPECT_EQ(shared, 33);
  EXPECT_EQ(own, 29);
  EXPECT_EQ(reg.Find(WSCTe::info::UnidadeMedida2)->XMLName(), "UnidadeMedida");
  EXPECT_STREQ(soap::EnumText(WSCTe::info::StatusTitulo, 2), "Atrazada");
  EXPECT_STREQ(soap::EnumText(WSCTe::info::SituacaoFatura, 0), "EmAntamento");
  EXPECT_STREQ(soap::EnumText(WSCTe::info::TipoSeguro, 5), "Tomador_Servico");
}

TEST_F(CTe, LookupsStayInsideTheUnit) {
  EXPECT_EQ(SharedPairs("WSCTe", "WSCargas"), (std::pair<int, int>{256, 349}));
  auto& reg = soap::RemClassRegistry();
  const std::string embarcador = DC + "Dominio.ObjetosDeValor.Embarcador.CTe";
  const std::string webservice = DC + "Dominio.ObjetosDeValor.WebService.CTe";
  struct Case {
    std::string ns, name;
    const soap::TTypeInfo* expected;
  };
  // One XML name can stand for several classes, so the namespace has to decide: CTe gives CTe3 in
  // the Embarcador namespace but CTe4 in the WebService one.
  const Case cases[] = {
      {embarcador, "CTe", &WSCTe::CTe3::TypeInfo_},
      {webservice, "CTe", &WSCTe::CTe4::TypeInfo_},
      {embarcador, "Observacao", &WSCTe::Observacao3::TypeInfo_},
      {DC + "Dominio.ObjetosDeValor.CTe", "Observacao", &WSCTe::Observacao4::TypeInfo_},
      {DC + "Dominio.ObjetosDeValor.Embarcador.Carga", "Motorista", &WSCTe::Motorista4::TypeInfo_},
      {DC + "Dominio.ObjetosDeValor", "Motorista", &WSCTe::Motorista3::TypeInfo_},
      {DC + "Dominio.ObjetosDeValor.Embarcador.Financeiro", "CentroResultado",
       &WSCTe::CentroResultado4::TypeInfo_},
      {DC + "Dominio.ObjetosDeValor.Embarcador.Pessoas", "Certificado", &WSCTe::Certificado2::TypeInfo_},
      {DC + "Dominio.ObjetosDeValor.WebService.Carga", "Protocolos", &WSCTe::Protocolos2::TypeInfo_},
  };
  for (const Case& c : cases) EXPECT_EQ(reg.FindClass("WSCTe", c.ns, c.name), c.expected) << c.name;
  // The same namespace and name asked of another unit must give that unit's class, here
  // Protocolos4 instead of this unit's Protocolos2.
  EXPECT_EQ(reg.FindClass("WSNFe", DC + "Dominio.ObjetosDeValor.WebService.Carga", "Protocolos"),
            &WSNFe::Protocolos4::TypeInfo_);
  EXPECT_EQ(reg.Find(WSCTe::info::ArrayOfCTe2)->XMLName(), "ArrayOfCTe");
  EXPECT_EQ(reg.Find(WSCTe::info::ArrayOfCTe2)->URI, embarcador);
  EXPECT_EQ(reg.Find(WSCTe::info::ArrayOfCTe)->URI, webservice);
  EXPECT_EQ(reg.Find(WSCTe::info::ArrayOfObservacao2)->XMLName(), "ArrayOfObservacao");
  EXPECT_EQ(reg.Find(WSCTe::CTe2::TypeInfo_)->XMLName(), "CTe");
  // The copied contracts refer to this unit's own classes.
  const soap::TPropInfo* empresa = nullptr;
  for (int i = 0; i < WSCTe::Porto2::TypeInfo_.PropCount; ++i)
    if (std::strcmp(WSCTe::Porto2::TypeInfo_.Props[i].Name, "Empresa") == 0)
      empresa = &WSCTe::Porto2::TypeInfo_.Props[i];
  ASSERT_NE(empresa, nullptr);
  // Compares addresses, not names, so a reference to a class of the same name in another unit
  // would fail.
  EXPECT_EQ(empresa->Type, &WSCTe::Empresa2::TypeInfo_);
}

// Covers both halves of the class registrations, 119 type classes and 119 element classes.
TEST_F(CTe, EveryMessageTypeRoundTrips) { EXPECT_EQ(RoundTripEveryClass("WSCTe"), 238); }

TEST_F(CTe, WhatTheMessagesWrite) {
  WSCTe::ModalAereo2 aereo;
  EXPECT_EQ(soap::TSOAPWriter::ToXML(aereo).find("NumeroMinuta"), std::string::npos);
  // Setting the property is what makes it appear, whatever its value: a zero that was set is
  // written, while the untouched property above left no element.
  aereo.SetNumeroMinuta(0);
  EXPECT_NE(soap::TSOAPWriter::ToXML(aereo).find("<NumeroMinuta>0</NumeroMinuta>"), std::string::npos);

  WSCTe::CTe4 cte;
  cte.SetProtocolosDePedidos({4, 5});
  WSCTe::ArrayOfObservacao2 observacoes;
  observacoes.push_back(std::make_unique<WSCTe::Observacao4>());
  cte.SetObservacoesContribuinte(std::move(observacoes));
  std::string xml = soap::TSOAPWriter::ToXML(cte);
  EXPECT_EQ(xml.find("<CTe xmlns=\"" + DC + "Dominio.ObjetosDeValor.WebService.CTe\""), 0u) << xml;
  // The array's own element carries no namespace declaration, but its items do, because their
  // namespace differs from that of the enclosing CTe. An item with nothing set closes itself.
  for (const std::string& e : {"<ObservacoesContribuinte><Observacao xmlns=\"" + DC + "Dominio.ObjetosDeValor.CTe\"/>",
                              "<ProtocolosDePedidos><int xmlns=\"" + Arrays + "\">4</int>"})
    EXPECT_NE(xml.find(e), std::string::npos) << e << " in " << xml;
}

TEST_F(CTe, FreeingACTeReleasesItsArraysThenItsObjects) {
  // The list holds raw owning pointers until each turn of the loop wraps its own, so leaving the
  // loop early would leak the object still waiting.
  for (soap::TRemotable* cte : {static_cast<soap::TRemotable*>(new WSCTe::CTe3),
                                static_cast<soap::TRemotable*>(new WSCTe::CTe4)}) {
    std::unique_ptr<soap::TRemotable> owned(cte);
    Fill(*owned, 2);
    TReleased r = ExpectReleaseOrder(std::move(owned));
    // An object with nothing to release would satisfy the order check trivially, so both counts
    // must be above zero.
    EXPECT_GT(r.items, 0u);
    EXPECT_GT(r.objects, 0u);
  }
}

TEST_F(CTe, ACallThroughTheProxy) {
  LoopbackSoapServer server;
  // The reply spreads its namespaces over a default one and the prefixes a and b, so the reader
  // has to resolve prefixes to find the members.
  server.Answer(200, Envelope(
      "<BuscarCTePorChaveResponse xmlns=\"http://tempuri.org/\"><BuscarCTePorChaveResult xmlns:a=\"" +
      DC + "ZIZ.WebService\"><a:Objeto xmlns:b=\"" + DC + "Dominio.ObjetosDeValor.Embarcador.CTe\">"
      "<b:Chave>4126</b:Chave><b:ObservacoesContribuinte><b:Observacao><b:Campo>x</b:Campo>"
      "</b:Observacao></b:ObservacoesContribuinte></a:Objeto></BuscarCTePorChaveResult>"
      "</BuscarCTePorChaveResponse>"));
  soap::THTTPRIO rio(server.URL());
  auto port = rio.As<WSCTe::ICTe>();
  auto reply = port->BuscarCTePorChave("4126");
  ASSERT_NE(reply, nullptr);
  ASSERT_NE(reply->Objeto(), nullptr);
  // Two classes are written as CTe; the result's object must be the Embarcador one, CTe3.
  EXPECT_EQ(&reply->Objeto()->ClassInfo(), &WSCTe::CTe3::TypeInfo_);
  EXPECT_EQ(reply->Objeto()->Chave(), "4126");
  ASSERT_EQ(reply->Objeto()->ObservacoesContribuinte().Length(), 1u);
  EXPECT_EQ(reply->Objeto()->ObservacoesContribuinte()[0]->Campo(), "x");
  EXPECT_EQ(server.LastSOAPAction(), "\"" + Service + "ICTe/BuscarCTePorChave\"");

  server.Answer(200, Envelope("<BuscarCTesResponse xmlns=\"http://tempuri.org/\"/>"));
  WSCTe::Protocolos2 protocolo;
  protocolo.SetprotocoloIntegracaoCarga(3);
  // Only the request matters here, so the reply is an empty response and the result is dropped.
  // The enumeration travels as its text, and the start index is sent although it is zero.
  port->BuscarCTes(&protocolo, WSCTe::TipoDocumentoRetorno::XML, 0, 10);
  EXPECT_NE(server.LastBody().find("<tipoDocumentoRetorno>XML</tipoDocumentoRetorno><inicio>0</inicio>"),
            std::string::npos)
      << server.LastBody();
}

}  // namespace
