// Every screen the module and its test build open, in a real window (the display of xvfb-run, or
// Qt's offscreen platform without one), walked as a person looks at it: each tab and sub-tab
// clicked, each sub-editor and dialog opened from its button. On every page reached each visible
// control has a size, lies inside its parent and is not covered by a sibling, and its caption
// fits. With NORVA_WINDOW_PICTURES naming a folder, each family's screen is saved there.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>

#include "oracle/Database.h"
#include "oracle/Session.h"
#include "peers/manager_edoc/ManagerServer.h"
#include "tests/mdfe/PasseioReadme.h"
#include "tests/support/DemoFiles.h"
#include "tests/support/TestDatabase.h"
#include "Walk.h"

#if defined(NORVA_MODULE_TESTE) && defined(NORVA_DEMO_DIR)

namespace {

// The test build of the module as the host loads it, once for the whole process.
struct Module {
  void* handle = nullptr;
  void (*DORude)(intptr_t, void*, intptr_t) = nullptr;
  void (*Ex_F_MDFe)(intptr_t, bool) = nullptr;
  void (*Ex_eDoc_Teste)(const char*, const char*) = nullptr;
  void (*LibExit)() = nullptr;
};

class WalkTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "ui_walk_tests";
    static char* argv[] = {name, nullptr};
    app = new QApplication(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    dir = std::filesystem::temp_directory_path() / ("norva-walk-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    // what the screens hand to the shell (open, print) is written down, not printed
    setenv("NORVA_SHELL_RECORD", (dir / "shell.txt").c_str(), 1);
    oracle::OpenOptions options;
    options.clock = std::make_shared<oracle::ServerClock>();
    const std::string database = oracle::test::TestDatabase("norva.db", NORVA_DEMO_DIR);
    session = oracle::OpenSession(database, options).release();
    if (!oracle::test::OnServer()) LoadDemoFiles(*session, NORVA_DEMO_DIR);
    // the master database the transfer reaches through its link
    const std::string masterDemo = std::string(NORVA_DEMO_DIR) + "/master";
    const std::string master = oracle::test::TestDatabase((dir / "norva-master.db").string(), masterDemo);
    if (!oracle::test::OnServer()) LoadDemoFiles(*oracle::OpenSession(master, options), masterDemo);
    session->AttachLink("MASTER", master);
    // the Manager eDoc stand-in with the demo's accounts, where the demo companies point
    manager_edoc::Options standIn;
    std::ifstream accounts(std::string(NORVA_DEMO_DIR) + "/manager-edoc-accounts.json");
    for (const auto& a : nlohmann::json::parse(accounts)) {
      manager_edoc::Account account;
      account.cnpj = a.at("cnpj").get<std::string>();
      account.grupo = a.at("grupo").get<std::string>();
      account.usuario = a.at("usuario").get<std::string>();
      account.senha = a.at("senha").get<std::string>();
      account.rejeicao_mdfe = a.value("rejeicao_mdfe", 0);
      account.respostas_nfe = a.value("respostas_nfe", std::map<std::string, std::string>());
      standIn.accounts.push_back(account);
    }
    manager = new manager_edoc::ManagerServer(standIn);
    session->Execute("UPDATE NORVA_NFE.PARAMETROS SET EDOC_PORTA = " + std::to_string(manager->start()));
    session->Execute("BEGIN NORVA.SET_NLS_PARAMETERS; END;");
    session->Execute("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(1); END;");
    int order = 0;
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"SERVER NAME", database}, {"USER NAME", session->UserName()}, {"LANGUAGE", "1"}, {"DEFAULT COMPANY", "1"}}) {
      std::vector<oracle::Bind> binds = {{"NAME", oracle::Value::FromText("*BDE*" + key)},
                                         {"C_VALUE", oracle::Value::FromText(value)},
                                         {"N_VALUE", oracle::Value::FromInteger(++order)}};
      session->Execute("INSERT INTO NORVA.NORVA_SESSION (NAME, C_VALUE, N_VALUE) VALUES (:NAME, :C_VALUE, :N_VALUE)", binds);
    }
    module.handle = dlopen(NORVA_MODULE_TESTE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module.handle, nullptr) << dlerror();
    module.DORude = reinterpret_cast<decltype(module.DORude)>(dlsym(module.handle, "DORude"));
    module.Ex_F_MDFe = reinterpret_cast<decltype(module.Ex_F_MDFe)>(dlsym(module.handle, "Ex_F_MDFe"));
    module.Ex_eDoc_Teste = reinterpret_cast<decltype(module.Ex_eDoc_Teste)>(dlsym(module.handle, "Ex_eDoc_Teste"));
    module.LibExit = reinterpret_cast<decltype(module.LibExit)>(dlsym(module.handle, "LibExit"));
    module.DORude(0, static_cast<oracle::ISession*>(session), 0);
  }
  static void TearDownTestSuite() {
    if (module.LibExit) module.LibExit();
    // unloaded while its windows' Qt is still there, as the host unloads it: what the module
    // left to the application object goes now, not at exit after Qt
    if (module.handle) {
      dlclose(module.handle);
      EXPECT_EQ(dlopen(NORVA_MODULE_TESTE, RTLD_NOW | RTLD_NOLOAD), nullptr) << "the module stayed loaded after dlclose";
    }
    module = {};
    delete session;
    session = nullptr;
    delete manager;
    manager = nullptr;
    unsetenv("NORVA_SHELL_RECORD");
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(dir);
  }

  static QWidget* Window(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == name && w->isVisible()) return w;
    return nullptr;
  }
  template <class W = QWidget>
  static W* Control(QWidget* window, const char* name) {
    return window->findChild<W*>(name);
  }
  // Saves the window as NAME.png in the pictures' folder, when one is named.
  static void Picture(QWidget* window, const std::string& name) {
    if (const char* folder = std::getenv("NORVA_WINDOW_PICTURES"))
      window->grab().save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
  }
  // Walks a window that a click on `button` opens and closes it (a button on another page is
  // clicked as its accelerator would).
  void Opens(QAbstractButton* button, const std::string& where, const std::string& picture = {}) {
    ASSERT_NE(button, nullptr) << where;
    const bool shown = walk::WhileShown([button] { button->click(); }, [&](QWidget* w) {
      walk::WalkTabs(w, where + " > " + walk::Name(w), faults);
      if (!picture.empty()) Picture(w, picture);
    });
    if (!shown) opened.push_back(where + " opened no window");
  }
  // Walks the screen of a test-build entry.
  void Entry(const char* family, const char* ids, const std::string& picture = {},
             const std::function<void(QWidget*)>& more = {}) {
    const bool shown = walk::WhileShown([&] { module.Ex_eDoc_Teste(family, ids); },
                                        [&](QWidget* w) {
                                          walk::WalkTabs(w, std::string(family) + " " + walk::Name(w), faults);
                                          if (!picture.empty()) Picture(w, picture);
                                          if (more) more(w);
                                        });
    EXPECT_TRUE(shown) << family;
  }
  void TearDown() override {
    // each fault once, where it was first met
    std::string all;
    std::set<std::string> seen;
    for (const std::string& f : faults)
      if (seen.insert(f.substr(f.find(": ") + 2)).second) all += "\n  " + f;
    EXPECT_EQ(all, "");
    EXPECT_EQ(opened, std::vector<std::string>());  // each button meant to open a window opened one
    for (const std::string& b : boxes) std::printf("box shown: %s\n", b.c_str());
  }

  static inline QApplication* app = nullptr;
  static inline std::filesystem::path dir;
  static inline oracle::Session* session = nullptr;
  static inline Module module;
  static inline manager_edoc::ManagerServer* manager = nullptr;
  std::vector<std::string> faults, boxes, opened;
  walk::BoxAnswerer answerer{boxes};
};

