// The list-screen base over a real table: rights from the server package, button states,
// ordering by a column, the criteria filter kept between filterings, and the printed listing.
#include <cstdio>
#include <filesystem>
#include <memory>

#include "framework/C_FiltroGlobal2.h"
#include "db/Field.h"
#include "report/PreviewForm.h"
#include "shell/Shell.h"
#include "report/Spool.h"
#include "Telas.h"
#include "host/U_RotinasGlobais.h"
#include "ui/cxGrid.h"

namespace {

// Exercises the list screen against a real table of numbered people, inside its own modal loop.
// Abre must come first, as it creates the table and the screen that the other helpers reach
// through f. Mostra queues the check, runs the modal loop and closes the screen without freeing
// it, so one test can show the same screen several times. Inside a check, the script for a dialog
// has to be queued before the call that opens it, because that call returns only when the dialog
// closes.
class Lista : public Ambiente {
 protected:
  void Abre(int linhas) {
    CriaTabelaPessoa(*this, *sessao, linhas);
    f = TCustomForm::Create<TF_TesteLista>(Application);
  }
  void TearDown() override {
    // The screen goes before the environment it works in; f is still null when a test fails before
    // Abre creates it.
    if (f) f->Free();
    Ambiente::TearDown();
  }
  // Runs `check` inside the screen's modal loop, then closes the screen.
  void Mostra(std::function<void()> check) {
    // Queued ahead of ShowModal, which blocks. The closing click is added only after check has
    // run, so it lands behind any steps the check queued itself.
    user->QueueAction(
        [this, check] {
          check();
          Roteiro("click F_TesteLista.B_Sair");
        },
        "check");
    f->ShowModal();
  }
  // The filter button as the user clicks it: a silent abort ends the click quietly.
  void Filtra() {
    Application->HandleEvent(f->B_Filtro, [this] { f->B_Filtro->Click(); });
  }
  TF_TesteLista* f = nullptr;
};

std::string Texto(const TStrings& sql) { return sql.Text(); }

// Runs a shell command and returns what it wrote to standard output. When popen fails the pointer
// is null, the loop never starts and the result is an empty string; the exit status is dropped, so
// callers judge by the text alone.
std::string Comando(const std::string& c) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(c.c_str(), "r"), pclose);
  char buf[4096];
  size_t n;
  while (p && (n = fread(buf, 1, sizeof buf, p.get())) > 0) out.append(buf, n);
  return out;
}

}  // namespace

TEST_F(Lista, RightsDeniedByTheServerPackageDisableTheirButtons) {
  struct Caso {
    int noInsert, noUpdate, noDelete, linhas;
    // Novo depends on the insert right alone, while the other three also need a row. With {1, 0,
    // 0, 0} the insert right is denied and the list is empty, so all four are off.
    bool novo, altera, exclui, imprime;
  } casos[] = {
      {0, 0, 1, 3, true, true, false, true},    // no delete, rows present
      {1, 1, 0, 3, false, true, true, true},    // no update still lets the editor open (read-only)
      {0, 0, 0, 0, true, false, false, false},  // an empty list
      {1, 0, 0, 0, false, false, false, false},
  };
  for (const Caso& c : casos) {
    // From the second case on, the previous screen is freed before its table is dropped, and the
    // table must be gone because Abre creates it again.
    if (f) {
      f->Free();
      Executa("DROP TABLE NORVA.TESTE_PESSOA");
    }
    Abre(c.linhas);
    // Set after the screen is built and before it is shown, so the checks hold only if the screen
    // reads the rights on showing.
    Direitos(c.noInsert, c.noUpdate, c.noDelete);
    Mostra([&] {
      EXPECT_EQ(f->NO_Insert, c.noInsert == 1);
      EXPECT_EQ(f->NO_Update, c.noUpdate == 1);
      EXPECT_EQ(f->NO_Delete, c.noDelete == 1);
      EXPECT_EQ(f->B_Novo->Enabled(), c.novo);
      EXPECT_EQ(f->B_Altera->Enabled(), c.altera);
      EXPECT_EQ(f->B_Exclui->Enabled(), c.exclui);
      EXPECT_EQ(f->B_Print->Enabled(), c.imprime);
      // The menu items must follow their buttons, or a denied action would still be offered by the
      // menu.
      EXPECT_EQ(f->Novo1->Enabled(), c.novo);
      EXPECT_EQ(f->Altera1->Enabled(), c.altera);
      EXPECT_EQ(f->Exclui1->Enabled(), c.exclui);
      EXPECT_EQ(f->Imprime1->Enabled(), c.imprime);
    });
  }
}

