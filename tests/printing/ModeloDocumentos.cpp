/*
 * Builds small Word and OpenDocument text packages in memory, and reads text back out of packages
 * on disk. Docx and Odt set the caller's XML pieces into fixed surrounding parts and pass the list
 * to Pacote, which zips it and returns the bytes. Going the other way, Entrada takes one part out
 * of a file, and Texto reduces its XML to plain text with a bar after each paragraph. Nothing is
 * kept between calls, and a package that cannot be opened is reported as a std::runtime_error.
 */
#include "ModeloDocumentos.h"

#include <zip.h>

#include <cstring>
#include <pugixml.hpp>
#include <stdexcept>
#include <vector>

namespace modelos {

namespace {

// Writes the entries, in the order given, into an archive that lives in a memory buffer, then
// reads the finished buffer back as a string.
std::string Pacote(const std::vector<std::pair<std::string, std::string>>& entradas) {
  zip_error_t erro;
  zip_error_init(&erro);
  zip_source_t* fonte = zip_source_buffer_create(nullptr, 0, 0, &erro);
  zip_t* z = zip_open_from_source(fonte, ZIP_TRUNCATE, &erro);
  if (!z) throw std::runtime_error("zip");
  // Closing the archive gives up its hold on the buffer source. This extra reference keeps the
  // source alive for the reading below, and zip_source_free releases it.
  zip_source_keep(fonte);
  for (const auto& [nome, texto] : entradas) {
    // The last argument 0 leaves ownership of the text with the caller. libzip reads it only in
    // zip_close, so the entries must stay alive until then.
    zip_source_t* s = zip_source_buffer(z, texto.data(), texto.size(), 0);
    const zip_int64_t i = zip_file_add(z, nome.c_str(), s, ZIP_FL_ENC_UTF_8);
    // The OpenDocument format wants this entry stored uncompressed, so that the type can be read
    // from the raw bytes.
    if (nome == "mimetype") zip_set_file_compression(z, static_cast<zip_uint64_t>(i), ZIP_CM_STORE, 0);
  }
  if (zip_close(z) != 0) throw std::runtime_error("zip close");
  zip_source_open(fonte);
  // Going to the end gives the size for the string; going back to the start is needed before the
  // read.
  zip_source_seek(fonte, 0, SEEK_END);
  const zip_int64_t tamanho = zip_source_tell(fonte);
  zip_source_seek(fonte, 0, SEEK_SET);
  std::string bytes(static_cast<size_t>(tamanho), '\0');
  zip_source_read(fonte, bytes.data(), bytes.size());
  zip_source_close(fonte);
  zip_source_free(fonte);
  return bytes;
}

// Namespaces for the root elements of the document, header, footer and footnotes, so the caller's
// markup can use the w and r prefixes undeclared.
const char* const kW = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

}  // namespace

// The arguments are WordprocessingML, inserted as they stand, so they must be well formed and
// already escaped. An empty one still gives a valid, empty part.
std::string Docx(const std::string& corpo, const std::string& cabecalho, const std::string& rodape,
                 const std::string& notas) {
  const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
  // The parts depend on each other: rId1 and rId2 in the section properties must match the ids in
  // document.xml.rels, and each target there needs its content type and its entry. A new part has
  // to be added in all of these places.
  return Pacote({
      {"[Content_Types].xml",
       xml + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
             "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
             "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
             "<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
             "<Override PartName=\"/word/header1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml\"/>"
             "<Override PartName=\"/word/footer1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml\"/>"
             "<Override PartName=\"/word/footnotes.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.footnotes+xml\"/>"
             "</Types>"},
      {"_rels/.rels",
       xml + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
             "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"word/document.xml\"/>"
             "</Relationships>"},
      {"word/_rels/document.xml.rels",
       xml + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
             "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/header\" Target=\"header1.xml\"/>"
             "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer\" Target=\"footer1.xml\"/>"
             "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/footnotes\" Target=\"footnotes.xml\"/>"
             "</Relationships>"},
      {"word/document.xml", xml + "<w:document " + kW + "><w:body>" + corpo +
                                "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId1\"/>"
                                "<w:footerReference w:type=\"default\" r:id=\"rId2\"/></w:sectPr></w:body></w:document>"},
      {"word/header1.xml", xml + "<w:hdr " + kW + ">" + cabecalho + "</w:hdr>"},
      {"word/footer1.xml", xml + "<w:ftr " + kW + ">" + rodape + "</w:ftr>"},
      {"word/footnotes.xml", xml + "<w:footnotes " + kW + ">" + notas + "</w:footnotes>"},
  });
}

// The body goes into content.xml, but the header belongs to the master page in styles.xml. Both
// are inserted unescaped.
std::string Odt(const std::string& corpo, const std::string& cabecalho) {
  const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  const std::string ns =
      "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
      "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
      "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" office:version=\"1.2\"";
  // The mimetype entry must stay first, as the format requires, and has no XML declaration.
  return Pacote({
      {"mimetype", "application/vnd.oasis.opendocument.text"},
      {"META-INF/manifest.xml",
       xml + "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.2\">"
             "<manifest:file-entry manifest:full-path=\"/\" manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>"
             "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
             "<manifest:file-entry manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/>"
             "</manifest:manifest>"},
      {"content.xml", xml + "<office:document-content " + ns + "><office:body><office:text>" + corpo +
                          "</office:text></office:body></office:document-content>"},
      {"styles.xml", xml + "<office:document-styles " + ns +
                         "><office:automatic-styles><style:page-layout style:name=\"pm1\"/></office:automatic-styles>"
                         "<office:master-styles><style:master-page style:name=\"Standard\" style:page-layout-name=\"pm1\">"
                         "<style:header>" + cabecalho + "</style:header></style:master-page></office:master-styles>"
                         "</office:document-styles>"},
  });
}

std::string Entrada(const std::string& arquivo, const std::string& nome) {
  int erro = 0;
  zip_t* z = zip_open(arquivo.c_str(), ZIP_RDONLY, &erro);
  if (!z) throw std::runtime_error("not a package: " + arquivo);
  zip_stat_t st;
  // The entry's uncompressed size is needed to size the string before reading.
  if (zip_stat(z, nome.c_str(), 0, &st) != 0) {
    // The archive is only read, so it is discarded rather than closed, here and at the end.
    zip_discard(z);
    throw std::runtime_error("no entry " + nome + " in " + arquivo);
  }
  std::string bytes(static_cast<size_t>(st.size), '\0');
  zip_file_t* f = zip_fopen(z, nome.c_str(), 0);
  zip_fread(f, bytes.data(), bytes.size());
  zip_fclose(f);
  zip_discard(z);
  return bytes;
}

// Matching by local name takes Word's w:p as well as OpenDocument's text:p and text:h. A paragraph
// with the run text A followed by an empty one gives "A||".
std::string Texto(const std::string& xml) {
  pugi::xml_document doc;
  // By default pugixml drops text nodes made only of white space; a run holding a single space
  // would vanish and its neighbours would join.
  doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata);
  std::string out;
  // Appends text at any depth; returning true keeps the walk going.
  struct Andar : pugi::xml_tree_walker {
    std::string* out;
    bool for_each(pugi::xml_node& n) override {
      if (n.type() == pugi::node_pcdata) *out += n.value();
      return true;
    }
  };
  for (const pugi::xpath_node& x : doc.select_nodes("//*[local-name()='p' or local-name()='h']")) {
    Andar a;
    a.out = &out;
    pugi::xml_node p = x.node();
    // only this paragraph's own text: nested paragraphs come on their own
    for (pugi::xml_node c = p.first_child(); c; c = c.next_sibling()) {
      // A note directly inside a paragraph is left out here, since its own paragraphs are selected
      // too. With a note N between A and B, the paragraph gives "AB|" and the note's paragraph
      // "N|".
      if (c.type() == pugi::node_pcdata) out += c.value();
      else if (std::strcmp(c.name(), "text:note") != 0) c.traverse(a);
    }
    out += "|";
  }
  return out;
}

}  // namespace modelos
