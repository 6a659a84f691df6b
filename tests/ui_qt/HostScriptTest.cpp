// norva-host, headless, on a fresh demo database: the scripted user's steps of a person at the
// keyboard (select, keys over the selection, Space and Enter on the grid, dblclick), the error
// dialog printed as a box, and every text of the list in English under --language 3.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/mdfe/HostRun.h"

#ifdef NORVA_HOST_PROGRAM

namespace {

std::string RunHost(const std::string& script, const std::string& options = "") {
  static int runs = 0;
  const auto dir = PastaTemporaria("norva-ui-host-" + std::to_string(runs++));
  const std::string out = RodaHost(dir, script, options);
  std::filesystem::remove_all(dir);
  return out;
}

TEST(HostScript, APersonsStepsOnTheList) {
  const std::string out = RunHost(
      "type F_MDFe.edtMDFe 101\n"
      "select F_MDFe.edtMDFe 2 1\n"  // the last digit, typed over
      "key F_MDFe.edtMDFe 4\n"
      "key F_MDFe.edtMDFe Tab\n"
      "click F_MDFe.B_Localiza\n"
      "grid F_MDFe.grdMDFe\n"
      "select F_MDFe.edtMDFe all\n"
      "key F_MDFe.edtMDFe 0\n"
      "key F_MDFe.edtMDFe Tab\n"
      "click F_MDFe.B_Localiza\n"
      "click F_MDFe.DBTVDocumento\n"
      "click F_MDFe.DBTVDocumento\n"  // descending: 108 first
      "dblclick F_MDFe.grdMDFe 1\n"
      "dump F_MDFeDetalhe\n"
      "close F_MDFeDetalhe\n"
      "key F_MDFe.grdMDFe Space\n"
      "grid F_MDFe.grdMDFe\n"
      "close F_MDFe\n");
  EXPECT_NE(out.find("GRID F_MDFe.grdMDFe 1 row\n"), std::string::npos) << out;
  EXPECT_NE(out.find("[ ]\t4\t58\tMDF\t1\t104\t"), std::string::npos) << out;
  EXPECT_NE(out.find("TF_MDFeDetalhe F_MDFeDetalhe"), std::string::npos) << out;
  // Rows as shown, sorted by number downwards; the editor's return re-queries the list, whose
  // focused record is then its first (number 101, shown last), and Space ticks it.
  EXPECT_NE(out.find("GRID F_MDFe.grdMDFe 8 rows\n\tChave\tMod.\tEsp.\tSérie\tDocumento\tSituação\tModo\tEmissão\tEmitente\t"
                     "Valor Total\tPeso Total\n[ ]\t9\t58\tMDF\t1\t108\t"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("[x]\t1\t58\tMDF\t1\t101\t"), std::string::npos) << out;
  EXPECT_EQ(out.find("norva-host:"), std::string::npos) << out;
}

TEST(HostScript, TheErrorDialogPrintsAsABox) {
  const std::string out = RunHost(
      "answer Yes\n"
      "click F_MDFe.B_Exclui\n"
      "expect existem registros dependentes\n"
      "click F_Erro.SpeedButton1\n"
      "close F_MDFe\n");
  EXPECT_NE(out.find("MESSAGE error Mensagem: Registro não pode ser excluído: existem registros dependentes"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("norva-host:"), std::string::npos) << out;
}

}  // namespace

#endif
