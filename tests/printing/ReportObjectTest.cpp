// The report object: groups around runs of equal values, a band asking for a new page, sub-reports
// stretching their band, the devices (PDF file, printer with its printer, copies and page range,
// screen without a viewer), and page lists.
#include "ui/Dialogs.h"
#include "db/Field.h"
#include "Impressao.h"
#include "report/Items.h"
#include "shell/Shell.h"

namespace {

class ObjetoRelatorio : public Impressao {
 protected:
  // The texts of every page, page by page, in drawing order.
  static std::vector<std::vector<std::string>> Textos(const report::Document& doc) {
    std::vector<std::vector<std::string>> out;
    for (const report::PageContent& p : doc.pages) {
      out.emplace_back();
      for (const report::DrawOp& op : p.ops)
        if (auto* t = std::get_if<report::TextOp>(&op)) out.back().push_back(t->text);
    }
    return out;
  }
  static report::DataField& Campo(report::Band& band, const std::string& campo, double left = 0) {
    auto& f = band.Add<report::DataField>();
    f.field = campo;
    f.left = left;
    f.width = 200;
    f.height = 16;
    return f;
  }
  // Table TESTE_ITEM (GRUPO, ITEM) with these rows, and `relatorio` over it in that order: a group
  // on GRUPO whose header shows GRUPO, and a detail band that shows ITEM.
  TppGroup& RelatorioPorGrupo(const std::vector<std::pair<const char*, const char*>>& linhas) {
    Executa("CREATE TABLE NORVA.TESTE_ITEM (GRUPO VARCHAR2(5), ITEM VARCHAR2(10))");
    for (auto [g, i] : linhas)
      Executa("INSERT INTO NORVA.TESTE_ITEM VALUES (:G, :I)",
              {{"G", oracle::Value::FromText(g)}, {"I", oracle::Value::FromText(i)}});
    itens = std::make_unique<TQuery>(nullptr);
    itens->SetDatabaseName("Data_Base");
    itens->SQL().Add("SELECT * FROM NORVA.TESTE_ITEM ORDER BY GRUPO, ITEM");
    fonteItens = std::make_unique<TDataSource>(nullptr);
    fonteItens->SetDataSet(itens.get());
    dadosItens = std::make_unique<TppDBPipeline>(nullptr);
    dadosItens->SetDataSource(fonteItens.get());
    relatorio = std::make_unique<TppReport>(nullptr);
    relatorio->DataPipeline = dadosItens.get();
    TppGroup& g = relatorio->AddGroup("GRUPO", 16, 16);
    Campo(g.HeaderBand, "GRUPO");
    Campo(relatorio->AddBand(report::BandKind::Detail, 16), "ITEM");
    return g;
  }
  void TearDown() override {
    relatorio.reset();
    dadosItens.reset();
    fonteItens.reset();
    itens.reset();
    Impressao::TearDown();
  }
  std::unique_ptr<TQuery> itens;
  std::unique_ptr<TDataSource> fonteItens;
  std::unique_ptr<TppDBPipeline> dadosItens;
  std::unique_ptr<TppReport> relatorio;
};

}  // namespace

TEST_F(ObjetoRelatorio, GroupsPrintHeadersAndFootersAroundRunsOfEqualValues) {
  TppGroup& g = RelatorioPorGrupo({{"A", "a1"}, {"A", "a2"}, {"B", "b1"}});
  auto& fim = g.FooterBand.Add<report::Label>();
  fim.caption = "fim";
  fim.width = 50;
  fim.height = 16;
  std::vector<std::string> vistos;
  g.HeaderBand.BeforePrint = [&](report::Band&, bool&) { vistos.push_back(itens->FieldByName("ITEM")->AsString()); };
  EXPECT_EQ(Textos(relatorio->Generate()),
            (std::vector<std::vector<std::string>>{{"A", "a1", "a2", "fim", "B", "b1", "fim"}}));
  EXPECT_EQ(vistos, (std::vector<std::string>{"a1", "b1"})) << "a band's code reads the pipeline's current row";
  EXPECT_TRUE(itens->Active()) << "the pipeline opened its dataset";
}

// A group footer prints over the last record of its run, the last footer too (after the walk has
// passed the last record); the header of the next run and the details still see their own records.
TEST_F(ObjetoRelatorio, GroupFootersPrintTheLastRecordOfTheirRun) {
  TppGroup& g = RelatorioPorGrupo({{"A", "a1"}, {"A", "a2"}, {"B", "b1"}, {"C", "c1"}});
  Campo(g.FooterBand, "GRUPO");
  Campo(g.FooterBand, "ITEM", 200);
  EXPECT_EQ(Textos(relatorio->Generate()),
            (std::vector<std::vector<std::string>>{
                {"A", "a1", "a2", "A", "a2", "B", "b1", "B", "b1", "C", "c1", "C", "c1"}}));
}

