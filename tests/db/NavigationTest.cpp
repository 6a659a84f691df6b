// States, navigation, events, Locate, filters and bookmarks.
#include "DbFixture.h"

namespace {

// The base of the Locate and filter suites as well. Cached returns an open query that can be
// edited without an update object, because its changes wait in memory; no test here applies them,
// so the table itself stays as the fixture made it.
class NavigationTest : public DbTest {
 protected:
  TQuery* Cached(const std::string& sql = "select id, nome, valor from norva.db_teste order by id") {
    TQuery* q = NewQuery(sql);
    q->SetCachedUpdates(true);
    q->Open();
    return q;
  }
  // Walks the whole dataset and leaves the cursor at the end with Eof set; a caller that needs
  // another position has to move there afterwards.
  static std::vector<int> Ids(TDataSet* q) {
    std::vector<int> ids;
    q->First();
    while (!q->Eof()) {
      ids.push_back(q->FieldByName("ID")->AsInteger());
      q->Next();
    }
    return ids;
  }
};

TEST_F(NavigationTest, WalkingForwardAndBack) {
  TQuery* q = Cached();
  EXPECT_EQ(q->State(), dsBrowse);
  EXPECT_TRUE(q->Bof());
  EXPECT_FALSE(q->Eof());
  EXPECT_EQ(q->RecNo(), 1);
  EXPECT_EQ(Ids(q), (std::vector<int>{1, 2, 3}));
  // Eof is raised by the Next that finds no further row, not by reaching the last one, so RecNo is
  // still 3. One Prior clears it.
  EXPECT_TRUE(q->Eof());
  EXPECT_EQ(q->RecNo(), 3);
  q->Prior();
  EXPECT_FALSE(q->Eof());
  EXPECT_EQ(q->RecNo(), 2);
  // MoveBy returns the rows it really moved, with their sign: from row 2 a request for -5 gets as
  // far as row 1, which is -1, and raises Bof.
  EXPECT_EQ(q->MoveBy(-5), -1);
  EXPECT_TRUE(q->Bof());
  q->SetRecNo(3);
  EXPECT_EQ(q->FieldByName("NOME")->AsString(), "Carla");
  q->Close();
  EXPECT_EQ(q->State(), dsInactive);
  EXPECT_THROW(q->Next(), EDatabaseError);
}

// With no rows Bof and Eof hold together, RecNo is 0 and a field reads as null instead of failing,
// while Delete has nothing to act on and throws.
TEST_F(NavigationTest, EmptyResult) {
  TQuery* q = Cached("select id from norva.db_teste where 1 = 0");
  EXPECT_TRUE(q->IsEmpty());
  EXPECT_TRUE(q->Bof());
  EXPECT_TRUE(q->Eof());
  EXPECT_EQ(q->RecordCount(), 0);
  EXPECT_EQ(q->RecNo(), 0);
  EXPECT_TRUE(q->FieldByName("ID")->IsNull());
  EXPECT_THROW(q->Delete(), EDatabaseError);
  q->Edit();  // editing an empty dataset inserts
  EXPECT_EQ(q->State(), dsInsert);
  // The record being inserted counts at once, before any Post.
  EXPECT_FALSE(q->IsEmpty());
}

TEST_F(NavigationTest, EventsRunInOrderAndCanBeReassigned) {
  TQuery* q = NewQuery("select id, nome from norva.db_teste order by id");
  q->SetCachedUpdates(true);
  std::vector<std::string> log;
  // The name is captured by value because it is a parameter of the outer lambda and is gone when
  // the handler runs; the log is captured by reference and outlives the calls.
  auto record = [&](const char* name) { return [&log, name](TDataSet*) { log.push_back(name); }; };
  q->BeforeOpen = record("BeforeOpen");
  q->AfterOpen = record("AfterOpen");
  q->AfterScroll = record("AfterScroll");
  q->BeforeEdit = record("BeforeEdit");
  q->AfterEdit = record("AfterEdit");
  q->BeforePost = record("BeforePost");
  q->AfterPost = record("AfterPost");
  q->BeforeInsert = record("BeforeInsert");
  // Runs between BeforeInsert and AfterInsert, with the new record already writable.
  q->OnNewRecord = [&](TDataSet* ds) {
    log.push_back("OnNewRecord");
    ds->FieldByName("NOME")->SetAsString("novo");
  };
  q->AfterInsert = record("AfterInsert");
  q->BeforeCancel = record("BeforeCancel");
  q->AfterCancel = record("AfterCancel");
  q->BeforeDelete = record("BeforeDelete");
  q->AfterDelete = record("AfterDelete");
  q->BeforeClose = record("BeforeClose");
  q->AfterClose = record("AfterClose");
  q->Open();
  q->Edit();
  q->FieldByName("NOME")->SetAsString("x");
  q->Post();
  q->Insert();
  EXPECT_EQ(q->FieldByName("NOME")->AsString(), "novo");
  EXPECT_FALSE(q->Modified());  // defaults of OnNewRecord are no change
  q->Cancel();
  // Without its handler the scroll caused by Delete leaves no trace, so the log goes straight from
  // BeforeDelete to AfterDelete.
  q->AfterScroll = nullptr;
  q->Delete();
  q->Close();
  // The first AfterScroll belongs to Open, the second to Insert, which raises it after
  // AfterInsert. Cancel adds none.
  EXPECT_EQ(log, (std::vector<std::string>{"BeforeOpen", "AfterOpen", "AfterScroll", "BeforeEdit", "AfterEdit",
                                           "BeforePost", "AfterPost", "BeforeInsert", "OnNewRecord", "AfterInsert",
                                           "AfterScroll", "BeforeCancel", "AfterCancel", "BeforeDelete",
                                           "AfterDelete", "BeforeClose", "AfterClose"}));
}

// Abort throws EAbort out of Post before the record is stored, so the dataset stays in the state
// it had, dsInsert for a new record and dsEdit for an existing one. The same record can then be
// completed and posted, or cancelled.
TEST_F(NavigationTest, AbortInBeforePostLeavesTheRecordBeingEdited) {
  TQuery* q = Cached();
  q->BeforePost = [](TDataSet* ds) {
    if (ds->FieldByName("NOME")->IsNull()) Abort();
  };
  q->Append();
  EXPECT_THROW(q->Post(), EAbort);
  EXPECT_EQ(q->State(), dsInsert);
  q->FieldByName("ID")->SetAsInteger(9);
  q->FieldByName("NOME")->SetAsString("Nove");
  q->Post();
  EXPECT_EQ(q->State(), dsBrowse);
  EXPECT_EQ(q->RecordCount(), 4);
  q->First();
  q->Edit();
  q->FieldByName("NOME")->Clear();
  EXPECT_THROW(q->Post(), EAbort);
  EXPECT_EQ(q->State(), dsEdit);
  EXPECT_THROW(q->Next(), EAbort);  // leaving the record posts it, and the post is refused again
  EXPECT_EQ(q->State(), dsEdit);
  q->Cancel();
  EXPECT_EQ(q->FieldByName("NOME")->AsString(), "Ana");
}

// The insert is made while row 2 is current, so ID 10 takes record number 2 and pushes Bruno to 3.
// The order is kept by position: the query's order by is not applied again to new records.
TEST_F(NavigationTest, InsertGoesBeforeTheCurrentRecordAndAppendAtTheEnd) {
  TQuery* q = Cached();
  q->Next();
  q->Insert();
  q->FieldByName("ID")->SetAsInteger(10);
  q->Post();
  EXPECT_EQ(q->RecNo(), 2);
  q->Append();
  q->FieldByName("ID")->SetAsInteger(11);
  q->Post();
  EXPECT_EQ(Ids(q), (std::vector<int>{1, 10, 2, 3, 11}));
}

TEST_F(NavigationTest, ScrollingPostsAChangedRecordAndCancelsAnUntouchedOne) {
  TQuery* q = Cached();
  q->Edit();
  // Nothing was assigned since Edit, so leaving the row drops the edit and nothing becomes
  // pending.
  q->Next();
  EXPECT_EQ(q->State(), dsBrowse);
  EXPECT_FALSE(q->UpdatesPending());
  q->Edit();
  q->FieldByName("NOME")->SetAsString("Beto");
  // The current row is now Bruno's. Its NOME was changed, so First posts it before moving, and the
  // Next below returns to it.
  q->First();
  EXPECT_TRUE(q->UpdatesPending());
  q->Next();
  EXPECT_EQ(q->FieldByName("NOME")->AsString(), "Beto");
}

// Edit throws before the state changes, so the dataset goes on browsing.
TEST_F(NavigationTest, WithoutCachedUpdatesOrUpdateObjectTheQueryIsReadOnly) {
  TQuery* q = NewQuery("select id from norva.db_teste");
  q->Open();
  EXPECT_FALSE(q->CanModify());
  EXPECT_THROW(q->Edit(), EDatabaseError);
  EXPECT_EQ(q->State(), dsBrowse);
}

// Several field names are separated by semicolons, with one key for each in the same order.
struct LocateCase {
  const char* fields;
  std::vector<Variant> keys;
  TLocateOptions options;
  int foundId;  // 0: not found
};

class LocateTest : public NavigationTest, public ::testing::WithParamInterface<LocateCase> {};

TEST_P(LocateTest, FindsTheFirstMatch) {
  TQuery* q = Cached();
  // Starting on the last row shows two things: the search covers rows before the cursor, and a
  // failed one leaves the cursor on row 3.
  q->Last();
  const LocateCase& c = GetParam();
  bool found = q->Locate(c.fields, c.keys, c.options);
  EXPECT_EQ(found, c.foundId != 0);
  EXPECT_EQ(q->FieldByName("ID")->AsInteger(), c.foundId ? c.foundId : 3);  // not found: stays
}

// By default text must match whole and in its case: bruno and Ca need loCaseInsensitive and
// loPartialKey. Field names ignore case, and the text "2" matches the number 2. With two fields
// both keys must match the same row, so 1 with Bruno fails. The null key finds nothing because
// VALOR is filled in all three rows.
INSTANTIATE_TEST_SUITE_P(
    Db, LocateTest,
    ::testing::Values(LocateCase{"ID", {Variant(2)}, {}, 2}, LocateCase{"ID", {Variant("2")}, {}, 2},
                      LocateCase{"ID", {Variant(7)}, {}, 0}, LocateCase{"NOME", {Variant("bruno")}, {}, 0},
                      LocateCase{"NOME", {Variant("bruno")}, {loCaseInsensitive}, 2},
                      LocateCase{"NOME", {Variant("Ca")}, {}, 0}, LocateCase{"NOME", {Variant("Ca")}, {loPartialKey}, 3},
                      LocateCase{"nome", {Variant("ca")}, {loPartialKey, loCaseInsensitive}, 3},
                      LocateCase{"ID;NOME", {Variant(1), Variant("Ana")}, {}, 1},
                      LocateCase{"ID;NOME", {Variant(1), Variant("Bruno")}, {}, 0},
                      LocateCase{"VALOR", {Variant(0.1)}, {}, 3}, LocateCase{"VALOR", {Null()}, {}, 0}));

// Unlike Locate it returns the value and leaves the cursor alone; a key that is not there gives
// null rather than an error.
TEST_F(NavigationTest, LookupReadsWithoutMoving) {
  TQuery* q = Cached();
  EXPECT_EQ(q->Lookup("ID", Variant(3), "NOME").AsString(), "Carla");
  EXPECT_TRUE(q->Lookup("ID", Variant(8), "NOME").IsNull());
  EXPECT_EQ(q->RecNo(), 1);
}

struct FilterCase {
  const char* filter;
  std::vector<int> ids;
};

class FilterTest : public NavigationTest, public ::testing::WithParamInterface<FilterCase> {};

// Filtering hides rows without dropping them: switching it off brings the count back to 3 with no
// new Open.
TEST_P(FilterTest, ShowsOnlyAcceptedRows) {
  TQuery* q = Cached("select id, nome, valor, peso from norva.db_teste order by id");
  q->SetFilter(GetParam().filter);
  q->SetFiltered(true);
  EXPECT_EQ(Ids(q), GetParam().ids);
  EXPECT_EQ(q->RecordCount(), static_cast<int>(GetParam().ids.size()));
  q->SetFiltered(false);
  EXPECT_EQ(q->RecordCount(), 3);
}

// An asterisk at the end of the text matches any ending, so B* finds Bruno. Comparisons are strict
// where written so: VALOR > 10 leaves out Bruno, whose value is exactly 10. An empty filter
// accepts every row.
INSTANTIATE_TEST_SUITE_P(
    Db, FilterTest,
    ::testing::Values(FilterCase{"id >= 2", {2, 3}}, FilterCase{"VALOR > 10", {1}},
                      FilterCase{"nome = 'Bruno'", {2}}, FilterCase{"nome = 'B*'", {2}},
                      FilterCase{"nome <> 'Bruno' and valor < 100", {3}},
                      FilterCase{"(id = 1 or id = 3) and not nome = 'Ana'", {3}},
                      FilterCase{"peso is null", {3}}, FilterCase{"peso is not null and peso <= 0.5", {2}},
                      FilterCase{"", {1, 2, 3}}));

TEST_F(NavigationTest, FilterRecordEventAndCaseOption) {
  TQuery* q = Cached();
  q->SetFilter("NOME = 'carla'");
  q->SetFilterOptions({foCaseInsensitive});
  q->SetFiltered(true);
  EXPECT_EQ(Ids(q), std::vector<int>{3});
  q->SetFilter("");
  q->OnFilterRecord = [](TDataSet* ds, bool& accept) { accept = ds->FieldByName("ID")->AsInteger() != 2; };
  // Switching Filtered off and on has the rows judged again, now by the handler, which rejects ID
  // 2.
  q->SetFiltered(false);
  q->SetFiltered(true);
  EXPECT_EQ(Ids(q), (std::vector<int>{1, 3}));
  // The expression is parsed when it is set, so a malformed one fails here and not later during a
  // walk.
  EXPECT_THROW(q->SetFilter("id >>> 2"), EDatabaseError);
}

// A bookmark stands for a record, not a position. Once row 2 is deleted another row has its
// number, yet the bookmark is invalid and going to it throws. FreeBookmark empties the caller's
// own variable.
TEST_F(NavigationTest, BookmarksReturnToTheirRecord) {
  TQuery* q = Cached();
  q->Next();
  TBookmark b = q->GetBookmark();
  q->Last();
  EXPECT_TRUE(q->BookmarkValid(b));
  q->GotoBookmark(b);
  EXPECT_EQ(q->FieldByName("ID")->AsInteger(), 2);
  q->Delete();
  EXPECT_FALSE(q->BookmarkValid(b));
  EXPECT_THROW(q->GotoBookmark(b), EDatabaseError);
  q->FreeBookmark(b);
  EXPECT_TRUE(b.Empty());
}

TEST_F(NavigationTest, DeletingTheLastRecordEndsAWalk) {
  TQuery* q = Cached();
  q->First();
  int visited = 0;
  // Delete leaves the cursor on the record that follows, so Next is called just for a row that is
  // kept; calling it after a Delete would skip one. Here 1 is deleted, 2 is passed over and 3 is
  // deleted. The limit of 10 ends the loop even if Eof never came.
  while (!q->Eof() && visited < 10) {
    ++visited;
    if (q->FieldByName("ID")->AsInteger() != 2)
      q->Delete();
    else
      q->Next();
  }
  EXPECT_EQ(Ids(q), std::vector<int>{2});
}

}  // namespace
