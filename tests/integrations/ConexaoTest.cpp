// The webhook connection over loopback against the webhooks stand-in: the status table, the log
// words, the address, the resolution of earlier failures, the answer rules and the peer down.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "tests/support/TestDatabase.h"
#include "IntegracoesFixture.h"
#include "host/U_Datamodule_Library.h"
#include "integrations/console/U_ConsoleIntegracao.h"
#include "integrations/webhooks/Webhooks.API.Conn.h"

namespace {

// Two different paths end in this text: an answer with neither "status" nor "message", and an
// operation letter for which no request is sent. A log row that carries it therefore does not
// prove that the peer answered.
constexpr const char* kForaPadrao =
    "Atenção Json fora do padrão esperado pelo Vendrali ERP! Campos esperados: status e message, por favor verifique!";

// A document the stand-in takes, with a text outside ASCII.
constexpr const char* kDocumento =
    R"({"documento":"Reclassificacao","operacao":"insert","id_integracao":5,"dados":{"codigo_empresa":1,)"
    R"("data":"2026-12-10 00:00:00","documento":"AÇÃO5","itens":[]}})";

// Fixture for one webhook connection and one ready document. The connection lives strictly inside
// the base fixture's life: it is created after the base SetUp and freed before the base TearDown.
// Tests script the peer's next answer, call Request under a key of their own, then compare the
// returned text, the status and the rows found under that key.
class ConexaoTest : public IntegracoesTest {
 protected:
  void SetUp() override {
    IntegracoesTest::SetUp();
    conexao = TDataModule::Create<TConexao>(nullptr);
    documento = TJSONObject::parse(kDocumento);
  }
  // GoogleTest runs TearDown even when SetUp failed, so the pointer may still be null here.
  void TearDown() override {
    if (conexao) conexao->Free();
    IntegracoesTest::TearDown();
  }

  // The two letters act apart: operacao chooses the HTTP method, metodoLog the word written to the
  // log. With retorno "S" the whole answer comes back; with "N" an OK answer shrinks to "OK" and
  // another status word in a 200 answer is raised as an exception.
  std::string Request(const std::string& chave, const std::string& operacao = "I", const std::string& metodoLog = "I",
                      const std::string& retorno = "S") {
    return conexao->RequestJson("VendraliWebhooks", operacao, "reclassificacao", chave, documento, status, metodoLog,
                                retorno);
  }
  // Situation, pending flag and resolving row of each log row of a key, in id order.
  std::vector<std::string> LogRows(const std::string& chave) {
    // Rows joins the columns with " | " and shows a null as <null>, so the id is the text before
    // the first space; the tests cut it out there to compare it with the resolving id of another
    // row.
    return Rows("SELECT ID_INTEGRACAO_LOG, SITUACAO, RESOLVE_INTEGRACAO, ID_RESOLVE_INTEGRACAO FROM NORVA_MAT.INTEGRACAO_LOG"
                " WHERE CHAVE = '" + chave + "' ORDER BY ID_INTEGRACAO_LOG");
  }
  // Unlike Rows, a null read through Scalar arrives as empty text, which lets a test set the
  // column to NULL and see whether a call wrote to it.
  std::string UltimaMensagem() {
    return Scalar("SELECT ULTIMA_MENSAGEM FROM NORVA_MAT.INTEGRACAO_RECURSO WHERE ID_INTEGRACAO_RECURSO = 96");
  }

