// Anonymous PL/SQL blocks.
#include "TestSupport.h"

namespace oracle::test {
namespace {

// Runs PL/SQL blocks against a live session and judges them by the rows, bound values and error
// codes they leave behind. SetUp gives each test its session and the table T_BLOCO. The cases in
// kBlocks go through Run, which executes one block and reads back TEXTO of row 1. The TEST_F tests
// use the session directly, because they need the binds written back, the error text, or a
// transaction opened around the block. Steps within a test share that one session, so their order
// matters.
class BlockTest : public ::testing::Test {
 protected:
  // GoogleTest calls this before each test and each kBlocks case, so every one starts from a table
  // just created. T_BLOCO declares no key and no NOT NULL, so nothing in the table itself refuses
  // a row.
  void SetUp() override {
    s = NewSession();
    s->Execute("CREATE TABLE NORVA.T_BLOCO (ID NUMBER(10), TEXTO VARCHAR2(100))");
  }
  // Takes the binds by value, so a value the block writes into an Out bind does not reach the
  // caller; tests that read one call Execute on a vector of their own. A block that leaves no row
  // with ID 1 gives "<no rows>", which several cases expect.
  std::string Run(const std::string& block, std::vector<Bind> binds = {}) {
    s->Execute(block, binds);
    return One(*s, "SELECT TEXTO FROM NORVA.T_BLOCO WHERE ID = 1");
  }
  std::unique_ptr<Session> s;
};

// Both members point at string literals, which live as long as the program, so copies of a case
// own nothing.
struct BlockCase {
  const char* block;
  const char* result;  // TEXTO of row 1 afterwards
};

// Joins the fixture to GetParam for TEST_P. BlockTest itself stays without a parameter, which is
// what lets the TEST_F tests use it.
class BlockCases : public BlockTest, public ::testing::WithParamInterface<BlockCase> {};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BlockCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.block; }

TEST_P(BlockCases, RunsAsOracleDoes) { EXPECT_EQ(Run(GetParam().block), GetParam().result) << GetParam().block; }

// Some results worth tracing. The loop over T_BLOCO itself starts with 2 rows and inserts 2 more,
// so the count is 4: the cursor must not see the rows its own body adds. SOMA is 1.5 + 3 + 4.5 =
// 9. A handler for b lets exception a pass to the outer block, hence 'certo'. An error caught in
// the block keeps the work done before it: the row 'antes' is still there to become 'tratado'.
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
    // cursor FOR loops
    {"DECLARE T VARCHAR2(100); BEGIN FOR r IN (SELECT 1 N, 'a' L FROM DUAL UNION ALL SELECT 2, 'b' FROM DUAL UNION ALL SELECT 3, 'c' FROM DUAL) LOOP T := T || r.L; END LOOP; INSERT INTO NORVA.T_BLOCO VALUES (1, T); END;", "abc"},
    {"DECLARE T VARCHAR2(100); BEGIN FOR r IN (SELECT 1 N, 'a' L FROM DUAL UNION ALL SELECT 2, 'b' FROM DUAL UNION ALL SELECT 3, 'c' FROM DUAL) LOOP EXIT WHEN r.N = 3; T := T || r.N; END LOOP; "
     "INSERT INTO NORVA.T_BLOCO VALUES (1, T); END;",
     "12"},
    {"DECLARE T VARCHAR2(100); BEGIN FOR r IN (SELECT 1 N, 'a' L FROM DUAL UNION ALL SELECT 2, 'b' FROM DUAL UNION ALL SELECT 3, 'c' FROM DUAL) LOOP CONTINUE WHEN r.N = 2; T := T || r.N; END LOOP; "
     "INSERT INTO NORVA.T_BLOCO VALUES (1, T); END;",
     "13"},
    {"DECLARE T VARCHAR2(100); BEGIN FOR r IN (SELECT 1 N FROM DUAL UNION ALL SELECT 2 FROM DUAL) LOOP "
     "FOR s IN (SELECT 'a' L FROM DUAL UNION ALL SELECT 'b' FROM DUAL) LOOP T := T || r.N || s.L; END LOOP; END LOOP; "
     "INSERT INTO NORVA.T_BLOCO VALUES (1, T); END;",
     "1a1b2a2b"},
    {"BEGIN FOR r IN (SELECT 1 N FROM DUAL WHERE 1 = 0) LOOP INSERT INTO NORVA.T_BLOCO VALUES (1, 'nunca'); END LOOP; "
     "INSERT INTO NORVA.T_BLOCO VALUES (1, 'fim'); END;",
     "fim"},
    {"BEGIN FOR linha IN (SELECT 1 N, 'a' L FROM DUAL UNION ALL SELECT 2, 'b' FROM DUAL UNION ALL SELECT 3, 'c' FROM DUAL) LOOP INSERT INTO NORVA.T_BLOCO VALUES (linha.N, 'linha ' || linha.L); END LOOP; END;", "linha a"},
    {"BEGIN INSERT INTO NORVA.T_BLOCO VALUES (1, 'a'); INSERT INTO NORVA.T_BLOCO VALUES (2, 'b'); "
     "FOR r IN (SELECT ID FROM NORVA.T_BLOCO) LOOP INSERT INTO NORVA.T_BLOCO VALUES (r.ID + 10, 'x'); END LOOP; "
     "UPDATE NORVA.T_BLOCO SET TEXTO = (SELECT COUNT(*) FROM NORVA.T_BLOCO) WHERE ID = 1; END;",
     "4"},
    {"DECLARE SOMA NUMBER := 0; BEGIN FOR r IN (SELECT 1 N, 'a' L FROM DUAL UNION ALL SELECT 2, 'b' FROM DUAL UNION ALL SELECT 3, 'c' FROM DUAL) LOOP SOMA := SOMA + r.N * 1.5; END LOOP; INSERT INTO NORVA.T_BLOCO VALUES (1, SOMA); END;",
     "9"},
    // user-declared exceptions
    {"DECLARE e_falta EXCEPTION; BEGIN RAISE e_falta; EXCEPTION WHEN e_falta THEN INSERT INTO NORVA.T_BLOCO VALUES (1, 'pegou'); END;",
     "pegou"},
    {"DECLARE e EXCEPTION; BEGIN RAISE e; EXCEPTION WHEN OTHERS THEN INSERT INTO NORVA.T_BLOCO VALUES (1, SQLCODE || ' ' || SQLERRM); END;",
     "1 User-Defined Exception"},
    {"DECLARE e EXCEPTION; BEGIN BEGIN RAISE e; END; EXCEPTION WHEN e THEN INSERT INTO NORVA.T_BLOCO VALUES (1, 'externo'); END;",
     "externo"},
    {"DECLARE a EXCEPTION; b EXCEPTION; BEGIN BEGIN RAISE a; EXCEPTION WHEN b THEN INSERT INTO NORVA.T_BLOCO VALUES (1, 'errado'); END; "
     "EXCEPTION WHEN a THEN INSERT INTO NORVA.T_BLOCO VALUES (1, 'certo'); END;",
     "certo"},
    {"DECLARE e EXCEPTION; PRAGMA EXCEPTION_INIT(e, -20001); BEGIN RAISE_APPLICATION_ERROR(-20001, 'x'); "
     "EXCEPTION WHEN e THEN INSERT INTO NORVA.T_BLOCO VALUES (1, 'inicializada'); END;",
     "inicializada"},
    {"DECLARE e EXCEPTION; T VARCHAR2(10); BEGIN FOR r IN (SELECT 1 N, 'a' L FROM DUAL UNION ALL SELECT 2, 'b' FROM DUAL UNION ALL SELECT 3, 'c' FROM DUAL) LOOP T := T || r.N; IF r.N = 2 THEN RAISE e; END IF; END LOOP; "
     "EXCEPTION WHEN e THEN INSERT INTO NORVA.T_BLOCO VALUES (1, T); END;",
     "12"},
    {"DECLARE e EXCEPTION; BEGIN BEGIN RAISE e; EXCEPTION WHEN e THEN RAISE; END; "
     "EXCEPTION WHEN e THEN INSERT INTO NORVA.T_BLOCO VALUES (1, 'de novo'); END;",
     "de novo"},
};
// The generated tests are numbered by position in the array, so a case put in the middle renumbers
// those after it.
INSTANTIATE_TEST_SUITE_P(Cases, BlockCases, ::testing::ValuesIn(kBlocks));

