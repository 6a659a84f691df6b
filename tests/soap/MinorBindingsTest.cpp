// The four small bindings: what their units register, their SOAP actions, and their message types
// written and read back.
#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <sstream>

#include "soap/SOAPReader.h"
#include "soap/SOAPWriter.h"
#include "soap/TypeRegistry.h"
#include "Units.h"

namespace {

using soap::TRegistration;

// Turns the unit's registrations into strings such as "XSClass CepStruct", in the order they were
// made, so that a test can compare the kind, the name and the sequence of calls in one step.
std::vector<std::string> Calls(const std::string& unit) {
  std::vector<std::string> out;
  for (const TRegistration& r : soap::RemClassRegistry().Registrations(unit)) {
    const char* call = r.Call == TRegistration::XSClass  ? "XSClass "
                       : r.Call == TRegistration::XSInfo ? "XSInfo "
                                                         : "ExternalPropName ";
    out.push_back(call + r.Name);
  }
  return out;
}

// An array value as the text of its element, and read back from it.
std::string ArrayXML(soap::TKind kind, const soap::TTypeInfo& type, const void* value,
                     const std::string& itemName, unsigned options = 0) {
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("root");
  // The namespace is declared on root while only root's child is printed, so the declaration stays
  // out of the returned text.
  root.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
  soap::TSOAPWriter().WriteValue(root, {"lista", "", options, itemName}, kind, &type, value);
  std::ostringstream out;
  root.first_child().print(out, "", pugi::format_raw);
  return out.str();
}

// A must be an array of objects that matches the type information, because the reader gets the
// array's address untyped and the kind is fixed to ObjectArray.
template <class A>
A ReadArray(const std::string& xml, const soap::TTypeInfo& type, const std::string& itemName) {
  pugi::xml_document doc;
  soap::ParseXML(doc, xml);
  A array;
  soap::TSOAPReader(type.Unit).ReadValue(doc.document_element(), {"lista", "", 0, itemName},
                                         soap::TKind::ObjectArray, &type, &array);
  return array;
}

class MinorBindings : public ::testing::Test {
protected:
  // Runs before each test of the fixture. Repeated calls are harmless, which
  // ASecondInitializationChangesNothing checks.
  void SetUp() override { InitializeUnits(); }
};

TEST_F(MinorBindings, EachUnitRegistersItsPortAndTypesInOrder) {
  // methods and params are the totals registered for the port, and types lists the expected output
  // of Calls in registration order.
  struct Case {
    std::string unit, port, ns, encoding;
    bool document;
    std::size_t methods, params;
    std::vector<std::string> types;
  };
  const Case cases[] = {
      {"WS_CEP", "ISDMCep", "urn:U_SDM-ISDMCep", "utf-8", false, 0, 0,
       {"XSClass CepStruct", "XSInfo CepStructArray"}},
      {"InvoiceCareServices1", "InvoiceCareServicesSoap", "http://tempuri.org/", "utf-8", true, 0,
       0, {"XSInfo ObterDadosNFeResult", "XSInfo ObterListagemNFeResult"}},
      {"WS_MDE", "ISDM", "urn:U_SDM-ISDM", "utf-8", false, 0, 0,
       {"XSClass NFeStruct", "XSInfo NFeStructArray"}},
      {"WS_PamCard", "WSTransacional", "http://webservice.pamcard.jee.pamcary.com.br", "", true, 1,
       2,
       {"XSInfo responseTO", "XSClass requestTO", "ExternalPropName fields", "XSClass fieldTO"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    EXPECT_EQ(soap::InvRegistry().InterfaceNames(c.unit), std::vector<std::string>{c.port});
    // Fatal on purpose: the checks below go through this pointer.
    const soap::TInterfaceEntry* port = soap::InvRegistry().FindByName(c.port);
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->Namespace, c.ns);
    EXPECT_EQ(port->WSDLEncoding, c.encoding);
    EXPECT_EQ(port->HasOption(soap::ioDocument), c.document);
    EXPECT_FALSE(port->HasOption(soap::ioLiteral));
    EXPECT_EQ(port->Methods.size(), c.methods);
    EXPECT_EQ(port->ParamCount(), c.params);
    EXPECT_EQ(Calls(c.unit), c.types);
    // Compares addresses, so looking up by namespace must answer the very entry that looking up by
    // name did.
    EXPECT_EQ(soap::InvRegistry().FindByNamespace(c.ns), port);
  }
}

TEST_F(MinorBindings, ASecondInitializationChangesNothing) {
  // The counts are taken after SetUp has already initialized the units, so any call made by the
  // next initialization would show as a difference.
  auto invCalls = soap::InvRegistry().CallCount();
  auto typeCalls = soap::RemClassRegistry().CallCount();
  auto registrations = soap::RemClassRegistry().Registrations().size();
  InitializeUnits();
  EXPECT_EQ(soap::InvRegistry().CallCount(), invCalls);
  EXPECT_EQ(soap::RemClassRegistry().CallCount(), typeCalls);
  EXPECT_EQ(soap::RemClassRegistry().Registrations().size(), registrations);
  // Registering the port again would be seen here as a second execute method.
  EXPECT_EQ(soap::InvRegistry().FindByName("WSTransacional")->Methods.size(), 1u);
}

TEST_F(MinorBindings, SOAPActions) {
  struct Case {
    const soap::TIntfInfo& port;
    std::string operation, action;
  };
  // Actions come from the port's template and not from its method list: WS_CEP registers no
  // methods and still answers for ConsultaCep. Its template joins with #, the tempuri.org one ends
  // in the operation, and the WS_PamCard action is empty.
  const Case cases[] = {
      {WS_CEP::ISDMCep::Info(), "ConsultaCep", "urn:U_SDM-ISDMCep#ConsultaCep"},
      {WS_CEP::ISDMCep::Info(), "AS_GetRecords", "urn:U_SDM-ISDMCep#AS_GetRecords"},
      {WS_MDE::ISDM::Info(), "XmlArmazenado", "urn:U_SDM-ISDM#XmlArmazenado"},
      {InvoiceCareServices1::InvoiceCareServicesSoap::Info(), "ObterDadosNFe",
       "http://tempuri.org/ObterDadosNFe"},
      {WS_PamCard::WSTransacional::Info(), "execute", ""},
  };
  for (const Case& c : cases) {
    const soap::TInterfaceEntry* port = soap::InvRegistry().Find(c.port);
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->SOAPAction(c.operation), c.action) << c.operation;
  }
}

// The result is registered as the last parameter, so execute has two entries for one argument:
// arg0 and return.
TEST_F(MinorBindings, PamCardMethodAndParameterInformation) {
  const soap::TInterfaceEntry* port = soap::InvRegistry().Find(WS_PamCard::WSTransacional::Info());
  const soap::TMethodEntry* execute = port->FindMethod("execute");
  ASSERT_NE(execute, nullptr);
  EXPECT_EQ(execute->ExternalName, "");
  EXPECT_EQ(execute->ReturnAttributes.Text(), "[ReturnName=\"return\"]");
  EXPECT_EQ(execute->ReturnAttributes.Value("ReturnName"), "return");
  EXPECT_EQ(execute->Options, soap::xoOptional | soap::xoUnqualified);
  ASSERT_EQ(execute->Params.size(), 2u);
  EXPECT_EQ(execute->Params[0].Name, "arg0");
  EXPECT_EQ(execute->Params[0].Attributes.Text(), "");
  EXPECT_EQ(execute->Params[0].Options, 8u);
  EXPECT_EQ(execute->Params[1].Name, "return");
  EXPECT_EQ(execute->Params[1].Attributes.Value("ArrayItemName"), "fields");
  // The item name is held by the type registry under the class and property, and must agree with
  // the name on the method's return parameter above.
  EXPECT_EQ(soap::RemClassRegistry().ItemName(WS_PamCard::requestTO::TypeInfo_, "fields"),
            "fields");
}

// An untouched request writes just its root with the namespace declarations. Assigning an empty
// string still counts as assigning, so context then appears as an empty element; xmlns="" takes it
// out of the root's default namespace.
TEST_F(MinorBindings, RequestTOWritesOnlyWhatWasAssigned) {
  WS_PamCard::requestTO request;
  EXPECT_EQ(soap::TSOAPWriter::ToXML(request, "arg0"),
            "<arg0 xmlns=\"http://webservice.pamcard.jee.pamcary.com.br\" "
            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
            "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"/>");
  request.Setcontext("");
  EXPECT_NE(soap::TSOAPWriter::ToXML(request).find("<context xmlns=\"\"/>"), std::string::npos);
}

TEST_F(MinorBindings, RequestTOWithThreeFieldsWritesThreeItemsNamedFields) {
  WS_PamCard::requestTO request;
  request.Setcontext("FreteCartao");
  WS_PamCard::responseTO fields;
  for (int i = 0; i < 3; ++i) {
    auto field = std::make_unique<WS_PamCard::fieldTO>();
    field->Setkey("viagem.campo" + std::to_string(i));
    // The middle field gets no value, so its element must be left out, while the others carry "0"
    // and "20".
    if (i != 1) field->Setvalue(std::to_string(i * 10));
    fields.push_back(std::move(field));
  }
  request.Setfields(std::move(fields));
  std::string xml = soap::TSOAPWriter::ToXML(request);
  pugi::xml_document doc;
  soap::ParseXML(doc, xml);
  int items = 0;
  for (pugi::xml_node n : doc.document_element().children("fields")) {
    ++items;
    EXPECT_STREQ(n.attribute("xmlns").value(), "");
    EXPECT_TRUE(n.child("key"));
    // The counter has already been raised, so the field made with i = 1 is seen here as items ==
    // 2.
    EXPECT_EQ(static_cast<bool>(n.child("value")), items != 2);
  }
  EXPECT_EQ(items, 3);
  // The items stand directly under the request, with no element around them for the array itself.
  EXPECT_FALSE(doc.document_element().child("fields").child("fields"));

  auto back = soap::TSOAPReader::FromXML(xml, WS_PamCard::requestTO::TypeInfo_);
  auto* read = static_cast<WS_PamCard::requestTO*>(back.get());
  EXPECT_EQ(read->context(), "FreteCartao");
  ASSERT_EQ(read->fields().size(), 3u);
  EXPECT_EQ(read->fields()[2]->key(), "viagem.campo2");
  EXPECT_EQ(read->fields()[2]->value(), "20");
  // A missing element must read back as not specified rather than as an assigned empty string, or
  // the rewritten text below would gain a value element.
  EXPECT_FALSE(read->fields()[1]->value_Specified());
  EXPECT_TRUE(read->fields()[1]->key_Specified());
  EXPECT_EQ(soap::TSOAPWriter::ToXML(*read), xml);
}

// A global counter, because the observer is a plain function that cannot carry state.
int destroyed = 0;
void CountDestroyed(const soap::TRemotable*) { ++destroyed; }

// The inner block ends the request's life while the observer is set, and the observer is removed
// before the count is checked. A field freed twice or leaked would change the total of 4.
TEST_F(MinorBindings, DestroyingARequestTOFreesEachFieldOnce) {
  {
    WS_PamCard::requestTO request;
    WS_PamCard::responseTO fields;
    // emplace_back without an argument appends a new, empty field object, so there are three
    // objects to free.
    for (int i = 0; i < 3; ++i) fields.emplace_back();
    request.Setfields(std::move(fields));
    destroyed = 0;
    soap::SetDestroyObserver(&CountDestroyed);
  }
  soap::SetDestroyObserver(nullptr);
  EXPECT_EQ(destroyed, 4);  // three fields, then the request
}

// These structs have no optional elements: a string never assigned is written as an empty element
// and a zero as 0. Each text must also survive being read and written again.
TEST_F(MinorBindings, StructsWriteEveryPropertyWhateverItsValue) {
  WS_CEP::CepStruct cep;
  cep.Setcep("01310-100");
  cep.Setuf("SP");
  std::string xml = soap::TSOAPWriter::ToXML(cep);
  // Searching for the opening bracket and the name matches both forms, such as <uf>SP</uf> and
  // <endereco/>.
  for (const char* name : {"cod_munic", "cep", "endereco", "uf", "nome_munic", "bairro"})
    EXPECT_NE(xml.find(std::string("<") + name), std::string::npos) << name;
  auto back = soap::TSOAPReader::FromXML(xml, WS_CEP::CepStruct::TypeInfo_);
  EXPECT_EQ(static_cast<WS_CEP::CepStruct&>(*back).cep(), "01310-100");
  EXPECT_EQ(soap::TSOAPWriter::ToXML(*back), xml);

  WS_MDE::NFeStruct nfe;
  nfe.Setchave("35201212345678000190550010000012341000012345");
  nfe.Setnnf(1234);
  nfe.Seteventos(0);
  nfe.Setemail("fiscal@example.com");
  xml = soap::TSOAPWriter::ToXML(nfe);
  EXPECT_NE(xml.find("<eventos>0</eventos>"), std::string::npos);
  EXPECT_NE(xml.find("<situacao/>"), std::string::npos);
  back = soap::TSOAPReader::FromXML(xml, WS_MDE::NFeStruct::TypeInfo_);
  auto& read = static_cast<WS_MDE::NFeStruct&>(*back);
  EXPECT_EQ(read.nnf(), 1234);
  EXPECT_EQ(read.chave(), nfe.chave());
  EXPECT_EQ(soap::TSOAPWriter::ToXML(read), xml);
}

TEST_F(MinorBindings, StructsReadWithoutARequiredElementFail) {
  // Five of the six elements are present, some of them empty, which the reader accepts; only
  // bairro is absent.
  std::string xml = "<CepStruct xmlns=\"urn:ActionWebService\"><cod_munic>1</cod_munic>"
                    "<cep>2</cep><endereco/><uf/><nome_munic/></CepStruct>";
  try {
    soap::TSOAPReader::FromXML(xml, WS_CEP::CepStruct::TypeInfo_);
    // Reached only if the reader did not throw. FAIL records the failure and returns, so it does
    // not enter the catch block.
    FAIL() << "read without bairro";
  } catch (const soap::ESOAPMessageError& e) {
    // The error has to name the missing element, not merely report that reading failed.
    EXPECT_NE(e.Message().find("bairro"), std::string::npos) << e.Message();
  }
}

TEST_F(MinorBindings, ArraysRoundTrip) {
  WS_CEP::CepStructArray ceps;
  for (const char* uf : {"SP", "RJ"}) {
    auto cep = std::make_unique<WS_CEP::CepStruct>();
    cep->Setuf(uf);
    ceps.push_back(std::move(cep));
  }
  std::string xml = ArrayXML(soap::TKind::ObjectArray, WS_CEP::info::CepStructArray, &ceps, "");
  // With no item name given, each item takes the name of its class. The search text leaves the tag
  // open because attributes may follow, and position 0 means the output begins this way.
  EXPECT_EQ(xml.find("<lista><CepStruct"), 0u) << xml;
  auto back = ReadArray<WS_CEP::CepStructArray>(xml, WS_CEP::info::CepStructArray, "");
  ASSERT_EQ(back.size(), 2u);
  // Checking the second item shows that the order is kept, not just the count.
  EXPECT_EQ(back[1]->uf(), "RJ");

  WS_MDE::NFeStructArray notas;
  notas.emplace_back();
  xml = ArrayXML(soap::TKind::ObjectArray, WS_MDE::info::NFeStructArray, &notas, "");
  EXPECT_EQ(ReadArray<WS_MDE::NFeStructArray>(xml, WS_MDE::info::NFeStructArray, "").size(), 1u);

  WS_PamCard::responseTO reply;
  reply.emplace_back();
  reply.emplace_back();
  // Here the item name is given, so the items are called fields. Written with no options, the
  // array keeps its own lista element around them, unlike the fields of a requestTO.
  xml = ArrayXML(soap::TKind::ObjectArray, WS_PamCard::info::responseTO, &reply, "fields");
  EXPECT_EQ(xml, "<lista><fields/><fields/></lista>");
  EXPECT_EQ(ReadArray<WS_PamCard::responseTO>(xml, WS_PamCard::info::responseTO, "fields").size(),
            2u);

  // This result type is a plain string that happens to hold XML. Its angle brackets must come back
  // as text and not as elements, and the ellipsis covers a character outside ASCII.
  InvoiceCareServices1::ObterDadosNFeResult dados = "<nfeProc>…</nfeProc>";
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("r");
  // A string kind needs no type information, hence the null pointer here and in the read below.
  soap::TSOAPWriter().WriteValue(root, {"ObterDadosNFeResult", "http://tempuri.org/", 0, {}},
                                 soap::TKind::String, nullptr, &dados);
  std::string read;
  soap::TSOAPReader("InvoiceCareServices1")
      .ReadValue(root.first_child(), {"ObterDadosNFeResult", "", 0, {}}, soap::TKind::String,
                 nullptr, &read);
  EXPECT_EQ(read, dados);
}

}  // namespace