  TConexao* conexao = nullptr;
  TJSONObject documento;
  // Filled by RequestJson through the reference Request passes, and not reset between calls. Tests
  // put an odd number in it first to show that a call which sent nothing left it alone.
  int status = 0;
};

TEST_F(ConexaoTest, StatusTableOfTheLog) {
  struct Caso {
    int status;
    const char* situacao;
    const char* ultima;
    const char* resolve;
  };
  // 415 and 512 show that the situation goes by the listed code and not by its class: being a 4xx
  // or a 5xx does not make them a client or server failure. They still count as pending, with the
  // flag at 1.
  const Caso casos[] = {
      {200, "Integração Concluida", "Integração OK", "0"},
      {201, "Integração Concluida", "Integração OK", "0"},
      {404, "Integração Pendente (Cliente)", "Integração com pendências", "1"},
      {415, "ERRO DESCONHECIDO", "Integração com pendências", "1"},
      {503, "Integração Pendente (Servidor)", "Integração com pendências", "1"},
      {512, "ERRO DESCONHECIDO", "Integração com pendências", "1"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.status);
    // The status doubles as the key so that each case has a history of its own. Under one shared
    // key the 415 call would resolve the pending 404 row, and a call that resolves something
    // leaves the resource's last message unmoved.
    const std::string chave = std::to_string(c.status);
    const std::string corpo = c.status < 300 ? R"({"status":"OK","message":"recebido"})"
                                             : R"({"status":"Erro","message":"recusado"})";
    Script(c.status, corpo);
    EXPECT_EQ(Request(chave), corpo);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(Rows("SELECT SITUACAO, RESOLVE_INTEGRACAO, JSON_RETORNO FROM NORVA_MAT.INTEGRACAO_LOG WHERE CHAVE = '" +
                   chave + "'"),
              std::vector<std::string>{std::string(c.situacao) + " | " + c.resolve + " | " + corpo});
    EXPECT_EQ(UltimaMensagem(), c.ultima);
  }
}

TEST_F(ConexaoTest, TheAddressIsTheUrlWithOneSlashThenThePathAndTheBodyIsCompactUtf8) {
  // the demo API's url ends in "/"
  EXPECT_EQ(Scalar("SELECT URL FROM NORVA_MAT.INTEGRACAO_API WHERE ID_INTEGRACAO_API = 96"), server->base_url() + "/api/");
  EXPECT_EQ(Request("1"), R"({"status":"OK","message":"Documento recebido"})");
  // The same address without its final slash: ".../api/" and ".../api" must both reach the peer as
  // /api/reclassificacao, neither doubled nor run together.
  Exec("UPDATE NORVA_MAT.INTEGRACAO_API SET URL = '" + server->base_url() + "/api' WHERE ID_INTEGRACAO_API = 96");
  Request("2");
  const auto got = server->requests();
  ASSERT_EQ(got.size(), 2u);
  for (const standin::Recorded& r : got) {
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/api/reclassificacao");
    EXPECT_EQ(r.body, kDocumento);
    EXPECT_EQ(r.account, kUsuarioWebhooks);
  }
}

TEST_F(ConexaoTest, LogWordPerOperationLetterAndTheMethodOfTheOther) {
  struct Caso {
    const char* operacao;
    const char* metodoLog;
    const char* metodo;
    const char* palavra;
  };
  // The last two cases keep the operation "I" and change just the log letter: a POST goes out
  // while the log says CONSULTA, and a letter outside the known ones falls to PATCH.
  const Caso casos[] = {{"I", "I", "POST", "INCLUSÃO"}, {"U", "U", "PUT", "ALTERAÇÃO"},
                        {"D", "D", "DELETE", "EXCLUSÃO"}, {"I", "G", "POST", "CONSULTA"},
                        {"I", "X", "POST", "PATCH"}};
  int chave = 100;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.metodoLog);
    server->clear_requests();
    const std::string k = std::to_string(++chave);
    Request(k, c.operacao, c.metodoLog);
    ASSERT_EQ(server->requests().size(), 1u);
    EXPECT_EQ(server->requests()[0].method, c.metodo);
    EXPECT_EQ(Scalar("SELECT IDENTIFICADOR FROM NORVA_MAT.INTEGRACAO_LOG WHERE CHAVE = '" + k + "'"), c.palavra);
  }
}

