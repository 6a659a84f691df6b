// The stand-in as a server: cookie check, status and configuration answers, exception answers,
// malformed batches, scenario control (C++ and control endpoint) and the request log.
#include <nlohmann/json.hpp>

#include "EdocTestSupport.h"

using namespace edoc_test;

namespace {
// Adds no helpers to PeerTest; it only gives these tests a suite name of their own.
struct EdocServer : PeerTest {};
}  // namespace

TEST_F(EdocServer, StatusAnswerHasItsMarkersInOrder) {
  std::string s = c.get("/ManagerAPIWeb/nfe/status");
  size_t last = 0;
  // Each marker must stand at or after the one before it. The search is case-sensitive, so the
  // "Normal" that follows MODOATUAL= is not taken for the marker NORMAL=.
  for (const char* marker : {"AMBIENTE=", "MODOATUAL=", "SCAN=", "NORMAL=", "[Estatística]"}) {
    size_t p = s.find(marker);
    ASSERT_NE(p, std::string::npos) << marker << " in " << s;
    EXPECT_GE(p, last) << marker;
    last = p;
  }
  // The module's parse: CR LF to blanks, then the text between the markers.
  std::string flat = text::trim(text::replace_all(s, "\r\n", " "));
  // The 9 is the length of "AMBIENTE=", and the 10 further down that of "MODOATUAL=". Each step
  // cuts the text so that the next value stands at its start.
  flat = flat.substr(flat.find("AMBIENTE=") + 9);
  EXPECT_EQ(text::trim(flat.substr(0, flat.find("MODOATUAL"))), "2 - Homologação");
  flat = flat.substr(flat.find("MODOATUAL=") + 10);
  EXPECT_EQ(text::trim(flat.substr(0, flat.find("SCAN="))), "Normal");
  // Skips the seven characters of "NORMAL=" and four more for a three-digit code and its
  // separator. In "NORMAL=108|Serviço Paralisado" the remaining text would begin at "Serviço".
  flat = flat.substr(flat.find("NORMAL=") + 11);
  EXPECT_EQ(text::trim(flat.substr(0, flat.find("[Estatística]"))), "Serviço em Operação");
}

TEST_F(EdocServer, GetConfigReportsAutomaticNumbering) {
  for (const char* kind : {"nfe", "cte", "mdfe", "nfce"})
    EXPECT_NE(c.get(std::string("/ManagerAPIWeb/") + kind + "/modo?GetConfig=1").find("NumeroAutomatico=0"),
              std::string::npos);
  // The rule names only the CNPJ, so it covers the account for all document kinds; below, both
  // mdfe and cte report it.
  Scenario s;
  s.cnpj = kCnpj;
  s.action = Action::AutomaticNumbering;
  peer.server->add_scenario(s);
  std::string config = c.get("/ManagerAPIWeb/mdfe/modo?GetConfig=1");
  FormFields lines = parse_lines(config);
  EXPECT_EQ(lines.get("NumeroAutomatico"), "1");
  // The whole texts are compared, so the lower-case form without a value must give the same lines
  // as GetConfig=1. It also shows that reading the configuration does not use up the rule: it
  // holds until the scenarios are cleared.
  EXPECT_EQ(c.get("/ManagerAPIWeb/cte/modo?getconfig"), config) << "both spellings answer the configuration";
  peer.server->clear_scenarios();
  EXPECT_EQ(parse_lines(c.get("/ManagerAPIWeb/mdfe/modo?GetConfig=1")).get("NumeroAutomatico"), "0");
}

TEST_F(EdocServer, CtEFsdaModeShowsInTheConfiguration) {
  c.get("/ManagerAPIWeb/cte/modo?Modo=FSDA");
  std::string config = c.get("/ManagerAPIWeb/cte/modo?getconfig");
  EXPECT_NE(text::upper(config).find("MODOOPERACAO=FSDA"), std::string::npos);
  // Takes the single character after "AMBIENTE=", the same 2 that opens the status answer's "2 -
  // Homologação".
  EXPECT_EQ(config.substr(text::ifind(config, "AMBIENTE=") + 9, 1), "2");
}

