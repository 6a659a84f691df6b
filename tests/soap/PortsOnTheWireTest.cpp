// Every port called through real HTTP against a stand-in that refuses what its service refuses:
// the request it accepts, the reply read back, and each refusal reaching the caller as an error.
// Then what the platform's replies carry (nil objects), and text members both ways.
#include <gtest/gtest.h>

#include <functional>
#include <pugixml.hpp>

#include "FiscalPorts.h"
#include "soap/HTTPRIO.h"
#include "LoopbackServer.h"
#include "soap/SOAPReader.h"
#include "soap/TypeRegistry.h"
#include "Units.h"
#include "WSCTe.h"
#include "WSCargas.h"
#include "WSMDFe.h"
#include "WSNFe.h"

namespace {

const std::string ZIZ = DC + "ZIZ.WebService";
const std::string I = "xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\"";

// A reply of the platform's ports as WCF writes it: the envelope's members in the ZIZ namespace.
std::string PlatformReply(const std::string& operation, const std::string& objeto,
                          const std::string& mensagem = "<a:Mensagem i:nil=\"true\"/>") {
  // The prefixes a and i are bound on the Result element, so the objeto and mensagem fragments can
  // use them undeclared. Members stand in alphabetical order, the default of WCF's data contract
  // serializer: CodigoMensagem, DataRetorno, Mensagem, Objeto, Status. A new member belongs in its
  // alphabetical place.
  return Envelope("<" + operation + "Response xmlns=\"http://tempuri.org/\"><" + operation +
                  "Result xmlns:a=\"" + ZIZ + "\" " + I + "><a:CodigoMensagem>0</a:CodigoMensagem>"
                  "<a:DataRetorno>17/12/2026 09:00:00</a:DataRetorno>" + mensagem + objeto +
                  "<a:Status>true</a:Status></" + operation + "Result></" + operation + "Response>");
}

struct PortCase {
  std::string port, action, ns, operation, reply;
  // Calls the operation and answers what it read, as a text.
  std::function<std::string(soap::THTTPRIO&)> call;
  std::string read;
  std::string sent;  // a piece of the request's body
};

// The cases cover different message styles: the platform's ports answer with its common envelope,
// InvoiceCareServicesSoap with a bare text, ISDM and ISDMCep with xsi:type on values, and
// WSTransacional is called with an empty action.
std::vector<PortCase> PortCases() {
  return {
      {"ICargas", Service + "ICargas/GerarCarregamento", Service, "GerarCarregamento",
       PlatformReply("GerarCarregamento", "<a:Objeto>4711</a:Objeto>"),
       [](soap::THTTPRIO& rio) {
         WSCargas::Carregamento3 carregamento;
         carregamento.SetNumeroCarregamento("C-1");
         // Two items are sent, but the expected piece stops after the first: it is there to fix
         // the items' element name and their namespace, which differs from that of the list
         // itself.
         carregamento.SetProtocolosPedidos({5, 6});
         auto reply = rio.As<WSCargas::ICargas>()->GerarCarregamento(&carregamento);
         // A true Status prints as 1, hence the expected text "4711 1".
         return std::to_string(reply->Objeto()) + " " + std::to_string(reply->Status());
       },
       "4711 1",
       "<GerarCarregamento xmlns=\"" + Service + "\"><carregamento><NumeroCarregamento xmlns=\"" + DC +
           "Dominio.ObjetosDeValor.Embarcador.Carga\">C-1</NumeroCarregamento><ProtocolosPedidos "
           "xmlns=\"" + DC + "Dominio.ObjetosDeValor.Embarcador.Carga\"><int xmlns=\"" + Arrays +
           "\">5</int>"},
      {"INFe", Service + "INFe/IntegrarNotaFiscal", Service, "IntegrarNotaFiscal",
       PlatformReply("IntegrarNotaFiscal", "<a:Objeto>88</a:Objeto>"),
       [](soap::THTTPRIO& rio) {
         // The token is set before its type, yet the expected body has TipoNotaFiscalIntegrada
         // first: the order on the wire does not follow the order of the setter calls.
         WSNFe::TokenNF2 token;
         token.SetToken("tk-1");
         token.SetTipoNotaFiscalIntegrada(WSNFe::TipoNotaFiscalIntegrada::RemessaPallet);
         return std::to_string(rio.As<WSNFe::INFe>()->IntegrarNotaFiscal(&token)->Objeto());
       },
       "88",
       "<tokenXML><TipoNotaFiscalIntegrada xmlns=\"" + DC + "Dominio.ObjetosDeValor.Embarcador.NFe\">"
       "RemessaPallet</TipoNotaFiscalIntegrada><Token xmlns=\"" + DC +
           "Dominio.ObjetosDeValor.Embarcador.NFe\">tk-1</Token></tokenXML>"},
      {"ICTe", Service + "ICTe/VerificarSituacaoCTe", Service, "VerificarSituacaoCTe",
       PlatformReply("VerificarSituacaoCTe",
                     "<a:Objeto xmlns:b=\"" + DC + "Dominio.ObjetosDeValor.WebService.CTe\">"
                     "<b:SituacaoCTe><b:ChaveCTe>k1</b:ChaveCTe><b:ProtocoloCTe>3</b:ProtocoloCTe>"
                     "<b:SituacaoDocumento>Aprovado</b:SituacaoDocumento></b:SituacaoCTe>"
                     "<b:SituacaoCTe><b:ChaveCTe>k2</b:ChaveCTe>"
                     "<b:SituacaoDocumento>NaoLocalizado</b:SituacaoDocumento></b:SituacaoCTe>"
                     "</a:Objeto>"),
       [](soap::THTTPRIO& rio) {
         // The second SituacaoCTe in the reply has no ProtocoloCTe, so this also covers an object
         // whose number is absent. Enumeration values are turned back into their XML names, which
         // gives "k1=Aprovado k2=NaoLocalizado " with the trailing blank left by the loop.
         auto reply = rio.As<WSCTe::ICTe>()->VerificarSituacaoCTe({"k1", "k2"});
         std::string read;
         for (std::size_t i = 0; i < reply->Objeto().size(); ++i)
           read += reply->Objeto()[i]->ChaveCTe() + "=" +
                   soap::EnumText(WSCTe::info::SituacaoDocumento,
                                  static_cast<int>(reply->Objeto()[i]->SituacaoDocumento())) + " ";
         return read;
       },
       "k1=Aprovado k2=NaoLocalizado ",
       "<chavesCTe><string xmlns=\"" + Arrays + "\">k1</string><string xmlns=\"" + Arrays +
           "\">k2</string></chavesCTe>"},
      {"IMDFe", Service + "IMDFe/ConsultaStatusMDFePorChaveCTe", Service,
       "ConsultaStatusMDFePorChaveCTe",
       PlatformReply("ConsultaStatusMDFePorChaveCTe", "<a:Objeto>Encerrado</a:Objeto>"),
       [](soap::THTTPRIO& rio) {
         // The reply's Objeto is an enumeration name straight in the envelope, with no object
         // around it; EnumText converts the value read back to "Encerrado".
         auto reply = rio.As<WSMDFe::IMDFe>()->ConsultaStatusMDFePorChaveCTe("4126");
         return std::string(soap::EnumText(WSMDFe::info::StatusMDFe,
                                           static_cast<int>(reply->Objeto())));
       },
       "Encerrado",
       "<ConsultaStatusMDFePorChaveCTe xmlns=\"" + Service + "\"><chaveCTe>4126</chaveCTe>"},
      {"InvoiceCareServicesSoap", "http://tempuri.org/ObterListagemNFe", "http://tempuri.org/",
       "ObterListagemNFe",
       Envelope("<ObterListagemNFeResponse xmlns=\"http://tempuri.org/\"><ObterListagemNFeResult>"
                "3526;3527</ObterListagemNFeResult></ObterListagemNFeResponse>"),
       [](soap::THTTPRIO& rio) {
         return rio.As<InvoiceCareServices1::InvoiceCareServicesSoap>()->ObterListagemNFe(
             "usuario", "senha", 1, "12/2026");
       },
       "3526;3527",
       "<ObterListagemNFe xmlns=\"http://tempuri.org/\"><userName>usuario</userName><Password>senha"
       "</Password><tipoNfe>1</tipoNfe><PeriodoMesAno>12/2026</PeriodoMesAno></ObterListagemNFe>"},
      {"ISDM", "urn:U_SDM-ISDM#XmlArmazenado", "urn:U_SDM-ISDM", "XmlArmazenado",
       Envelope("<NS1:XmlArmazenadoResponse xmlns:NS1=\"urn:U_SDM-ISDM\">"
                "<return xsi:type=\"xsd:unsignedByte\">1</return></NS1:XmlArmazenadoResponse>"),
       [](soap::THTTPRIO& rio) {
         // The unsignedByte comes back as a number, so std::to_string gives the text "1" and not
         // the character with that code.
         return std::to_string(rio.As<WS_MDE::ISDM>()->XmlArmazenado("grupo", "3526"));
       },
       "1",
       "<XmlArmazenado xmlns=\"urn:U_SDM-ISDM\" soap:encodingStyle=\"http://schemas.xmlsoap.org/soap/"
       "encoding/\"><grupo xmlns=\"\" xsi:type=\"xsd:string\">grupo</grupo><chave xmlns=\"\" "
       "xsi:type=\"xsd:string\">3526</chave></XmlArmazenado>"},
      {"ISDMCep", "urn:U_SDM-ISDMCep#ConsultaEndereco", "urn:U_SDM-ISDMCep", "ConsultaEndereco",
       Envelope("<NS1:ConsultaEnderecoResponse xmlns:NS1=\"urn:U_SDM-ISDMCep\" "
                "xmlns:NS2=\"urn:ActionWebService\"><return xsi:type=\"NS2:CepStructArray\">"
                "<item xsi:type=\"NS2:CepStruct\"><cod_munic>4106902</cod_munic><cep>80010000</cep>"
                "<endereco>Rua XV de Novembro</endereco><uf>PR</uf><nome_munic>Curitiba</nome_munic>"
                "<bairro>Centro</bairro></item></return></NS1:ConsultaEnderecoResponse>"),
       [](soap::THTTPRIO& rio) {
         // The size is tested before indexing, so a reply read as an empty array yields "?" and a
         // plain mismatch instead of an access out of bounds. The limit of 10 reappears in the
         // expected body typed as xsd:int, beside parameters typed as xsd:string.
         auto ceps = rio.As<WS_CEP::ISDMCep>()->ConsultaEndereco("hash", "XV", "Centro",
                                                                 "Curitiba", "PR", 10, "");
         return ceps.size() == 1 ? ceps[0]->cep() + " " + ceps[0]->nome_munic() : "?";
       },
       "80010000 Curitiba",
       "<uf xmlns=\"\" xsi:type=\"xsd:string\">PR</uf><limit xmlns=\"\" xsi:type=\"xsd:int\">10</limit>"},
      {"WSTransacional", "", "http://webservice.pamcard.jee.pamcary.com.br", "execute",
       Envelope("<ns2:executeResponse xmlns:ns2=\"http://webservice.pamcard.jee.pamcary.com.br\">"
                "<return><fields><key>mensagem.codigo</key><value>0</value></fields></return>"
                "</ns2:executeResponse>"),
       [](soap::THTTPRIO& rio) {
         WS_PamCard::requestTO request;
         request.Setcontext("FindCard");
         auto reply = rio.As<WS_PamCard::WSTransacional>()->execute(&request);
         // The entry read is the fields element and not the return around it: its key and value
         // are reached directly from reply[0].
         return reply.size() == 1 ? reply[0]->key() + "=" + reply[0]->value() : "?";
       },
       "mensagem.codigo=0",
       "<execute xmlns=\"http://webservice.pamcard.jee.pamcary.com.br\"><arg0 xmlns=\"\"><context>"
       "FindCard</context></arg0></execute>"},
  };
}

class PortsOnTheWire : public ::testing::Test {
protected:
  // Runs ahead of each test of this fixture, so within one process the initialization is repeated
  // and has to tolerate that.
  void SetUp() override { InitializeFiscalPorts(); }
};

TEST_F(PortsOnTheWire, EachPortsRequestIsAcceptedAndItsReplyRead) {
  for (const PortCase& c : PortCases()) {
    SCOPED_TRACE(c.port);
    ServiceStandIn service;
    service.Offer({c.action, c.ns, c.operation, c.reply});
    soap::THTTPRIO rio(service.URL());
    EXPECT_EQ(c.call(rio), c.read);
    // The piece is matched as raw text: inside it, member order, namespace declarations and
    // attribute order are fixed, while the rest of the request is left open. The body is printed
    // when the match fails.
    EXPECT_NE(service.LastBody().find(c.sent), std::string::npos) << service.LastBody();
    // Exactly one accepted request and none refused also rules out a first attempt that failed and
    // was silently repeated.
    EXPECT_EQ(service.Accepted(), 1);
    EXPECT_EQ(service.Refused(), 0) << service.LastBody();
  }
}

// Crosses the refusals with the ports, so a port that handles errors differently shows up under
// its own trace. A new refusal has to be expressible for any case, using just the members of
// PortCase.
TEST_F(PortsOnTheWire, WhatEachServiceRefusesReachesTheCallerAsAnError) {
  struct Refusal {
    const char* what;
    // How the stand-in is set up for the case's operation.
    std::function<void(ServiceStandIn&, const PortCase&)> offer;
    std::string message;  // part of the error's message
    // True where the answer is a SOAP fault, which must arrive as ERemotableException; false where
    // the client itself finds the reply unreadable.
    bool fault;           // raised as the service's fault
  };
  const Refusal refusals[] = {
      {"a fault with status 500",
       [](ServiceStandIn& s, const PortCase& c) {
         // SOAP 1.1 over HTTP sends faults with status 500, so the body has to be read despite the
         // error status: the caller is to see "Carga inexistente", not just a failed request.
         s.Offer({c.action, c.ns, c.operation, FaultEnvelope("s:Server", "Carga inexistente"), 500});
       },
       "Carga inexistente", true},
      {"a fault with status 200",
       [](ServiceStandIn& s, const PortCase& c) {
         // Here the status tells nothing and the fault has to be recognized from the body alone.
         s.Offer({c.action, c.ns, c.operation, FaultEnvelope("s:Client", "Token expirado"), 200});
       },
       "Token expirado", true},
      {"an action the service does not know",
       [](ServiceStandIn& s, const PortCase& c) {
         s.Offer({c.action + "V2", c.ns, c.operation, c.reply});
       },
       "ContractFilter mismatch", true},
      {"a request element of another namespace",
       [](ServiceStandIn& s, const PortCase& c) {
         s.Offer({c.action, c.ns + "v2/", c.operation, c.reply});
       },
       "Error in deserializing", true},
      {"a reply envelope cut short",
       [](ServiceStandIn& s, const PortCase& c) {
         // Half of the text loses at least the envelope's closing tag, so the XML cannot parse.
         // The HTTP exchange itself succeeds, which is why the error is the client's own and no
         // fault.
         s.Offer({c.action, c.ns, c.operation, c.reply.substr(0, c.reply.size() / 2)});
       },
       "not well-formed", false},
      {"a reply that is no SOAP 1.1 envelope",
       [](ServiceStandIn& s, const PortCase& c) {
         // This is well-formed XML in the SOAP 1.2 namespace, so it passes the parser and must be
         // stopped by the check of the envelope's namespace.
         s.Offer({c.action, c.ns, c.operation,
                  "<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\">"
                  "<env:Body/></env:Envelope>"});
       },
       "not a SOAP 1.1 envelope", false},
  };
  for (const PortCase& c : PortCases())
    for (const Refusal& r : refusals) {
      SCOPED_TRACE(c.port + ": " + r.what);
      ServiceStandIn service;
      r.offer(service, c);
      soap::THTTPRIO rio(service.URL());
      try {
        std::string read = c.call(rio);
        // Reaching this line means that no exception was raised. ADD_FAILURE records it and lets
        // the remaining combinations run, where FAIL would leave the test.
        ADD_FAILURE() << "taken as success: " << read;
      } catch (const soap::ESOAPError& e) {
        EXPECT_NE(e.Message().find(r.message), std::string::npos) << e.Message();
        // The catch takes the common base class, so the cast is what tells a fault of the service
        // from an error found by the client. Both directions are checked: a broken reply reported
        // as a fault fails as well.
        EXPECT_EQ(dynamic_cast<const soap::ERemotableException*>(&e) != nullptr, r.fault);
      }
    }
}

// WCF writes a null member as an empty element with i:nil="true": the platform's replies carry
// them for objects as for texts, a failed call's envelope above all.
TEST_F(PortsOnTheWire, NilObjectsInThePlatformsRepliesAreRead) {
  ServiceStandIn service;
  // The envelope of a failed call: a message, a nil Objeto and a false Status, with CodigoMensagem
  // and DataRetorno absent altogether.
  const std::string failed = "<a:Mensagem>Carga não encontrada</a:Mensagem><a:Objeto i:nil=\"true\"/>"
                             "<a:Status>false</a:Status>";
  // Unlike PlatformReply, this adds no members of its own, so the reply can leave some out.
  auto envelope = [&](const std::string& operation, const std::string& members) {
    return Envelope("<" + operation + "Response xmlns=\"http://tempuri.org/\"><" + operation +
                    "Result xmlns:a=\"" + ZIZ + "\" " + I + ">" + members + "</" + operation +
                    "Result></" + operation + "Response>");
  };
  service.Offer({Service + "INFe/BuscarNotasFiscaisVinculadas", Service,
                 "BuscarNotasFiscaisVinculadas", envelope("BuscarNotasFiscaisVinculadas", failed)});
  service.Offer({Service + "ICTe/BuscarCTePorChave", Service, "BuscarCTePorChave",
                 envelope("BuscarCTePorChave", failed)});
  service.Offer({Service + "INFe/BuscarCanhotoPorChaveNFe", Service, "BuscarCanhotoPorChaveNFe",
                 envelope("BuscarCanhotoPorChaveNFe", failed)});
  soap::THTTPRIO rio(service.URL());
  auto notas = rio.As<WSNFe::INFe>()->BuscarNotasFiscaisVinculadas(1, 2, "", 0, 10);
  // A nil element counts as present: the member is specified and its pointer is null. Callers
  // therefore have to test the pointer itself, since the specified flag does not promise an
  // object.
  EXPECT_TRUE(notas->Objeto_Specified());
  EXPECT_EQ(notas->Objeto(), nullptr);
  EXPECT_FALSE(notas->Status());
  EXPECT_EQ(notas->Mensagem(), "Carga não encontrada");
  EXPECT_EQ(rio.As<WSCTe::ICTe>()->BuscarCTePorChave("4126")->Objeto(), nullptr);
  EXPECT_EQ(rio.As<WSNFe::INFe>()->BuscarCanhotoPorChaveNFe("3526")->Objeto(), nullptr);

  // Inside a page, a note without its parties.
  service.Offer({Service + "INFe/BuscarNotasFiscaisVinculadas", Service,
                 "BuscarNotasFiscaisVinculadas",
                 PlatformReply("BuscarNotasFiscaisVinculadas",
                               "<a:Objeto><a:Itens xmlns:b=\"" + DC +
                                   "Dominio.ObjetosDeValor.Embarcador.NFe\"><b:NotaFiscal>"
                                   "<b:Chave>3526</b:Chave><b:Destinatario i:nil=\"true\"/>"
                                   "<b:Emitente i:nil=\"true\"/><b:Veiculo i:nil=\"true\"/>"
                                   "</b:NotaFiscal></a:Itens><a:NumeroTotalDeRegistro>1"
                                   "</a:NumeroTotalDeRegistro></a:Objeto>")});
  // The same operation as in the first call, whose reply has since been offered anew: this call
  // has to read the page and not the failed envelope.
  notas = rio.As<WSNFe::INFe>()->BuscarNotasFiscaisVinculadas(1, 2, "", 0, 10);
  // The ASSERT forms stop the test here, because the lines below dereference the object and index
  // its list.
  ASSERT_NE(notas->Objeto(), nullptr);
  ASSERT_EQ(notas->Objeto()->Itens().size(), 1u);
  EXPECT_EQ(notas->Objeto()->Itens()[0]->Chave(), "3526");
  EXPECT_TRUE(notas->Objeto()->Itens()[0]->Destinatario_Specified());
  EXPECT_EQ(notas->Objeto()->Itens()[0]->Destinatario(), nullptr);

  // And a request may carry a party it has none of.
  service.Offer({Service + "INFe/ExcluirNotaFiscalPorChave", Service, "ExcluirNotaFiscalPorChave",
                 PlatformReply("ExcluirNotaFiscalPorChave", "<a:Objeto>true</a:Objeto>")});
  WSNFe::Protocolos4 protocolo;
  protocolo.SetprotocoloIntegracaoCarga(7);
  // Setting null is different from leaving the member alone: it is expected in the request as an
  // element with xsi:nil="true". It also stands first in protocolo although the other member was
  // set before it.
  protocolo.SetDestinatario(nullptr);
  EXPECT_TRUE(rio.As<WSNFe::INFe>()->ExcluirNotaFiscalPorChave(&protocolo, "3526")->Objeto());
  EXPECT_NE(service.LastBody().find("<protocolo><Destinatario xmlns=\"" + DC +
                                    "Dominio.ObjetosDeValor.WebService.Carga\" xsi:nil=\"true\"/>"),
            std::string::npos)
      << service.LastBody();
  EXPECT_EQ(service.Refused(), 0);
}

// Reads the registered type information instead of calling a port, so a class added to either unit
// is covered without a case of its own.
TEST_F(PortsOnTheWire, TheNFeAndCTePortsTextsArraysAndObjectsAreOptionalAndNillable) {
  for (const char* unit : {"WSNFe", "WSCTe"}) {
    int checked = 0;
    for (const soap::TRegistration& r : soap::RemClassRegistry().Registrations(unit)) {
      // Keeps class registrations without a parent type; classes derived from another registered
      // one are passed over.
      if (r.Call != soap::TRegistration::XSClass || r.Info->Parent) continue;
      for (int i = 0; i < r.Info->PropCount; ++i) {
        const soap::TPropInfo& p = r.Info->Props[i];
        // Numbers, booleans and enumerations are skipped, since the rule concerns texts, objects
        // and arrays.
        if (p.Kind != soap::TKind::String && p.Kind != soap::TKind::Object &&
            !soap::IsArrayKind(p.Kind))
          continue;
        ++checked;
        // Compared for equality, so a further option on the member fails just like a missing one.
        EXPECT_EQ(p.Options, soap::xoOptional | soap::xoNillable) << unit << " " << r.Name << "." << p.Name;
      }
    }
    // A unit with no registrations would leave the loop empty and pass unnoticed; this makes that
    // a failure.
    EXPECT_GT(checked, 0) << unit;
  }
}

// Checks both directions separately: first the texts as written into a request, then equivalent
// spellings of a text as read from a reply.
TEST_F(PortsOnTheWire, TextMembersTravelEscapedAndComeBackWhole) {
  // Each text strains a different rule of XML. "]]>" may not stand bare in character data; "&amp;
  // já escrito" has to be escaped once more, or it would come back as "& já escrito"; carriage
  // returns survive just as character references, because a parser turns "\r\n" and a lone "\r"
  // into "\n"; the empty text must still give its element.
  const std::string names[] = {"Transportes <Sul> & Cia", "]]>", "a]]>b<![CDATA[c", "\"aspas\" 'simples'",
                               "ação\ttab\nlinha", "linha\r\nlinha\rfim", "&amp; já escrito", ""};
  ServiceStandIn service;
  service.Offer({Service + "IMDFe/SolicitarEncerramentoMDFePorChaveCTe", Service,
                 "SolicitarEncerramentoMDFePorChaveCTe",
                 PlatformReply("SolicitarEncerramentoMDFePorChaveCTe", "<a:Objeto>true</a:Objeto>")});
  soap::THTTPRIO rio(service.URL());
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    rio.As<WSMDFe::IMDFe>()->SolicitarEncerramentoMDFePorChaveCTe(name);
    pugi::xml_document doc;
    // The body is parsed and not searched, so what counts is the value a receiver gets, whichever
    // valid escape was used.
    ASSERT_TRUE(doc.load_string(service.LastBody().c_str()));
    // The steps go from the envelope to its body, the operation and the first parameter. They rely
    // on the body being the envelope's first child, so a header written before it would break the
    // walk.
    pugi::xml_node chave = doc.document_element().first_child().first_child().first_child();
    EXPECT_STREQ(chave.name(), "chaveCTe");
    // pugixml's child_value gives the first text child, or an empty text if there is none. That
    // suits the empty name, and it also means a value split over several text nodes would not
    // match.
    EXPECT_EQ(std::string(chave.child_value()), name);
  }
  EXPECT_EQ(service.Refused(), 0);