TEST_F(WalkTest, TheListTheEditorAndItsSubEditors) {
  module.Ex_F_MDFe(0, false);
  QApplication::processEvents();
  QWidget* list = Window("F_MDFe");
  ASSERT_NE(list, nullptr);
  walk::WalkTabs(list, "list", faults);
  Picture(list, "mdfe-list");
  // Ctrl+A in a filter box selects its number, which the next keys replace: the list of
  // company 2's emitter, whose longer name shows whole beside the situation box
  auto digita = [list](QWidget* box, const QString& text) {
    // once the display has made the window the active one, as a person's keys come
    list->activateWindow();
    QTest::qWaitForWindowActive(list, 2000);
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::qWaitFor([box] { return box->hasFocus(); }, 1000);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Tab);
    QApplication::processEvents();
  };
  QWidget* emitente = Control(list, "edtEmitente");
  ASSERT_NE(emitente, nullptr);
  digita(emitente, "1002");
  EXPECT_EQ(Control<QLabel>(list, "lblEmitenteNome")->text(), QString::fromUtf8("SERRA AZUL LOGÍSTICA E ARMAZÉNS LTDA"));
  for (const std::string& f : walk::Faults(list, "list of emitter 1002")) faults.push_back(f);
  digita(emitente, "1001");
  EXPECT_EQ(Control<QLabel>(list, "lblEmitenteNome")->text(), "TRANSPORTES SERRA AZUL LTDA");
  auto* grid = Control<QTableView>(list, "grdMDFe");
  ASSERT_NE(grid, nullptr);
  auto* altera = Control<QAbstractButton>(list, "B_Altera");
  ASSERT_NE(altera, nullptr);
  // the editor over the first manifest, its tabs and every sub-editor its buttons open
  const bool shown = walk::WhileShown([&] { QTest::mouseClick(altera, Qt::LeftButton); }, [&](QWidget* editor) {
    walk::WalkTabs(editor, "editor", faults);
    // Tab goes on from the loading state's postal code to the exit date
    walk::ClickTab(editor, "pgcPrincipal", "Dados");
    QTest::mouseClick(Control(editor, "edtCEPInicial"), Qt::LeftButton);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(walk::Name(QApplication::focusWidget()), "edtDataSaida");
    walk::ClickTab(editor, "pgcPrincipal", "Documentos");
    for (const char* tipo : {"CTe", "CT Papel", "NFe"}) {
      walk::ClickTab(editor, "tbcDocumentos", tipo);
      Opens(Control<QAbstractButton>(editor, "btnInserirDoc"), std::string("editor ") + tipo + " btnInserirDoc");
      // a paper CT comes neither with a trip nor with a load
      auto* importa = Control<QAbstractButton>(editor, "btnIncluirRomaneioViagem");
      ASSERT_NE(importa, nullptr);
      if (std::string(tipo) == "CT Papel")
        EXPECT_FALSE(importa->isVisible());
      else
        Opens(importa, std::string("editor ") + tipo + " btnIncluirRomaneioViagem");
    }
    walk::ClickTab(editor, "pgcPrincipal", "Transporte");
    for (const char* button : {"btnNovoMotorista", "btnNovoValePedagio", "btnNovoSeguro", "B_AddPagFrete", "btnNovoLacre"})
      Opens(Control<QAbstractButton>(editor, button), std::string("editor ") + button);
  });
  EXPECT_TRUE(shown);
  list->close();
  QApplication::processEvents();
}