TEST_F(EdocServer, WrongCookiesAreRefused) {
  Account a = account();
  // Apart from the empty one, each cookie has exactly one thing wrong: password, CNPJ, group, one
  // extra character after the password, or the cookie's name. The fifth would pass if only the
  // beginning of the password were compared.
  const std::vector<std::string> cookies = {
      "",
      "ManagerAPIWeb=cnpj=" + a.cnpj + "&grupo=" + a.grupo + "&usuario=" + a.usuario + "&senha=errada;",
      "ManagerAPIWeb=cnpj=99999999000191&grupo=" + a.grupo + "&usuario=" + a.usuario + "&senha=" + a.senha + ";",
      "ManagerAPIWeb=cnpj=" + a.cnpj + "&grupo=OUTRO&usuario=" + a.usuario + "&senha=" + a.senha + ";",
      "ManagerAPIWeb=cnpj=" + a.cnpj + "&grupo=" + a.grupo + "&usuario=" + a.usuario + "&senha=" + a.senha + "x;",
      "Outro=cnpj=" + a.cnpj + "&grupo=" + a.grupo + "&usuario=" + a.usuario + "&senha=" + a.senha + ";",
  };
  for (const std::string& cookie : cookies) {
    Client other(peer.server->port(), cookie);
    // The text is the same for all of them and does not tell which part was wrong.
    EXPECT_EQ(other.get("/ManagerAPIWeb/mdfe/status"),
              "EXCEPTION|EspdManAutenticacaoException|Usuário, senha, grupo ou CNPJ inválidos para o Manager eDoc")
        << cookie;
  }
  // The password contains the same character that separates the parts of the cookie. Splitting at
  // each "&" would keep only the piece before it and refuse a correct login.
  EXPECT_NE(c.get("/ManagerAPIWeb/mdfe/status").find("AMBIENTE="), std::string::npos)
      << "the right cookie, password with '&' unencoded, passes";
  // each value is form-decoded: the password "s&gredo" sent encoded, with "%26" and "+" among others
  Client encoded(peer.server->port(), "ManagerAPIWeb=cnpj=" + a.cnpj + "&grupo=" + a.grupo + "&usuario=" + a.usuario +
                                          "&senha=s%26gredo;");
  EXPECT_NE(encoded.get("/ManagerAPIWeb/mdfe/status").find("AMBIENTE="), std::string::npos);
  // One decoding turns "%25" into "%" and stops there. If the server decoded twice, this cookie
  // would wrongly be accepted.
  Client literal(peer.server->port(), "ManagerAPIWeb=cnpj=" + a.cnpj + "&grupo=" + a.grupo + "&usuario=" + a.usuario +
                                          "&senha=s%2526gredo;");
  const std::string resposta = literal.get("/ManagerAPIWeb/mdfe/status");
  EXPECT_EQ(resposta.rfind("EXCEPTION|EspdManAutenticacaoException", 0), 0u) << resposta
      << "\"%2526\" is the text \"%26\", not \"&\"";
}

TEST_F(EdocServer, ExceptionAnswersHaveTheWordClassAndText) {
  Scenario s;
  s.cnpj = kCnpj;
  s.action = Action::Exception;
  s.exception_class = "EspdManNFeServicoException";
  // The text contains the separator itself. A reader may split at the first two separators only;
  // the rest of the line belongs to the message.
  s.text = "Falha de comunicação com a SEFAZ | tente novamente";
  peer.server->add_scenario(s);
  EXPECT_EQ(c.get("/ManagerAPIWeb/nfe/status"),
            "EXCEPTION|EspdManNFeServicoException|Falha de comunicação com a SEFAZ | tente novamente");
  EXPECT_NE(c.get("/ManagerAPIWeb/nfe/status").find("AMBIENTE="), std::string::npos) << "once only";

  // A second peer whose account uses "#". The separator of exception answers follows the account,
  // and here the exception comes from a key that was not sent, without any scenario.
  Peer hash(Options{}, account("#"));
  std::string key = make_key("55", 5);
  EXPECT_EQ(hash.client->get("/ManagerAPIWeb/nfe/xml?ChaveNota=" + key),
            "EXCEPTION#EspdManNFeHandleNotFoundException#Documento de chave " + key +
                " não foi encontrado no Manager eDoc.");
}