TEST_F(ConexaoTest, EachPendingRowIsResolvedByTheNextCallAndOnlyACallThatResolvedNothingMovesTheResource) {
  Script(503, R"({"status":"Erro","message":"fora"})", 3);
  // the first call finds nothing to resolve and moves the resource; the next three each resolve
  // the one before and leave it; the fifth finds nothing pending again
  const char* ultimas[] = {"Integração com pendências", "", "", "", "Integração OK"};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    // Both columns are emptied before each call, so finding them empty afterwards proves that this
    // call did not write them, instead of showing what an earlier one left.
    Exec("UPDATE NORVA_MAT.INTEGRACAO_RECURSO SET ULTIMA_MENSAGEM = NULL, PONTEIRO_INTEGRACAO = NULL");
    Request("77");
    EXPECT_EQ(UltimaMensagem(), ultimas[i]);
    EXPECT_EQ(Scalar("SELECT PONTEIRO_INTEGRACAO FROM NORVA_MAT.INTEGRACAO_RECURSO WHERE ID_INTEGRACAO_RECURSO = 96").empty(),
              !*ultimas[i]);
  }
  const auto rows = LogRows("77");
  ASSERT_EQ(rows.size(), 5u);
  auto id = [&](size_t i) { return rows[i].substr(0, rows[i].find(' ')); };
  // Row 0 names row 1 as its resolver, row 1 names row 2, and row 2 names row 3, the first
  // success. Rows 3 and 4 were never pending, so they have no resolver.
  for (size_t i = 0; i < 3; ++i)
    EXPECT_EQ(rows[i], id(i) + " | Integração Pendente (Servidor) | 0 | " + id(i + 1)) << i;
  EXPECT_EQ(rows[3], id(3) + " | Integração Concluida | 0 | <null>");
  EXPECT_EQ(rows[4], id(4) + " | Integração Concluida | 0 | <null>");
}

TEST_F(ConexaoTest, AFailureResolvesTheFailureBeforeIt) {
  // Both calls fail. The second still takes over the first one's pending state: row 0 drops to 0
  // and points to row 1, which stays at 1, so a key that keeps failing has one open row and not a
  // growing pile.
  Script(503, R"({"status":"Erro","message":"fora"})", 2);
  Request("78");
  Request("78");
  const auto rows = LogRows("78");
  ASSERT_EQ(rows.size(), 2u);
  const std::string segundo = rows[1].substr(0, rows[1].find(' '));
  EXPECT_NE(rows[0].find("| 0 | " + segundo), std::string::npos) << rows[0];
  EXPECT_NE(rows[1].find("| 1 | <null>"), std::string::npos) << rows[1];
}

// Answers in another charset, or not UTF-8 at all, are read as text and logged: the log insert
// never meets bytes the database refuses.
TEST_F(ConexaoTest, AnswersInOtherCharsetsAreLoggedAsText) {
  struct Caso {
    const char* tipo;
    std::string corpo;
    const char* mensagem;
  };
  // E7 and FA are ç and ú in ISO-8859-1, and 93 and 94 are the curly quotes of windows-1252. FF
  // cannot occur in UTF-8 and becomes U+FFFD, the bytes EF BF BD. The literals are split after FA
  // and FF because a hex escape would otherwise swallow the letters that follow, such as the "ca"
  // of "car".
  const Caso casos[] = {
      {"application/json; charset=ISO-8859-1", "{\"status\":\"OK\",\"message\":\"Documento conferido: a\xE7\xFA" "car\"}",
       "Documento conferido: açúcar"},
      {"application/json; charset=windows-1252", "{\"status\":\"OK\",\"message\":\"\x93" "recebido\x94\"}", "“recebido”"},
      {"application/json", "{\"status\":\"OK\",\"message\":\"a\xFF" "b\"}", "a\xEF\xBF\xBD" "b"},
  };
  int chave = 600;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.tipo);
    standin::Script s;
    s.operation = "reclassificacao";
    s.body = c.corpo;
    s.content_type = c.tipo;
    server->script(s);
    const std::string k = std::to_string(++chave);
    // With "N" the bare "OK" can come back only if the status was read out of the converted
    // answer, so this also checks that the text still parses as JSON.
    EXPECT_EQ(Request(k, "I", "I", "N"), "OK");
    EXPECT_EQ(Scalar("SELECT SITUACAO FROM NORVA_MAT.INTEGRACAO_LOG WHERE CHAVE = '" + k + "'"), "Integração Concluida");
    EXPECT_NE(Scalar("SELECT JSON_RETORNO FROM NORVA_MAT.INTEGRACAO_LOG WHERE CHAVE = '" + k + "'").find(c.mensagem),
              std::string::npos);
  }
}

