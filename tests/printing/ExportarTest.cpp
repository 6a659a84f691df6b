// Export: the dialog's empty-path refusal, "x" as PDF written as "x.pdf", the overwrite question,
// the spreadsheet typed by the fields (read back with openpyxl), one sheet per file, the real
// error shown, and the open-afterwards question reaching the shell.
#include <fstream>
#include <functional>

#include "printing/C_Print_Form5.h"
#include "Impressao.h"
#include "printing/U_RelatorioExportar.h"

namespace {

const std::string kChave = "35240112345678000199550010000012341000012345";

class Exportar : public Impressao {
 protected:
  void SetUp() override {
    Impressao::SetUp();
    Executa(
        "CREATE TABLE NORVA.TESTE_EXPORTA (CHAVE VARCHAR2(44), CODIGO VARCHAR2(8), CNPJ VARCHAR2(14), "
        "FRACAO VARCHAR2(5), VALOR NUMBER(10,2), EMISSAO DATE)");
    Executa(
        "INSERT INTO NORVA.TESTE_EXPORTA VALUES (:K, '00012345', '12345678000199', '1/2', 1234.5, "
        "TO_DATE('2024-01-15', 'YYYY-MM-DD'))",
        {{"K", oracle::Value::FromText(kChave)}});
    auto q = std::make_unique<TQuery>(nullptr);
    q->SetDatabaseName("Data_Base");
    q->SQL().Add("SELECT * FROM NORVA.TESTE_EXPORTA");
    q->Open();
    consultas.push_back(std::move(q));
    registros = consultas.back().get();
  }
  // The workbook as le_planilha.py prints it.
  static std::string Planilha(const std::filesystem::path& arquivo) {
    return Saida(std::string("/usr/bin/python3 ") + NORVA_LE_PLANILHA + " '" + arquivo.string() + "'");
  }
  TQuery* registros = nullptr;
};

}  // namespace

TEST_F(Exportar, TheDialogRefusesAnEmptyPathWritesPdfAndAsksBeforeOverwriting) {
  auto relatorio = RelatorioPorCodigo(TabelaT(2));
  const std::string x = (pasta / "x").string();
  auto* base = TCustomForm::Create<TF_Print_Form5>(Application);
  Roteiro("click F_RelatorioExportar.B_Localiza\n"
          "expect Não foi informado o caminho para salvar o arquivo. Por favor, verifique!\n"
          "choose F_RelatorioExportar.cxComboFormaExportar PDF\n"
          "type F_RelatorioExportar.caminho " + x + "\n"
          "click F_RelatorioExportar.B_Localiza\n"
          "expect Relatório exportado com sucesso\n"
          "answer No\n"
          "click F_RelatorioExportar.B_Localiza\n"
          "expect O Arquivo informado já existe.\n"
          "key F_RelatorioExportar Esc\n");
  base->exportar_relatorio(registros, relatorio.get(), 0);
  EXPECT_TRUE(std::filesystem::exists(x + ".pdf"));
  EXPECT_FALSE(std::filesystem::exists(x));
  EXPECT_EQ(relatorio->DeviceType, "PDFFile");
  // The No left the file and showed nothing more.
  EXPECT_EQ(user->Messages().size(), 3u) << Mensagens();
  EXPECT_NE(user->Messages().front().find("MESSAGE information"), std::string::npos) << Mensagens();
  base->Free();
}

TEST_F(Exportar, TheDialogsSpreadsheetKeepsTextAndOpensAfterwards) {
  auto relatorio = RelatorioPorCodigo(TabelaT(1));
  const auto arquivo = pasta / "notas.xlsx";
  auto* base = TCustomForm::Create<TF_Print_Form5>(Application);
  Roteiro("type F_RelatorioExportar.caminho " + arquivo.string() + "\n"
          "answer Yes\n"
          "click F_RelatorioExportar.B_Localiza\n"
          "expect Deseja visualizar a planilha?\n"
          "answer No\n"
          "click F_RelatorioExportar.B_Localiza\n"
          "close F_RelatorioExportar\n");
  base->exportar_relatorio(registros, relatorio.get(), 0);
  EXPECT_EQ(Planilha(arquivo),
            "sheet Relatório\n"
            "str:CHAVE\tstr:CODIGO\tstr:CNPJ\tstr:FRACAO\tstr:VALOR\tstr:EMISSAO\n"
            "str:" + kChave + "\tstr:00012345\tstr:12345678000199\tstr:1/2\tstr:1234,5\tdate:15/01/2024\n"
            "widths 13 13 13 13\n")
      << "one sheet, also after a second export to the same file";
  EXPECT_EQ(Impressoes(), (std::vector<std::string>{"open notas.xlsx"}));
  base->Free();
}

