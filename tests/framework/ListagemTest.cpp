// The listing report built from a grid: columns placed side by side, the turn to landscape,
// columns too wide left out, alignment by field type, and the company logo read once.
#include "db/Field.h"
#include "db/Query.h"
#include "report/Renderer.h"
#include "Telas.h"
#include "framework/U_Listagem5.h"
#include "ui/cxGrid.h"

namespace {

// Builds the listing report from grids over a three-row table and inspects the bands directly,
// mostly without rendering. SetUp opens the query and links it to a grid with no columns; each
// test adds its own with Colunas and passes the grid to CriaRelatorio, which fills the header and
// detail bands. The logo is loaded later, by Prepare, so the logo tests go one step further.
// Query, data source and grid have no owner, and TearDown deletes them from the grid back to the
// query.
class Listagem : public Ambiente {
 protected:
  void SetUp() override {
    Ambiente::SetUp();
    CriaTabelaPessoa(*this, *sessao, 3);
    q = ConsultaPessoa();
    q->Open();
    ds = new TDataSource(nullptr);
    ds->SetDataSet(q);
    grid = new TDBGrid(nullptr);
    grid->SetDataSource(ds);
  }
  void TearDown() override {
    delete grid;
    delete ds;
    delete q;
    Ambiente::TearDown();
  }
  // Gives the grid one column per (field, width).
  void Colunas(std::vector<std::pair<std::string, int>> colunas) {
    for (auto& [campo, largura] : colunas) {
      TColumn* c = grid->AddColumn();
      c->SetFieldName(campo);
      c->SetWidth(largura);
    }
  }
  std::vector<std::string> Titulos(TF_Listagem5& r) {
    std::vector<std::string> out;
    // Valid only while the header band holds nothing but labels, as the cast is unchecked.
    for (int i = 0; i < r.ColumnHeaderBand1->ItemCount(); ++i)
      out.push_back(static_cast<report::Label&>(r.ColumnHeaderBand1->Items(i)).caption);
    return out;
  }
  TQuery* q = nullptr;
  TDataSource* ds = nullptr;
  TDBGrid* grid = nullptr;
};

}  // namespace

TEST_F(Listagem, ColumnsThatFitStayPortraitWithTheFooterInPlace) {
  Colunas({{"ID", 60}, {"NOME", 200}, {"VALOR", 90}});
  TF_Listagem5 r(nullptr);
  // Read before CriaRelatorio, which shifts the footer when the page turns to landscape.
  const double emissao = r.QRLabel5->left;
  r.CriaRelatorio(grid);
  EXPECT_EQ(r.QuickRep.page.orientation, report::Orientation::Portrait);
  EXPECT_EQ(r.QRLabel5->left, emissao);
  EXPECT_EQ(Titulos(r), (std::vector<std::string>{"ID", "NOME", "VALOR"}));
  // Each label 10 units after the previous one, the first at 1; the fields under them.
  EXPECT_EQ(r.ColumnHeaderBand1->Items(0).left, 1);
  // The start of a column is the previous start plus its width plus 10: 1 + 60 + 10 = 71, then 71
  // + 200 + 10 = 281.
  EXPECT_EQ(r.ColumnHeaderBand1->Items(1).left, 71);
  EXPECT_EQ(r.ColumnHeaderBand1->Items(2).left, 281);
  EXPECT_EQ(r.DetailBand1->Items(2).left, 281);
  EXPECT_EQ(static_cast<report::DataField&>(r.DetailBand1->Items(2)).field, "VALOR");
  // The numeric columns ID and VALOR align right and the text column NOME left, in the header as
  // in the detail.
  EXPECT_EQ(static_cast<report::Label&>(r.ColumnHeaderBand1->Items(0)).alignment, report::Alignment::Right);
  EXPECT_EQ(static_cast<report::Label&>(r.ColumnHeaderBand1->Items(1)).alignment, report::Alignment::Left);
  EXPECT_EQ(static_cast<report::DataField&>(r.DetailBand1->Items(2)).alignment, report::Alignment::Right);
}

