#pragma once
// The line lists of controls (memo lines, combo and list items, radio group items, tabs): a
// TStrings that keeps an object per line and tells its control about every change.
#include <functional>
#include <string>
#include <vector>

#include "rtl/Classes.h"
#include "Graphics.h"

namespace ui {

// What a rich edit keeps per line besides its text.
struct LineAttributes {
  TColor color = clWindowText;
  TFontStyles style = 0;
};

class ItemStrings : public TStrings {
 public:
  explicit ItemStrings(std::function<void()> changed = {}) : changed_(std::move(changed)) {}
  std::string ClassName() const override { return "TStrings"; }

  int Count() const override { return static_cast<int>(items_.size()); }
  const std::string& Strings(int index) const override;
  void SetStrings(int index, const std::string& s) override;
  TObject* Objects(int index) const override;
  void SetObjects(int index, TObject* object) override;
  void Insert(int index, const std::string& s) override;
  void InsertObject(int index, const std::string& s, TObject* object) override;
  void Delete(int index) override;
  void Clear() override;
  void SetText(const std::string& text) override;

  const LineAttributes& Attributes(int index) const;
  void SetAttributes(int index, const LineAttributes& a);
  // Attributes that new lines take (a rich edit's SelAttributes at the end of its text).
  LineAttributes& NewLineAttributes() { return newLine_; }

 protected:
  void SetUpdateState(bool updating) override;

 private:
  struct Item {
    std::string text;
    TObject* object = nullptr;
    LineAttributes attributes;
  };
  void CheckIndex(int index) const;
  void Changed();
  std::vector<Item> items_;
  LineAttributes newLine_;
  std::function<void()> changed_;
  bool updating_ = false;
  bool pending_ = false;
};

}  // namespace ui