TEST_F(EdocServer, MalformedBatchesAreAnsweredWithTheTx2Exception) {
  std::string key = make_key("58", 1);
  // Each entry pairs a batch with a fragment of the reason. A section opened by "incluir" plus a
  // name must be closed by "salvar" plus the same name: the second entry never closes it, the
  // third closes another name, the fourth closes with nothing open.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "Arquivo TX2 vazio"},
      {"Formato=tx2\r\nincluirenviMDFe\r\nid_3=MDFe" + key + "\r\n", "não foi fechada"},
      {"Formato=tx2\r\nincluirenviMDFe\r\nid_3=MDFe" + key + "\r\nsalvarinfPercurso\r\n", "não fecha a seção"},
      {"Formato=tx2\r\nSALVAR\r\n", "não foi aberta"},
      {"incluirenviMDFe\r\nid_3=MDFe" + key + "\r\nsalvarenviMDFe\r\n", "Formato do arquivo"},
      {"Formato=tx2\r\nincluirenviMDFe\r\nversao=3.00\r\nsalvarenviMDFe\r\n", "chave de acesso não informada"},
      {"Formato=tx2\r\nincluirenviMDFe\r\nid_3=MDFe123\r\nsalvarenviMDFe\r\n", "chave de acesso inválida"},
      {"Formato=tx2\r\nincluirenviMDFe\r\nid_3=MDFe" + make_key("57", 1) + "\r\nsalvarenviMDFe\r\n",
       "modelo 57 da chave não corresponde a MDF-e"},
      {"Formato=tx2\r\nlinha solta\r\n", "não é campo nem marcador"},
      {"Formato=tx2\r\nincluirinfPercurso\r\nUFPer_24=PR\r\nsalvarinfPercurso\r\n", "inesperada"},
      {"Formato=tx2\r\n=valor\r\n", "campo sem nome"},
      {mdfe_batch({key, key}, "1"), "documento repetido no lote"},
  };
  for (const auto& [tx2, reason] : cases) {
    std::string answer = c.post_form("/ManagerAPIWeb/mdfe/envia", {{"arquivo", tx2}});
    EXPECT_EQ(answer.rfind("EXCEPTION|EspdManTX2Exception|", 0), 0u) << answer;
    EXPECT_NE(answer.find(reason), std::string::npos) << answer;
  }
  // This covers the repeated key as well: the first of the two copies is not kept either, so a
  // batch is taken whole or not at all.
  EXPECT_TRUE(peer.server->documents().empty()) << "a malformed batch stores nothing";
  // Here the Formato line stands after the frame and is accepted there too. A frame without
  // documents gives an empty answer, whereas an empty arquivo is an exception.
  const std::string frame_only = "incluirenviCTe\r\nidLote=5\r\nversao=3.00\r\nsalvarenviCTe\r\nFormato=tx2\r\n";
  EXPECT_EQ(c.post_form("/ManagerAPIWeb/cte/envia", {{"arquivo", frame_only}}), "")
      << "a batch whose documents were all left out has nothing to answer";
  // A missing parameter is reported with a different class from an empty one, which the first
  // entry of the table covers.
  EXPECT_EQ(c.post("/ManagerAPIWeb/mdfe/envia", "outro=1"),
            "EXCEPTION|EspdManParametroException|Parâmetro arquivo não informado");
}

TEST_F(EdocServer, UnknownPathsAndWrongMethods) {
  // The raw call is needed for the status code. A path that does not exist gives 404, while one
  // that exists but was called with GET gives 405 and an exception text.
  auto r = c.raw_get("/ManagerAPIWeb/mdfe/inutiliza");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 404);
  r = c.raw_get("/ManagerAPIWeb/xpto/status");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 404);
  r = c.raw_get("/ManagerAPIWeb/mdfe/envia");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 405);
  EXPECT_EQ(r->body.rfind("EXCEPTION|EspdManMetodoInvalidoException|", 0), 0u);
}

