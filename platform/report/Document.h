#pragma once
// A prepared report: pages of drawing operations in page coordinates (1/96 inch), ready to render.
#include <memory>
#include <string>
#include <cstdint>
#include <variant>
#include <vector>

#include "Geometry.h"

namespace report {

// Image bytes as given (PNG), decoded once by the renderer and kept here; or pixels as given
// (32-bit ARGB, native byte order, rows of `stride` bytes), which need no decoding.
class ImageData {
 public:
  explicit ImageData(std::string png) : png_(std::move(png)) {}
  ImageData(int width, int height, int stride, std::vector<uint8_t> argb)
      : width_(width), height_(height), stride_(stride), argb_(std::move(argb)) {}
  ~ImageData();
  ImageData(const ImageData&) = delete;
  ImageData& operator=(const ImageData&) = delete;
  const std::string& Png() const { return png_; }  // empty for pixels given as such
  bool Empty() const { return png_.empty() && argb_.empty(); }
  void* Surface() const;  // cairo surface, null when the bytes are no readable PNG

 private:
  std::string png_;
  int width_ = 0, height_ = 0, stride_ = 0;
  std::vector<uint8_t> argb_;
  mutable void* surface_ = nullptr;
  mutable bool decoded_ = false;
};

struct TextOp {
  double x = 0, y = 0, width = 0, height = 0;
  std::string text;
  Font font;
  Alignment alignment = Alignment::Left;
  bool wordWrap = false;
  bool opaque = false;  // white background behind each line of text
  uint8_t frame = 0;    // FrameSide bits of Items.h
};

struct LineOp {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  double penWidth = 1;
  uint32_t color = 0x000000;
};

struct RectOp {
  double x = 0, y = 0, width = 0, height = 0;
  double penWidth = 1;
  uint32_t color = 0x000000;
};

struct ImageOp {
  double x = 0, y = 0, width = 0, height = 0;
  bool stretch = false;
  std::shared_ptr<const ImageData> image;
  bool nearest = false;  // scaled pixel by pixel
};

using DrawOp = std::variant<TextOp, LineOp, RectOp, ImageOp>;

struct PageContent {
  double width = 0, height = 0;
  std::vector<DrawOp> ops;
};

struct Document {
  std::vector<PageContent> pages;
  int PageCount() const { return static_cast<int>(pages.size()); }
};

}  // namespace report
