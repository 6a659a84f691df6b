// The load port's binding: what its unit registers and in which steps, its operations'
// registrations, XML names, and every one of its message types written and read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "soap/HTTPRIO.h"
#include "LoopbackServer.h"
#include "MessageFill.h"
#include "soap/SOAPReader.h"
#include "soap/SOAPWriter.h"
#include "soap/TypeRegistry.h"
#include "Units.h"
#include "WSCargas.h"

namespace {

// Checks the load port's unit by counting its registrations, replaying its registration steps and
// sending its messages. The fixture initializes the other units before WSCargas, so lookups run
// against registries that hold several units and must be scoped by unit name. The first tests read
// the tables as a whole, step by step and per operation; the later ones write objects to XML, read
// them back and release them. The last test drives the proxy against a loopback server and
// inspects both the reply object and the request that was sent.
const std::string DC = "http://schemas.datacontract.org/2004/07/";
const std::string Service = "http://tempuri.org/";

class Cargas : public ::testing::Test {
protected:
  void SetUp() override {
    InitializeUnits();
    WSCargas::Initialization();
  }
};

TEST_F(Cargas, TheUnitMakesItsRegistryCallsOnce) {
  // Of these 291 calls, 101 are methods and 187 are parameters, the results included. The total
  // must hold after a second Initialization too, since the fixture calls it before each test.
  EXPECT_EQ(soap::InvRegistry().CallCount("WSCargas"), 3u + 101u + 187u);
  EXPECT_EQ(soap::RemClassRegistry().CallCount("WSCargas"), 765u);
  const soap::TInterfaceEntry* port = soap::InvRegistry().Find(WSCargas::ICargas::Info());
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(port->Methods.size(), 101u);
  EXPECT_EQ(port->ParamCount(), 187u);
  std::map<soap::TRegistration::TCall, int> calls;
  std::map<soap::TTypeKind, int> kinds;
  for (const soap::TRegistration& r : soap::RemClassRegistry().Registrations("WSCargas")) {
    ++calls[r.Call];
    if (r.Call == soap::TRegistration::XSInfo) ++kinds[r.Info->Kind];
  }
  // The three kinds of call add up to the 765 above: 468 classes, 180 enumerations and arrays, and
  // 117 item names. The 180 split again into 91 and 89.
  EXPECT_EQ(calls[soap::TRegistration::XSClass], 468);
  EXPECT_EQ(calls[soap::TRegistration::XSInfo], 180);
  EXPECT_EQ(calls[soap::TRegistration::ExternalPropName], 117);
  EXPECT_EQ(kinds[soap::TTypeKind::Enumeration], 91);
  EXPECT_EQ(kinds[soap::TTypeKind::Array], 89);

  WSCargas::Initialization();
  EXPECT_EQ(soap::InvRegistry().CallCount("WSCargas"), 291u);
  EXPECT_EQ(soap::RemClassRegistry().CallCount("WSCargas"), 765u);
  EXPECT_EQ(port->Methods.size(), 101u);
}

TEST_F(Cargas, TheTablesHoldWhatTheContractHolds) {
  int classes = 0, props = 0, owning = 0, values = 0, arrays = 0;
  std::map<unsigned, int> options;
  for (const soap::TRegistration& r : soap::RemClassRegistry().Registrations("WSCargas")) {
    if (r.Call == soap::TRegistration::XSInfo) {
      values += r.Info->ValueCount;
      arrays += r.Info->Kind == soap::TTypeKind::Array;
    }
    // Leaves out the element classes, so that the 234 type classes, half of the 468 class
    // registrations, are each looked at once.
    if (r.Call != soap::TRegistration::XSClass || r.Info->Parent) continue;
    ++classes;
    bool owns = false;
    for (int i = 0; i < r.Info->PropCount; ++i) {
      const soap::TPropInfo& p = r.Info->Props[i];
      ++props;
      // The whole flag combination is the key, so a property falls into exactly one group: 708,
      // 1439, 31 and 25 add up to the 2203 properties.
      ++options[p.Options];
      // Marks a class with at least one property of these four kinds. The flag is added once per
      // class, so a class with five such properties still counts as one of the 147.
      owns |= p.Kind == soap::TKind::Object || p.Kind == soap::TKind::DateTime ||
              p.Kind == soap::TKind::Decimal || p.Kind == soap::TKind::ObjectArray;
    }
    owning += owns;
  }
  EXPECT_EQ(classes, 234);
  EXPECT_EQ(props, 2203);
  EXPECT_EQ(options[soap::xoOptional], 708);
  EXPECT_EQ(options[soap::xoOptional | soap::xoNillable], 1439);
  EXPECT_EQ(options[soap::xoNillable], 31);
  EXPECT_EQ(options[0], 25);
  EXPECT_EQ(owning, 147);
  EXPECT_EQ(values, 676);
  EXPECT_EQ(arrays, 89);
  EXPECT_EQ(WSCargas::CargaIntegracao2::TypeInfo_.PropCount, 269);
}

TEST_F(Cargas, TypeRegistrationRunsInSevenSteps) {
  // The five counts after calls add up to it: the second step has 52 types, 45 elements, no
  // enumerations, 3 arrays and 16 item names, which makes 116. The calls of all seven steps make
  // the unit's 765. The first and last names pin where a step begins and ends.
  struct Step {
    void (*Run)();
    int calls, types, elements, enums, arrays, items;
    const char *first, *last;
  };
  const Step steps[] = {
      {&WSCargas::RegisterCargasTypes1, 100, 5, 5, 48, 42, 0, "ArrayOfDocumentacao", "Proprietario"},
      {&WSCargas::RegisterCargasTypes2, 116, 52, 45, 0, 3, 16, "TipoComunicacaoRastreador2",
       "AlteracaoPedido"},
      {&WSCargas::RegisterCargasTypes3, 122, 50, 50, 0, 0, 22,
       "RetornoOfPaginacaoOfProtocolosVQbIXuKl51p1vPsU2", "BookingPortageRoutingInformation"},
      {&WSCargas::RegisterCargasTypes4, 109, 28, 28, 42, 2, 9, "BookingPortageFreight2",
       "StatusPedidoEmbarcador"},
      {&WSCargas::RegisterCargasTypes5, 130, 41, 33, 1, 25, 30, "StatusEXP", "ModalAereoManuseio"},
      {&WSCargas::RegisterCargasTypes6, 133, 46, 42, 0, 12, 33, "NotaFiscal6", "FreteValor"},
      {&WSCargas::RegisterCargasTypes7, 55, 12, 31, 0, 5, 7, "ISS2", "Carregamento2"},
  };
  for (const Step& step : steps) {
    std::vector<soap::TRegistration> seen;
    // The fixture has already registered everything, so the observer is what shows the calls of
    // this one step. It holds a reference to a vector local to this turn of the loop and must be
    // taken off again before that vector goes away.
    soap::RemClassRegistry().SetCallObserver([&seen](const soap::TRegistration& r) { seen.push_back(r); });
    step.Run();
    soap::RemClassRegistry().SetCallObserver({});
    SCOPED_TRACE(step.first);
    // Stops here on a wrong count, because front and back below need at least one call.
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(step.calls));
    int types = 0, elements = 0, enums = 0, arrays = 0, items = 0;
    for (std::size_t i = 0; i < seen.size(); ++i) {
      const soap::TRegistration& r = seen[i];
      if (r.Call == soap::TRegistration::ExternalPropName) {
        ++items;
        // Item names follow their class at once.
        std::size_t j = i;
        while (seen[j].Call == soap::TRegistration::ExternalPropName) --j;
        // Walks back over neighbouring item names to the call before them. With a class at 0 and
        // items at 1 and 2, both items end at 0 and must name that class. This relies on a step
        // not opening with an item name.
        EXPECT_EQ(seen[j].Info, r.Info);
      } else if (r.Call == soap::TRegistration::XSClass) {
        if (r.Info->Parent) {
          ++elements;
        } else {
          ++types;
        }
      } else if (r.Info->Kind == soap::TTypeKind::Enumeration) {
        ++enums;
      } else {
        // What remains is type information that is not an enumeration, which is counted as an
        // array.
        ++arrays;
      }
    }
    EXPECT_EQ(types, step.types);
    EXPECT_EQ(elements, step.elements);
    EXPECT_EQ(enums, step.enums);
    EXPECT_EQ(arrays, step.arrays);
    EXPECT_EQ(items, step.items);
    EXPECT_EQ(seen.front().Name, step.first);
    EXPECT_EQ(seen.back().Name, step.last);
  }
  // Each element class after its type class.
  std::map<const soap::TTypeInfo*, std::size_t> at;
  // The order is checked over the whole unit because an element class may come in a later step
  // than its type: the second step has 52 types but 45 elements, and the last has 12 types but 31
  // elements.
  auto all = soap::RemClassRegistry().Registrations("WSCargas");
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i].Call == soap::TRegistration::XSClass) at[all[i].Info] = i;
  for (auto [info, i] : at) {
    if (!info->Parent) continue;
    // Uses at and not the index operator: a parent that was never registered then throws, where
    // the operator would insert it at position 0 and let the comparison pass, besides changing the
    // map during the loop.
    EXPECT_LT(at.at(info->Parent), i) << info->Name;
  }
}

