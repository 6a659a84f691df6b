#pragma once
// Change notifications of the model. Every control, menu item and timer tells its observers which
// property changed; a view (the Qt widgets) mirrors the model through them and never keeps state
// of its own. The same notices also go to the active backend (Backend::ComponentChanged).
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

class TComponent;

namespace ui {

class Backend;
namespace detail {
// The backend set, when it mirrors the model's changes (null for the plain one and the scripted
// user, which show no view).
extern Backend* mirroringBackend;
}  // namespace detail

class ChangeSignal {
 public:
  using Slot = std::function<void(TComponent* sender, std::string_view property)>;

  ChangeSignal() = default;
  ChangeSignal(const ChangeSignal& o) : slots_(o.slots_ ? std::make_unique<Slots>(*o.slots_) : nullptr) {}
  ChangeSignal& operator=(const ChangeSignal& o) {
    if (this != &o) slots_ = o.slots_ ? std::make_unique<Slots>(*o.slots_) : nullptr;
    return *this;
  }
  ChangeSignal(ChangeSignal&&) noexcept = default;
  ChangeSignal& operator=(ChangeSignal&&) noexcept = default;

  // Returns an id for Disconnect.
  int Connect(Slot slot) {
    if (!slots_) slots_ = std::make_unique<Slots>();
    slots_->list.emplace_back(++slots_->lastId, std::move(slot));
    return slots_->lastId;
  }
  void Disconnect(int id) {
    if (!slots_) return;
    auto& list = slots_->list;
    for (auto it = list.begin(); it != list.end(); ++it)
      if (it->first == id) {
        list.erase(it);
        return;
      }
  }
  void Emit(TComponent* sender, std::string_view property) const {
    if (Empty()) return;
    auto copy = slots_->list;  // a slot may disconnect itself
    for (auto& [id, slot] : copy) slot(sender, property);
  }
  bool Empty() const { return !slots_ || slots_->list.empty(); }
  // Whether a notice of the sender's change reaches anyone: its observers or a backend that
  // mirrors the model.
  bool Heard() const { return !Empty() || detail::mirroringBackend; }
  // The sender's change told to its observers and to a backend that mirrors the model; most
  // notices reach no one while a screen is made, and are then not told.
  void Announce(TComponent* sender, std::string_view property) {
    if (Heard()) Tell(sender, property);
  }

 private:
  void Tell(TComponent* sender, std::string_view property);
  // Made at the first observer: most controls never get one.
  struct Slots {
    std::vector<std::pair<int, Slot>> list;
    int lastId = 0;
  };
  std::unique_ptr<Slots> slots_;
};

}  // namespace ui
