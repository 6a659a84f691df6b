// NF-e, NFC-e, CT-e, NFS-e, the CF-e SAT instance and number voiding through the stand-in.
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <regex>

#include "EdocTestSupport.h"

using namespace edoc_test;

namespace {
// Adds nothing to PeerTest but a suite name. The TEST_F cases below use its peer, c and d; the
// tests that need other Options build their own Peer with plain TEST.
struct EdocKinds : PeerTest {};

// The order fixes the positions read by the tests: 0 is nprotenvio, 1 chave, 3 xmotivo, 4 situacao
// and 12 xmldestinatario. A field added anywhere but at the end shifts them, and the count of 13
// has to follow.
const char* kNfeBatchFields =
    "nprotenvio,chave,cstat,xmotivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,nnf,serie,nprotcanc,"
    "xmldestinatario";
}  // namespace

TEST_F(EdocKinds, NfeBatchIsConsultedByLoteWithTheAuthorisedXml) {
  std::string k1 = make_key("55", 11), k2 = make_key("55", 12);
  // The batch number goes out as 000123 and is asked for as 123 below, so the filter must not
  // depend on leading zeros.
  c.post_form("/ManagerAPIWeb/nfe/envia", {{"arquivo", nfe_batch({k1, k2}, "000123")}});
  std::string answer =
      c.get(std::string("/ManagerAPIWeb/nfe/consulta?Campos=") + kNfeBatchFields + "&Visao=TspdNFe&Filtro=lote=123");
  auto lines = lines_of(answer);
  ASSERT_EQ(lines.size(), 2u) << answer;
  // Rows are expected in the order in which the batch listed its keys.
  for (size_t i = 0; i < 2; ++i) {
    auto f = fields_of(lines[i], d);
    ASSERT_EQ(f.size(), 13u);
    EXPECT_EQ(f[1], i == 0 ? k1 : k2);
    EXPECT_EQ(f[4], "AUTORIZADA");
    EXPECT_EQ(f[3], "Autorizado o uso da NF-e");
    // The XML is searched from the tenth character of the field on. substr throws when the field
    // is shorter than nine, so an empty one fails the test too.
    std::string xml = f[12].substr(9);
    size_t end = xml.find("</nfeProc>");
    ASSERT_NE(end, std::string::npos) << f[12];
    EXPECT_NE(xml.find("<chNFe>" + f[1] + "</chNFe>"), std::string::npos);
    EXPECT_NE(xml.find("<nProt>" + f[0] + "</nProt>"), std::string::npos);
  }
  // A view of another document kind is refused even though the filter is valid.
  EXPECT_EQ(c.get(std::string("/ManagerAPIWeb/nfe/consulta?Campos=chave&Visao=TspdMDFe&Filtro=lote=123")),
            "EXCEPTION|EspdManVisaoInvalidaException|Visão \"TspdMDFe\" não pertence a NF-e");
  // One unknown field refuses the whole consultation; the valid chave beside it is not answered.
  EXPECT_EQ(c.get("/ManagerAPIWeb/nfe/consulta?Campos=chave,inexistente&Filtro=lote=123"),
            "EXCEPTION|EspdManCampoInvalidoException|Campo \"inexistente\" não existe na visão");
  EXPECT_EQ(c.get("/ManagerAPIWeb/nfe/consulta?Campos=chave&Filtro=placa=ABC1234"),
            "EXCEPTION|EspdManFiltroInvalidoException|Campo \"placa\" não pode ser filtrado");
  // The empty pair after the question mark, the plus signs for spaces and the lower-case "and"
  // must all be accepted. The filter on chave leaves one document, so the answer is the bare key.
  std::string newest = c.get("/ManagerAPIWeb/nfe/consulta?&Campos=chave&Visao=TspdNFe&Filtro=chave=" + k2 +
                             "+and+situacao=AUTORIZADA&Limite=100&Inicio=0&Ordem=handle%20desc");
  EXPECT_EQ(newest, k2);
}

