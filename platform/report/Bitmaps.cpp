/*
 * Derives new bitmaps from a rendered one pixel by pixel, and encodes a bitmap as PNG through
 * cairo. Monochrome and CopyScaled leave their source untouched: both take a white canvas from
 * Blank and fill it through Pixel and SetPixel. Those two helpers compute a plain byte offset, so
 * the callers' loops and clamps must keep the coordinates inside the bitmap.
 */
#include "Bitmaps.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace report {

namespace {

uint32_t Pixel(const Bitmap& b, int x, int y) {
  uint32_t p;
  // Rows are stride bytes apart, which may exceed width * 4; memcpy reads the native-order 32-bit
  // value without alignment or aliasing trouble.
  std::memcpy(&p, b.pixels.data() + static_cast<size_t>(y) * b.stride + static_cast<size_t>(x) * 4, 4);
  return p;
}

void SetPixel(Bitmap& b, int x, int y, uint32_t p) {
  std::memcpy(b.pixels.data() + static_cast<size_t>(y) * b.stride + static_cast<size_t>(x) * 4, &p, 4);
}

Bitmap Blank(int width, int height) {
  Bitmap b;
  b.width = std::max(0, width);
  b.height = std::max(0, height);
  b.stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, b.width);
  // All bytes 0xFF make opaque white, so whatever a caller leaves unwritten looks like paper.
  b.pixels.assign(static_cast<size_t>(b.stride) * b.height, 0xFF);
  return b;
}

}  // namespace

Bitmap Monochrome(const Bitmap& source, int threshold) {
  Bitmap out = Blank(source.width, source.height);
  for (int y = 0; y < source.height; ++y)
    for (int x = 0; x < source.width; ++x) {
      uint32_t p = Pixel(source, x, y);
      // Premultiplied: a transparent pixel counts as the white paper below it.
      int a = static_cast<int>(p >> 24), r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, bl = p & 0xFF;
      int white = 255 - a;
      // Half-transparent black, 0x80000000, has white = 127 and so luma 127: just black at
      // threshold 128. Opaque red gives 299 * 255 / 1000 = 76.
      int luma = (299 * (r + white) + 587 * (g + white) + 114 * (bl + white)) / 1000;
      SetPixel(out, x, y, luma < threshold ? 0xFF000000u : 0xFFFFFFFFu);
    }
  return out;
}

Bitmap CopyScaled(const Bitmap& source, int x1, int y1, int x2, int y2, int width, int height) {
  x1 = std::clamp(x1, 0, source.width);
  // Using x1 as the lower bound turns a reversed rectangle into an empty one, which returns a
  // white bitmap below.
  x2 = std::clamp(x2, x1, source.width);
  y1 = std::clamp(y1, 0, source.height);
  y2 = std::clamp(y2, y1, source.height);
  Bitmap out = Blank(width, height);
  if (x2 == x1 || y2 == y1) return out;
  for (int y = 0; y < out.height; ++y) {
    // Rows 10 to 20 scaled to height 4: y = 3 reads row 10 + 3 * 10 / 4 = 17. As y stays below
    // out.height, sy stays below y2; the long long product cannot overflow.
    int sy = y1 + static_cast<int>(static_cast<long long>(y) * (y2 - y1) / out.height);
    for (int x = 0; x < out.width; ++x) {
      int sx = x1 + static_cast<int>(static_cast<long long>(x) * (x2 - x1) / out.width);
      SetPixel(out, x, y, Pixel(source, sx, sy));
    }
  }
  return out;
}

std::string PngFromBitmap(const Bitmap& bitmap) {
  if (bitmap.width <= 0 || bitmap.height <= 0) throw std::runtime_error("report: an empty bitmap has no PNG");
  // The surface borrows the bitmap's pixels, hence the const_cast; it is only read here, and is
  // destroyed before returning or throwing.
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
      cairo_image_surface_create_for_data(const_cast<unsigned char*>(bitmap.pixels.data()), CAIRO_FORMAT_ARGB32,
                                          bitmap.width, bitmap.height, bitmap.stride),
      &cairo_surface_destroy);
  // cairo reports a failed creation through the surface's status, not through a null pointer.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("report: bitmap of " + std::to_string(bitmap.width) + " x " +
                             std::to_string(bitmap.height) + " pixels");
  std::string bytes;
  // cairo may deliver the PNG in several chunks, so each call appends to the string passed as
  // closure.
  auto write = [](void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
  };
  if (cairo_surface_write_to_png_stream(surface.get(), write, &bytes) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("report: cannot encode the bitmap as PNG");
  return bytes;
}

}  // namespace report
