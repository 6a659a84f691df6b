// A bounded garbage loop over the XML reader: mutated and truncated messages and replies are
// refused with an exception, never a crash (the sanitizer build keeps it clean of leaks too).
#include <gtest/gtest.h>

#include <random>

#include "soap/HTTPRIO.h"
#include "LoopbackServer.h"
#include "soap/SOAPReader.h"
#include "soap/SOAPWriter.h"
#include "Units.h"

namespace {

std::string Mutate(std::string text, std::mt19937& rng) {
  static const char* pieces[] = {"<", ">", "/>", "</Itens>", "<Item>", "xsi:nil=\"true\"",
                                 "xsi:type=\"x:y\"", "&amp;", "&#0;", "\xC3", "<![CDATA[",
                                 "<Principal><Principal>", "\"", "=", " "};
  int edits = 1 + rng() % 6;
  for (int i = 0; i < edits && !text.empty(); ++i) {
    std::size_t at = rng() % text.size();
    switch (rng() % 4) {
      case 0: text[at] = static_cast<char>(rng() % 256); break;
      case 1: text.erase(at, 1 + rng() % 16); break;
      case 2: text.insert(at, pieces[rng() % std::size(pieces)]); break;
      default: text.resize(at); break;
    }
  }
  return text;
}

TEST(ReaderGarbage, MutatedMessagesAreRefusedCleanly) {
  InitializeUnits();
  SoapProbe::Pedido2 p;
  SoapProbe::ArrayOfItem itens;
  itens.emplace_back();
  itens[0]->SetCodigo("A");
  itens[0]->SetPeso(std::make_unique<soap::TXSDecimal>("1.5"));
  p.SetItens(std::move(itens));
  p.SetObservacoes({"x", "y"});
  p.SetSituacao(SoapProbe::Situacao::Poupanca);
  p.SetValores({Variant(1), Variant(std::string("z"))});
  auto data = std::make_unique<soap::TXSDateTime>();
  data->XSToNative("2026-01-02T03:04:05Z");
  p.SetData(std::move(data));
  const std::string message = soap::TSOAPWriter::ToXML(p);
  const std::string reply = Envelope(
      "<EnviarResponse xmlns=\"http://tempuri.org/\">" +
      soap::TSOAPWriter::ToXML(p, "EnviarResult") + "</EnviarResponse>");
  const soap::TInterfaceEntry* port = soap::InvRegistry().Find(SoapProbe::IProbe::Info());

  const std::string rpcReply = Envelope(
      "<NS1:ConsultaCepResponse xmlns:NS1=\"urn:U_SDM-ISDMCep\" xmlns:NS2=\"urn:ActionWebService\">"
      "<return xsi:type=\"NS2:CepStructArray\"><item xsi:type=\"NS2:CepStruct\"><cod_munic>1"
      "</cod_munic><cep>2</cep><endereco/><uf/><nome_munic/><bairro/></item></return>"
      "</NS1:ConsultaCepResponse>");
  const soap::TInterfaceEntry* cepPort = soap::InvRegistry().Find(WS_CEP::ISDMCep::Info());

  std::mt19937 rng(20261217);
  int refused = 0, read = 0;
  for (int i = 0; i < 3000; ++i) {
    int kind = i % 3;
    std::string text = Mutate(kind == 0 ? message : kind == 1 ? reply : rpcReply, rng);
    try {
      if (kind == 2) {
        WS_CEP::CepStructArray result;
        std::vector<soap::TParam> params{{"Result", soap::TKind::ObjectArray,
                                          &WS_CEP::info::CepStructArray, soap::TParamDir::Result,
                                          &result}};
        soap::THTTPRIO::ReadReply(*cepPort, "ConsultaCep", text, params);
      } else if (kind == 1) {
        SoapProbe::Pedido2* none = nullptr;
        soap::TOwned<SoapProbe::Pedido2> result;
        std::vector<soap::TParam> params{
            {"pedido", soap::TKind::Object, &SoapProbe::Pedido2::TypeInfo_, soap::TParamDir::In, none},
            {"Result", soap::TKind::Object, &SoapProbe::Pedido2::TypeInfo_,
             soap::TParamDir::Result, &result}};
        soap::THTTPRIO::ReadReply(*port, "Enviar", text, params);
      } else {
        soap::TSOAPReader::FromXML(text, SoapProbe::Pedido2::TypeInfo_);
      }
      ++read;
    } catch (const std::exception&) {
      ++refused;
    }
  }
  EXPECT_EQ(read + refused, 3000);
  EXPECT_GT(refused, 0);
}

TEST(ReaderGarbage, DeepNestingIsRefused) {
  InitializeUnits();
  // Each level a Principal holding a Pedido by xsi:type would be refused as a class of the wrong
  // kind; unknown elements are skipped, so depth comes only from what the types allow.
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  std::string xml = "<Pedido>" + deep + "</Pedido>";
  EXPECT_THROW(soap::TSOAPReader::FromXML(xml, SoapProbe::Pedido2::TypeInfo_), std::exception);
}

}  // namespace
