// Anonymous PL/SQL blocks.
#include "TestSupport.h"

namespace oracle::test {
namespace {

class BlockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    s = NewSession();
    s->Execute("CREATE TABLE NORVA.T_BLOCO (ID NUMBER(10), TEXTO VARCHAR2(100))");
  }
  std::string Run(const std::string& block, std::vector<Bind> binds = {}) {
    s->Execute(block, binds);
    return One(*s, "SELECT TEXTO FROM NORVA.T_BLOCO WHERE ID = 1");
  }
  std::unique_ptr<Session> s;
};

struct BlockCase {
  const char* block;
  const char* result;  // TEXTO of row 1 afterwards
};

class BlockCases : public BlockTest, public ::testing::WithParamInterface<BlockCase> {};

void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.block; }

TEST_P(BlockCases, RunsAsOracleDoes) { EXPECT_EQ(Run(GetParam().block), GetParam().result) << GetParam().block; }

const BlockCase kBlocks[] = {
    {"BEGIN NULL; END;", "<no rows>"},
    {"BEGIN INSERT INTO NORVA.T_BLOCO (ID, TEXTO) VALUES (1, 'a'); END;", "a"},
    {"begin insert into norva.t_bloco (id, texto) values (1, 'a'); update norva.t_bloco set texto = texto || 'b' where id = 1; end;", "ab"},
    {"DECLARE V VARCHAR2(10) := 'x'; BEGIN V := V || 'y'; INSERT INTO NORVA.T_BLOCO (ID, TEXTO) VALUES (1, V); END;", "xy"},
    {"DECLARE N NUMBER := 2; BEGIN IF N = 1 THEN INSERT INTO NORVA.T_BLOCO VALUES (1, 'um'); ELSIF N = 2 THEN "
     "INSERT INTO NORVA.T_BLOCO VALUES (1, 'dois'); ELSE INSERT INTO NORVA.T_BLOCO VALUES (1, 'outro'); END IF; END;",
     "dois"},
    {"DECLARE N NUMBER; BEGIN IF N IS NULL THEN INSERT INTO NORVA.T_BLOCO VALUES (1, 'nulo'); END IF; END;", "nulo"},
    {"DECLARE N NUMBER := 5; BEGIN IF N > 9 THEN NULL; ELSE INSERT INTO NORVA.T_BLOCO VALUES (1, 'senao'); END IF; END;", "senao"},
    {"BEGIN INSERT INTO NORVA.T_BLOCO VALUES (1, 'antes'); RAISE_APPLICATION_ERROR(-20001, 'x'); "
     "EXCEPTION WHEN OTHERS THEN UPDATE NORVA.T_BLOCO SET TEXTO = 'tratado' WHERE ID = 1; END;",
     "tratado"},
    {"DECLARE V VARCHAR2(200); BEGIN SELECT 'lido' INTO V FROM DUAL; INSERT INTO NORVA.T_BLOCO VALUES (1, V); END;", "lido"},
    {"DECLARE V VARCHAR2(200); BEGIN SELECT TEXTO INTO V FROM NORVA.T_BLOCO WHERE ID = 9; EXCEPTION WHEN NO_DATA_FOUND THEN "
     "INSERT INTO NORVA.T_BLOCO VALUES (1, 'sem dados'); END;",
     "sem dados"},
    {"BEGIN BEGIN RAISE_APPLICATION_ERROR(-20002, 'interno'); EXCEPTION WHEN OTHERS THEN "
     "INSERT INTO NORVA.T_BLOCO VALUES (1, SUBSTR(SQLERRM, 1, 9)); END; END;",
     "ORA-20002"},
    {"BEGIN INSERT INTO NORVA.T_BLOCO VALUES (1, 'x'); UPDATE NORVA.T_BLOCO SET TEXTO = 'linhas ' || SQL%ROWCOUNT WHERE ID = 1; END;",
     "linhas 1"},
    {"BEGIN  NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;", "<no rows>"},
    {"BEGIN  NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;", "<no rows>"},
    {"BEGIN NORVA.SET_NLS_PARAMETERS; END;", "<no rows>"},
    {"BEGIN NORVA.PKG_NORVA.SET_EMPRESA(3); INSERT INTO NORVA.T_BLOCO VALUES (1, NORVA.PKG_NORVA.GET_EMPRESA); END;", "3"},
    {"DECLARE D DATE := sysdate; BEGIN INSERT INTO NORVA.T_BLOCO VALUES (1, TO_CHAR(D, 'YYYY')); END;", "2024"},
};
INSTANTIATE_TEST_SUITE_P(Cases, BlockCases, ::testing::ValuesIn(kBlocks));