// A band whose BeforePrint asks for a new page starts one, the page it leaves ending with its
// footer; a band that does not ask prints where the cursor is.
TEST_F(ObjetoRelatorio, ABandAsksForANewPageBeforeItPrints) {
  RelatorioPorGrupo({{"A", "a1"}});
  report::Band& rodape = relatorio->AddBand(report::BandKind::PageFooter, 16);
  auto& numero = rodape.Add<report::SysData>();
  numero.kind = report::SysDataKind::PageNumber;
  numero.width = 50;
  numero.height = 16;
  report::Band& resumo = relatorio->AddBand(report::BandKind::Summary, 16);
  auto& total = resumo.Add<report::Label>();
  total.caption = "total";
  total.width = 50;
  total.height = 16;
  for (bool nova : {true, false}) {
    SCOPED_TRACE(nova);
    resumo.BeforePrint = [nova](report::Band& b, bool&) { b.newPage = nova; };
    const auto esperado = nova ? std::vector<std::vector<std::string>>{{"A", "a1", "1"}, {"total", "2"}}
                               : std::vector<std::vector<std::string>>{{"A", "a1", "total", "1"}};
    EXPECT_EQ(Textos(relatorio->Generate()), esperado);
  }
}

TEST_F(ObjetoRelatorio, ASubReportPrintsItsRecordsUnderTheBandAndStretchesIt) {
  TQuery* t = TabelaT(2);
  TQuery itens(nullptr);
  itens.SetDatabaseName("Data_Base");
  itens.SQL().Add("SELECT NOME FROM T ORDER BY NOME");
  TDataSource fonteItens(nullptr);
  fonteItens.SetDataSet(&itens);
  TppDBPipeline dadosItens(nullptr);
  dadosItens.SetDataSource(&fonteItens);
  auto r = RelatorioPorCodigo(t);
  r->Groups(0).NewPage = false;
  report::Band& detalhe = *r->Band(report::BandKind::Detail);
  auto& sub = detalhe.Add<TppSubReport>();
  sub.top = 20;
  sub.Report.DataPipeline = &dadosItens;
  Campo(sub.Report.AddBand(report::BandKind::Detail, 16), "NOME", 40);
  r->AddBand(report::BandKind::Summary, 16).Add<report::Label>().caption = "total";
  const report::Document& doc = r->Generate();
  ASSERT_EQ(doc.PageCount(), 1);
  EXPECT_EQ(Textos(doc)[0], (std::vector<std::string>{"Relatório de T", "1", "Nome 2", "Nome 1", "Nome 2", "2",
                                                      "Nome 1", "Nome 1", "Nome 2", "total", "Página 1"}));
  // The second group header starts below the first detail's two sub-report rows.
  std::vector<double> ys;
  for (const report::DrawOp& op : doc.pages[0].ops)
    if (auto* x = std::get_if<report::TextOp>(&op)) ys.push_back(x->y);
  EXPECT_DOUBLE_EQ(ys[5] - ys[1], 24 + 20 + 16 + 16);
}

TEST_F(ObjetoRelatorio, DevicesPdfPrinterWithItsSettingsAndPageRange) {
  auto r = RelatorioPorCodigo(TabelaT(3));
  r->DeviceType = dtPDFFile;
  r->TextFileName = (pasta / "r.pdf").string();
  r->Print();
  const std::string texto = PdfTexto(r->TextFileName);
  EXPECT_NE(texto.find("Nome 3"), std::string::npos) << texto;
  EXPECT_NE(texto.find("Página 3"), std::string::npos) << texto;

  r->DeviceType = dtPrinter;
  r->PrinterSetup.PrinterName = "Epson LX-300";
  r->PrinterSetup.Copies = 2;
  r->PrinterSetup.PageRange = prPageList;
  r->PrinterSetup.PageList = "2-3";
  r->Print();
  EXPECT_EQ(Impressoes(), (std::vector<std::string>{"print Teste.pdf Epson LX-300 x2"}));
  const auto pedidos = shell::ReadRecordFile(registro);
  ASSERT_EQ(pedidos.size(), 1u);
  const std::string impresso = PdfTexto(pedidos[0].file);
  EXPECT_EQ(impresso.find("Nome 3"), std::string::npos) << "page 1 (CODIGO 1, Nome 3) left out";
  EXPECT_NE(impresso.find("Nome 1"), std::string::npos);

  // The print dialog cancelled: nothing printed.
  r->ShowPrintDialog = true;
  user->QueueAnswer(mrCancel);
  r->Print();
  EXPECT_NE(saida.str().find("DIALOG print"), std::string::npos) << saida.str();
  EXPECT_EQ(shell::ReadRecordFile(registro).size(), 1u);
}