TEST_F(Lista, MenuShortcutsClickTheirButtons) {
  Abre(2);
  int exclui = 0;
  // Replaces the screen's own handler, so the shortcut is counted and no row is deleted.
  f->B_Exclui->OnClick = [&](TObject*) { ++exclui; };
  Roteiro("key F_TesteLista.DBGrid1 Ctrl+Del");
  Mostra([] {});
  EXPECT_EQ(exclui, 1);
}

TEST_F(Lista, TitleClicksReplaceOnlyTheOrderLines) {
  Abre(3);
  // Starts from a statement without marker lines: the first click has to add both markers, and the
  // second must change nothing but the line under the ORDER BY marker.
  f->MainTable->SQL().Clear();
  f->MainTable->SQL().Add("SELECT ID, NOME FROM NORVA.TESTE_PESSOA");
  std::string primeira, segunda;
  Mostra([&] {
    f->CliqueTitulo(f->DBGrid1->Columns(1));
    primeira = Texto(f->MainTable->SQL());
    f->CliqueTitulo(f->DBGrid1->Columns(0));
    segunda = Texto(f->MainTable->SQL());
    // The list is open again after the reordering and stands on its first row, ID 1.
    EXPECT_EQ(f->MainTable->FieldByName("ID")->AsInteger(), 1);
  });
  EXPECT_EQ(primeira,
            "SELECT ID, NOME FROM NORVA.TESTE_PESSOA\r\n/* Clausula WHERE */\r\n/* Clausula ORDER BY */\r\n"
            "ORDER BY \"NOME\"\r\n");
  EXPECT_EQ(segunda,
            "SELECT ID, NOME FROM NORVA.TESTE_PESSOA\r\n/* Clausula WHERE */\r\n/* Clausula ORDER BY */\r\n"
            "ORDER BY \"ID\"\r\n");
}

namespace {

// One criterion as the dialog stores it, all in text, with dates typed as dd/mm/yyyy. The
// connector joins a row to the one before it, so the first row's "E" never reaches the statement.
struct Criterio {
  std::string conector, campo, operador, valor1, valor2;
};

// Puts criteria rows into the screen's remembered criteria.
void Lembra(TQuery* q, const std::vector<Criterio>& linhas) {
  for (const Criterio& c : linhas) {
    // Append order matters: a row's position becomes the first number of its parameter, so the
    // second row binds FILTRO_2_1.
    q->Append();
    q->FieldByName("CONECTOR")->SetAsString(c.conector);
    q->FieldByName("CAMPO")->SetAsString(c.campo);
    q->FieldByName("OPERADOR")->SetAsString(c.operador);
    q->FieldByName("VALOR1")->SetAsString(c.valor1);
    q->FieldByName("VALOR2")->SetAsString(c.valor2);
    q->Post();
  }
}

// The WHERE block is expected between these two pieces. Without criteria the statement is Base
// directly followed by Ordem, with no WHERE marker.
const std::string Base = "SELECT ID, NOME, NASCIMENTO, VALOR\r\n  FROM NORVA.TESTE_PESSOA\r\n";
const std::string Ordem = "/* Clausula ORDER BY */\r\nORDER BY ID\r\n";

}  // namespace

