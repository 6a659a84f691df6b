#pragma once
// The items the manager's own reports are drawn with: an item placed on a band, a caption and a
// data field in a small font.
#include <string>

#include "report/Band.h"

namespace edoc::relatorio {

template <class T>
T& Item(report::Band& band, double left, double top, double width, double height = 14) {
  T& item = band.Add<T>();
  item.left = left;
  item.top = top;
  item.width = width;
  item.height = height;
  return item;
}

inline report::Label& Rotulo(report::Band& band, const std::string& caption, double left, double top, double width,
                             double tamanho = 8, bool negrito = false) {
  auto& l = Item<report::Label>(band, left, top, width, tamanho + 6);
  l.caption = caption;
  l.font.size = tamanho;
  l.font.bold = negrito;
  return l;
}

inline report::DataField& Campo(report::Band& band, const std::string& campo, double left, double top, double width,
                                double tamanho = 8, bool direita = false) {
  auto& f = Item<report::DataField>(band, left, top, width, tamanho + 6);
  f.field = campo;
  f.font.size = tamanho;
  if (direita) f.alignment = report::Alignment::Right;
  return f;
}

}  // namespace edoc::relatorio
