// The console's rules: operation letters, the status table, the error JSON and the document header.
#include <gtest/gtest.h>

#include "integrations/console/U_ConsoleIntegracao.h"

// Calls the console's free functions directly, with no fixture, and compares what they return with
// literal values. The two table tests run row by row under SCOPED_TRACE, so a failure names the
// input that caused it. The JSON tests compare compact text instead of parsed values, which makes
// member order, quoting and number format part of what is checked. The head document also reports
// through a log callback, and its test collects those lines to see when a message is raised.
TEST(ConsoleTest, OperationLettersGiveTheMethodTheLogWordAndTheDocumentWord) {
  struct Caso {
    const char* letra;
    int metodo;
    const char* palavra;
    const char* operacao;
  };
  // The leading letter decides and its case counts: "Inclui" gives the same row as "I", while "u"
  // does not match "U" and falls to PATCH with method 4. "G" shares the document word "update"
  // with "U", although its log word differs.
  const Caso casos[] = {
      {"I", 0, "INCLUSÃO", "insert"}, {"U", 1, "ALTERAÇÃO", "update"}, {"G", 2, "CONSULTA", "update"},
      {"D", 3, "EXCLUSÃO", "delete"}, {"X", 4, "PATCH", "update"},     {"u", 4, "PATCH", "update"},
      {"", 4, "PATCH", "update"},     {"Inclui", 0, "INCLUSÃO", "insert"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.letra);
    EXPECT_EQ(RetornaMetodo(c.letra), c.metodo);
    EXPECT_EQ(PalavraLogIntegracao(c.letra), c.palavra);
    EXPECT_EQ(RetornaOperacao(c.letra), c.operacao);
  }
}

TEST(ConsoleTest, StatusTable) {
  struct Caso {
    int status;
    const char* situacao;
    const char* ultima;
    int resolve;
  };
  // The rows sit on both sides of each limit: 299/300, 414/415, 499/500 and 511/512. So 414 is
  // still a client pending, 415 is already unknown, and just the 2xx rows leave resolve at 0.
  const Caso casos[] = {
      {200, "Integração Concluida", "Integração OK", 0},
      {201, "Integração Concluida", "Integração OK", 0},
      {299, "Integração Concluida", "Integração OK", 0},
      {300, "Integração Pendente (Cliente)", "Integração com pendências", 1},
      {404, "Integração Pendente (Cliente)", "Integração com pendências", 1},
      {414, "Integração Pendente (Cliente)", "Integração com pendências", 1},
      {415, "ERRO DESCONHECIDO", "Integração com pendências", 1},
      {499, "ERRO DESCONHECIDO", "Integração com pendências", 1},
      {500, "Integração Pendente (Servidor)", "Integração com pendências", 1},
      {503, "Integração Pendente (Servidor)", "Integração com pendências", 1},
      {511, "Integração Pendente (Servidor)", "Integração com pendências", 1},
      {512, "ERRO DESCONHECIDO", "Integração com pendências", 1},
      {10061, "Conexão Recusada (Servidor não está online)", "Não Houve Integração", 1},
      {199, "ERRO DESCONHECIDO", "Integração com pendências", 1},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.status);
    const TSituacaoIntegracao s = SituacaoIntegracao(c.status);
    EXPECT_EQ(s.situacao, c.situacao);
    EXPECT_EQ(s.ultimaMensagem, c.ultima);
    EXPECT_EQ(s.resolve, c.resolve);
  }
}

TEST(ConsoleTest, ErrorJsonIsCompactWithItsMembersInOrder) {
  EXPECT_EQ(JsonCompacto(RetornaErroJson("Falhou \"x\"")),
            R"({"errorCode":"404","status":"Erro","message":"Falhou \"x\""})");
}

TEST(ConsoleTest, HeadJsonTakesOnlyAWholeNumberAsTheIntegrationId) {
  std::vector<std::string> linhas;
  // The colour is folded into a text prefix, so one string comparison later covers both that a
  // line was logged and that it was red.
  TExibeLog log = [&](const std::string& texto, TColor cor) {
    linhas.push_back((cor == clRed ? "red: " : "other: ") + texto);
  };
  EXPECT_EQ(JsonCompacto(RetornaHeadJson("Reclassificacao", "delete", "81", log)),
            R"({"documento":"Reclassificacao","operacao":"delete","id_integracao":81})");
  EXPECT_TRUE(linhas.empty());
  // These begin like numbers or hold digits but are not whole numbers; the third would add a
  // member of its own if it were pasted into the document unchecked.
  for (const char* texto : {"81,5", "1e3", "81}, \"x\": {", "", "12a"}) {
    SCOPED_TRACE(texto);
    linhas.clear();
    EXPECT_EQ(JsonCompacto(RetornaHeadJson("Reclassificacao", "insert", texto, log)),
              R"({"documento":"Reclassificacao","operacao":"insert","id_integracao":0})");
    // Stops here on a wrong count, because the next line indexes the first entry.
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0].rfind("red: ", 0), 0u);
  }
}

TEST(ConsoleTest, SecretsAreHidden) {
  EXPECT_EQ(OcultaSegredos("user s3nha and s3nha again", {"s3nha", ""}), "user *** and *** again");
}
