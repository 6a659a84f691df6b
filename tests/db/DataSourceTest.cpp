// Data sources, the links controls use, DisableControls, and master-detail.
#include "DbFixture.h"
#include "db/FieldDataLink.h"

namespace {

// A link that writes down what it is told.
class RecordingLink : public TDataLink {
 public:
  // The entries are kept in order of arrival, so comparing the whole list also catches a repeated
  // or misplaced notification.
  std::vector<std::string> log;

 protected:
  void ActiveChanged() override { log.push_back(Active() ? "active" : "inactive"); }
  void DataSetChanged() override { log.push_back("changed"); }
  void DataSetScrolled(int distance) override { log.push_back("scrolled " + std::to_string(distance)); }
  // A null field is logged as a dash: the notification then names no single field.
  void RecordChanged(TField* field) override { log.push_back("record " + (field ? field->FieldName() : std::string("-"))); }
  void EditingChanged() override { log.push_back(Editing() ? "editing" : "not editing"); }
  void UpdateData() override { log.push_back("update"); }
};

// The queries use cached updates without an update object: edits are posted in memory and nothing
// is applied, so the tests can watch notifications without writing the edits to the table.
class DataSourceTest : public DbTest {
 protected:
  TQuery* Cached() {
    TQuery* q = NewQuery("select id, nome from norva.db_teste order by id");
    q->SetCachedUpdates(true);
    return q;
  }
  TDataSource* SourceOf(TDataSet* dataSet) {
    auto* ds = new TDataSource(owner_.get());
    ds->SetDataSet(dataSet);
    return ds;
  }
};

TEST_F(DataSourceTest, FollowsTheDataSetStateAndData) {
  TQuery* q = Cached();
  auto* ds = new TDataSource(owner_.get());
  std::vector<TDataSetState> states;
  int changes = 0;
  TField* changedField = nullptr;
  ds->OnStateChange = [&](TObject*) { states.push_back(ds->State()); };
  ds->OnDataChange = [&](TObject*, TField* f) {
    ++changes;
    changedField = f;
  };
  // The handlers are set first, yet attaching a closed query adds no state: the list checked below
  // starts with dsBrowse from Open.
  ds->SetDataSet(q);
  EXPECT_EQ(ds->State(), dsInactive);
  q->Open();
  EXPECT_EQ(ds->State(), dsBrowse);
  q->Next();
  q->Edit();
  q->FieldByName("NOME")->SetAsString("x");
  EXPECT_EQ(changedField, q->FieldByName("NOME"));
  q->Post();
  q->Close();
  // Open, Edit, Post and Close give one state each. Next moves the cursor without changing the
  // state, so it adds none.
  EXPECT_EQ(states, (std::vector<TDataSetState>{dsBrowse, dsEdit, dsBrowse, dsInactive}));
  EXPECT_GE(changes, 4);
  // A disabled source reports dsInactive even while its query is open, and takes up the real state
  // again when enabled.
  ds->SetEnabled(false);
  q->Open();
  EXPECT_EQ(ds->State(), dsInactive);
  ds->SetEnabled(true);
  EXPECT_EQ(ds->State(), dsBrowse);
}

TEST_F(DataSourceTest, LinksHearTheDataSet) {
  TQuery* q = Cached();
  TDataSource* ds = SourceOf(q);
  RecordingLink link;
  link.SetDataSource(ds);
  q->Open();
  q->Next();
  q->Edit();
  q->FieldByName("NOME")->SetAsString("y");
  q->Post();
  // The update entry comes before the end of editing: a link is asked for its pending value while
  // the dataset can still accept it.
  EXPECT_EQ(link.log, (std::vector<std::string>{"active", "changed", "changed", "scrolled 1", "editing", "record -",
                                                "record NOME", "update", "not editing", "changed"}));
  EXPECT_EQ(link.DataSet(), q);
  // The query stays open; the link is inactive because it no longer has a source.
  link.SetDataSource(nullptr);
  EXPECT_FALSE(link.Active());
}

TEST_F(DataSourceTest, FieldLinkShowsAndWritesItsField) {
  TQuery* q = Cached();
  TDataSource* ds = SourceOf(q);
  TFieldDataLink link;
  std::string shown = "?";
  std::string typed;
  link.OnDataChange = [&](TObject*) { shown = link.Field() ? link.Field()->DisplayText() : ""; };
  link.OnUpdateData = [&](TObject*) { link.Field()->SetAsString(typed); };
  link.SetDataSource(ds);
  link.SetFieldName("nome");
  // The name is kept, but there is no field to find until the query opens. Lower case nome then
  // matches NOME.
  EXPECT_EQ(link.Field(), nullptr);
  q->Open();
  EXPECT_EQ(link.Field(), q->FieldByName("NOME"));
  EXPECT_EQ(shown, "Ana");
  q->Next();
  EXPECT_EQ(shown, "Bruno");
  ASSERT_TRUE(link.Edit());
  EXPECT_EQ(q->State(), dsEdit);
  typed = "Bruna";
  // This marks the typed text as pending. Post then calls OnUpdateData, which copies it to the
  // field before the record is stored.
  link.Modified();
  q->Post();  // asks the link for its pending value first
  EXPECT_EQ(q->FieldByName("NOME")->AsString(), "Bruna");
  // Without automatic editing a link may not take the dataset from browse to edit, so Edit returns
  // false.
  ds->SetAutoEdit(false);
  EXPECT_FALSE(link.Edit());
  q->Close();
  EXPECT_EQ(link.Field(), nullptr);
}

TEST_F(DataSourceTest, FocusControlReachesTheLinkOfItsField) {
  TQuery* q = Cached();
  TDataSource* ds = SourceOf(q);
  TFieldDataLink nomeLink, idLink;
  TComponent control(nullptr);
  // The control is what the link hands to OnFocusControl, so the test compares its address.
  nomeLink.SetControl(&control);
  TObject* focused = nullptr;
  int idFocus = 0;
  nomeLink.OnFocusControl = [&](TObject* c) { focused = c; };
  idLink.OnFocusControl = [&](TObject*) { ++idFocus; };
  nomeLink.SetDataSource(ds);
  idLink.SetDataSource(ds);
  nomeLink.SetFieldName("NOME");
  idLink.SetFieldName("ID");
  q->Open();
  q->FieldByName("NOME")->FocusControl();
  EXPECT_EQ(focused, &control);
  // Both links share one source, and just the one showing the requested field reacts.
  EXPECT_EQ(idFocus, 0);
}

TEST_F(DataSourceTest, GridsReadOtherRowsWithoutMoving) {
  TQuery* q = Cached();
  q->Open();
  q->Next();
  TField* nome = q->FieldByName("NOME");
  // Positions count from 1 and are read while record 2 stays current. Position 4 is past the last
  // row and gives empty text.
  EXPECT_EQ(nome->DisplayTextAt(1), "Ana");
  EXPECT_EQ(nome->DisplayTextAt(3), "Carla");
  EXPECT_EQ(nome->DisplayTextAt(4), "");
  q->Insert();  // the new row shows at its place, the rows after it one further down
  nome->SetAsString("Nova");
  EXPECT_EQ(nome->DisplayTextAt(2), "Nova");
  EXPECT_EQ(nome->DisplayTextAt(3), "Bruno");
  EXPECT_EQ(q->RecNo(), 2);
  // Cancelling removes the new row, so Bruno is current at position 2 again.
  q->Cancel();
  EXPECT_EQ(nome->AsString(), "Bruno");
}

TEST_F(DataSourceTest, DisableControlsHoldsNotificationsUntilEnabled) {
  TQuery* q = Cached();
  TDataSource* ds = SourceOf(q);
  RecordingLink link;
  link.SetDataSource(ds);
  q->Open();
  link.log.clear();
  int scrolls = 0;
  q->AfterScroll = [&](TDataSet*) { ++scrolls; };
  // The calls nest: two disables need two enables, so the first EnableControls below must still
  // hold everything back.
  q->DisableControls();
  q->DisableControls();
  EXPECT_TRUE(q->ControlsDisabled());
  while (!q->Eof()) q->Next();
  q->First();
  q->EnableControls();
  EXPECT_TRUE(link.log.empty());
  q->EnableControls();
  // All the movement of the loop reaches the link as one changed entry, with no scroll entries.
  EXPECT_EQ(link.log, std::vector<std::string>{"changed"});
  EXPECT_GT(scrolls, 0);  // the dataset's own events still run
}

TEST_F(DataSourceTest, FreeingEitherSideUnlinks) {
  auto* q = Cached();
  TDataSource* ds = SourceOf(q);
  {
    // The link unregisters itself when the block ends, so the source is not left with a pointer to
    // a destroyed object.
    RecordingLink link;
    link.SetDataSource(ds);
    EXPECT_EQ(ds->DataLinkCount(), 1);
  }
  EXPECT_EQ(ds->DataLinkCount(), 0);
  q->Open();
  // The source has to forget the query as it is destroyed, since State would otherwise read freed
  // memory.
  delete q;
  EXPECT_EQ(ds->DataSet(), nullptr);
  EXPECT_EQ(ds->State(), dsInactive);
  RecordingLink link;
  link.SetDataSource(ds);
  delete ds;
  EXPECT_EQ(link.DataSource(), nullptr);
}

TEST_F(DataSourceTest, DetailReopensWhenTheMasterScrolls) {
  Exec("CREATE TABLE NORVA.DB_ITEM (ID_ITEM NUMBER(10), ID NUMBER(10), DESCRICAO VARCHAR2(30))");
  Exec("INSERT INTO NORVA.DB_ITEM VALUES (1, 1, 'a1')");
  Exec("INSERT INTO NORVA.DB_ITEM VALUES (2, 1, 'a2')");
  Exec("INSERT INTO NORVA.DB_ITEM VALUES (3, 3, 'c1')");
  TQuery* master = NewQuery("select id, nome from norva.db_teste order by id");
  TDataSource* ds = SourceOf(master);
  // :ID is filled from the field of the same name in the master's current record, reached through
  // the source.
  TQuery* detail = NewQuery("select descricao from norva.db_item where id = :ID order by id_item");
  detail->SetDataSource(ds);
  int opens = 0;
  detail->AfterOpen = [&](TDataSet*) { ++opens; };
  master->Open();
  detail->Open();
  EXPECT_EQ(detail->RecordCount(), 2);
  EXPECT_EQ(detail->FieldByName("DESCRICAO")->AsString(), "a1");
  master->Next();
  // Master id 2 has no items. The detail is reopened on an empty result, not closed.
  EXPECT_TRUE(detail->Active());
  EXPECT_TRUE(detail->IsEmpty());
  master->Next();
  EXPECT_EQ(detail->FieldByName("DESCRICAO")->AsString(), "c1");
  // One open by hand and one for each of the two moves of the master.
  EXPECT_EQ(opens, 3);
  master->Last();  // same record: no reopen
  EXPECT_EQ(opens, 3);
  // a parameter set by code wins over the master's field
  detail->Close();
  detail->ParamByName("ID")->SetAsInteger(1);
  detail->Open();
  master->First();
  EXPECT_EQ(detail->RecordCount(), 2);
  // The source belongs to the master itself, so accepting it would make the dataset its own
  // master.
  EXPECT_THROW(master->SetDataSource(ds), EDatabaseError);
}

}  // namespace