TEST_F(EdocKinds, NfeCancellationWithTheJustificationInTheFirstLine) {
  std::string key = make_key("55", 21);
  c.post_form("/ManagerAPIWeb/nfe/envia", {{"arquivo", nfe_batch({key}, "5")}});
  // The body is written by hand with its spaces and accents unescaped, and must be understood in
  // that form.
  std::string answer = c.post("/ManagerAPIWeb/nfe/cancela", "ChaveNota=" + key +
                                                                "&Justificativa=Erro na Digitação da Nota Fiscal&CNPJ=" +
                                                                kCnpj + "&Grupo=GRUPO1");
  auto f = fields_of(answer, d);
  ASSERT_EQ(f.size(), 3u) << answer;
  EXPECT_EQ(f[1], "135");
  auto doc = peer.server->document(key);
  EXPECT_EQ(doc->situacao, "CANCELADA");
  // The first field of the answer is the protocol of the cancellation, and the stored document
  // must carry the same one.
  EXPECT_EQ(doc->nprotcanc, f[0]);
  std::string xml = c.get("/ManagerAPIWeb/nfe/consulta?limite=1&Campos=xmlcancdestinatario&Visao=TspdNFe&Filtro=chave=" + key);
  EXPECT_NE(xml.substr(9).find("</procCancNFe>"), std::string::npos);
  // The justification has to come through into the cancellation XML with its accents intact.
  EXPECT_NE(xml.find("Erro na Digitação da Nota Fiscal"), std::string::npos);

  std::string other = make_key("55", 22);
  c.post_form("/ManagerAPIWeb/nfe/envia", {{"arquivo", nfe_batch({other}, "6")}});
  // The CNPJ is not the one the key was made for, so the cancellation is refused. rfind with
  // position 0 matches only at the start of the answer.
  EXPECT_EQ(c.post("/ManagerAPIWeb/nfe/cancela", "ChaveNota=" + other + "&Justificativa=x&CNPJ=11222333000181&Grupo=GRUPO1")
                .rfind("EXCEPTION|EspdManCNPJInvalidoException|", 0),
            0u);
}

TEST_F(EdocKinds, NfeEpecModeAnswers124UntilSentAgainIgnoringTheMode) {
  // The mode stays set on the server and applies to the sends that follow; nothing in this test
  // sets it back.
  c.get("/ManagerAPIWeb/nfe/modo?Modo=EPEC");
  std::string key = make_key("55", 31, kCnpj, '4');
  c.post_form("/ManagerAPIWeb/nfe/envia", {{"arquivo", nfe_batch({key}, "7")}});
  std::string line = c.get(std::string("/ManagerAPIWeb/nfe/consulta?Campos=") + kNfeBatchFields + "&Filtro=lote=7");
  // Upper-casing makes the searches independent of how the message is written. The bars around 124
  // demand a whole field, so the digits inside a key or protocol do not count.
  std::string up = text::upper(line);
  EXPECT_NE(up.find("EPEC"), std::string::npos);
  EXPECT_NE(up.find("|124|"), std::string::npos);
  EXPECT_NE(up.find("RECEBIDO"), std::string::npos);
  // The document from batch 7 is discarded before its key goes out again in batch 8.
  EXPECT_EQ(c.post_form("/ManagerAPIWeb/nfe/descarta", {{"chaveNota", key}}), "OK|Documento descartado");
  // The mode is still EPEC, yet with true as third argument the same key ends up AUTORIZADA, so
  // that flag overrides the mode for this batch.
  c.post_form("/ManagerAPIWeb/nfe/envia", {{"arquivo", nfe_batch({key}, "8", true)}});
  EXPECT_EQ(peer.server->document(key)->situacao, "AUTORIZADA");
}

