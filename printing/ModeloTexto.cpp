/*
 * Fills the markers of a .docx or .odt package. The constructor reads the file once, keeping its
 * bytes and the XML of the parts that may hold markers; each Preenche then works on copies, so one
 * object serves many records. PreencheParte parses a part, Paragrafos joins the text pieces of
 * each paragraph, finds the markers in the joined text and writes the values back into the pieces.
 * Parts that do not change are left as they were in the package.
 */
#include "ModeloTexto.h"

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <pugixml.hpp>
#include <sstream>

#include "rtl/Exception.h"

namespace printing {

namespace {

// Discards instead of closing, so leaving through an exception drops pending changes. Preenche
// closes the package itself when all went well.
struct FechaZip {
  void operator()(zip_t* z) const { zip_discard(z); }
};
using Zip = std::unique_ptr<zip_t, FechaZip>;

Zip AbreZip(const std::string& arquivo, int modo) {
  int erro = 0;
  zip_t* z = zip_open(arquivo.c_str(), modo, &erro);
  if (!z) {
    zip_error_t e;
    zip_error_init_with_code(&e, erro);
    // The text is copied before zip_error_fini, which releases the memory it comes from.
    std::string texto = zip_error_strerror(&e);
    zip_error_fini(&e);
    throw EInOutError("O modelo " + arquivo + " não é um documento .docx ou .odt: " + texto);
  }
  return Zip(z);
}

std::string LeEntrada(zip_t* z, zip_uint64_t indice) {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(z, indice, 0, &st) != 0) throw EInOutError(zip_strerror(z));
  std::string texto(static_cast<size_t>(st.size), '\0');
  zip_file_t* f = zip_fopen_index(z, indice, 0);
  if (!f) throw EInOutError(zip_strerror(z));
  const zip_int64_t lidos = zip_fread(f, texto.data(), texto.size());
  zip_fclose(f);
  // A short read raises; otherwise a truncated part would go on to the parser.
  if (lidos < 0 || static_cast<size_t>(lidos) != texto.size()) throw EInOutError("Leitura incompleta do modelo");
  return texto;
}

bool ParteComMarcadores(const std::string& nome, bool word) {
  if (!word) return nome == "content.xml" || nome == "styles.xml";
  // Nine is the length of "word/" plus ".xml", the shortest name that can match.
  // "word/header1.xml" passes; "word/_rels/document.xml.rels" fails on its ending.
  if (nome.rfind("word/", 0) != 0 || nome.size() < 9 || nome.compare(nome.size() - 4, 4, ".xml") != 0) return false;
  const std::string base = nome.substr(5);
  for (const char* p : {"document", "header", "footer", "footnotes", "endnotes"})
    if (base.rfind(p, 0) == 0 && base.find('/') == std::string::npos) return true;
  return false;
}

// XML 1.0 carries no control character but tab, line feed and carriage return: the others of a
// field's value are left out.
void AcrescentaTextoXML(std::string& saida, const std::string& valor) {
  for (const char c : valor)
    if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r') saida += c;
}

// "w:t" gives "t". The pointer leads into the node's own name and is valid only while the document
// lives.
const char* NomeLocal(const pugi::xml_node& n) {
  const char* nome = n.name();
  const char* dois = std::strchr(nome, ':');
  return dois ? dois + 1 : nome;
}

// The text pieces of one paragraph, in order; nested paragraphs (notes, frames) go on their own.
class Paragrafos {
 public:
  Paragrafos(bool word, const CamposModelo& campos) : word_(word), campos_(campos) {}

  // Goes down until it meets a paragraph; from there Paragrafo and Junta handle what lies inside.
  void Percorre(pugi::xml_node no) {
    for (pugi::xml_node c = no.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element) continue;
      if (EParagrafo(c)) Paragrafo(c);
      else Percorre(c);
    }
  }
  bool mudou = false;

 private:
  bool EParagrafo(const pugi::xml_node& n) const {
    const char* l = NomeLocal(n);
    // OpenDocument keeps headings in "h" elements, which carry text just as paragraphs do.
    return std::strcmp(l, "p") == 0 || (!word_ && std::strcmp(l, "h") == 0);
  }

