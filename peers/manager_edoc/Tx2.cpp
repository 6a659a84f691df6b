/*
 * Turns TX2 text into a tree of sections and fields in a single pass over its lines. Each
 * non-blank line is tried first as a section marker; failing that it must be a name=value field,
 * which goes to the innermost open section or, with none open, to the top level. The first
 * malformed line raises Tx2Error, so a caller gets a whole tree or none. The lookups ignore case
 * and return the first match.
 */
#include "Tx2.h"

#include "peers/manager_edoc/Text.h"

namespace manager_edoc {

namespace {

constexpr size_t kMaxDepth = 16;

std::string where(int line) { return "Linha " + std::to_string(line) + ": "; }

// "INCLUIR..." / "SALVAR..." markers. Returns true and sets open/name for a marker line.
bool marker(const std::string& line, bool& open, std::string& name) {
  std::string_view rest;
  if (text::istarts_with(line, "incluir")) {
    open = true;
    rest = std::string_view(line).substr(7);
  } else if (text::istarts_with(line, "salvar")) {
    open = false;
    rest = std::string_view(line).substr(6);
  } else {
    return false;
  }
  size_t eq = rest.find('=');
  // Only PARTE may carry '=' in a marker, so a line such as IncluirX=1 is left to be read as a
  // field. For INCLUIRPARTE=Nref, rest is "PARTE=Nref", eq is 5 and the name becomes "PARTE=Nref".
  if (eq != std::string_view::npos && !text::iequals(rest.substr(0, eq), "parte")) return false;
  if (eq != std::string_view::npos) {
    std::string group = text::trim(rest.substr(eq + 1));
    if (group.empty()) return false;
    name = "PARTE=" + group;
  } else {
    name = std::string(rest);
  }
  return true;
}

}  // namespace

const Tx2Field* Tx2Section::field(std::string_view field_name) const {
  for (const Tx2Field& f : fields)
    if (text::iequals(f.name, field_name)) return &f;
  return nullptr;
}

// An absent field and one with an empty value look alike here; field() tells them apart.
std::string Tx2Section::value(std::string_view field_name) const {
  const Tx2Field* f = field(field_name);
  return f ? f->value : std::string();
}

std::string Tx2Section::value_with_prefix(std::string_view prefix) const {
  for (const Tx2Field& f : fields)
    if (text::istarts_with(f.name, prefix)) return f.value;
  return {};
}

std::string Tx2Text::value(std::string_view field_name) const {
  for (const Tx2Field& f : fields)
    if (text::iequals(f.name, field_name)) return f.value;
  return {};
}

Tx2Text parse_tx2(std::string_view input) {
  if (text::trim(input).empty()) throw Tx2Error("Arquivo TX2 vazio");
  if (input.find('\0') != std::string_view::npos)
    throw Tx2Error("Arquivo TX2 contém caractere nulo");

  Tx2Text result;
  // These point into the vectors of the tree. They stay valid because a new section is appended
  // only to the innermost one's children, where a reallocation moves closed sections alone.
  std::vector<Tx2Section*> open;  // innermost last
  int line_no = 0;

  for (std::string raw : text::split(input, "\n")) {
    // Blank lines count too, so the numbers in messages match the text.
    ++line_no;
    std::string line = text::trim(raw);
    if (line.empty()) continue;

    bool opening = false;
    std::string name;
    if (marker(line, opening, name)) {
      if (opening) {
        if (open.size() >= kMaxDepth)
          throw Tx2Error(where(line_no) + "seções aninhadas demais");
        Tx2Section section;
        section.name = name;
        section.line = line_no;
        std::vector<Tx2Section>& siblings = open.empty() ? result.sections : open.back()->sections;
        siblings.push_back(std::move(section));
        open.push_back(&siblings.back());
      } else {
        if (open.empty())
          throw Tx2Error(where(line_no) + "\"" + line + "\" fecha uma seção que não foi aberta");
        if (!text::iequals(open.back()->name, name))
          throw Tx2Error(where(line_no) + "\"" + line + "\" não fecha a seção \"INCLUIR" +
                         open.back()->name + "\" aberta na linha " +
                         std::to_string(open.back()->line));
        open.pop_back();
      }
      continue;
    }

    size_t eq = line.find('=');
    if (eq == std::string::npos)
      throw Tx2Error(where(line_no) + "\"" + line + "\" não é campo nem marcador de seção");
    Tx2Field field;
    field.name = text::trim(std::string_view(line).substr(0, eq));
    // Cut at the first '=', so obs=a=b has the value "a=b". Blanks after the '=' stay; trailing
    // ones went with the line's trim.
    field.value = std::string(std::string_view(line).substr(eq + 1));
    field.line = line_no;
    if (field.name.empty()) throw Tx2Error(where(line_no) + "campo sem nome");
    if (open.empty()) {
      field.after_sections = result.sections.size();
      result.fields.push_back(std::move(field));
    } else {
      open.back()->fields.push_back(std::move(field));
    }
  }
  if (!open.empty())
    throw Tx2Error("Seção \"INCLUIR" + open.back()->name + "\" aberta na linha " +
                   std::to_string(open.back()->line) + " não foi fechada");
  return result;
}

}  // namespace manager_edoc
