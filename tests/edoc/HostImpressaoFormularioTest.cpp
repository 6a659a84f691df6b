// norva-host, headless, with the test build of the module opening the manager on the load of the
// demo's trading branch, which prints its invoices on pre-printed forms: the printing panel in
// place of the Manager's, "Imprime" through the number dialog to the spool, "Integral" cancelling.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "shell/Shell.h"
#include "tests/mdfe/HostRun.h"

#if defined(NORVA_HOST_PROGRAM) && defined(NORVA_MODULE_TESTE)

namespace {

// Runs the host on scripted steps and checks the outcome in three places: the text the host
// prints, the shell requests it records, and the SITUACAO of the two invoices in the database.
// SetUp gives each test its own folder and steers the host through environment variables, so these
// must be in place before RodaGerenciador is called. Situacoes reads the database after the run
// and reduces it to one short string that the tests compare whole.
class HostImpressaoFormulario : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = PastaTemporaria("norva-edoc-formulario");
    registro = (dir / "shell.txt").string();
    setenv("NORVA_SHELL_RECORD", registro.c_str(), 1);
    setenv("NORVA_PRINTERS", "EPSON_LX300", 1);
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    // The old value is copied into a string because the setenv below may invalidate the pointer
    // that getenv returned.
    if (const char* t = std::getenv("TMPDIR")) tmpdir = t;
    setenv("TMPDIR", dir.c_str(), 1);
  }
  void TearDown() override {
    for (const char* v : {"NORVA_SHELL_RECORD", "NORVA_PRINTERS", "XDG_CONFIG_HOME"}) unsetenv(v);
    // An empty tmpdir stands for a TMPDIR that was not set, so the variable is removed rather than
    // set to an empty path.
    if (tmpdir.empty())
      unsetenv("TMPDIR");
    else
      setenv("TMPDIR", tmpdir.c_str(), 1);
    std::filesystem::remove_all(dir);
  }
  std::string Situacoes() {
    const std::string out = RodaSql(dir, "SELECT ID_NOTA_FISCAL || '=' || SITUACAO S FROM NORVA_NFE.NOTA_FISCAL "
                                         "WHERE ID_NOTA_FISCAL IN (84001, 84004) ORDER BY 1;\n");
    std::string r;
    for (const char* id : {"84001=", "84004="}) {
      const size_t p = out.find(id);
      // Seven characters are the five digits of the id, the equals sign and one letter of
      // SITUACAO, as in "84001=C". An id the query did not return becomes "84001=?", so the
      // comparison fails with a readable text.
      r += p == std::string::npos ? std::string(id) + "?" : out.substr(p, 7);
      r += ' ';
    }
    return r;
  }
  static bool Tem(const std::string& texto, const std::string& parte) { return texto.find(parte) != std::string::npos; }
  std::filesystem::path dir;
  std::string registro, tmpdir;
};

// Load 8401 holds invoices 1501 (84001) and 1504 (84004), both in typing and ticked as the grid opens.
TEST_F(HostImpressaoFormulario, TheTickedInvoicesArePrintedOnTheFormAndCancelledWhole) {
  // The number 1500 is refused and leaves the dialog open, which is why 1501 can be typed into the
  // same dialog. The answer Yes stands before the click that raises the question. The dumps before
  // and after the cancellation let the checks compare the two states of the panel.
  const std::string out =
      RodaGerenciador(dir, "romaneio:8401",
                      "click F_eDoc.btnImprimeNota\n"
                      "type F_eDocValidaNumeroNota.edNumero 1500\n"
                      "click F_eDocValidaNumeroNota.SpeedButton2\n"
                      "type F_eDocValidaNumeroNota.edNumero 1501\n"
                      "click F_eDocValidaNumeroNota.SpeedButton2\n"
                      "dump F_eDoc\n"
                      "answer Yes\n"
                      "click F_eDoc.BtnCancelaIntegral\n"
                      "type F_eDocCancelamento.MemoJustificativaCancelamento Nota impressa com o valor errado.\n"
                      "click F_eDocCancelamento.SpeedButton3\n"
                      "dump F_eDoc\n"
                      "close F_eDoc\n");
  EXPECT_FALSE(Tem(out, "norva-host:")) << out;
  for (const char* linha : {"    TPanel Pnl_Impressao \"\" visible enabled", "    TPanel Panel1 \"\" hidden"})
    EXPECT_TRUE(Tem(out, linha)) << linha << "\n" << out;
  // "Formulário" starts disabled and is enabled after an operation on the loads' tab
  const size_t desabilitado = out.find("      TSpeedButton BtnCancelaFormulario \"Formulário\" visible disabled");
  // The search for the enabled button starts where the disabled one was found, so the pair proves
  // the order of the two states and not just that both occur.
  EXPECT_NE(desabilitado, std::string::npos) << out;
  EXPECT_NE(out.find("      TSpeedButton BtnCancelaFormulario \"Formulário\" visible enabled", desabilitado), std::string::npos)
      << out;
  // the wrong number is refused and the dialog stays; the right one prints
  EXPECT_TRUE(Tem(out, "MESSAGE error Erro: O Número de Documento informado (1500) não corresponde com a Sequencia "
                       "correta de Numeração das Notas (1501). Por favor, verifique!"))
      << out;
  const auto jobs = shell::ReadRecordFile(registro);
  // The count is asserted, not just expected, because the lines below index both jobs.
  ASSERT_EQ(jobs.size(), 2u) << out;
  for (const auto& job : jobs) {
    EXPECT_EQ(job.verb, "print");
    EXPECT_EQ(job.media, "Custom.180x180mm");
  }
  // rfind with position 0 matches only at the start of the name, so whatever follows the invoice
  // number is left open.
  EXPECT_EQ(std::filesystem::path(jobs[0].file).filename().string().rfind("Nota_1501", 0), 0u) << jobs[0].file;
  EXPECT_EQ(std::filesystem::path(jobs[1].file).filename().string().rfind("Nota_1504", 0), 0u) << jobs[1].file;
  EXPECT_TRUE(Tem(out, "MESSAGE confirmation Confirmação: Deseja realmente Cancelar esta(s) Nota(s)?")) << out;
  EXPECT_EQ(Situacoes(), "84001=C 84004=C ") << out;
}

TEST_F(HostImpressaoFormulario, ACancelledNumberDialogPrintsNothing) {
  const std::string out = RodaGerenciador(dir, "romaneio:8401",
                                          "click F_eDoc.btnImprimeNota\n"
                                          "click F_eDocValidaNumeroNota.SpeedButton1\n"
                                          "close F_eDoc\n");
  EXPECT_FALSE(Tem(out, "norva-host:")) << out;
  EXPECT_TRUE(shell::ReadRecordFile(registro).empty()) << out;
  EXPECT_EQ(Situacoes(), "84001=D 84004=D ") << out;
}

}  // namespace

#endif
