// The error dialog as the application's exception handler: the server's user text of a real
// database error, the clipboard text, and the accounting-inconsistency path.
#include <filesystem>

#include "Ambiente.h"
#include "shell/Shell.h"
#include "report/Spool.h"
#include "db/Field.h"
#include "db/Query.h"
#include "framework/U_Erro.h"
#include "framework/U_ProcessarContabilizacaoInconsistencia.h"

namespace {

// F_Erro is a global, so the fixture creates it for each test and installs it as the handler of
// exceptions that reach the application.
class Erro : public Ambiente {
 protected:
  void SetUp() override {
    Ambiente::SetUp();
    // Puts the session in company 1, the company of the inconsistency rows inserted by the tests.
    Executa("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(1); END;");
    F_Erro = TCustomForm::Create<TF_Erro>(Application);
    Application->OnException = [](TObject* s, Exception& e) { F_Erro->Translate(s, e); };
  }
  void TearDown() override {
    if (F_Erro) F_Erro->Free();
    // The global outlives the fixture, so it must not keep pointing at the freed form.
    F_Erro = nullptr;
    Ambiente::TearDown();
  }
  // Counts the rows left in the table, to show whether Translate cleared them.
  int Inconsistencias() {
    auto c = sessao->Execute("SELECT COUNT(*) FROM NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO");
    c->Next();
    return static_cast<int>(c->Get(0).integer);
  }
};

}  // namespace

TEST_F(Erro, UniqueKeyOfARealInsertShowsTheUserTextAndCopiesBothTexts) {
  Executa("CREATE TABLE NORVA.TESTE_ERRO (ID NUMBER(5) NOT NULL, CONSTRAINT PK_TESTE_ERRO PRIMARY KEY (ID))");
  Executa("INSERT INTO NORVA.TESTE_ERRO (ID) VALUES (1)");
  TQuery q(nullptr);
  q.SetDatabaseName("Data_Base");
  q.SQL().Add("INSERT INTO NORVA.TESTE_ERRO (ID) VALUES (:ID)");
  q.ParamByName("ID")->SetAsInteger(1);
  // Copying comes first, because the second click closes the dialog.
  Roteiro(R"(
    click F_Erro.Copiarinformaestcnicas1
    click F_Erro.SpeedButton1
  )");
  // Runs the insert as an event of the application, so its exception goes to OnException and from
  // there to Translate instead of leaving this call.
  Application->HandleEvent(nullptr, [&] { q.ExecSQL(); });

  const std::string tecnica = F_Erro->sMensagemTecnica;
  // Searching backwards from position 0 can only match at the start, so this requires the text to
  // begin with the code.
  EXPECT_EQ(tecnica.rfind("ORA-00001", 0), 0u) << tecnica;
  const std::string exibida = "Registro já cadastrado. A chave informada já existe (NORVA.PK_TESTE_ERRO).";
  EXPECT_EQ(F_Erro->Memo1->Lines()->Count(), 1);
  EXPECT_EQ(F_Erro->Memo1->Lines()->Strings(0), exibida);
  // The clipboard takes both texts, each under its title and ended by CR LF, with a blank line
  // between the two blocks.
  EXPECT_EQ(Clipboard()->AsText(), "****** Mensagem Exibida ******\r\n" + exibida + "\r\n" + "\r\n" +
                                       "****** Mensagem Técnica ******\r\n" + tecnica + "\r\n");
  EXPECT_FALSE(F_Erro->Showing());
}

TEST_F(Erro, EnterClosesTheDialog) {
  Roteiro("key F_Erro Enter");
  Exception e("Falha qualquer");
  F_Erro->Translate(nullptr, e);
  EXPECT_FALSE(F_Erro->Showing());
  // An error that didn't come from the server keeps its own text as the technical message.
  EXPECT_EQ(F_Erro->sMensagemTecnica, "Falha qualquer");
}