TEST_F(ConexaoTest, ThePointerIsTheLocalDateAndTime) {
  Request("1");
  const std::string ponteiro =
      Scalar("SELECT PONTEIRO_INTEGRACAO FROM NORVA_MAT.INTEGRACAO_RECURSO WHERE ID_INTEGRACAO_RECURSO = 96");
  // Ten characters of date, a space and eight of time make 19; the time itself is checked by
  // length alone, the date by value.
  ASSERT_EQ(ponteiro.size(), 19u) << ponteiro;  // dd/mm/yyyy hh:nn:ss
  EXPECT_EQ(ponteiro.substr(0, 10), DateToStr(Now()));
}

TEST_F(ConexaoTest, AnswerRules) {
  // "mensagem" read as "message"; "N" makes an OK status "OK"
  Script(200, R"({"status":"OK","mensagem":"gravado"})");
  EXPECT_EQ(Request("10", "I", "I", "N"), "OK");
  EXPECT_EQ(LogRows("10").size(), 1u);

  // another status with "N": the answer is logged, then the failure, and the message is raised
  Script(200, R"({"status":"Erro","message":"produto inexistente"})");
  try {
    Request("11", "I", "I", "N");
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "produto inexistente");
  }
  // The HTTP status was 200, so the answer itself is logged as concluded. The refusal read from
  // its status word then adds a second row, whose 404 the client supplies itself.
  EXPECT_EQ(Rows("SELECT SITUACAO, JSON_RETORNO FROM NORVA_MAT.INTEGRACAO_LOG WHERE CHAVE = '11' ORDER BY ID_INTEGRACAO_LOG"),
            (std::vector<std::string>{
                R"(Integração Concluida | {"status":"Erro","message":"produto inexistente"})",
                R"(Integração Pendente (Cliente) | {"errorCode":"404","status":"Erro","message":"produto inexistente"})"}));

  // the same answer without "N": one row, the whole answer
  Script(200, R"({"status":"Erro","message":"produto inexistente"})");
  EXPECT_EQ(Request("12"), R"({"status":"Erro","message":"produto inexistente"})");
  EXPECT_EQ(LogRows("12").size(), 1u);

  // neither "status" nor "message": logged as 404 with the answer kept, then raised
  Script(200, R"({"ok":true})");
  try {
    Request("13");
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), kForaPadrao);
  }
  // Here the failure takes one row, not two: the peer's answer stays in JSON_RETORNO and the
  // client's complaint goes to MENSAGEM_RETORNO. It is raised although the call asked for the
  // whole answer with "S".
  EXPECT_EQ(Rows("SELECT SITUACAO, JSON_RETORNO, MENSAGEM_RETORNO FROM NORVA_MAT.INTEGRACAO_LOG WHERE CHAVE = '13'"),
            std::vector<std::string>{std::string(R"(Integração Pendente (Cliente) | {"ok":true} | )") + kForaPadrao});
}

TEST_F(ConexaoTest, LettersWithoutAMethodSendNothing) {
  for (const char* letra : {"G", "X"}) {
    SCOPED_TRACE(letra);
    server->clear_requests();
    // A value no request would produce; finding it again below shows that the status is not
    // touched when nothing is sent.
    status = 7;
    try {
      Request(std::string("20") + letra, letra, letra);
      FAIL() << "no error";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), kForaPadrao);
    }
    EXPECT_TRUE(server->requests().empty());
    EXPECT_EQ(status, 7);
    // With no answer to keep, JSON_RETORNO holds the error JSON built by the client.
    EXPECT_EQ(Rows("SELECT SITUACAO, JSON_RETORNO FROM NORVA_MAT.INTEGRACAO_LOG WHERE CHAVE = '20" + std::string(letra) + "'"),
              std::vector<std::string>{std::string(R"(Integração Pendente (Cliente) | {"errorCode":"404","status":"Erro","message":")") +
                                       kForaPadrao + "\"}"});
  }
}