TEST_F(ObjetoRelatorio, PageLists) {
  EXPECT_EQ(TppReport::PagesOfList("", 3), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(TppReport::PagesOfList("1,3", 3), (std::vector<int>{1, 3}));
  EXPECT_EQ(TppReport::PagesOfList("2-", 4), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(TppReport::PagesOfList("0-9", 2), (std::vector<int>{1, 2}));
  EXPECT_EQ(TppReport::PagesOfList("5", 2), (std::vector<int>{}));
}

TEST_F(ObjetoRelatorio, TheScreenWithoutABoundViewerShowsThePreviewWindow) {
  auto r = RelatorioPorCodigo(TabelaT(2));
  r->DeviceType = dtScreen;
  // The step fails the script when no such window shows.
  Roteiro("close QRStandardPreview\n");
  r->Print();
  EXPECT_FALSE(user->Pending());
  EXPECT_EQ(r->AbsolutePageCount(), 2);
  EXPECT_TRUE(shell::ReadRecordFile(registro).empty()) << "nothing printed";
}

namespace {

// A user who answers each print dialog with the next range of a list ("" all pages, "2-3" pages 2
// to 3), after noting the range the dialog opened with.
class UsuarioPaginas : public ui::ScriptedUser {
 public:
  UsuarioPaginas(std::ostream& out, std::vector<std::string> respostas)
      : ui::ScriptedUser(out), respostas_(std::move(respostas)) {}
  bool ExecuteDialog(TCommonDialog& dialog) override {
    auto* d = dynamic_cast<TPrintDialog*>(&dialog);
    if (!d || proxima_ >= respostas_.size()) return ui::ScriptedUser::ExecuteDialog(dialog);
    abertos.push_back(d->PrintRange() == prPageNums
                          ? std::to_string(d->FromPage()) + "-" + std::to_string(d->ToPage())
                          : "");
    const std::string& r = respostas_[proxima_++];
    if (r.empty()) {
      d->SetPrintRange(prAllPages);
    } else {
      d->SetPrintRange(prPageNums);
      d->SetFromPage(std::stoi(r.substr(0, r.find('-'))));
      d->SetToPage(std::stoi(r.substr(r.find('-') + 1)));
    }
    return true;
  }
  std::vector<std::string> abertos;

 private:
  std::vector<std::string> respostas_;
  size_t proxima_ = 0;
};

}  // namespace

// The print dialog opens on the report's pages and its answer is what that job prints: pages 2 to
// 3, then all pages (not the earlier answer's), then page 3; the report keeps its own pages 1 to 2,
// which a print without the dialog (the PDF file) still prints.
TEST_F(ObjetoRelatorio, ThePrintDialogsPagesAreThePagesOfItsJob) {
  user.reset();
  auto* pessoa = new UsuarioPaginas(saida, {"2-3", "", "3-3"});
  user.reset(pessoa);
  auto r = RelatorioPorCodigo(TabelaT(3));
  r->DeviceType = dtPrinter;
  r->ShowPrintDialog = true;
  r->PrinterSetup.PageRange = prPageList;
  r->PrinterSetup.PageList = "1-2";
  for (int vez = 0; vez < 3; ++vez) r->Print();
  r->DeviceType = dtPDFFile;
  r->TextFileName = (pasta / "depois.pdf").string();
  r->Print();
  std::vector<std::string> arquivos;
  for (const auto& p : shell::ReadRecordFile(registro)) arquivos.push_back(p.file);
  ASSERT_EQ(arquivos.size(), 3u);
  arquivos.push_back(r->TextFileName);
  std::vector<std::string> paginas;
  for (const auto& a : arquivos) paginas.push_back(Saida("pdfinfo '" + a + "' | grep '^Pages:' | tr -s ' '"));
  EXPECT_EQ(paginas, (std::vector<std::string>{"Pages: 2\n", "Pages: 3\n", "Pages: 1\n", "Pages: 2\n"}));
  EXPECT_EQ(pessoa->abertos, (std::vector<std::string>{"1-2", "1-2", "1-2"}));
  EXPECT_EQ(r->PrinterSetup.PageList, "1-2");
}

// A data field on the page header prints the pipeline's record at that page: on the first page the
// first record, also when an earlier run left the dataset at its end.
TEST_F(ObjetoRelatorio, PageHeaderFieldsPrintTheRecordOfTheirPage) {
  auto r = RelatorioPorCodigo(TabelaT(3));
  Campo(*r->Band(report::BandKind::PageHeader), "NOME", 320);
  for (int vez = 1; vez <= 2; ++vez) {
    const auto paginas = Textos(r->Generate());
    ASSERT_EQ(paginas.size(), 3u) << vez;
    // CODIGO 1 is "Nome 3": header, header field, group, detail, footer.
    EXPECT_EQ(paginas[0], (std::vector<std::string>{"Relatório de T", "Nome 3", "1", "Nome 3", "Página 1"})) << vez;
    EXPECT_EQ(paginas[1][1], "Nome 2") << vez;
    EXPECT_EQ(paginas[2][1], "Nome 1") << vez;
  }
}