TEST_F(Exportar, ExcelExportTypesCellsByTheFieldAndWidensColumns) {
  auto* base = TCustomForm::Create<TF_Print_Form5>(Application);
  const auto arquivo = pasta / "excel.xlsx";
  base->exportar_excel(registros, arquivo.string(), 0);
  EXPECT_EQ(Mensagens(), "MESSAGE information Informação: Relatório exportado com sucesso\n");
  // Widths (libxlsxwriter stores 0.71 more): CHAVE widened by its 44-character value (+10), CNPJ by
  // its 14; CODIGO (8 characters, header 6) and FRACAO keep the default 8.43.
  EXPECT_EQ(Planilha(arquivo),
            "sheet Plan1\n"
            "str:CHAVE\tstr:CODIGO\tstr:CNPJ\tstr:FRACAO\tstr:VALOR\tstr:EMISSAO\n"
            "str:" + kChave + "\tstr:00012345\tstr:12345678000199\tstr:1/2\tnumber:1234.5\tdate:15/01/2024\n"
            "widths 54 9 24 9\n");
  Roteiro("answer No\n");
  base->exportar_excel(registros, arquivo.string(), 2);
  EXPECT_NE(Mensagens().find("Deseja sobrescrever o arquivo existente?"), std::string::npos);
  base->Free();
}

TEST_F(Exportar, ASpreadsheetThatCannotBeWrittenShowsTheRealError) {
  auto* base = TCustomForm::Create<TF_Print_Form5>(Application);
  base->exportar_excel2(registros, (pasta / "sem-pasta" / "a.xlsx").string());
  const std::string m = Mensagens();
  EXPECT_NE(m.find("Erro ao Gerar Arquivo!"), std::string::npos) << m;
  EXPECT_NE(m.find("sem-pasta/a.xlsx"), std::string::npos) << m;
  EXPECT_EQ(m.find("Office"), std::string::npos) << m;
  EXPECT_EQ(m.find("visualizar"), std::string::npos) << m;
  base->Free();
}

// A file that cannot be written is reported, never announced as exported: the spreadsheet export
// and the PDF export raise the writer's error (no success message), the dialog's spreadsheet
// shows its error box and does not offer to open the file.
TEST_F(Exportar, AnExportThatCannotWriteItsFileIsNeverReportedAsDone) {
  auto relatorio = RelatorioPorCodigo(TabelaT(1));
  auto* base = TCustomForm::Create<TF_Print_Form5>(Application);
  const std::string semPasta = (pasta / "sem-pasta").string();
  struct Caso {
    const char* nome;
    std::function<void()> exporta;
    bool levanta;
  };
  const Caso casos[] = {
      {"exportar_excel", [&] { base->exportar_excel(registros, semPasta + "/a.xlsx", 0); }, true},
      {"exportar_pdf", [&] { base->exportar_pdf(relatorio.get(), semPasta + "/a.pdf"); }, true},
      {"exportar_excel2", [&] { base->exportar_excel2(registros, semPasta + "/b.xlsx"); }, false},
  };
  for (const Caso& c : casos) {
    const size_t antes = user->Messages().size();
    bool levantou = false;
    try {
      c.exporta();
    } catch (const Exception&) {
      levantou = true;
    } catch (const std::exception&) {
      levantou = true;
    }
    EXPECT_EQ(levantou, c.levanta) << c.nome;
    std::string vistas;
    for (size_t i = antes; i < user->Messages().size(); ++i) vistas += user->Messages()[i] + "\n";
    EXPECT_EQ(vistas.find("sucesso"), std::string::npos) << c.nome << ": " << vistas;
    EXPECT_EQ(vistas.find("concluída"), std::string::npos) << c.nome << ": " << vistas;
  }
  EXPECT_FALSE(std::filesystem::exists(semPasta));
  EXPECT_TRUE(Impressoes().empty()) << "nothing opened";
  base->Free();
}

// An empty query: the Excel export writes its captions with the first row, so its sheet stays
// empty; the spreadsheet component's export writes the caption row alone.
TEST_F(Exportar, AnEmptyQueryGivesAnEmptySheetOrTheCaptionsAlone) {
  registros->Close();
  registros->SQL().Clear();
  registros->SQL().Add("SELECT CODIGO, VALOR FROM NORVA.TESTE_EXPORTA WHERE 1 = 0");
  registros->Open();
  auto* base = TCustomForm::Create<TF_Print_Form5>(Application);
  const auto excel = pasta / "vazio.xlsx";
  const auto componente = pasta / "vazio2.xlsx";
  base->exportar_excel(registros, excel.string(), 0);
  Roteiro("answer No\n");
  base->exportar_excel2(registros, componente.string());
  const auto semLarguras = [](std::string p) { return p.substr(0, p.find("widths")); };
  EXPECT_EQ(semLarguras(Planilha(excel)), "sheet Plan1\n");
  EXPECT_EQ(semLarguras(Planilha(componente)), "sheet Relatório\nstr:CODIGO\tstr:VALOR\n");
  base->Free();
}