TEST_F(EdocKinds, CteBatchWithItsFrameAndAttachedSections) {
  std::string k1 = make_key("57", 41), k2 = make_key("57", 42);
  // The frame with idLote opens and closes before the first document, so its batch number has to
  // reach the documents that come after it.
  std::vector<std::string> lines = {"incluirenviCTe", "idLote=88", "versao=3.00", "salvarenviCTe", "Formato=tx2"};
  // Each document gets the same sixteen lines apart from its key. The plain literals are wrapped
  // in std::string because a braced list in a range-for needs one common element type.
  for (const auto& k : {k1, k2})
    for (const auto& l : {std::string("incluirCTe"), std::string("versao_2=3.00"), "id_3=CTe" + k,
                          std::string("xNome_97=Transportadora"),
                          std::string("vTPrest_228=350.00"), std::string("salvarCTe"), std::string("incluirInfNFe"),
                          "chave_156=" + make_key("55", 90), std::string("salvarInfNFe"), std::string("incluiremiDocAnt"),
                          std::string("CNPJ_284=11222333000181"), std::string("incluiridDocAntEle"),
                          "chCTe_1410=" + make_key("57", 5), std::string("salvaridDocAntEle"),
                          std::string("salvaremiDocAnt"), std::string("emaildestinatario=tomador@exemplo.com.br")})
      lines.push_back(l);
  c.post_form("/ManagerAPIWeb/cte/envia", {{"arquivo", join_lines(lines)}});
  std::string answer = c.get(
      "/ManagerAPIWeb/cte/consulta?Campos=nprotenvio,chave,cstat,xmotivo,situacao,envemail,emailtomador,dtCancelamento,"
      "dtAutorizacao,nct,serie,nprotcanc,xmlcteautorizado&Visao=TspdCTe&Filtro=lote=88");
  auto rows = lines_of(answer);
  ASSERT_EQ(rows.size(), 2u) << answer;
  auto f = fields_of(rows[0], d);
  EXPECT_EQ(f[1], k1);
  EXPECT_EQ(f[3], "Autorizado o uso do CT-e");
  EXPECT_NE(f[12].substr(9).find("</cteProc>"), std::string::npos);
  // This line stands after salvarCTe, so what follows the closing of a document, up to the next
  // one, must be kept as part of it. k2 is the last document and has no successor to mark its end.
  EXPECT_NE(peer.server->document(k2)->tx2.find("emaildestinatario=tomador@exemplo.com.br"), std::string::npos);

  std::string cancel = c.post("/ManagerAPIWeb/cte/cancela", "ChaveNota=" + k1 + "&Justificativa=Erro no valor do frete&fuso=-03:00&CNPJ=" +
                                                                kCnpj + "&Grupo=GRUPO1");
  // 135 is the same status that an NF-e cancellation answers.
  EXPECT_EQ(fields_of(cancel, d)[1], "135");
  std::string xml = c.get("/ManagerAPIWeb/cte/consulta?limite=1&Campos=xmlctecancelamento&Visao=TspdCTe&Filtro=chave=" + k1);
  EXPECT_NE(xml.substr(9).find("</procEventoCTe>"), std::string::npos);
  // k2 was not cancelled, so its authorised XML is still what this path returns.
  EXPECT_NE(c.get("/ManagerAPIWeb/cte/xml?Grupo=GRUPO1&CNPJ=" + std::string(kCnpj) + "&chavenota=" + k2).find("<cteProc"),
            std::string::npos);
}

