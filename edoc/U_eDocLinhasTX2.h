#pragma once
// The lines of a TX2 text while it is written: into a string list, or straight into the lines a
// document keeps (no list item, no move out of the list at the end).
#include <string>
#include <string_view>
#include <vector>

#include "U_eDocTipos.h"

class TStringList;

namespace edoc {

class LinhasTX2 {
 public:
  LinhasTX2(TStringList* lista) : lista_(lista) {}  // NOLINT: a list stands for its lines
  explicit LinhasTX2(TTextoTX2& linhas) : linhas_(&linhas) {}

  void Add(std::string linha);
  // "name=value": a value's own line breaks become blanks, blanks around it go.
  void Campo(std::string_view nome, std::string_view valor);
  int Count() const;
  std::string_view Strings(int i) const;
  std::string ValueFromIndex(int i) const;  // the text after the line's first '='
  // The first field line of the name `nome` (upper case) among the first `ate` lines (all of them
  // when negative), letter case aside; -1 when none.
  int IndiceDoCampo(std::string_view nome, int ate = -1) const;
  void Delete(int i);

 private:
  TStringList* lista_ = nullptr;
  TTextoTX2* linhas_ = nullptr;
};

}  // namespace edoc
