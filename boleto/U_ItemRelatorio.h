#pragma once
// An item added to a report band at a place given in millimetres.
#include "report/Band.h"
#include "report/Geometry.h"

namespace boleto {

template <class T>
T& ItemRelatorio(report::Band& band, double left, double top, double width, double height) {
  T& item = band.Add<T>();
  item.left = report::MmToUnits(left);
  item.top = report::MmToUnits(top);
  item.width = report::MmToUnits(width);
  item.height = report::MmToUnits(height);
  return item;
}

}  // namespace boleto
