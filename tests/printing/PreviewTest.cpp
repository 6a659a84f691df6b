// The preview window on a three-page report: paging buttons and the go-to-page box, the zoom list,
// the keyboard table, the status line, Esc and Ctrl+P (the print recorded by the shell).
#include <sstream>

#include "Impressao.h"
#include "shell/Shell.h"
#include "printing/U_Preview.h"

namespace {

// The preview with a trace of what the viewer shows after each page change, zoom and key.
class TF_PreviewTeste : public TF_Preview {
 public:
  using TF_Preview::TF_Preview;
  void ppViewer1PageChange(TObject* Sender) override {
    TF_Preview::ppViewer1PageChange(Sender);
    paginas.push_back(ppViewer1->AbsolutePageNo());
  }
  void AdrockComboBox1Change(TObject* Sender) override {
    TF_Preview::AdrockComboBox1Change(Sender);
    zooms.push_back(AdrockComboBox1->Text() + "=" + std::to_string(ppViewer1->ZoomSetting()) + "/" +
                    std::to_string(ppViewer1->ZoomPercentage()));
  }
  void NumEdit1KeyDown(TObject* Sender, TKey& Key, TShiftState Shift) override {
    TF_Preview::NumEdit1KeyDown(Sender, Key, Shift);
    TViewerScrollBar* v = ppViewer1->ScrollBox()->VertScrollBar();
    const int fundo = v->Range() - ppViewer1->ScrollBox()->ClientHeight();
    const int pos = v->Position();
    teclas.push_back(std::to_string(ppViewer1->AbsolutePageNo()) + ":" +
                     (pos == 0 ? "topo" : pos == fundo ? "fundo" : "fundo-" + std::to_string(fundo - pos)));
  }
  void Zoom1Click(TObject* Sender) override {
    TF_Preview::Zoom1Click(Sender);
    focos.push_back(ActiveControl()->Name());
  }
  void Irparapgina1Click(TObject* Sender) override {
    TF_Preview::Irparapgina1Click(Sender);
    focos.push_back(ActiveControl()->Name());
  }
  std::vector<int> paginas;
  std::vector<std::string> focos;
  std::vector<std::string> zooms;
  std::vector<std::string> teclas;
};

class Preview : public Impressao {};

}  // namespace

TEST_F(Preview, PagingZoomKeysStatusEscAndCtrlPOnAThreePageReport) {
  auto relatorio = RelatorioPorCodigo(TabelaT(3));
  int geracoes = 0;
  relatorio->BeforePrint = [&](TObject*) { ++geracoes; };
  auto* f = TCustomForm::Create<TF_PreviewTeste>(Application);
  EXPECT_EQ(f->Caption(), "Visualização");
  EXPECT_EQ(f->ppViewer1->ClassName(), "TppViewer");
  Roteiro(R"(
    click F_Preview.SpeedButton5
    click F_Preview.SpeedButton6
    click F_Preview.SpeedButton4
    click F_Preview.SpeedButton3
    type F_Preview.NumEdit1 3
    key F_Preview.NumEdit1 Ctrl+Home
    key F_Preview.NumEdit1 Ctrl+End
    key F_Preview.NumEdit1 Home
    key F_Preview.NumEdit1 End
    key F_Preview.NumEdit1 PgDn
    key F_Preview.NumEdit1 Ctrl+Shift+End
    key F_Preview.NumEdit1 Ctrl+Home
    key F_Preview.NumEdit1 Home
    key F_Preview.NumEdit1 PgUp
    key F_Preview.NumEdit1 Down
    key F_Preview.NumEdit1 Up
    key F_Preview.NumEdit1 PgUp
    choose F_Preview.AdrockComboBox1 Página Inteira
    choose F_Preview.AdrockComboBox1 Tamanho Normal
    choose F_Preview.AdrockComboBox1 100%
    choose F_Preview.AdrockComboBox1 50%
    choose F_Preview.AdrockComboBox1 Largura da Página
    key F_Preview Ctrl+Z
    key F_Preview Ctrl+G
    key F_Preview Ctrl+P
    key F_Preview Esc
  )");
  f->Execute(relatorio.get());
  EXPECT_FALSE(f->Visible());
  EXPECT_EQ(geracoes, 1) << "generated once, when the page edit first took the focus";
  ASSERT_EQ(relatorio->AbsolutePageCount(), 3);
  // Opened on page 1, then next, last, prior, first, the typed page 3, Ctrl+Home, Ctrl+End, Ctrl+Home.
  EXPECT_EQ(f->paginas, (std::vector<int>{1, 2, 3, 2, 1, 3, 1, 3, 1}));
  EXPECT_EQ(f->teclas, (std::vector<std::string>{
                           "1:topo",     // Ctrl+Home: the first page
                           "3:topo",     // Ctrl+End: the last page
                           "3:topo",     // Home: the top of the page
                           "3:fundo",    // End: its bottom
                           "3:topo",     // PgDn at the bottom of the last page: next (it stays), then the top
                           "3:fundo",    // Ctrl+Shift+End only scrolls
                           "1:fundo",    // Ctrl+Home keeps the scroll position
                           "1:topo",     // Home
                           "1:fundo",    // PgUp at the top of the first page: it stays, at its bottom
                           "1:fundo",    // Down at the bottom goes no further
                           "1:fundo-8",  // Up: one increment
                           "1:fundo-88", // PgUp away from the top: ten increments
                       }));
  ASSERT_EQ(f->zooms.size(), 5u);
  EXPECT_EQ(f->zooms[1], "Tamanho Normal=2/100");
  EXPECT_EQ(f->zooms[2], "100%=2/100");
  EXPECT_EQ(f->zooms[3], "50%=2/50");
  EXPECT_EQ(f->zooms[4].substr(0, f->zooms[4].find('/')), "Largura da Página=1");
  EXPECT_EQ(f->zooms[0].substr(0, f->zooms[0].find('/')), "Página Inteira=0");
  EXPECT_EQ(f->focos, (std::vector<std::string>{"AdrockComboBox1", "NumEdit1"}));
  EXPECT_EQ(f->L_Status->Caption(), "Página 1 de 3");
  EXPECT_EQ(f->NumEdit1->Value(), 1);
  EXPECT_EQ(Impressoes(), (std::vector<std::string>{"print Teste.pdf"}));
  f->Free();
}

