// MDF-e through the stand-in: batch send, consultations, rejections, cancellation, closing,
// driver inclusion, resolve, discard, XML, printing and e-mail.
#include <cstdio>
#include <fstream>
#include <regex>

#include "EdocTestSupport.h"

using namespace edoc_test;

namespace {

// Each test in this suite takes its document numbers from its own hundred (101 and 102, 201 to
// 203, and so on), so a key in a failure message points at its test.
struct EdocMdfe : PeerTest {
  std::string send(const std::vector<std::string>& keys, const std::string& lote = "41") {
    return c.post_form("/ManagerAPIWeb/mdfe/envia", {{"arquivo", mdfe_batch(keys, lote)}});
  }
  // The filter is the full key and limite=1, so the answer holds one record at most. The indexes
  // used on the result follow the order of the field list: with the default list [0] is the
  // protocol, [2] the status code, [3] the reason and [4] the situation. Another list gives other
  // positions. Callers index the result without looking at its size, so the key should be one that
  // was already sent.
  std::vector<std::string> consult(const std::string& key, const char* fields = kMdfeKeyFields) {
    std::string a = c.get(std::string("/ManagerAPIWeb/mdfe/consulta?limite=1&Campos=") + fields + "&Filtro=chave=" + key);
    return fields_of(a, d);
  }
  // Sends a batch of one with the default lote and returns the key without looking at the answer.
  // If the send went wrong, the caller notices only at its own first check.
  std::string authorised(long long n) {
    std::string key = make_key("58", n);
    send({key});
    return key;
  }
};

// The key a send answer line yields as the MDF-e send reads it.
std::string key_of_send_line(std::string line, const std::string& d) {
  // A send line comes in two shapes. Normally the protocol field stands before the key, also when
  // it is empty, so the first field is cut away. A line with 999 or the word for contingency
  // starts with the key itself and is left as it is. With "|" as separator, "P|K|100" becomes
  // "K|100", while "K|999" is not shortened; both then yield "K".
  if (line.find("999") == std::string::npos && text::upper(line).find("CONTINGÊNCIA") == std::string::npos)
    line = line.substr(line.find(d) + d.size());
  // When no separator is left, find gives npos and the whole rest of the line counts as the key.
  return line.substr(0, line.find(d));
}

}  // namespace

