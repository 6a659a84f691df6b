/*
 * Keeps an ordered list in which a slot holds either a whole title or the index of a lean record
 * in lidos_, and turns the second into the first when Items is asked for it. Insert and SetItems
 * pass through Refuse before they touch a slot, so a bad index leaves the list as it was. The
 * slots are mutable, so reading through a const list can still fill one.
 */
#include "bolTituloList.h"

#include <memory>

#include "rtl/SysUtils.h"

void TbolTituloList::CheckIndex(int Index, bool insert) const {
  // With three items, index 3 is accepted for an insert (the end) and raises for a read.
  if (Index < 0 || Index > Count() || (!insert && Index == Count()))
    throw EListError("List index out of bounds (%d)", {Index});
}

int TbolTituloList::Add(const TbolTitulo& ATitulo) {
  auto copia = std::make_unique<TbolTitulo>();
  copia->Assign(ATitulo);
  items_.push_back({copia.release(), kNenhum});
  return Count() - 1;
}

void TbolTituloList::AddLido(const TbolRegistroLido& ALido, const TbolCedente& Base, bool MesmoCedente) {
  lidos_.Acrescenta(ALido, Base, MesmoCedente);
  items_.push_back({nullptr, static_cast<std::uint32_t>(lidos_.Count() - 1)});
}

void TbolTituloList::ReservaLidos(int n) {
  if (n <= 0) return;
  items_.reserve(items_.size() + static_cast<std::size_t>(n));
  lidos_.Reserva(lidos_.Count() + static_cast<std::size_t>(n));
}

// The list takes the title it is handed whatever happens: one refused for an index out of the list
// is freed (unless it is already one of the list's own).
void TbolTituloList::Refuse(int Index, bool insert, TbolTitulo* ATitulo) const {
  if (Index >= 0 && Index <= Count() && (insert || Index < Count())) return;
  // The delete has to come before CheckIndex, which raises here. A pointer that a slot still holds
  // is spared, or that slot would dangle.
  if (ATitulo && IndexOf(ATitulo) < 0) delete ATitulo;
  CheckIndex(Index, insert);
}

void TbolTituloList::Insert(int Index, TbolTitulo* ATitulo) {
  Refuse(Index, true, ATitulo);
  items_.insert(items_.begin() + Index, Item{ATitulo, kNenhum});
}

TbolTitulo* TbolTituloList::Items(int Index) const {
  CheckIndex(Index, false);
  Item& item = items_[static_cast<std::size_t>(Index)];
  if (!item.titulo && item.lido != kNenhum) {
    auto titulo = std::make_unique<TbolTitulo>();
    // The unique_ptr frees the half-made title if Completa throws, and the slot stays lean for
    // another try.
    lidos_[item.lido].Completa(*titulo);
    item.titulo = titulo.release();
  }
  return item.titulo;
}

void TbolTituloList::SetItems(int Index, TbolTitulo* ATitulo) {
  Refuse(Index, false, ATitulo);
  Item& item = items_[static_cast<std::size_t>(Index)];
  // Putting back the object the slot already holds must not free it.
  if (item.titulo != ATitulo) delete item.titulo;
  item = {ATitulo, kNenhum};
}

int TbolTituloList::IndexOf(const TbolTitulo* ATitulo) const {
  for (int i = 0; i < Count(); ++i) {
    const Item& item = items_[static_cast<std::size_t>(i)];
    // A lean slot also has a null titulo, so a search for null matches only slots that were never
    // lean.
    if (item.titulo == ATitulo && (ATitulo || item.lido == kNenhum)) return i;
  }
  return -1;
}

int TbolTituloList::Remove(TbolTitulo* ATitulo) {
  int i = IndexOf(ATitulo);
  if (i < 0) return -1;
  // The lean record, if there was one, stays in lidos_: taking it out would shift the indices kept
  // by other slots.
  items_.erase(items_.begin() + i);
  delete ATitulo;
  return i;
}

void TbolTituloList::Clear() {
  std::vector<Item> items;
  items.swap(items_);
  lidos_.Clear();
  for (const Item& i : items) delete i.titulo;
}
