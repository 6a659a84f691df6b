// Cached updates and update objects: what reaches the database, when, and with which values.
#include "DbFixture.h"

namespace {

// Cached edits are checked on two sides here: in the dataset, and in the table as the fixture's
// Other helpers read it. Editable opens a query whose current record is id 1, so a test can edit,
// append and delete in memory straight away. ApplyUpdates then runs the update object's
// statements, and CommitUpdates clears the pending changes once they are written. The upd_ member
// points to the update object of the latest Editable call, so after a second call the first
// query's statements can no longer be reached through it.
class CachedUpdatesTest : public DbTest {
 protected:
  // A cached query over the test table with an update object of the usual three statements.
  TQuery* Editable(bool cached = true) {
    upd_ = new TUpdateSQL(owner_.get());
    // :ID is the current key and :OLD_ID the key as read. With :ID in the where clause, a record
    // changed from 1 to 10 would look for row 10 and update nothing.
    upd_->ModifySQL().SetText("update norva.db_teste set id = :ID, nome = :NOME, valor = :VALOR where id = :OLD_ID");
    upd_->InsertSQL().SetText("insert into norva.db_teste (id, nome, valor) values (:ID, :NOME, :VALOR)");
    upd_->DeleteSQL().SetText("delete norva.db_teste where id = :OLD_ID");
    // The order matters to the tests: they edit right after Open and count on id 1 being current,
    // with Next leading to id 2.
    TQuery* q = NewQuery("select id, nome, valor from norva.db_teste order by id");
    q->SetCachedUpdates(cached);
    q->SetUpdateObject(upd_);
    q->Open();
    return q;
  }
  TUpdateSQL* upd_ = nullptr;
};

TEST_F(CachedUpdatesTest, CachedEditsReachOthersOnlyWhenApplied) {
  TQuery* q = Editable();
  q->Edit();
  q->FieldByName("NOME")->SetAsString("Ana Maria");
  q->Post();
  q->Append();
  q->FieldByName("ID")->SetAsInteger(4);
  q->FieldByName("NOME")->SetAsString("Davi");
  q->Post();
  // Append left the new record current, so the cursor has to be moved to row 2 before Delete.
  q->Locate("ID", Variant(2));
  q->Delete();
  EXPECT_TRUE(q->UpdatesPending());
  EXPECT_EQ(ScalarOther("select nome from norva.db_teste where id = 1"), "Ana");
  EXPECT_EQ(CountOther(), 3);
  EXPECT_EQ(CountOther("id = 2"), 1);

  // Three statements run: an update of id 1, an insert of id 4 and a delete of id 2. The dataset
  // and the table both end at 3 + 1 - 1 = 3 rows.
  q->ApplyUpdates();
  EXPECT_TRUE(q->UpdatesPending());  // until CommitUpdates
  EXPECT_EQ(ScalarOther("select nome from norva.db_teste where id = 1"), "Ana Maria");
  EXPECT_EQ(CountOther("id = 4"), 1);
  EXPECT_EQ(CountOther("id = 2"), 0);
  q->CommitUpdates();
  EXPECT_FALSE(q->UpdatesPending());
  EXPECT_EQ(q->RecordCount(), 3);
}

TEST_F(CachedUpdatesTest, ManyRowsKeepTheirValuesAcrossStorageGrowth) {
  // Thousands of rows spread over many storage chunks; rows added at the end and an edit deep
  // inside must keep every other row as read.
  session_->StartTransaction();
  // Ids 4 to 6000 join the three rows of the fixture, which gives the 6000 records expected after
  // opening.
  for (int id = 4; id <= 6000; ++id)
    Exec("INSERT INTO NORVA.DB_TESTE (ID, NOME, VALOR) VALUES (" + std::to_string(id) + ", 'N" +
         std::to_string(id) + "', " + std::to_string(id) + ".25)");
  session_->Commit();
  TQuery* q = Editable();
  ASSERT_EQ(q->RecordCount(), 6000);
  for (int id = 6001; id <= 6600; ++id) {
    q->Append();
    q->FieldByName("ID")->SetAsInteger(id);
    q->FieldByName("NOME")->SetAsString("N" + std::to_string(id));
    // A quarter is exact in binary, so the value of id 6600 can be compared as the text 6600.25 at
    // the end.
    q->FieldByName("VALOR")->SetAsFloat(id + 0.25);
    q->Post();
  }
  ASSERT_TRUE(q->Locate("ID", Variant(4097)));
  q->Edit();
  q->FieldByName("NOME")->SetAsString("Editado");
  q->Post();
  EXPECT_EQ(q->RecordCount(), 6600);
  q->First();
  // Mismatches are counted, so one shifted row gives a single failed check instead of thousands.
  int expected = 1, wrong = 0;
  while (!q->Eof()) {
    const int id = q->FieldByName("ID")->AsInteger();
    const std::string nome = q->FieldByName("NOME")->AsString();
    if (id != expected) ++wrong;
    // Rows 1 to 3 carry the fixture's names, so the N-plus-id pattern is checked from id 4 on,
    // with 4097 as the one edited exception.
    if (id >= 4 && nome != (id == 4097 ? std::string("Editado") : "N" + std::to_string(id))) ++wrong;
    ++expected;
    q->Next();
  }
  EXPECT_EQ(wrong, 0);
  // Starting at 1 and counting 6600 rows leaves 6601. This catches a walk that stops early, which
  // the count of mismatches would not show.
  EXPECT_EQ(expected, 6601);
  q->ApplyUpdates();
  q->CommitUpdates();
  EXPECT_EQ(CountOther(), 6600);
  EXPECT_EQ(ScalarOther("select nome from norva.db_teste where id = 4097"), "Editado");
  EXPECT_EQ(ScalarOther("select valor from norva.db_teste where id = 6600"), "6600.25");
}

TEST_F(CachedUpdatesTest, CancelUpdatesPutsEveryRecordBack) {
  TQuery* q = Editable();
  q->Edit();
  q->FieldByName("NOME")->SetAsString("Outra");
  q->Post();
  q->Append();
  q->FieldByName("ID")->SetAsInteger(4);
  q->Post();
  q->Locate("ID", Variant(3));
  q->Delete();
  // Three read, plus id 4, minus id 3. The count is the same after cancelling, so it is the Locate
  // calls below that prove the right records came back.
  EXPECT_EQ(q->RecordCount(), 3);
  q->CancelUpdates();
  EXPECT_FALSE(q->UpdatesPending());
  EXPECT_EQ(q->RecordCount(), 3);
  q->First();
  EXPECT_EQ(q->FieldByName("NOME")->AsString(), "Ana");
  EXPECT_TRUE(q->Locate("ID", Variant(3)));
  EXPECT_FALSE(q->Locate("ID", Variant(4)));
  // Nothing is pending after CancelUpdates, so this must leave the table as it was.
  q->ApplyUpdates();
  EXPECT_EQ(ScalarOther("select nome from norva.db_teste where id = 1"), "Ana");
  EXPECT_EQ(CountOther(), 3);
}

TEST_F(CachedUpdatesTest, OldValuesReachTheDeleteAndModifyStatements) {
  TQuery* q = Editable();
  q->Edit();
  q->FieldByName("ID")->SetAsInteger(10);  // the key changes in memory ...
  q->Post();
  // The old value survives Post: it is the value as read, and the modify statement takes :OLD_ID
  // from it.
  EXPECT_EQ(q->FieldByName("ID")->OldValue().AsInteger(), 1);
  // The edited record keeps its place although 10 now sorts after 3, so Next still leads to id 2.
  q->Next();
  q->Edit();
  q->FieldByName("ID")->SetAsInteger(20);
  q->Post();
  q->Delete();  // ... and the row goes: the statement must find it by its old key
  q->ApplyUpdates();
  q->CommitUpdates();
  EXPECT_EQ(CountOther("id = 1"), 0);
  EXPECT_EQ(ScalarOther("select nome from norva.db_teste where id = 10"), "Ana");
  EXPECT_EQ(CountOther("id = 2"), 0);
  // The edit from 2 to 20 never reaches the table by itself. The record is written as one delete
  // with :OLD_ID = 2.
  EXPECT_EQ(CountOther("id = 20"), 0);
  EXPECT_EQ(CountOther(), 2);
}

TEST_F(CachedUpdatesTest, UpdateStatusPerRecord) {
  TQuery* q = Editable();
  EXPECT_EQ(q->UpdateStatus(), usUnmodified);
  q->Edit();
  q->FieldByName("NOME")->SetAsString("x");
  q->Post();
  EXPECT_EQ(q->UpdateStatus(), usModified);
  q->Append();
  // The status is already usInserted while the new record is being typed, before Post.
  EXPECT_EQ(q->UpdateStatus(), usInserted);
  q->FieldByName("ID")->SetAsInteger(5);
  q->Post();
  EXPECT_EQ(q->UpdateStatus(), usInserted);
  std::vector<TUpdateStatus> seen;
  // With this handler set, the write is the handler's job: it runs the statement for the given
  // kind through upd_ and reports uaApplied. The status is noted first, as it stands while the
  // record is being applied.
  q->OnUpdateRecord = [&](TDataSet* ds, TUpdateKind kind, TUpdateAction& action) {
    seen.push_back(ds->UpdateStatus());
    upd_->Apply(kind);
    action = uaApplied;
  };
  // First and Next lead to id 2, which has not been edited, so its deletion adds the third status.
  q->First();
  q->Next();
  q->Delete();
  q->ApplyUpdates();
  // The delete of id 2 is applied after the insert of id 5, although id 2 comes earlier in the
  // dataset.
  EXPECT_EQ(seen, (std::vector<TUpdateStatus>{usModified, usInserted, usDeleted}));
}

TEST_F(CachedUpdatesTest, InsertedThenDeletedInMemoryWritesNothing) {
  TQuery* q = Editable();
  q->Append();
  q->FieldByName("ID")->SetAsInteger(7);
  q->Post();
  q->Delete();
  // The insert and its deletion cancel out: the table never held id 7, so there is no row to
  // delete and nothing is pending.
  EXPECT_FALSE(q->UpdatesPending());
  q->ApplyUpdates();
  EXPECT_EQ(CountOther(), 3);
}

TEST_F(CachedUpdatesTest, CommentOnlyStatementsKeepTheEditsInMemory) {
  TUpdateSQL* upd = new TUpdateSQL(owner_.get());
  // None of these three statements writes a row, and applying them must still succeed. An update
  // statement that runs and matches no row is an error instead, as AStatementThatTouchesNoRowFails
  // shows.
  upd->ModifySQL().SetText("/* inserido para permitir alterar */");
  upd->InsertSQL().SetText("/* inserido para permitir inserir */");
  upd->DeleteSQL().SetText("select 1 from dual");
  // The condition is never true, so the query supplies columns without rows. The 40 nines typed
  // below fill the full rpad length of VALOR1.
  TQuery* q = NewQuery(
      "select rpad(' ', 2) conector, rpad(' ', 30) campo, rpad(' ', 40) valor1 from dual where 1 = 0");
  q->SetCachedUpdates(true);
  q->SetUpdateObject(upd);
  q->Open();
  EXPECT_TRUE(q->IsEmpty());
  q->Append();
  q->FieldByName("CONECTOR")->SetAsString("E");
  q->FieldByName("CAMPO")->SetAsString("NUMERO_MDFE");
  q->FieldByName("VALOR1")->SetAsString(std::string(40, '9'));
  q->Post();
  q->Append();
  q->FieldByName("CAMPO")->SetAsString("SERIE");
  q->Post();
  q->ApplyUpdates();
  // After this the two appended records count as unmodified, so the next round goes through the
  // modify and delete statements. Without it, the deleted record would merely be a cached insert
  // taken back.
  q->CommitUpdates();
  q->First();
  q->Edit();
  q->FieldByName("CONECTOR")->SetAsString("OU");
  q->Post();
  q->Last();
  q->Delete();
  q->ApplyUpdates();
  q->CommitUpdates();
  ASSERT_EQ(q->RecordCount(), 1);
  q->First();
  EXPECT_EQ(q->FieldByName("CONECTOR")->AsString(), "OU");
  EXPECT_EQ(q->FieldByName("VALOR1")->AsString(), std::string(40, '9'));
}

TEST_F(CachedUpdatesTest, WithoutCachedUpdatesPostAndDeleteWriteAtOnce) {
  TQuery* q = Editable(false);
  q->Edit();
  q->FieldByName("NOME")->SetAsString("Direto");
  q->Post();
  EXPECT_EQ(ScalarOther("select nome from norva.db_teste where id = 1"), "Direto");
  EXPECT_FALSE(q->UpdatesPending());
  q->Append();
  q->FieldByName("ID")->SetAsInteger(2);  // a duplicate key: the write fails, the insert stays
  EXPECT_THROW(q->Post(), EDBEngineError);
  EXPECT_EQ(q->State(), dsInsert);
  // The failed Post left the record in dsInsert with its values, so correcting the key is enough
  // and no second Append is needed.
  q->FieldByName("ID")->SetAsInteger(8);
  q->Post();
  EXPECT_EQ(CountOther("id = 8"), 1);
  q->First();
  q->Delete();
  EXPECT_EQ(CountOther("id = 1"), 0);
  // Three rows, plus id 8, minus id 1.
  EXPECT_EQ(q->RecordCount(), 3);
}

// A statement changed after its kind has written once is the one that writes next.
TEST_F(CachedUpdatesTest, AStatementChangedAfterAWriteIsTheOneThatRuns) {
  TQuery* q = Editable(false);
  q->Edit();
  q->FieldByName("NOME")->SetAsString("Primeira");
  q->Post();
  EXPECT_EQ(ScalarOther("select nome from norva.db_teste where id = 1"), "Primeira");
  // The new text drops :ID and :VALOR, so the parameters of the first write no longer fit. The
  // suffix is added by the SQL and not by the field, which shows which statement ran.
  upd_->ModifySQL().SetText("update norva.db_teste set nome = :NOME || ' (2)' where id = :OLD_ID");
  q->Edit();
  q->FieldByName("NOME")->SetAsString("Segunda");
  q->Post();
  EXPECT_EQ(ScalarOther("select nome from norva.db_teste where id = 1"), "Segunda (2)");
  // SetText replaces the list: the old statement does not stay as a second line.
  EXPECT_EQ(upd_->ModifySQL().Count(), 1);
}

TEST_F(CachedUpdatesTest, AStatementThatTouchesNoRowFails) {
  TQuery* q = Editable();
  // The row goes after the query has read it, so the modify statement will look for :OLD_ID = 1
  // and match nothing.
  ExecOther("delete norva.db_teste where id = 1");
  q->Edit();
  q->FieldByName("NOME")->SetAsString("sumiu");
  q->Post();
  try {
    // Post above only changed the cache, so the conflict shows up here. SQL itself accepts an
    // update of zero rows; the failure comes from checking how many rows were touched.
    q->ApplyUpdates();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_NE(e.Message().find("Update failed"), std::string::npos) << e.Message();
  }
  // A failed change stays in the cache.
  EXPECT_TRUE(q->UpdatesPending());
}

TEST_F(CachedUpdatesTest, AFailedSaveCanBeAppliedAgainAfterRollback) {
  // The editor's save: post, apply and commit in a transaction; on failure roll back and edit again.
  TQuery* q = Editable();
  q->Edit();
  q->FieldByName("NOME")->SetAsString("Primeira");
  q->Post();
  q->Next();
  q->Edit();
  q->FieldByName("ID")->SetAsInteger(3);  // duplicate key: the second statement fails
  db_->StartTransaction();
  try {
    q->Post();
    // The update of id 1 succeeds before the one setting id 3 fails, so there is real work for the
    // rollback to undo.
    q->ApplyUpdates();
    db_->Commit();
    FAIL();
  } catch (const EDBEngineError& e) {
    EXPECT_EQ(e.NativeError(), 1);
    db_->Rollback();
    // The failing record is still current, so Edit reopens the one whose key has to be corrected.
    q->Edit();
  }
  EXPECT_EQ(ScalarOther("select nome from norva.db_teste where id = 1"), "Ana");
  EXPECT_EQ(q->FieldByName("ID")->AsInteger(), 3);  // the typed value is kept
  q->FieldByName("ID")->SetAsInteger(12);
  db_->StartTransaction();
  q->Post();
  q->ApplyUpdates();
  db_->Commit();
  // This waits until the transaction is committed. Called earlier, it would clear the pending
  // changes while a rollback could still take the rows back.
  q->CommitUpdates();
  // The first edit was not typed again. It stayed pending through the rollback, and the second
  // ApplyUpdates wrote it.
  EXPECT_EQ(ScalarOther("select nome from norva.db_teste where id = 1"), "Primeira");
  EXPECT_EQ(CountOther("id = 12"), 1);
}

TEST_F(CachedUpdatesTest, UpdateErrorHandlerCanSkipRetryOrAbort) {
  TQuery* q = Editable();
  q->Edit();
  q->FieldByName("ID")->SetAsInteger(2);  // conflicts with row 2
  q->Post();
  int calls = 0;
  // The first failure makes room by deleting row 2 and asks for a retry, which runs the same
  // update again. It succeeds, so the handler is called once.
  q->OnUpdateError = [&](TDataSet*, EDatabaseError& e, TUpdateKind kind, TUpdateAction& action) {
    ++calls;
    EXPECT_EQ(kind, ukModify);
    // The error arrives as its base class; the cast shows that the engine error, with its native
    // code, is still behind it.
    EXPECT_NE(dynamic_cast<EDBEngineError*>(&e), nullptr);
    if (calls == 1) {
      ExecOther("delete norva.db_teste where id = 2");  // make room and try again
      action = uaRetry;
    }
  };
  q->ApplyUpdates();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(ScalarOther("select nome from norva.db_teste where id = 2"), "Ana");

  // The table now holds ids 2 and 3, so this query's current record is id 2, and giving it key 3
  // conflicts again.
  TQuery* r = Editable();
  r->Edit();
  r->FieldByName("ID")->SetAsInteger(3);
  r->Post();
  r->OnUpdateError = [](TDataSet*, EDatabaseError&, TUpdateKind, TUpdateAction& action) { action = uaAbort; };
  // Aborting surfaces as EAbort, not as the engine error that led to it. The change stays pending,
  // so the next call meets the same conflict.
  EXPECT_THROW(r->ApplyUpdates(), EAbort);
  r->OnUpdateError = [](TDataSet*, EDatabaseError&, TUpdateKind, TUpdateAction& action) { action = uaSkip; };
  // Skipping swallows the error but does not count as applied: the record remains pending.
  EXPECT_NO_THROW(r->ApplyUpdates());
  EXPECT_TRUE(r->UpdatesPending());
}

TEST_F(CachedUpdatesTest, DatabaseAppliesSeveralDatasetsInOneTransaction) {
  TQuery* a = Editable();
  TQuery* b = Editable();
  a->Edit();
  a->FieldByName("NOME")->SetAsString("A");
  a->Post();
  b->Last();
  b->Edit();
  b->FieldByName("ID")->SetAsInteger(1);  // fails: the first dataset's change is rolled back
  b->Post();
  // The list sets the order: the update of a has already run when b fails on the duplicate key.
  // The call ends its own transaction before the error leaves it.
  EXPECT_THROW(db_->ApplyUpdates({a, b}), EDBEngineError);
  EXPECT_FALSE(db_->InTransaction());
  EXPECT_EQ(ScalarOther("select nome from norva.db_teste where id = 1"), "Ana");
  EXPECT_TRUE(a->UpdatesPending());
  // With nothing pending in b, the second call has just the change of a to write.
  b->CancelUpdates();
  db_->ApplyUpdates({a, b});
  // No CommitUpdates is called here: the database's ApplyUpdates clears the pending changes itself
  // once all is committed.
  EXPECT_FALSE(a->UpdatesPending());
  EXPECT_EQ(ScalarOther("select nome from norva.db_teste where id = 1"), "A");
}

TEST_F(CachedUpdatesTest, ApplyUpdatesNeedsCachedUpdates) {
  TQuery* q = Editable(false);
  EXPECT_THROW(q->ApplyUpdates(), EDatabaseError);
}

// RevertRecord on one record of a cache holding every kind of change: that record's change goes,
// the others are still applied.
TEST_F(CachedUpdatesTest, RevertRecordUndoesOnlyTheCurrentRecordsChange) {
  // Each case reverts one record of the same prepared cache. Undoing a delete takes back just the
  // delete: id 3 returns as modified with Carla X, and id 5 returns as inserted, so Eva is written
  // after all.
  struct Caso {
    const char* nome;
    int id;
    bool deleted;                    // reached through rtDeleted
    TUpdateStatus after;             // the record's status once reverted; usDeleted: gone from view
    // The index is the id, so slot 0 is filler and is not checked.
    const char* nomeNoBanco[6];      // NOME of ids 0..5 after applying ("-" when absent)
  } casos[] = {
      {"edit", 1, false, usUnmodified, {"-", "Ana", "-", "-", "Davi", "-"}},
      {"insert", 4, false, usDeleted, {"-", "Ana Maria", "-", "-", "-", "-"}},
      {"delete", 2, true, usUnmodified, {"-", "Ana Maria", "Bruno", "-", "Davi", "-"}},
      {"delete of an edit", 3, true, usModified, {"-", "Ana Maria", "-", "Carla X", "Davi", "-"}},
      {"delete of an insert", 5, true, usInserted, {"-", "Ana Maria", "-", "-", "Davi", "Eva"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // The previous case has written its changes, so the rows are rebuilt before a new query reads
    // them.
    Exec("delete norva.db_teste");
    Exec("insert into norva.db_teste (id, nome) values (1, 'Ana')");
    Exec("insert into norva.db_teste (id, nome) values (2, 'Bruno')");
    Exec("insert into norva.db_teste (id, nome) values (3, 'Carla')");
    TQuery* q = Editable();
    q->Edit();
    q->FieldByName("NOME")->SetAsString("Ana Maria");
    q->Post();
    for (auto [id, nome] : {std::pair{4, "Davi"}, std::pair{5, "Eva"}}) {
      q->Append();
      q->FieldByName("ID")->SetAsInteger(id);
      q->FieldByName("NOME")->SetAsString(nome);
      q->Post();
    }
    // The loop ends on the record it appended last, so no Locate is needed.
    q->Delete();  // 5: a cached insert deleted again
    q->Locate("ID", Variant(2));
    q->Delete();
    q->Locate("ID", Variant(3));
    q->Edit();
    q->FieldByName("NOME")->SetAsString("Carla X");
    q->Post();
    q->Delete();
    // Three read plus two appended, minus the deleted ids 5, 2 and 3, leaves ids 1 and 4.
    ASSERT_EQ(q->RecordCount(), 2);

    // RevertRecord works on the current record, and a deleted one cannot be located in the normal
    // view. The view is switched to deletes first and put back afterwards.
    if (c.deleted) q->SetUpdateRecordTypes({rtDeleted});
    ASSERT_TRUE(q->Locate("ID", Variant(c.id)));
    q->RevertRecord();
    q->SetUpdateRecordTypes({rtModified, rtInserted, rtUnmodified});
    bool visible = q->Locate("ID", Variant(c.id));
    EXPECT_EQ(visible, c.after != usDeleted);
    if (visible) {
      EXPECT_EQ(q->UpdateStatus(), c.after);
    }
    EXPECT_TRUE(q->UpdatesPending());

    q->ApplyUpdates();
    q->CommitUpdates();
    EXPECT_FALSE(q->UpdatesPending());
    for (int id = 1; id <= 5; ++id) {
      std::string where = "id = " + std::to_string(id);
      std::string esperado = c.nomeNoBanco[id];
      // A missing row is compared as a dash, so absence and a wrong name fail in the same check.
      EXPECT_EQ(CountOther(where) ? ScalarOther("select nome from norva.db_teste where " + where) : "-", esperado)
          << "id " << id;
    }
  }
}

TEST_F(CachedUpdatesTest, RevertedEditShowsTheValuesAsRead) {
  TQuery* q = Editable();
  q->Edit();
  q->FieldByName("NOME")->SetAsString("Outra");
  q->Post();
  // One change is already cached and a second is still being typed; a single RevertRecord has to
  // undo both.
  q->Edit();
  q->FieldByName("VALOR")->SetAsFloat(1);
  q->RevertRecord();  // an edit under way is cancelled too
  EXPECT_EQ(q->State(), dsBrowse);
  EXPECT_EQ(q->FieldByName("NOME")->AsString(), "Ana");
  EXPECT_EQ(q->FieldByName("VALOR")->AsFloat(), 1234.5);
  EXPECT_EQ(q->UpdateStatus(), usUnmodified);
  EXPECT_FALSE(q->UpdatesPending());
}

TEST_F(CachedUpdatesTest, CachedDeletesAreInViewOnlyThroughRtDeleted) {
  TQuery* q = Editable();
  q->Locate("ID", Variant(2));
  q->Delete();
  EXPECT_FALSE(q->Locate("ID", Variant(2)));
  q->SetUpdateRecordTypes({rtDeleted});
  // Changing the filter also moves the cursor to a record in view: id 2 is current without a
  // Locate.
  EXPECT_EQ(q->RecordCount(), 1);
  EXPECT_EQ(q->FieldByName("ID")->AsInteger(), 2);
  EXPECT_EQ(q->UpdateStatus(), usDeleted);
  q->SetUpdateRecordTypes({rtModified, rtInserted, rtUnmodified, rtDeleted});
  EXPECT_EQ(q->RecordCount(), 3);
  q->SetUpdateRecordTypes({rtModified, rtInserted, rtUnmodified});
  EXPECT_EQ(q->RecordCount(), 2);
}

TEST_F(CachedUpdatesTest, RevertRecordNeedsCachedUpdates) {
  TQuery* q = Editable(false);
  EXPECT_THROW(q->RevertRecord(), EDatabaseError);
}

}  // namespace