TEST_F(BlockTest, BoundParametersInAndOut) {
  std::vector<Bind> b{{"empresa", Value::FromNumber(7)}};
  // Execute receives the vector itself, not a copy, and writes Out values into its elements; that
  // is why the checks below read out[0] and into[0] after the call.
  s->Execute("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(:empresa); END;", b);
  // The value set inside the block is read by a separate statement, so package state must outlive
  // the block within the session.
  EXPECT_EQ(One(*s, "select NORVA.PKG_NORVA.Get_Empresa EMPRESA from dual"), "7");
  std::vector<Bind> out{{"RESULTADO", Value::Null(), BindDirection::Out}, {"ENTRADA", Value::FromText("abc")}};
  s->Execute("BEGIN :RESULTADO := UPPER(:ENTRADA) || '!'; END;", out);
  EXPECT_EQ(out[0].value.text, "ABC!");
  std::vector<Bind> into{{"N", Value::Null(), BindDirection::Out}};
  s->Execute("BEGIN SELECT COUNT(*) INTO :N FROM DUAL; END;", into);
  // COUNT(*) over DUAL is 1 and is read from the integer field, whereas the concatenation above is
  // read from the text field.
  EXPECT_EQ(into[0].value.integer, 1);
}

// A block's text run again (its tokens kept from the first run) takes each run's binds, checks
// them each time, and fails again as it failed the first time.
TEST_F(BlockTest, TheSameTextRunAgainTakesItsNewBinds) {
  const std::string block = "BEGIN :RESULTADO := UPPER(:ENTRADA) || '!'; END;";
  // Only the first element spells out std::pair; the element type is deduced from it and the other
  // braces convert to it.
  for (const auto& [entrada, resultado] : {std::pair{"abc", "ABC!"}, {"def", "DEF!"}, {"xyz", "XYZ!"}}) {
    std::vector<Bind> b{{"RESULTADO", Value::Null(), BindDirection::Out}, {"ENTRADA", Value::FromText(entrada)}};
    s->Execute(block, b);
    EXPECT_EQ(b[0].value.text, resultado);
  }
  // ENTRADA is left out on purpose. The text has already run three times, so a bind remembered
  // from an earlier run would hide the omission; error 1008 shows it does not.
  EXPECT_EQ(ErrorCode(*s, block, {{"RESULTADO", Value::Null(), BindDirection::Out}}), 1008);
  // A good run after the refused one: the failure must not spoil the text for later use.
  std::vector<Bind> b{{"RESULTADO", Value::Null(), BindDirection::Out}, {"ENTRADA", Value::FromText("fim")}};
  s->Execute(block, b);
  EXPECT_EQ(b[0].value.text, "FIM!");
  // The semicolon before END is missing, so the block cannot be parsed.
  const std::string broken = "BEGIN INSERT INTO NORVA.T_BLOCO VALUES (1, 'a') END;";
  // The exact code is left open; the test asks only that it is not zero and is the same the second
  // time.
  const int first = ErrorCode(*s, broken, {});
  EXPECT_NE(first, 0);
  EXPECT_EQ(ErrorCode(*s, broken, {}), first);
  EXPECT_EQ(One(*s, "SELECT COUNT(*) FROM NORVA.T_BLOCO"), "0");
  for (int id : {1, 2}) {
    std::vector<Bind> row{{"ID", Value::FromInteger(id)}};
    // :ID stands twice in the block, once stored as a number and once joined to a text, and a
    // single bind serves both. The runs store 'n1' and 'n2', so the count is 2 and the maximum
    // 'n2'.
    s->Execute("BEGIN INSERT INTO NORVA.T_BLOCO (ID, TEXTO) VALUES (:ID, 'n' || :ID); END;", row);
  }
  EXPECT_EQ(One(*s, "SELECT COUNT(*) || ' ' || MAX(TEXTO) FROM NORVA.T_BLOCO"), "2 n2");
}