TEST_F(Listagem, TheFirstColumnNotFittingTurnsToLandscapeAndTooWideOnesAreLeftOut) {
  // VALOR, at 2000, is too wide even for the turned page, while the narrow NOME after it still has
  // to be placed.
  Colunas({{"ID", 300}, {"NOME", 300}, {"NASCIMENTO", 300}, {"VALOR", 2000}, {"NOME", 80}});
  TF_Listagem5 r(nullptr);
  const double emissao = r.QRLabel5->left, pagina = r.QRSysData2->left;
  r.CriaRelatorio(grid);
  EXPECT_EQ(r.QuickRep.page.orientation, report::Orientation::Landscape);
  // Both footer items move by the same 328 units, which keeps their distance from each other on
  // the wider page.
  EXPECT_EQ(r.QRLabel5->left, emissao + 328);
  EXPECT_EQ(r.QRSysData2->left, pagina + 328);
  EXPECT_EQ(Titulos(r), (std::vector<std::string>{"ID", "NOME", "NASCIMENTO", "NOME"}));
  // Three columns of 300 start at 1, 311 and 621, so the next start is 931. The skipped VALOR
  // takes no room, and the second NOME lands right there.
  EXPECT_EQ(r.ColumnHeaderBand1->Items(3).left, 931);
  EXPECT_EQ(r.DetailBand1->ItemCount(), 4);
}

TEST_F(Listagem, DevExpressViewsAlignTextRightAndBandedViewsSkipHiddenColumns) {
  TComponent dono(nullptr);  // owns the view and its columns, as a form does
  // Created with new because dono deletes what it owns; a view on the stack would be destroyed
  // twice.
  auto& view = *new TcxGridDBBandedTableView(&dono);
  view.DataController()->SetDataSource(ds);
  view.AddBand("Pessoa");
  for (const char* campo : {"ID", "NOME", "VALOR"}) {
    TcxGridDBColumn* c = view.CreateBandedColumn(0);
    c->DataBinding()->SetFieldName(campo);
    c->SetCaption(std::string("Col ") + campo);
    c->SetWidth(100);
  }
  // Hidden after it was created, so the view still has three columns and the report must drop this
  // one by its visibility.
  view.Columns(2)->SetVisible(false);
  TF_Listagem5 r(nullptr);
  r.CriaRelatorio(&view);
  EXPECT_EQ(Titulos(r), (std::vector<std::string>{"Col ID", "Col NOME"}));
  // NOME is text and would align left from a TDBGrid; from this kind of view it aligns right.
  EXPECT_EQ(static_cast<report::Label&>(r.ColumnHeaderBand1->Items(1)).alignment, report::Alignment::Right);
}

TEST_F(Listagem, AGridWithoutDataAddsNothing) {
  // Has neither a data source nor columns, and CriaRelatorio must return without adding a label.
  TDBGrid vazio(nullptr);
  TF_Listagem5 r(nullptr);
  r.CriaRelatorio(&vazio);
  EXPECT_EQ(r.ColumnHeaderBand1->ItemCount(), 0);
}

TEST_F(Listagem, TheCompanyLogoIsReadOnceForTheReport) {
  report::Report tiny;
  tiny.AddBand(report::BandKind::PageHeader, 10);
  // A small page rendered in memory supplies a real PNG, so the test needs no image file.
  std::string png = report::RenderPagePng(tiny.Prepare(), 0, 0.05);
  std::vector<oracle::Bind> b{{"LOGO", oracle::Value::FromBlob(png)}};
  sessao->Execute("INSERT INTO NORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, LOGOTIPO) VALUES (1, 'Norva', :LOGO)", b);
  // Makes the company inserted above the current one, so that its logo is the one the report looks
  // up.
  Executa("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(1); END;");
  Colunas({{"ID", 60}});
  TF_Listagem5 r(nullptr);
  r.CriaRelatorio(grid);
  report::Document primeira = r.QuickRep.Prepare();
  // Stops the test if no logo came, since the next line follows Data().
  ASSERT_FALSE(r.QRImage1->Empty());
  EXPECT_EQ(r.QRImage1->Data()->Png(), png);
  // With the column emptied, a second read would leave the image empty; it keeps its content, so
  // the second Prepare used the logo already loaded.
  Executa("UPDATE NORVA_FIS.EMPRESA SET LOGOTIPO = NULL");
  r.QuickRep.Prepare();
  EXPECT_FALSE(r.QRImage1->Empty());
  int imagens = 0;
  // holds_alternative adds 1 for each image operation, so the sum counts the images drawn on the
  // first page.
  for (const report::DrawOp& op : primeira.pages[0].ops) imagens += std::holds_alternative<report::ImageOp>(op);
  EXPECT_EQ(imagens, 1);
}

TEST_F(Listagem, WithoutALogoTheImageStaysEmpty) {
  Colunas({{"ID", 60}});
  TF_Listagem5 r(nullptr);
  r.CriaRelatorio(grid);
  r.QuickRep.Prepare();
  EXPECT_TRUE(r.QRImage1->Empty());
  // The tag is 1 even though no logo was found, so it cannot be taken as a sign that an image is
  // present.
  EXPECT_EQ(r.QRImage1->tag, 1);
}