TEST_F(ConexaoTest, HttpErrorStatusesAreReturnedAndNeverReadAsOK) {
  Script(403, "");
  // The errorCode inside the text is 404 although the peer said 403; the real code is in status.
  // The message is the client's own, as the body was empty.
  EXPECT_EQ(Request("30", "I", "I", "N"), R"({"errorCode":"404","status":"Erro","message":"403 : Permissão negada"})");
  EXPECT_EQ(status, 403);
  EXPECT_EQ(Rows("SELECT SITUACAO, RESOLVE_INTEGRACAO FROM NORVA_MAT.INTEGRACAO_LOG WHERE CHAVE = '30'"),
            std::vector<std::string>{"Integração Pendente (Cliente) | 1"});

  // The body is the very word that means success under "N". Passing it through would turn a 500
  // into a success, so the HTTP status line is returned in its place.
  Script(500, "OK");
  const std::string r = Request("31", "I", "I", "N");
  EXPECT_NE(r, "OK");
  EXPECT_EQ(r, R"({"errorCode":"404","status":"Erro","message":"HTTP/1.1 500 Internal Server Error"})");
  EXPECT_EQ(status, 500);

  // the stand-in's own refusal of a wrong login
  Exec("UPDATE NORVA_MAT.INTEGRACAO_API SET SENHA = 'errada' WHERE ID_INTEGRACAO_API = 96");
  // This refusal already has both expected fields, so it comes back unchanged.
  EXPECT_EQ(Request("32"), R"({"status":"Erro","message":"Usuário ou senha inválidos"})");
  EXPECT_EQ(status, 401);
}

TEST_F(ConexaoTest, AnApiWithoutUrlSendsAndLogsNothing) {
  Exec("UPDATE NORVA_MAT.INTEGRACAO_API SET URL = NULL WHERE ID_INTEGRACAO_API = 96");
  status = 5;
  EXPECT_EQ(Request("40"), R"({"errorCode":"404","status":"Erro","message":"URL API não informado."})");
  EXPECT_EQ(status, 5);
  EXPECT_TRUE(server->requests().empty());
  // Other failures leave a row; this one is told to the caller alone.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_MAT.INTEGRACAO_LOG"), "0");
  EXPECT_FALSE(conexao->RecursoHabilitado("VendraliWebhooks", "Reclassificacao"));
  EXPECT_EQ(conexao->RetornaNomeServico("VendraliWebhooks", "Reclassificacao"), "Reclassificacao");
}

TEST_F(ConexaoTest, ResourceLookUps) {
  EXPECT_TRUE(conexao->RecursoHabilitado("VendraliWebhooks", "RECLASSIFICACAO"));
  EXPECT_TRUE(conexao->RecursoHabilitado("webhooks", "Reclassificacao"));  // name containment
  EXPECT_FALSE(conexao->RecursoHabilitado("VendraliWebhooks", "Outro"));
  EXPECT_EQ(conexao->RetornaNomeServico("VendraliWebhooks", "reclassificacao"), "reclassificacao");
  // The lookup ignores case and answers with the spelling "Reclassificacao". An unknown name is no
  // error: it comes back as it was asked.
  EXPECT_EQ(conexao->RetornaNomeRecurso("VendraliWebhooks", "RECLASSIFICACAO"), "Reclassificacao");
  EXPECT_EQ(conexao->RetornaNomeRecurso("VendraliWebhooks", "outro"), "outro");
}

