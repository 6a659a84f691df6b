// The NF-e port's binding: its registrations and their pieces, lookups scoped to the unit
// although the load port registered the same names first, and its messages on the wire.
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
#include "WSNFe.h"

namespace {

// Checks a port whose unit repeats names of the load port's unit, so lookups that must stay within
// one unit get a test of their own. Registration is pinned first as totals and then as three
// consecutive pieces; after that, messages are written, freed and sent through a proxy to a
// loopback server. Reading a reply relies on the same registrations, since they decide which class
// an element becomes. InitializeFiscalPorts runs before each test on shared registries, so the
// fixed totals hold as long as repeating it adds nothing.
class NFe : public ::testing::Test {
protected:
  void SetUp() override { InitializeFiscalPorts(); }
};

TEST_F(NFe, TheUnitRegistersItsPortAndTypesOnce) {
  EXPECT_EQ(soap::InvRegistry().CallCount("WSNFe"), 3u + 34u + 82u);
  // The 286 calls are 174 classes, 80 type infos and 32 external property names. These figures
  // come back in the piece table, and 174 also in the round-trip test, so a new type changes
  // several places.
  EXPECT_EQ(soap::RemClassRegistry().CallCount("WSNFe"), 174u + 80u + 32u);
  const soap::TInterfaceEntry* port = soap::InvRegistry().Find(WSNFe::INFe::Info());
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(port->Methods.size(), 34u);
  EXPECT_EQ(port->ParamCount(), 82u);
  EXPECT_STREQ(WSNFe::INFe::Info().GUID, "{962A44B6-80C1-3A54-84D7-09A893F36BCC}");
  WSNFe::Initialization();
  EXPECT_EQ(soap::InvRegistry().CallCount("WSNFe"), 119u);
  EXPECT_EQ(soap::RemClassRegistry().CallCount("WSNFe"), 286u);
}

TEST_F(NFe, TypeRegistrationRunsInThreePieces) {
  // Each row gives a registration function with its counts of classes, type infos and external
  // property names. The columns add up to 61 + 67 + 46 = 174, 39 + 33 + 8 = 80 and 7 + 6 + 19 =
  // 32, the unit's totals.
  const std::vector<TPiece> pieces{{&WSNFe::RegisterNFeTypes1, 61, 39, 7},
                                   {&WSNFe::RegisterNFeTypes2, 67, 33, 6},
                                   {&WSNFe::RegisterNFeTypes3, 46, 8, 19}};
  auto seen = CheckPieces("WSNFe", pieces);
  // The boundary between pieces falls inside a pair: the first ends with CanhotoNotaFiscal2, and
  // the second starts with CanhotoNotaFiscal, which derives from it. Running the pieces in another
  // order would register the derived class first.
  EXPECT_EQ(seen[0].back().Info, &WSNFe::CanhotoNotaFiscal2::TypeInfo_);
  EXPECT_EQ(seen[1].front().Info, &WSNFe::CanhotoNotaFiscal::TypeInfo_);
  EXPECT_EQ(WSNFe::CanhotoNotaFiscal::TypeInfo_.Parent, &WSNFe::CanhotoNotaFiscal2::TypeInfo_);
  std::map<soap::TTypeKind, int> kinds;
  for (const auto& piece : seen)
    for (const soap::TRegistration& r : piece)
      if (r.Call == soap::TRegistration::XSInfo) ++kinds[r.Info->Kind];
  EXPECT_EQ(kinds[soap::TTypeKind::Enumeration], 50);
  EXPECT_EQ(kinds[soap::TTypeKind::Array], 30);
}

TEST_F(NFe, PortAndParameterRegistrations) {
  const soap::TInterfaceEntry* port = soap::InvRegistry().Find(WSNFe::INFe::Info());
  CheckPlatformPort(*port, "INFe");
  const std::map<std::string, int> kinds{{"int", 27},   {"decimal", 1}, {"string", 20},
                                         {"dateTime", 1}, {"class", 14},  {"array", 9},
                                         {"stream", 4},   {"result", 34}};
  // The table adds up to 110 entries while the port has 82 parameter registrations. The difference
  // is the 27 int entries and the 1 decimal, taraContainer, which has no registration, as the null
  // lookup below shows.
  EXPECT_EQ(CheckParamRegistrations("WSNFe", *port), kinds);
  EXPECT_EQ(port->FindMethod("EnvioNFeColeta")->FindParam("listaLacres")->Attributes.Text(),
            "[Namespace=\"" + Arrays + "\", ArrayItemName=\"string\"]");
  EXPECT_EQ(port->FindMethod("EnviarImagemCanhoto")->FindParam("dataEntregaNotaCliente")->Options, 4u);
  EXPECT_EQ(port->FindMethod("EnvioNFeColeta")->FindParam("taraContainer"), nullptr);
  EXPECT_EQ(port->SOAPAction("ConfirmarRecebimentoNotaFiscalComRecebimentoConfirmadoNoDestinatario"),
            Service + "INFe/ConfirmarRecebimentoNotaFiscalComRecebimentoConfirmadoNoDestinatario");
}

TEST_F(NFe, LookupsStayInsideTheUnit) {
  EXPECT_EQ(SharedPairs("WSNFe", "WSCargas"), (std::pair<int, int>{215, 254}));
  const std::string nfe = DC + "Dominio.ObjetosDeValor.Embarcador.NFe";
  const std::string carga = DC + "Dominio.ObjetosDeValor.WebService.Carga";
  auto& reg = soap::RemClassRegistry();
  // The numeric suffixes carry no meaning across units: NotaFiscal under WebService.Carga is
  // NotaFiscal3 here but NotaFiscal4 in WSCargas, while NotaFiscal4 here belongs to the NFe
  // namespace. Copying a class name from one unit to the other can therefore pick the wrong type.
  EXPECT_EQ(reg.FindClass("WSNFe", nfe, "NotaFiscal"), &WSNFe::NotaFiscal4::TypeInfo_);
  EXPECT_EQ(reg.FindClass("WSNFe", carga, "NotaFiscal"), &WSNFe::NotaFiscal3::TypeInfo_);
  EXPECT_EQ(reg.FindClass("WSCargas", carga, "NotaFiscal"), &WSCargas::NotaFiscal4::TypeInfo_);
  EXPECT_EQ(reg.FindClass("WSNFe", DC + "Dominio.ObjetosDeValor.Embarcador.Pessoas", "Certificado"),
            &WSNFe::Certificado2::TypeInfo_);
  EXPECT_EQ(reg.FindType("WSNFe", DC + "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoContaBanco"),
            &WSNFe::info::TipoContaBanco);
  EXPECT_EQ(reg.Find(WSNFe::info::ArrayOfNotaFiscal2)->XMLName(), "ArrayOfNotaFiscal");
  EXPECT_EQ(reg.Find(WSNFe::info::ArrayOfNotaFiscal2)->URI, carga);
  EXPECT_EQ(reg.Find(WSNFe::info::ArrayOfNotaFiscal)->URI, nfe);
  EXPECT_EQ(reg.Find(WSNFe::info::OrgaoEmissorRG)->URI, DC + "Dominio.ObjetosDeValor.Enumerador");
  EXPECT_EQ(reg.Find(WSNFe::Empresa2::TypeInfo_)->XMLName(), "Empresa");
  EXPECT_EQ(reg.Find(WSNFe::Empresa4::TypeInfo_)->URI, DC + "Dominio.ObjetosDeValor");
}

TEST_F(NFe, EveryMessageTypeRoundTrips) { EXPECT_EQ(RoundTripEveryClass("WSNFe"), 174); }

TEST_F(NFe, ArrayItemsTravelUnderTheirRegisteredNames) {
  WSNFe::Pedido2 pedido;
  WSNFe::ArrayOfProduto produtos;
  produtos.push_back(std::make_unique<WSNFe::Produto2>());
  pedido.SetProdutosPedido(std::move(produtos));
  WSNFe::ArrayOfCargaPedidoProduto cargaProdutos;
  cargaProdutos.push_back(std::make_unique<WSNFe::CargaPedidoProduto2>());
  pedido.SetProdutos(std::move(cargaProdutos));
  WSNFe::ArrayOfNotaFiscal2 notas;
  notas.push_back(std::make_unique<WSNFe::NotaFiscal3>());
  pedido.SetNotasFiscais(std::move(notas));
  pedido.SetCNPJsDestinatariosNaoAutorizados({"1"});
  // Item elements take their registered name, not the property's: ProdutosPedido holds Produto,
  // and Produtos holds CargaPedidoProduto. These two items open an xmlns of their own, while the
  // NotaFiscal item is written without one.
  std::string xml = soap::TSOAPWriter::ToXML(pedido);
  for (const char* e : {"<ProdutosPedido><Produto xmlns=\"", "<Produtos><CargaPedidoProduto xmlns=\"",
                        "<NotasFiscais><NotaFiscal/></NotasFiscais>",
                        "<CNPJsDestinatariosNaoAutorizados><string xmlns=\"http://schemas.microsoft.com/"
                        "2003/10/Serialization/Arrays\">1</string>"})
    EXPECT_NE(xml.find(e), std::string::npos) << e << " in " << xml;

  WSNFe::Produto2 produto;
  // Camada is set first but must be written after CSTICMS, so the element order does not follow
  // the order of the setter calls.
  produto.SetCamada(std::make_unique<soap::TXSDecimal>("2"));
  produto.SetCSTICMS("060");
  xml = soap::TSOAPWriter::ToXML(produto);
  EXPECT_LT(xml.find("<CSTICMS>"), xml.find("<Camada>")) << xml;
  WSNFe::Protocolos4 protocolo;
  protocolo.SetprotocoloIntegracaoCarga(7);
  // Comparing the whole string also shows that properties never set leave no element behind, and
  // that Protocolos4 is written under its XML name Protocolos.
  EXPECT_EQ(soap::TSOAPWriter::ToXML(protocolo),
            "<Protocolos xmlns=\"" + DC + "Dominio.ObjetosDeValor.WebService.Carga\" xmlns:xsi=\""
            "http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
            "<protocoloIntegracaoCarga>7</protocoloIntegracaoCarga></Protocolos>");
  EXPECT_STREQ(soap::EnumText(WSNFe::info::TipoContaBanco, 2), "Poupança");
  EXPECT_STREQ(soap::EnumText(WSNFe::info::TipoEmbarcacao, 50), "LançamentoDeLinhas");
}

TEST_F(NFe, FreeingAMessageReleasesItsArraysThenItsObjects) {
  auto nota = std::make_unique<WSNFe::NotaFiscal3>();
  Fill(*nota, 2);
  TReleased r = ExpectReleaseOrder(std::move(nota));
  EXPECT_EQ(r.items, 2u);    // the products, although Produtos stands after Peso
  EXPECT_EQ(r.objects, 6u);  // DataEmissao, Destinatario, Emitente, Peso, Valor, ValorFrete
  auto frete = std::make_unique<WSNFe::FreteValor2>();
  Fill(*frete, 2);
  r = ExpectReleaseOrder(std::move(frete));
  EXPECT_EQ(r.items, 2u);
  EXPECT_EQ(r.objects, 7u);
  auto pedido = std::make_unique<WSNFe::Pedido2>();
  Fill(*pedido, 3);
  ExpectReleaseOrder(std::move(pedido));
  EXPECT_EQ(ExpectReleaseOrder(std::make_unique<WSNFe::Banco2>()).objects, 0u);
}

TEST_F(NFe, CallsThroughTheProxy) {
  LoopbackSoapServer server;
  server.Answer(200, Envelope(
      "<BuscarNotasFiscaisVinculadasResponse xmlns=\"http://tempuri.org/\">"
      "<BuscarNotasFiscaisVinculadasResult xmlns:a=\"" + DC + "ZIZ.WebService\">"
      "<a:Objeto><a:Itens xmlns:b=\"" + DC + "Dominio.ObjetosDeValor.Embarcador.NFe\">"
      "<b:NotaFiscal><b:Chave>352612</b:Chave><b:Numero>55</b:Numero></b:NotaFiscal></a:Itens>"
      "<a:NumeroTotalDeRegistro>9</a:NumeroTotalDeRegistro></a:Objeto><a:Status>true</a:Status>"
      "</BuscarNotasFiscaisVinculadasResult></BuscarNotasFiscaisVinculadasResponse>"));
  soap::THTTPRIO rio(server.URL());
  auto port = rio.As<WSNFe::INFe>();
  auto reply = port->BuscarNotasFiscaisVinculadas(1, 2, "chave", 0, 50);
  ASSERT_NE(reply, nullptr);
  EXPECT_EQ(server.LastSOAPAction(), "\"" + Service + "INFe/BuscarNotasFiscaisVinculadas\"");
  ASSERT_NE(reply->Objeto(), nullptr);
  EXPECT_EQ(reply->Objeto()->NumeroTotalDeRegistro(), 9);
  ASSERT_EQ(reply->Objeto()->Itens().Length(), 1u);
  // Going through the base pointer asks the object for its own class: NotaFiscal in the NFe
  // namespace has to become this unit's NotaFiscal4, in line with the lookup test.
  const soap::TRemotable* nota = reply->Objeto()->Itens()[0];
  EXPECT_EQ(&nota->ClassInfo(), &WSNFe::NotaFiscal4::TypeInfo_);
  EXPECT_EQ(reply->Objeto()->Itens()[0]->Chave(), "352612");

  server.Answer(200, Envelope("<EnvioNFeColetaResponse xmlns=\"http://tempuri.org/\"/>"));
  soap::TXSDecimal tara("2200.50");
  // The decimal keeps its text, so 2200.50 is sent with its final zero. A list with no items still
  // produces an empty element, here listaChaves.
  port->EnvioNFeColeta("OS1", "MSKU1", &tara, {"L1", "L2"}, {});
  EXPECT_NE(server.LastBody().find("<taraContainer>2200.50</taraContainer><listaLacres><string xmlns=\"" +
                                   Arrays + "\">L1</string><string xmlns=\"" + Arrays + "\">L2</string>"
                                   "</listaLacres><listaChaves/>"),
            std::string::npos)
      << server.LastBody();
  // Without taraContainer the call is refused, and the unchanged count shows that no request was
  // sent.
  int before = server.Requests();
  EXPECT_THROW(port->EnvioNFeColeta("OS1", "MSKU1", nullptr, {}, {}), soap::ESOAPMessageError);
  EXPECT_EQ(server.Requests(), before);

  server.Answer(200, Envelope("<EnviarImagemCanhotoResponse xmlns=\"http://tempuri.org/\"/>"));
  // Here the null date is accepted and sent as xsi:nil, unlike the null decimal above:
  // dataEntregaNotaCliente has a registration with options, taraContainer has none.
  port->EnviarImagemCanhoto("", "", 1, 2, "t", nullptr, "k", 3, 4, "c");
  EXPECT_NE(server.LastBody().find("<dataEntregaNotaCliente xsi:nil=\"true\"/>"), std::string::npos)
      << server.LastBody();

  server.Answer(200, Envelope("<EnviarStreamImagemCanhotoResponse xmlns=\"http://tempuri.org/\">"
                              "<EnviarStreamImagemCanhotoResult xmlns:a=\"" + DC + "ZIZ.WebService\">"
                              "<a:Objeto>token</a:Objeto></EnviarStreamImagemCanhotoResult>"
                              "</EnviarStreamImagemCanhotoResponse>"));
  // The four bytes are sent as base64: the first three give iVBO, and the last, 0x47, gives Rw
  // followed by two padding signs.
  auto token = port->EnviarStreamImagemCanhoto({0x89, 'P', 'N', 'G'});
  ASSERT_NE(token, nullptr);
  EXPECT_EQ(token->Objeto(), "token");
  EXPECT_NE(server.LastBody().find("<imagem>iVBORw==</imagem>"),
            std::string::npos)
      << server.LastBody();
}

}  // namespace