// A person clicks "+" beside the endorsements and types: the new row takes the number at once.
TEST_F(WalkTest, ANewEndorsementRowTakesWhatIsTyped) {
  module.Ex_F_MDFe(0, false);
  QApplication::processEvents();
  QWidget* list = Window("F_MDFe");
  ASSERT_NE(list, nullptr);
  std::string typed;
  walk::WhileShown([&] { QTest::mouseClick(Control<QAbstractButton>(list, "B_Altera"), Qt::LeftButton); },
                   [&](QWidget* editor) {
                     walk::ClickTab(editor, "pgcPrincipal", "Transporte");
                     walk::ClickTab(editor, "pgcTransporte", "Seguro");
                     walk::WhileShown([&] { Control<QAbstractButton>(editor, "btnNovoSeguro")->click(); },
                                      [&](QWidget* seguro) {
                                        QTest::mouseClick(Control<QAbstractButton>(seguro, "SpeedButton4"), Qt::LeftButton);
                                        QApplication::processEvents();
                                        QWidget* focused = QApplication::focusWidget();
                                        ASSERT_NE(focused, nullptr);
                                        // each key to where the focus is, as a keyboard sends it
                                        for (const char c : std::string("0009990001")) {
                                          QTest::keyClick(QApplication::focusWidget(), c);
                                          QApplication::processEvents();
                                        }
                                        QApplication::processEvents();
                                        auto* grid = Control<QTableView>(seguro, "cxGridAverbacao");
                                        ASSERT_NE(grid, nullptr);
                                        if (QWidget* editorBox = QApplication::focusWidget(); auto* line = qobject_cast<QLineEdit*>(editorBox))
                                          typed = line->text().toStdString();
                                        else if (grid->model()->rowCount() > 0)
                                          typed = grid->model()->index(grid->model()->rowCount() - 1, 0).data().toString().toStdString();
                                      });
                   });
  EXPECT_EQ(typed, "0009990001");
  list->close();
  QApplication::processEvents();
}