TEST_F(Lista, FilterWritesTheWhereLinesAndBindsTheValues) {
  Abre(40);
  // Parameters are named FILTRO_row_value. "2, 5 ,9" under DENTRO is split at the commas and
  // trimmed into three of them, CONTENDO wraps its word in percent signs, and NULO ignores 12 and
  // 13 and binds nothing. In the OU case, Pessoa 7 plus the IDs above 38 (39 and 40) make 3 rows.
  struct Caso {
    std::vector<Criterio> criterios;
    std::string where;
    std::vector<std::pair<std::string, std::string>> valores;
    int linhas;
  } casos[] = {
      {{{"E", "NOME", "IGUAL", " Pessoa 7 ", ""}},
       "/* Clausula WHERE */\r\nWHERE \r\n  \"NOME\" = :FILTRO_1_1\r\n",
       {{"FILTRO_1_1", "Pessoa 7"}},
       1},
      {{{"E", "NOME", "IGUAL", "Pessoa 7", ""}, {"OU", "ID", "MAIOR", "38", ""}},
       "/* Clausula WHERE */\r\nWHERE \r\n  \"NOME\" = :FILTRO_1_1\r\nOR  \"ID\" > :FILTRO_2_1\r\n",
       {{"FILTRO_1_1", "Pessoa 7"}, {"FILTRO_2_1", "38"}},
       3},
      {{{"E", "NASCIMENTO", "ENTRE", "01/01/2024", "03/01/2024"}, {"E", "NOME", "CONTENDO", "ssoa 1", ""}},
       "/* Clausula WHERE */\r\nWHERE \r\n  \"NASCIMENTO\" BETWEEN :FILTRO_1_1 AND :FILTRO_1_2\r\n"
       "AND  \"NOME\" LIKE :FILTRO_2_1\r\n",
       {{"FILTRO_1_1", "01/01/2024"}, {"FILTRO_1_2", "03/01/2024"}, {"FILTRO_2_1", "%ssoa 1%"}},
       1},
      {{{"E", "VALOR", "NULO", "12", "13"}}, "/* Clausula WHERE */\r\nWHERE \r\n  \"VALOR\" IS NULL \r\n", {}, 0},
      {{{"E", "ID", "DENTRO", "2, 5 ,9", ""}},
       "/* Clausula WHERE */\r\nWHERE \r\n  \"ID\" IN (:FILTRO_1_1, :FILTRO_1_2, :FILTRO_1_3)\r\n",
       {{"FILTRO_1_1", "2"}, {"FILTRO_1_2", "5"}, {"FILTRO_1_3", "9"}},
       3},
      {{}, "", {}, 40},
  };
  for (const Caso& c : casos) {
    std::string sql;
    std::vector<std::pair<std::string, std::string>> valores;
    // No case expects -1, so a check that never ran cannot pass.
    int linhas = -1;
    // All cases share one screen. Each showing has to start with no remembered criteria, otherwise
    // rows of the previous case would add to the count checked at the end.
    Mostra([&] {
      Lembra(f->Q_Criterio_Filtro2, c.criterios);
      Roteiro("click F_FiltroGlobal2.B_OK1");
      Filtra();
      sql = Texto(f->MainTable->SQL());
      for (int i = 0; i < f->MainTable->ParamCount(); ++i) {
        TParam* p = f->MainTable->Params().Items(i);
        // Date parameters are written back in the typed format, so they compare with the criteria
        // as plain text.
        valores.push_back({p->Name(), p->DataType() == ftDateTime || p->DataType() == ftDate
                                          ? FormatDateTime("dd/mm/yyyy", p->AsDateTime())
                                          : p->AsString()});
      }
      linhas = f->MainTable->RecordCount();
      EXPECT_EQ(f->Q_Criterio_Filtro2->RecordCount(), static_cast<int>(c.criterios.size()));
    });
    EXPECT_EQ(sql, Base + c.where + Ordem);
    EXPECT_EQ(valores, c.valores);
    EXPECT_EQ(linhas, c.linhas) << sql;
  }
}

TEST_F(Lista, CriteriaAreRememberedUntilTheScreenCloses) {
  Abre(10);
  Mostra([&] {
    Lembra(f->Q_Criterio_Filtro2, {{"E", "ID", "MENOR", "4", ""}});
    Roteiro("click F_FiltroGlobal2.B_OK1");
    Filtra();
    EXPECT_EQ(f->MainTable->RecordCount(), 3);
    // The next filter starts from the remembered row; cancelling keeps everything.
    int vistas = -1;
    // Runs while the dialog is open, the only time F_FiltroGlobal2 can be followed; it is null
    // again once Filtra returns.
    user->QueueAction([&] { vistas = f->F_FiltroGlobal2->Q_Criterio->RecordCount(); }, "rows in the dialog");
    Roteiro("click F_FiltroGlobal2.B_Cancela1");
    Filtra();
    EXPECT_EQ(vistas, 1);
    EXPECT_EQ(f->Q_Criterio_Filtro2->RecordCount(), 1);
    EXPECT_EQ(f->MainTable->RecordCount(), 3);
    EXPECT_EQ(f->F_FiltroGlobal2, nullptr);
  });
  // Showing the same screen again starts with no criteria, so they last for one showing and not
  // for the life of the form.
  Mostra([&] { EXPECT_EQ(f->Q_Criterio_Filtro2->RecordCount(), 0); });
}