TEST_F(Cargas, PortAndOperationRegistrations) {
  const soap::TInterfaceEntry* port = soap::InvRegistry().Find(WSCargas::ICargas::Info());
  EXPECT_EQ(port->Namespace, Service);
  EXPECT_EQ(port->WSDLEncoding, "utf-8");
  EXPECT_TRUE(port->HasOption(soap::ioDocument));
  EXPECT_FALSE(port->HasOption(soap::ioLiteral));
  EXPECT_EQ(port->SOAPAction("VincularCargas"), Service + "ICargas/VincularCargas");
  EXPECT_EQ(port->SOAPAction("AdicionarCarga"), Service + "ICargas/AdicionarCarga");
  EXPECT_EQ(port->Methods.front().Name, "GerarEncaixeRetira");
  for (const soap::TMethodEntry& m : port->Methods) {
    EXPECT_EQ(m.ReturnAttributes.Text(), "[ReturnName=\"" + m.Name + "Result\"]");
    EXPECT_EQ(m.Options, 5u) << m.Name;
    // The result is registered as the last parameter, so a method without ordinary parameters
    // still has one entry, and back needs it to exist.
    ASSERT_FALSE(m.Params.empty());
    const soap::TParamEntry& ret = m.Params.back();
    EXPECT_EQ(ret.Name, m.Name + "Result");
    EXPECT_EQ(ret.Attributes.Text(), "[Namespace=\"" + DC + "ZIZ.WebService\"]");
    EXPECT_EQ(ret.Options, 4u);
  }
  // Renders each entry as name, attributes and options in one string, so a single comparison
  // covers the whole list with its order. The operation must be registered, because the result of
  // FindMethod is used directly.
  auto params = [port](const char* op) {
    std::vector<std::string> out;
    for (const soap::TParamEntry& p : port->FindMethod(op)->Params)
      out.push_back(p.Name + " " + p.Attributes.Text() + " " + std::to_string(p.Options));
    return out;
  };
  const std::string ret = " [Namespace=\"" + DC + "ZIZ.WebService\"] 4";
  // A list with the result alone means that no other parameter of the operation has a
  // registration.
  EXPECT_EQ(params("InformarSeparacaoMercadoria"),
            std::vector<std::string>{"InformarSeparacaoMercadoriaResult" + ret});
  EXPECT_EQ(params("FecharCarga"), std::vector<std::string>{"FecharCargaResult" + ret});
  EXPECT_EQ(params("BuscarCargasPorTransportador"),
            std::vector<std::string>{"BuscarCargasPorTransportadorResult" + ret});
  EXPECT_EQ(params("CriarFaixaTemperatura").size() + 2, params("AtualizarFaixaTemperatura").size());
  EXPECT_EQ(port->FindMethod("AtualizarFaixaTemperatura")->FindParam("faixaInicial")->Options, 4u);
  EXPECT_EQ(port->FindMethod("CriarFaixaTemperatura")->FindParam("faixaInicial"), nullptr);
  const soap::TParamEntry* forma = port->FindMethod("AverbarCarga")->FindParam("forma");
  ASSERT_NE(forma, nullptr);
  EXPECT_EQ(forma->Attributes.Text(), "[Namespace=\"" + DC + "Dominio.Enumeradores\"]");
  EXPECT_EQ(forma->Options, 0u);
  // A parameter can be left out of the table and still belong to the operation: the proxy test
  // below passes novoValorMercadoria and finds it in the request.
  EXPECT_EQ(port->FindMethod("AverbarCarga")->FindParam("novoValorMercadoria"), nullptr);
  EXPECT_EQ(port->FindMethod("AtualizarPLPeObejtoPostalCorreios")
                ->FindParam("postagensCorreios")
                ->Attributes.Text(),
            "[Namespace=\"" + DC + "Dominio.ObjetosDeValor.WebService.Carga\", "
            "ArrayItemName=\"PostagemCorreios\"]");
  EXPECT_EQ(port->FindMethod("BuscarCargasPorTransportadorV2")
                ->FindParam("naoRetornarCargasComplementares")
                ->Options,
            4u);
}