// What a person does with the keyboard and the mouse in a window of the tour.
struct Person {
  QWidget* window;
  QWidget* At(const char* name) const {
    QWidget* w = window->findChild<QWidget*>(name);
    if (!w) {
      std::string shown;
      for (QLabel* l : window->findChildren<QLabel*>()) shown += " | " + l->text().toStdString();
      for (QPlainTextEdit* t : window->findChildren<QPlainTextEdit*>()) shown += " | " + t->toPlainText().toStdString();
      ADD_FAILURE() << walk::Name(window) << " has no " << name << shown;
    }
    return w;
  }
  // The window takes the keys once the display has made it the active one.
  void Activate() const {
    if (window->isActiveWindow()) return;
    window->activateWindow();
    QTest::qWaitForWindowActive(window, 2000);
  }
  // Clicks the box, selects what it holds and types `text` over it; Tab leaves it.
  void Type(const char* box, const std::string& text, bool leave = true) const {
    QWidget* w = At(box);
    if (!w) return;
    Activate();
    QTest::mouseClick(w, Qt::LeftButton);
    QTest::qWaitFor([w] { return w->hasFocus(); }, 1000);
    ASSERT_TRUE(w->hasFocus()) << box;
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w, QString::fromStdString(text));
    if (leave) QTest::keyClick(w, Qt::Key_Tab);
    QApplication::processEvents();
  }
  // Opens the drop-down, goes to the item that starts with `text` and takes it with Enter (the
  // drop-down refuses a click that comes as soon as it opens).
  void Choose(const char* name, const std::string& text) const {
    auto* box = qobject_cast<QComboBox*>(At(name));
    if (!box) return;
    box->showPopup();
    QApplication::processEvents();
    const int i = box->findText(QString::fromStdString(text), Qt::MatchStartsWith);
    if (i < 0) box->hidePopup();
    ASSERT_GE(i, 0) << name << " has no " << text;
    QAbstractItemView* list = box->view();
    list->setCurrentIndex(list->model()->index(i, box->modelColumn()));
    QTest::keyClick(list, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(box->currentText().toStdString().rfind(text, 0), 0u) << name << " shows " << box->currentText().toStdString();
  }
  void Click(const char* name) const {
    if (QWidget* b = At(name)) QTest::mouseClick(b, Qt::LeftButton);
    QApplication::processEvents();
  }
  void Tab(const char* owner, const char* text) const { walk::ClickTab(window, owner, text); }
};

