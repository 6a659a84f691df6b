/*
 * Stores lines with an object and attributes each, and calls the owner's callback after a change.
 * Every edit ends in Changed, which calls back at once or, during an update, only records that
 * something happened. SetUpdateState then delivers a single call for the whole batch.
 */
#include "ItemStrings.h"

#include "rtl/Exception.h"

namespace ui {

void ItemStrings::CheckIndex(int index) const {
  if (index < 0 || index >= Count())
    throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
}

void ItemStrings::Changed() {
  if (updating_) {
    pending_ = true;
    return;
  }
  // The callback is optional; a list built without one simply stays silent.
  if (changed_) changed_();
}

void ItemStrings::SetUpdateState(bool updating) {
  updating_ = updating;
  if (!updating && pending_) {
    // Cleared before Changed, and after updating_ has been set, so the call goes through and edits
    // made by the callback can mark a new batch.
    pending_ = false;
    Changed();
  }
}

const std::string& ItemStrings::Strings(int index) const {
  CheckIndex(index);
  return items_[static_cast<size_t>(index)].text;
}

void ItemStrings::SetStrings(int index, const std::string& s) {
  CheckIndex(index);
  items_[static_cast<size_t>(index)].text = s;
  Changed();
}

TObject* ItemStrings::Objects(int index) const {
  CheckIndex(index);
  return items_[static_cast<size_t>(index)].object;
}

void ItemStrings::SetObjects(int index, TObject* object) {
  CheckIndex(index);
  items_[static_cast<size_t>(index)].object = object;
  Changed();
}

void ItemStrings::Insert(int index, const std::string& s) { InsertObject(index, s, nullptr); }

void ItemStrings::InsertObject(int index, const std::string& s, TObject* object) {
  // Unlike CheckIndex, this accepts index == Count(), which appends: with 3 lines, 3 is valid and
  // 4 throws.
  if (index < 0 || index > Count())
    throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
  // The line takes a copy of newLine_, so later changes to those attributes do not affect it.
  items_.insert(items_.begin() + index, Item{s, object, newLine_});
  Changed();
}

void ItemStrings::Delete(int index) {
  CheckIndex(index);
  // Drops the object pointer without deleting the object, which the list does not own.
  items_.erase(items_.begin() + index);
  Changed();
}

void ItemStrings::Clear() {
  if (items_.empty()) return;
  items_.clear();
  Changed();
}

void ItemStrings::SetText(const std::string& text) {
  // Groups the line-by-line edits into one notification.
  BeginUpdate();
  TStrings::SetText(text);
  EndUpdate();
}

const LineAttributes& ItemStrings::Attributes(int index) const {
  CheckIndex(index);
  return items_[static_cast<size_t>(index)].attributes;
}

void ItemStrings::SetAttributes(int index, const LineAttributes& a) {
  CheckIndex(index);
  items_[static_cast<size_t>(index)].attributes = a;
  Changed();
}

}  // namespace ui
