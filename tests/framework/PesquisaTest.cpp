// The search dialogs over a real table: the value of the chosen row, the word search with bound
// values, and the title click.
#include "Ambiente.h"
#include "framework/C_PesquisaGlobal.h"
#include "framework/C_PesquisaGlobal2.h"
#include "framework/C_PesquisaGlobal5.h"
#include "ui/DBGrids.h"

namespace {

// Open runs the dialog and returns once it closes, so each test queues its script steps and
// actions first and reads the results afterwards. Both dialogs are made anew for each test over
// the same five rows.
class Pesquisa : public Ambiente {
 protected:
  void SetUp() override {
    Ambiente::SetUp();
    Executa("CREATE TABLE NORVA.TESTE_CIDADE (ID NUMBER(5) NOT NULL, NOME VARCHAR2(60))");
    const char* nomes[] = {"Curitiba", "Cabo Frio", "Abaetetuba", "São Paulo", "Ponta Grossa"};
    // IDs follow the array order, so Curitiba is 1, Cabo Frio 2, Abaetetuba 3, São Paulo 4 and
    // Ponta Grossa 5. The expected rows and values below depend on this order.
    for (int i = 0; i < 5; ++i) {
      std::vector<oracle::Bind> b{{"ID", oracle::Value::FromInteger(i + 1)}, {"NOME", oracle::Value::FromText(nomes[i])}};
      sessao->Execute("INSERT INTO NORVA.TESTE_CIDADE (ID, NOME) VALUES (:ID, :NOME)", b);
    }
    F_PesquisaGlobal5 = TCustomForm::Create<TF_PesquisaGlobal5>(Application);
    F_PesquisaGlobal2 = TCustomForm::Create<TF_PesquisaGlobal2>(Application);
  }
  void TearDown() override {
    // The pointers are globals and may still be null when SetUp stopped early. They are reset
    // after the release so that nothing keeps a freed form.
    if (F_PesquisaGlobal5) F_PesquisaGlobal5->Free();
    if (F_PesquisaGlobal2) F_PesquisaGlobal2->Free();
    F_PesquisaGlobal5 = nullptr;
    F_PesquisaGlobal2 = nullptr;
    Ambiente::TearDown();
  }
  // Keeps the statement text of the dialog's query at this step.
  void Guarda(TQuery* q, std::string& texto) {
    // The action runs later, inside Open, and writes through the reference, so the string passed
    // in must outlive that call.
    user->QueueAction([q, &texto] { texto = q->SQL().Text(); }, "keep the statement");
  }
  const std::string sql = "SELECT ID, NOME FROM NORVA.TESTE_CIDADE";
};

}  // namespace

TEST_F(Pesquisa, OkReturnsTheResultFieldOfTheChosenRow) {
  Roteiro(R"(
    key F_PesquisaGlobal5.DBGrid1 Down
    click F_PesquisaGlobal5.B_OK
  )");
  // The rows are sorted by ID, so one Down goes from ID 1 to ID 2. The result field is counted
  // from 1, and field 2 is NOME, which gives "Cabo Frio".
  Variant v = F_PesquisaGlobal5->Open(sql, 2, 1, 1, pgSingle, "ID");
  EXPECT_EQ(v.AsString(), "Cabo Frio");
  EXPECT_FALSE(F_PesquisaGlobal5->Query->Active());
  EXPECT_EQ(F_PesquisaGlobal5->Query->SQL().Text(),
            "SELECT * FROM (\r\n" + sql + "\r\n)\r\n/* Clausula WHERE */\r\n/* Clausula ORDER BY */\r\nORDER BY \"ID\"\r\n");
}

TEST_F(Pesquisa, CancelAndEscReturnNull) {
  // Both ways out run on the same dialog object, so the second pass also shows that it can be
  // opened again after a cancel.
  for (const char* passo : {"click F_PesquisaGlobal5.B_Cancela", "key F_PesquisaGlobal5.DBGrid1 Esc"}) {
    Roteiro(passo);
    EXPECT_TRUE(F_PesquisaGlobal5->Open(sql, 2, 1, 1, pgSingle, "").IsNull()) << passo;
  }
}