TEST_F(BlockTest, ReraisedErrorKeepsItsCodeAndUndoesTheBlock) {
  std::string text;
  // The handler runs its own call and then a bare RAISE, which passes on the error being handled.
  // ErrorCode reports it without its sign: -20010 comes back as 20010.
  EXPECT_EQ(ErrorCode(*s,
                      "BEGIN NORVA.PKG_RPL.ENABLE_REPLICATION_MODE; INSERT INTO NORVA.T_BLOCO VALUES (1, 'x'); "
                      "RAISE_APPLICATION_ERROR(-20010, 'Falha na gravação'); "
                      "EXCEPTION WHEN OTHERS THEN NORVA.PKG_RPL.DISABLE_REPLICATION_MODE; RAISE; END;",
                      {}, &text),
            20010);
  EXPECT_EQ(text, "ORA-20010: Falha na gravação");
  // The row inserted before the error is gone even though a handler ran, because the error left
  // the block in the end.
  EXPECT_EQ(One(*s, "SELECT COUNT(*) FROM NORVA.T_BLOCO"), "0");
}

TEST_F(BlockTest, CommitInsideABlockCommitsTheWholeTransaction) {
  s->StartTransaction();
  s->Execute("INSERT INTO NORVA.T_BLOCO VALUES (1, 'antes do bloco')");
  s->Execute("BEGIN INSERT INTO NORVA.T_BLOCO VALUES (2, 'no bloco'); COMMIT; END;");
  // The COMMIT in the block ends the work so far but leaves the session in a transaction. Row 3
  // therefore belongs to new work, and the Rollback below can take it away while rows 1 and 2
  // stay.
  EXPECT_TRUE(s->InTransaction());
  s->Execute("INSERT INTO NORVA.T_BLOCO VALUES (3, 'depois')");
  s->Rollback();
  EXPECT_EQ(One(*s, "SELECT COUNT(*) FROM NORVA.T_BLOCO"), "2");
}

