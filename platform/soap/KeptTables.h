#pragma once
// Registration tables of the binding units, kept by unit as they came until a lookup concerns the
// unit; then the registry reads them in their order.
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace soap::detail {

template <class Row>
class TKeptTables {
public:
  // Keeps the rows, a run for each unit in turn, after what the unit has kept already; then
  // `kept(unit, first, end)` for each run.
  template <class Kept>
  void Keep(const Row* rows, std::size_t count, Kept kept) {
    for (const Row* r = rows; r != rows + count;) {
      std::string_view unit = r->Info->Unit;
      const Row* end = r;
      while (end != rows + count && unit == end->Info->Unit) ++end;
      auto it = units_.find(unit);
      if (it == units_.end()) it = units_.emplace(std::string(unit), Runs{}).first;
      it->second.emplace_back(r, end);
      kept(unit, r, end);
      r = end;
    }
  }
  // Hands each kept row of the unit to `read`, in order, and forgets them.
  template <class Read>
  void Take(std::string_view unit, Read read) {
    if (units_.empty()) return;
    auto it = units_.find(unit);
    if (it == units_.end()) return;
    Runs runs = std::move(it->second);
    units_.erase(it);
    for (const auto& [first, end] : runs)
      for (const Row* r = first; r != end; ++r) read(*r);
  }
  template <class Read>
  void TakeAll(Read read) {
    while (!units_.empty()) Take(std::string(units_.begin()->first), read);
  }

private:
  using Runs = std::vector<std::pair<const Row*, const Row*>>;
  std::map<std::string, Runs, std::less<>> units_;
};

}  // namespace soap::detail