TEST_F(Erro, AccountingInconsistenciesAreListedInsteadOfAMessage) {
  Executa(
      "INSERT INTO NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO (CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, "
      "DESCRICAO_ERRO) VALUES (1, SYSDATE, 'NF-123', 'NFE', '123', 'Conta contábil não informada')");
  // Stays at -1 if the list never opens, which differs from an empty list.
  int linhas = -1;
  user->QueueAction(
      [&] {
        // The list's form exists only during its modal loop, and its pointer is null again after
        // Translate, so the rows have to be read here.
        linhas = F_ProcessarContabilizacaoInconsistencia->Q_Inconsistencia->RecordCount();
        EXPECT_EQ(F_ProcessarContabilizacaoInconsistencia->Q_Inconsistencia->FieldByName("DESCRICAO")->AsString(),
                  "Conta contábil não informada");
      },
      "read the list");
  Roteiro("click F_ProcessarContabilizacaoInconsistencia.B_Sair");
  // CTB_ONLINE in the text is what leads to the list; the next tests pass it alone, without the
  // ORA prefix, and take the same path.
  Exception e("ORA-20001: CTB_ONLINE inconsistências na contabilização");
  F_Erro->Translate(nullptr, e);
  EXPECT_EQ(linhas, 1);
  EXPECT_TRUE(user->Messages().empty()) << Mensagens();
  // The rows are removed once they have been shown, so a later error doesn't list them again.
  EXPECT_EQ(Inconsistencias(), 0);
  EXPECT_EQ(F_ProcessarContabilizacaoInconsistencia, nullptr);
}

TEST_F(Erro, AccountingErrorWithoutRowsShowsNothingAndClearsAllTheSame) {
  Exception e("CTB_ONLINE");
  // The table is empty here, so there is nothing to list; no steps are queued for the user,
  // because no window should open.
  F_Erro->Translate(nullptr, e);
  EXPECT_TRUE(user->Messages().empty()) << Mensagens();
  EXPECT_FALSE(user->Pending());
  EXPECT_EQ(Inconsistencias(), 0);
}

TEST_F(Erro, TheInconsistencyReportGoesStraightToThePrinter) {
  namespace fs = std::filesystem;
  // The process number keeps runs at the same time apart, and removing the folder first clears
  // what an earlier process with that number may have left.
  fs::path pasta = fs::temp_directory_path() / ("framework_erro_" + std::to_string(getpid()));
  fs::remove_all(pasta);
  report::Spool::SetFolder(pasta.string());
  shell::SetRecordFile((pasta / "shell.txt").string());
  Executa("INSERT INTO NORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Transportes Norva')");
  Executa(
      "INSERT INTO NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO (CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, "
      "DESCRICAO_ERRO) VALUES (1, SYSDATE, 'CT-9', 'CTE', '9', 'Centro de custo inexistente')");
  // Printing doesn't close the list, so B_Sair is still needed to end the modal loop.
  Roteiro(R"(
    click F_ProcessarContabilizacaoInconsistencia.B_Imprime
    click F_ProcessarContabilizacaoInconsistencia.B_Sair
  )");
  Exception e("CTB_ONLINE");
  F_Erro->Translate(nullptr, e);
  shell::SetRecordFile("");
  auto impressos = shell::ReadRecordFile((pasta / "shell.txt").string());
  // Exactly one file must have been handed to the shell; the assertion stops here otherwise, since
  // the next step reads the first entry.
  ASSERT_EQ(impressos.size(), 1u);
  std::string texto;
  {
    // The final dash sends the extracted text to the pipe. pclose is the deleter, so the pipe is
    // closed at the end of this block, before the folder is removed.
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(("pdftotext " + impressos[0].file + " -").c_str(), "r"), pclose);
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p.get())) > 0) texto.append(buf, n);
  }
  // The company was inserted as "Transportes Norva", but the report is expected to print it in
  // capitals.
  for (const char* t : {"Relação Inconsistências Contabilização", "Empresa:", "TRANSPORTES NORVA", "Período:",
                        "inexistente", "CT-9"})
    EXPECT_NE(texto.find(t), std::string::npos) << t << "\n" << texto;
  fs::remove_all(pasta);
}