TEST_F(BlockTest, BoundParametersInAndOut) {
  std::vector<Bind> b{{"empresa", Value::FromNumber(7)}};
  s->Execute("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(:empresa); END;", b);
  EXPECT_EQ(One(*s, "select NORVA.PKG_NORVA.Get_Empresa EMPRESA from dual"), "7");
  std::vector<Bind> out{{"RESULTADO", Value::Null(), BindDirection::Out}, {"ENTRADA", Value::FromText("abc")}};
  s->Execute("BEGIN :RESULTADO := UPPER(:ENTRADA) || '!'; END;", out);
  EXPECT_EQ(out[0].value.text, "ABC!");
  std::vector<Bind> into{{"N", Value::Null(), BindDirection::Out}};
  s->Execute("BEGIN SELECT COUNT(*) INTO :N FROM DUAL; END;", into);
  EXPECT_EQ(into[0].value.integer, 1);
}

TEST_F(BlockTest, ReraisedErrorKeepsItsCodeAndUndoesTheBlock) {
  std::string text;
  EXPECT_EQ(ErrorCode(*s,
                      "BEGIN NORVA.PKG_RPL.ENABLE_REPLICATION_MODE; INSERT INTO NORVA.T_BLOCO VALUES (1, 'x'); "
                      "RAISE_APPLICATION_ERROR(-20010, 'Falha na gravação'); "
                      "EXCEPTION WHEN OTHERS THEN NORVA.PKG_RPL.DISABLE_REPLICATION_MODE; RAISE; END;",
                      {}, &text),
            20010);
  EXPECT_EQ(text, "ORA-20010: Falha na gravação");
  EXPECT_EQ(One(*s, "SELECT COUNT(*) FROM NORVA.T_BLOCO"), "0");
}

TEST_F(BlockTest, CommitInsideABlockCommitsTheWholeTransaction) {
  s->StartTransaction();
  s->Execute("INSERT INTO NORVA.T_BLOCO VALUES (1, 'antes do bloco')");
  s->Execute("BEGIN INSERT INTO NORVA.T_BLOCO VALUES (2, 'no bloco'); COMMIT; END;");
  EXPECT_TRUE(s->InTransaction());
  s->Execute("INSERT INTO NORVA.T_BLOCO VALUES (3, 'depois')");
  s->Rollback();
  EXPECT_EQ(One(*s, "SELECT COUNT(*) FROM NORVA.T_BLOCO"), "2");
}

TEST_F(BlockTest, FailedBlockInsideTransactionUndoesOnlyItself) {
  s->StartTransaction();
  s->Execute("INSERT INTO NORVA.T_BLOCO VALUES (1, 'fica')");
  EXPECT_EQ(ErrorCode(*s, "BEGIN INSERT INTO NORVA.T_BLOCO VALUES (2, 'sai'); RAISE_APPLICATION_ERROR(-20000, 'x'); END;"), 20000);
  s->Commit();
  EXPECT_EQ(One(*s, "SELECT COUNT(*) FROM NORVA.T_BLOCO"), "1");
}

TEST_F(BlockTest, RollbackInsideABlock) {
  s->StartTransaction();
  s->Execute("INSERT INTO NORVA.T_BLOCO VALUES (1, 'desfeito')");
  s->Execute("BEGIN ROLLBACK; INSERT INTO NORVA.T_BLOCO VALUES (2, 'novo'); END;");
  s->Commit();
  EXPECT_EQ(One(*s, "SELECT ID FROM NORVA.T_BLOCO"), "2");
}

TEST_F(BlockTest, SysdateAsAProcedureArgument) {
  s->Execute("BEGIN NORVA.PKG_NORVA.SET_USUARIO(TO_CHAR(sysdate, 'YYYY')); NORVA.PKG_NORVA.SET_EMPRESA(TRUNC(sysdate) - TO_DATE('01/03/2024','DD/MM/YYYY')); END;");
  EXPECT_EQ(One(*s, "SELECT NORVA.PKG_NORVA.GET_EMPRESA FROM DUAL"), "14");
}

}  // namespace
}  // namespace oracle::test
