/*
 * Shows the accounting inconsistencies in a grid and prints the same query as a report. The
 * constructor lays out both by hand: query, data source and view for the screen, then bands with
 * labels and fields for the paper. FormCreate looks up the company and period texts and opens the
 * query; B_ImprimeClick connects the query to the report, whose BeforePrint copies those texts
 * into the header.
 */
#include "U_ProcessarContabilizacaoInconsistencia.h"
#include "C_Consultas.h"

#include "C_Componentes.h"
#include "report/Spool.h"
#include "host/U_RotinasGlobais.h"

using framework::Cria;

TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia = nullptr;

namespace {

// Returns the label so that the caller can adjust it, as the title does with its font size, or
// keep its address to fill in the caption later.
report::Label& Texto(report::Band& band, const std::string& texto, double left, double top, double width,
                     bool negrito = false) {
  auto& l = band.Add<report::Label>();
  l.caption = texto;
  l.left = left;
  l.top = top;
  l.width = width;
  l.height = 16;
  l.font.size = 8;
  l.font.bold = negrito;
  return l;
}

// Places a field at the top of a band; memo turns on word wrap, which needs a height with room for
// several lines.
void Campo(report::Band& band, const std::string& campo, double left, double width, double height = 15,
           bool memo = false) {
  auto& f = band.Add<report::DataField>();
  f.field = campo;
  f.left = left;
  f.top = 1;
  f.width = width;
  f.height = height;
  f.font.size = 8;
  f.wordWrap = memo;
}

}  // namespace

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(TComponent* AOwner)
    : TF_Single_Form5(AOwner), dados_(nullptr) {
  SetName("F_ProcessarContabilizacaoInconsistencia");
  SetCaption("Inconsistências Contábeis");
  Q_Inconsistencia = framework::CriaConsulta(this, "Q_Inconsistencia");
  // DESCRICAO is the first 250 characters of DESCRICAO_ERRO for the grid's single line; the report
  // prints the full column instead.
  Q_Inconsistencia->SQL().Add("SELECT I.*, SUBSTR(I.DESCRICAO_ERRO, 1, 250) DESCRICAO");
  Q_Inconsistencia->SQL().Add("  FROM NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO I");
  Q_Inconsistencia->SQL().Add(" ORDER BY I.DATA, I.ESPECIE");
  DS_Inconsistencia = Cria<TDataSource>(this, "DS_Inconsistencia");
  DS_Inconsistencia->SetDataSet(Q_Inconsistencia);

  cxGrid1 = Cria<TcxGrid>(this, "cxGrid1", this);
  cxGrid1->SetAlign(alClient);
  cxGrid1DBTableView1 = Cria<TcxGridDBTableView>(this, "cxGrid1DBTableView1");
  cxGrid1DBTableView1->DataController()->SetDataSource(DS_Inconsistencia);
  cxGrid1Level1 = cxGrid1->AddLevel();
  cxGrid1Level1->SetName("cxGrid1Level1");
  cxGrid1Level1->SetGridView(cxGrid1DBTableView1);
  // Pairs of caption and field name in screen order; the field name also ends the column's
  // component name, as in cxGrid1DBTableView1DATA.
  const char* colunas[][2] = {{"Empresa", "CODIGO_EMPRESA"}, {"Data", "DATA"},           {"Chave", "CHAVE"},
                              {"Espécie", "ESPECIE"},        {"Documento", "DOCUMENTO"}, {"Descrição", "DESCRICAO"}};
  TcxGridDBColumn* empresa = nullptr;
  for (auto& c : colunas) {
    TcxGridDBColumn* col = cxGrid1DBTableView1->CreateColumn();
    col->SetName(std::string("cxGrid1DBTableView1") + c[1]);
    col->SetCaption(c[0]);
    col->DataBinding()->SetFieldName(c[1]);
    // Remembers the first column, which carries the row count in the footer.
    if (!empresa) empresa = col;
  }
  cxGrid1DBTableView1->DataController()->Summary()->AddFooterSummaryItem(skCount, empresa, "Total:,0");

  B_Imprime = framework::CriaBotao(this, ToolBar1, "B_Imprime", "&Imprime", "Imprimir o relatório");
  B_Imprime->OnClick = [this](TObject* s) { B_ImprimeClick(s); };

  Relatorio.page.orientation = report::Orientation::Portrait;
  report::Band& cabecalho = Relatorio.AddBand(report::BandKind::PageHeader, 80);
  Texto(cabecalho, "Relação Inconsistências Contabilização", 0, 0, 718, true).font.size = 12;
  Texto(cabecalho, "Empresa:", 0, 24, 60, true);
  // Created empty and kept by address, because the company is not known until FormCreate; the
  // period label is handled alike.
  pplbEmpresa = &Texto(cabecalho, "", 62, 24, 400);
  Texto(cabecalho, "Período:", 0, 42, 60, true);
  pplbPeriodo = &Texto(cabecalho, "", 62, 42, 400);
  // The fields of the detail band repeat these left edges as literals, so a column has to be moved
  // in both places.
  const double x[] = {0, 60, 140, 260, 340, 440};
  const char* titulos[] = {"Empresa", "Espécie", "Documento", "Descrição", "Data", "Chave"};
  for (int i = 0; i < 6; ++i) Texto(cabecalho, titulos[i], x[i], 62, 80, true);
  report::Band& detalhe = Relatorio.AddBand(report::BandKind::Detail, 48);
  Campo(detalhe, "CODIGO_EMPRESA", 0, 55);
  Campo(detalhe, "ESPECIE", 60, 75);
  Campo(detalhe, "DOCUMENTO", 140, 115);
  // Starts at 1 and is 46 high, so it ends at 47, inside the band of 48. Its width of 75 stops 5
  // short of the next column at 340.
  Campo(detalhe, "DESCRICAO_ERRO", 260, 75, 46, true);
  Campo(detalhe, "DATA", 340, 95);
  Campo(detalhe, "CHAVE", 440, 278);
  report::Band& rodape = Relatorio.AddBand(report::BandKind::PageFooter, 20);
  Texto(rodape, "NORVA", 0, 2, 300);
  Relatorio.BeforePrint = [this](report::Report& r, bool& p) { RelatorioBeforePrint(r, p); };
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate(TObject* Sender) {
  // The inherited creation runs before this form's own lookups.
  TF_Single_Form5::FormCreate(Sender);
  sEmpresaContabil = RetornaNomeEmpresa(RetornaEmpresa().AsDouble());
  const std::string hoje = DateToStr(RetornaDataServidor());
  // Start and end are both the server's current date, so the period covers a single day.
  sPeriodoContabil = hoje + " a " + hoje;
  // TF_Erro closes and reopens this query before it decides whether to show the form.
  Q_Inconsistencia->Open();
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow(TObject* Sender) { TF_Single_Form5::FormShow(Sender); }

void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint(report::Report&, bool&) {
  // Copied when the report is about to print, so the header follows the values the two strings
  // hold at that moment.
  pplbEmpresa->caption = sEmpresaContabil;
  pplbPeriodo->caption = sPeriodoContabil;
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(TObject*) {
  // Built anew for each print from the open query. The report keeps the address of the member,
  // which therefore has to live as long as the report uses it.
  dados_ = framework::DadosRelatorio(Q_Inconsistencia);
  Relatorio.data = &dados_;
  // Prepare needs the data pointer set above; its result goes to the spool under this job title.
  report::Spool::Print(Relatorio.Prepare(), "Inconsistencias Contabeis");
}