  // The same value in each form a service may write it.
  struct Form {
    const char* xml;
    const char* read;
  };
  // The reader has to join neighbouring pieces of text. In the fourth form the first CDATA section
  // holds "a]]" and the second ">b", which together give "a]]>b". A blank between two sections
  // counts as text, a member of blanks alone keeps them, a comment vanishes without splitting the
  // value, and decimal and hexadecimal references mix: &#x41; is A, &#231; is ç and &#xE3; is ã.
  const Form forms[] = {
      {"Transportes &lt;Sul&gt; &amp; Cia", "Transportes <Sul> & Cia"},
      {"<![CDATA[Transportes <Sul> & Cia]]>", "Transportes <Sul> & Cia"},
      {"Transportes <![CDATA[<Sul>]]> &amp; Cia", "Transportes <Sul> & Cia"},
      {"<![CDATA[a]]]]><![CDATA[>b]]>", "a]]>b"},
      {"<![CDATA[Transportes]]> <![CDATA[Sul]]>", "Transportes Sul"},
      {"  ", "  "},
      {"Transportes<!-- nome --> Sul", "Transportes Sul"},
      {"&#x41;&#231;&#xE3;o", "Ação"},
  };
  for (const Form& f : forms) {
    SCOPED_TRACE(f.xml);
    service.Offer({Service + "IMDFe/SolicitarEncerramentoMDFePorChaveCTe", Service,
                   "SolicitarEncerramentoMDFePorChaveCTe",
                   PlatformReply("SolicitarEncerramentoMDFePorChaveCTe", "<a:Objeto>true</a:Objeto>",
                                 std::string("<a:Mensagem>") + f.xml + "</a:Mensagem>")});
    // The argument is of no interest here; the value under test comes back in Mensagem.
    auto reply = rio.As<WSMDFe::IMDFe>()->SolicitarEncerramentoMDFePorChaveCTe("k");
    EXPECT_EQ(reply->Mensagem(), f.read);
  }
}

