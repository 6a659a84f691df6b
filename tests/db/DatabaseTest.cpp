// The connection component: aliases, adopted handles, parameters, connecting by itself,
// transactions and database errors.
#include "DbFixture.h"

namespace {

using DatabaseTest = DbTest;

TEST_F(DatabaseTest, AliasMatchesInAnyLetterCase) {
  EXPECT_EQ(TDatabase::FindDatabase("Data_base"), db_);
  EXPECT_EQ(TDatabase::FindDatabase("DATA_BASE"), db_);
  EXPECT_EQ(TDatabase::FindDatabase("Outra"), nullptr);
  TQuery* q = NewQuery("select count(*) N from norva.db_teste");
  q->SetDatabaseName("Data_base");
  q->Open();
  // The query was given the alias in another letter case and still finds the database, whose
  // pointer is checked next.
  EXPECT_EQ(q->FieldByName("N")->AsInteger(), 3);
  EXPECT_EQ(q->Database(), db_);
}

TEST_F(DatabaseTest, DuplicateAliasIsRefused) {
  TDatabase other(nullptr);
  // Names are looked up in any letter case, so a second database differing only in case would make
  // FindDatabase ambiguous.
  EXPECT_THROW(other.SetDatabaseName("DATA_BASE"), EDatabaseError);
}

TEST_F(DatabaseTest, AdoptingAHandleDoesNotConnectNorFireAfterConnect) {
  int connects = 0;
  TDatabase db(nullptr);
  db.SetDatabaseName("Adopted");
  db.AfterConnect = [&](TObject*) { ++connects; };
  // The session is already connected, so the database just starts using it. AfterConnect belongs
  // to connections the database opens itself.
  db.SetHandle(session_.get());
  EXPECT_TRUE(db.Connected());
  EXPECT_EQ(connects, 0);
  // Detaching leaves the session open and working.
  db.SetHandle(nullptr);
  EXPECT_FALSE(db.Connected());
  EXPECT_TRUE(session_->Connected());
  db.SetHandle(session_.get());
  // Closing lets go of an adopted session without disconnecting it.
  db.Close();
  EXPECT_TRUE(session_->Connected());
  EXPECT_EQ(connects, 0);
}

TEST_F(DatabaseTest, ParamsAreReplacedOnlyWhileDetached) {
  TStringList lines;
  lines.Add("LANGUAGE=3");
  lines.Add("USER NAME=NORVA");
  EXPECT_THROW(db_->SetParams(lines), EDatabaseError);
  // The parameters are refused while a handle is attached, so they are set between detaching and
  // attaching again.
  db_->SetHandle(nullptr);
  db_->SetParams(lines);
  db_->SetHandle(session_.get());
  EXPECT_EQ(db_->Params().Values("LANGUAGE"), "3");
  TQuery* q = NewQuery("select nome from norva.db_teste where id = 1");
  q->Open();
  EXPECT_EQ(q->FieldByName("NOME")->AsString(), "Ana");
}

TEST_F(DatabaseTest, DetachingClosesTheDatasetsButNotTheSession) {
  TQuery* q = NewQuery("select * from norva.db_teste");
  q->Open();
  EXPECT_EQ(db_->DataSetCount(), 1);
  // An open query depends on the handle, so detaching closes it and takes it off the database's
  // list, while the session lives on.
  db_->SetHandle(nullptr);
  EXPECT_FALSE(q->Active());
  EXPECT_EQ(db_->DataSetCount(), 0);
  EXPECT_TRUE(session_->Connected());
}

TEST_F(DatabaseTest, ConnectsByItselfFromItsParamsAndRunsAfterConnect) {
  TDatabase db(nullptr);
  db.SetDatabaseName("Proprio");
  db.Params().Add("SERVER NAME=" + path_);
  db.Params().Add("USER NAME=NORVA");
  int connects = 0;
  // The handler already runs a statement, so the connection must be usable before AfterConnect is
  // called. Execute returns the number of rows touched, and must not start another connect.
  db.AfterConnect = [&](TObject* sender) {
    ++connects;
    EXPECT_EQ(static_cast<TDatabase*>(sender)->Execute("update norva.db_teste set nome = 'Ana' where id = 1"), 1);
  };
  // Declared after the database, the query is destroyed before it.
  TQuery q(nullptr);
  q.SetDatabaseName("proprio");
  q.SQL().Add("select nome from norva.db_teste order by id");
  // Opening the query finds Proprio by name and connects it; there is no separate Open on the
  // database.
  q.Open();
  EXPECT_EQ(connects, 1);
  EXPECT_TRUE(db.Connected());
  EXPECT_EQ(q.RecordCount(), 3);
  q.Close();
  // This session was opened by the database itself, so Close ends it, unlike an adopted one.
  db.Close();
  EXPECT_FALSE(db.Connected());
}

TEST_F(DatabaseTest, AFailingAfterConnectFailsTheQueryAndKeepsNoConnection) {
  TDatabase db(nullptr);
  db.SetDatabaseName("Falha");
  db.Params().Add("SERVER NAME=" + path_);
  db.AfterConnect = [](TObject* sender) { static_cast<TDatabase*>(sender)->Execute("select * from norva.nao_existe"); };
  TQuery q(nullptr);
  q.SetDatabaseName("Falha");
  q.SQL().Add("select 1 X from dual");
  // The handler's error passes through the query's Open, and the connection made just before is
  // dropped again, so neither object is left half open.
  EXPECT_THROW(q.Open(), EDBEngineError);
  EXPECT_FALSE(q.Active());
  EXPECT_FALSE(db.Connected());
}

TEST_F(DatabaseTest, WithoutServerNameConnectingIsRefused) {
  TDatabase db(nullptr);
  db.SetDatabaseName("SemServidor");
  EXPECT_THROW(db.Open(), EDatabaseError);
}

TEST_F(DatabaseTest, UnknownAliasIsAnError) {
  TQuery* q = NewQuery("select 1 X from dual");
  q->SetDatabaseName("Nenhum");
  EXPECT_THROW(q->Open(), EDatabaseError);
}

TEST_F(DatabaseTest, ServerErrorsCarryTheOracleCodeAndText) {
  TQuery* q = NewQuery("insert into norva.db_teste (id, nome) values (1, 'Dup')");
  try {
    q->ExecSQL();
    FAIL() << "a duplicate key must fail";
  } catch (const EDBEngineError& e) {
    // The native error is the number in ORA-00001, Oracle's code for a broken unique constraint.
    EXPECT_EQ(e.NativeError(), 1);
    // Searching backwards from position 0 can match only at the start, so this checks the prefix.
    EXPECT_EQ(e.Message().rfind("ORA-00001", 0), 0u) << e.Message();
    // Read through the base class the text is the same, so a handler that catches EDatabaseError
    // shows the full message.
    const EDatabaseError& base = e;
    EXPECT_EQ(base.Message(), e.Message());
  }
  TQuery* bad = NewQuery("select * from norva.tabela_que_nao_existe");
  try {
    bad->Open();
    FAIL();
  } catch (const EDBEngineError& e) {
    EXPECT_NE(e.NativeError(), 0);
    EXPECT_EQ(e.Message().rfind("ORA-", 0), 0u) << e.Message();
  }
}

TEST_F(DatabaseTest, TransactionsCommitAndRollBack) {
  db_->StartTransaction();
  EXPECT_TRUE(db_->InTransaction());
  db_->Execute("update norva.db_teste set nome = 'X' where id = 1");
  db_->Rollback();
  EXPECT_FALSE(db_->InTransaction());
  // Read after the rollback, so the X written inside the transaction must be gone.
  EXPECT_EQ(ScalarOther("select nome from norva.db_teste where id = 1"), "Ana");
  db_->StartTransaction();
  db_->Execute("update norva.db_teste set nome = 'Y' where id = 1");
  db_->Commit();
  EXPECT_EQ(ScalarOther("select nome from norva.db_teste where id = 1"), "Y");
}

TEST_F(DatabaseTest, ExecuteBindsParameters) {
  TParams params;
  // Parameters are matched to the statement by name. The accented value also has to come back
  // unchanged through the other connection.
  params.CreateParam(ftString, "nome", ptInput)->SetAsString("Zé");
  params.CreateParam(ftInteger, "id", ptInput)->SetAsInteger(2);
  EXPECT_EQ(db_->Execute("update norva.db_teste set nome = :nome where id = :id", &params), 1);
  EXPECT_EQ(ScalarOther("select nome from norva.db_teste where id = 2"), "Zé");
}

}  // namespace