TEST_F(ConexaoTest, ThePeerDown) {
  server->stop();
  try {
    Request("50");
    FAIL() << "no error";
  } catch (const Exception& e) {
    // 10061 is the Winsock code for a refused connection. The text is compared whole, CRLF
    // included, and the log row must hold the same text with those two characters escaped.
    EXPECT_EQ(e.Message(), "Socket Error # 10061\r\nConnection refused.");
  }
  EXPECT_EQ(Rows("SELECT SITUACAO, RESOLVE_INTEGRACAO FROM NORVA_MAT.INTEGRACAO_LOG WHERE CHAVE = '50'"),
            std::vector<std::string>{"Conexão Recusada (Servidor não está online) | 1"});
  // A peer that could not be reached has a message of its own, distinct from the "com pendências"
  // left by one that answered with a failure.
  EXPECT_EQ(UltimaMensagem(), "Não Houve Integração");
  EXPECT_EQ(Scalar("SELECT JSON_RETORNO FROM NORVA_MAT.INTEGRACAO_LOG WHERE CHAVE = '50'"),
            "{\"errorCode\":\"404\",\"status\":\"Erro\",\"message\":\"Socket Error # 10061\\r\\nConnection refused.\"}");
}

// A peer that takes the request and never answers: the call gives up at the one limit with the
// client's own error, logged as any other failure.
TEST_F(ConexaoTest, ASilentPeerEndsAtTheTimeLimit) {
  // The connection already exists since SetUp, so the variable takes effect only if it is read
  // when the request is made.
  setenv("NORVA_HTTP_TIMEOUT", "1", 1);
  Script(200, R"({"status":"OK","message":"tarde"})", 1, false, 4000);
  const auto inicio = std::chrono::steady_clock::now();
  try {
    Request("51");
    // ADD_FAILURE lets the test go on, where FAIL would return at once and leave the one-second
    // limit set for the tests that follow.
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Read timed out.");
  }
  unsetenv("NORVA_HTTP_TIMEOUT");
  // Three seconds lie between the limit of 1 and the peer's answer after 4, so passing means the
  // limit ended the call and not the late answer.
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(3));
  EXPECT_EQ(Rows("SELECT SITUACAO, RESOLVE_INTEGRACAO FROM NORVA_MAT.INTEGRACAO_LOG WHERE CHAVE = '51'"),
            std::vector<std::string>{"Integração Pendente (Cliente) | 1"});
}

TEST_F(ConexaoTest, ThePasswordIsNeverInALogRowALogFileOrAnError) {
  // The peer echoes the password back, first in an error that is returned, then in a 200 answer
  // that is raised, so both ways out to the caller are covered.
  Script(500, std::string(R"({"status":"Erro","message":"senha )") + kSenhaWebhooks + " recusada\"}");
  const std::string r = Request("60");
  EXPECT_EQ(r.find(kSenhaWebhooks), std::string::npos) << r;
  Script(200, std::string(R"({"status":"Erro","message":"senha )") + kSenhaWebhooks + " recusada\"}");
  try {
    Request("61", "I", "I", "N");
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.Message()).find(kSenhaWebhooks), std::string::npos) << e.Message();
  }
  for (const std::string& row :
       Rows("SELECT JSON_ENVIO, JSON_RETORNO, MENSAGEM_RETORNO FROM NORVA_MAT.INTEGRACAO_LOG"))
    EXPECT_EQ(row.find(kSenhaWebhooks), std::string::npos) << row;
  std::ifstream in(dir / "webhooks.log");
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A log that is missing or empty would pass the next check without proving anything.
  EXPECT_FALSE(log.empty());
  EXPECT_EQ(log.find(kSenhaWebhooks), std::string::npos);
  // The masked header shows that the credentials line was logged and hidden, not just left out.
  EXPECT_NE(log.find("Authorization: Basic ***"), std::string::npos);
}

TEST_F(ConexaoTest, TheSecondConnectionWritesTheLogItselfWithTheRole) {
  // the log row is there for any other connection at once: the second connection commits by itself
  Request("70");
  // A separate session sees committed rows only, so a count of 1 means the row was committed
  // without any help from the test's session.
  auto other = oracle::OpenSession(banco, oracle::OpenOptions{});
  auto cursor = other->Execute("SELECT COUNT(*) FROM NORVA_MAT.INTEGRACAO_LOG WHERE CHAVE = '70'");
  ASSERT_TRUE(cursor && cursor->Next());
  EXPECT_EQ(cursor->Get(0).text, "1");
  EXPECT_FALSE(session->InTransaction());
}

