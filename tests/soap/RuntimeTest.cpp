// Message objects of every kind of value through the writer and the reader, their flags and
// ownership, and the value objects of dateTime and decimal.
#include <gtest/gtest.h>

#include "soap/Base64.h"
#include "soap/SOAPReader.h"
#include "soap/SOAPWriter.h"
#include "Units.h"

namespace {

using SoapProbe::Item2;
using SoapProbe::Pedido2;

class Runtime : public ::testing::Test {
protected:
  void SetUp() override { InitializeUnits(); }
};

std::unique_ptr<Item2> NewItem(const std::string& codigo, const char* peso = nullptr) {
  auto item = std::make_unique<Item2>();
  item->SetCodigo(codigo);
  if (peso) item->SetPeso(std::make_unique<soap::TXSDecimal>(peso));
  return item;
}

std::unique_ptr<Pedido2> FullPedido() {
  auto p = std::make_unique<Pedido2>();
  p->SetCodigos({1, -2, 2147483647});
  auto data = std::make_unique<soap::TXSDateTime>();
  data->XSToNative("2026-12-17T10:20:30.250-03:00");
  p->SetData(std::move(data));
  SoapProbe::ArrayOfItem itens;
  itens.push_back(NewItem("A", "12.50"));
  itens.push_back(NewItem("B"));
  p->SetItens(std::move(itens));
  p->SetNumero(3000000000LL);
  p->SetObservacoes({"primeira", "", "ação & <coisa>"});
  p->SetPrincipal(NewItem("P", "-0.001"));
  p->SetSituacao(SoapProbe::Situacao::Poupanca);
  SoapProbe::ArrayOfSituacao situacoes;
  situacoes.push_back(SoapProbe::Situacao::Rejeitado);
  situacoes.push_back(SoapProbe::Situacao::Autorizado);
  p->SetSituacoes(std::move(situacoes));
  p->SetTotal(0.1);
  p->SetUrgente(false);
  p->SetValor(Variant(42));
  p->SetValores({Variant(std::string("texto")), Variant(true), Variant(2.5), Variant(7)});
  p->SetVersao(0);
  return p;
}

TEST_F(Runtime, EveryKindOfValueRoundTrips) {
  auto p = FullPedido();
  std::string xml = soap::TSOAPWriter::ToXML(*p);
  EXPECT_NE(xml.find("<Situacao>Poupança</Situacao>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<Numero>3000000000</Numero>"), std::string::npos);
  EXPECT_NE(xml.find("<Volume xsi:nil=\"true\"/>"), std::string::npos);
  EXPECT_NE(xml.find("<Observacoes><string xmlns=\"http://schemas.microsoft.com/2003/10/"
                     "Serialization/Arrays\">primeira</string>"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<Itens><Item xmlns=\"http://schemas.datacontract.org/2004/07/Probe.Itens\">"
                     "<Codigo>A</Codigo><Peso>12.50</Peso></Item>"),
            std::string::npos)
      << xml;

  auto back = soap::TSOAPReader::FromXML(xml, Pedido2::TypeInfo_);
  auto& r = static_cast<Pedido2&>(*back);
  EXPECT_EQ(r.Codigos(), (std::vector<std::int32_t>{1, -2, 2147483647}));
  EXPECT_EQ(r.Data()->NativeToXS(), "2026-12-17T10:20:30.250-03:00");
  ASSERT_EQ(r.Itens().size(), 2u);
  EXPECT_EQ(r.Itens()[0]->Peso()->DecimalString(), "12.50");
  EXPECT_FALSE(r.Itens()[1]->Peso_Specified());
  EXPECT_EQ(r.Numero(), 3000000000LL);
  EXPECT_EQ(r.Observacoes()[2], "ação & <coisa>");
  EXPECT_EQ(r.Principal()->ClassName(), "Item2");
  EXPECT_EQ(r.Situacao(), SoapProbe::Situacao::Poupanca);
  EXPECT_EQ(r.Situacoes()[0], SoapProbe::Situacao::Rejeitado);
  EXPECT_DOUBLE_EQ(r.Total(), 0.1);
  EXPECT_TRUE(r.Urgente_Specified());
  EXPECT_EQ(r.Valor().AsInteger(), 42);
  EXPECT_EQ(r.Valores()[0].AsString(), "texto");
  EXPECT_EQ(r.Valores()[1].AsBoolean(), true);
  EXPECT_EQ(r.Volume(), nullptr);
  EXPECT_EQ(soap::TSOAPWriter::ToXML(r), xml);
}

TEST_F(Runtime, OptionalPropertiesAreWrittenOnceAssignedWhateverTheValue) {
  Pedido2 p;
  std::string empty = soap::TSOAPWriter::ToXML(p);
  EXPECT_EQ(empty.find("<Numero"), std::string::npos);
  EXPECT_NE(empty.find("<Versao>0</Versao>"), std::string::npos);  // required, always written
  EXPECT_NE(empty.find("<Volume xsi:nil=\"true\"/>"), std::string::npos);
  p.SetNumero(0);
  p.SetUrgente(false);
  p.SetPrincipal(nullptr);
  p.SetObservacoes({});
  std::string xml = soap::TSOAPWriter::ToXML(p);
  EXPECT_NE(xml.find("<Numero>0</Numero>"), std::string::npos);
  EXPECT_NE(xml.find("<Urgente>false</Urgente>"), std::string::npos);
  EXPECT_NE(xml.find("<Principal xsi:nil=\"true\"/>"), std::string::npos);
  EXPECT_NE(xml.find("<Observacoes/>"), std::string::npos);
  EXPECT_EQ(xml.find("<Situacao"), std::string::npos);

  auto back = soap::TSOAPReader::FromXML(xml, Pedido2::TypeInfo_);
  auto& r = static_cast<Pedido2&>(*back);
  EXPECT_TRUE(r.Numero_Specified());
  EXPECT_TRUE(r.Principal_Specified());
  EXPECT_EQ(r.Principal(), nullptr);
  EXPECT_FALSE(r.Situacao_Specified());
  EXPECT_FALSE(r.Data_Specified());
}

TEST_F(Runtime, UnknownEnumerationTextIsAConversionError) {
  const std::string xml =
      "<Pedido xmlns=\"http://schemas.datacontract.org/2004/07/Probe.Pedidos\">"
      "<Situacao>Inexistente</Situacao><Versao>1</Versao><Volume/></Pedido>";
  try {
    soap::TSOAPReader::FromXML(xml, Pedido2::TypeInfo_);
    FAIL() << "an unknown value read";
  } catch (const EConvertError& e) {
    EXPECT_NE(e.Message().find("Situacao"), std::string::npos) << e.Message();
    EXPECT_NE(e.Message().find("Inexistente"), std::string::npos) << e.Message();
  }
  Pedido2 p;
  p.SetSituacao(static_cast<SoapProbe::Situacao>(7));
  EXPECT_THROW(soap::TSOAPWriter::ToXML(p), EConvertError);
}

TEST_F(Runtime, RequiredElementsMustBeThere) {
  struct Case {
    const char* xml;
    const char* named;
  };
  const Case cases[] = {
      {"<Pedido><Volume/></Pedido>", "Versao"},
      {"<Pedido><Versao>1</Versao></Pedido>", "Volume"},
      {"<Pedido><Versao>x</Versao><Volume/></Pedido>", "Versao"},
      {"<Pedido><Versao>99999999999</Versao><Volume/></Pedido>", "Versao"},
      {"<Pedido><Urgente>talvez</Urgente><Versao>1</Versao><Volume/></Pedido>", "Urgente"},
      {"<Pedido><Data>ontem</Data><Versao>1</Versao><Volume/></Pedido>", "ontem"},
      {"<Pedido><Versao xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\" i:nil=\"true\"/>"
       "<Volume/></Pedido>", "Versao"},
  };
  for (const Case& c : cases) {
    try {
      soap::TSOAPReader::FromXML(c.xml, Pedido2::TypeInfo_);
      ADD_FAILURE() << c.xml;
    } catch (const Exception& e) {
      EXPECT_NE(e.Message().find(c.named), std::string::npos) << c.xml << ": " << e.Message();
    }
  }
  SoapProbe::Recibo recibo;
  try {
    soap::TSOAPWriter::ToXML(recibo);
    FAIL() << "a required dateTime left unset was written";
  } catch (const soap::ESOAPMessageError& e) {
    EXPECT_NE(e.Message().find("Emitido"), std::string::npos) << e.Message();
  }
  recibo.SetEmitido(std::make_unique<soap::TXSDateTime>());
  try {
    soap::TSOAPWriter::ToXML(recibo);
    FAIL() << "a required object left unset was written";
  } catch (const soap::ESOAPMessageError& e) {
    EXPECT_NE(e.Message().find("Pedido"), std::string::npos) << e.Message();
  }
}

std::vector<const soap::TRemotable*> released;
void Record(const soap::TRemotable* o) { released.push_back(o); }

TEST_F(Runtime, PropertiesOwnTheirObjects) {
  Pedido2 p;
  auto first = NewItem("1");
  const soap::TRemotable* old = first.get();
  p.SetPrincipal(std::move(first));
  released.clear();
  soap::SetDestroyObserver(&Record);
  p.SetPrincipal(NewItem("2"));
  soap::SetDestroyObserver(nullptr);
  EXPECT_EQ(released, std::vector<const soap::TRemotable*>{old});
}

// The setter releases nothing: what it replaces stays alive with whoever replaced it.
TEST_F(Runtime, ASetterHandsBackWhatItReplaces) {
  Pedido2 p;
  auto first = NewItem("1", "2.5");
  const Item2* old = first.get();
  EXPECT_EQ(p.SetPrincipal(std::move(first)), nullptr);
  SoapProbe::ArrayOfItem itens;
  itens.push_back(NewItem("a"));
  const Item2* a = itens[0];
  p.SetItens(std::move(itens));
  released.clear();
  soap::SetDestroyObserver(&Record);
  std::unique_ptr<Item2> kept = p.SetPrincipal(NewItem("2"));
  SoapProbe::ArrayOfItem keptItens = p.SetItens({});
  EXPECT_TRUE(released.empty());
  EXPECT_EQ(kept.get(), old);
  EXPECT_EQ(kept->Peso()->DecimalString(), "2.5");
  ASSERT_EQ(keptItens.size(), 1u);
  EXPECT_EQ(keptItens[0], a);
  EXPECT_EQ(p.Principal()->Codigo(), "2");
  EXPECT_EQ(p.Itens().size(), 0u);
  const soap::TRemotable* peso = kept->Peso();
  kept.reset();
  soap::SetDestroyObserver(nullptr);
  EXPECT_EQ(released, (std::vector<const soap::TRemotable*>{peso, old}));
}

TEST_F(Runtime, DestructionReleasesArraysThenObjectsInPropertyOrder) {
  std::vector<const soap::TRemotable*> expected;
  {
    auto p = std::make_unique<Pedido2>();
    SoapProbe::ArrayOfItem itens;
    itens.push_back(NewItem("a", "1"));
    itens.push_back(nullptr);
    itens.push_back(NewItem("b"));
    const Item2* a = itens[0];
    const Item2* b = itens[2];
    p->SetItens(std::move(itens));
    p->SetData(std::make_unique<soap::TXSDateTime>());
    p->SetPrincipal(NewItem("p"));
    p->SetVolume(NewItem("v"));
    expected = {a->Peso(), a, b, p->Data(), p->Principal(), p->Volume(), p.get()};
    released.clear();
    soap::SetDestroyObserver(&Record);
  }
  soap::SetDestroyObserver(nullptr);
  EXPECT_EQ(released, expected);
}

TEST_F(Runtime, AnElementClassTravelsAsItsTypeClass) {
  Pedido2 p;
  p.SetPrincipal(std::make_unique<SoapProbe::Item>());
  std::string xml = soap::TSOAPWriter::ToXML(p);
  EXPECT_NE(xml.find("<Principal/>"), std::string::npos) << xml;
  EXPECT_EQ(xml.find("xsi:type"), std::string::npos);
  SoapProbe::Pedido element;
  EXPECT_EQ(soap::TSOAPWriter::ToXML(element), soap::TSOAPWriter::ToXML(Pedido2()));
}

TEST(XSTypes, DateTimeTexts) {
  struct Case {
    const char* text;
    const char* written;  // null: refused
  };
  const Case cases[] = {
      {"2026-12-17T10:20:30", "2026-12-17T10:20:30"},
      {"2026-12-17T10:20:30Z", "2026-12-17T10:20:30Z"},
      {"2026-12-17T10:20:30.5+01:30", "2026-12-17T10:20:30.500+01:30"},
      {"2024-02-29T00:00:00.1234567-03:00", "2024-02-29T00:00:00.123-03:00"},
      {"2026-02-29T00:00:00", nullptr},
      {"2026-12-17", nullptr},
      {"2026-12-17T24:00:00", nullptr},
      {"2026-12-17T10:20:30+3", nullptr},
      {"2026-12-17T10:20:30-x3:00", nullptr},
      {"2026-12-17T10:20:30+15:00", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    soap::TXSDateTime dt;
    if (c.written) {
      dt.XSToNative(c.text);
      EXPECT_EQ(dt.NativeToXS(), c.written);
    } else {
      EXPECT_THROW(dt.XSToNative(c.text), EConvertError) << c.text;
    }
  }
  soap::TXSDateTime dt;
  dt.SetAsDateTime(EncodeDate(2026, 12, 17) + EncodeTime(8, 5, 0, 0));
  EXPECT_EQ(dt.NativeToXS(), "2026-12-17T08:05:00");
}

TEST(XSTypes, DecimalTexts) {
  for (const char* ok : {"0", "-12.50", "+3", ".5", "5.", "123456789012345678901234567890.123"})
    EXPECT_EQ(soap::TXSDecimal(ok).DecimalString(), ok);
  for (const char* bad : {"", "-", "1,5", "1e3", "abc", "1.2.3"})
    EXPECT_THROW(soap::TXSDecimal{bad}, EConvertError) << bad;
}

}  // namespace

namespace {

TEST_F(Runtime, ElementsAreReadInTheirOrder) {
  // Numero belongs before Versao: once Numero is read, Versao behind it is not looked for.
  try {
    soap::TSOAPReader::FromXML("<Pedido><Versao>1</Versao><Numero>5</Numero><Volume/></Pedido>",
                               Pedido2::TypeInfo_);
    FAIL() << "read out of order";
  } catch (const soap::ESOAPMessageError& e) {
    EXPECT_NE(e.Message().find("Versao"), std::string::npos) << e.Message();
  }
  // Unknown elements between are passed over.
  auto back = soap::TSOAPReader::FromXML(
      "<Pedido><Extra/><Numero>5</Numero><Outro>x</Outro><Versao>1</Versao><Volume/></Pedido>",
      Pedido2::TypeInfo_);
  EXPECT_EQ(static_cast<Pedido2&>(*back).Numero(), 5);
}

}  // namespace

namespace {

TEST(Base64, BytesAndTextBothWays) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    const char* text;
  };
  const Case cases[] = {{{}, ""}, {{'f'}, "Zg=="}, {{'f', 'o'}, "Zm8="}, {{'f', 'o', 'o'}, "Zm9v"},
                        {{0x89, 'P', 'N', 'G'}, "iVBORw=="}, {{0xFF, 0xFE, 0x00}, "//4A"}};
  for (const Case& c : cases) {
    EXPECT_EQ(soap::Base64Encode(c.bytes), c.text);
    std::vector<std::uint8_t> back;
    EXPECT_TRUE(soap::Base64Decode(c.text, back)) << c.text;
    EXPECT_EQ(back, c.bytes) << c.text;
  }
  std::vector<std::uint8_t> out;
  EXPECT_TRUE(soap::Base64Decode("Zm9v\r\n Zg==", out));
  EXPECT_EQ(out.size(), 4u);
  for (const char* bad : {"Zm9v!", "Zg==Zg", "Z", "Zg===", "Zg==Zm9v", "Zm9v===="}) {
    out.clear();
    EXPECT_FALSE(soap::Base64Decode(bad, out)) << bad;
  }
}

}  // namespace
