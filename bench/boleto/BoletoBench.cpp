// The direct print's selection of 20 000 titles (each of a note of its own, copies of the demo's
// Bradesco title with its observation, abatement and protest days) and the filling of each slip,
// against a plain SQLite read of the same title rows with the tables the selection joins, on a
// kept connection, interleaved; "x_sqlite" is the ratio of the two sums.
#include <memory>

#include "BoletoBenchApoio.h"
#include "bench/support/Interleave.h"
#include "db/Field.h"
#include "boleto/U_EdocImpressaoBoleto.h"
#include "host/U_RotinasGlobais.h"

namespace {

using namespace tx2bench;
// Also the upper bound of N in DemoComTitulos, so notes run from 100001 to 120000 and titles from
// 1000001 to 1020000. The benchmark's name spells the count out too, so the two change together.
constexpr int kTitulos = 20000;

fs::path Database() { return boletobench::DemoComTitulos("norva-bench-boleto", kTitulos); }

// The member initialiser builds the database file before the constructor body runs, so the session
// opens on a file that already holds the copies.
struct Ambiente {
  fs::path file = Database();
  std::unique_ptr<oracle::Session> session;
  TF_eDocImpressaoBoleto* form = nullptr;
  Ambiente() {
    ui::Initialize();
    session = oracle::OpenSession(file.string());
    session->Execute("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(1); END;");
    // Lists under key 9 the note numbers DemoComTitulos gave the copies: N = 1 becomes 100001, N =
    // 20000 becomes 120000.
    session->Execute("INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO) SELECT 9, 100000 + N FROM NORVA.BENCH_N");
    DataModule_Library = TDataModule::Create<TDataModule_Library>(nullptr);
    DataModule_Library->Database1->SetHandle(session.get());
    form = TCustomForm::Create<TF_eDocImpressaoBoleto>(Application);
    // Opened once here and left open for PreencherBoleto, so their cost stays out of the timed
    // runs. Each takes 1 as its first parameter, the same number given to SET_EMPRESA.
    for (TQuery* p : {form->Q_Parametros, form->Q_ParametrosFinanceiro, form->Q_DadosCedente}) {
      p->Params().Items(0)->SetAsFloat(1);
      p->Open();
    }
  }
  ~Ambiente() {
    // The form goes before the data module, and both before the session whose handle Database1
    // holds. The file is removed last, once the session on it is gone.
    form->Free();
    DataModule_Library->Free();
    session.reset();
    fs::remove(file);
  }
};

// The selection of the direct print, then every slip filled.
int64_t SelecionaEPreenche(TF_eDocImpressaoBoleto& f) {
  // The previous run leaves the query open with an ORDER BY added to its text. Closing it and
  // setting the text afresh makes every run start from the same statement; otherwise a second
  // ORDER BY would be appended.
  TQuery* q = f.Q_Impressao_Boleto_Laser;
  q->Close();
  q->SQL().SetText(f.sql_boleto_laser);
  // Both criteria are passed with false before CRITERIO-01 alone is passed with true, so the
  // choice doesn't depend on how the base text marks them.
  AtivaCriteriosSQL(q, {"CRITERIO-00", "CRITERIO-01"}, false);
  AtivaCriteriosSQL(q, {"CRITERIO-01"}, true);
  q->SQL().Add(" ORDER BY t.nota_saida ");
  // A fixed base date keeps the work the same whatever day the benchmark runs.
  q->ParamByName("DATA_BASE")->SetAsDateTime(EncodeDate(2026, 12, 17));
  q->ParamByName("OPCAO_VALOR")->SetAsInteger(0);
  q->Open();
  int64_t n = 0;
  for (q->First(); !q->Eof(); q->Next()) {
    // Taken from the current row before the slip is filled. The copies carry N as text here, so
    // title 1000001 has "1".
    f.NumeroBoletoTitulo = q->FieldByName("NUMERO_TITULO_BANCO")->AsString();
    f.PreencherBoleto(0, false);
    benchmark::DoNotOptimize(f.bolBoleto->Instrucoes().Count());
    ++n;
  }
  return n;
}

// Every table the selection joins, each row's columns read as text.
std::unique_ptr<LeituraSqlite> LeituraTitulos(const fs::path& file) {
  // The bound 1000000 leaves out the demo's own titles, such as 82005, and keeps the copies, which
  // start at 1000001. The subquery adds up each title's instructions; a copy has one, of 1234.50.
  // The left joins keep a title whose bank, account or address has no match.
  return std::make_unique<LeituraSqlite>(
      file, std::initializer_list<std::string>{"SELECT TR.*, E.*, B.*, CT.*, CC.*, CTC.*, BC.*, CA.*, C.*, EM.*, ECT.*, CP.*, CI.*, CPC.*, CIC.*, NS.*, P.*, "
             "(SELECT SUM(IT.COMPLEMENTO) FROM \"NORVA_FIN.INSTRUCAO_TITULO\" IT "
             "  JOIN \"NORVA_FIN.INSTRUCAO_COBRANCA\" IC ON IC.ID_INSTRUCAO_COBRANCA = IT.ID_INSTRUCAO_COBRANCA "
             "  WHERE IT.SEQUENCIAL_TITULO_RECEBER = TR.SEQUENCIAL_TITULO_RECEBER) ABATIMENTO "
             "FROM \"NORVA_FIN.TITULO_RECEBER\" TR "
             "JOIN \"NORVA_FIN.RELACIONAMENTO_TITULO_RECEBER\" R ON R.SEQUENCIAL_TITULO_RECEBER = TR.SEQUENCIAL_TITULO_RECEBER "
             "JOIN \"NORVA_MAT.NOTA_SAIDA\" NS ON NS.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA "
             "LEFT JOIN \"NORVA_VEN.PEDIDO\" P ON P.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO "
             "JOIN \"NORVA_FIN.ESPECIE_COBRANCA\" E ON E.ID_ESPECIE_COBRANCA = TR.ID_ESPECIE_COBRANCA "
             "LEFT JOIN \"NORVA_FIN.BANCO\" B ON B.CODIGO_BANCO = TR.CODIGO_BANCO "
             "LEFT JOIN \"NORVA_FIN.CONTA_CORRENTE\" CT ON CT.SEQUENCIAL_CONTA_CORRENTE = TR.SEQUENCIAL_CONTA_CORRENTE "
             "LEFT JOIN \"NORVA_FIN.CONTA_CORRENTE\" CC ON CC.SEQUENCIAL_CONTA_CORRENTE = B.SEQUENCIAL_CONTA_CORRENTE "
             "LEFT JOIN \"NORVA_FIN.CONTA_CORRENTE\" CTC ON CTC.SEQUENCIAL_CONTA_CORRENTE = TR.SEQ_CONTA_CORRESPONDENTE "
             "LEFT JOIN \"NORVA_FIN.BANCO\" BC ON BC.CODIGO_BANCO = CTC.CODIGO_BANCO "
             "LEFT JOIN \"NORVA_FIN.CARTEIRA\" CA ON CA.CODIGO_BANCO = TR.CODIGO_BANCO AND CA.CODIGO_CARTEIRA = E.CODIGO_CARTEIRA "
             "LEFT JOIN \"NORVA_FIN.CLIENTE\" C ON C.CODIGO_CLIENTE = TR.CODIGO_CLIENTE "
             "LEFT JOIN \"NORVA_FIS.EMPRESA\" EM ON EM.CODIGO_EMPRESA = TR.CODIGO_EMPRESA "
             "LEFT JOIN \"NORVA_FIS.EMPRESA\" ECT ON ECT.CODIGO_EMPRESA = CT.CODIGO_EMPRESA "
             "LEFT JOIN \"NORVA_FIN.CEP\" CP ON CP.CEP = COALESCE(C.CEP_COBRANCA, C.CEP) "
             "LEFT JOIN \"NORVA_FIN.CIDADE\" CI ON CI.ID_CIDADE = CP.CODIGO_CIDADE "
             "LEFT JOIN \"NORVA_FIN.CEP\" CPC ON CPC.CEP = C.CEP_COBRANCA "
             "LEFT JOIN \"NORVA_FIN.CIDADE\" CIC ON CIC.ID_CIDADE = CPC.CODIGO_CIDADE "
             "WHERE TR.SEQUENCIAL_TITULO_RECEBER > 1000000 ORDER BY NS.NOTA_SAIDA"});
}

void BM_SelecaoEPreenchimento20000(benchmark::State& state) {
  // Static, so the database and form are built once even if the library calls this function again;
  // they are torn down at program exit.
  static Ambiente a;
  auto leitura = LeituraTitulos(a.file);
  // One run of each side before the timing, so that neither measured arm bears the cost of first
  // use.
  int64_t linhas = SelecionaEPreenche(*a.form);
  (*leitura)();
  const auto t = bench::Interleave(state, [&] { linhas = SelecionaEPreenche(*a.form); }, [&] { return (*leitura)(); });
  state.counters["ms_boletos"] = t.Ms(0);
  state.counters["ms_sqlite"] = t.Ms(1);
  // Arm 0 over arm 1: 300 ms of slips against 100 ms of plain reading would give 3.
  state.counters["x_sqlite"] = t.Ratio(0, 1);
  state.counters["titulos"] = static_cast<double>(linhas);
}
BENCHMARK(BM_SelecaoEPreenchimento20000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