  // In Word only text inside a "t" element counts, while in OpenDocument all text of the paragraph
  // does, so `emTexto` starts as true there. A nested paragraph is filled at once and adds nothing
  // to the outer one's pieces.
  void Junta(pugi::xml_node no, bool emTexto, std::vector<pugi::xml_node>& pecas) {
    for (pugi::xml_node c = no.first_child(); c; c = c.next_sibling()) {
      if (c.type() == pugi::node_pcdata) {
        if (emTexto) pecas.push_back(c);
      } else if (c.type() == pugi::node_element) {
        if (EParagrafo(c)) Paragrafo(c);
        else Junta(c, emTexto || (word_ && std::strcmp(NomeLocal(c), "t") == 0), pecas);
      }
    }
  }

  // Pieces "Sr. <<NO" and "ME>> e" join into one text, starting at 0 and 8, with the marker from 4
  // to 12. With "Ana" for NOME they become "Sr. Ana" and " e".
  void Paragrafo(pugi::xml_node p) {
    std::vector<pugi::xml_node> pecas;
    Junta(p, !word_, pecas);
    if (pecas.empty()) return;
    std::string texto;
    std::vector<size_t> inicio;
    for (const pugi::xml_node& n : pecas) {
      inicio.push_back(texto.size());
      texto += n.value();
    }
    struct Achado {
      size_t de, ate;
      const std::string* valor;
    };
    std::vector<Achado> achados;
    for (size_t pos = 0;;) {
      const size_t a = texto.find("<<", pos);
      if (a == std::string::npos) break;
      const size_t b = texto.find(">>", a + 2);
      if (b == std::string::npos) break;
      auto it = campos_.find(NomeMarcador(texto.substr(a + 2, b - a - 2)));
      if (it == campos_.end()) {
        // Only one character is skipped, so in "<<X<<NOME>>" the inner marker is still found after
        // the outer name fails.
        pos = a + 1;
        continue;
      }
      achados.push_back({a, b + 2, &it->second});
      pos = b + 2;
    }
    if (achados.empty()) return;
    mudou = true;
    size_t k = 0;
    for (size_t i = 0; i < pecas.size(); ++i) {
      const size_t de = inicio[i], ate = i + 1 < pecas.size() ? inicio[i + 1] : texto.size();
      std::string novo;
      for (size_t g = de; g < ate;) {
        while (k < achados.size() && achados[k].ate <= g) ++k;
        if (k < achados.size() && achados[k].de <= g) {
          // The value goes whole into the piece where the marker begins; later pieces only lose
          // their share of the marker.
          if (g == achados[k].de) AcrescentaTextoXML(novo, *achados[k].valor);
          g = std::min(ate, achados[k].ate);
        } else {
          const size_t fim = k < achados.size() ? std::min(ate, achados[k].de) : ate;
          novo.append(texto, g, fim - g);
          g = fim;
        }
      }
      if (novo == pecas[i].value()) continue;
      pecas[i].set_value(novo.c_str());
      if (word_) {
        pugi::xml_node t = pecas[i].parent();
        // Without this attribute Word drops spaces at the ends of a text piece, and the new text
        // may begin or end with one.
        if (!t.attribute("xml:space")) t.append_attribute("xml:space") = "preserve";
      }
    }
  }

  bool word_;
  const CamposModelo& campos_;
};

struct Escrita : pugi::xml_writer {
  std::string texto;
  void write(const void* data, size_t size) override { texto.append(static_cast<const char*>(data), size); }
};

}  // namespace

std::string NomeMarcador(std::string nome) {
  for (char& c : nome)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return nome;
}

ModeloTexto::ModeloTexto(const std::string& arquivo) {
  std::ifstream in(arquivo, std::ios::binary);
  if (!in) throw EInOutError("Não foi possível ler o modelo " + arquivo);
  std::ostringstream tudo;
  tudo << in.rdbuf();
  bytes_ = tudo.str();
  Zip z = AbreZip(arquivo, ZIP_RDONLY);
  const zip_int64_t n = zip_get_num_entries(z.get(), 0);
  word_ = zip_name_locate(z.get(), "word/document.xml", 0) >= 0;
  for (zip_int64_t i = 0; i < n; ++i) {
    const auto indice = static_cast<zip_uint64_t>(i);
    const std::string nome = zip_get_name(z.get(), indice, 0);
    // The index is kept because Preenche reopens the same bytes, where it names the same entry.
    if (ParteComMarcadores(nome, word_)) partes_.push_back({nome, indice, LeEntrada(z.get(), indice)});
  }
  if (partes_.empty() || (!word_ && zip_name_locate(z.get(), "content.xml", 0) < 0))
    throw EInOutError("O modelo " + arquivo + " não é um documento .docx ou .odt");
}