TEST_F(BlockTest, FailedBlockInsideTransactionUndoesOnlyItself) {
  s->StartTransaction();
  s->Execute("INSERT INTO NORVA.T_BLOCO VALUES (1, 'fica')");
  // The failed block takes back row 2 only. Row 1 came before it in the same transaction and is
  // still there for Commit to keep.
  EXPECT_EQ(ErrorCode(*s, "BEGIN INSERT INTO NORVA.T_BLOCO VALUES (2, 'sai'); RAISE_APPLICATION_ERROR(-20000, 'x'); END;"), 20000);
  s->Commit();
  EXPECT_EQ(One(*s, "SELECT COUNT(*) FROM NORVA.T_BLOCO"), "1");
}

TEST_F(BlockTest, RollbackInsideABlock) {
  s->StartTransaction();
  s->Execute("INSERT INTO NORVA.T_BLOCO VALUES (1, 'desfeito')");
  // ROLLBACK reaches past the start of the block and undoes row 1, inserted outside it. Row 2
  // comes after it and is kept by the Commit that follows.
  s->Execute("BEGIN ROLLBACK; INSERT INTO NORVA.T_BLOCO VALUES (2, 'novo'); END;");
  s->Commit();
  EXPECT_EQ(One(*s, "SELECT ID FROM NORVA.T_BLOCO"), "2");
}

