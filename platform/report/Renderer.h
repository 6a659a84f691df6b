#pragma once
// Renders prepared documents with cairo: the whole document to PDF, single pages to PNG or pixels.
#include <cstdint>
#include <string>
#include <vector>

#include "Document.h"

namespace report {

// A rendered page: 32-bit premultiplied ARGB pixels, native byte order, rows of `stride` bytes.
struct Bitmap {
  int width = 0, height = 0, stride = 0;
  std::vector<uint8_t> pixels;
};

// Raises std::runtime_error when the file cannot be written.
void WritePdf(const Document& doc, const std::string& path);
// `zoom` 1.0 draws one pixel per unit (96 dpi). Pages are numbered from 0 here.
Bitmap RenderPage(const Document& doc, int pageIndex, double zoom);
void WritePng(const Document& doc, int pageIndex, double zoom, const std::string& path);
// The page as PNG bytes.
std::string RenderPagePng(const Document& doc, int pageIndex, double zoom);

}  // namespace report