TEST_F(EdocKinds, NfseRpsByHandleIntegrationIdAndNumber) {
  std::vector<std::string> rps = {"formato=tx2", "padrao=TecnoNFSe", "nomecidade=Araçatuba", "INCLUIRRPS",
                                  "NumeroRps=123", "SerieRps=1", "RazaoSocialTomador=Cliente de Serviço",
                                  "idIntegracao=5001", "SALVARRPS"};
  // An NFS-e has no access key here: the answer to the send gives the handle and then the
  // idIntegracao of the batch, and the consultations below rely on these.
  std::string sent = c.post_form("/ManagerAPIWeb/nfse/envia", {{"arquivo", join_lines(rps)}});
  auto f = fields_of(sent, d);
  ASSERT_GE(f.size(), 2u);
  std::string handle = f[0];
  EXPECT_EQ(f[1], "5001");
  const std::string fields =
      "Campos=nprotocolo,idintegracao,motivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,nrps,serie,nprotcanc";
  std::string by_handle = c.get("/ManagerAPIWeb/nfse/consulta?" + fields + "&visao=TspdNFSe&Filtro=handle=" + handle);
  std::string by_id = c.get("/ManagerAPIWeb/nfse/consulta?" + fields + "&visao=TspdNFSe&Filtro=idintegracao=5001");
  // Number and series alone are not tied to one issuer, so the CNPJ goes into the filter with
  // them.
  std::string by_number = c.get("/ManagerAPIWeb/nfse/consulta?" + fields + "&Visao=TspdNFSe&Filtro=cnpj=" + kCnpj +
                                "+and+nrps=123+and+serie=1");
  // All three consultations ask for the same fields, so equal answers mean that each way of
  // searching reaches the same document.
  EXPECT_EQ(by_handle, by_id);
  EXPECT_EQ(by_handle, by_number);
  EXPECT_EQ(fields_of(by_handle, d)[3], "AUTORIZADA");
  EXPECT_EQ(c.get("/ManagerAPIWeb/nfse/consulta?limite=1&Campos=handle&Visao=TspdNFSe&Filtro=cnpj=" + std::string(kCnpj) +
                  "+and+idintegracao=5001"),
            handle);
  // Finding nothing is answered with a plain sentence and not with an EXCEPTION line, so callers
  // must tell the two apart.
  EXPECT_EQ(c.get("/ManagerAPIWeb/nfse/consulta?" + fields + "&visao=TspdNFSe&Filtro=idintegracao=9"),
            "Nenhum registro foi encontrado");

  // The same RPS sent again is refused as existing already, and the message has to name its number
  // and series.
  std::string again = c.post_form("/ManagerAPIWeb/nfse/envia", {{"arquivo", join_lines(rps)}});
  EXPECT_NE(text::upper(again).find("ESPDMANNFSEJAEXISTE"), std::string::npos);
  EXPECT_NE(again.find("rps(123)"), std::string::npos);
  EXPECT_NE(again.find("série(1)"), std::string::npos);

  // The dates span a century so that the day of the run does not matter; NInicial and NFinal are
  // equal, which selects a single RPS.
  std::string exported = c.post_lines("/ManagerAPIWeb/nfse/exportaxml",
                                      {{"DtInicial", "01/01/2000"}, {"DtFinal", "31/12/2099"}, {"NInicial", "123"},
                                       {"NFinal", "123"}, {"Tipo", "EMISSAO"}, {"NomeCidade", "Araçatuba"},
                                       {"URL", "1"}, {"CNPJ", kCnpj}});
  // The answer is a full URL. It must begin with the server's own address, since that length is
  // cut off below to get the path.
  ASSERT_EQ(exported.rfind(peer.server->base_url(), 0), 0u) << exported;
  // The empty cookie shows that the exported file can be fetched without logging in.
  Client anonymous(peer.server->port(), "");
  std::string xml = anonymous.get(exported.substr(peer.server->base_url().size()));
  EXPECT_NE(xml.find("<IdIntegracao>5001</IdIntegracao>"), std::string::npos) << xml;

  std::string cancel = c.post_form("/ManagerAPIWeb/nfse/cancela", {{"NomeCidade", "Araçatuba"}, {"SerieRPS", "1"},
                                                                   {"NumRPS", "123"}, {"IDIntegracao", "5001"},
                                                                   {"CNPJ", kCnpj}, {"Grupo", "GRUPO1"}});
  EXPECT_EQ(text::upper(cancel).find("EXCEPTION"), std::string::npos) << cancel;
  // This must come after the cancellation, whose situation the message names. The city differs
  // from the one sent, yet the refusal concerns only the situation.
  EXPECT_EQ(c.post_form("/ManagerAPIWeb/nfse/descarta", {{"NomeCidade", "Birigui"}, {"handle", handle}}),
            "EXCEPTION|EspdManDescarteException|Documento na situação CANCELADA não pode ser descartado");
}

