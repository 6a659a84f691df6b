#pragma once
// Image lists: pictures of one size that buttons, grids and screens show by index.
#include <memory>
#include <string>
#include <vector>

#include "Graphics.h"

class TImageList : public TComponent {
 public:
  using TComponent::TComponent;
  std::string ClassName() const override { return "TImageList"; }
  int Width() const { return width_; }
  void SetWidth(int v) { width_ = v; }
  int Height() const { return height_; }
  void SetHeight(int v) { height_ = v; }
  bool Masked() const { return masked_; }
  void SetMasked(bool v) { masked_ = v; }
  int Count() const { return static_cast<int>(images_.size()); }
  // Adds a copy of the picture; its index.
  int Add(const TPicture& picture) {
    images_.push_back(std::make_unique<TPicture>());
    images_.back()->Assign(picture);
    return Count() - 1;
  }
  TPicture* Images(int index) const { return images_.at(static_cast<size_t>(index)).get(); }
  void Delete(int index) { images_.erase(images_.begin() + index); }
  void Clear() { images_.clear(); }

 private:
  int width_ = 16, height_ = 16;
  bool masked_ = true;
  std::vector<std::unique_ptr<TPicture>> images_;
};
