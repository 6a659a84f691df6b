// A result longer than a screen: rows fetched as they are reached, with everything a dataset
// promises (count, navigation, Locate, filters, calculated fields, cached updates, events) as if
// every row had been read at the opening.
#include "DbFixture.h"

namespace {

constexpr int kRows = 1000;

constexpr const char* kLista = "select id, nome, valor from norva.db_teste order by id";

// With the parameter true, the lists' statements were each opened once before and closed with
// rows unread: a server database then hands over their first rows only, the others as reached.
class LongResultTest : public DbTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    session_->StartTransaction();
    for (int id = 4; id <= kRows; ++id)
      Exec("INSERT INTO NORVA.DB_TESTE (ID, NOME, VALOR) VALUES (" + std::to_string(id) + ", 'N" + std::to_string(id) +
           "', " + std::to_string(id) + ".5)");
    session_->Commit();
    if (GetParam())
      for (const char* sql : {kLista, "select id from norva.db_teste where id > 500 order by id"}) Lista(sql)->Close();
  }
  TQuery* Lista(const std::string& sql = kLista) {
    TQuery* q = NewQuery(sql);
    q->SetCachedUpdates(true);
    q->Open();
    return q;
  }
  static std::vector<int> Ids(TDataSet* q) {
    std::vector<int> ids;
    for (q->First(); !q->Eof(); q->Next()) ids.push_back(q->FieldByName("ID")->AsInteger());
    return ids;
  }
  static std::vector<int> Range(int from, int to) {
    std::vector<int> ids;
    for (int id = from; id <= to; ++id) ids.push_back(id);
    return ids;
  }
};

TEST_P(LongResultTest, CountNavigationAndSearchesSeeEveryRow) {
  TQuery* q = Lista();
  EXPECT_EQ(q->RecordCount(), kRows);
  EXPECT_FALSE(q->IsEmpty());
  EXPECT_EQ(q->FieldByName("ID")->AsInteger(), 1);
  q->SetRecNo(750);
  EXPECT_EQ(q->FieldByName("NOME")->AsString(), "N750");
  EXPECT_EQ(q->MoveBy(200), 200);
  EXPECT_EQ(q->FieldByName("ID")->AsInteger(), 950);
  EXPECT_EQ(q->MoveBy(100), 50);
  EXPECT_TRUE(q->Eof());
  q->First();
  q->Last();
  EXPECT_EQ(q->RecNo(), kRows);
  EXPECT_DOUBLE_EQ(q->FieldByName("VALOR")->AsFloat(), 1000.5);
  EXPECT_EQ(Ids(q), Range(1, kRows));
  EXPECT_EQ(q->RecordCount(), kRows);

  TQuery* busca = Lista();
  ASSERT_TRUE(busca->Locate("NOME", Variant("N901")));
  EXPECT_EQ(busca->RecNo(), 901);
  EXPECT_FALSE(busca->Locate("NOME", Variant("N1001")));
  EXPECT_EQ(busca->RecNo(), 901);
  EXPECT_EQ(VarToStr(Lista()->Lookup("ID", Variant(640), "NOME")), "N640");
  EXPECT_EQ(Lista()->FieldByName("NOME")->AsStringAt(999), "N999");
}

TEST_P(LongResultTest, TheCountFollowsTheParametersOfTheOpening) {
  TQuery* q = NewQuery("select id from norva.db_teste where id > :desde order by id");
  q->ParamByName("desde")->SetAsInteger(300);
  q->Open();
  q->ParamByName("desde")->SetAsInteger(900);  // not opened again
  EXPECT_EQ(q->RecordCount(), kRows - 300);
  EXPECT_EQ(Ids(q), Range(301, kRows));
}

TEST_P(LongResultTest, FilteredAndCalculatedRowsArriveLikeTheFirstOnes) {
  auto* dobro = new TFloatField(owner_.get());
  dobro->SetFieldName("DOBRO");
  dobro->SetFieldKind(fkCalculated);
  TQuery* q = NewQuery("select id, nome, valor from norva.db_teste order by id");
  dobro->SetDataSet(q);
  q->OnCalcFields = [](TDataSet* ds) { ds->FieldByName("DOBRO")->SetAsFloat(ds->FieldByName("VALOR")->AsFloat() * 2); };
  q->SetFilter("ID >= 800");
  q->SetFiltered(true);
  q->Open();
  EXPECT_EQ(q->FieldByName("ID")->AsInteger(), 800);
  EXPECT_EQ(q->RecordCount(), kRows - 799);
  EXPECT_EQ(Ids(q), Range(800, kRows));
  q->Last();
  EXPECT_DOUBLE_EQ(q->FieldByName("DOBRO")->AsFloat(), 2001.0);

  // a filter that lets rows through only past the first screen
  q->SetFiltered(false);
  q->Close();
  q->SetFilter("ID = 999 or ID = 3");
  q->SetFiltered(true);
  q->Open();
  EXPECT_EQ(Ids(q), (std::vector<int>{3, 999}));
}

