// The FireDAC twins: a connection of their own on the same database file, and queries that write
// their changes themselves.
#include "DbFixture.h"
#include "db/FDQuery.h"

namespace {

// Adds a TFDConnection to the base fixture, pointed at the same database through path_. The
// connection and its queries belong to owner_, so the inherited TearDown frees them and needs no
// override.
class FireDacTest : public DbTest {
 protected:
  void SetUp() override {
    // The base must run first: it creates the owner_ and the path_ used below.
    DbTest::SetUp();
    conn_ = new TFDConnection(owner_.get());
    conn_->SetName("Conexao");
    conn_->Params().Add("DriverID=Ora");
    conn_->Params().Add("Database=" + path_);
    conn_->Params().Add("User_Name=NORVA");
    conn_->AfterConnect = [this](TObject*) { ++connects_; };
  }
  TFDQuery* NewFDQuery(const std::string& sql, bool cached) {
    auto* q = new TFDQuery(owner_.get());
    q->SetConnection(conn_);
    q->SQL().SetText(sql);
    q->SetCachedUpdates(cached);
    return q;
  }
  TFDConnection* conn_ = nullptr;
  int connects_ = 0;
};

// Setting up the connection opens nothing; the first Open of a query does, and AfterConnect counts
// it. The later scalar query reuses that session. The connection's name is not entered among the
// TDatabase names, so FindDatabase does not see it.
TEST_F(FireDacTest, ConnectsOnFirstUseWithASessionOfItsOwn) {
  EXPECT_FALSE(conn_->Connected());
  TFDQuery* q = NewFDQuery("select nome from norva.db_teste where id = 2", false);
  q->Open();
  EXPECT_TRUE(conn_->Connected());
  EXPECT_EQ(connects_, 1);
  EXPECT_EQ(q->FieldByName("NOME")->AsString(), "Bruno");
  EXPECT_NE(conn_->Handle(), session_.get());
  EXPECT_EQ(conn_->ExecSQLScalar("select count(*) from norva.db_teste").AsInteger(), 3);
  EXPECT_EQ(TDatabase::FindDatabase("Conexao"), nullptr);
  EXPECT_EQ(q->ClassName(), "TFDQuery");
  EXPECT_EQ(conn_->ClassName(), "TFDConnection");
}

TEST_F(FireDacTest, CachedChangesAreAppliedAndCommittedAfterEachPost) {
  TFDQuery* q = NewFDQuery("select * from norva.db_teste where id >= :id order by id", true);
  q->ParamByName("id")->SetAsInteger(1);
  q->Open();
  // The table to write to is taken from the select's own text, in the case it was typed.
  EXPECT_EQ(q->UpdateTableName(), "norva.db_teste");
  q->Edit();
  q->FieldByName("NOME")->SetAsString("Ana Paula");
  q->Post();
  // No ApplyUpdates is called here: Post itself leaves nothing pending, and the second session
  // already sees the row.
  EXPECT_FALSE(q->UpdatesPending());
  EXPECT_EQ(ScalarOther("select nome from norva.db_teste where id = 1"), "Ana Paula");
  q->Append();
  q->FieldByName("ID")->SetAsInteger(5);
  q->FieldByName("NOME")->SetAsString("Eva");
  q->Post();
  EXPECT_EQ(ScalarOther("select nome from norva.db_teste where id = 5"), "Eva");
  q->Locate("ID", Variant(3));  // a row with null columns is found by IS NULL
  q->Delete();
  EXPECT_EQ(CountOther("id = 3"), 0);
  // Three rows, one appended and one deleted, make three again.
  EXPECT_EQ(CountOther(), 3);
}

TEST_F(FireDacTest, WithoutCachedUpdatesPostWritesAtOnce) {
  TFDQuery* q = NewFDQuery("select id, nome, valor from norva.db_teste order by id", false);
  q->Open();
  q->Last();
  q->Edit();
  q->FieldByName("VALOR")->SetAsFloat(99.99);
  q->Post();
  // The comma comes from the database session's own number format, since to_char makes the text
  // there.
  EXPECT_EQ(ScalarOther("select to_char(valor) from norva.db_teste where id = 3"), "99,99");
  // The edit below touches VALOR alone, but the Post fails because of NOME: the row is looked for
  // by the values read, and NOME no longer holds Carla.
  ExecOther("update norva.db_teste set nome = 'mudou' where id = 3");
  q->Edit();
  q->FieldByName("VALOR")->SetAsFloat(1);
  EXPECT_THROW(q->Post(), EDatabaseError);  // the row is no longer as read
  // A refused Post keeps the edit open, so the user's values are not lost and can be corrected or
  // cancelled.
  EXPECT_EQ(q->State(), dsEdit);
}

// The query starts without SQL; the statement passed to ExecSQL or Open becomes the one it runs.
// Row 3 had a null PESO, so the 1 read back comes from the update.
TEST_F(FireDacTest, OpenAndExecSqlTakeTheirStatement) {
  TFDQuery* q = NewFDQuery("", false);
  q->ExecSQL("update norva.db_teste set peso = 1 where id = 3");
  EXPECT_EQ(q->RowsAffected(), 1);
  q->Open("select peso from norva.db_teste where id = 3");
  EXPECT_EQ(q->FieldByName("PESO")->AsInteger(), 1);
}

}  // namespace