TEST_F(EdocMdfe, BatchOfTwoIsAuthorisedAndConsultedWithTheSendFieldList) {
  std::string k1 = make_key("58", 101), k2 = make_key("58", 102);
  // The answer has one line per document, in the order of the batch, which is why lines[0] is
  // compared with k1 and lines[1] with k2.
  std::vector<std::string> lines = lines_of(send({k1, k2}, "41"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(key_of_send_line(lines[0], d), k1);
  EXPECT_EQ(key_of_send_line(lines[1], d), k2);

  for (const auto& [key, number] : {std::pair{k1, "101"}, std::pair{k2, "102"}}) {
    std::string answer = c.get(std::string("/ManagerAPIWeb/mdfe/consulta?Campos=") + kMdfeSendFields + "&Filtro=chave=" + key);
    ASSERT_EQ(lines_of(answer).size(), 1u) << answer;
    auto f = fields_of(answer, d);
    // Empty fields count too. f[7] and f[12] are empty here, and the lote number must still be
    // found at index 14, so splitting may not drop them.
    ASSERT_EQ(f.size(), 15u) << answer;
    // regex_match has to cover the whole field: 1352 and eleven more digits, 15 characters in all.
    EXPECT_TRUE(std::regex_match(f[0], std::regex("1352[0-9]{11}"))) << f[0];
    EXPECT_EQ(f[1], key);
    EXPECT_EQ(f[2], "100");
    EXPECT_EQ(f[3], "Autorizado o uso do MDF-e");
    EXPECT_EQ(f[4], "AUTORIZADA");
    EXPECT_EQ(f[5], "Não");
    EXPECT_EQ(f[7], "");
    EXPECT_TRUE(std::regex_match(f[8], std::regex("\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d"))) << f[8];
    EXPECT_EQ(f[9], number);
    EXPECT_EQ(f[10], "1");
    EXPECT_EQ(f[12], "");
    EXPECT_EQ(f[14], "41");
  }
  // The pattern above would also accept one constant number, so the two protocols are compared
  // with each other.
  EXPECT_NE(consult(k1)[0], consult(k2)[0]) << "each document has its own protocol";
  EXPECT_EQ(peer.server->document(k1)->situacao, "AUTORIZADA");
}

TEST_F(EdocMdfe, RejectionsCarryTheirStatusCodeAndReason) {
  struct Case {
    std::string key;
    std::optional<Scenario> scenario;
    std::string cstat, motivo;
  };
  std::string wrong_digit = make_key("58", 201);
  // Swaps the last character for a digit that surely differs: a 0 becomes 1, anything else becomes
  // 0. The key keeps its length and only its check digit is wrong.
  wrong_digit.back() = wrong_digit.back() == '0' ? '1' : '0';
  Scenario reject;
  reject.chave = make_key("58", 202);
  reject.action = Action::Reject;
  reject.cstat = 611;
  reject.text = "Rejeição: Existe MDF-e não encerrado para esta placa";
  // The first and third cases need no rule, as the key alone gets them rejected: one by its check
  // digit, one by a CNPJ other than the account's. Only the second gets its code and text from a
  // scenario.
  const std::vector<Case> cases = {
      {wrong_digit, std::nullopt, "236", "Rejeição: Chave de Acesso com dígito verificador inválido"},
      {make_key("58", 202), reject, "611", "Rejeição: Existe MDF-e não encerrado para esta placa"},
      {make_key("58", 203, "11222333000181"), std::nullopt, "213",
       "Rejeição: CNPJ-Base do Emitente difere do CNPJ-Base do Certificado Digital"},
  };
  for (const Case& t : cases) {
    if (t.scenario) peer.server->add_scenario(*t.scenario);
    std::string line = send({t.key});
    // A rejected line keeps the normal shape with an empty protocol in front, so the key is still
    // read as the second field.
    EXPECT_EQ(key_of_send_line(line, d), t.key) << line;
    auto f = consult(t.key);
    ASSERT_GE(f.size(), 5u);
    EXPECT_EQ(f[2], t.cstat);
    EXPECT_EQ(f[3], t.motivo);
    EXPECT_EQ(f[4], "REJEITADA");
    EXPECT_EQ(f[0], "") << "no protocol for a rejected document";
  }
  // The rule was used up: the same key sent again is authorised.
  send({make_key("58", 202)});
  // The rule was added without setting times and served one send. A rejected key is not blocked
  // either: the second send replaces REJEITADA with AUTORIZADA.
  EXPECT_EQ(consult(make_key("58", 202))[4], "AUTORIZADA");
}

TEST_F(EdocMdfe, DeniedAndProcessingOutcomesAndResolve) {
  std::string denied = make_key("58", 301), slow = make_key("58", 302);
  Scenario s;
  s.chave = denied;
  s.action = Action::Deny;
  peer.server->add_scenario(s);
  s.chave = slow;
  s.action = Action::Processing;
  peer.server->add_scenario(s);
  // Both rules have to be in place before this call, because the two keys travel in one batch and
  // each gets its outcome from the rule for its own key.
  send({denied, slow});
  EXPECT_EQ(consult(denied)[4], "DENEGADA");
  auto pending = consult(slow);
  EXPECT_EQ(pending[4], "ENVIADA");
  EXPECT_EQ(pending[3], "Lote em processamento");

  // The document was left at ENVIADA by the send. Resolving it finishes the processing without a
  // second send, and the answer names the key in its second field.
  std::string resolved = c.post_form("/ManagerAPIWeb/mdfe/resolve", {{"chaveNota", slow}});
  EXPECT_EQ(fields_of(resolved, d)[1], slow);
  EXPECT_EQ(consult(slow)[4], "AUTORIZADA");

  // This number is not sent anywhere in the test, so the server holds no document to resolve and
  // answers with an exception line instead of fields.
  std::string unknown = make_key("58", 399);
  EXPECT_EQ(c.post_form("/ManagerAPIWeb/mdfe/resolve", {{"chaveNota", unknown}}),
            "EXCEPTION|EspdManMDFeHandleNotFoundException|Documento de chave " + unknown +
                " não foi encontrado no Manager eDoc.");
}

TEST_F(EdocMdfe, CancellationAnswersProtocol135AndText) {
  std::string key = authorised(401);
  std::string answer = c.post_form("/ManagerAPIWeb/mdfe/cancela", {{"ChaveNota", key},
                                                                   {"Justificativa", "Erro na digitação do manifesto"},
                                                                   {"DHEvento", "2026-12-15T11:00:00-03:00"}});
  // The separators are escaped because a bare | means "or" in a regular expression, and then an
  // answer of just "135" would match as well.
  EXPECT_TRUE(std::regex_match(answer, std::regex("1352[0-9]{11}\\|135\\|Evento registrado e vinculado a MDF-e")))
      << answer;
  auto f = consult(key);
  EXPECT_EQ(f[4], "CANCELADA");
  // The cancellation has its own protocol. The one in the first field of the event's answer must
  // be the one the consultation gives later.
  EXPECT_EQ(f[11], fields_of(answer, d)[0]);
  EXPECT_FALSE(f[7].empty());

  std::string xml = c.get("/ManagerAPIWeb/mdfe/consulta?limite=1&Campos=xmlcancdestinatario&Visao=TspdMDFe&Filtro=chave=" + key);
  // The first nine characters of this answer come before the XML declaration and are cut off, so
  // the rest must begin with "<?xml". An answer shorter than nine characters makes substr throw
  // and the test fail there.
  std::string cut = xml.substr(9);
  size_t end = cut.find("</procCancMDFe>");
  ASSERT_NE(end, std::string::npos) << xml;
  EXPECT_NE(cut.find(key), std::string::npos);
  EXPECT_EQ(cut.substr(0, 5), "<?xml");

  // A repeated cancellation is a rejection and no exception: the answer keeps its fields, with an
  // empty protocol and 218 as the status.
  std::string again = c.post_form("/ManagerAPIWeb/mdfe/cancela", {{"ChaveNota", key}, {"Justificativa", "De novo, por engano"}});
  EXPECT_EQ(fields_of(again, d)[0], "");
  EXPECT_EQ(fields_of(again, d)[1], "218");
}

TEST_F(EdocMdfe, ClosingMovesTheManifestToClosedWithItsDateAndProtocol) {
  std::string key = authorised(501);
  std::string protocol = consult(key)[0];
  // Only the protocol varies between the calls. The sequence number stays 1, so the refused first
  // attempt must not use it up for the correct second one.
  auto close = [&](const std::string& prot) {
    return c.post_form("/ManagerAPIWeb/mdfe/encerra", {{"ChaveNota", key}, {"DHEvento", "2026-12-16T08:00:00-03:00"},
                                                       {"NumProtocolo", prot}, {"SequenciaEvento", "1"},
                                                       {"DataEncerramento", "2026-12-16"}, {"CodUfEncerramento", "35"},
                                                       {"CodMunicipioEncerramento", "3550308"}});
  };
  EXPECT_EQ(fields_of(close("135260000000000"), d)[1], "222");
  std::string answer = close(protocol);
  auto a = fields_of(answer, d);
  ASSERT_EQ(a.size(), 3u) << answer;
  EXPECT_EQ(a[1], "135");
  auto f = consult(key);
  EXPECT_EQ(f[4], "ENCERRADA");
  // The date goes in as 2026-12-16 and comes back as day/month/year. Comparing the first ten
  // characters leaves out whatever follows the date.
  EXPECT_EQ(f[12].substr(0, 10), "16/12/2026");
  EXPECT_EQ(f[13], a[0]);
  EXPECT_EQ(fields_of(close(protocol), d)[1], "609") << "a closed manifest closes once";
  // The manifest is already closed here, yet the answer is about the missing parameter: parameters
  // are checked before the state of the document.
  EXPECT_EQ(c.post_form("/ManagerAPIWeb/mdfe/encerra", {{"ChaveNota", key}}),
            "EXCEPTION|EspdManParametroException|Parâmetro NumProtocolo não informado");
}

TEST_F(EdocMdfe, DriverInclusionIsRecordedAsAnEvent) {
  std::string key = authorised(601);
  std::string protocol = consult(key)[0];
  auto include = [&](const std::string& cpf) {
    return c.post_form("/ManagerAPIWeb/mdfe/inccond", {{"ChaveNota", key}, {"DHEvento", "2026-12-15T12:00:00-03:00"},
                                                       {"NumProtocolo", protocol}, {"SequenciaEvento", "1"},
                                                       {"Documento", "ICO"}, {"NomeCondutor", "João Pereira"},
                                                       {"CPFCondutor", cpf}});
  };
  // A CPF of three digits is refused with 237. The next call uses the same sequence number and
  // succeeds, so a refused event does not occupy it.
  EXPECT_EQ(fields_of(include("123"), d)[1], "237");
  EXPECT_EQ(fields_of(include("98765432100"), d)[1], "135");
  auto events = peer.server->events(key);
  // Exactly one event, although two were requested: the refused one leaves no trace in the list.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].tipo, "inclusao_condutor");
  // The detail text keeps form fields as name=value pairs.
  EXPECT_NE(events[0].detalhe.find("NomeCondutor=João Pereira"), std::string::npos);
  EXPECT_EQ(consult(key)[4], "AUTORIZADA") << "a new driver does not change the situation";
  EXPECT_EQ(fields_of(include("98765432100"), d)[1], "573") << "one sequence number, one event";
  EXPECT_EQ(peer.server->events(key).size(), 1u);
}

TEST_F(EdocMdfe, ContingencyModeRegistersTheDocumentUntilResolvedInNormalMode) {
  EXPECT_EQ(c.get("/ManagerAPIWeb/mdfe/modo?Modo=CONTINGENCIA"), "OK|Modo de emissão alterado para CONTINGENCIA");
  EXPECT_NE(c.get("/ManagerAPIWeb/mdfe/status").find("MODOATUAL=CONTINGENCIA"), std::string::npos);
  // The CNPJ is spelled out only to reach the argument after it. The other keys in this suite
  // leave that last argument at its default.
  std::string key = make_key("58", 701, kCnpj, '2');
  std::string line = send({key});
  // This is the answer shape that starts with the key, so the next line takes the other branch of
  // key_of_send_line.
  EXPECT_NE(line.find("999"), std::string::npos);
  EXPECT_EQ(key_of_send_line(line, d), key);
  EXPECT_EQ(consult(key)[4], "REGISTRADA");
  EXPECT_EQ(c.post_form("/ManagerAPIWeb/mdfe/resolve", {{"chaveNota", key}}),
            "EXCEPTION|EspdManContingenciaException|O ManagerEdoc está em modo de contingência");
  EXPECT_EQ(consult(key)[4], "REGISTRADA") << "still in contingency";
  // The answer writes "Normal" in mixed case although NORMAL was sent, while CONTINGENCIA comes
  // back as it was given. The comparison is exact, so the spelling matters.
  EXPECT_EQ(c.get("/ManagerAPIWeb/mdfe/modo?Modo=NORMAL"), "OK|Modo de emissão alterado para Normal");
  // The same request was refused a moment ago; only the mode has changed in between. Its answer is
  // dropped, as the consultation below shows the effect.
  c.post_form("/ManagerAPIWeb/mdfe/resolve", {{"chaveNota", key}});
  EXPECT_EQ(consult(key)[4], "AUTORIZADA");
  EXPECT_EQ(c.get("/ManagerAPIWeb/mdfe/modo?Modo=FSDA"),
            "EXCEPTION|EspdManModoInvalidoException|Modo \"FSDA\" inválido para MDF-e");
}

TEST_F(EdocMdfe, XmlCarriesKeyAndProtocol) {
  std::string key = authorised(801);
  std::string protocol = consult(key)[0];
  std::string xml = c.get("/ManagerAPIWeb/mdfe/xml?ChaveNota=" + key);
  EXPECT_EQ(xml.substr(0, 5), "<?xml");
  EXPECT_NE(xml.find("<mdfeProc"), std::string::npos);
  EXPECT_NE(xml.find("Id=\"MDFe" + key + "\""), std::string::npos);
  EXPECT_NE(xml.find("<nProt>" + protocol + "</nProt>"), std::string::npos);
  // A consultation gives one record per line, so XML with line breaks could not come back as a
  // single field.
  EXPECT_EQ(xml.find('\n'), std::string::npos) << "one line";
  std::string stored = c.get("/ManagerAPIWeb/mdfe/consulta?limite=1&Campos=xml&Visao=TspdMDFe&Filtro=chave=" + key);
  // The stored XML must equal the one from the xml path character for character. Unlike the
  // cancellation XML, nothing has to be cut from its front.
  EXPECT_EQ(stored, xml);
}

TEST_F(EdocMdfe, PrintingAnswersPdfUrlOrPrinterJob) {
  std::string key = authorised(901);
  // The raw call is used because the content type is checked, and get hands over only the text of
  // the answer.
  auto direct = c.raw_get("/ManagerAPIWeb/mdfe/imprime?ChaveNota=" + key);
  ASSERT_TRUE(direct);
  EXPECT_EQ(direct->get_header_value("Content-Type"), "application/pdf");
  EXPECT_EQ(direct->body.substr(0, 5), "%PDF-");

  std::string url = c.get("/ManagerAPIWeb/mdfe/imprime?ChaveNota=" + key + "&Url=1");
  // rfind with position 0 looks at the start of the string alone, so a result of 0 means "begins
  // with".
  ASSERT_EQ(url.rfind(peer.server->base_url() + "/ManagerAPIWeb/arquivos/", 0), 0u) << url;
  // The empty cookie shows that the link can be opened without a login. The host part is taken off
  // below because the client wants a path.
  Client anonymous(peer.server->port(), "");
  auto download = anonymous.raw_get(url.substr(peer.server->base_url().size()));
  ASSERT_TRUE(download);
  EXPECT_EQ(download->status, 200);
  EXPECT_EQ(download->body.substr(0, 5), "%PDF-");
  EXPECT_NE(download->body.find("%%EOF"), std::string::npos);

  // The printed text, read back with poppler's pdftotext.
  std::string second = c.get("/ManagerAPIWeb/mdfe/imprime?ChaveNota=" + key + "&Url=1&TextoLivre=SEGUNDA%20VIA");
  auto pdf = anonymous.raw_get(second.substr(peer.server->base_url().size()));
  ASSERT_TRUE(pdf);
  std::string file = ::testing::TempDir() + "edoc_damdfe.pdf";
  // The stream is a temporary and is destroyed at the end of this statement. That writes out and
  // closes the file before pdftotext opens it.
  std::ofstream(file, std::ios::binary) << pdf->body;
  std::string printed;
  // The "-" sends the text to standard output, where the pipe reads it. If pdftotext is not
  // installed, its complaint is discarded, printed stays empty and the three checks below fail;
  // the test is not skipped.
  if (FILE* p = popen(("pdftotext '" + file + "' - 2>/dev/null").c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) printed += buf;
    pclose(p);
  }
  EXPECT_NE(printed.find("DAMDFE"), std::string::npos) << printed;
  // The key is printed in groups of four characters, so "ABCDEFGH" must appear as "ABCD EFGH". Two
  // groups are enough to prove the spacing.
  EXPECT_NE(printed.find(key.substr(0, 4) + " " + key.substr(4, 4)), std::string::npos) << printed;
  EXPECT_NE(printed.find("SEGUNDA VIA"), std::string::npos) << printed;

  EXPECT_EQ(c.get("/ManagerAPIWeb/mdfe/imprime?ChaveNota=" + key +
                  "&Impressora=Laser01&ModoImpressao=Impressora&quantidade=1&Url=0"),
            "OK|Documento enviado para a impressora Laser01");

  std::string typing = make_key("58", 902);
  Scenario s;
  s.chave = typing;
  // No code or text is set, since only the resulting situation counts for the refusal to print.
  s.action = Action::Reject;
  peer.server->add_scenario(s);
  send({typing});
  EXPECT_EQ(c.get("/ManagerAPIWeb/mdfe/imprime?ChaveNota=" + typing + "&Url=1"),
            "EXCEPTION|EspdManImpressaoException|Documento na situação REJEITADA não pode ser impresso");
}

TEST_F(EdocMdfe, EmailOfOneEncodedTextIsRecorded) {
  std::string key = authorised(1001);
  std::string answer = c.post_lines("/ManagerAPIWeb/mdfe/email",
                                    {{"EmailDestinatario", "fiscal@cliente.com.br"}, {"ChaveNota", key},
                                     {"EmailCCo", ""}, {"EmailCC", ""},
                                     {"Assunto", "Envio de Manifesto Eletrônico de Documentos Fiscais"},
                                     {"Texto", "Segue em anexo o XML e o PDF"}, {"AnexaPDF", "1"}});
  // This success line has a comma after OK, unlike the "OK|" of printing and discarding.
  EXPECT_EQ(answer, "OK,E-mail enviado com sucesso");
  auto f = consult(key);
  EXPECT_EQ(f[5], "Sim");
  EXPECT_EQ(f[6], "fiscal@cliente.com.br");
  // The key is authorised and valid, so the address without an @ is the only reason for the
  // refusal.
  EXPECT_EQ(c.post_lines("/ManagerAPIWeb/mdfe/email", {{"EmailDestinatario", "sem-arroba"}, {"ChaveNota", key}}),
            "EXCEPTION|EspdManEmailException|Endereço de e-mail inválido: sem-arroba");
}

TEST_F(EdocMdfe, DiscardRemovesOnlyDocumentsNotAuthorised) {
  std::string rejected = make_key("58", 1101);
  Scenario s;
  s.chave = rejected;
  s.action = Action::Reject;
  peer.server->add_scenario(s);
  send({rejected});
  EXPECT_EQ(c.post_form("/ManagerAPIWeb/mdfe/descarta", {{"chaveNota", rejected}}), "OK|Documento descartado");
  // Asks directly and not through consult, because with no record left the whole answer is one
  // sentence and not a list of fields.
  EXPECT_EQ(c.get(std::string("/ManagerAPIWeb/mdfe/consulta?limite=1&Campos=chave&Filtro=chave=") + rejected),
            "Nenhum registro foi encontrado");
  std::string key = authorised(1102);
  EXPECT_EQ(c.post_form("/ManagerAPIWeb/mdfe/descarta", {{"chaveNota", key}}),
            "EXCEPTION|EspdManDescarteException|Documento na situação AUTORIZADA não pode ser descartado");
}

TEST_F(EdocMdfe, ResendingAnAuthorisedKeyIsADuplicateAndKeepsTheAuthorisation) {
  std::string key = authorised(1201);
  std::string protocol = consult(key)[0];
  // The rejection shows in the send answer alone. The consultations below must still give the old
  // protocol and situation, so a duplicate may not overwrite the stored document.
  auto f = fields_of(send({key}), d);
  EXPECT_EQ(f[2], "204");
  EXPECT_EQ(f[3], "Rejeição: Duplicidade de MDF-e");
  EXPECT_EQ(consult(key)[0], protocol);
  EXPECT_EQ(consult(key)[4], "AUTORIZADA");
}

TEST_F(EdocMdfe, CnpjRulesCountDownTheirTimesAndKeyRulesComeFirst) {
  Scenario by_cnpj;
  by_cnpj.cnpj = kCnpj;
  by_cnpj.action = Action::Reject;
  by_cnpj.cstat = 462;
  by_cnpj.times = 2;
  peer.server->add_scenario(by_cnpj);
  Scenario by_key;
  by_key.chave = make_key("58", 1303);
  by_key.action = Action::Deny;
  peer.server->add_scenario(by_key);
  // Documents are handled in batch order. 1301 and 1302 use up the two times of the CNPJ rule,
  // 1303 is denied by its own rule, and 1304 finds no rule left and is authorised.
  send({make_key("58", 1301), make_key("58", 1302), make_key("58", 1303), make_key("58", 1304)});
  EXPECT_EQ(consult(make_key("58", 1301))[2], "462");
  EXPECT_EQ(consult(make_key("58", 1302))[2], "462");
  EXPECT_EQ(consult(make_key("58", 1303))[4], "DENEGADA");
  EXPECT_EQ(consult(make_key("58", 1304))[4], "AUTORIZADA");
  EXPECT_TRUE(peer.server->scenarios().empty());

  // A negative count does not run down: the rule rejects both documents of the next batch and is
  // still the single entry in the list afterwards.
  by_cnpj.times = -1;
  peer.server->add_scenario(by_cnpj);
  send({make_key("58", 1305), make_key("58", 1306)});
  EXPECT_EQ(consult(make_key("58", 1306))[2], "462");
  EXPECT_EQ(peer.server->scenarios().size(), 1u) << "kept until cleared";
}
