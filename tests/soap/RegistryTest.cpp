// The registries: attribute texts, registrations that attach to nothing, lookups scoped to the
// unit that reads, and registering again.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "soap/AttributeText.h"
#include "soap/InvokeRegistry.h"
#include "soap/SOAPReader.h"
#include "soap/TypeRegistry.h"
#include "Units.h"

namespace {

const char* const ItensNS = "http://schemas.datacontract.org/2004/07/Probe.Itens";

TEST(AttributeText, ParsesThePairs) {
  soap::TAttributeText a("[Namespace=\"http://x/2004/07/A.B\", ArrayItemName=\"PostagemCorreios\"]");
  EXPECT_EQ(a.Value("Namespace"), "http://x/2004/07/A.B");
  EXPECT_EQ(a.Value("ArrayItemName"), "PostagemCorreios");
  EXPECT_FALSE(a.Has("ReturnName"));
  EXPECT_EQ(soap::TAttributeText("").Value("Namespace"), "");
  EXPECT_EQ(soap::TAttributeText::Compose({{"ReturnName", "GerarEncaixeRetiraResult"}}),
            "[ReturnName=\"GerarEncaixeRetiraResult\"]");
  for (const char* bad : {"Namespace=\"x\"", "[Namespace=x]", "[Namespace=\"x\",ArrayItemName=\"y\"]",
                          "[Other=\"x\"]", "[Namespace=\"x\", ]", "[", "[Namespace=\"x]"})
    EXPECT_THROW(soap::TAttributeText{bad}, soap::ESOAPRegistryError) << bad;
}

const soap::TIntfInfo Unregistered{"RegistryTest", "INowhere", "{}", nullptr};

TEST(Registry, RegistrationsThatAttachToNothingAreRefused) {
  EXPECT_THROW(soap::InvRegistry().RegisterMethodInfo(Unregistered, "Op", "", "", 0),
               soap::ESOAPRegistryError);
  EXPECT_THROW(soap::InvRegistry().RegisterDefaultSOAPAction(Unregistered, "x"),
               soap::ESOAPRegistryError);
  EXPECT_THROW(soap::InvRegistry().RegisterParamInfo(Unregistered, "Op", "p", "", "", 0),
               soap::ESOAPRegistryError);
  InitializeUnits();
  EXPECT_THROW(soap::InvRegistry().RegisterParamInfo(SoapProbe::IProbe::Info(), "NoSuchMethod",
                                                     "p", "", "", 4),
               soap::ESOAPRegistryError);
  EXPECT_EQ(soap::InvRegistry().Find(Unregistered), nullptr);

  static const soap::TTypeInfo lonely{.Kind = soap::TTypeKind::Class, .Unit = "RegistryTest",
                                      .Name = "Lonely"};
  EXPECT_THROW(soap::RemClassRegistry().RegisterExternalPropName(lonely, "Itens",
                                                                 "[ArrayItemName=\"Item\"]"),
               soap::ESOAPRegistryError);
  // A registered class, but no array of that name.
  EXPECT_THROW(soap::RemClassRegistry().RegisterExternalPropName(
                   SoapProbe::Pedido2::TypeInfo_, "Numero", "[ArrayItemName=\"x\"]"),
               soap::ESOAPRegistryError);
  EXPECT_THROW(soap::RemClassRegistry().RegisterXSInfo(SoapProbe::Pedido2::TypeInfo_, "u", "n"),
               soap::ESOAPRegistryError);
  EXPECT_THROW(soap::RemClassRegistry().RegisterXSClass(SoapProbe::info::Situacao, "u", "n"),
               soap::ESOAPRegistryError);
  EXPECT_TRUE(soap::RemClassRegistry().Registrations("RegistryTest").empty());
}

TEST(Registry, LookupsAreScopedToTheUnitAndPreferTheTypeClass) {
  InitializeUnits();
  auto& reg = soap::RemClassRegistry();
  EXPECT_EQ(reg.FindClass("SoapProbe", ItensNS, "Item"), &SoapProbe::Item2::TypeInfo_);
  // Registered after its element class, the type class still wins.
  EXPECT_EQ(reg.FindClass("SoapProbeOther", ItensNS, "Item"), &SoapProbeOther::Item3::TypeInfo_);
  EXPECT_EQ(reg.FindClass("WS_CEP", ItensNS, "Item"), nullptr);
  EXPECT_EQ(reg.FindClass("SoapProbe", "urn:other", "Item"), nullptr);
  // Both ways: class to name, name to class.
  const soap::TTypeEntry* item = reg.Find(SoapProbe::Item2::TypeInfo_);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->URI, ItensNS);
  EXPECT_EQ(item->Name, "Item2");
  EXPECT_EQ(item->XMLName(), "Item");
  EXPECT_EQ(reg.Find(SoapProbe::Item::TypeInfo_)->XMLName(), "Item");
  EXPECT_EQ(reg.FindType("SoapProbe", "http://schemas.datacontract.org/2004/07/Probe.Enumeradores",
                         "Situacao"),
            &SoapProbe::info::Situacao);
}