TEST_F(EdocServer, ExpiredCertificateAndParalysedService) {
  std::string expiry = c.get("/ManagerAPIWeb/mdfe/modo?GETVENCIMENTOCERTIFICADO&Grupo=GRUPO1&CNPJ=" + std::string(kCnpj));
  std::chrono::system_clock::time_point t;
  ASSERT_TRUE(text::parse_br(expiry, t)) << expiry;
  EXPECT_GT(t, std::chrono::system_clock::now());
  // Another CNPJ yields an empty answer and no exception, so a caller has to check for that before
  // parsing a date.
  EXPECT_EQ(c.get("/ManagerAPIWeb/mdfe/modo?GETVENCIMENTOCERTIFICADO&Grupo=GRUPO1&CNPJ=11222333000181"), "");

  Scenario s;
  s.cnpj = kCnpj;
  s.action = Action::ExpiredCertificate;
  peer.server->add_scenario(s);
  std::string status = c.get("/ManagerAPIWeb/mdfe/status");
  size_t p = text::upper(status).find("CERTIFICADO VENCIDO EM");
  ASSERT_NE(p, std::string::npos) << status;
  // Counts from the marker to the very end, so nothing may follow the notice. The position comes
  // from the upper-cased copy and is applied to the original, which holds only if upper keeps the
  // byte length.
  EXPECT_EQ(status.size() - p, 43u) << "the 43 characters the screen shows";
  // The same rule answers the status, this send and the expiry query below. It is not used up,
  // which is why it has to be cleared before the next part.
  EXPECT_NE(c.post_form("/ManagerAPIWeb/mdfe/envia", {{"arquivo", mdfe_batch({make_key("58", 3)}, "1")}})
                .find("EspdManCertificadoVencidoException"),
            std::string::npos);
  expiry = c.get("/ManagerAPIWeb/mdfe/modo?GETVENCIMENTOCERTIFICADO&Grupo=GRUPO1&CNPJ=" + std::string(kCnpj));
  ASSERT_TRUE(text::parse_br(expiry, t));
  EXPECT_LT(t, std::chrono::system_clock::now());
  peer.server->clear_scenarios();

  s.action = Action::Paralysed;
  peer.server->add_scenario(s);
  EXPECT_NE(c.get("/ManagerAPIWeb/cte/status").find("NORMAL=108|Serviço Paralisado"), std::string::npos);
  std::string key = make_key("57", 4);
  std::vector<std::string> cte = {"incluirenviCTe", "idLote=9", "versao=3.00", "salvarenviCTe", "Formato=tx2",
                                  "incluirCTe", "versao_2=3.00", "id_3=CTe" + key, "salvarCTe"};
  // The send's answer is not examined. The call is there so that the server holds the document;
  // otherwise the resolve would answer that it was not found.
  c.post_form("/ManagerAPIWeb/cte/envia", {{"arquivo", join_lines(cte)}});
  std::string resolved = c.post_form("/ManagerAPIWeb/cte/resolve", {{"chaveNota", key}});
  EXPECT_NE(resolved.find("108"), std::string::npos);
  EXPECT_NE(text::upper(resolved).find("PARALISADO"), std::string::npos);
  peer.server->clear_scenarios();
  // With the rule cleared, the same request authorises the document. The paralysed attempt left it
  // in a state that can still be resolved.
  c.post_form("/ManagerAPIWeb/cte/resolve", {{"chaveNota", key}});
  EXPECT_EQ(peer.server->document(key)->situacao, "AUTORIZADA");
}

TEST_F(EdocServer, DroppedConnectionAndSlowAnswer) {
  Scenario s;
  s.cnpj = kCnpj;
  s.action = Action::Drop;
  peer.server->add_scenario(s);
  auto r = c.raw_get("/ManagerAPIWeb/mdfe/status");
  // A dropped connection may give no response at all or a broken one, and both are accepted. Only
  // a complete status answer would be wrong.
  EXPECT_FALSE(r && r->status == 200 && r->body.find("AMBIENTE=") != std::string::npos);
  s.action = Action::Slow;
  // The delay is not measured; the point is that the normal answer still arrives after it.
  s.ms = 50;
  peer.server->add_scenario(s);
  EXPECT_NE(c.get("/ManagerAPIWeb/mdfe/status").find("AMBIENTE="), std::string::npos);
  auto log = peer.server->requests();
  ASSERT_GE(log.size(), 2u);
  // The dropped request is the one before last, as the slow one came after it. The size check
  // above keeps the subtraction from wrapping around.
  EXPECT_EQ(log[log.size() - 2].answer, "[conexão derrubada]");
}

