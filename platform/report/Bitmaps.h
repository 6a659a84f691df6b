#pragma once
// Work on rendered page bitmaps: black and white, a scaled cut, PNG bytes.
#include <string>

#include "Renderer.h"

namespace report {

// Every pixel black or white (opaque), by its brightness against the threshold (0 .. 255).
Bitmap Monochrome(const Bitmap& source, int threshold = 128);
// The source rectangle [x1, x2) x [y1, y2), clipped to the source, scaled pixel by pixel
// (nearest neighbour) into a new bitmap of width x height.
Bitmap CopyScaled(const Bitmap& source, int x1, int y1, int x2, int y2, int width, int height);
// PNG bytes of the bitmap; raises std::runtime_error for an empty bitmap.
std::string PngFromBitmap(const Bitmap& bitmap);

}  // namespace report