// The README's tour as a person plays it in the window, with the README's own values: a manifest
// of the branch with a load, a CT-e typed by its key, an insurance and a seal, saved, released,
// ticked and sent through the manager to the Manager eDoc stand-in, which authorises it.
TEST_F(WalkTest, TheReadmesTourEndsWithTheAuthorisedManifest) {
  const PasseioReadme p = LePasseioReadme();
  answerer.Answer(walk::BoxAnswerer::kDefault);
  module.Ex_F_MDFe(0, false);
  QApplication::processEvents();
  QWidget* list = Window("F_MDFe");
  ASSERT_NE(list, nullptr);
  const Person lista{list};
  lista.Type("edtEmitente", p.emitente);
  bool leftOpen = true;
  // each window the tour closes with a button, closed by it
  auto closes = [&](const char* what) {
    EXPECT_FALSE(leftOpen) << what << " stayed open";
    leftOpen = true;
  };
  const bool editorShown = walk::WhileShown([&] { lista.Click("B_Novo"); }, [&](QWidget* editor) {
    const Person e{editor};
    e.Tab("pgcPrincipal", "Dados");
    e.Choose("lcbUFInicial", p.ufInicial);
    e.Type("edtCEPInicial", p.cepInicial);
    e.Choose("lcbUFFinal", p.ufFinal);
    e.Type("edtCEPFinal", p.cepFinal);
    e.Choose("lcbTipoCarga", p.tipoCarga);
    e.Type("edtProdutoPredominante", p.produto);
    e.Tab("pgcPrincipal", "Documentos");
    e.Tab("tbcDocumentos", "NFe");
    walk::WhileShown([&] { e.Click("btnIncluirRomaneioViagem"); }, [&](QWidget* search) {
      const Person s{search};
      s.Type("Word_Search", p.placa, false);
      s.Click("B_Localiza");
    }, &leftOpen);
    closes("the search after \"Localizar\"");
    e.Tab("tbcDocumentos", "CTe");
    walk::WhileShown([&] { e.Click("btnInserirDoc"); }, [&](QWidget* cte) {
      const Person c{cte};
      c.Type("edtChaveAcesso", p.chaveCte);
      c.Click("B_Grava");
    }, &leftOpen);
    closes("the CT-e line after \"Grava\"");
    e.Tab("pgcPrincipal", "Transporte");
    e.Tab("pgcTransporte", "Seguro");
    walk::WhileShown([&] { e.Click("btnNovoSeguro"); }, [&](QWidget* seguro) {
      const Person s{seguro};
      s.Choose("lcbResponsavelSeguro", p.responsavelSeguro);
      s.Type("edtSeguradora", p.seguradora);
      s.Type("edtNumeroApolice", p.apolice);
      s.Type("DBEditcnpjresp", p.cnpjResponsavel);
      s.Type("DBEdit1", p.cnpjSeguradora);
      s.Click("SpeedButton4");
      QWidget* cell = QApplication::focusWidget();
      ASSERT_NE(cell, nullptr);
      QTest::keyClicks(cell, QString::fromStdString(p.averbacao));
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : cell, Qt::Key_Return);
      QApplication::processEvents();
      s.Click("B_Grava");
    }, &leftOpen);
    closes("the insurance after \"Grava\"");
    e.Tab("pgcPrincipal", "Totais");
    walk::WhileShown([&] { e.Click("btnNovoLacre"); }, [&](QWidget* lacre) {
      const Person l{lacre};
      l.Type("DBEdit1", p.lacre);
      l.Click("B_Grava");
    }, &leftOpen);
    closes("the seal after \"Grava\"");
    e.Click("B_Grava");
  }, &leftOpen);
  ASSERT_TRUE(editorShown);
  closes("the editor after \"Grava\"");
  walk::WhileShown([&] { lista.Click("B_Altera"); }, [&](QWidget* editor) {
    const Person e{editor};
    e.Click("b_Fechar");
    e.Click("B_Sair");
  }, &leftOpen);
  closes("the editor after \"Sair\"");
  auto* grid = Control<QTableView>(list, "grdMDFe");
  ASSERT_NE(grid, nullptr);
  ASSERT_GT(grid->model()->rowCount(), 0);
  lista.Activate();
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualRect(grid->model()->index(0, 1)).center());
  QTest::keyClick(grid, Qt::Key_Space);
  QApplication::processEvents();
  EXPECT_EQ(grid->model()->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
  std::string log;
  const bool managerShown = walk::WhileShown([&] { lista.Click("B_eDoc"); }, [&](QWidget* edoc) {
    Person{edoc}.Click("btnEnvia");
    QWidget* progresso = Control(edoc, "RichProgresso");
    ASSERT_NE(progresso, nullptr);
    if (auto* plain = qobject_cast<QPlainTextEdit*>(progresso)) log = plain->toPlainText().toStdString();
    else if (auto* rich = qobject_cast<QTextEdit*>(progresso)) log = rich->toPlainText().toStdString();
    Picture(edoc, "window-edoc-autorizado");
  });
  ASSERT_TRUE(managerShown);
  EXPECT_NE(log.find("Autorizado o uso do MDF-e"), std::string::npos) << log;
  QApplication::processEvents();
  std::string linha;
  for (int c = 0; c < grid->model()->columnCount(); ++c)
    linha += grid->model()->index(0, c).data().toString().toStdString() + "\t";
  EXPECT_NE(linha.find("Emitido"), std::string::npos) << linha;
  for (const std::string& b : boxes)
    EXPECT_EQ(b.find("inválid"), std::string::npos) << b;
  list->close();
  QApplication::processEvents();
}