TEST_F(EdocKinds, VoidingNumberRanges) {
  // Year, series and justification stay fixed, so the cases below differ in nothing but their
  // range.
  auto voiding = [&](const std::string& ini, const std::string& fim) {
    return c.post_form("/ManagerAPIWeb/nfe/inutiliza", {{"Grupo", "GRUPO1"}, {"CNPJ", kCnpj}, {"Ano", "26"},
                                                        {"Serie", "1"}, {"NFIni", ini}, {"NFFin", fim},
                                                        {"Justificativa", "Numeração pulada por falha no sistema"}});
  };
  std::string ok = voiding("100", "110");
  EXPECT_NE(ok.find("|102|"), std::string::npos) << ok;
  // The protocol is 1352 and eleven more digits, fifteen in all.
  EXPECT_TRUE(std::regex_match(ok, std::regex("1352[0-9]{11}\\|102\\|Inutilização de número homologado")));
  // 105 to 110 are already voided by the first range, and a partial overlap is enough to refuse
  // the whole request.
  EXPECT_EQ(fields_of(voiding("105", "120"), d)[1], "256");
  // The range runs backwards, from 130 to 120.
  EXPECT_EQ(fields_of(voiding("130", "120"), d)[1], "206");
  c.post_form("/ManagerAPIWeb/nfe/envia", {{"arquivo", nfe_batch({make_key("55", 140)}, "9")}});
  // Number 140 has just been used by a document and lies between 135 and 145.
  EXPECT_EQ(fields_of(voiding("135", "145"), d)[1], "241");
  // The three refused ranges must leave no record, so only 100 to 110 counts.
  ASSERT_EQ(peer.server->voidings().size(), 1u);
  // An authorising rule with a text names the protocol of the next voiding.
  Scenario named;
  named.action = Action::Authorise;
  named.text = "P123";
  peer.server->add_scenario(named);
  // The rule's text takes the place of the generated protocol, both in the answer and in the
  // stored voiding.
  EXPECT_EQ(voiding("150", "151"), "P123|102|Inutilização de número homologado");
  EXPECT_EQ(peer.server->voidings().back().protocolo, "P123");
  // The rule was used up by the voiding before, so the protocol is a generated one again.
  EXPECT_TRUE(std::regex_match(voiding("152", "152"), std::regex("1352[0-9]{11}\\|102\\|.*"))) << "once only";

  std::string lines = "Ano=26\r\ncnpj=" + std::string(kCnpj) + "\r\nSerie=2\r\nCTIni=1\r\nCTFin=3\r\nJustificativa=Falha na emissão do CT-e";
  // Only the outer Justificativa varies; the text in arquivo always holds the long one. "Falha" is
  // therefore refused on the strength of the outer field, with an empty protocol in front of 215.
  auto cte_voiding = [&](const std::string& reason) {
    return c.post("/ManagerAPIWeb/cte/inutiliza", "Ano=26&cnpj=" + std::string(kCnpj) +
                                                      "&Serie=2&CTIni=1&CTFin=3&Justificativa=" + form_encode(reason) +
                                                      "&arquivo=" + form_encode(lines));
  };
  EXPECT_EQ(cte_voiding("Falha"), "|215|Rejeição: Falha no Schema XML") << "a justification under 15 characters";
  std::string cte = cte_voiding("Falha na emissão do CT-e");
  EXPECT_NE(cte.find("|102|"), std::string::npos) << cte;
  // Several parameters are missing, and the answer names Serie, the first one found absent.
  EXPECT_EQ(c.post_form("/ManagerAPIWeb/nfe/inutiliza", {{"Ano", "26"}}),
            "EXCEPTION|EspdManParametroException|Parâmetro Serie não informado");
}