TEST(Registry, AReplyIsReadIntoTheReadingUnitsClasses) {
  InitializeUnits();
  // The item names its type; the first class registered under it belongs to another unit.
  const std::string xml =
      "<Pedido xmlns=\"http://schemas.datacontract.org/2004/07/Probe.Pedidos\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xmlns:it=\"http://schemas.datacontract.org/2004/07/Probe.Itens\">"
      "<Principal xsi:type=\"it:Item\"><Codigo xmlns=\"http://schemas.datacontract.org/2004/07/"
      "Probe.Itens\">X</Codigo></Principal><Versao>1</Versao><Volume xsi:nil=\"true\"/></Pedido>";
  auto back = soap::TSOAPReader::FromXML(xml, SoapProbe::Pedido2::TypeInfo_);
  auto& p = static_cast<SoapProbe::Pedido2&>(*back);
  ASSERT_NE(p.Principal(), nullptr);
  EXPECT_EQ(&p.Principal()->ClassInfo(), &SoapProbe::Item2::TypeInfo_);
  EXPECT_EQ(p.Principal()->Codigo(), "X");
  // A type the reading unit does not know is refused.
  std::string foreign = xml;
  foreign.replace(foreign.find("it:Item"), 7, "it:Nada");
  EXPECT_THROW(soap::TSOAPReader::FromXML(foreign, SoapProbe::Pedido2::TypeInfo_),
               soap::ESOAPMessageError);
}

TEST(Registry, RegisteringAgainAddsNothing) {
  InitializeUnits();
  auto& reg = soap::RemClassRegistry();
  auto before = reg.Registrations("SoapProbe");
  reg.RegisterXSClass(SoapProbe::Item2::TypeInfo_, ItensNS, "Item2", "Item");
  reg.RegisterExternalPropName(SoapProbe::Pedido2::TypeInfo_, "Itens", "[ArrayItemName=\"Item\"]");
  SoapProbe::RegisterProbeTypes();
  EXPECT_EQ(reg.Registrations("SoapProbe").size(), before.size());
  EXPECT_EQ(reg.Registrations("SoapProbe").size(), 16u);
  const soap::TInterfaceEntry* port = soap::InvRegistry().Find(SoapProbe::IProbe::Info());
  soap::InvRegistry().RegisterMethodInfo(SoapProbe::IProbe::Info(), "Enviar", "",
                                         "[ReturnName=\"EnviarResult\"]", 5);
  EXPECT_EQ(port->Methods.size(), 3u);
  EXPECT_EQ(port->ParamCount(), 5u);
}

}  // namespace