TEST_F(WalkTest, TheManagerOnEveryFamily) {
  Entry("mdfe", "2,4,9", "window-edoc-mdfe");
  Entry("nfe", "8012", "window-edoc-nfe", [](QWidget* w) {
    auto* valor = Control<QLabel>(w, "DBText8");
    ASSERT_NE(valor, nullptr);
    EXPECT_EQ(valor->text(), "10.400,00");  // money shown as money
  });
  Entry("cte", "1105", "window-edoc-cte");
  Entry("viagem", "930", "window-edoc-viagem");
  Entry("romaneio", "801", "window-edoc-romaneio");
  Entry("ordemcompra", "901", "window-edoc-ordemcompra");
  Entry("nfse", "7201", "window-edoc-nfse");
}

TEST_F(WalkTest, TheOtherScreensOfTheTestBuild) {
  Entry("documento", "852", "window-documento");
  Entry("notificacao", "1,301,302", "window-notificacao");
  Entry("monitoramento", "9101", "window-monitoramento");
  Entry("layout", "", "window-layout-nota-fiscal");
}

// Each dialog of the manager opened from its button on the family that opens it, and the
// transfer screen.
TEST_F(WalkTest, TheManagersDialogsAndTheTransfer) {
  auto opens = [this](const char* button, const std::string& picture) {
    return [this, button, picture](QWidget* w) {
      Opens(Control<QAbstractButton>(w, button), walk::Name(w) + " " + button, picture);
    };
  };
  Entry("mdfe", "2", {}, opens("btnObservacaoMDFe", "window-edoc-observacao"));
  answerer.Answer(walk::BoxAnswerer::kDefault);  // yes, the clerk means to cancel
  Entry("mdfe", "4", {}, opens("btnCancela", "window-edoc-cancelamento"));
  answerer.Answer(walk::BoxAnswerer::kOut);
  // an invoice issued in EPEC still in processing, with the strip that counts them on
  session->Execute("UPDATE NORVA_NFE.PARAMETROS SET ATIVA_CONTROLE_EPEC = 1, CONTROLE_EPEC_INTERVALO = 5 WHERE CODIGO_EMPRESA = 1");
  session->Execute(
      "INSERT INTO NORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SERIE, CHAVE_ACESSO, "
      "SITUACAO, FORMA_EMISSAO, TIPO_DOCUMENTO, ID_ENTIDADE_DEST, NOME_DEST, ORIGEM, DATA_EMISSAO, USUARIO_CRIACAO, "
      "SEQUENCIAL_NOTA, VALOR_TOTAL) VALUES (7301, 1, 7301, 1, '41260344555666000181550010000073014000073016', 'P', "
      "'4', 1, 302, 'PORTO SECO', 'F', TRUNC(SYSDATE), 'NORVA', 7301, 398)");
  Entry("nfe", "8012", {}, [&](QWidget* w) {
    opens("btnInutiliza", "window-edoc-inutilizacao")(w);
    opens("btnContingencia", "window-edoc-epec")(w);
  });
  session->Execute("DELETE FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 7301");
  session->Execute("UPDATE NORVA_NFE.PARAMETROS SET ATIVA_CONTROLE_EPEC = 0, CONTROLE_EPEC_INTERVALO = 0 WHERE CODIGO_EMPRESA = 1");
  Entry("cte", "1105", {}, opens("btnInutiliza", "window-edoc-inutilizacao-cte"));
  Entry("romaneio", "8401", {}, opens("btnImprimeNota", "window-edoc-numero-nota"));
  Entry("nfse", "7201", {}, opens("btnEnvia", "window-edoc-chave-nfse"));
  Entry("transferencia", "8101,9101", "window-transferencia");
}

