/*
 * Runs the global database routines against the fixture's embedded database. A test inserts its
 * rows with Exec, calls a routine and checks the value, the exception, the message boxes or the
 * recorded SQL. The routines take no connection argument; their statements show up in the trace of
 * the fixture's session, so rows and session settings made through Exec are visible to them. Every
 * test starts from a new database, so row numbers can repeat between tests.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "db/DBTables.h"
#include "rtl/DateUtils.h"
#include "HostFixture.h"
#include "host/U_RotinasGlobais.h"

namespace {

// Looks for a fragment inside each line, so a test can pin the part of a statement that matters
// without fixing the rest.
bool Contains(const std::vector<std::string>& lines, const std::string& text) {
  for (const auto& l : lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

// Turns a thrown Exception into its text. The marker returned when nothing is thrown makes a
// missing exception fail the comparison; exceptions of other types pass through to GoogleTest.
std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "(no exception)";
}

class RotinasBanco : public HostDatabaseTest {};

}  // namespace

TEST_F(RotinasBanco, RetornaSequenceTrimsTheNameAndTellsAMissingOne) {
  Exec("CREATE SEQUENCE NORVA.SQ_TESTE");
  // Getting 1 and then 2 shows that the padded and the plain name reach the same sequence.
  EXPECT_EQ(RetornaSequence("  NORVA.SQ_TESTE "), 1);
  EXPECT_EQ(RetornaSequence("NORVA.SQ_TESTE"), 2);
  EXPECT_TRUE(Contains(TakeTrace(), "SELECT NORVA.SQ_TESTE.NEXTVAL SEQUENCIAL FROM DUAL"));
  // The name in the message is trimmed as well.
  EXPECT_EQ(MessageOf([] { RetornaSequence(" NORVA.SQ_NADA  "); }), "Sequence NORVA.SQ_NADA não existe!");
}

TEST_F(RotinasBanco, RetornaSequenceTellsALostConnectionAsSuch) {
  Exec("CREATE SEQUENCE NORVA.SQ_TESTE");
  // The sequence exists, so the failure can only come from the closed session and must not be
  // reported as a missing sequence.
  session->Close();
  std::string message = MessageOf([] { RetornaSequence("NORVA.SQ_TESTE"); });
  EXPECT_EQ(message.find("não existe"), std::string::npos) << message;
  EXPECT_NE(message, "(no exception)");
}

TEST_F(RotinasBanco, ServerClockUserAndCompany) {
  const TDateTime fixed = EncodeDateTime(2026, 3, 4, 5, 6, 7, 0);
  // The clock belongs to this session's options, so fixing it leaves other tests alone.
  session->Clock().SetFixed(fixed);
  // Dates count in days, so the tolerance is one second.
  EXPECT_NEAR(RetornaDataServidor(), fixed, 1.0 / SecsPerDay);
  EXPECT_EQ(RetornaUsuarioOracle(), "NORVA");
  // The company is set in the session by the package, so it has to be set on the session the
  // routine reads from.
  Exec("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(3); END;");
  Variant empresa = RetornaEmpresa();
  EXPECT_EQ(VarType(empresa), varInteger);
  EXPECT_EQ(empresa.AsInteger(), 3);
}

TEST_F(RotinasBanco, CompanyNameAndLineOfBusiness) {
  Exec("INSERT INTO NORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, RAMO_ATIVIDADE) "
       "VALUES (1, 'Transportes Ação Ltda', 'Transporte rodoviário')");
  struct Case {
    double codigo;
    const char* nome;
  } cases[] = {{1, "TRANSPORTES AÇÃO LTDA"}, {2, ""}, {0, "<Todas>"}, {-5, "<Todas>"}};
  for (const auto& c : cases) EXPECT_EQ(RetornaNomeEmpresa(c.codigo), c.nome) << c.codigo;
  EXPECT_EQ(RetornaRamoAtividade(1), "Transporte rodoviário");
  EXPECT_EQ(RetornaRamoAtividade(9), "");
  // No company: no statement at all, so it works without a connection.
  TakeTrace();
  session->Close();
  EXPECT_EQ(RetornaNomeEmpresa(0), "<Todas>");
  EXPECT_TRUE(TakeTrace().empty());
}

TEST_F(RotinasBanco, InstallationNameIsTheSmallestInUpperCase) {
  Exec("INSERT INTO NORVA.PARAMETERS (NAME) VALUES ('transportadora beta')");
  // Inserted second on purpose: taking the first row instead of the smallest name would return
  // "BETA".
  Exec("INSERT INTO NORVA.PARAMETERS (NAME) VALUES ('transportadora alfa')");
  EXPECT_EQ(RetornaNomeInstalacao(), "TRANSPORTADORA ALFA");
}

TEST_F(RotinasBanco, RetornaConfiguracao) {
  // With no settings row the answer is Null, the same as for an empty column further down; only an
  // unknown column raises an exception.
  EXPECT_TRUE(VarIsNull(RetornaConfiguracao("CODIGO_PAIS_EMPRESA")));
  Exec("INSERT INTO NORVA.CONFIG_NORVA (MASCARA_CNPJ, CODIGO_PAIS_EMPRESA) VALUES ('99.999.999/9999-99', 5860)");
  EXPECT_EQ(RetornaConfiguracao("CODIGO_PAIS_EMPRESA").AsInteger(), 5860);
  EXPECT_EQ(RetornaConfiguracao("MASCARA_CNPJ").AsString(), "99.999.999/9999-99");
  EXPECT_TRUE(VarIsNull(RetornaConfiguracao("MASCARA_CPF")));
  EXPECT_THROW(RetornaConfiguracao("COLUNA_QUE_NAO_EXISTE"), Exception);
}

TEST_F(RotinasBanco, BuscaCampoBindsTheValueAsTextAndAddsTheCriterionLine) {
  Exec("INSERT INTO NORVA_VEN.ENTIDADE (ID_ENTIDADE, ATIVA) VALUES (123, 1)");
  Exec("INSERT INTO NORVA_VEN.ENTIDADE (ID_ENTIDADE, ATIVA) VALUES (124, 0)");
  TakeTrace();
  // An empty criterion must leave no "AND (" behind, as checked below.
  EXPECT_EQ(BuscaCampo("NORVA_VEN.ENTIDADE", "ATIVA", "ID_ENTIDADE", "", 123).AsInteger(), 1);
  auto statements = TakeTrace();
  ASSERT_FALSE(statements.empty());
  EXPECT_TRUE(Contains(statements, "SELECT ATIVA FROM NORVA_VEN.ENTIDADE WHERE ID_ENTIDADE = :1"));
  EXPECT_FALSE(Contains(statements, "AND ("));
  // Entity 124 exists but has ATIVA = 0, so the Null comes from the added criterion and not from a
  // missing row.
  EXPECT_TRUE(VarIsNull(BuscaCampo("NORVA_VEN.ENTIDADE", "ATIVA", "ID_ENTIDADE", "ATIVA = 1", 124)));
  EXPECT_TRUE(Contains(TakeTrace(), "AND (ATIVA = 1)"));
  // The key may come as text even though the column holds numbers.
  EXPECT_EQ(BuscaCampo("NORVA_VEN.ENTIDADE", "ID_ENTIDADE", "ID_ENTIDADE", "ATIVA = 0", "124").AsInteger(), 124);
  // A value with quotes stays a value.
  Exec("INSERT INTO NORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'A')");
  EXPECT_TRUE(VarIsNull(BuscaCampo("NORVA_FIS.EMPRESA", "CODIGO_EMPRESA", "RAZAO_SOCIAL", "", "x' OR '1'='1")));
  EXPECT_EQ(BuscaCampo("NORVA_FIS.EMPRESA", "CODIGO_EMPRESA", "RAZAO_SOCIAL", "", "A").AsInteger(), 1);
}

TEST_F(RotinasBanco, RetornaEntidadeAtiva) {
  Exec("INSERT INTO NORVA_VEN.ENTIDADE (ID_ENTIDADE, ATIVA) VALUES (1, 1)");
  Exec("INSERT INTO NORVA_VEN.ENTIDADE (ID_ENTIDADE, ATIVA) VALUES (2, 0)");
  Exec("INSERT INTO NORVA_VEN.ENTIDADE (ID_ENTIDADE, ATIVA) VALUES (3, NULL)");
  struct Case {
    double id;
    int ativa;
  } cases[] = {{1, 1}, {2, 0}, {3, 0}, {4, 0}};
  for (const auto& c : cases) EXPECT_EQ(RetornaEntidadeAtiva(c.id), c.ativa) << c.id;
}

TEST_F(RotinasBanco, ValidaCNPJ) {
  struct Case {
    const char* cnpj;
    bool valido;
  } cases[] = {
      {"11.222.333/0001-81", true}, {"11222333000181", true}, {"11.222.333/0001-82", false},
      {"99.999.999/9999-99", false}, {"12.ABC.345/01DE-35", true}, {"12.ABC.345/01DE-36", false},
  };
  for (const auto& c : cases) EXPECT_EQ(ValidaCNPJ(c.cnpj), c.valido) << c.cnpj;
}

TEST_F(RotinasBanco, TraduzMensagemKeepsTheTextWhenTheServerHasNone) {
  std::string traduzida = TraduzMensagem("ORA-00001: unique constraint (NORVA.PK_X) violated");
  EXPECT_NE(traduzida, "");
  EXPECT_EQ(TraduzMensagem("Mensagem sem tradução"), "Mensagem sem tradução");
  // A server answer of blanks only: the message as it was.
  Exec("INSERT INTO NORVA.MENSAGEM_ERRO (CODIGO, MENSAGEM) VALUES (9999, '  ')");
  // Proves first that the server really answers two blanks for this code. Otherwise the next check
  // could pass merely because no translation was found.
  EXPECT_EQ(Scalar("SELECT '[' || norva.pkg_erro.MENSAGEM_PKG('ORA-09999: teste') || ']' FROM DUAL"), "[  ]");
  EXPECT_EQ(TraduzMensagem("ORA-09999: teste"), "ORA-09999: teste");
}

TEST_F(RotinasBanco, VerificaPermissaoFaturarCTe) {
  const std::string aviso = "O seu Usuário não tem Permissão para Manifestar um CTe (Cadastro de Funcionário "
                            "aba \"Permissões\" sub-aba \"CTe\". Por Favor Verifique!";
  // No employee row for the user: warning, then the silent abort.
  EXPECT_THROW(VerificaPermissaoFaturarCTe(), EAbort);
  // Must stop the test when the count is wrong, since the next lines index the first message.
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find("MESSAGE warning"), std::string::npos);
  EXPECT_NE(Messages()[0].find(aviso), std::string::npos);

  // A Null permission lets the user through; only a missing employee row or an explicit 0 refuses.
  Exec("INSERT INTO NORVA_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, USERNAME, CTE_PERMITIR_FATURAR) VALUES (1, 'NORVA', NULL)");
  EXPECT_NO_THROW(VerificaPermissaoFaturarCTe());
  Exec("UPDATE NORVA_RH.FUNCIONARIO SET CTE_PERMITIR_FATURAR = 1");
  EXPECT_NO_THROW(VerificaPermissaoFaturarCTe());
  // Still one: the two permitted calls showed no box. Messages add up over the whole test.
  EXPECT_EQ(Messages().size(), 1u);
  Exec("UPDATE NORVA_RH.FUNCIONARIO SET CTE_PERMITIR_FATURAR = 0");
  EXPECT_THROW(VerificaPermissaoFaturarCTe(), EAbort);
  EXPECT_EQ(Messages().size(), 2u);
}

TEST_F(RotinasBanco, RecursoIntegracaoCadastrado) {
  Exec("INSERT INTO NORVA_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL) VALUES (1, 'Cielo Checkout', 'https://x')");
  // A matching resource is not enough: without a URL the integration counts as not registered.
  Exec("INSERT INTO NORVA_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL) VALUES (2, 'Webhook', NULL)");
  // The name holds both LIKE wildcards, to show that they are matched as plain characters.
  Exec("INSERT INTO NORVA_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL) VALUES (3, 'API_1%', 'u')");
  Exec("INSERT INTO NORVA_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO) VALUES (1, 1, 'ConsultarPagamento')");
  Exec("INSERT INTO NORVA_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO) VALUES (2, 2, 'Enviar')");
  Exec("INSERT INTO NORVA_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO) VALUES (3, 3, 'R')");
  // A Null name is not found even by an empty search text, which otherwise matches every name.
  Exec("INSERT INTO NORVA_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL) VALUES (4, NULL, 'u')");
  Exec("INSERT INTO NORVA_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO) VALUES (4, 4, 'S')");
  // The API name is matched as a part of the stored name, ignoring case. "%" finds nothing for
  // ConsultarPagamento because "Cielo Checkout" has no percent sign, while "_" finds "API_1%",
  // which does contain one underscore.
  struct Case {
    const char *api, *recurso;
    bool cadastrado;
  } cases[] = {
      {"cielo", "consultarpagamento", true}, {"CHECKOUT", "ConsultarPagamento", true},
      {"Cielo Checkout", "Capturar", false},  {"Rede", "ConsultarPagamento", false},
      {"Webhook", "Enviar", false},           {"API_1%", "R", true},
      {"%", "ConsultarPagamento", false},     {"_", "R", true},
      {"", "ConsultarPagamento", true}, {"", "S", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RecursoIntegracaoCadastrado(c.api, c.recurso), c.cadastrado) << c.api << " / " << c.recurso;
}

TEST_F(RotinasBanco, VerificaHomologacaoConta) {
  // The row holds kind 12 and account 7, while the call takes the account first. HOMOLOGADO is
  // Null and the answer is still true, so the row's existence decides.
  Exec("INSERT INTO NORVA_FIN.HOMOLOGACAO_BOLETO (ID_ESPECIE_COBRANCA, SEQUENCIAL_CONTA_CORRENTE, HOMOLOGADO) VALUES (12, 7, NULL)");
  EXPECT_TRUE(VerificaHomologacaoConta("CC 1234", 7, 12));
  EXPECT_TRUE(Messages().empty());
  EXPECT_FALSE(VerificaHomologacaoConta("CC 1234", 8, 12));
  ASSERT_EQ(Messages().size(), 1u);
  // The whole text is compared, double space included; the kind is padded to five digits, so 12
  // reads 00012.
  EXPECT_EQ(Messages()[0],
            "MESSAGE warning .:: Advertência ::.: ATENÇÃO: Não está homologada a impressão de boleto para a "
            "conta CC 1234, espécie de cobrança 00012  e não será possível a emissão do boleto, por favor, "
            "contacte o administrador do sistema!");
}

TEST_F(RotinasBanco, RegistroModificado) {
  Exec("INSERT INTO NORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'A')");
  TQuery query(nullptr);
  // The query finds the fixture's connection by this name, so the data module must already exist.
  query.SetDatabaseName("Data_Base");
  query.SetCachedUpdates(true);
  query.SQL().Add("SELECT CODIGO_EMPRESA, RAZAO_SOCIAL, RAMO_ATIVIDADE FROM NORVA_FIS.EMPRESA");
  EXPECT_FALSE(RegistroModificado(nullptr));
  EXPECT_FALSE(RegistroModificado(&query));  // closed
  query.Open();
  EXPECT_FALSE(RegistroModificado(&query));  // browsing
  query.Edit();
  // Edit mode alone is no change; the routine has to compare values.
  EXPECT_FALSE(RegistroModificado(&query));
  query.FieldByName("RAMO_ATIVIDADE")->SetAsString("");  // Null to empty text is no change
  EXPECT_FALSE(RegistroModificado(&query));
  // Assigning the value already stored is no change either.
  query.FieldByName("RAZAO_SOCIAL")->SetAsString("A");
  EXPECT_FALSE(RegistroModificado(&query));
  query.FieldByName("RAZAO_SOCIAL")->SetAsString("B");
  EXPECT_TRUE(RegistroModificado(&query));
  // Leaves the edit to "B" behind, so the new record is judged by its own fields only.
  query.Cancel();
  query.Append();
  EXPECT_FALSE(RegistroModificado(&query));  // a new record with every field null
  query.FieldByName("CODIGO_EMPRESA")->SetAsInteger(2);
  EXPECT_TRUE(RegistroModificado(&query));
  query.Cancel();
}