namespace {

// Tables handed over are counted and observed as they come and read at the first lookup of their
// unit, before a registration made after them, so the order is the order of the calls.
TEST(Registry, TablesCountAtOnceAndReadInTheirOrder) {
  static const soap::TTypeInfo a{.Kind = soap::TTypeKind::Class, .Unit = "KeptTables", .Name = "A"};
  static const soap::TTypeInfo b{.Kind = soap::TTypeKind::Class, .Unit = "KeptTables", .Name = "B"};
  static const soap::TTypeInfo c{.Kind = soap::TTypeKind::Class, .Unit = "KeptTables", .Name = "C"};
  static const soap::TTypeRow rows[] = {
      {soap::TRegistration::XSClass, &a, "urn:kept", "A", ""},
      {soap::TRegistration::XSClass, &b, "urn:kept", "B", "Bx"},
  };
  auto& reg = soap::RemClassRegistry();
  std::vector<std::string> seen;
  reg.SetCallObserver([&seen](const soap::TRegistration& r) { seen.push_back(r.Name); });
  reg.RegisterTable(rows, std::size(rows));
  reg.SetCallObserver({});
  EXPECT_EQ(seen, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(reg.CallCount("KeptTables"), 2u);
  reg.RegisterXSClass(c, "urn:kept", "C");
  std::vector<std::string> order;
  for (const soap::TRegistration& r : reg.Registrations("KeptTables")) order.push_back(r.Name);
  EXPECT_EQ(order, (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(reg.FindClass("KeptTables", "urn:kept", "Bx"), &b);
  EXPECT_EQ(reg.FindClass("KeptTables", "urn:kept", "B"), nullptr);
  ASSERT_NE(reg.Find(a), nullptr);
  EXPECT_EQ(reg.Find(a)->URI, "urn:kept");
  EXPECT_EQ(reg.Find(b)->XMLName(), "Bx");
  EXPECT_EQ(reg.CallCount("KeptTables"), 3u);

  // The tables are read as they are: a later row of a type wins over an earlier one, a call made
  // by itself over the tables before it, and a table handed over after a lookup over both.
  static const soap::TTypeInfo d{.Kind = soap::TTypeKind::Class, .Unit = "KeptTables", .Name = "D"};
  static const soap::TTypeRow twice[] = {
      {soap::TRegistration::XSClass, &d, "urn:kept", "D", "D1"},
      {soap::TRegistration::XSClass, &d, "urn:kept", "D", "D2"},
  };
  reg.RegisterTable(twice, std::size(twice));
  EXPECT_EQ(reg.FindClass("KeptTables", "urn:kept", "D1"), nullptr);
  EXPECT_EQ(reg.FindClass("KeptTables", "urn:kept", "D2"), &d);
  reg.RegisterXSClass(d, "urn:kept", "D", "D3");
  EXPECT_EQ(reg.FindClass("KeptTables", "urn:kept", "D2"), nullptr);
  EXPECT_EQ(reg.FindClass("KeptTables", "urn:kept", "D3"), &d);
  static const soap::TTypeRow later[] = {{soap::TRegistration::XSClass, &d, "urn:kept", "D", "D4"}};
  reg.RegisterTable(later, std::size(later));
  EXPECT_EQ(reg.FindClass("KeptTables", "urn:kept", "D3"), nullptr);
  EXPECT_EQ(reg.Find(d)->XMLName(), "D4");
  order.clear();
  for (const soap::TRegistration& r : reg.Registrations("KeptTables")) order.push_back(r.Name);
  EXPECT_EQ(order, (std::vector<std::string>{"A", "B", "C", "D"}));
  EXPECT_EQ(reg.CallCount("KeptTables"), 7u);

  static const soap::TIntfInfo port{"KeptTables", "IKept", "{00000000-0000-0000-0000-000000000001}",
                                    nullptr};
  static const soap::TInvokeRow calls[] = {
      {soap::TInvokeRow::Interface, &port, "urn:kept-port", "utf-8", "", "", 0},
      {soap::TInvokeRow::DefaultSOAPAction, &port, "urn:kept-port#%operationName%", "", "", "", 0},
      {soap::TInvokeRow::InvokeOptions, &port, "", "", "", "", soap::ioDocument},
      {soap::TInvokeRow::MethodInfo, &port, "Enviar", "", "[ReturnName=\"EnviarResult\"]", "", 5},
      {soap::TInvokeRow::ParamInfo, &port, "Enviar", "dados", "", "[Namespace=\"urn:d\"]", 4},
  };
  auto& inv = soap::InvRegistry();
  auto before = inv.CallCount();
  inv.RegisterTable(calls, std::size(calls));
  EXPECT_EQ(inv.CallCount() - before, 5u);
  const soap::TInterfaceEntry* e = inv.Find(port);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Namespace, "urn:kept-port");
  EXPECT_EQ(e->SOAPAction("Enviar"), "urn:kept-port#Enviar");
  EXPECT_TRUE(e->HasOption(soap::ioDocument));
  ASSERT_EQ(e->Methods.size(), 1u);
  EXPECT_EQ(e->Methods[0].ReturnAttributes.Value("ReturnName"), "EnviarResult");
  ASSERT_NE(e->Methods[0].FindParam("dados"), nullptr);
  EXPECT_EQ(e->Methods[0].FindParam("dados")->Attributes.Value("Namespace"), "urn:d");
  EXPECT_EQ(e->Methods[0].FindParam("dados")->Options, 4u);
}

}  // namespace
