#pragma once
// The TX2 text the Manager eDoc receives: header lines, nested INCLUIR.../SALVAR... sections
// (upper-case and lower-case markers, "INCLUIRPARTE=" group) and name=value field lines.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace manager_edoc {

class Tx2Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Tx2Field {
  std::string name;
  std::string value;
  int line = 0;
  // For fields outside every section: how many top-level sections come before it.
  size_t after_sections = 0;
};

struct Tx2Section {
  // The marker word after "INCLUIR": "" for INCLUIR/SALVAR, "ITEM", "PARTE=Nref", "enviMDFe" ...
  std::string name;
  int line = 0;
  std::vector<Tx2Field> fields;
  std::vector<Tx2Section> sections;

  // First field of that name (ASCII case ignored); nullptr when absent.
  const Tx2Field* field(std::string_view field_name) const;
  std::string value(std::string_view field_name) const;
  // First field whose name starts with the prefix, in this section only.
  std::string value_with_prefix(std::string_view prefix) const;
};

struct Tx2Text {
  std::vector<Tx2Field> fields;      // lines outside every section, in order
  std::vector<Tx2Section> sections;  // top-level sections, in order

  std::string value(std::string_view field_name) const;
};

// Parses a whole TX2 text; malformed text raises Tx2Error with the line and the reason.
Tx2Text parse_tx2(std::string_view text);

}  // namespace manager_edoc
