// The record editor in a real window (Qt): every caption of its labels, buttons, group boxes and
// tabs is shown whole. With NORVA_EDITOR_PICTURES set to a folder, the tabs Dados and Transporte
// are saved there as mdfe-editor.png and mdfe-editor-transporte.png (the README's pictures, taken
// under Xvfb).
#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QDate>
#include <QGroupBox>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QWidget>

#include <cstdlib>

#include "db/DBDatabase.h"
#include "ui_qt/Display.h"
#include "MDFeFixture.h"
#include "mdfe/U_MDFeDetalhe.h"
#include "mdfe/U_MDFeDetalheDocCte.h"

namespace {

class JanelaEditorTest : public MDFeTest {
 protected:
  void SetUp() override {
    if (!QApplication::instance()) {
      if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
      static int argc = 1;
      static char name[] = "mdfe_tests";
      static char* argv[] = {name, nullptr};
      new QApplication(argc, argv);
    }
    MDFeTest::SetUp();
    ui_qt::AttachToDisplay();
  }
  void TearDown() override {
    MDFeTest::TearDown();
    ui_qt::DetachFromDisplay();
  }

  // The list and, over its manifest `id` in edit, the record editor shown (not modal).
  bool AbreEditor(int id) {
    tela = F_MDFe = TCustomForm::Create<TF_MDFe>(Application);
    tela->Show();
    if (!tela->MainTable->Locate("ID_MDFE", id)) return false;
    tela->MainTable->Edit();
    F_MDFeDetalhe->MainTable = tela->MainTable;
    F_MDFeDetalhe->Show();
    return true;
  }

  static QWidget* Janela(const QString& nome) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == nome && w->isVisible()) return w;
    return nullptr;
  }

  // The captions of the visible page that do not fit their widget.
  static std::vector<std::string> Cortados(QWidget* janela) {
    std::vector<std::string> cortados;
    auto verifica = [&](QWidget* w, const QString& texto, int largura) {
      if (!w->isVisible() || texto.isEmpty()) return;
      const int precisa = w->fontMetrics().horizontalAdvance(QString(texto).remove('&'));
      if (precisa > largura) cortados.push_back(w->objectName().toStdString() + " \"" + texto.toStdString() + "\"");
    };
    for (QLabel* l : janela->findChildren<QLabel*>())
      if (l->objectName().startsWith("lbl")) verifica(l, l->text(), l->contentsRect().width());
    for (QAbstractButton* b : janela->findChildren<QAbstractButton*>()) verifica(b, b->text(), b->width() - 4);
    for (QGroupBox* g : janela->findChildren<QGroupBox*>()) verifica(g, g->title(), g->width() - 16);
    for (QTabBar* t : janela->findChildren<QTabBar*>())
      for (int i = 0; i < t->count(); ++i) {
        const int precisa = t->fontMetrics().horizontalAdvance(t->tabText(i));
        if (t->isVisible() && precisa > t->tabRect(i).width())
          cortados.push_back("tab \"" + t->tabText(i).toStdString() + "\"");
      }
    return cortados;
  }
};

}  // namespace