TEST_F(Cargas, XMLNamesComeFromTheRegistrations) {
  struct Case {
    const soap::TTypeInfo& info;
    std::string xml, ns;
  };
  // The number that ends a C++ name is not part of the XML name, and several classes may share
  // one: Veiculo2 and Veiculo4 have the same name and namespace. Looking that pair up must then
  // settle on one class, which the check after the loop fixes as Veiculo4.
  const Case cases[] = {
      {WSCargas::PaginacaoOfProtocolosoGuvdyq52::TypeInfo_, "PaginacaoOfProtocolosoGuvdyq5",
       DC + "ZIZ.WebService"},
      {WSCargas::RetornoOfArrayOfRateioFreteProdutoknUzgH842::TypeInfo_,
       "RetornoOfArrayOfRateioFreteProdutoknUzgH84", DC + "ZIZ.WebService"},
      {WSCargas::Veiculo2::TypeInfo_, "Veiculo", DC + "Dominio.ObjetosDeValor.Embarcador.Frota"},
      {WSCargas::Veiculo4::TypeInfo_, "Veiculo", DC + "Dominio.ObjetosDeValor.Embarcador.Frota"},
      {WSCargas::info::UnidadeMedida2, "UnidadeMedida", DC + "Dominio.Enumeradores"},
      {WSCargas::UnidadeMedida3::TypeInfo_, "UnidadeMedida", DC + "Dominio.ObjetosDeValor.Embarcador.CTe"},
      {WSCargas::UnidadeMedida::TypeInfo_, "UnidadeMedida", DC + "Dominio.ObjetosDeValor.Embarcador.CTe"},
      {WSCargas::info::ArrayOfPedido2, "ArrayOfPedido",
       DC + "Dominio.ObjetosDeValor.WebService.Rest.Unilever"},
      {WSCargas::info::ArrayOfstring, "ArrayOfstring",
       "http://schemas.microsoft.com/2003/10/Serialization/Arrays"},
  };
  for (const Case& c : cases) {
    const soap::TTypeEntry* e = soap::RemClassRegistry().Find(c.info);
    ASSERT_NE(e, nullptr) << c.info.Name;
    EXPECT_EQ(e->XMLName(), c.xml) << c.info.Name;
    EXPECT_EQ(e->URI, c.ns) << c.info.Name;
  }
  EXPECT_EQ(soap::RemClassRegistry().FindClass("WSCargas", DC + "Dominio.ObjetosDeValor.Embarcador.Frota",
                                               "Veiculo"),
            &WSCargas::Veiculo4::TypeInfo_);
  // Items of an array property take their element name from the registration made for that class
  // and property, not from the property's own name.
  struct Item {
    const soap::TTypeInfo& cls;
    const char *prop, *item;
  };
  const Item items[] = {{WSCargas::Cliente2::TypeInfo_, "Cidades", "anyType"},
                        {WSCargas::CargaIntegracao2::TypeInfo_, "DiasRestricaoEntrega", "DiaSemana"},
                        {WSCargas::PaginacaoOfint2::TypeInfo_, "Itens", "int"},
                        {WSCargas::Agrupador2::TypeInfo_, "Pedidos", "PedidoAgrupamento"}};
  for (const Item& i : items)
    EXPECT_EQ(soap::RemClassRegistry().ItemName(i.cls, i.prop), i.item) << i.prop;
}