std::string ModeloTexto::PreencheParte(const std::string& xml, bool word, const CamposModelo& campos) {
  // "<" is always written "&lt;" in XML text: a part without it holds no marker
  if (xml.find("&lt;") == std::string::npos) return xml;
  pugi::xml_document doc;
  // Keeps text made only of spaces, which would otherwise vanish between two runs, and the XML
  // declaration, so that both are written back.
  const pugi::xml_parse_result lido =
      doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_declaration);
  if (!lido) throw EInOutError(std::string("Parte do modelo ilegível: ") + lido.description());
  Paragrafos p(word, campos);
  p.Percorre(doc);
  if (!p.mudou) return xml;
  Escrita saida;
  // Raw format adds no indentation, which could turn into text of the document.
  doc.save(saida, "", pugi::format_raw, pugi::encoding_utf8);
  return std::move(saida.texto);
}

void ModeloTexto::Preenche(const CamposModelo& campos, const std::string& saida) const {
  // the package is rewritten in memory and written out once
  zip_error_t erro;
  zip_error_init(&erro);
  // The 0 leaves the memory with `bytes_`, which must stay unchanged and alive while the source is
  // in use.
  zip_source_t* fonte = zip_source_buffer_create(bytes_.data(), bytes_.size(), 0, &erro);
  if (!fonte) throw EInOutError(std::string("Não foi possível gravar ") + saida + ": " + zip_error_strerror(&erro));
  zip_t* z = zip_open_from_source(fonte, 0, &erro);
  if (!z) {
    zip_source_free(fonte);
    throw EInOutError(std::string("Não foi possível gravar ") + saida + ": " + zip_error_strerror(&erro));
  }
  // zip_close gives up the package's reference to the source; this extra one keeps it alive so the
  // result can be read back.
  zip_source_keep(fonte);
  struct Libera {
    zip_source_t* fonte;
    ~Libera() { zip_source_free(fonte); }
  } libera{fonte};
  Zip pacote(z);
  std::vector<std::string> novos;
  // libzip reads the replaced parts only at zip_close. Without the reserve a growing vector could
  // move short strings and leave it with dead pointers.
  novos.reserve(partes_.size());
  for (const Parte& parte : partes_) {
    std::string novo = PreencheParte(parte.xml, word_, campos);
    if (novo.size() == parte.xml.size() && novo == parte.xml) continue;
    novos.push_back(std::move(novo));
    zip_source_t* s = zip_source_buffer(z, novos.back().data(), novos.back().size(), 0);
    if (!s || zip_file_replace(z, parte.indice, s, 0) != 0) {
      // A source that was accepted belongs to the package; one that was refused is still ours to
      // free.
      if (s) zip_source_free(s);
      throw EInOutError(std::string("Não foi possível gravar ") + saida + ": " + zip_strerror(z));
    }
  }
  if (zip_close(z) != 0) throw EInOutError(std::string("Não foi possível gravar ") + saida + ": " + zip_strerror(z));
  // zip_close has already freed the handle, so the guard must let go of it.
  pacote.release();
  std::string bytes;
  if (zip_source_open(fonte) == 0) {
    zip_source_seek(fonte, 0, SEEK_END);
    bytes.resize(static_cast<size_t>(zip_source_tell(fonte)));
    zip_source_seek(fonte, 0, SEEK_SET);
    const zip_int64_t lidos = zip_source_read(fonte, bytes.data(), bytes.size());
    zip_source_close(fonte);
    if (lidos < 0 || static_cast<size_t>(lidos) != bytes.size()) bytes.clear();
  }
  // Empty stands for a source that did not open or was read short; it is tested before the output
  // file is opened.
  if (bytes.empty()) throw EInOutError("Não foi possível gravar " + saida);
  std::ofstream out(saida, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) throw EInOutError("Não foi possível gravar " + saida);
}

}  // namespace printing