TEST_F(Lista, InvalidDateOrStatementLeavesTheListAsItWas) {
  Abre(5);
  struct Caso {
    Criterio criterio;
    // "x" fails as a date and "abc" fails against a numeric column, and each has its own message.
    // Mensagens is searched for that text only, so messages of the earlier case do no harm.
    std::string mensagem;
  } casos[] = {{{"E", "NASCIMENTO", "MAIOR", "x", ""}, "Formato válido : DD/MM/AAAA"},
               {{"E", "VALOR", "MAIOR", "abc", ""}, "Erro no Critério de Seleção!"}};
  for (const Caso& c : casos) {
    std::string antes, depois;
    Mostra([&] {
      // Read while the screen is shown, just before filtering, so the comparison covers this one
      // attempt.
      antes = Texto(f->MainTable->SQL());
      Lembra(f->Q_Criterio_Filtro2, {c.criterio});
      Roteiro("click F_FiltroGlobal2.B_OK1");
      Filtra();
      depois = Texto(f->MainTable->SQL());
    });
    EXPECT_EQ(depois, antes);
    EXPECT_NE(Mensagens().find(c.mensagem), std::string::npos) << Mensagens();
  }
}

TEST_F(Lista, ListingOfAThreePageGridHasTitlesAndPageNumbersOnEveryPage) {
  Abre(130);
  namespace fs = std::filesystem;
  // The process id keeps test runs going on at the same time out of each other's folder.
  fs::path pasta = fs::temp_directory_path() / ("framework_tests_" + std::to_string(getpid()));
  fs::remove_all(pasta);
  report::Spool::SetFolder(pasta.string());
  // Shell requests are recorded here, which is how the test learns the name of the PDF that was
  // printed.
  shell::SetRecordFile((pasta / "shell.txt").string());
  Mostra([&] {
    f->DBGrid1->Columns(1)->Title().Caption = "Nome da pessoa";
    // Queued before the click because the preview opens inside it: the script prints, then closes
    // the preview so that Click can return.
    Roteiro("click QRStandardPreview.Imprimir\nclick QRStandardPreview.Fechar");
    f->B_Print->Click();
  });
  shell::SetRecordFile("");
  std::vector<shell::Request> impressos = shell::ReadRecordFile((pasta / "shell.txt").string());
  // Stops the test here, since the next line reads the first request.
  ASSERT_EQ(impressos.size(), 1u);
  const std::string pdf = impressos[0].file;
  std::string info = Comando("pdfinfo " + pdf);
  size_t paginas = info.find("Pages:");
  ASSERT_NE(paginas, std::string::npos) << info;
  // Skips the six characters of "Pages:"; stoi passes over the blanks that follow and stops at the
  // end of the number.
  EXPECT_EQ(std::stoi(info.substr(paginas + 6)), 3) << info;
  for (int p = 1; p <= 3; ++p) {
    // Equal -f and -l limit the text to page p, and the final dash sends it to standard output,
    // where Comando reads it.
    std::string texto = Comando("pdftotext -f " + std::to_string(p) + " -l " + std::to_string(p) + " " + pdf + " -");
    for (const char* titulo : {"ID", "Nome da pessoa", "NASCIMENTO", "VALOR", "Listagem Pessoas"})
      EXPECT_NE(texto.find(titulo), std::string::npos) << "page " << p << ": " << titulo;
    EXPECT_NE(texto.find("Página:"), std::string::npos);
    // The page number has to stand alone on its line; a bare search for "1" would also match the
    // rows.
    EXPECT_NE(texto.find("\n" + std::to_string(p) + "\n"), std::string::npos) << texto;
  }
  std::string tudo = Comando("pdftotext " + pdf + " -");
  // The last of the 130 rows proves the listing ran to the end of the table.
  EXPECT_NE(tudo.find("Pessoa 130"), std::string::npos);
  fs::remove_all(pasta);
}

TEST_F(Lista, DevExpressTitleClicksReverseTheOrder) {
  Abre(3);
  // Owned by the screen, so it is destroyed along with it in TearDown.
  auto* view = new TcxGridDBTableView(f);
  view->SetName("cxGridTV");
  view->DataController()->SetDataSource(f->DS_MainTable);
  TcxGridDBColumn* nome = view->CreateColumn();
  nome->DataBinding()->SetFieldName("NOME");
  view->OnColumnHeaderClick = [this](TcxCustomGridTableView* v, TcxGridDBColumn* c) {
    // The cast is valid because this handler is attached only to the view created above.
    f->CliqueTituloCxGrid(static_cast<TcxGridDBTableView*>(v), c);
  };
  std::vector<std::string> ordens;
  Mostra([&] {
    for (int i = 0; i < 2; ++i) {
      view->TitleClick(nome);
      const TStrings& sql = f->MainTable->SQL();
      // The order is the last line of the statement, so the final string holds the direction each
      // click chose.
      ordens.push_back(sql.Strings(sql.Count() - 1));
    }
    EXPECT_TRUE(f->MainTable->Active());
  });
  // The first click on the column sorts descending and the next one turns it round.
  EXPECT_EQ(ordens, (std::vector<std::string>{"ORDER BY \"NOME\" DESC", "ORDER BY \"NOME\" ASC"}));
}

