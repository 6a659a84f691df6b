#pragma once
// TObject and TComponent: named components with owners. An owner frees what it owns, last created
// first; a component freed before its owner leaves the owner's list. Properties follow the rule of
// the whole runtime: `X()` reads, `SetX(v)` writes.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TObject {
 public:
  virtual ~TObject() = default;
  // The class name of the original platform ("TQuery", "TcxGridDBColumn" ...): code tests controls by it.
  virtual std::string ClassName() const { return "TObject"; }
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

enum class TOperation { opInsert, opRemove };

class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* AOwner) {
    if (AOwner) AOwner->InsertComponent(this);
  }
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  ~TComponent() override {
    destroying_ = true;
    for (TComponent* c : watchers_) c->ForgetWatched(this);
    for (TComponent* c : watched_) c->ForgetWatcher(this);
    watchers_.clear();
    watched_.clear();
    while (!components_.empty()) {
      TComponent* last = components_.back();
      components_.pop_back();
      last->owner_ = nullptr;
      Notification(last, TOperation::opRemove);
      last->BeforeDestruction();
      delete last;
    }
    if (owner_) owner_->RemoveComponent(this);
  }

  std::string ClassName() const override { return "TComponent"; }

  // Runs while the component is still whole, just before its owner deletes it (forms fire
  // OnDestroy here). Heirs that can also be freed by hand must make it run once.
  virtual void BeforeDestruction() {}

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  TComponent* Owner() const { return owner_; }
  intptr_t Tag() const { return tag_; }
  void SetTag(intptr_t tag) { tag_ = tag; }
  bool Destroying() const { return destroying_; }

  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int index) const { return components_.at(static_cast<size_t>(index)); }

  // Owned component by name, letter case ignored as Delphi does; nullptr when absent.
  TComponent* FindComponent(std::string_view name) const {
    for (TComponent* c : components_)
      if (SameName(c->name_, name)) return c;
    return nullptr;
  }

  void InsertComponent(TComponent* c) {
    if (c->owner_) c->owner_->RemoveComponent(c);
    components_.push_back(c);
    c->owner_ = this;
    Notification(c, TOperation::opInsert);
  }
  void RemoveComponent(TComponent* c) {
    auto it = std::find(components_.begin(), components_.end(), c);
    if (it == components_.end()) return;
    components_.erase(it);
    c->owner_ = nullptr;
    if (!destroying_) Notification(c, TOperation::opRemove);
  }

  // Asks to be told (Notification with opRemove) when `other` is freed.
  void FreeNotification(TComponent* other) {
    if (!other || other == this) return;
    if (std::find(watched_.begin(), watched_.end(), other) == watched_.end()) {
      watched_.push_back(other);
      other->watchers_.push_back(this);
    }
  }
  void RemoveFreeNotification(TComponent* other) {
    ForgetWatched(other);
    if (other) other->ForgetWatcher(this);
  }

 protected:
  // Told when an owned component is inserted or removed, or a watched one is freed.
  virtual void Notification(TComponent* AComponent, TOperation Operation) {}

 private:
  static bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
      if (x >= 'a' && x <= 'z') x -= 32;
      if (y >= 'a' && y <= 'z') y -= 32;
      if (x != y) return false;
    }
    return true;
  }
  void ForgetWatched(TComponent* gone) {
    auto it = std::find(watched_.begin(), watched_.end(), gone);
    if (it == watched_.end()) return;
    watched_.erase(it);
    Notification(gone, TOperation::opRemove);
  }
  void ForgetWatcher(TComponent* gone) {
    watchers_.erase(std::remove(watchers_.begin(), watchers_.end(), gone), watchers_.end());
  }

  std::string name_;
  TComponent* owner_ = nullptr;
  intptr_t tag_ = 0;
  bool destroying_ = false;
  std::vector<TComponent*> components_;
  std::vector<TComponent*> watched_;   // components this one asked to hear about
  std::vector<TComponent*> watchers_;  // components that asked to hear about this one
};