// Two treatments are told apart: text that is not valid for XML raises an error before anything is
// sent, while forbidden control characters are dropped and the request goes out.
TEST_F(PortsOnTheWire, TextThatXMLCannotCarryIsRefusedUnsentAndControlsAreLeftOut) {
  ServiceStandIn service;
  service.Offer({Service + "IMDFe/SolicitarEncerramentoMDFePorChaveCTe", Service,
                 "SolicitarEncerramentoMDFePorChaveCTe",
                 PlatformReply("SolicitarEncerramentoMDFePorChaveCTe", "<a:Objeto>true</a:Objeto>")});
  soap::THTTPRIO rio(service.URL());
  auto port = rio.As<WSMDFe::IMDFe>();
  // In UTF-8 terms these are a lead byte without its continuation, an encoded surrogate, the
  // noncharacter U+FFFF, and an overlong form. The third is well-formed UTF-8, so a check of the
  // encoding alone would let it through; it is XML's character range that excludes it.
  for (const std::string& text : {std::string("\xC3("), std::string("\xED\xA0\x80"), std::string("\xEF\xBF\xBF"),
                                  std::string("\xC0\xAF")}) {
    SCOPED_TRACE(testing::PrintToString(text));
    try {
      port->SolicitarEncerramentoMDFePorChaveCTe(text);
      ADD_FAILURE() << "sent";
    } catch (const soap::ESOAPMessageError& e) {
      // The message has to name the parameter, so that the caller can find the value, and must not
      // repeat the text itself.
      EXPECT_NE(e.Message().find("chaveCTe"), std::string::npos) << e.Message();
      EXPECT_EQ(e.Message().find(text), std::string::npos) << e.Message();
    }
  }
  EXPECT_EQ(service.Accepted() + service.Refused(), 0);
  // every control character XML 1.0 forbids goes, even as a reference; tab, line feed and
  // carriage return stay
  std::string controles;
  // Codes 0 to 31 are appended one by one. The zero byte is kept because std::string goes by
  // length, which is also why the argument below is built by concatenation.
  for (int b = 0; b < 32; ++b) controles += static_cast<char>(b);
  port->SolicitarEncerramentoMDFePorChaveCTe("a" + controles + "b");
  EXPECT_EQ(service.Accepted(), 1);
  const std::string body = service.LastBody();
  // Of the 32 characters, codes 9, 10 and 13 remain, in that order, between a and b. The first two
  // appear as they are; the carriage return is written as &#13; so that the receiver's parser does
  // not turn it into a line feed.
  EXPECT_NE(body.find("a\t\n&#13;b"), std::string::npos) << testing::PrintToString(body);
  EXPECT_EQ(body.find("&#1;"), std::string::npos);
  // Counterpart to the refusals above: accented letters and a valid four-byte UTF-8 sequence have
  // to pass.
  port->SolicitarEncerramentoMDFePorChaveCTe("ação \xF0\x9F\x9A\x9A\r\n");
  EXPECT_EQ(service.Accepted(), 2);
}

