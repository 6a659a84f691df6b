/*
 * Builds a printable list from a grid by walking its columns from left to right. Each
 * CriaRelatorio first connects the grid's dataset through UsaDados, then calls AdicionaColuna,
 * which places a heading and a field at the same left edge and turns the page when the width runs
 * out. Columns are appended to what the bands already hold, so a form object serves one listing.
 * The page settings, bands and remaining labels come from the inherited report.
 */
#include "U_Listagem5.h"

#include "ui/DBGrids.h"
#include "db/Field.h"
#include "ui/cxGrid.h"

namespace {

// Added to the left edge of the four header items that ViraPaisagem moves when the page turns.
constexpr double DeslocamentoPaisagem = 328;

bool Numerico(TFieldType t) {
  return t == ftSmallint || t == ftInteger || t == ftWord || t == ftFloat || t == ftCurrency || t == ftBCD ||
         t == ftLargeint;
}

bool TextoOuData(TFieldType t) {
  return t == ftString || t == ftFixedChar || t == ftWideString || t == ftMemo || t == ftWideMemo ||
         t == ftDate || t == ftTime || t == ftDateTime;
}

// Alignment of a column by its field: numbers right; in the DevExpress views text and
// date-time columns right as well.
report::Alignment Alinhamento(TField* field, bool devExpress) {
  // A column without a dataset field has no type to judge by and stays left-aligned.
  if (!field) return report::Alignment::Left;
  TFieldType t = field->DataType();
  bool direita = Numerico(t) || (devExpress && TextoOuData(t));
  return direita ? report::Alignment::Right : report::Alignment::Left;
}

}  // namespace

TF_Listagem5::TF_Listagem5(TComponent* AOwner) : TF_Relatorio_Default5(AOwner) {
  SetName("F_Listagem5");
  ColumnHeaderBand1 = &QuickRep.AddBand(report::BandKind::ColumnHeader, 20);
  DetailBand1 = &QuickRep.AddBand(report::BandKind::Detail, 17);
  // The two inherited lines are switched off, and QRShape1 in QRBand4 is drawn instead.
  QRShape2->enabled = false;
  ShapeRodape->enabled = false;
  QRShape1 = &QRBand4->Add<report::Shape>();
  QRShape1->name = "QRShape1";
  QRShape1->width = 718;
  QRShape1->height = 1;
}

void TF_Listagem5::UsaDados(TDataSet* DataSet) {
  dados_ = std::make_unique<framework::DadosRelatorio>(DataSet);
  // The report holds a plain pointer while dados_ owns the object, so both have to be changed
  // together and dados_ must outlive the printing.
  QuickRep.data = dados_.get();
}

void TF_Listagem5::ViraPaisagem() {
  QuickRep.page.orientation = report::Orientation::Landscape;
  // The shift is relative, so a second run would move the items again. AdicionaColuna calls this
  // while the page is still portrait, which limits it to one run.
  for (report::Item* i : std::initializer_list<report::Item*>{QRLabel5, QRSysData1, QRLabel6, QRSysData2})
    i->left += DeslocamentoPaisagem;
  // Read after the orientation has changed, since the printable width depends on it.
  const double largura = QuickRep.page.PrintableWidth();
  QRShape1->width = largura;
  QRShape2->width = largura;
  ShapeRodape->width = largura;
  QRLabel1->width = largura - QRLabel1->left;
}

bool TF_Listagem5::AdicionaColuna(const std::string& Titulo, int Largura, const std::string& Campo,
                                  report::Alignment Alinhamento) {
  // The first column starts at 1 and later ones 10 after the right edge so far: widths of 100 and
  // 50 give lefts of 1 and 111.
  double left = ColumnHeaderBand1->ItemCount() == 0 ? 1 : ColumnHeaderBand1->RightmostEdge() + 10;
  auto& rotulo = ColumnHeaderBand1->Add<report::Label>();
  rotulo.caption = Titulo;
  rotulo.left = left;
  rotulo.top = 2;
  rotulo.width = Largura;
  rotulo.height = 16;
  rotulo.font.bold = true;
  rotulo.font.size = 8;
  rotulo.transparent = true;
  rotulo.alignment = Alinhamento;
  auto& campo = DetailBand1->Add<report::DataField>();
  campo.field = Campo;
  campo.left = left;
  campo.top = 1;
  campo.width = Largura;
  campo.height = 15;
  campo.font.size = 8;
  campo.alignment = Alinhamento;
  // The column is placed first and measured afterwards. Turning the page changes BandWidth, so the
  // test below measures the same column against the wider page.
  if (campo.Right() > QuickRep.BandWidth(*DetailBand1) && QuickRep.page.orientation == report::Orientation::Portrait)
    ViraPaisagem();
  if (campo.Right() > QuickRep.BandWidth(*DetailBand1)) {
    // Label and field go together, or a heading would stand without data. The next column is then
    // measured from the last one kept, so a narrower one may still fit. Both references are dead
    // after this.
    ColumnHeaderBand1->Remove(&rotulo);
    DetailBand1->Remove(&campo);
    return false;
  }
  return true;
}

void TF_Listagem5::CriaRelatorio(TDBGrid* Grid) {
  TDataSet* dados = Grid->DataSource() ? Grid->DataSource()->DataSet() : nullptr;
  // Called before the null test, so a grid without data does not leave the report on an earlier
  // dataset.
  UsaDados(dados);
  if (!dados) return;
  for (int i = 0; i < Grid->ColumnCount(); ++i) {
    TColumn* c = Grid->Columns(i);
    // The result is ignored: a column that does not fit is left out and the loop goes on.
    AdicionaColuna(c->TitleCaption(), c->Width(), c->FieldName(), Alinhamento(c->Field(), false));
  }
}

void TF_Listagem5::CriaRelatorio(TcxGridDBTableView* Grid) {
  TDataSet* dados = Grid->DataController()->DataSet();
  UsaDados(dados);
  if (!dados) return;
  for (int i = 0; i < Grid->ColumnCount(); ++i) {
    TcxGridDBColumn* c = Grid->Columns(i);
    const std::string campo = c->DataBinding()->FieldName();
    // FindField gives null for a name the dataset lacks, and Alinhamento answers that with left.
    AdicionaColuna(c->Caption(), c->Width(), campo, Alinhamento(dados->FindField(campo), true));
  }
}

void TF_Listagem5::CriaRelatorio(TcxGridDBBandedTableView* Grid) {
  TDataSet* dados = Grid->DataController()->DataSet();
  UsaDados(dados);
  if (!dados) return;
  for (int i = 0; i < Grid->ColumnCount(); ++i) {
    TcxGridDBColumn* c = Grid->Columns(i);
    // A hidden column takes up no width on the page.
    if (!c->Visible()) continue;
    const std::string campo = c->DataBinding()->FieldName();
    AdicionaColuna(c->Caption(), c->Width(), campo, Alinhamento(dados->FindField(campo), true));
  }
}
