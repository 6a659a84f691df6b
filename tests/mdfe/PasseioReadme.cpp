/*
 * Reads the tour out of the README and picks its values with regular expressions built on the
 * guide's own wording. Passeio cuts out the section and joins its lines, Acha finds one phrase or
 * throws, and LePasseioReadme copies the captured groups into the result. Rewording a phrase in
 * the README therefore means changing its pattern here too.
 */
#include "PasseioReadme.h"

#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace {

// The tour's section of the README.
std::string Passeio() {
  // A README that can't be opened leaves the text empty and so ends in the same error as a missing
  // section.
  std::ifstream in(NORVA_SOURCE_DIR "/README.md");
  std::stringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  const size_t begin = text.find("## A first tour of the demo");
  if (begin == std::string::npos) throw std::runtime_error("README.md has no section \"A first tour of the demo\"");
  // The space after ## matters: a "### " heading inside the tour does not match and stays part of
  // it.
  const size_t end = text.find("\n## ", begin + 1);
  // the lines of the tour joined, so that a phrase broken over two lines is found whole
  std::string section = text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
  // Indented breaks go first, each with its indent becoming one space; replacing the bare newlines
  // first would leave the indent inside the phrase.
  section = std::regex_replace(section, std::regex("\\n +"), " ");
  return std::regex_replace(section, std::regex("\\n"), " ");
}

// The match holds iterators into text, not copies, so text must outlive it. LePasseioReadme keeps
// the section in t for that reason.
std::smatch Acha(const std::string& text, const std::string& pattern, const std::string& what) {
  std::smatch m;
  if (!std::regex_search(text, m, std::regex(pattern)))
    throw std::runtime_error("the README's tour no longer names " + what + " (" + pattern + ")");
  return m;
}

}  // namespace

PasseioReadme LePasseioReadme() {
  const std::string t = Passeio();
  PasseioReadme p;
  auto m = Acha(t, "Type `(\\d+)` \\(([^)]+)\\) in the Emitente box", "the emitter typed");
  p.emitente = m[1], p.emitenteFantasia = m[2];
  m = Acha(t, "loading state (\\w\\w) with postal code `([0-9-]+)`, the unloading state (\\w\\w) with `([0-9-]+)`",
           "the loading and unloading states");
  p.ufInicial = m[1], p.cepInicial = m[2], p.ufFinal = m[3], p.cepFinal = m[4];
  m = Acha(t, "the cargo type \"([^\"]+)\" and the predominant product `(\\w+)` \\(([^)]+)\\)", "the cargo and product");
  p.tipoCarga = m[1], p.produto = m[2], p.produtoDescricao = m[3];
  m = Acha(t, "the plate `(\\w+)` in the search bring load (\\d+) with its notes, driver ([^,]+) and truck",
           "the load's plate");
  p.placa = m[1], p.romaneio = m[2], p.motorista = m[3];
  m = Acha(t, "typed by its key: `(\\d{44})` is an authorised CT-e no manifest uses yet", "the CT-e's key");
  p.chaveCte = m[1];
  m = Acha(t, "\"Responsável Seguro\" ([^,]+), insurer ([^,]+), policy `(\\w+)`, responsible CNPJ `([0-9./-]+)`, "
              "insurer CNPJ `([0-9./-]+)`, then an endorsement row `(\\w+)`",
           "the insurance");
  p.responsavelSeguro = m[1], p.seguradora = m[2], p.apolice = m[3], p.cnpjResponsavel = m[4], p.cnpjSeguradora = m[5];
  p.averbacao = m[6];
  p.lacre = Acha(t, "\"Inclui Lacre\", `([^`]+)`", "the seal")[1];
  p.portaManager = Acha(t, "`./dev run` starts it on 127\\.0\\.0\\.1:(\\d+)", "the Manager's port")[1];
  // Unlike the phrases above, finding no command or file is no error: the lists just stay empty.
  // Repeated ones are kept, in the order of the text.
  const std::regex comando("`(\\./dev [^`]*)`"), arquivo("(tests|docs)/[\\w/.-]+\\.(cpp|md)");
  for (auto it = std::sregex_iterator(t.begin(), t.end(), comando); it != std::sregex_iterator(); ++it)
    p.comandos.push_back((*it)[1]);
  // The whole match is taken here, since the groups hold only the folder and the extension; for
  // commands, group 1 leaves out the backticks.
  for (auto it = std::sregex_iterator(t.begin(), t.end(), arquivo); it != std::sregex_iterator(); ++it)
    p.arquivos.push_back((*it)[0]);
  return p;
}