// Takes in the type classes and the element classes, 234 of each.
TEST_F(Cargas, EveryMessageTypeRoundTrips) { EXPECT_EQ(RoundTripEveryClass("WSCargas"), 468); }

TEST_F(Cargas, WhatTheContractsWrite) {
  // None of the 269 properties is set yet, so the root must come out without children.
  WSCargas::CargaIntegracao2 contract;
  std::string xml = soap::TSOAPWriter::ToXML(contract);
  EXPECT_EQ(xml.find("><"), std::string::npos) << xml;  // no element inside
  EXPECT_EQ(xml.find("<CargaIntegracao xmlns=\"" + DC + "Dominio.ObjetosDeValor.WebService.Carga\""), 0u);
  // Zero, false, an empty string and an empty array all count as set and reach the XML, the last
  // two as elements that close themselves.
  contract.SetCFOP(0);
  contract.SetCargaPaletizada(false);
  contract.SetNumeroCarga("");
  contract.SetMotoristas({});
  WSCargas::ArrayOfDiaSemana dias;
  dias.push_back(WSCargas::DiaSemana{});
  contract.SetDiasRestricaoEntrega(std::move(dias));
  xml = soap::TSOAPWriter::ToXML(contract);
  for (const char* e : {"<CFOP>0</CFOP>", "<CargaPaletizada>false</CargaPaletizada>", "<NumeroCarga/>",
                        "<Motoristas/>", "<DiasRestricaoEntrega><DiaSemana xmlns=\""})
    EXPECT_NE(xml.find(e), std::string::npos) << e << " in " << xml;

  // Here the count is written as 0 without having been set, unlike the untouched properties of the
  // contract above.
  WSCargas::BookingPortageCargoDetails2 details;
  EXPECT_NE(soap::TSOAPWriter::ToXML(details).find("<TotalNumberOfPackages>0</TotalNumberOfPackages>"),
            std::string::npos);

  WSCargas::ModalAereo2 aereo;
  // The value is above 2147483647, the largest signed 32-bit number, so it comes back intact only
  // if writer, reader and property all keep 64 bits.
  aereo.SetNumeroMinuta(3000000000LL);
  xml = soap::TSOAPWriter::ToXML(aereo);
  EXPECT_NE(xml.find("<NumeroMinuta>3000000000</NumeroMinuta>"), std::string::npos) << xml;
  auto back = soap::TSOAPReader::FromXML(xml, WSCargas::ModalAereo2::TypeInfo_);
  EXPECT_EQ(static_cast<WSCargas::ModalAereo2&>(*back).NumeroMinuta(), 3000000000LL);

  // The texts are compared byte by byte, so the accented letters here must have the same encoding
  // as those in the unit's tables.
  EXPECT_STREQ(soap::EnumText(WSCargas::info::TipoContaBanco, 2), "Poupança");
  EXPECT_STREQ(soap::EnumText(WSCargas::info::TipoEmbarcacao, 50), "LançamentoDeLinhas");
  EXPECT_EQ(soap::EnumOrdinal(WSCargas::info::TipoEmbarcacao, "LançamentoDeLinhas"), 50);
}