// Built on the base fixture because ConexaoTest would already have opened its connection in SetUp,
// before the configuration is replaced.
TEST_F(IntegracoesTest, WithoutTheInstallationsRolePasswordTheConnectionIsRefused) {
  // The temporary stream closes at the end of this statement, so the file is complete on disk
  // before the connection is created. ORA-01979 is Oracle's error for a missing or invalid role
  // password.
  std::ofstream(dir / "norva-server.conf") << "# no role password\n";
  try {
    TConexao* c = TDataModule::Create<TConexao>(nullptr);
    c->Free();
    FAIL() << "connected without the role";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.Message()).find("ORA-01979"), std::string::npos) << e.Message();
  }
}

TEST_F(ConexaoTest, AWriterThatHoldsTheFileMakesTheLogEndWithAClearError) {
  SKIP_ON_SERVER("a server's writers hold rows, not the database: the log's own row is not held");
  auto other = oracle::OpenSession(banco, oracle::OpenOptions{});
  other->StartTransaction();
  // The update touches another table than the log, yet left uncommitted it blocks the log insert,
  // because in the file database a writer holds the whole file.
  other->Execute("UPDATE NORVA_MAT.INTEGRACAO_API SET DOMINIO = 'x' WHERE ID_INTEGRACAO_API = 96");
  try {
    Request("80");
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.Message()).find("esperou o tempo limite"), std::string::npos) << e.Message();
  }
  other->Rollback();
}

}  // namespace

namespace {

// The writer of the clients that address their API by id, on the webhook connection's own database.
TEST_F(ConexaoTest, TheWriterByApiIdLogsWithoutFailingTheCall) {
  TDatabase& db = *conexao->Conexao;
  EXPECT_TRUE(RecursoHabilitadoApi(db, 96, "reclassificacao"));
  EXPECT_FALSE(RecursoHabilitadoApi(db, 95, "Reclassificacao"));
  // The service name differs from the resource name by its small first letter. A resource the API
  // does not have, such as "Token", gets its own name back.
  EXPECT_EQ(RetornaNomeServicoApi(db, 96, "Reclassificacao"), "reclassificacao");
  EXPECT_EQ(RetornaNomeServicoApi(db, 96, "Token"), "Token");

  // The answer has neither "status" nor "message", which RequestJson would refuse. This writer
  // accepts it, judges by the 201 alone and copies the whole answer into MENSAGEM_RETORNO.
  GravaLogIntegracaoApi(db, 96, "RECLASSIFICACAO", "U", 201, "P-1", R"({"a":1})", R"({"b":2})");
  EXPECT_EQ(Rows("SELECT IDENTIFICADOR, CHAVE, SITUACAO, RESOLVE_INTEGRACAO, JSON_ENVIO, JSON_RETORNO, MENSAGEM_RETORNO"
                 " FROM NORVA_MAT.INTEGRACAO_LOG"),
            std::vector<std::string>{R"(ALTERAÇÃO | P-1 | Integração Concluida | 0 | {"a":1} | {"b":2} | {"b":2})"});
  EXPECT_EQ(UltimaMensagem(), "Integração OK");

  // a resource without a row leaves no trace; a failure of the writer does not reach the caller
  GravaLogIntegracaoApi(db, 96, "Token", "I", 200, "P-2", "{}", "{}");
  // Without the sequence the insert cannot draw its id, which forces the writer to fail. The count
  // of 1 below is the P-1 row: neither P-2 nor P-3 was written.
  Exec("DROP SEQUENCE NORVA_MAT.SQ_INTEGRACAO_LOG");
  EXPECT_NO_THROW(GravaLogIntegracaoApi(db, 96, "Reclassificacao", "I", 500, "P-3", "{}", "{}"));
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_MAT.INTEGRACAO_LOG"), "1");
}

}  // namespace