// A SOAP-encoded reply may write each object apart, as an independent element of the body with an
// id, and put in its place an element with an href to it.
TEST_F(PortsOnTheWire, RPCRepliesWithObjectsWrittenApartAreRead) {
  // Items go inside the return element, while apart is placed after the response element, as its
  // sibling in the body. The prefix s used for encodingStyle is not declared here and has to come
  // from Envelope.
  auto reply = [](const std::string& items, const std::string& apart) {
    return Envelope(
        "<NS1:ConsultaCepResponse xmlns:NS1=\"urn:U_SDM-ISDMCep\" xmlns:NS2=\"urn:ActionWebService\" "
        "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" "
        "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><return xsi:type=\"SOAP-ENC:Array\" "
        "SOAP-ENC:arrayType=\"NS2:CepStruct[2]\">" + items + "</return></NS1:ConsultaCepResponse>" + apart);
  };
  // Writes one object with the id an href points to, without the leading "#": id "1" is reached by
  // "#1".
  auto cep = [](const std::string& id, const std::string& cep, const std::string& munic) {
    return "<NS2:CepStruct id=\"" + id + "\" xsi:type=\"NS2:CepStruct\" xmlns:NS2=\"urn:ActionWebService\">"
           "<cod_munic xsi:type=\"xsd:string\">1</cod_munic><cep xsi:type=\"xsd:string\">" + cep +
           "</cep><endereco xsi:type=\"xsd:string\"/><uf xsi:type=\"xsd:string\">SP</uf>"
           "<nome_munic xsi:type=\"xsd:string\">" + munic + "</nome_munic><bairro xsi:type=\"xsd:string\"/>"
           "</NS2:CepStruct>";
  };
  ServiceStandIn service;
  // The two items are empty references, so the values read below can come just from the elements
  // written apart, matched by id.
  service.Offer({"urn:U_SDM-ISDMCep#ConsultaCep", "urn:U_SDM-ISDMCep", "ConsultaCep",
                 reply("<item href=\"#1\"/><item href=\"#2\"/>",
                       cep("1", "01310100", "São Paulo") + cep("2", "01310200", "Santos"))});
  soap::THTTPRIO rio(service.URL());
  auto port = rio.As<WS_CEP::ISDMCep>();
  WS_CEP::CepStructArray ceps = port->ConsultaCep("hash", "0131", "");
  ASSERT_EQ(ceps.size(), 2u);
  EXPECT_EQ(ceps[0]->cep(), "01310100");
  EXPECT_EQ(ceps[0]->nome_munic(), "São Paulo");
  EXPECT_EQ(ceps[1]->nome_munic(), "Santos");

  // References that cannot be followed must end in an error, not in an empty or partial object.
  // The last one is an item whose href names its own id, where following links without a check
  // would not end.
  const std::string broken[] = {
      reply("<item href=\"#3\"/>", cep("1", "0", "x")),        // no element of that id
      reply("<item href=\"http://127.0.0.1:1/cep\"/>", ""),    // outside the message
      reply("<item href=\"#1\" id=\"1\"/>", ""),               // itself
  };
  for (const std::string& r : broken) {
    service.Offer({"urn:U_SDM-ISDMCep#ConsultaCep", "urn:U_SDM-ISDMCep", "ConsultaCep", r});
    EXPECT_THROW(port->ConsultaCep("hash", "0131", ""), soap::ESOAPMessageError) << r;
  }
}

