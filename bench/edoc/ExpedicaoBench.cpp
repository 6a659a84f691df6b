// A fixed-width expedition file (type "F") of 1 000 boxes in 12 columns, written by the manager's
// writer from the file's statement, against the same bytes written with a plain stream from the
// same rows in the same run; "x_stream" is the ratio of the two sums.
#include <cstdio>
#include <fstream>
#include <iterator>

#include "../support/Interleave.h"
#include "TX2BenchApoio.h"
#include "db/Field.h"
#include "edoc/U_eDoc_ArquivoExpedicao.h"
#include "edoc/U_eDoc_NFe.h"
#include "rtl/SysUtils.h"

namespace {

using namespace tx2bench;
// Database numbers the boxes from 0, so N runs to 999; the size check in the benchmark also rests
// on this count.
constexpr int kCaixas = 1000;
// The SQL in Database writes this number literally, so a new layout id has to be changed there as
// well.
constexpr double kLayout = 9401;

// The columns of the layout: (field, format).
const std::pair<const char*, const char*> kCampos[] = {
    {"TEXTO_FIXO_1", "EXP"},          {"NUMERO_NOTA", "000000000"},  {"SERIE_NOTA", "000"},
    {"CNPJ_DESTINATARIO", "XXXXXXXXXXXXXXXXXX"}, {"NUMERO_PEDIDO", "XXXXXXXXXX"}, {"CODIGO_PRODUTO", "XXXXXX"},
    {"DESCRICAO_PRODUTO", "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX"}, {"NUMERO_CAIXA", "0000000000"},
    {"LOTE", "XXXXXXXX"},             {"QUANTIDADE", "00000"},       {"PESO_LIQUIDO", "0000,000"},
    {"DATA_PRODUCAO", "yyyymmdd"}};

// The demo database with invoice 9401's boxes replaced by 1 000 of its first one, and layout 9401
// made of the twelve columns.
fs::path Database() {
  // Each copy varies with N so that the rows differ. N = 100 gives id 5000100, box 7000100, lot L3
  // (100 mod 97), weight 18.4 and a production date 20 days earlier (100 mod 40).
  const fs::path file = ArquivoDemo("norva-bench-expedicao");
  auto s = DemoComNumeros(file, 0, kCaixas - 1);
  s->Execute(Copia(*s, "NORVA_VEN.ITEM_PEDIDO_LOTE", "ID_ITEM_PEDIDO_LOTE = 940111",
                   {{"ID_ITEM_PEDIDO_LOTE", "5000000 + B.N"},
                    {"NUMERO_CAIXA", "7000000 + B.N"},
                    {"LOTE", "'L' || MOD(B.N, 97)"},
                    {"PESO", "18 + B.N / 250"},
                    {"DATA_PRODUCAO", "M.DATA_PRODUCAO - MOD(B.N, 40)"}},
                   "B.N >= 0"));
  // Runs after the copying, since the source row is among those removed; the id bound spares the
  // copies, which start at 5000000.
  s->Execute("DELETE FROM NORVA_VEN.ITEM_PEDIDO_LOTE WHERE ID_ITEM_PEDIDO_LOTE < 5000000 AND SEQUENCIAL_ITEM_PEDIDO = 94011");
  s->Execute("DELETE FROM NORVA_VEN.LAYOUT_EXP_REC_CAMPOS WHERE ID_LAYOUT_ARQUIVO_EXP_REC = 9401");
  int ordem = 0;
  for (const auto& [campo, formato] : kCampos) {
    // Counts from 1, giving ids 8001 to 8012 and the same order as the aliases C1 to C12 in the
    // file's statement.
    ++ordem;
    s->Execute("INSERT INTO NORVA_VEN.LAYOUT_EXP_REC_CAMPOS (ID_LAYOUT_EXP_REC_CAMPOS, ID_LAYOUT_ARQUIVO_EXP_REC, CAMPO, "
               "FORMATO, ORDEM) VALUES (" + std::to_string(8000 + ordem) + ", 9401, '" + campo + "', '" + formato + "', " +
               std::to_string(ordem) + ")");
  }
  return file;
}

// The base is built first, so the session is ready when the constructor body runs the query;
// dados, a member, is destroyed before the base.
struct Ambiente : Tela {
  std::unique_ptr<TQuery> dados;
  Ambiente() : Tela(Database()) {
    // the file's statement as the manager builds it: each field under the alias of its position
    std::string sql = "SELECT";
    int n = 0;
    for (const auto& c : kCampos) sql += std::string(++n == 1 ? "  " : " ,") + "TMP." + c.first + " C" + std::to_string(n);
    sql += " FROM ( SELECT V.* FROM NORVA_VEN.V_DADOS_LAYOUT_ARQUIVO_EXP_REC V WHERE V.ID_NOTA_FISCAL = 9401 ) TMP";
    dados.reset(new TQuery(nullptr));
    dados->SetDatabaseName("Data_Base");
    dados->SQL().SetText(sql);
    dados->Open();
    // The query's fields are named by alias, so a caption is matched through the field's position
    // in kCampos rather than through its own name.
    auto legendas = session->Execute("SELECT CAMPO, DESCRICAO FROM NORVA_VEN.V_EXP_EXPEDICAO_CAMPOS_DISP");
    while (legendas->Next())
      for (int i = 0; i < dados->FieldCount(); ++i)
        if (legendas->Get(0).text == kCampos[i].first) dados->Fields(i)->SetDisplayLabel(legendas->Get(1).text);
  }
};

// Cuts or pads on the right to exactly largura bytes: with width 6, "AB" gets four spaces and
// "ABCDEFGH" becomes "ABCDEF".
void Texto(std::string& linha, const std::string& valor, size_t largura) {
  linha += valor.substr(0, largura);
  if (valor.size() < largura) linha.append(largura - valor.size(), ' ');
}

// The same lines put together by hand and written with a plain stream.
void Plano(TDataSet* d, const std::string& arquivo) {
  std::string saida;
  char numero[32];
  TField* f[12];
  // Looked up once, before the walk. The indexes follow kCampos, so f[7] is NUMERO_CAIXA;
  // reordering the columns there means reordering the writes below.
  for (int i = 0; i < 12; ++i) f[i] = d->Fields(i);
  for (d->First(); !d->Eof(); d->Next()) {
    saida += "EXP";
    // Zero-padded to the widths of the layout: number 123 with series 1 gives 000000123001.
    std::snprintf(numero, sizeof numero, "%09d%03d", f[1]->AsInteger(), f[2]->AsInteger());
    saida += numero;
    Texto(saida, f[3]->AsString(), 18);
    Texto(saida, f[4]->AsString(), 10);
    Texto(saida, f[5]->AsString(), 6);
    Texto(saida, f[6]->AsString(), 35);
    std::snprintf(numero, sizeof numero, "%010lld", static_cast<long long>(f[7]->AsLargeInt()));
    saida += numero;
    Texto(saida, f[8]->AsString(), 8);
    // The width 8 counts the separator, matching "0000,000": quantity 1 and weight 18.4 give
    // 000010018.400, and the loop below then turns the point into a comma.
    std::snprintf(numero, sizeof numero, "%05d%08.3f", f[9]->AsInteger(), f[10]->AsFloat());
    for (char* c = numero; *c; ++c)
      if (*c == '.') *c = ',';
    saida += numero;
    saida += FormatDateTime("yyyymmdd", f[11]->AsDateTime());
    saida += "\r\n";
  }
  // The temporary stream closes at the end of the statement, so the file is complete when Le reads
  // it. Binary mode keeps the line ends as written.
  std::ofstream(arquivo, std::ios::binary | std::ios::trunc).write(saida.data(), static_cast<std::streamsize>(saida.size()));
}

std::string Le(const std::string& arquivo) {
  // A file that can't be opened reads as an empty string, which the size check in the benchmark
  // turns into an error.
  std::ifstream f(arquivo, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void BM_ArquivoExpedicaoLarguraFixa(benchmark::State& state) {
  Ambiente a;
  TeDoc_ArquivoExpedicao* escritor = a.tela->NFe->ArquivoExpedicao;
  // The process id keeps two runs at the same time from writing over each other's files.
  const std::string camada = (fs::temp_directory_path() / ("norva-bench-exp-f-" + std::to_string(getpid()))).string();
  const std::string plano = camada + ".plano";
  a.dados->First();
  escritor->gravarArquivoLayout(a.dados.get(), "F", kLayout, camada);
  Plano(a.dados.get(), plano);
  const std::string bytes = Le(camada);
  // The widths add up to 125 bytes a line with its line end, so 1000 boxes make 125000. The size
  // is checked as well as equality, because two empty or equally short files would also match.
  if (bytes != Le(plano) || bytes.size() != static_cast<size_t>(kCaixas) * (3 + 9 + 3 + 18 + 10 + 6 + 35 + 10 + 8 + 5 + 8 + 8 + 2)) {
    state.SkipWithError("the writer and the plain stream wrote different files");
    return;
  }
  auto t = bench::Interleave(
      state,
      [&] {
        // Plano leaves the cursor past the last row, so it is put back on the first before the
        // writer runs; Plano does this for itself.
        a.dados->First();
        escritor->gravarArquivoLayout(a.dados.get(), "F", kLayout, camada);
      },
      [&] { Plano(a.dados.get(), plano); });
  bench::CountersUs(state, t, "us_layout", "us_stream", "x_stream");
  fs::remove(camada);
  fs::remove(plano);
}
BENCHMARK(BM_ArquivoExpedicaoLarguraFixa)->Unit(benchmark::kMillisecond);

}  // namespace
