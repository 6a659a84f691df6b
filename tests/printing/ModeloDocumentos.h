#pragma once
// Word-processor packages made in the tests (the parts given, each as XML text), and what a
// filled one holds: the text of its paragraphs.
#include <map>
#include <string>

namespace modelos {

// A .docx whose body is `corpo` (the content of w:body), with a header, a footer and footnotes.
std::string Docx(const std::string& corpo, const std::string& cabecalho, const std::string& rodape,
                 const std::string& notas);
// An .odt whose body is `corpo` (the content of office:text) and whose master page has `cabecalho`.
std::string Odt(const std::string& corpo, const std::string& cabecalho);
// The package's entry, as its bytes.
std::string Entrada(const std::string& arquivo, const std::string& nome);
// The text of an XML part: the character data of every element, each paragraph ended by '|'.
std::string Texto(const std::string& xml);

}  // namespace modelos
