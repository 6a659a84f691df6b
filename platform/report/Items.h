#pragma once
// Printable items placed on a band: labels, data fields, system data, lines and images.
// Positions are relative to the band's top-left corner.
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "Document.h"

namespace report {

class DataPipe;

// What an item may need while it prints.
struct PrintContext {
  int pageNumber = 1;
  std::tm printedAt{};
  DataPipe* data = nullptr;
};

class Item {
 public:
  virtual ~Item() = default;
  std::string name;
  double left = 0, top = 0, width = 0, height = 0;
  bool enabled = true;
  intptr_t tag = 0;  // free for the report's code

  double Right() const { return left + width; }
  // Appends the item's drawing at band origin (x0, y0).
  virtual void Emit(const PrintContext& ctx, double x0, double y0, PageContent& page) const = 0;
};

// Sides of a text box's frame.
enum FrameSide : uint8_t { FrameNone = 0, FrameLeft = 1, FrameRight = 2, FrameTop = 4, FrameBottom = 8 };

class TextItem : public Item {
 public:
  Font font;
  Alignment alignment = Alignment::Left;
  bool transparent = true;  // false: the text's lines are painted on white
  bool wordWrap = false;  // breaks the text into lines at blanks to fit the width
  uint8_t frame = FrameNone;  // FrameSide bits, drawn with a thin black line

 protected:
  void EmitText(std::string text, double x0, double y0, PageContent& page) const;
};

class Label : public TextItem {
 public:
  std::string caption;
  void Emit(const PrintContext& ctx, double x0, double y0, PageContent& page) const override;
};

// The text of one field of the report's data at the current record.
class DataField : public TextItem {
 public:
  std::string field;
  void Emit(const PrintContext& ctx, double x0, double y0, PageContent& page) const override;
};

// Several lines of fixed text, each wrapped at blanks to the width; what does not fit is cut.
class Memo : public TextItem {
 public:
  Memo() { wordWrap = true; }
  std::vector<std::string> lines;
  void Emit(const PrintContext& ctx, double x0, double y0, PageContent& page) const override;
};

enum class SysDataKind { Date, Time, DateTime, PageNumber };

class SysData : public TextItem {
 public:
  SysDataKind kind = SysDataKind::DateTime;
  std::string prefix;  // printed before the value
  void Emit(const PrintContext& ctx, double x0, double y0, PageContent& page) const override;
  // "dd/mm/yyyy", "hh:nn:ss", both with a blank between, or the page number.
  static std::string Format(SysDataKind kind, const PrintContext& ctx);
};

enum class ShapeKind { HorizontalLine, VerticalLine, Rectangle };

class Shape : public Item {
 public:
  ShapeKind kind = ShapeKind::HorizontalLine;
  double penWidth = 1;
  uint32_t color = 0x000000;
  void Emit(const PrintContext& ctx, double x0, double y0, PageContent& page) const override;
};

class Image : public Item {
 public:
  bool stretch = true;
  bool smooth = true;  // false: scaled pixel by pixel (nearest neighbour), so bars keep sharp edges
  void SetPng(std::string png) { image_ = std::make_shared<ImageData>(std::move(png)); }
  void SetData(std::shared_ptr<const ImageData> data) { image_ = std::move(data); }
  void Clear() { image_.reset(); }
  bool Empty() const { return !image_ || image_->Empty(); }
  const std::shared_ptr<const ImageData>& Data() const { return image_; }
  void Emit(const PrintContext& ctx, double x0, double y0, PageContent& page) const override;

 private:
  std::shared_ptr<const ImageData> image_;
};

}  // namespace report
