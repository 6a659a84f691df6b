// The framework's listing built from a grid over 10 000 rows of a real table, prepared and written
// to PDF: pages per second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "db/DBDatabase.h"
#include "ui/DBGrids.h"
#include "oracle/Database.h"
#include "ui/Forms.h"
#include "db/Query.h"
#include "report/Renderer.h"
#include "framework/U_Listagem5.h"

namespace {

void BM_ListagemDaGrade10000Linhas(benchmark::State& state) {
  ui::Initialize();
  auto sessao = oracle::OpenSession(":memory:");
  TDatabase database(nullptr);
  database.SetDatabaseName("Data_Base");
  // The database is handed a raw pointer while sessao keeps the ownership, so sessao is declared
  // first and outlives it.
  database.SetHandle(sessao.get());
  sessao->Execute("CREATE TABLE NORVA.BENCH_MDFE (NUMERO NUMBER(9), EMITENTE VARCHAR2(60), DATA DATE, VALOR NUMBER(15,2))");
  sessao->StartTransaction();
  for (int i = 0; i < 10000; ++i) {
    std::vector<oracle::Bind> b{{"N", oracle::Value::FromInteger(100000 + i)},
                                {"E", oracle::Value::FromText("Transportadora Exemplo " + std::to_string(i % 97))},
                                {"V", oracle::Value::FromDecimal(std::to_string(i * 13 % 100000) + ".25")}};
    // The bind names have to match :N, :E and :V, and DATA takes SYSDATE. Issuers repeat every 97
    // rows, but NUMERO is unique, so the query's ORDER BY gives one fixed order.
    sessao->Execute("INSERT INTO NORVA.BENCH_MDFE VALUES (:N, :E, SYSDATE, :V)", b);
  }
  sessao->Commit();
  TQuery q(nullptr);
  // The query is tied to the database by this name alone, so it must equal the one set above.
  q.SetDatabaseName("Data_Base");
  q.SQL().Add("SELECT NUMERO, EMITENTE, DATA, VALOR FROM NORVA.BENCH_MDFE ORDER BY NUMERO");
  q.Open();
  TDataSource ds(nullptr);
  ds.SetDataSet(&q);
  TDBGrid grade(nullptr);
  grade.SetDataSource(&ds);
  TF_Listagem5 listagem(nullptr);
  listagem.CriaRelatorio(&grade);
  listagem.QRLabel1->caption = "Listagem MDF-e";
  const std::string pdf = (std::filesystem::temp_directory_path() / "bench_listagem_grade.pdf").string();
  int paginas = 0;
  for (auto _ : state) {
    report::Document doc = listagem.QuickRep.Prepare();
    report::WritePdf(doc, pdf);
    paginas += doc.PageCount();
  }
  // paginas adds up over the iterations: three runs of 200 pages would make 600, shown as 200
  // here, while kIsRate below divides the whole 600 by the measured time.
  state.counters["pages"] = benchmark::Counter(paginas / static_cast<double>(state.iterations()));
  state.counters["pages/s"] = benchmark::Counter(paginas, benchmark::Counter::kIsRate);
  std::filesystem::remove(pdf);
  ui::Finalize();
}
BENCHMARK(BM_ListagemDaGrade10000Linhas)->Unit(benchmark::kMillisecond);

}  // namespace
