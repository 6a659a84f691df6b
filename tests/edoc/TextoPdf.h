#pragma once
// What the tests read of printed PDFs: a command's output, a page's text, how often a text occurs.
#include <cstdio>
#include <string>

namespace texto_pdf {

inline std::string Saida(const std::string& comando) {
  std::string texto;
  if (FILE* p = popen(comando.c_str(), "r")) {
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) texto.append(buf, n);
    pclose(p);
  }
  return texto;
}

// The text of page `pagina` (from 1) of a PDF, laid out.
inline std::string Pagina(const std::string& pdf, int pagina) {
  const std::string n = std::to_string(pagina);
  return Saida("pdftotext -layout -f " + n + " -l " + n + " '" + pdf + "' - 2>/dev/null");
}

inline int Paginas(const std::string& pdf) {
  const std::string info = Saida("pdfinfo '" + pdf + "' 2>/dev/null");
  const size_t p = info.find("Pages:");
  return p == std::string::npos ? 0 : std::stoi(info.substr(p + 6));
}

inline size_t Vezes(const std::string& texto, const std::string& trecho) {
  size_t n = 0;
  for (size_t p = texto.find(trecho); p != std::string::npos; p = texto.find(trecho, p + trecho.size())) ++n;
  return n;
}

}  // namespace texto_pdf