TEST_F(Lista, EnterInTheLastGridColumnGoesBackToTheFirstAndStaysInTheGrid) {
  Abre(2);
  Mostra([&] {
    f->SetActiveControl(f->DBGrid1);
    // Starts on the last column, so the first Enter must wrap to index 0 and the second step on to
    // 1, with the focus still in the grid.
    f->DBGrid1->SetSelectedIndex(f->DBGrid1->ColumnCount() - 1);
    f->TypeChar(U'\r');
    EXPECT_EQ(f->DBGrid1->SelectedIndex(), 0);
    f->TypeChar(U'\r');
    EXPECT_EQ(f->DBGrid1->SelectedIndex(), 1);
    EXPECT_EQ(f->ActiveControl(), f->DBGrid1);
  });
}

TEST_F(Lista, TheUserTypesACriterionInTheDialog) {
  Abre(12);
  std::string sql;
  int linhas = -1;
  Mostra([&] {
    // Post comes before OK so that the typed row is stored in the dialog's criteria when they are
    // applied.
    Roteiro(R"(
      choose F_FiltroGlobal2.DBNavigator1 Insert
      choose F_FiltroGlobal2.DBComboBox1 NOME
      choose F_FiltroGlobal2.DBComboBox2 FINALIZADO
      type F_FiltroGlobal2.DBEdit1 1
      choose F_FiltroGlobal2.DBNavigator1 Post
      click F_FiltroGlobal2.B_OK1
    )");
    Filtra();
    sql = Texto(f->MainTable->SQL());
    linhas = f->MainTable->RecordCount();
    // FINALIZADO puts the percent sign only in front, so "1" has to end the name.
    EXPECT_EQ(f->MainTable->ParamByName("FILTRO_1_1")->AsString(), "%1");
    EXPECT_EQ(f->Q_Criterio_Filtro2->RecordCount(), 1);
  });
  EXPECT_EQ(sql, Base + "/* Clausula WHERE */\r\nWHERE \r\n  \"NOME\" LIKE :FILTRO_1_1\r\n" + Ordem);
  EXPECT_EQ(linhas, 2);  // "Pessoa 1" and "Pessoa 11"
}

TEST_F(Lista, ChoosingNuloClearsTheValues) {
  Abre(2);
  Mostra([&] {
    // Seeded with text, so the blanks expected at the end prove that the queued action really read
    // the fields.
    std::string v1 = "x", v2 = "x";
    // The value is typed before NULO is chosen, so there is something for the choice to clear.
    Roteiro(R"(
      choose F_FiltroGlobal2.DBNavigator1 Insert
      type F_FiltroGlobal2.DBEdit1 abc
      choose F_FiltroGlobal2.DBComboBox2 NULO
    )");
    user->QueueAction(
        [&] {
          v1 = f->F_FiltroGlobal2->Q_Criterio->FieldByName("VALOR1")->AsString();
          v2 = f->F_FiltroGlobal2->Q_Criterio->FieldByName("VALOR2")->AsString();
          f->F_FiltroGlobal2->SetActiveControl(f->F_FiltroGlobal2->DBEdit1);
          // Called directly with a null Sender: with NULO chosen, entering a value field has to
          // make it read-only.
          f->F_FiltroGlobal2->DBEdit1Click(nullptr);
          EXPECT_TRUE(f->F_FiltroGlobal2->DBEdit1->ReadOnly());
          f->F_FiltroGlobal2->DBEdit2Click(nullptr);
          EXPECT_TRUE(f->F_FiltroGlobal2->DBEdit2->ReadOnly());
        },
        "values");
    Roteiro("click F_FiltroGlobal2.B_Cancela1");
    Filtra();
    // Trimmed because a cleared value may come back as blanks rather than as an empty string.
    EXPECT_EQ(Trim(v1), "");
    EXPECT_EQ(Trim(v2), "");
  });
}

TEST_F(Lista, TheScreenMarksItselfAsAListAndKeepsItsName) {
  // Both globals are reset before the screen exists, so values left by an earlier test cannot
  // satisfy the checks.
  FormularioLista = false;
  NomeTelaAtual.clear();
  Abre(1);
  EXPECT_TRUE(FormularioLista);
  std::string nome;
  Mostra([&] { nome = NomeTelaAtual; });
  EXPECT_EQ(nome, "F_TesteLista");
}