// The document type alone has to be enough for refusal, whether it declares an external entity, an
// internal one or just an external subset.
TEST_F(PortsOnTheWire, AReplyWithADocumentTypeIsRefused) {
  const std::string doctypes[] = {
      "<!DOCTYPE s:Envelope [<!ENTITY x SYSTEM \"file:///etc/hostname\">]>",
      "<!DOCTYPE s:Envelope [<!ENTITY x \"expandido\">]>",
      "<!DOCTYPE s:Envelope SYSTEM \"http://127.0.0.1:1/soap.dtd\">",
  };
  for (const std::string& doctype : doctypes) {
    SCOPED_TRACE(doctype);
    std::string reply = PlatformReply("ConsultaStatusMDFePorChaveCTe", "<a:Objeto>Encerrado</a:Objeto>");
    // The declaration has to stand before the root element, which is located by the prefix s that
    // Envelope writes.
    reply.insert(reply.find("<s:Envelope"), doctype);
    // The position is searched after the insertion, which has shifted the text. The date
    // "17/12/2026 09:00:00" is 19 characters long and is replaced whole by the entity reference.
    reply.replace(reply.find("17/12/2026 09:00:00"), 19, "&x;");
    ServiceStandIn service;
    service.Offer({Service + "IMDFe/ConsultaStatusMDFePorChaveCTe", Service,
                   "ConsultaStatusMDFePorChaveCTe", reply});
    soap::THTTPRIO rio(service.URL());
    try {
      auto read = rio.As<WSMDFe::IMDFe>()->ConsultaStatusMDFePorChaveCTe("4126");
      // Should the reply be read after all, the failure prints DataRetorno, which shows what
      // became of the reference.
      ADD_FAILURE() << "read: " << read->DataRetorno();
    } catch (const soap::ESOAPMessageError& e) {
      EXPECT_NE(e.Message().find("document type"), std::string::npos) << e.Message();
    }
  }
}

}  // namespace
