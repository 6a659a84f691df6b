// The statements of the module's frame, as its routines write them.
#include "TestSupport.h"

namespace oracle::test {
namespace {

// One statement with its binds and the text expected back. The expected value is compared as text
// whatever the column's type, so a number is written as its digits.
struct StatementCase {
  std::string sql;
  // Named as in the statement but without the colon: :empresa is bound as "empresa", and :1 as
  // "1".
  std::vector<Bind> binds;
  // A NULL in that place is written <null> and a result without rows <no rows>, so the two
  // outcomes stay distinct.
  const char* first;  // the first value of the first row
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// StatementCase. A failing case is then shown by its SQL instead of a dump of the struct's bytes.
void PrintTo(const StatementCase& c, std::ostream* os) { *os << c.sql; }

// The cases share one session, so what one of them changes is seen by those that run after it.
class ModuleStatements : public SharedSessionTest<StatementCase> {
 protected:
  // Runs once, before the first case. The cases depend on these rows: CTE_PERMITIR_FATURAR is 0 so
  // that nvl(..., 1) must give the stored 0 and not its default, and LOGOTIPO is left out so that
  // it reads as NULL. The new sequence gives 1 on its first NEXTVAL, which holds while a single
  // case draws from it. SET_EMPRESA(1) sets the company that the GET_EMPRESA cases read back from
  // the session.
  static void SetUpTestSuite() {
    Open({"INSERT INTO NORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, RAMO_ATIVIDADE) VALUES (1, 'Transportes Ação', 'Transporte')",
          "INSERT INTO NORVA.CONFIG_NORVA (MASCARA_CNPJ, MASCARA_CPF, CODIGO_PAIS_EMPRESA) VALUES ('99.999.999/9999-99', '999.999.999-99', 1058)",
          "INSERT INTO NORVA.PARAMETERS (NAME) VALUES ('Norva')",
          "INSERT INTO NORVA_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, USERNAME, CTE_PERMITIR_FATURAR) VALUES (1, 'NORVA', 0)",
          "INSERT INTO NORVA_VEN.ENTIDADE (ID_ENTIDADE, ATIVA) VALUES (123, 1)",
          "INSERT INTO NORVA_FIN.HOMOLOGACAO_BOLETO (ID_ESPECIE_COBRANCA, SEQUENCIAL_CONTA_CORRENTE, HOMOLOGADO) VALUES (12, 7, 1)",
          "INSERT INTO NORVA_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL) VALUES (1, 'VendraliWebhooks', 'https://x/')",
          "INSERT INTO NORVA_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO) VALUES (1, 1, 'Reclassificacao')",
          "CREATE SEQUENCE NORVA_FIS.SQ_TESTE_MODULO",
          "BEGIN NORVA.PKG_NORVA.SET_EMPRESA(1); END;"});
  }
};

// Only the first column of the first row is compared; SELECT * over CODIGO_EMPRESA and
// RAZAO_SOCIAL therefore expects "1", not the name.
TEST_P(ModuleStatements, RunAsWritten) {
  EXPECT_EQ(One(*s_, GetParam().sql, GetParam().binds), GetParam().first) << GetParam().sql;
}

// Upper must also raise accented letters: 'Transportes Ação' matches '%AÇÃO%' only as 'TRANSPORTES
// AÇÃO'. Some binds are texts compared with a code inserted as a number, as "1" with
// CODIGO_EMPRESA. GoogleTest numbers the cases by position, so one inserted in the middle renames
// those after it.
INSTANTIATE_TEST_SUITE_P(
    Frame, ModuleStatements,
    ::testing::Values(
        StatementCase{"SELECT NORVA_FIS.SQ_TESTE_MODULO.NEXTVAL SEQUENCIAL FROM DUAL", {}, "1"},
        StatementCase{"select NORVA.PKG_NORVA.Get_Empresa EMPRESA from dual", {}, "1"},
        StatementCase{"SELECT RAZAO_SOCIAL FROM NORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :empresa", {{"empresa", Value::FromNumber(1)}}, "Transportes Ação"},
        StatementCase{"SELECT LOGOTIPO FROM NORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = NORVA.PKG_NORVA.GET_EMPRESA", {}, "<null>"},
        StatementCase{"SELECT RAMO_ATIVIDADE FROM NORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA", {{"CODIGO_EMPRESA", Value::FromNumber(1)}}, "Transporte"},
        StatementCase{"select UPPER(min(name)) NAME from NORVA.parameters", {}, "NORVA"},
        StatementCase{"SELECT MASCARA_CNPJ FROM NORVA.CONFIG_NORVA", {}, "99.999.999/9999-99"},
        StatementCase{"SELECT CODIGO_PAIS_EMPRESA FROM NORVA.CONFIG_NORVA", {}, "1058"},
        StatementCase{"SELECT RAZAO_SOCIAL FROM NORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :1\nAND (RAMO_ATIVIDADE IS NOT NULL)", {{"1", Value::FromText("1")}}, "Transportes Ação"},
        StatementCase{"SELECT ATIVA FROM NORVA_VEN.ENTIDADE WHERE id_entidade = :id_entidade", {{"id_entidade", Value::FromNumber(123)}}, "1"},
        StatementCase{"select /*PRG#4370*/ norva_mat.cnpj(:cnpj) \"valido\" from dual", {{"cnpj", Value::FromText("11.222.333/0001-81")}}, "S"},
        StatementCase{"select norva.pkg_erro.MENSAGEM_PKG(:mensagem) mensagem from dual", {{"mensagem", Value::FromText("ORA-20001: Texto do pacote")}}, "Texto do pacote"},
        StatementCase{"Select nvl(cte_permitir_faturar,1) cte_permitir_faturar\n  from norva_rh.funcionario\n where username = TRIM(User) ", {}, "0"},
        StatementCase{"SELECT COUNT(*) FROM NORVA_MAT.INTEGRACAO_API ia, NORVA_MAT.INTEGRACAO_RECURSO ir WHERE ia.ID_INTEGRACAO_API = ir.ID_INTEGRACAO_API "
                      "AND upper(ir.nome_recurso) = upper(:NomeRecurso) AND upper(ia.nome) LIKE '%' || upper(:nomeApi) || '%' AND ia.url IS NOT NULL",
                      {{"NomeRecurso", Value::FromText("reclassificacao")}, {"nomeApi", Value::FromText("webhooks")}}, "1"},
        StatementCase{"SELECT HOMOLOGADO FROM NORVA_FIN.HOMOLOGACAO_BOLETO WHERE id_especie_cobranca = :id_especie_cobranca "
                      "AND sequencial_conta_corrente = :sequencial_conta_corrente",
                      {{"id_especie_cobranca", Value::FromNumber(12)}, {"sequencial_conta_corrente", Value::FromNumber(7)}}, "1"},
        StatementCase{"SELECT * FROM (\nSELECT CODIGO_EMPRESA, RAZAO_SOCIAL FROM NORVA_FIS.EMPRESA\n)\n/* Clausula WHERE */\nWHERE Upper(\"RAZAO_SOCIAL\") LIKE :value\n/* Clausula ORDER BY */\nORDER BY \"RAZAO_SOCIAL\"",
                      {{"value", Value::FromText("%AÇÃO%")}}, "1"},
        StatementCase{"SELECT * FROM (\nSELECT CODIGO_EMPRESA FROM NORVA_FIS.EMPRESA\n)\n/* Clausula WHERE */\nWHERE \n  \"CODIGO_EMPRESA\" = :P0\nAND 1 = 0",
                      {{"P0", Value::FromText("1")}}, "<no rows>"},
        StatementCase{"SELECT I.*, SUBSTR(I.DESCRICAO_ERRO, 1, 250) DESCRICAO FROM NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO I ORDER BY DATA, ESPECIE", {}, "<no rows>"},
        StatementCase{"select norva.pkg_erro.mensagem_erro(:1) mensagem from dual", {{"1", Value::FromText("CTB_ONLINE: conta sem saldo")}}, "CTB_ONLINE: conta sem saldo"}));

TEST(ModuleStatementTest, EmptyCriteriaTableKeepsItsWidths) {
  auto s = NewSession();
  // With 1 = 0 there is no value to measure, so each size has to come from the length given to
  // RPAD.
  auto c = s->Execute("SELECT RPAD(' ', 2) CONECTOR, RPAD(' ', 30) CAMPO, RPAD(' ', 15) OPERADOR, RPAD(' ', 40) VALOR1, "
                      "RPAD(' ', 40) VALOR2 FROM DUAL where 1 = 0");
  // The columns are read after the cursor has reported its end, so their description must outlive
  // the fetch.
  EXPECT_FALSE(c->Next());
  std::vector<int> sizes;
  for (const auto& col : c->Columns()) {
    EXPECT_EQ(col.kind, ColumnKind::String) << col.name;
    sizes.push_back(col.size);
  }
  // Comparing whole vectors also checks the number of columns and their order in the select list.
  EXPECT_EQ(sizes, (std::vector<int>{2, 30, 15, 40, 40}));
}

}  // namespace
}  // namespace oracle::test
