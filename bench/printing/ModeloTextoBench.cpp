// 200 records of a contract model (.docx: a body of 60 paragraphs with markers, some split across
// runs, a header, a footer and notes) each filled into a file of its own, against unzipping the
// same file and zipping all its entries again into a new file 200 times, interleaved record by
// record in the same run; the ratio is printed.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zip.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "printing/ModeloTexto.h"
#include "tests/printing/ModeloDocumentos.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRegistros = 200;

std::string Paragrafo(int i) {
  const std::string t = "<w:r><w:t xml:space=\"preserve\">";
  switch (i % 4) {
    case 0:
      return "<w:p>" + t + "Cláusula " + std::to_string(i) + ". O contratante &lt;&lt;NOME&gt;&gt;, inscrito sob o "
             "documento &lt;&lt;DOCUMENTO&gt;&gt;, declara conhecer as condições do transporte.</w:t></w:r></w:p>";
    case 1:
      return "<w:p>" + t + "O frete de R$ &lt;&lt;VA</w:t></w:r><w:proofErr w:type=\"spellStart\"/>" + t +
             "LOR&gt;&gt; será pago em &lt;&lt;CIDADE&gt;&gt;.</w:t></w:r></w:p>";
    case 2:
      return "<w:p>" + t + "Texto corrido da cláusula, sem campos, como a maior parte de um contrato: as partes "
             "elegem o foro da comarca para dirimir as dúvidas deste instrumento.</w:t></w:r></w:p>";
    default:
      return "<w:p><w:pPr><w:jc w:val=\"both\"/></w:pPr>" + t + "Carga do romaneio &lt;&lt;ROMANEIO&gt;&gt;, "
             "</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>&lt;&lt;ROMANEIO&gt;&gt;</w:t></w:r></w:p>";
  }
}

// Reads every entry of `entrada` and writes them all, compressed again, into `saida`.
void Rezipa(const std::string& entrada, const std::string& saida) {
  int erro = 0;
  zip_t* in = zip_open(entrada.c_str(), ZIP_RDONLY, &erro);
  zip_t* out = zip_open(saida.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
  std::vector<std::string> dados;
  const zip_int64_t n = zip_get_num_entries(in, 0);
  dados.reserve(static_cast<size_t>(n));
  for (zip_int64_t i = 0; i < n; ++i) {
    zip_stat_t st;
    zip_stat_index(in, static_cast<zip_uint64_t>(i), 0, &st);
    dados.emplace_back(static_cast<size_t>(st.size), '\0');
    zip_file_t* f = zip_fopen_index(in, static_cast<zip_uint64_t>(i), 0);
    zip_fread(f, dados.back().data(), dados.back().size());
    zip_fclose(f);
    zip_file_add(out, st.name, zip_source_buffer(out, dados.back().data(), dados.back().size(), 0), ZIP_FL_OVERWRITE);
  }
  zip_close(out);
  zip_discard(in);
}

double Segundos(std::chrono::steady_clock::time_point desde) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - desde).count();
}

void BM_TwoHundredRecordsOfADocxAgainstRezipping(benchmark::State& state) {
  const fs::path pasta = fs::temp_directory_path() / ("norva-bench-modelo-" + std::to_string(getpid()));
  fs::create_directories(pasta);
  std::string corpo;
  for (int i = 0; i < 60; ++i) corpo += Paragrafo(i);
  const std::string modelo = (pasta / "contrato.docx").string();
  std::ofstream(modelo, std::ios::binary)
      << modelos::Docx(corpo, "<w:p><w:r><w:t>&lt;&lt;NOME&gt;&gt; — &lt;&lt;DOCUMENTO&gt;&gt;</w:t></w:r></w:p>",
                       "<w:p><w:r><w:t>&lt;&lt;CIDADE&gt;&gt;</w:t></w:r></w:p>",
                       "<w:footnote w:id=\"1\"><w:p><w:r><w:t>Romaneio &lt;&lt;ROMANEIO&gt;&gt;</w:t></w:r></w:p></w:footnote>");
  std::vector<printing::CamposModelo> registros;
  for (int r = 0; r < kRegistros; ++r)
    registros.push_back({{"NOME", "CLIENTE & FILHOS " + std::to_string(r)},
                         {"DOCUMENTO", "12.345.678/0001-" + std::to_string(10 + r % 90)},
                         {"VALOR", std::to_string(1000 + r) + ",50"},
                         {"CIDADE", "Ponta Grossa"},
                         {"ROMANEIO", std::to_string(600 + r)},
                         {"OBS", "<<NOME>>"}});
  double tPreenche = 0, tRezipa = 0;
  for (auto _ : state) {
    // the model read once per output, as the window does
    auto t = std::chrono::steady_clock::now();
    const printing::ModeloTexto texto(modelo);
    tPreenche += Segundos(t);
    // each record's two arms one after the other, the first of them turning
    for (int r = 0; r < kRegistros; ++r) {
      const std::string nome = (pasta / ("contrato-" + std::to_string(r))).string();
      for (int k = 0; k < 2; ++k) {
        t = std::chrono::steady_clock::now();
        if ((r + k) % 2 == 0) {
          texto.Preenche(registros[static_cast<size_t>(r)], nome + ".docx");
          tPreenche += Segundos(t);
        } else {
          Rezipa(modelo, nome + ".zip");
          tRezipa += Segundos(t);
        }
      }
    }
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ratio"] = tPreenche / tRezipa;
  std::printf("%d records of a .docx: filled %.1f ms; unzipped and re-zipped %.1f ms (ratio %.2f)\n", kRegistros,
              tPreenche / n * 1000, tRezipa / n * 1000, tPreenche / tRezipa);
  fs::remove_all(pasta);
}

BENCHMARK(BM_TwoHundredRecordsOfADocxAgainstRezipping)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
