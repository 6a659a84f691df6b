/*
 * Gives each printing test a folder of its own and sends spooled jobs and the record of shell
 * requests there, so a test can tell what was printed or opened. SetUp must run before anything
 * prints, since it names both places; Impressoes later reads the record back as short lines. The
 * report helper links query, data source, pipeline and report by plain pointers, and the fixture
 * owns the first three, so a report must not outlive its test.
 */
#include "Impressao.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "report/Items.h"
#include "shell/Shell.h"
#include "report/Spool.h"

void Impressao::SetUp() {
  Ambiente::SetUp();
  // Process number and test name together keep apart tests that run at the same time.
  pasta = std::filesystem::temp_directory_path() /
          ("norva-printing-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::remove_all(pasta);
  // a folder left by an earlier process of the same number would hold its files
  std::filesystem::remove_all(pasta);
  std::filesystem::create_directories(pasta);
  registro = (pasta / "shell.log").string();
  setenv("NORVA_SHELL_RECORD", registro.c_str(), 1);
  report::Spool::SetFolder((pasta / "spool").string());
}

void Impressao::TearDown() {
  // Released from the user to the used: the pipeline points to the data source and that to a
  // query. The queries go before the environment they were opened in, and pointers from TabelaT
  // end here.
  pipeline.reset();
  ds.reset();
  consultas.clear();
  unsetenv("NORVA_SHELL_RECORD");
  report::Spool::SetFolder("");
  Ambiente::TearDown();
  std::filesystem::remove_all(pasta);
}

// Names count down as codes count up: with 3 rows, code 1 is "Nome 3". It creates the table, so a
// test calls it once.
TQuery* Impressao::TabelaT(int linhas) {
  Executa("CREATE TABLE T (CODIGO NUMBER(5), NOME VARCHAR2(40))");
  for (int i = 1; i <= linhas; ++i)
    Executa("INSERT INTO T (CODIGO, NOME) VALUES (:C, :N)",
                    {{"C", oracle::Value::FromInteger(i)}, {"N", oracle::Value::FromText("Nome " + std::to_string(linhas + 1 - i))}});
  auto q = std::make_unique<TQuery>(nullptr);
  q->SetDatabaseName("Data_Base");
  q->SQL().Add("SELECT * FROM T ORDER BY CODIGO");
  q->Open();
  consultas.push_back(std::move(q));
  return consultas.back().get();
}

// A second call replaces the data source and pipeline that an earlier report still points to, so
// use one report at a time.
std::unique_ptr<TppReport> Impressao::RelatorioPorCodigo(TQuery* q) {
  ds = std::make_unique<TDataSource>(nullptr);
  ds->SetDataSet(q);
  pipeline = std::make_unique<TppDBPipeline>(nullptr);
  pipeline->SetDataSource(ds.get());
  auto r = std::make_unique<TppReport>(nullptr);
  r->PrinterSetup.DocumentName = "Teste";
  r->DataPipeline = pipeline.get();
  auto& titulo = r->AddBand(report::BandKind::PageHeader, 30).Add<report::Label>();
  titulo.caption = "Relatório de T";
  titulo.width = 300;
  titulo.height = 20;
  TppGroup& g = r->AddGroup("CODIGO", 24, 0);
  g.NewPage = true;
  auto& codigo = g.HeaderBand.Add<report::DataField>();
  codigo.field = "CODIGO";
  codigo.width = 100;
  codigo.height = 20;
  auto& nome = r->AddBand(report::BandKind::Detail, 24).Add<report::DataField>();
  nome.field = "NOME";
  nome.width = 300;
  nome.height = 20;
  auto& pagina = r->AddBand(report::BandKind::PageFooter, 24).Add<report::SysData>();
  pagina.kind = report::SysDataKind::PageNumber;
  pagina.prefix = "Página ";
  pagina.width = 100;
  pagina.height = 20;
  return r;
}

namespace {
// The file's name; a spooled job without its running number ("Teste-7.pdf" is "Teste.pdf").
std::string Nome(const shell::Request& r) {
  std::filesystem::path f(r.file);
  std::string stem = f.stem().string();
  // Cuts at the last hyphen, so hyphens within a job's own name stay; opened files keep their
  // whole name.
  if (r.verb == "print" && stem.rfind('-') != std::string::npos) stem.resize(stem.rfind('-'));
  return stem + f.extension().string();
}
}  // namespace

std::vector<std::string> Impressao::Impressoes() const {
  std::vector<std::string> out;
  // Copies appear only when they are not 1, as in " x2".
  for (const shell::Request& r : shell::ReadRecordFile(registro))
    out.push_back(r.verb + " " + Nome(r) +
                  (r.printer.empty() ? "" : " " + r.printer) + (r.copies != 1 ? " x" + std::to_string(r.copies) : ""));
  return out;
}

// Errors are merged into the text, so a failing command shows up in the comparison. If the command
// cannot be started the result is empty.
std::string Impressao::Saida(const std::string& comando) {
  std::string out;
  FILE* p = popen((comando + " 2>&1").c_str(), "r");
  std::array<char, 512> buf{};
  while (p && fgets(buf.data(), buf.size(), p)) out += buf.data();
  if (p) pclose(p);
  return out;
}
