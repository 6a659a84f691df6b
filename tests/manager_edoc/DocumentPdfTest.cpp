// The printed form of a document, read back with poppler's pdftotext: Brazilian formats.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>

#include "peers/manager_edoc/DocumentPdf.h"

namespace {

std::string PrintedText(const std::string& pdf) {
  const std::string file = ::testing::TempDir() + "edoc_formatos.pdf";
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // pdftotext opens the file.
  std::ofstream(file, std::ios::binary) << pdf;
  std::string printed;
  // The final dash sends the text to standard output. If the tool can't run, its error output is
  // discarded and the result is empty, so the caller's expectations fail.
  if (FILE* p = popen(("pdftotext -raw '" + file + "' - 2>/dev/null").c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) printed += buf;
    pclose(p);
  }
  return printed;
}

}  // namespace

TEST(DocumentPdf, DatesAmountsAndTheCnpjInBrazilianFormsAtTheEmittersTime) {
  // the stand-in's clock in UTC; the emitter three hours behind it
  const char* old = std::getenv("TZ");
  // Copied before setenv, which may invalidate the pointer from getenv. Afterwards the pointer
  // serves just to tell whether TZ was set.
  const std::string saved = old ? old : "";
  setenv("TZ", "UTC", 1);
  tzset();
  manager_edoc::Document d;
  d.kind = manager_edoc::Kind::MDFe;
  d.cnpj = "44555666000181";
  d.emitente = "TRANSPORTES SERRA AZUL LTDA";
  d.numero = "12";
  d.serie = "1";
  d.dh_emi = "2026-12-15T10:00:00-03:00";
  d.valor = "1234567.5";
  d.protocolo = "941260000000012";
  d.dt_autorizacao = "15/12/2026 13:05:09";
  d.situacao = "AUTORIZADA";
  // Must run while TZ is UTC: 13:05:09 then has to print as 10:05, three hours back as in dh_emi's
  // offset, with the seconds dropped.
  const std::string printed = PrintedText(manager_edoc::document_pdf(d, ""));
  if (old) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
  tzset();
  for (const char* esperado : {"TRANSPORTES SERRA AZUL LTDA - CNPJ 44.555.666/0001-81", "Emissão: 15/12/2026 10:00",
                               "Valor: R$ 1.234.567,50", "Protocolo de autorização: 941260000000012 15/12/2026 10:05"})
    EXPECT_NE(printed.find(esperado), std::string::npos) << esperado << "\n" << printed;
}
