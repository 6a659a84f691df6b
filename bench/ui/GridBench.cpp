// The DevExpress grid model over a 20 000-row cached query: the rows rebuilt after the dataset
// changes, a title click that sorts by a text column, a tick (edit, post, rebuild) and the look of
// one screen of cells through a custom-draw handler.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "oracle/Database.h"
#include "db/DBDatabase.h"
#include "ui/Forms.h"
#include "db/Query.h"
#include "ui/cxGrid.h"

namespace {

constexpr int kRows = 20000;

// The session is owned here while the TDatabase holds only its bare pointer, so the session has to
// outlive every use of the query.
struct BenchScreen {
  std::unique_ptr<oracle::Session> session;
  TForm* form = nullptr;
  TQuery* query = nullptr;
  TcxGridDBTableView* view = nullptr;
  TcxGridDBColumn *check = nullptr, *name = nullptr, *situation = nullptr;

  BenchScreen() {
    ui::Initialize();
    session = oracle::OpenSession(":memory:");
    session->Execute("CREATE TABLE NORVA.UI_BENCH (ID NUMBER(10), NOME VARCHAR2(60), SITUACAO VARCHAR2(1))");
    session->StartTransaction();
    std::vector<oracle::Bind> binds(3);
    binds[0].name = "ID";
    binds[1].name = "NOME";
    binds[2].name = "SITUACAO";
    for (int i = 1; i <= kRows; ++i) {
      binds[0].value = oracle::Value::FromInteger(i);
      // 7919 shares no factor with 20000, so each number from 0 to 19999 comes up once and out of
      // order: rows 1, 2 and 3 get 7919, 15838 and 3757. The title sort has real work and no ties.
      binds[1].value = oracle::Value::FromText("Cliente " + std::to_string((i * 7919) % kRows));
      binds[2].value = oracle::Value::FromText(i % 3 ? "A" : "C");
      session->Execute("INSERT INTO NORVA.UI_BENCH (ID, NOME, SITUACAO) VALUES (:ID, :NOME, :SITUACAO)", binds);
    }
    session->Commit();
    auto* db = new TDatabase(Application);
    db->SetDatabaseName("Data_Base");
    db->SetHandle(session.get());
    form = TCustomForm::Create<TForm>(nullptr);
    query = new TQuery(form);
    query->SetDatabaseName("Data_Base");
    query->SetCachedUpdates(true);
    query->SQL().SetText("SELECT 0 SELECAO, ID, NOME, SITUACAO FROM NORVA.UI_BENCH");
    auto* source = new TDataSource(form);
    source->SetDataSet(query);
    auto* grid = new TcxGrid(form);
    grid->SetParent(form);
    view = new TcxGridDBTableView(form);
    view->DataController()->SetDataSource(source);
    grid->AddLevel()->SetGridView(view);
    auto column = [&](const char* field) {
      auto* c = view->CreateColumn();
      c->DataBinding()->SetFieldName(field);
      return c;
    };
    // Created first to be column 0, the index that BM_GridTickAndPost passes to UserTick beside
    // the row.
    check = column("SELECAO");
    check->SetPropertiesClassName("TcxCheckBoxProperties");
    column("ID");
    name = column("NOME");
    situation = column("SITUACAO");
    // The handler keeps `this`, so the screen must stay where it was built; the static in S() sees
    // to that.
    view->OnCustomDrawCell = [this](TcxCustomGridTableView*, TcxCanvas* canvas, TcxGridTableDataCellViewInfo* info,
                                    bool&) {
      if (!info->Selected())
        canvas->Font()->SetColor(info->GridRecord()->DisplayTexts(situation->Index()) == "A" ? clBlue : clRed);
    };
    query->Open();
  }
};

// Built on the first call and shared from then on. Each benchmark calls it before its loop, which
// keeps the 20 000 inserts out of the timing.
BenchScreen& S() {
  static BenchScreen s;
  return s;
}

void BM_GridRebuild(benchmark::State& state) {
  auto& s = S();
  // A sort left on the view would add its cost to every rebuild.
  s.name->SetSortOrder(soNone);
  for (auto _ : state) s.view->Rebuild();
  state.counters["rows"] = s.view->RowCount();
}
BENCHMARK(BM_GridRebuild)->Unit(benchmark::kMillisecond);

void BM_GridTitleClickSort(benchmark::State& state) {
  auto& s = S();
  for (auto _ : state) s.view->TitleClick(s.name);
  // The screen is shared, so the sort is taken off again for the tick benchmark, which does not
  // reset it.
  s.name->SetSortOrder(soNone);
}
BENCHMARK(BM_GridTitleClickSort)->Unit(benchmark::kMillisecond);

void BM_GridTickAndPost(benchmark::State& state) {
  auto& s = S();
  int row = 0;
  for (auto _ : state) {
    s.view->UserTick(row, 0);
    s.view->DataController()->Post();
    // Moves on one row per iteration and returns to row 0 after 19999.
    row = (row + 1) % kRows;
  }
}
BENCHMARK(BM_GridTickAndPost)->Unit(benchmark::kMillisecond);

// One iteration is a whole screen, 30 rows by 4 columns, so the time reported is for 120 cells.
void BM_GridCellLookOfOneScreen(benchmark::State& state) {
  auto& s = S();
  for (auto _ : state)
    for (int r = 0; r < 30; ++r)
      for (int c = 0; c < s.view->ColumnCount(); ++c) benchmark::DoNotOptimize(s.view->CellLook(r, s.view->Columns(c)));
}
BENCHMARK(BM_GridCellLookOfOneScreen)->Unit(benchmark::kMicrosecond);

}  // namespace