TEST_F(Cargas, FreeingACTeReleasesItsArraysThenItsObjects) {
  auto cte = std::make_unique<WSCargas::CTe3>();
  Fill(*cte, 1);
  // The exact count also guards against a fill that leaves the object empty, which would give the
  // order check nothing to compare.
  EXPECT_EQ(ExpectReleaseOrder(std::move(cte)).objects, 25u);
}

}  // namespace

namespace {

TEST_F(Cargas, ACallThroughTheProxyInWCFForm) {
  LoopbackSoapServer server;
  // The reply mixes a default namespace with a prefixed one and marks Mensagem as nil. A nil
  // string still counts as specified and reads as empty, which the checks below tell apart from a
  // missing element.
  server.Answer(200, Envelope(
      "<VincularCargasResponse xmlns=\"http://tempuri.org/\"><VincularCargasResult "
      "xmlns:a=\"http://schemas.datacontract.org/2004/07/ZIZ.WebService\" "
      "xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\"><a:CodigoMensagem>200"
      "</a:CodigoMensagem><a:DataRetorno>17/12/2026 10:00:00</a:DataRetorno>"
      "<a:Mensagem i:nil=\"true\"/><a:Objeto>true</a:Objeto><a:Status>true</a:Status>"
      "</VincularCargasResult></VincularCargasResponse>"));
  soap::THTTPRIO rio(server.URL());
  auto port = rio.As<WSCargas::ICargas>();
  WSCargas::ArrayOfProtocolos2 protocolos;
  for (int p : {101, 102}) {
    auto protocolo = std::make_unique<WSCargas::Protocolos4>();
    protocolo->SetprotocoloIntegracaoCarga(p);
    protocolos.push_back(std::move(protocolo));
  }
  std::unique_ptr<WSCargas::RetornoOfboolean2> reply = port->VincularCargas(protocolos);
  ASSERT_NE(reply, nullptr);
  EXPECT_EQ(reply->CodigoMensagem(), 200);
  EXPECT_TRUE(reply->Objeto());
  EXPECT_TRUE(reply->Mensagem_Specified());
  EXPECT_EQ(reply->Mensagem(), "");
  EXPECT_EQ(server.LastSOAPAction(), "\"http://tempuri.org/ICargas/VincularCargas\"");
  // The parameter's element stays in the operation's namespace, while each item declares the
  // namespace of its own contract.
  EXPECT_NE(server.LastBody().find(
                "<VincularCargas xmlns=\"http://tempuri.org/\"><protocolos><Protocolos xmlns=\"" +
                DC + "Dominio.ObjetosDeValor.WebService.Carga\"><protocoloIntegracaoCarga>101<"),
            std::string::npos)
      << server.LastBody();

  server.Answer(200, Envelope("<AverbarCargaResponse xmlns=\"http://tempuri.org/\">"
                              "<AverbarCargaResult i:nil=\"true\" xmlns:i=\"http://www.w3.org/"
                              "2001/XMLSchema-instance\"/></AverbarCargaResponse>"));
  // The decimal is built from text and sent with its trailing zeros, as 1500.00. It lives on the
  // stack and is passed by address, so the call must not take ownership of it.
  soap::TXSDecimal valor("1500.00");
  // A result marked nil comes back as a null pointer, not as an empty object.
  EXPECT_EQ(port->AverbarCarga(1, 2, "B", 3, "OS", WSCargas::FormaAverbacaoCTE::Provisoria, &valor),
            nullptr);
  EXPECT_NE(server.LastBody().find("<forma>Provisoria</forma><novoValorMercadoria>1500.00<"),
            std::string::npos)
      << server.LastBody();
  // The decimal is not registered as nillable: none to send is refused before anything is sent.
  int before = server.Requests();
  EXPECT_THROW(port->AverbarCarga(1, 2, "B", 3, "OS", WSCargas::FormaAverbacaoCTE::Definitiva, nullptr),
               soap::ESOAPMessageError);
  // The exception alone could also follow a sent request; the unchanged count shows that the
  // refusal came first.
  EXPECT_EQ(server.Requests(), before);
}

}  // namespace
