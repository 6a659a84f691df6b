#pragma once
// A word-processor model (.docx or .odt) filled once per record: every "<<FIELD>>" marker of the
// record's fields replaced by the field's text in the body, headers, footers and notes, also
// where the word processor split the marker across runs or spans. Markers are found ignoring
// case, in one pass: a value that holds a marker is not searched again. Names that are not
// fields stay as they are.
#include <zip.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace printing {

// Field values by upper-cased field name.
using CamposModelo = std::unordered_map<std::string, std::string>;

// The upper case of a field name as markers are compared (ASCII letters only).
std::string NomeMarcador(std::string nome);

class ModeloTexto {
 public:
  // Reads the model; EInOutError when it is not a .docx or .odt package.
  explicit ModeloTexto(const std::string& arquivo);

  // Writes `saida`, the model with the markers of `campos` replaced.
  void Preenche(const CamposModelo& campos, const std::string& saida) const;

  // The XML text of `xml` with the markers of `campos` replaced; unchanged when it has none.
  static std::string PreencheParte(const std::string& xml, bool word, const CamposModelo& campos);

 private:
  struct Parte {
    std::string nome;
    zip_uint64_t indice;
    std::string xml;
  };
  std::string bytes_;
  std::vector<Parte> partes_;  // the entries that may hold markers, read once
  bool word_ = false;          // a .docx package (else OpenDocument)
};

}  // namespace printing
