#pragma once
// Change notifications of the model. Every control, menu item and timer tells its observers which
// property changed; a view (the Qt widgets) mirrors the model through them and never keeps state
// of its own. The same notices also go to the active backend (Backend::ComponentChanged).
#include <functional>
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

  // Returns an id for Disconnect.
  int Connect(Slot slot) {
    slots_.emplace_back(++lastId_, std::move(slot));
    return lastId_;
  }
  void Disconnect(int id) {
    for (auto it = slots_.begin(); it != slots_.end(); ++it)
      if (it->first == id) {
        slots_.erase(it);
        return;
      }
  }
  void Emit(TComponent* sender, std::string_view property) const {
    if (slots_.empty()) return;
    auto copy = slots_;  // a slot may disconnect itself
    for (auto& [id, slot] : copy) slot(sender, property);
  }
  bool Empty() const { return slots_.empty(); }
  // Whether a notice of the sender's change reaches anyone: its observers or a backend that
  // mirrors the model.
  bool Heard() const { return !slots_.empty() || detail::mirroringBackend; }
  // The sender's change told to its observers and to a backend that mirrors the model; most
  // notices reach no one while a screen is made, and are then not told.
  void Announce(TComponent* sender, std::string_view property) {
    if (Heard()) Tell(sender, property);
  }

 private:
  void Tell(TComponent* sender, std::string_view property);
  std::vector<std::pair<int, Slot>> slots_;
  int lastId_ = 0;
};

}  // namespace ui
