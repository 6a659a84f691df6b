/*
 * Lets a user edit a report's template as text, beside lists of the pipelines and fields it can
 * print. The work turns on Aplicar, which compares the memo with aplicado_ and pushes a difference
 * into the template; preview, both saves, field insertion and closing call it first and stop when
 * it fails. Mostra and InserirCampo go the other way and refill the memo from the template.
 * SetReport belongs before the form is shown, since DoShow does the first fill.
 */
#include "ppDesigner.h"

#include <algorithm>

#include "db/DataSet.h"
#include "ui/Dialogs.h"
#include "db/Field.h"
#include "ppReport.h"
#include "ppTemplate.h"
#include "ppViewer.h"

namespace {

template <class T>
T* Make(TComponent* owner, const std::string& name, TWinControl* parent) {
  T* c = new T(owner);
  c->SetName(name);
  c->SetParent(parent);
  return c;
}

// Buttons are 100 wide, so the toolbar's left positions rise by 106 (6, 112, 218) to leave a gap
// of 6. A caller that needs another place sets the bounds again, as for B_InserirCampo.
TButton* Botao(TComponent* owner, TWinControl* parent, const std::string& name, const std::string& caption, int left,
               TNotifyEvent click) {
  auto* b = Make<TButton>(owner, name, parent);
  b->SetCaption(caption);
  b->SetBounds(left, 6, 100, 25);
  b->OnClick = std::move(click);
  return b;
}

struct BandaNome {
  report::BandKind kind;
  const char* nome;
};
// ComboBanda is filled in this order and its index is looked up here again, so the order also
// decides the preselected band: index 2 is Detalhe.
constexpr BandaNome kBandas[] = {{report::BandKind::PageHeader, "Cabeçalho"}, {report::BandKind::Title, "Título"},
                                 {report::BandKind::Detail, "Detalhe"}, {report::BandKind::Summary, "Sumário"},
                                 {report::BandKind::PageFooter, "Rodapé"}};

}  // namespace

TppDesigner::TppDesigner(TComponent* AOwner) : TForm(AOwner) {
  SetName("ppDesigner");
  SetCaption("Designer");
  SetBounds(0, 0, 1000, 700);
  Ferramentas = Make<TPanel>(this, "Ferramentas", this);
  Ferramentas->SetAlign(alTop);
  Ferramentas->SetHeight(37);
  B_Aplicar = Botao(this, Ferramentas, "B_Aplicar", "&Aplicar", 6, [this](TObject*) { Aplicar(); });
  B_Visualizar = Botao(this, Ferramentas, "B_Visualizar", "&Visualizar", 112, [this](TObject*) { Visualizar(); });
  B_Salvar = Botao(this, Ferramentas, "B_Salvar", "&Salvar", 218, [this](TObject*) { Salvar(); });
  B_AbrirArquivo = Botao(this, Ferramentas, "B_AbrirArquivo", "A&brir arquivo...", 324, [this](TObject*) {
    TOpenDialog dialogo(this);
    dialogo.SetFilter("Modelos (*.xml)|*.xml|Todos os arquivos (*.*)|*.*");
    if (!dialogo.Execute()) return;
    report_->Template().FileName = dialogo.FileName();
    report_->Template().LoadFromFile();
    report_->Modified = true;
    // Without this the memo would go on showing the text from before the load.
    Mostra();
  });
  B_SalvarArquivo = Botao(this, Ferramentas, "B_SalvarArquivo", "Salvar &como...", 430, [this](TObject*) {
    // The file is written from the template, so the memo's edits have to reach it first.
    if (!Aplicar()) return;
    TSaveDialog dialogo(this);
    dialogo.SetFilter("Modelos (*.xml)|*.xml");
    dialogo.SetDefaultExt("xml");
    if (!dialogo.Execute()) return;
    report_->Template().FileName = dialogo.FileName();
    report_->Template().SaveToFile();
  });
  B_Fechar = Botao(this, Ferramentas, "B_Fechar", "&Fechar", 536, [this](TObject*) { Close(); });

  PainelDados = Make<TPanel>(this, "PainelDados", this);
  PainelDados->SetAlign(alLeft);
  PainelDados->SetWidth(220);
  L_Fontes = Make<TLabel>(this, "L_Fontes", PainelDados);
  L_Fontes->SetCaption("Fontes de dados");
  L_Fontes->SetBounds(6, 6, 200, 13);
  ListaFontes = Make<TListBox>(this, "ListaFontes", PainelDados);
  ListaFontes->SetBounds(6, 22, 208, 120);
  ListaFontes->OnClick = [this](TObject*) { ListaDados(); };
  L_Campos = Make<TLabel>(this, "L_Campos", PainelDados);
  L_Campos->SetCaption("Campos");
  L_Campos->SetBounds(6, 148, 200, 13);
  ListaCampos = Make<TListBox>(this, "ListaCampos", PainelDados);
  ListaCampos->SetBounds(6, 164, 208, 300);
  L_Banda = Make<TLabel>(this, "L_Banda", PainelDados);
  L_Banda->SetCaption("Banda");
  L_Banda->SetBounds(6, 470, 200, 13);
  ComboBanda = Make<TComboBox>(this, "ComboBanda", PainelDados);
  ComboBanda->SetBounds(6, 486, 208, 21);
  ComboBanda->SetStyle(csDropDownList);
  for (const auto& b : kBandas) ComboBanda->Items()->Add(b.nome);
  ComboBanda->SetItemIndex(2);
  B_InserirCampo = Botao(this, PainelDados, "B_InserirCampo", "&Inserir campo", 6, [this](TObject*) { InserirCampo(); });
  B_InserirCampo->SetBounds(6, 512, 208, 25);

  Visualizador = Make<TppViewer>(this, "Visualizador", this);
  Visualizador->SetAlign(alRight);
  Visualizador->SetWidth(400);
  MemoModelo = Make<TMemo>(this, "MemoModelo", this);
  MemoModelo->SetAlign(alClient);
  MemoModelo->SetWordWrap(false);
  MemoModelo->SetScrollBars(ssBoth);
  MemoModelo->SetWantTabs(true);
}