TEST_F(BlockTest, OtherLoopsAndUnknownNamesAreRefusedAndUndone) {
  struct Refused {
    const char* block;
    // 6550 is for blocks refused before they run, 6510 for a declared exception that nothing
    // handles. In the last case the first pass inserts row 1 and the second inserts row 2 and then
    // raises, so two passes have to be undone.
    int code;
  } cases[] = {
      {"DECLARE e EXCEPTION; BEGIN INSERT INTO NORVA.T_BLOCO VALUES (1, 'x'); RAISE e; END;", 6510},
      {"BEGIN LOOP NULL; END LOOP; END;", 6550},
      {"BEGIN FOR i IN 1..3 LOOP NULL; END LOOP; END;", 6550},
      {"BEGIN WHILE 1 = 1 LOOP NULL; END LOOP; END;", 6550},
      {"BEGIN EXIT; END;", 6550},
      {"BEGIN RAISE nao_declarada; END;", 6550},
      {"BEGIN FOR r IN (SELECT 1 N FROM DUAL) LOOP INSERT INTO NORVA.T_BLOCO VALUES (1, r.NADA); END LOOP; END;", 6550},
      {"BEGIN FOR r IN (SELECT 1 N FROM DUAL UNION ALL SELECT 2 FROM DUAL) LOOP INSERT INTO NORVA.T_BLOCO VALUES (r.N, 'x'); "
       "IF r.N = 2 THEN RAISE_APPLICATION_ERROR(-20005, 'parou'); END IF; END LOOP; END;",
       20005},
  };
  for (const auto& c : cases) {
    std::string text;
    EXPECT_EQ(ErrorCode(*s, c.block, {}, &text), c.code) << c.block;
    // The cases share one session, so this check also proves that the next case starts from an
    // empty table.
    EXPECT_EQ(One(*s, "SELECT COUNT(*) FROM NORVA.T_BLOCO"), "0") << c.block;
  }
  std::string text;
  ErrorCode(*s, "DECLARE e EXCEPTION; BEGIN RAISE e; END;", {}, &text);
  // The printed code is padded to five digits, while ErrorCode gives the plain number 6510.
  EXPECT_EQ(text, "ORA-06510: PL/SQL: unhandled user-defined exception");
}

TEST_F(BlockTest, ALoopReadsItsRowsIntoBinds) {
  s->Execute("INSERT INTO NORVA.T_BLOCO VALUES (1, 'um')");
  s->Execute("INSERT INTO NORVA.T_BLOCO VALUES (2, 'dois')");
  std::vector<Bind> b{{"TOTAL", Value::Null(), BindDirection::Out}, {"NOMES", Value::Null(), BindDirection::Out}};
  // The descending order makes the result depend on ORDER BY: 'dois' is appended before 'um', and
  // t is 2 + 1 = 3. :NOMES is both read and written on every pass.
  s->Execute("DECLARE t NUMBER := 0; BEGIN :NOMES := ''; FOR r IN (SELECT ID, TEXTO FROM NORVA.T_BLOCO ORDER BY ID DESC) LOOP "
             "t := t + r.ID; :NOMES := :NOMES || r.TEXTO || ';'; END LOOP; :TOTAL := t; END;",
             b);
  // Compared as rendered text, so the test does not fix which field of the value holds the sum.
  EXPECT_EQ(Render(b[0].value), "3");
  EXPECT_EQ(Render(b[1].value), "dois;um;");
}

TEST_F(BlockTest, SysdateAsAProcedureArgument) {
  // TRUNC drops the time of the test clock, which stands at 2024-03-15 10:30:45. Without it the
  // difference from 1 March would be 14 days and a fraction instead of 14.
  s->Execute("BEGIN NORVA.PKG_NORVA.SET_USUARIO(TO_CHAR(sysdate, 'YYYY')); NORVA.PKG_NORVA.SET_EMPRESA(TRUNC(sysdate) - TO_DATE('01/03/2024','DD/MM/YYYY')); END;");
  EXPECT_EQ(One(*s, "SELECT NORVA.PKG_NORVA.GET_EMPRESA FROM DUAL"), "14");
}

}  // namespace
}  // namespace oracle::test
