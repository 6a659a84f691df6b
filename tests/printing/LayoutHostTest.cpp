// The invoice-layout register through norva-host and the test build of the module: a person
// inserts a layout, designs its template, saves it, and norva-sql shows the template in its row.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/mdfe/HostRun.h"

#if defined(NORVA_HOST_PROGRAM) && defined(NORVA_MODULE_TESTE)

// One scripted session covers the register from start to finish. Its output is searched for traces
// of each stage, and the saved row is then read by a second program, so the template must have
// reached the database.
TEST(LayoutHost, ALayoutIsInsertedDesignedAndItsTemplateSavedInItsRow) {
  const auto dir = PastaTemporaria("norva-layout-host");
  setenv("NORVA_PRINTERS", "EPSON_LX300", 1);
  // The first click on B_AbrirArquivo comes while the description is still empty and brings the
  // error expected below; the second opens the designer. The answer Yes stands before the close
  // that raises its question. The grid is listed before and after, to show the two rows and then
  // the third.
  const std::string out = RodaGerenciador(dir, "layout",
                                          "grid F_LayoutNotaFiscal.cxGrid1\n"
                                          "click F_LayoutNotaFiscal.B_Novo\n"
                                          "click F_LayoutNotaFiscalDetalhe.B_AbrirArquivo\n"
                                          "type F_LayoutNotaFiscalDetalhe.DBEditDescricao nota balcao\n"
                                          "click F_LayoutNotaFiscalDetalhe.B_AbrirArquivo\n"
                                          "type RB_Designer.MemoModelo <norva-report pipeline=\"RBpp_NotaFiscal\"><page "
                                          "width=\"180\" height=\"180\"/><band kind=\"detail\" height=\"10\"/></norva-report>\n"
                                          "choose RB_Designer.ListaFontes RBpp_NotaFiscal\n"
                                          "choose RB_Designer.ListaCampos NOME_DESTINATARIO\n"
                                          "choose RB_Designer.ComboBanda Detalhe\n"
                                          "click RB_Designer.B_InserirCampo\n"
                                          "answer Yes\n"
                                          "close RB_Designer\n"
                                          "click F_LayoutNotaFiscalDetalhe.B_Grava\n"
                                          "grid F_LayoutNotaFiscal.cxGrid1\n"
                                          "close F_LayoutNotaFiscal\n");
  unsetenv("NORVA_PRINTERS");
  EXPECT_NE(out.find("1\tNOTA FORMULARIO 18X18\n2\tCOMPROBANTE DE RETENCION\n"), std::string::npos) << out;
  EXPECT_NE(out.find("MESSAGE error Erro: É necessário preencher o campo Descrição! Por favor, verifique!"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("MESSAGE confirmation Confirmação: Deseja salvar as alterações?"), std::string::npos) << out;
  // Typed as "nota balcao", the description comes back in capitals under the next id.
  EXPECT_NE(out.find("3\tNOTA BALCAO\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("norva-host:"), std::string::npos) << out;
  const std::string sql = RodaSql(
      dir, "SELECT UTL_RAW.CAST_TO_VARCHAR2(LAYOUT) MODELO FROM NORVA_FIS.LAYOUT_NOTA_FISCAL WHERE DESCRICAO = 'NOTA BALCAO';\n");
  // The typed template had no version attribute, so finding one shows that the designer wrote the
  // template out anew.
  EXPECT_NE(sql.find("<norva-report version=\"1\" pipeline=\"RBpp_NotaFiscal\">"), std::string::npos) << sql;
  // This element was never typed: it comes from choosing source, field and band and clicking
  // B_InserirCampo, and its name is DB plus the field name.
  EXPECT_NE(sql.find("<dbtext name=\"DBNOME_DESTINATARIO\" pipeline=\"RBpp_NotaFiscal\" field=\"NOME_DESTINATARIO\""),
            std::string::npos)
      << sql;
  // EXPECT checks do not end the test, so the folder is removed after a failed one too.
  std::filesystem::remove_all(dir);
}

#endif
