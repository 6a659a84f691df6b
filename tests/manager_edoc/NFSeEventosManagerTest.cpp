// Events on NFS-e through the stand-in: the cancellation refused as the server refuses it and
// reported by the consultation, the XML export by issue date, and the cut cancellation XML
// of an account so configured.
#include "EdocTestSupport.h"

using namespace edoc_test;

namespace {

struct EdocNFSeEventos : PeerTest {
  // The order here fixes the indexes used below: situacao is 3, dtCancelamento 6 and nprotcanc 10.
  // A field inserted in between shifts them.
  const std::string campos =
      "Campos=nprotocolo,idintegracao,motivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,nrps,serie,nprotcanc";
  // Sends one RPS (authorised at once) with the issue date `emissao`.
  void Rps(const std::string& numero, const std::string& id, const std::string& emissao) {
    c.post_form("/ManagerAPIWeb/nfse/envia",
                {{"arquivo", join_lines({"formato=tx2", "padrao=TecnoNFSe", "nomecidade=Curitiba", "INCLUIRRPS",
                                         "NumeroRps=" + numero, "SerieRps=1", "DataEmissao=" + emissao,
                                         "idIntegracao=" + id, "SALVARRPS"})}});
  }
  std::string Cancela(const std::vector<std::pair<std::string, std::string>>& campos_cancela) {
    return c.post_form("/ManagerAPIWeb/nfse/cancela", campos_cancela);
  }
  // Names the RPS by city, series, number and integration id together, so that one call can
  // describe either a document that was sent or one that was not.
  std::vector<std::pair<std::string, std::string>> Pedido(const std::string& numero, const std::string& id) {
    return {{"NomeCidade", "Curitiba"}, {"SerieRPS", "1"}, {"NumRPS", numero},
            {"IDIntegracao", id},       {"CNPJ", kCnpj},   {"Grupo", "GRUPO1"}};
  }
  std::string Situacao(const std::string& id) {
    auto f = fields_of(c.get("/ManagerAPIWeb/nfse/consulta?" + campos + "&Visao=TspdNFSe&Filtro=idintegracao=" + id), d);
    // With fewer than four fields, as in a "not found" answer, the result is an empty string. The
    // caller's comparison then fails with a readable message and nothing is read past the end.
    return f.size() > 3 ? f[3] : "";
  }
};

TEST_F(EdocNFSeEventos, ACancellationIsRefusedAsTheServerRefusesItAndTheConsultationReportsIt) {
  Rps("10", "9010", "15/12/2026");
  const std::string feito = Cancela(Pedido("10", "9010"));
  ASSERT_EQ(fields_of(feito, d).size(), 3u) << feito;
  EXPECT_EQ(fields_of(feito, d)[1], "135");
  EXPECT_EQ(Situacao("9010"), "CANCELADA");
  auto linha = fields_of(c.get("/ManagerAPIWeb/nfse/consulta?" + campos + "&Visao=TspdNFSe&Filtro=idintegracao=9010"), d);
  // The protocol handed out by the event must be the one the consultation shows at index 10.
  EXPECT_EQ(linha[10], fields_of(feito, d)[0]) << "nprotcanc is the event's protocol";
  EXPECT_FALSE(linha[6].empty()) << "dtCancelamento";

  // Exactly the same request as before; only the state of the document makes it a rejection.
  EXPECT_EQ(fields_of(Cancela(Pedido("10", "9010")), d)[1], "218") << "already cancelled";
  EXPECT_EQ(Cancela(Pedido("11", "9011")).rfind("EXCEPTION|EspdManNFSeHandleNotFoundException|", 0), 0u)
      << "an NFS-e the server does not hold";
  EXPECT_EQ(Cancela({{"NomeCidade", "Curitiba"}, {"Handle", "987654"}}).rfind("EXCEPTION|EspdManNFSeHandleNotFound", 0),
            0u)
      << "an unknown handle";
  // A fresh document, because the first is already cancelled. The request leaves out the city, and
  // the situation read afterwards shows that it changed nothing.
  Rps("12", "9012", "15/12/2026");
  EXPECT_EQ(Cancela({{"SerieRPS", "1"}, {"NumRPS", "12"}, {"IDIntegracao", "9012"}}),
            "EXCEPTION|EspdManParametroException|Parâmetro NomeCidade não informado");
  EXPECT_EQ(Situacao("9012"), "AUTORIZADA");
}

TEST_F(EdocNFSeEventos, AnExportOfTypeEmissaoSelectsByTheIssueDate) {
  Rps("20", "9020", "10/12/2026");
  // Start and end carry the same date, so the range is a single day and must include it. The
  // number range 20 to 20 narrows it to the one RPS.
  auto exporta = [&](const std::string& tipo, const std::string& data) {
    return c.post_form("/ManagerAPIWeb/nfse/exportaxml",
                       {{"DtInicial", data}, {"DtFinal", data}, {"NInicial", "20"}, {"NFinal", "20"}, {"Tipo", tipo},
                        {"NomeCidade", "Curitiba"}, {"URL", "0"}, {"CNPJ", kCnpj}});
  };
  EXPECT_NE(exporta("EMISSAO", "10/12/2026").find("<IdIntegracao>9020</IdIntegracao>"), std::string::npos);
  // One day after the issue date, with all else equal, finds nothing, so the date really decides.
  EXPECT_EQ(exporta("EMISSAO", "11/12/2026"), "Nenhum registro foi encontrado");
  EXPECT_EQ(exporta("AUTORIZACAO", "10/12/2026"), "Nenhum registro foi encontrado")
      << "authorised today, not on the issue date";
}

TEST_F(EdocNFSeEventos, AnAccountCanHandOutTheNFeCancellationXMLCutShort) {
  const std::string key = make_key("55", 31);
  c.post_form("/ManagerAPIWeb/nfe/envia", {{"arquivo", nfe_batch({key}, "31")}});
  c.post_form("/ManagerAPIWeb/nfe/cancela", {{"ChaveNota", key}, {"Justificativa", "Erro na Digitação da Nota Fiscal"}});
  const std::string consulta = "/ManagerAPIWeb/nfe/consulta?limite=1&Campos=xmlcancdestinatario&Visao=TspdNFe&Filtro=chave=" + key;
  EXPECT_NE(c.get(consulta).find("</procCancNFe>"), std::string::npos);
  Account a = account();
  a.xml_cancelamento_incompleto = true;
  // Adding the account again with the same login puts the new setting into effect, and the client
  // goes on with its old cookie. The cancellation happened before this, so the XML is cut when it
  // is handed out.
  peer.server->add_account(a);
  const std::string cortado = c.get(consulta);
  EXPECT_EQ(cortado.find("</procCancNFe>"), std::string::npos) << cortado;
  // The opening tag must still be there: the XML is cut at its end and does not vanish altogether.
  EXPECT_NE(cortado.find("<procCancNFe"), std::string::npos);
}

}  // namespace
