/*
 * Keeps a band's items in one vector that both owns them and fixes their printing order, so
 * lookup, reordering and printing all work on the same sequence.
 */
#include "Band.h"

#include <algorithm>

namespace report {

// Destroys the item as well, so the caller's pointer dangles afterwards; a pointer the band does
// not hold changes nothing.
void Band::Remove(const Item* item) {
  items_.erase(std::remove_if(items_.begin(), items_.end(),
                              [item](const std::unique_ptr<Item>& p) { return p.get() == item; }),
               items_.end());
}

Item* Band::Find(const std::string& name) const {
  for (const auto& p : items_)
    if (p->name == name) return p.get();
  return nullptr;
}

void Band::BringToFront(const Item* item) {
  auto it = std::find_if(items_.begin(), items_.end(), [item](const std::unique_ptr<Item>& p) { return p.get() == item; });
  // Moves one item to the end without disturbing the others: B in A B C D gives A C D B.
  if (it != items_.end()) std::rotate(it, it + 1, items_.end());
}

void Band::SendToBack(const Item* item) {
  auto it = std::find_if(items_.begin(), items_.end(), [item](const std::unique_ptr<Item>& p) { return p.get() == item; });
  // The mirror case: C in A B C D gives C A B D.
  if (it != items_.end()) std::rotate(items_.begin(), it, it + 1);
}

double Band::RightmostEdge() const {
  double right = 0;
  for (const auto& p : items_) right = std::max(right, p->Right());
  return right;
}

void Band::Emit(const PrintContext& ctx, double x0, double y0, PageContent& page) const {
  for (const auto& p : items_)
    if (p->enabled) p->Emit(ctx, x0, y0, page);
}

}  // namespace report