TEST_P(LongResultTest, EventsAndCachedEditsReachRowsBeyondTheFirstScreen) {
  auto* upd = new TUpdateSQL(owner_.get());
  upd->ModifySQL().SetText("update norva.db_teste set nome = :NOME where id = :OLD_ID");
  upd->InsertSQL().SetText("insert into norva.db_teste (id, nome, valor) values (:ID, :NOME, :VALOR)");
  upd->DeleteSQL().SetText("delete norva.db_teste where id = :OLD_ID");
  TQuery* q = NewQuery("select id, nome, valor from norva.db_teste order by id");
  q->SetCachedUpdates(true);
  q->SetUpdateObject(upd);
  int before = 0, after = 0;
  q->BeforeScroll = [&](TDataSet*) { ++before; };
  q->AfterScroll = [&](TDataSet*) { ++after; };
  q->Open();
  for (int i = 1; i < 300; ++i) q->Next();
  EXPECT_EQ(q->FieldByName("ID")->AsInteger(), 300);
  EXPECT_EQ(before, 299);
  EXPECT_EQ(after, 300);  // the opening's and one a move

  q->Edit();
  q->FieldByName("NOME")->SetAsString("Trezentos");
  q->Post();
  ASSERT_TRUE(q->Locate("ID", Variant(640)));
  q->Delete();
  EXPECT_EQ(q->FieldByName("ID")->AsInteger(), 641);
  q->Append();
  q->FieldByName("ID")->SetAsInteger(kRows + 1);
  q->FieldByName("NOME")->SetAsString("Novo");
  q->Post();
  EXPECT_EQ(q->RecNo(), kRows);  // after every row read, less the one deleted
  EXPECT_EQ(q->RecordCount(), kRows);
  EXPECT_EQ(CountOther(), kRows);

  q->ApplyUpdates();
  q->CommitUpdates();
  EXPECT_EQ(ScalarOther("select nome from norva.db_teste where id = 300"), "Trezentos");
  EXPECT_EQ(CountOther("id = 640"), 0);
  EXPECT_EQ(CountOther("id = 1001"), 1);
  std::vector<int> expected = Range(1, kRows + 1);
  expected.erase(expected.begin() + 639);
  EXPECT_EQ(Ids(q), expected);
}

TEST_P(LongResultTest, RowsAreThoseOfTheMomentTheQueryRanWhenTheSessionWritesBeforeReadingThem) {
  TQuery* q = Lista();
  TQuery* outra = Lista("select id from norva.db_teste where id > 500 order by id");
  // another session commits, then this one writes: the open lists keep their rows and the write
  // does not fail on the old snapshot they read
  ExecOther("UPDATE NORVA.DB_TESTE SET NOME = 'Outro' WHERE ID = 900");
  Exec("DELETE FROM NORVA.DB_TESTE WHERE ID > 100");
  Exec("INSERT INTO NORVA.DB_TESTE (ID, NOME) VALUES (5000, 'Depois')");
  EXPECT_EQ(q->RecordCount(), kRows);
  EXPECT_EQ(Ids(q), Range(1, kRows));
  q->SetRecNo(900);
  EXPECT_EQ(q->FieldByName("NOME")->AsString(), "N900");
  EXPECT_EQ(Ids(outra), Range(501, kRows));
  q->Refresh();
  EXPECT_EQ(q->RecordCount(), 101);
  EXPECT_EQ(CountOther(), 101);

  // a transaction started and rolled back with a list still open
  TQuery* denovo = Lista();
  session_->StartTransaction();
  Exec("DELETE FROM NORVA.DB_TESTE");
  session_->Rollback();
  EXPECT_EQ(denovo->RecordCount(), 101);
  EXPECT_EQ(Ids(denovo).back(), 5000);
}