TEST_F(Pesquisa, WordSearchBindsTheValueAndReplacesTheEarlierPredicate) {
  std::string primeira, segunda;
  Roteiro(R"(
    type F_PesquisaGlobal5.Word_Search ab
    key F_PesquisaGlobal5.Word_Search Enter
  )");
  // Queued between the two searches, so it sees the statement of the first one. "ab" occurs in
  // both "Cabo Frio" and "Abaetetuba"; a single match would have closed the dialog here.
  Guarda(F_PesquisaGlobal5->Query, primeira);
  Roteiro(R"(
    choose F_PesquisaGlobal5.ComboBox2 Finalizado
    type F_PesquisaGlobal5.Word_Search a
    key F_PesquisaGlobal5.Word_Search Enter
  )");
  Guarda(F_PesquisaGlobal5->Query, segunda);
  int linhas = 0;
  // The count has to be taken before the OK step, because the query is closed by the time Open
  // returns.
  user->QueueAction([&] { linhas = F_PesquisaGlobal5->Query->RecordCount(); }, "count");
  Roteiro("click F_PesquisaGlobal5.B_OK");
  Variant v = F_PesquisaGlobal5->Open(sql, 2, 2, 3, pgWordSearch, "ID");
  const std::string esperada = "SELECT * FROM (\r\n" + sql +
                               "\r\n)\r\n/* Clausula WHERE */\r\nWHERE Upper(\"NOME\") LIKE :PESQUISA\r\n"
                               "/* Clausula ORDER BY */\r\nORDER BY \"ID\"\r\n";
  EXPECT_EQ(primeira, esperada);
  // The same text after two searches means that the second predicate took the place of the first
  // instead of being added to it.
  EXPECT_EQ(segunda, esperada);
  // The typed word travels in the parameter :PESQUISA and must not appear in the statement.
  EXPECT_EQ(primeira.find("ab"), std::string::npos);
  EXPECT_EQ(linhas, 3);  // "Curitiba", "Abaetetuba" and "Ponta Grossa"
  EXPECT_EQ(v.AsString(), "Curitiba");
}

TEST_F(Pesquisa, ASearchFindingOneRowConfirmsAtOnce) {
  Roteiro(R"(
    type F_PesquisaGlobal5.Word_Search tetu
    key F_PesquisaGlobal5.Word_Search Enter
  )");
  // "tetu" occurs only in "Abaetetuba", and result field 1 is ID, hence 3. The script has no OK
  // step, and nothing may be left waiting in the queue.
  Variant v = F_PesquisaGlobal5->Open(sql, 1, 2, 3, pgWordSearch, "");
  EXPECT_EQ(v.AsInteger(), 3);
  EXPECT_FALSE(user->Pending());
}

TEST_F(Pesquisa, CaseOptions) {
  struct Caso {
    const char* radio;
    const char* palavra;
    int linhas;
  } casos[] = {{"RadioMaiuscula", "CURI", 1}, {"RadioMinuscula", "CURI", 1}, {"RadioIdentico", "curi", 0},
               {"RadioIdentico", "Curi", 1}};
  for (const Caso& c : casos) {
    // Starts at -1 so that a count that never ran cannot pass for the expected zero rows of
    // "curi".
    int linhas = -1;
    Roteiro(std::string("click F_PesquisaGlobal2.") + c.radio + "\ntype F_PesquisaGlobal2.Word_Search " + c.palavra +
            "\nclick F_PesquisaGlobal2.B_Pesquisa");
    user->QueueAction([&] { linhas = F_PesquisaGlobal2->Query->RecordCount(); }, "count");
    Roteiro("click F_PesquisaGlobal2.B_Cancela");
    // The first two options find "Curitiba" from "CURI" whatever its case, while RadioIdentico
    // compares the word as typed: "curi" finds nothing and "Curi" finds one row.
    F_PesquisaGlobal2->Open(sql, 2, 2, 1, pgWordSearch);
    EXPECT_EQ(linhas, c.linhas) << c.radio << " " << c.palavra;
  }
}

