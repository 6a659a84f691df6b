// The registries: attribute texts, registrations that attach to nothing, lookups scoped to the
// unit that reads, and registering again.
#include <gtest/gtest.h>

#include "AttributeText.h"
#include "SOAPReader.h"
#include "TypeRegistry.h"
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