TEST_F(Preview, EachWindowGeneratesTheReportAfreshAndPrintsTheCurrentPageWhenAskedTo) {
  auto relatorio = RelatorioPorCodigo(TabelaT(3));
  relatorio->DeviceType = dtScreen;
  relatorio->PrinterSetup.PageRange = prCurrentPage;
  int geracoes = 0;
  relatorio->BeforePrint = [&](TObject*) { ++geracoes; };
  for (int vez = 1; vez <= 2; ++vez) {
    F_Preview = TCustomForm::Create<TF_PreviewTeste>(Application);
    auto* f = static_cast<TF_PreviewTeste*>(F_Preview);
    Roteiro(R"(
      click F_Preview.SpeedButton5
      click F_Preview.Imprime1
      close F_Preview
    )");
    f->Execute(relatorio.get());
    EXPECT_EQ(geracoes, vez);
    // Opened on the first page at page width: the page fills the viewer less its dead space.
    EXPECT_EQ(f->paginas.front(), 1);
    EXPECT_EQ(f->AdrockComboBox1->ItemIndex(), 0);
    EXPECT_EQ(f->ppViewer1->ZoomSetting(), zsPageWidth);
    EXPECT_EQ(f->ppViewer1->ZoomPercentage(),
              static_cast<int>((f->ppViewer1->Width() - 60) * 100 / relatorio->Pages().pages[0].width));
    F_Preview->Release();
    Application->ProcessMessages();
  }
  const auto pedidos = shell::ReadRecordFile(registro);
  ASSERT_EQ(pedidos.size(), 2u);
  for (const auto& p : pedidos) {
    const std::string saidaPdf = PdfTexto(p.file);
    EXPECT_NE(saidaPdf.find("Página 2"), std::string::npos) << saidaPdf;
    EXPECT_EQ(saidaPdf.find("Página 1"), std::string::npos) << "only the page shown";
  }
}

// Printing from the preview keeps the report's own print settings: a report that shows its print
// dialog asks first; cancelled, nothing prints; confirmed, the job goes to the spooler.
TEST_F(Preview, PrintingFromThePreviewShowsTheReportsPrintDialog) {
  auto relatorio = RelatorioPorCodigo(TabelaT(2));
  relatorio->ShowPrintDialog = true;
  F_Preview = TCustomForm::Create<TF_Preview>(Application);
  Roteiro(R"(
    click F_Preview.B_Imprime
    answer Cancel
    click F_Preview.B_Imprime
    answer OK
    close F_Preview
  )");
  F_Preview->Execute(relatorio.get());
  EXPECT_EQ(Impressoes(), (std::vector<std::string>{"print Teste.pdf"}));
  const std::string vistos = saida.str();
  size_t dialogos = 0;
  for (size_t p = vistos.find("DIALOG print"); p != std::string::npos; p = vistos.find("DIALOG print", p + 1)) ++dialogos;
  EXPECT_EQ(dialogos, 2u) << vistos;
  F_Preview->Release();
  Application->ProcessMessages();
}
