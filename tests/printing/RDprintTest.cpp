// The text-mode print component: its page grid, the page size and pitch of the PDF it prints, the
// fonts, accents, the settings it refuses, an empty job, and the preview it hands its pages to.
#include <array>

#include "rtl/Exception.h"
#include "Impressao.h"
#include "report/RDprint.h"
#include "shell/Shell.h"
#include "report/ppReport.h"

namespace {

class RDprint : public Impressao {
 protected:
  TRDprint rd{nullptr};
  void Forma(int linhas, int colunas, int lpp, int passo) {
    rd.TamanhoQteLinhas = linhas;
    rd.TamanhoQteColunas = colunas;
    rd.TamanhoQteLPP = lpp;
    rd.FonteTamanhoPadrao = passo;
  }
};

TEST_F(RDprint, TextsStandAtTheirLineAndColumnOfTheGridAndOutsideItAreDropped) {
  Forma(5, 20, 6, 17);
  rd.Abrir();
  rd.ImpF(1, 1, "ABC", comp17);
  rd.ImpF(2, 18, "XYZW", comp17);  // cut at the last column
  rd.ImpF(3, 5, "Inspeção", normal);
  rd.ImpF(6, 1, "fora", comp17);
  rd.ImpF(1, 21, "fora", comp17);
  rd.ImpF(4, 1, "0123456789", comp12);  // wider than the grid's cells: 17/12 of a cell each
  const std::vector<std::string> g = rd.Grade(1);
  ASSERT_EQ(g.size(), 5u);
  EXPECT_EQ(g[0], "ABC                 ");
  EXPECT_EQ(g[1], "                 XYZ");
  EXPECT_EQ(g[2], "    Inspecao        ");
  EXPECT_EQ(g[3], "01 23 45 678 9      ");
  EXPECT_EQ(g[4], std::string(20, ' '));
  rd.Novapagina();
  rd.ImpF(5, 1, "fim", comp17);
  EXPECT_EQ(rd.PaginaAtual(), 2);
  EXPECT_EQ(rd.Grade(2)[4], "fim                 ");
}

TEST_F(RDprint, PitchOfEachFontSet) {
  Forma(10, 10, 8, 20);
  rd.Abrir();
  EXPECT_EQ(rd.Passo(normal), 20);
  EXPECT_EQ(rd.Passo(negrito), 20);
  EXPECT_EQ(rd.Passo(expandido), 10);
  EXPECT_EQ(rd.Passo(comp12), 12);
  EXPECT_EQ(rd.Passo(comp17 | negrito), 17);
  EXPECT_EQ(rd.Passo(comp20), 20);
}

TEST_F(RDprint, SettingsOutOfRangeAreRefusedWhenTheJobOpens) {
  for (auto [linhas, colunas, lpp, passo] :
       std::vector<std::array<int, 4>>{{0, 10, 6, 17}, {10, 0, 6, 17}, {10, 10, 7, 17}, {10, 10, 6, 15}}) {
    Forma(linhas, colunas, lpp, passo);
    EXPECT_THROW(rd.Abrir(), Exception) << linhas << " " << colunas << " " << lpp << " " << passo;
    EXPECT_FALSE(rd.Aberto());
  }
  EXPECT_THROW(rd.ImpF(1, 1, "x", normal), Exception);
}

// 20 columns at 20 per inch (1 inch) and 8 lines at 8 per inch (1 inch), 10 mm around: 128.69 pt.
// Printed through the spooler as one PDF; the text read back at its pitch.
TEST_F(RDprint, PrintsOnePdfPageOfTheFormsSizeInAMonospaceFontAtItsPitch) {
  Forma(8, 20, 8, 20);
  rd.TitulodoRelatorio = "Guia";
  rd.Abrir();
  rd.ImpF(1, 1, "LINHA UM", normal);
  rd.ImpF(8, 11, "0123456789", comp20);
  rd.Fechar();
  const std::vector<std::string> impressoes = Impressoes();
  ASSERT_EQ(impressoes.size(), 1u);
  EXPECT_EQ(impressoes[0].substr(0, 10), "print Guia");
  const auto pedidos = shell::ReadRecordFile(registro);
  const std::string info = Saida("pdfinfo '" + pedidos[0].file + "'");
  EXPECT_NE(info.find("Page size:       128.693 x 128.693 pts"), std::string::npos) << info;
  EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
  // Column 11 of line 8 stands half an inch right of column 1: cut from there, the digits come first.
  const std::string ultima =
      Saida("pdftotext -layout -fixed 3.6 -r 72 -x 64 -y 92 -W 100 -H 7 '" + pedidos[0].file + "' -");
  EXPECT_EQ(ultima.substr(0, 10), "0123456789") << ultima;
  const std::string primeira =
      Saida("pdftotext -layout -fixed 3.6 -r 72 -x 28 -y 29 -W 100 -H 7 '" + pedidos[0].file + "' -");
  EXPECT_EQ(primeira.substr(0, 8), "LINHA UM") << primeira;
  const std::string fontes = Saida("pdffonts '" + pedidos[0].file + "'");
  EXPECT_NE(fontes.find("Mono"), std::string::npos) << fontes;
}

TEST_F(RDprint, AJobWithNothingWrittenPrintsNothing) {
  Forma(8, 20, 6, 17);
  rd.Abrir();
  rd.Fechar();
  EXPECT_TRUE(Impressoes().empty());
}

TEST_F(RDprint, WithThePreviewOnThePagesGoToThePreviewAndItsPrintSpoolsThem) {
  Forma(8, 20, 6, 17);
  rd.OpcoesPreview.Preview = true;
  int paginas = 0;
  rd.OnPreview = [&](TppReport* r) {
    r->Generate();
    paginas = r->AbsolutePageCount();
    EXPECT_EQ(r->Pages().pages[0].width, r->PrinterSetup.Page.Width());
    r->SendToPrinter(1);
  };
  rd.Abrir();
  rd.ImpF(1, 1, "A", comp17);
  rd.Novapagina();
  rd.ImpF(1, 1, "B", comp17);
  rd.Fechar();
  EXPECT_EQ(paginas, 2);
  EXPECT_EQ(Impressoes().size(), 1u);
}

// The preview's "Imprimir" prints on the printer and with the copies the job chose.
TEST_F(RDprint, ThePreviewsPrintGoesToThePrinterTheJobChose) {
  Forma(8, 20, 6, 17);
  rd.OpcoesPreview.Preview = true;
  rd.PrinterName = "Matricial";
  rd.Copias = 2;
  Roteiro("click QRStandardPreview.Imprimir\nclose QRStandardPreview\n");
  rd.Abrir();
  rd.ImpF(1, 1, "A", comp17);
  rd.Fechar();
  const std::vector<std::string> impressoes = Impressoes();
  ASSERT_EQ(impressoes.size(), 1u);
  EXPECT_NE(impressoes[0].find(" Matricial x2"), std::string::npos) << impressoes[0];
}

}  // namespace
