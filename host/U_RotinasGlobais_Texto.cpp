// Texts of statements and lists: switching optional blocks of a statement, replacing, joining and
// splitting texts, and cleaning a text for a file name.
#include <cstring>
#include <string_view>

#include "U_RotinasGlobais.h"
#include "rtl/Utf8.h"

namespace {

std::string ReplaceAll(std::string_view texto, std::string_view procura, std::string_view novo) {
  // An empty search text would match at the same position forever.
  if (procura.empty()) return std::string(texto);
  std::string out;
  size_t start = 0;
  // One pass from left to right; inserted text is not searched again, so ":::" with "::" replaced
  // by ":" gives "::".
  for (size_t at; (at = texto.find(procura, start)) != std::string_view::npos;
       start = at + procura.size()) {
    out.append(texto.substr(start, at - start));
    out.append(novo);
  }
  out.append(texto.substr(start));
  return out;
}

// Lines as a string list splits them: CR LF, lone CR or lone LF end a line; a final line break
// does not start an empty line.
std::vector<std::string> Linhas(const std::string& texto) {
  std::vector<std::string> linhas;
  std::string atual;
  for (size_t i = 0; i < texto.size(); ++i) {
    char c = texto[i];
    if (c == '\r' || c == '\n') {
      linhas.push_back(atual);
      atual.clear();
      // Skips the LF of a CR LF pair, which would otherwise count as a second, empty line.
      if (c == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') ++i;
    } else {
      atual += c;
    }
  }
  if (!atual.empty()) linhas.push_back(atual);
  return linhas;
}

}  // namespace

std::string AtivaCriteriosTexto(const std::string& SQL, const std::vector<std::string>& Criterios,
                                bool Ativar) {
  std::string texto = SQL;
  for (const std::string& x : Criterios) {
    const std::string desligadoInicio = "/*" + x + "(R)", desligadoFim = x + "(R)*/";
    const std::string ligadoInicio = "/*" + x + "(I)*/", ligadoFim = "/*" + x + "(F)*/";
    const std::string& procuraInicio = Ativar ? desligadoInicio : ligadoInicio;
    const std::string& procuraFim = Ativar ? desligadoFim : ligadoFim;
    const std::string& novoInicio = Ativar ? ligadoInicio : desligadoInicio;
    const std::string& novoFim = Ativar ? ligadoFim : desligadoFim;
    // Each turn replaces one pair of markers by the opposite pair, so the loop runs out of
    // matches. A block already in the wanted state is not found, and its colons are not doubled
    // twice.
    for (;;) {
      size_t inicio = texto.find(procuraInicio);
      size_t fim = texto.find(procuraFim);
      if (inicio == std::string::npos || fim == std::string::npos ||
          fim < inicio + procuraInicio.size())
        break;
      std::string meio = texto.substr(inicio + procuraInicio.size(),
                                      fim - inicio - procuraInicio.size());
      meio = Ativar ? ReplaceAll(meio, "::", ":") : ReplaceAll(meio, ":", "::");
      texto = texto.substr(0, inicio) + novoInicio + meio + novoFim +
              texto.substr(fim + procuraFim.size());
    }
  }
  return texto;
}

std::string SubstituiTexto(const std::string& Texto, const std::string& Procura,
                           const std::string& Substituto) {
  return ReplaceAll(Texto, Procura, Substituto);
}

std::string JuntaLinhas(const std::string& Texto) {
  // one line: nothing to join
  if (!std::memchr(Texto.data(), '\r', Texto.size()) && !std::memchr(Texto.data(), '\n', Texto.size()))
    return Trim(Texto);
  std::string out;
  bool primeira = true;
  for (const std::string& linha : Linhas(Texto)) {
    if (!primeira) out += ' ';
    out += Trim(linha);
    primeira = false;
  }
  // Blank lines at either end leave only spaces, removed here; one in the middle remains as an
  // extra space.
  return Trim(out);
}

std::vector<std::string> QuebraTexto(const std::string& Texto, const std::string& Delimitador) {
  // Line breaks are removed before splitting, without a space in their place, so they cannot serve
  // as delimiters.
  std::string texto = ReplaceAll(ReplaceAll(ReplaceAll(Texto, "\r\n", ""), "\r", ""), "\n", "");
  std::vector<std::string> partes;
  if (texto.empty()) return partes;
  // Each character of Delimitador separates on its own: "a;b,,c" with ";," gives "a", "b", "" and
  // "c".
  std::u32string delimitadores;
  for (size_t i = 0; i < Delimitador.size();) delimitadores += rtl::detail::Decode(Delimitador, i);
  std::string atual;
  for (size_t i = 0; i < texto.size();) {
    const size_t inicio = i;
    // Decode moves i past a whole character, so a delimiter cannot match part of a multi-byte one.
    if (delimitadores.find(rtl::detail::Decode(texto, i)) != std::u32string::npos) {
      partes.push_back(atual);
      atual.clear();
    } else {
      atual.append(texto, inicio, i - inicio);
    }
  }
  // Added even when empty: a text ending in a delimiter gives a last empty part.
  partes.push_back(atual);
  return partes;
}

std::string RemoveCaracteresInvalidos(const std::string& Texto) {
  std::string out = Texto;
  // Going byte by byte is enough: the replaced characters are ASCII, which never occurs inside a
  // multi-byte UTF-8 character.
  for (char& c : out)
    if (std::string_view("\"*/:<>?\\|").find(c) != std::string_view::npos) c = '-';
  return out;
}