// The branch's manifest sent in the window: the Manager rejects it (215); it stays in processing,
// as the grid says, the log's red line gives the code and the reason, and Resolve types it again.
TEST_F(WalkTest, ARejectedManifestShowsItsReasonInTheLog) {
  session->Execute("UPDATE NORVA_FIS.MDFE SET SITUACAO_FECHAMENTO = 'F' WHERE ID_MDFE = 10");
  Entry("mdfe", "10", "window-edoc-rejeitado", [&](QWidget* w) {
    Person{w}.Click("btnEnvia");
    auto* log = Control<QTextEdit>(w, "RichProgresso");
    ASSERT_NE(log, nullptr);
    const QString line = QString::fromUtf8("MDFe: 201 : Resultado: 215  Rejeição: Falha no Schema XML");
    QTextCursor found = log->document()->find(line);
    ASSERT_FALSE(found.isNull()) << log->toPlainText().toStdString();
    EXPECT_EQ(found.charFormat().foreground().color(), QColor(Qt::red));
    auto* grid = Control<QTableView>(w, "cxGridMDFe");
    ASSERT_NE(grid, nullptr);
    std::string row;
    for (int c = 0; c < grid->model()->columnCount(); ++c) row += grid->model()->index(0, c).data().toString().toStdString() + "\t";
    EXPECT_NE(row.find("Processamento"), std::string::npos) << row;
    Picture(w, "window-edoc-rejeitado");
    auto situacao = session->Execute("SELECT SITUACAO_MDFE FROM NORVA_FIS.MDFE WHERE ID_MDFE = 10");
    ASSERT_TRUE(situacao->Next());
    EXPECT_EQ(situacao->Get(0).text, "P");
    // Resolve finds it rejected and takes it back to typing
    Person{w}.Click("btnResolve");
  });
  auto situacao = session->Execute("SELECT SITUACAO_MDFE FROM NORVA_FIS.MDFE WHERE ID_MDFE = 10");
  ASSERT_TRUE(situacao->Next());
  EXPECT_EQ(situacao->Get(0).text, "D");
}

// "Documentos" over load 978's authorised invoices: the trade bill and then the notes whose stubs
// are pending, each in the print preview, one after the other; the slips go to the printer.
TEST_F(WalkTest, DocumentosShowsTheTradeBillAndThePendingStubs) {
  std::vector<std::string> previews;
  Entry("romaneio", "978", {}, [&](QWidget* w) {
    auto* grid = Control<QTableView>(w, "cxGrid2");
    ASSERT_NE(grid, nullptr);
    // the two authorised invoices ticked, 9783 (typing) not
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
      bool typing = false;
      for (int c = 1; c < grid->model()->columnCount(); ++c)
        typing = typing || grid->model()->index(row, c).data().toString() == "9783";
      const bool ticked = grid->model()->index(row, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked;
      if (ticked == typing) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualRect(grid->model()->index(row, 1)).center());
        QTest::keyClick(grid, Qt::Key_Space);
        QApplication::processEvents();
      }
    }
    const std::set<QWidget*> before = walk::Shown();
    std::set<QWidget*> done;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
      for (QWidget* p : walk::Shown()) {
        if (before.count(p) || done.count(p) || p->objectName().isEmpty() || qobject_cast<QMessageBox*>(p)) continue;
        done.insert(p);
        walk::WalkTabs(p, "romaneio Documentos > " + walk::Name(p), faults);
        previews.push_back(walk::Name(p));
        Picture(p, previews.size() == 1 ? "window-preview-duplicata" : "window-preview-canhotos");
        p->close();
      }
    });
    timer.start(50);
    Control<QAbstractButton>(w, "btnDocumentos")->click();
    timer.stop();
  });
  EXPECT_EQ(previews, (std::vector<std::string>{"F_Preview", "F_Preview"}));
  std::ifstream record(dir / "shell.txt");
  const std::string printed((std::istreambuf_iterator<char>(record)), std::istreambuf_iterator<char>());
  EXPECT_NE(printed.find("Merge.pdf"), std::string::npos) << printed;
}

}  // namespace

#endif