TEST_F(EdocKinds, NfcePrintManagerAndTaxableUnitSetting) {
  std::string key = make_key("65", 51);
  std::string batch = nfe_batch({key}, "10");
  // nfe_batch writes the prefix of an NF-e before the key, which has to be changed for a model 65
  // document.
  batch = text::replace_all(batch, "ID_A03=NFe", "ID_A03=NFCE");
  c.post_form("/ManagerAPIWeb/nfce/envia", {{"arquivo", batch}});
  EXPECT_EQ(peer.server->document(key)->situacao, "AUTORIZADA");
  EXPECT_EQ(c.post("/ManagerAPIWeb/printmanager", "chave=" + key + "&Visao=TspdNFCe&sincronizadopm=0&cnpj=" +
                                                      std::string(kCnpj) + "&grupo=GRUPO1"),
            "OK|Documento enviado ao PrintManager");
  EXPECT_EQ(c.get("/ManagerAPIWeb/nfe/modo?ImprimirUnidadeTributada=1"), "OK|ImprimirUnidadeTributada=1");
  // Reading the configuration back shows that the setting was stored and not merely acknowledged.
  EXPECT_EQ(parse_lines(c.get("/ManagerAPIWeb/nfe/modo?GetConfig=1")).get("ImprimirUnidadeTributada"), "1");
  // The batch is the one accepted above on the nfce path, so the refusal depends on the path it is
  // sent to.
  EXPECT_EQ(c.post_form("/ManagerAPIWeb/nfe/envia", {{"arquivo", batch}}).rfind("EXCEPTION|EspdManTX2Exception|", 0), 0u)
      << "a model-65 key is no NF-e";
}

TEST(EdocSatInstance, SendConsultOfflineAndCancel) {
  Options o;
  // The option applies to the whole server, which is why this test builds its own Peer.
  o.sat = true;
  Peer sat(o);
  Client& c = *sat.client;
  // The batch has no access key, only an IdIntegracao; the server forms the key and returns it.
  std::vector<std::string> tx2 = {"Formato=tx2", "IdIntegracao=7001", "INCLUIR", "CNPJ_B11=11222333000181",
                                  "CNPJ_C02=" + std::string(kCnpj), "XNOME_E04=Consumidor", "INCLUIRITEM",
                                  "nItem_H02=1", "xProd_I04=Cafe", "SALVARITEM", "INCLUIRPARTE=PAGAMENTO",
                                  "cMP_WA03=01", "vMP_WA04=10.00", "SALVARPARTE=PAGAMENTO", "SALVAR"};
  // The whole text is encoded as the body with no field name before it, unlike the arquivo field
  // of the other sends.
  std::string sent = c.post("/ManagerAPIWeb/nfce/envia", form_encode(join_lines(tx2)));
  auto f = fields_of(sent, "|");
  ASSERT_GE(f.size(), 4u) << sent;
  EXPECT_EQ(f[2], "06000");
  std::string key = f[1];
  // The optional is tested with ASSERT first, because the next line dereferences it.
  ASSERT_TRUE(parse_access_key(key).has_value());
  EXPECT_TRUE(parse_access_key(key)->check_digit_ok());

  // The key is the first field here, whereas the answer to the send has it second; the status is
  // at position 2 in both.
  auto q = fields_of(c.get("/ManagerAPIWeb/nfce/consultaoffline?consulta=sat&filtro=idintegracao=7001"), "|");
  ASSERT_EQ(q.size(), 10u);
  EXPECT_EQ(q[0], key);
  EXPECT_EQ(q[2], "06000");
  EXPECT_TRUE(std::regex_match(q[4], std::regex("\\d{4}-\\d\\d-\\d\\d")));
  EXPECT_EQ(c.get("/ManagerAPIWeb/nfce/consultaoffline?consulta=sat&filtro=idintegracao=7002"),
            "Nenhum registro foi encontrado");

  // The equals sign goes through form_encode together with the key, so the server has to find the
  // field after decoding the body.
  std::string cancel = c.post("/ManagerAPIWeb/nfce/cancela", form_encode("chavenota=" + key));
  EXPECT_EQ(fields_of(cancel, "|")[1], "07000") << cancel;
  // The same consultation gave 06000 before, so the cancellation replaces the status of the
  // document and adds no second one.
  EXPECT_EQ(fields_of(c.get("/ManagerAPIWeb/nfce/consultaoffline?consulta=sat&filtro=idintegracao=7001"), "|")[2],
            "07000");
}