TEST_F(JanelaEditorTest, EveryCaptionOfTheEditorIsShownWhole) {
  ASSERT_TRUE(AbreEditor(1));
  F_MDFeDetalhe->CarregaDadosEmitente();
  QApplication::processEvents();
  QWidget* janela = Janela("F_MDFeDetalhe");
  ASSERT_NE(janela, nullptr);
  // The page controls lay their tab strips out when their size changes: the window is resized
  // as a person would, so that they show.
  janela->resize(janela->width(), janela->height() + 1);
  QApplication::processEvents();
  const char* pasta = std::getenv("NORVA_EDITOR_PICTURES");
  const struct {
    TTabSheet* aba;
    TTabSheet* interna;
    const char* arquivo;
  } paginas[] = {
      {F_MDFeDetalhe->tabDados, nullptr, "mdfe-editor.png"},
      {F_MDFeDetalhe->tabTransporte, F_MDFeDetalhe->tabVeiculo, "mdfe-editor-transporte.png"},
      {F_MDFeDetalhe->tabTransporte, F_MDFeDetalhe->tabValePedagio, nullptr},
      {F_MDFeDetalhe->tabTransporte, F_MDFeDetalhe->tabContratante, nullptr},
      {F_MDFeDetalhe->tabTransporte, F_MDFeDetalhe->tabPagamentoFrete, nullptr},
      {F_MDFeDetalhe->tabTotais, nullptr, nullptr},
      {F_MDFeDetalhe->tabObservacao, nullptr, nullptr},
  };
  for (const auto& p : paginas) {
    F_MDFeDetalhe->pgcPrincipal->UserSelectPage(p.aba);
    if (p.interna) F_MDFeDetalhe->pgcTransporte->UserSelectPage(p.interna);
    QApplication::processEvents();
    EXPECT_EQ(Cortados(janela), std::vector<std::string>{}) << p.aba->Caption();
    if (pasta && p.arquivo) janela->grab().save(QString(pasta) + "/" + p.arquivo);
  }
  // A date box shows its whole date and time beside its calendar drop-down.
  for (const char* nome : {"edtDataEmissao", "edtDataSaida"}) {
    auto* caixa = janela->findChild<QLineEdit*>(nome);
    ASSERT_NE(caixa, nullptr);
    EXPECT_LE(caixa->fontMetrics().horizontalAdvance(caixa->text()) + 22 + 8, caixa->width()) << nome;
  }
  // The drop-down is a calendar with the popup's "Hoje" and "Limpar" beneath it.
  F_MDFeDetalhe->pgcPrincipal->UserSelectPage(F_MDFeDetalhe->tabDados);
  QApplication::processEvents();
  auto* data = janela->findChild<QLineEdit*>("edtDataSaida");
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(data->actions().size(), 1);
  QAction* calendario = data->actions()[0];
  EXPECT_EQ(calendario->objectName(), "calendario");
  EXPECT_FALSE(calendario->icon().isNull());
  calendario->trigger();  // the drop-down is made as it first opens
  QApplication::processEvents();
  auto botao = [&](const char* texto) {
    for (QPushButton* b : data->findChildren<QPushButton*>())
      if (b->text() == texto) return b;
    return static_cast<QPushButton*>(nullptr);
  };
  ASSERT_NE(botao("Limpar"), nullptr);
  ASSERT_NE(botao("Hoje"), nullptr);
  botao("Limpar")->click();
  QApplication::processEvents();
  EXPECT_TRUE(tela->MainTable->FieldByName("DATA_SAIDA")->IsNull());
  EXPECT_EQ(data->text(), "");
  botao("Hoje")->click();
  QApplication::processEvents();
  EXPECT_FALSE(tela->MainTable->FieldByName("DATA_SAIDA")->IsNull());
  EXPECT_FALSE(data->text().isEmpty());
  // A day clicked in the calendar keeps the box's time of day, to the second it shows.
  const TDateTime antes = tela->MainTable->FieldByName("DATA_SAIDA")->AsDateTime();
  calendario->trigger();
  QApplication::processEvents();
  auto* calendar = data->findChild<QCalendarWidget*>();
  ASSERT_NE(calendar, nullptr);
  emit calendar->clicked(QDate(2026, 12, 24));
  QApplication::processEvents();
  const TDateTime depois = tela->MainTable->FieldByName("DATA_SAIDA")->AsDateTime();
  EXPECT_EQ(static_cast<int>(depois), static_cast<int>(EncodeDate(2026, 12, 24)));
  EXPECT_NEAR(depois - static_cast<int>(depois), antes - static_cast<int>(antes), 1.2e-5);  // the second shown
  F_MDFeDetalhe->Hide();
  tela->MainTable->Cancel();
}

// The CT-e line editor shows an emission date and time whole, beside the taker, not under it.
TEST_F(JanelaEditorTest, TheCTeLineShowsItsEmissionDateWholeBesideTheTaker) {
  ASSERT_TRUE(AbreEditor(1));
  // the line editor over the manifest's documents, as the editor's buttons open it
  TF_MDFeDetalheDocCte* linha = F_MDFeDetalheDocCte;
  linha->Liga(F_MDFeDetalhe->DS_Documentos);
  linha->Show();
  QApplication::processEvents();
  QWidget* janela = Janela("F_MDFeDetalheDocCte");
  ASSERT_NE(janela, nullptr);
  auto* data = janela->findChild<QLabel*>("txtDataEmissao");
  auto* tomador = janela->findChild<QLabel*>("txtTomador");
  ASSERT_NE(data, nullptr);
  ASSERT_NE(tomador, nullptr);
  EXPECT_LE(data->fontMetrics().horizontalAdvance("30/12/2026 23:59:59"), data->width());
  EXPECT_LE(data->geometry().right(), tomador->geometry().left());
  EXPECT_LE(tomador->geometry().right(), janela->width());
  EXPECT_EQ(Cortados(janela), std::vector<std::string>{});
  if (const char* pasta = std::getenv("NORVA_EDITOR_PICTURES")) janela->grab().save(QString(pasta) + "/mdfe-editor-cte.png");
  linha->Hide();
  F_MDFeDetalhe->Hide();
  tela->MainTable->Cancel();
}
