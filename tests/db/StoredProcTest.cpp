// Stored procedures with in, out and in-out parameters.
#include "oracle/Routines.h"
#include "DbFixture.h"

namespace {

using StoredProcTest = DbTest;

// Compares the text alone: the objects get no database name and nothing is executed. A ptResult
// parameter moves in front of the call as ":RESULT := " and drops out of the argument list, and a
// routine without parameters is called without parentheses.
TEST_F(StoredProcTest, CallTextListsTheParametersInOrder) {
  TStoredProc sp(nullptr);
  sp.SetStoredProcName("NORVA_FIS.PKG_CTE.DESCRICAO_SITUACAO_TELAS");
  sp.Params().CreateParam(ftString, "SITUACAO", ptInputOutput);
  sp.Params().CreateParam(ftString, "COR_LABEL", ptInputOutput);
  EXPECT_EQ(sp.CallText(), "BEGIN NORVA_FIS.PKG_CTE.DESCRICAO_SITUACAO_TELAS(:SITUACAO, :COR_LABEL); END;");
  TStoredProc f(nullptr);
  f.SetStoredProcName("NORVA.F");
  f.Params().CreateParam(ftFloat, "RESULT", ptResult);
  f.Params().CreateParam(ftFloat, "X", ptInput);
  EXPECT_EQ(f.CallText(), "BEGIN :RESULT := NORVA.F(:X); END;");
  TStoredProc none(nullptr);
  none.SetStoredProcName("NORVA.SET_NLS_PARAMETERS");
  EXPECT_EQ(none.CallText(), "BEGIN NORVA.SET_NLS_PARAMETERS; END;");
}

// A server procedure of the test: DOBRA(X in out number, TEXTO in out varchar2, ORIGEM out varchar2).
void RegisterTestProcedure() {
  oracle::Routine r;
  r.name = "NORVA.DB_TESTE_DOBRA";
  r.function = false;
  // Equal minimum and maximum fix the call at three arguments, which the body relies on when it
  // indexes args[0] to args[2].
  r.minArgs = r.maxArgs = 3;
  // Zero-based positions of the arguments the body writes: X, TEXTO and ORIGEM.
  r.outArgs = {0, 1, 2};
  r.body = [](oracle::RoutineCall& call) {
    call.args[0] = oracle::Value::FromNumber(call.Number(0) * 2);
    call.args[1] = oracle::Value::FromText(call.Text(1) + call.Text(1));
    call.args[2] = oracle::Value::FromText("servidor");
    return oracle::Value::Null();
  };
  oracle::Routines::Instance().Add(r);
}

TEST_F(StoredProcTest, InOutAndOutParametersComeBackChanged) {
  // The routine must be registered before ExecProc asks for it by name.
  RegisterTestProcedure();
  TStoredProc* sp = new TStoredProc(owner_.get());
  sp->SetDatabaseName("Data_Base");
  sp->SetStoredProcName("NORVA.DB_TESTE_DOBRA");
  sp->Params().CreateParam(ftFloat, "X", ptInputOutput)->SetAsFloat(2.5);
  sp->Params().CreateParam(ftString, "TEXTO", ptInputOutput)->SetAsString("ab");
  sp->Params().CreateParam(ftString, "ORIGEM", ptOutput);
  sp->ExecProc();
  EXPECT_DOUBLE_EQ(sp->ParamByName("X")->AsFloat(), 5.0);
  EXPECT_EQ(sp->ParamByName("TEXTO")->AsString(), "abab");
  EXPECT_EQ(sp->ParamByName("ORIGEM")->AsString(), "servidor");
  // No value is set again, so the second call starts from what the first one left in X: 2.5 became
  // 5.0, and 5.0 becomes 10.0.
  sp->ExecProc();
  EXPECT_DOUBLE_EQ(sp->ParamByName("X")->AsFloat(), 10.0);
}

TEST_F(StoredProcTest, SituationCaptionOfTheScreens) {
  if (!oracle::Routines::Instance().Find("NORVA_FIS.PKG_CTE.DESCRICAO_SITUACAO_TELAS"))
    GTEST_SKIP() << "the server package is not installed";
  TStoredProc* sp = new TStoredProc(owner_.get());
  sp->SetDatabaseName("Data_Base");
  sp->SetStoredProcName("NORVA_FIS.PKG_CTE.DESCRICAO_SITUACAO_TELAS");
  sp->Params().CreateParam(ftString, "SITUACAO", ptInputOutput);
  sp->Params().CreateParam(ftString, "COR_LABEL", ptInputOutput);
  sp->ParamByName("SITUACAO")->SetAsString("D");
  sp->ExecProc();
  // SITUACAO goes in as the code "D" and must come back as some other text that is not empty; the
  // exact caption is left open.
  EXPECT_NE(sp->ParamByName("SITUACAO")->AsString(), "D");
  EXPECT_FALSE(sp->ParamByName("SITUACAO")->AsString().empty());
  EXPECT_FALSE(sp->ParamByName("COR_LABEL")->AsString().empty());
}

TEST_F(StoredProcTest, ServerErrorsReachTheCaller) {
  TStoredProc* sp = new TStoredProc(owner_.get());
  sp->SetDatabaseName("Data_Base");
  sp->SetStoredProcName("NORVA.PROCEDIMENTO_QUE_NAO_EXISTE");
  // The same unknown name is tried both ways, and the two calls are held to different exception
  // types.
  EXPECT_THROW(sp->ExecProc(), EDBEngineError);
  EXPECT_THROW(sp->Open(), EDatabaseError);
}

}  // namespace