// The NFS-e live in the table "TspdNFSe" of the store's file: a key written there by a program
// beside the server (the module's NFS-e key dialog) shows in the next consultation, and a
// resolve keeps it as the NFS-e's protocol.
TEST(EdocNfseTable, AKeyWrittenIntoTheTableShowsInTheNextConsultationAndSurvivesTheResolve) {
  // The process number in the name keeps test runs at the same time from sharing a file, and the
  // remove clears what an earlier run with that number left behind.
  const std::string file = testing::TempDir() + "nfse-store-" + std::to_string(::getpid()) + ".db";
  std::remove(file.c_str());
  Options o;
  o.database = file;
  Peer peer(o);
  // The rule makes the first send end as REJEITADA, the situation that the UPDATE below looks for.
  Scenario rejeita;
  rejeita.action = Action::Reject;
  rejeita.cnpj = kCnpj;
  peer.server->add_scenario(rejeita);
  Client& c = *peer.client;
  std::string sent = c.post_form("/ManagerAPIWeb/nfse/envia",
                                 {{"arquivo", join_lines({"formato=tx2", "nomecidade=ARACATUBA", "INCLUIRRPS",
                                                          "NumeroRps=77", "SerieRps=1", "idIntegracao=6001",
                                                          "SALVARRPS"})}});
  const std::string handle = fields_of(sent, "|")[0];
  const std::string campos =
      "/ManagerAPIWeb/nfse/consulta?Campos=nprotocolo,situacao,nnota,dtAutorizacao&visao=TspdNFSe&Filtro=handle=" +
      handle;
  // All four fields are present, three of them empty: a rejected NFS-e has no protocol, note
  // number or authorisation date.
  EXPECT_EQ(c.get(campos), "|REJEITADA||");

  sqlite3* db = nullptr;
  // A second connection to the file while the server still runs, as a separate program would open
  // it.
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "UPDATE TspdNFSe SET nprotocolo = 'ABCD-XYZW_17/12/2026 00:00:00_1_2705101', "
                         "dtautorizacao = '2026-12-17 00:00:00', nnota = '77', codverificacao = NULL, "
                         "situacao = 'ENVIADA' WHERE nrps = '77' AND situacao = 'REJEITADA'",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  // An UPDATE that matches no row also returns SQLITE_OK, so only the count proves that the row
  // was found and changed.
  EXPECT_EQ(sqlite3_changes(db), 1);
  sqlite3_close(db);
  // No restart and no further send lies between the write and this answer, so the server must read
  // the table anew and not rely on a copy in memory.
  EXPECT_EQ(c.get(campos), "ABCD-XYZW_17/12/2026 00:00:00_1_2705101|ENVIADA|77|2026-12-17 00:00:00");

  c.post_form("/ManagerAPIWeb/nfse/resolve", {{"NomeCidade", "ARACATUBA"}, {"Handle", handle}});
  auto f = fields_of(c.get(campos), "|");
  ASSERT_EQ(f.size(), 4u);
  // The resolve moves the situation from ENVIADA to AUTORIZADA but must keep the protocol and
  // number written from outside, not generate its own.
  EXPECT_EQ(f[0], "ABCD-XYZW_17/12/2026 00:00:00_1_2705101");
  EXPECT_EQ(f[1], "AUTORIZADA");
  EXPECT_EQ(f[2], "77");
  // The server is destroyed before its database file is removed.
  peer.server.reset();
  std::remove(file.c_str());
}