// AllowSaveToFile and the report are set after construction, so what depends on them waits until
// here.
void TppDesigner::DoShow() {
  B_AbrirArquivo->SetVisible(AllowSaveToFile);
  B_SalvarArquivo->SetVisible(AllowSaveToFile);
  Visualizador->SetReport(report_);
  Mostra();
  TForm::DoShow();
}

void TppDesigner::Mostra() {
  // the memo's own text is what an unchanged report shows (its lines end as the memo ends them)
  MemoModelo->SetText(report_ ? report_->Template().Text() : std::string());
  aplicado_ = MemoModelo->Text();
  ListaFontes->Clear();
  if (report_ && report_->Owner()) {
    TComponent* dono = report_->Owner();
    for (int i = 0; i < dono->ComponentCount(); ++i)
      if (auto* p = dynamic_cast<TppDBPipeline*>(dono->Components(i)); p && p->Visible)
        ListaFontes->Items()->Add(p->UserName());
  }
  if (ListaFontes->Items()->Count() > 0) ListaFontes->SetItemIndex(0);
  ListaDados();
}

void TppDesigner::ListaDados() {
  ListaCampos->Clear();
  const int i = ListaFontes->ItemIndex();
  if (!report_ || i < 0) return;
  // The list holds only user names, so the pipeline is found again by name.
  TppDBPipeline* p = TppTemplate::FindPipeline(report_->Owner(), ListaFontes->Items()->Strings(i));
  TDataSet* d = p ? p->DataSet() : nullptr;
  if (!d) return;
  if (!d->Active()) d->Open();
  for (int f = 0; f < d->FieldCount(); ++f) ListaCampos->Items()->Add(d->Fields(f)->FieldName());
}

bool TppDesigner::Aplicar() {
  if (!report_) return false;
  const std::string texto = MemoModelo->Text();
  // Unchanged text counts as applied and leaves Modified alone.
  if (texto == aplicado_) return true;
  try {
    report_->Template().SetText(texto, report_->Template().DatabaseSettings.Name);
  } catch (const std::exception& e) {
    MessageDlg(e.what(), mtError, {mbOK});
    return false;
  }
  // Reached only when SetText did not throw; after a failure aplicado_ keeps the earlier text, so
  // the next call tries again.
  aplicado_ = texto;
  report_->Modified = true;
  return true;
}

void TppDesigner::Visualizar() {
  if (!Aplicar()) return;
  Visualizador->SetReport(report_);
  // PrintToDevices picks its target from DeviceType, so the report is switched to the screen for
  // this run and gets its own device back on both ways out, exception included.
  const std::string device = report_->DeviceType;
  report_->DeviceType = dtScreen;
  try {
    report_->PrintToDevices();
  } catch (...) {
    report_->DeviceType = device;
    throw;
  }
  report_->DeviceType = device;
}

void TppDesigner::Salvar() {
  if (!Aplicar()) return;
  report_->Template().Save();
}

void TppDesigner::InserirCampo() {
  // Pending edits go in first, because the memo is rewritten from the template at the end and
  // would lose them.
  if (!report_ || !Aplicar()) return;
  const int fonte = ListaFontes->ItemIndex(), campo = ListaCampos->ItemIndex(), banda = ComboBanda->ItemIndex();
  if (fonte < 0 || campo < 0 || banda < 0) {
    MessageDlg("Escolha a fonte de dados, o campo e a banda.", mtInformation, {mbOK});
    return;
  }
  const report::BandKind kind = kBandas[banda].kind;
  report::Band* b = report_->Band(kind);
  if (!b) b = &report_->AddBand(kind, report::MmToUnits(10));
  // The new field starts at the lowest bottom edge of the band's items. In a new 10 mm band the
  // first two fields take 0 to 5 and 5 to 10; a third starts at 10, ends at 15 and stretches the
  // band to 15.
  double topo = 0;
  for (int i = 0; i < b->ItemCount(); ++i) topo = std::max(topo, b->Items(i).top + b->Items(i).height);
  auto& t = b->Add<TppDBText>();
  t.DataPipelineName = ListaFontes->Items()->Strings(fonte);
  t.DataField = ListaCampos->Items()->Strings(campo);
  t.name = "DB" + t.DataField;
  t.left = 0;
  t.top = topo;
  t.width = report::MmToUnits(40);
  t.height = report::MmToUnits(5);
  b->height = std::max(b->height, t.top + t.height);
  report_->Modified = true;
  // The field went straight into the band, so the text is produced anew, and aplicado_ follows it
  // so that the next Aplicar sees no edit.
  MemoModelo->SetText(report_->Template().Text());
  aplicado_ = MemoModelo->Text();
}

void TppDesigner::DoClose(TCloseAction& action) {
  if (!Aplicar()) {
    // The form stays open with the rejected text still in the memo, and the base DoClose is not
    // reached.
    action = caNone;
    return;
  }
  TForm::DoClose(action);
}