TEST_F(EdocServer, RequestLogKeepsMethodPathHeadersAndBodyWithoutThePassword) {
  c.post_form("/ManagerAPIWeb/mdfe/descarta", {{"chaveNota", make_key("58", 8)}});
  auto log = peer.server->requests();
  // Exactly one entry, so setting up the fixture must not send any request of its own.
  ASSERT_EQ(log.size(), 1u);
  const LoggedRequest& e = log[0];
  EXPECT_EQ(e.method, "POST");
  EXPECT_EQ(e.target, "/ManagerAPIWeb/mdfe/descarta");
  EXPECT_EQ(e.body, "chaveNota=" + make_key("58", 8));
  EXPECT_EQ(e.account, kCnpj);
  // Without this flag the loop would pass even if the Cookie header were missing from the log.
  bool cookie = false;
  for (const auto& [k, v] : e.headers) {
    if (k != "Cookie") continue;
    cookie = true;
    // The mask replaces the whole password, including the part after its "&", and the rest of the
    // cookie stays readable.
    EXPECT_EQ(v, "ManagerAPIWeb=cnpj=12345678000195&grupo=GRUPO1&usuario=norva&senha=***;");
  }
  EXPECT_TRUE(cookie);
  EXPECT_NE(e.answer.find("EspdManMDFeHandleNotFoundException"), std::string::npos);
  peer.server->clear_requests();
  EXPECT_TRUE(peer.server->requests().empty());
}

TEST_F(EdocServer, ControlEndpointSetsScenariosAndReadsTheLog) {
  httplib::Client control("127.0.0.1", peer.server->port());
  // Set as a default header, the token goes along with every request this client makes to the
  // control paths.
  control.set_default_headers({{"X-Control-Token", peer.server->control_token()}});
  std::string key = make_key("58", 9);
  auto r = control.Post("/control/scenarios",
                        nlohmann::json{{"action", "reject"}, {"chave", key}, {"cstat", 462}, {"text", "Rejeição: Código"}}
                            .dump(),
                        "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  c.post_form("/ManagerAPIWeb/mdfe/envia", {{"arquivo", mdfe_batch({key}, "3")}});
  // The code was given as a number and is kept as text on the document.
  EXPECT_EQ(peer.server->document(key)->cstat, "462");

  // The JSON library throws by default when it has to write a string that is not valid UTF-8, so
  // such a body must be converted before it can be listed.
  c.post("/ManagerAPIWeb/mdfe/envia", "arquivo=%FF%FE");  // a body that is no UTF-8 is still listed
  r = control.Get("/control/requests");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  auto list = nlohmann::json::parse(r->body);
  // Two sends were made through the normal client. The requests to the control paths are not
  // listed themselves, or the count would be higher.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["target"], "/ManagerAPIWeb/mdfe/envia");
  r = control.Get(("/control/documents?chave=" + key).c_str());
  ASSERT_TRUE(r);
  EXPECT_EQ(nlohmann::json::parse(r->body)[0]["situacao"], "REJEITADA");
  r = control.Post("/control/scenarios", "{\"action\": \"nonsense\"}", "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 400);
  r = control.Post("/control/accounts",
                   nlohmann::json{{"cnpj", "11222333000181"}, {"grupo", "G2"}, {"usuario", "u2"}, {"senha", "p2"}}.dump(),
                   "application/json");
  ASSERT_TRUE(r);
  // The account added just above works at once, without restarting the server.
  Client second(peer.server->port(), "ManagerAPIWeb=cnpj=11222333000181&grupo=G2&usuario=u2&senha=p2;");
  EXPECT_NE(second.get("/ManagerAPIWeb/nfe/status").find("AMBIENTE="), std::string::npos);
}

// A plain TEST, as no running server is needed: the constructor itself throws for a host that
// would listen on all interfaces.
TEST(EdocServerOptions, ListensOnLoopbackOnly) {
  Options o;
  o.host = "0.0.0.0";
  EXPECT_THROW(ManagerServer{o}, std::invalid_argument);
  EXPECT_TRUE(is_loopback("127.0.0.1"));
  EXPECT_TRUE(is_loopback("::1"));
  EXPECT_FALSE(is_loopback("192.168.0.10"));
}