// Blocks run while a list is open: those that only read leave its cursor open, those that write
// have it read first; either way the list keeps the rows of the moment it ran, and a block that
// fails takes nothing of it.
TEST_P(LongResultTest, BlocksRunWhileAListIsOpenLeaveItTheRowsOfItsMoment) {
  struct Case {
    const char* block;
    bool fails;
    const char* nome900;  // what another session reads after the block
  };
  const Case cases[] = {
      {"BEGIN NULL; END;", false, "N900"},
      {"BEGIN RAISE_APPLICATION_ERROR(-20001, 'Falhou'); END;", true, "N900"},
      {"BEGIN UPDATE NORVA.DB_TESTE SET NOME = 'Bloco' WHERE ID = 900; END;", false, "Bloco"},
      {"BEGIN UPDATE NORVA.DB_TESTE SET NOME = 'Bloco' WHERE ID = 900; COMMIT; END;", false, "Bloco"},
      {"BEGIN UPDATE NORVA.DB_TESTE SET NOME = 'Bloco' WHERE ID = 900; "
       "RAISE_APPLICATION_ERROR(-20001, 'Falhou'); END;",
       true, "N900"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    Exec("UPDATE NORVA.DB_TESTE SET NOME = 'N900' WHERE ID = 900");
    TQuery* q = Lista();
    if (c.fails)
      EXPECT_THROW(Exec(c.block), oracle::Error);
    else
      Exec(c.block);
    EXPECT_EQ(ScalarOther("select nome from norva.db_teste where id = 900"), c.nome900);
    EXPECT_EQ(q->RecordCount(), kRows);
    q->SetRecNo(900);
    EXPECT_EQ(q->FieldByName("NOME")->AsString(), "N900");
    EXPECT_EQ(Ids(q), Range(1, kRows));
  }

  // another session commits while the list is open: a block still runs, and the list does not
  // see that session's change
  TQuery* q = Lista();
  ExecOther("UPDATE NORVA.DB_TESTE SET NOME = 'Outro' WHERE ID = 950");
  Exec("BEGIN NULL; END;");
  Exec("BEGIN UPDATE NORVA.DB_TESTE SET VALOR = 1 WHERE ID = 2; END;");
  q->SetRecNo(950);
  EXPECT_EQ(q->FieldByName("NOME")->AsString(), "N950");
  EXPECT_EQ(ScalarOther("select valor from norva.db_teste where id = 2"), "1");
}

// Beside an open list: a query that fails takes nothing of it, another one runs, and a transaction
// of the session's own begins and ends as it would.
TEST_P(LongResultTest, StatementsBesideAnOpenListLeaveItWhole) {
  // a long list read in part once, then opened again beside the other one where it fails
  TQuery* divide = NewQuery("select id, 1 / :d x from norva.db_teste order by id");
  divide->ParamByName("d")->SetAsInteger(1);
  divide->Open();
  divide->Close();
  TQuery* q = Lista();
  divide->ParamByName("d")->SetAsInteger(0);
  EXPECT_ANY_THROW(divide->Open());
  EXPECT_THROW(Exec("select 1 / 0 from dual"), oracle::Error);
  TQuery* outra = NewQuery("select nome from norva.db_teste where id = 800");
  outra->Open();
  EXPECT_EQ(outra->FieldByName("NOME")->AsString(), "N800");
  session_->StartTransaction();
  Exec("UPDATE NORVA.DB_TESTE SET NOME = 'Meu' WHERE ID = 801");
  EXPECT_EQ(ScalarOther("select nome from norva.db_teste where id = 801"), "N801");
  session_->Commit();
  EXPECT_EQ(ScalarOther("select nome from norva.db_teste where id = 801"), "Meu");
  q->SetRecNo(800);
  EXPECT_EQ(q->FieldByName("NOME")->AsString(), "N800");
  EXPECT_EQ(Ids(q), Range(1, kRows));
}

TEST_P(LongResultTest, AListOutlivingItsSessionFailsCleanly) {
  TQuery* q = Lista();
  db_->SetHandle(nullptr);
  EXPECT_FALSE(q->Active());
  db_->SetHandle(session_.get());
  TQuery* r = Lista();
  session_->Close();
  EXPECT_THROW(r->SetRecNo(500), EDatabaseError);
}

INSTANTIATE_TEST_SUITE_P(Lists, LongResultTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "OpenedBefore" : "FirstOpening"; });

}  // namespace
