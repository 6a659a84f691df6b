// The MDF-e port's binding: its registrations in their fixed sequence, the classes it shares in
// shape with the load port but owns itself, and its messages on the wire.
#include <gtest/gtest.h>

#include <map>

#include "FiscalPorts.h"
#include "soap/HTTPRIO.h"
#include "LoopbackServer.h"
#include "MessageFill.h"
#include "PortTables.h"
#include "soap/SOAPWriter.h"
#include "soap/TypeRegistry.h"
#include "WSCargas.h"
#include "WSMDFe.h"

namespace {

// Checks one port's registrations and its messages, with the load port's unit WSCargas alongside
// as the source of clashing names. The registry tests pin call counts, call order and lookups per
// unit; the message tests fill classes, write and free them, and send calls through a proxy to a
// loopback server. The registries are shared between tests and InitializeFiscalPorts runs before
// each one, so the fixed counts depend on repeated initialisation adding nothing. When a type,
// method or parameter is added, the numbers in several tests have to change together.
class MDFe : public ::testing::Test {
protected:
  void SetUp() override { InitializeFiscalPorts(); }
};

TEST_F(MDFe, TheUnitRegistersItsPortAndTypesOnce) {
  // The 42 calls break down into 11 methods, 28 parameters and 3 further calls for the unit.
  // Running Initialization again below must leave both totals as they are.
  EXPECT_EQ(soap::InvRegistry().CallCount("WSMDFe"), 3u + 11u + 28u);
  EXPECT_EQ(soap::RemClassRegistry().CallCount("WSMDFe"), 164u);
  const soap::TInterfaceEntry* port = soap::InvRegistry().Find(WSMDFe::IMDFe::Info());
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(port->Methods.size(), 11u);
  EXPECT_EQ(port->ParamCount(), 28u);
  EXPECT_STREQ(WSMDFe::IMDFe::Info().GUID, "{5C66A51F-2581-396D-29FE-2EF0CA825275}");
  WSMDFe::Initialization();
  EXPECT_EQ(soap::InvRegistry().CallCount("WSMDFe"), 42u);
  EXPECT_EQ(soap::RemClassRegistry().CallCount("WSMDFe"), 164u);
}

TEST_F(MDFe, TypeCallsRunInTheirFixedSequence) {
  auto regs = soap::RemClassRegistry().Registrations("WSMDFe");
  ASSERT_EQ(regs.size(), 164u);
  std::map<soap::TRegistration::TCall, int> calls;
  std::vector<int> runs;
  for (std::size_t i = 0; i < regs.size(); ++i) {
    ++calls[regs[i].Call];
    // Starts a new run whenever the call kind differs from the previous one, so runs holds the
    // lengths of consecutive equal calls. The expected list begins 26, 8, 1: 26 calls of one kind,
    // 8 of another, then a single one. Its 46 lengths add up to 164, and moving a registration
    // across a boundary can change the list even when the totals per kind stay equal.
    if (i == 0 || regs[i].Call != regs[i - 1].Call) runs.push_back(0);
    ++runs.back();
  }
  EXPECT_EQ(calls[soap::TRegistration::XSInfo], 49);
  EXPECT_EQ(calls[soap::TRegistration::XSClass], 94);
  EXPECT_EQ(calls[soap::TRegistration::ExternalPropName], 21);
  const std::vector<int> expected{26, 8, 1, 7, 1, 7, 1, 1, 2, 24, 11, 6, 1, 1, 1, 1, 1, 2, 1, 1, 2, 10, 2,
                                  8,  1, 2, 1, 1, 2, 1, 1, 1, 4, 2,  4, 3, 1, 1, 1, 4, 2, 1, 1, 1, 2, 1};
  EXPECT_EQ(runs, expected);
  EXPECT_EQ(regs.front().Info, &WSMDFe::info::ArrayOfValePedagio);
  EXPECT_EQ(regs.back().Info, &WSMDFe::GrupoPessoa::TypeInfo_);
  EXPECT_EQ(regs.back().Info->Parent, &WSMDFe::GrupoPessoa2::TypeInfo_);
  std::map<soap::TTypeKind, int> kinds;
  for (const soap::TRegistration& r : regs)
    if (r.Call == soap::TRegistration::XSInfo) ++kinds[r.Info->Kind];
  EXPECT_EQ(kinds[soap::TTypeKind::Enumeration], 32);
  EXPECT_EQ(kinds[soap::TTypeKind::Array], 17);
  CheckOrder(regs);
}

TEST_F(MDFe, PortAndParameterRegistrations) {
  const soap::TInterfaceEntry* port = soap::InvRegistry().Find(WSMDFe::IMDFe::Info());
  CheckPlatformPort(*port, "IMDFe");
  const std::map<std::string, int> kinds{{"int", 12},  {"dateTime", 1}, {"string", 8}, {"enumeration", 6},
                                         {"class", 2}, {"stream", 1},   {"result", 11}};
  // The braces name the kinds that have no registration of their own. Without the 12 int and 1
  // dateTime entries the table leaves 8 + 6 + 2 + 1 + 11 = 28, the parameter count registered for
  // the port.
  EXPECT_EQ(CheckParamRegistrations("WSMDFe", *port, {"int", "dateTime"}), kinds);
  EXPECT_EQ(port->FindMethod("AtualizarSituacaoMDFeAquaviario")->FindParam("statusMDFe")->Attributes.Text(),
            "[Namespace=\"" + DC + "Dominio.Enumeradores\"]");
  EXPECT_EQ(port->SOAPAction("BuscarMDFes"), Service + "IMDFe/BuscarMDFes");
}

TEST_F(MDFe, TheUnitHasItsOwnClassesUnderTheLoadPortsNames) {
  EXPECT_EQ(SharedPairs("WSMDFe", "WSCargas"), (std::pair<int, int>{113, 143}));
  auto& reg = soap::RemClassRegistry();
  const std::string pessoas = DC + "Dominio.ObjetosDeValor.Embarcador.Pessoas";
  // Both units register Certificado under the same namespace, so the unit name is what selects the
  // class. Within one unit the namespace decides: Empresa resolves to Empresa4 or Empresa3. The
  // digit belongs to the C++ name and is not part of the XML name.
  EXPECT_EQ(reg.FindClass("WSMDFe", pessoas, "Certificado"), &WSMDFe::Certificado2::TypeInfo_);
  EXPECT_EQ(reg.FindClass("WSCargas", pessoas, "Certificado"), &WSCargas::Certificado2::TypeInfo_);
  EXPECT_EQ(reg.FindClass("WSMDFe", pessoas, "Empresa"), &WSMDFe::Empresa4::TypeInfo_);
  EXPECT_EQ(reg.FindClass("WSMDFe", DC + "Dominio.ObjetosDeValor", "Empresa"), &WSMDFe::Empresa3::TypeInfo_);
  EXPECT_EQ(reg.Find(WSMDFe::Empresa2::TypeInfo_)->XMLName(), "Empresa");
  EXPECT_EQ(reg.FindType("WSMDFe", DC + "Dominio.Enumeradores", "StatusMDFe"), &WSMDFe::info::StatusMDFe);
  EXPECT_EQ(reg.FindType("WSCargas", DC + "Dominio.Enumeradores", "StatusMDFe"), &WSCargas::info::StatusMDFe);
  EXPECT_EQ(reg.Find(WSMDFe::info::ArrayOfValePedagio)->URI, DC + "Dominio.ObjetosDeValor.MDFe");
  EXPECT_STREQ(soap::EnumText(WSMDFe::info::TipoPropostaMultimodal, 6), "TAkePayCabotagem");
  EXPECT_STREQ(soap::EnumText(WSMDFe::info::TipoContaBanco, 2), "Poupança");
  // The copied shapes refer to this unit's types.
  EXPECT_EQ(WSMDFe::MDFe2::TypeInfo_.Props[11].Type, &WSMDFe::Empresa4::TypeInfo_);
  EXPECT_STREQ(WSMDFe::MDFe2::TypeInfo_.Props[11].Name, "TransportadoraEmitente");
  EXPECT_EQ(WSMDFe::Veiculo2::TypeInfo_.PropCount, 54);
  // Properties without type information have a null Type and are skipped. For the others the unit
  // name shows that a shape shared with WSCargas does not point back to that unit's types.
  for (int i = 0; i < WSMDFe::Veiculo2::TypeInfo_.PropCount; ++i) {
    const soap::TTypeInfo* t = WSMDFe::Veiculo2::TypeInfo_.Props[i].Type;
    if (t) {
      EXPECT_STREQ(t->Unit, "WSMDFe") << WSMDFe::Veiculo2::TypeInfo_.Props[i].Name;
    }
  }
  int props = 0, nillable = 0, owning = 0;
  for (const soap::TRegistration& r : reg.Registrations("WSMDFe")) {
    // Classes with a parent are skipped, so the totals cover just the base shapes and do not mix
    // in the classes derived from them. A class counts once as owning, however many of its
    // properties are objects, date-times, decimals or object arrays.
    if (r.Call != soap::TRegistration::XSClass || r.Info->Parent) continue;
    bool owns = false;
    for (int i = 0; i < r.Info->PropCount; ++i) {
      const soap::TPropInfo& p = r.Info->Props[i];
      ++props;
      EXPECT_TRUE(p.Options & soap::xoOptional) << r.Name << "." << p.Name;
      nillable += (p.Options & soap::xoNillable) != 0;
      owns |= p.Kind == soap::TKind::Object || p.Kind == soap::TKind::DateTime ||
              p.Kind == soap::TKind::Decimal || p.Kind == soap::TKind::ObjectArray;
    }
    owning += owns;
  }
  EXPECT_EQ(props, 453);
  EXPECT_EQ(nillable, 313);
  EXPECT_EQ(owning, 26);
}

// The result has to match the 94 class registrations counted above, classes with a parent
// included.
TEST_F(MDFe, EveryMessageTypeRoundTrips) { EXPECT_EQ(RoundTripEveryClass("WSMDFe"), 94); }

TEST_F(MDFe, FreeingAMessageReleasesItsArraysThenItsObjects) {
  auto manual = std::make_unique<WSMDFe::MDFeManual2>();
  Fill(*manual, 3);
  TReleased r = ExpectReleaseOrder(std::move(manual));
  EXPECT_EQ(r.items, 6u);  // two of each list: CIOT, toll vouchers, drivers
  EXPECT_EQ(r.objects, 1u);
  auto aquaviario = std::make_unique<WSMDFe::MDFeAquaviario2>();
  Fill(*aquaviario, 2);
  r = ExpectReleaseOrder(std::move(aquaviario));
  EXPECT_EQ(r.items, 4u);
  EXPECT_EQ(r.objects, 7u);
  EXPECT_EQ(ExpectReleaseOrder(std::make_unique<WSMDFe::MDFeManual2>()).objects, 0u);
}

TEST_F(MDFe, CallsThroughTheProxy) {
  LoopbackSoapServer server;
  server.Answer(200, Envelope(
      "<SolicitarEmissaoMDFeResponse xmlns=\"http://tempuri.org/\"><SolicitarEmissaoMDFeResult xmlns:a=\"" +
      DC + "ZIZ.WebService\"><a:Objeto xmlns:b=\"" + DC + "Dominio.ObjetosDeValor.WebService.MDFe\">"
      "<b:protocoloMDFeManual>77</b:protocoloMDFeManual></a:Objeto><a:Status>true</a:Status>"
      "</SolicitarEmissaoMDFeResult></SolicitarEmissaoMDFeResponse>"));
  soap::THTTPRIO rio(server.URL());
  auto port = rio.As<WSMDFe::IMDFe>();
  WSMDFe::MDFeManual2 manual;
  manual.SetProtocolosDasCargas({10, 11});
  auto veiculo = std::make_unique<WSMDFe::Veiculo2>();
  veiculo->SetPlaca("ABC1D23");
  WSMDFe::ArrayOfVeiculo reboques;
  reboques.push_back(std::make_unique<WSMDFe::Veiculo2>());
  veiculo->SetReboques(std::move(reboques));
  manual.SetVeiculo(std::move(veiculo));
  auto reply = port->SolicitarEmissaoMDFe(&manual);
  ASSERT_NE(reply, nullptr);
  ASSERT_NE(reply->Objeto(), nullptr);
  EXPECT_EQ(&reply->Objeto()->ClassInfo(), &WSMDFe::ProtocoloMDFeManual2::TypeInfo_);
  EXPECT_EQ(reply->Objeto()->protocoloMDFeManual(), 77);
  EXPECT_EQ(server.LastSOAPAction(), "\"" + Service + "IMDFe/SolicitarEmissaoMDFe\"");
  // Both strings end with the closing quote of the xmlns attribute, so the fragments below can
  // continue directly with the closing bracket. Placa needs a declaration because its namespace
  // differs from that of the enclosing Veiculo, whereas the empty Veiculo inside Reboques inherits
  // it.
  const std::string mdfe = DC + "Dominio.ObjetosDeValor.WebService.MDFe\"";
  const std::string frota = DC + "Dominio.ObjetosDeValor.Embarcador.Frota\"";
  for (const std::string& e :
       {"<mdfeManual><ProtocolosDasCargas xmlns=\"" + mdfe + "><int xmlns=\"" + Arrays + "\">10</int>",
        "<Veiculo xmlns=\"" + mdfe + "><Placa xmlns=\"" + frota + ">ABC1D23</Placa>",
        "<Reboques xmlns=\"" + frota + "><Veiculo/></Reboques>"})
    EXPECT_NE(server.LastBody().find(e), std::string::npos) << e << " in " << server.LastBody();

  // dataEvento has no registration: it is not nillable, and none to send is refused unsent.
  int before = server.Requests();
  EXPECT_THROW(port->AtualizarSituacaoMDFeAquaviario("k", WSMDFe::StatusMDFe::Encerrado, "p", nullptr, "m", "x"),
               soap::ESOAPMessageError);
  EXPECT_EQ(server.Requests(), before);
  server.Answer(200, Envelope("<AtualizarSituacaoMDFeAquaviarioResponse xmlns=\"http://tempuri.org/\"/>"));
  soap::TXSDateTime quando;
  quando.XSToNative("2026-12-17T10:00:00-03:00");
  port->AtualizarSituacaoMDFeAquaviario("k", WSMDFe::StatusMDFe::Encerrado, "p", &quando, "m", "x");
  // Checks that the parameters stand next to each other in call order. The text stops at the
  // seconds, so fraction and offset are not pinned here.
  EXPECT_NE(server.LastBody().find("<statusMDFe>Encerrado</statusMDFe><protocolo>p</protocolo><dataEvento>2026-12-17T10:00:00"),
            std::string::npos)
      << server.LastBody();
}

}  // namespace
