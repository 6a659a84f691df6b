// The oldest search dialog: the caller's statement with its WordSearch parameter, the search
// modes, the kept row and the title click that reverses the order.
#include "Ambiente.h"
#include "framework/C_PesquisaGlobal.h"
#include "ui/DBGrids.h"

namespace {

// Runs the search dialog on a small table of four states, with accented names, through the global
// F_PesquisaGlobal. SetUp gives the dialog a statement whose WordSearch parameter it fills from
// the typed word, and the tests queue their clicks and readings before calling Open, which returns
// when the dialog closes. Readings queued between script steps see the query as it stands at that
// moment.
class PesquisaAntiga : public Ambiente {
 protected:
  void SetUp() override {
    Ambiente::SetUp();
    Executa("CREATE TABLE NORVA.TESTE_UF (SIGLA VARCHAR2(2), NOME VARCHAR2(40))");
    for (auto [s, n] : {std::pair{"PR", "PARANÁ"}, {"SP", "SÃO PAULO"}, {"PA", "PARÁ"}, {"RS", "RIO GRANDE DO SUL"}}) {
      std::vector<oracle::Bind> b{{"S", oracle::Value::FromText(s)}, {"N", oracle::Value::FromText(n)}};
      sessao->Execute("INSERT INTO NORVA.TESTE_UF (SIGLA, NOME) VALUES (:S, :N)", b);
    }
    F_PesquisaGlobal = TCustomForm::Create<TF_PesquisaGlobal>(Application);
    F_PesquisaGlobal->Query->SQL().Add("SELECT SIGLA, NOME FROM NORVA.TESTE_UF WHERE NOME LIKE :WordSearch");
    // Result fields count from 1: here Open returns SIGLA, and GetResults(2) gives NOME.
    F_PesquisaGlobal->ResultField = 1;
  }
  void TearDown() override {
    if (F_PesquisaGlobal) F_PesquisaGlobal->Free();
    // Cleared because the pointer is global and would otherwise outlive the dialog it points to.
    F_PesquisaGlobal = nullptr;
    Ambiente::TearDown();
  }
  int Linhas() { return F_PesquisaGlobal->Query->RecordCount(); }
};

}  // namespace

TEST_F(PesquisaAntiga, SearchModesBindTheUpperCasedWord) {
  struct Caso {
    const char* radio;
    const char* palavra;
    // "ar" is inside PARANÁ and PARÁ, "pa" begins both, and "á" ends both. The last case also
    // needs the accented letter to be upper-cased, since the names are stored in capitals.
    int linhas;
  } casos[] = {{"RadioConteudo", "ar", 2}, {"RadioIniciado", "pa", 2}, {"RadioFinalizado", "á", 2}};
  for (const Caso& c : casos) {
    int vazia = -1, achadas = -1;
    // Runs before anything is typed, so all four rows must show. The dialog is reused for each
    // case, so this also proves that the previous word was not kept.
    user->QueueAction([&] { vazia = Linhas(); }, "rows on show");
    Roteiro(std::string("click F_PesquisaGlobal.") + c.radio + "\ntype F_PesquisaGlobal.Edit_WordSearch " + c.palavra +
            "\nclick F_PesquisaGlobal.B_Pesquisa");
    user->QueueAction([&] { achadas = Linhas(); }, "rows found");
    Roteiro("click F_PesquisaGlobal.B_Cancela");
    // Leaving through B_Cancela returns null, even though the search found rows.
    EXPECT_TRUE(F_PesquisaGlobal->Open().IsNull());
    EXPECT_EQ(vazia, 4) << c.radio;
    EXPECT_EQ(achadas, c.linhas) << c.radio;
  }
}

TEST_F(PesquisaAntiga, OkKeepsEveryFieldOfTheChosenRow) {
  Roteiro(R"(
    type F_PesquisaGlobal.Edit_WordSearch paulo
    click F_PesquisaGlobal.B_Pesquisa
    click F_PesquisaGlobal.B_OK
  )");
  EXPECT_EQ(F_PesquisaGlobal->Open().AsString(), "SP");
  EXPECT_EQ(F_PesquisaGlobal->GetResults(2).AsString(), "SÃO PAULO");
  // The statement selects two columns, so a third result is null rather than an error.
  EXPECT_TRUE(F_PesquisaGlobal->GetResults(3).IsNull());
}

TEST_F(PesquisaAntiga, TitleClicksRewriteTheOrderAndKeepTheCondition) {
  std::vector<std::string> textos;
  std::vector<std::string> primeiras;
  user->QueueAction(
      [&] {
        for (int i = 0; i < 2; ++i) {
          // Column 1 is NOME, and the second click on the same title has to reverse the order.
          F_PesquisaGlobal->DBGrid1TitleClick(F_PesquisaGlobal->DBGrid1->Columns(1));
          textos.push_back(Trim(F_PesquisaGlobal->Query->SQL().Text()));
          primeiras.push_back(F_PesquisaGlobal->Query->FieldByName("NOME")->AsString());
        }
      },
      "two title clicks");
  Roteiro("click F_PesquisaGlobal.B_Cancela");
  F_PesquisaGlobal->Open();
  // Stops the test here if the clicks did not both run, since the texts are read by index below.
  ASSERT_EQ(textos.size(), 2u);
  EXPECT_EQ(textos[0],
            "SELECT SIGLA, NOME FROM NORVA.TESTE_UF where NOME LIKE :WordSearch order by \"NOME\" ASC /* ORDER ASC */");
  EXPECT_EQ(textos[1],
            "SELECT SIGLA, NOME FROM NORVA.TESTE_UF where NOME LIKE :WordSearch order by \"NOME\" DESC /* ORDER DESC */");
  // PARANÁ comes before PARÁ because they part at the fourth letter, where a plain A sorts ahead
  // of Á in binary order; descending, SÃO PAULO leads.
  EXPECT_EQ(primeiras, (std::vector<std::string>{"PARANÁ", "SÃO PAULO"}));
}

TEST_F(PesquisaAntiga, AFailingTitleClickPutsTheStatementBack) {
  // An ORDER BY inside a subquery comes before the WHERE: the rewrite loses the closing parenthesis.
  const std::string original =
      "SELECT * FROM (SELECT SIGLA, NOME FROM NORVA.TESTE_UF ORDER BY SIGLA) WHERE NOME LIKE :WordSearch";
  // Replaces the fixture's statement before Open, so the dialog starts with one that runs but
  // cannot survive the rewrite.
  F_PesquisaGlobal->Query->SQL().SetText(original);
  std::string depois;
  bool aberta = false;
  user->QueueAction(
      [&] {
        // HandleEvent takes the error as it would for a real click, so the lines after it still
        // run and read the state the failure left.
        Application->HandleEvent(nullptr,
                                 [&] { F_PesquisaGlobal->DBGrid1TitleClick(F_PesquisaGlobal->DBGrid1->Columns(1)); });
        depois = Trim(F_PesquisaGlobal->Query->SQL().Text());
        aberta = F_PesquisaGlobal->Query->Active();
      },
      "title click");
  Roteiro("click F_PesquisaGlobal.B_Cancela");
  F_PesquisaGlobal->Open();
  EXPECT_EQ(depois, original);
  // Putting the text back is not enough: the query must also be open again, so the user still sees
  // the rows.
  EXPECT_TRUE(aberta);
  EXPECT_NE(Mensagens().find("MESSAGE error"), std::string::npos) << Mensagens();
  EXPECT_NE(Mensagens().find("Erro no filtro!"), std::string::npos) << Mensagens();
}
