#include "bolTituloList.h"

#include <memory>

#include "SysUtils.h"

void TbolTituloList::CheckIndex(int Index, bool insert) const {
  if (Index < 0 || Index > Count() || (!insert && Index == Count()))
    throw EListError("List index out of bounds (%d)", {Index});
}

int TbolTituloList::Add(const TbolTitulo& ATitulo) {
  auto copia = std::make_unique<TbolTitulo>();
  copia->Assign(ATitulo);
  items_.push_back(copia.release());
  return Count() - 1;
}

void TbolTituloList::Insert(int Index, TbolTitulo* ATitulo) {
  CheckIndex(Index, true);
  items_.insert(items_.begin() + Index, ATitulo);
}

TbolTitulo* TbolTituloList::Items(int Index) const {
  CheckIndex(Index, false);
  return items_[static_cast<std::size_t>(Index)];
}

void TbolTituloList::SetItems(int Index, TbolTitulo* ATitulo) {
  CheckIndex(Index, false);
  TbolTitulo*& item = items_[static_cast<std::size_t>(Index)];
  if (item != ATitulo) delete item;
  item = ATitulo;
}

int TbolTituloList::IndexOf(const TbolTitulo* ATitulo) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[static_cast<std::size_t>(i)] == ATitulo) return i;
  return -1;
}

int TbolTituloList::Remove(TbolTitulo* ATitulo) {
  int i = IndexOf(ATitulo);
  if (i < 0) return -1;
  items_.erase(items_.begin() + i);
  delete ATitulo;
  return i;
}

void TbolTituloList::Clear() {
  std::vector<TbolTitulo*> items;
  items.swap(items_);
  for (TbolTitulo* t : items) delete t;
}