TEST_F(Pesquisa, TheTwinNeverConfirmsByItselfAndKeepsRowid) {
  Roteiro(R"(
    type F_PesquisaGlobal2.Word_Search tetu
    click F_PesquisaGlobal2.B_Pesquisa
  )");
  std::vector<std::string> colunas;
  user->QueueAction(
      [&] {
        for (int i = 0; i < F_PesquisaGlobal2->ComboBox1->Items()->Count(); ++i)
          colunas.push_back(F_PesquisaGlobal2->ComboBox1->Items()->Strings(i));
      },
      "columns");
  // The OK step is needed even though "tetu" leaves one row: this dialog stays open where
  // F_PesquisaGlobal5 would have confirmed.
  Roteiro("click F_PesquisaGlobal2.B_OK");
  // ROWID comes first in this statement, so NOME moves from position 2 to 3 for both the result
  // and the search column.
  Variant v = F_PesquisaGlobal2->Open("SELECT ROWID, ID, NOME FROM NORVA.TESTE_CIDADE", 3, 3, 1, pgWordSearch);
  EXPECT_EQ(v.AsString(), "Abaetetuba");
  EXPECT_EQ(colunas, (std::vector<std::string>{"ROWID", "ID", "NOME"}));
}

TEST_F(Pesquisa, TitleClickAfterASearchKeepsThePredicate) {
  std::string depois;
  Roteiro(R"(
    type F_PesquisaGlobal5.Word_Search a
    key F_PesquisaGlobal5.Word_Search Enter
  )");
  // Calls the title handler directly. Columns counts from 0, so index 1 is NOME.
  user->QueueAction([&] { F_PesquisaGlobal5->DBGrid1TitleClick(F_PesquisaGlobal5->DBGrid1->Columns(1)); },
                    "title NOME");
  Guarda(F_PesquisaGlobal5->Query, depois);
  Roteiro("click F_PesquisaGlobal5.B_OK");
  Variant v = F_PesquisaGlobal5->Open(sql, 2, 2, 3, pgWordSearch, "ID");
  // The predicate stays as the search left it, and the order changes from "ID" to "NOME".
  EXPECT_NE(depois.find("WHERE Upper(\"NOME\") LIKE :PESQUISA\r\n/* Clausula ORDER BY */\r\nORDER BY \"NOME\"\r\n"),
            std::string::npos)
      << depois;
  // All five names contain an "a", so the first row depends on the order alone: Curitiba by ID,
  // Abaetetuba by NOME.
  EXPECT_EQ(v.AsString(), "Abaetetuba");
}

TEST_F(Pesquisa, RowidIsHiddenAndLeavesTheColumnList) {
  // Starts as true, so the check below fails if the queued action never runs.
  bool rowidVisivel = true;
  std::string escolhida;
  std::vector<std::string> colunas;
  user->QueueAction(
      [&] {
        rowidVisivel = F_PesquisaGlobal5->DBGrid1->Columns(0)->Visible();
        escolhida = F_PesquisaGlobal5->ComboBox1->Text();
        for (int i = 0; i < F_PesquisaGlobal5->ComboBox1->Items()->Count(); ++i)
          colunas.push_back(F_PesquisaGlobal5->ComboBox1->Items()->Strings(i));
      },
      "columns");
  Roteiro("click F_PesquisaGlobal5.B_Cancela");
  F_PesquisaGlobal5->Open("SELECT ROWID, ID, NOME FROM NORVA.TESTE_CIDADE", 3, 3, 1, pgWordSearch, "");
  EXPECT_FALSE(rowidVisivel);
  EXPECT_EQ(colunas, (std::vector<std::string>{"ID", "NOME"}));
  // Position 3 counts ROWID, although the list leaves it out. The dialog must still preselect
  // NOME, which is the second entry of the list.
  EXPECT_EQ(escolhida, "NOME");
}
