// The pieces the slip forms need: sub-detail bands over their own pipes, opaque and framed text
// boxes, memos, pixel-by-pixel image scaling, black-and-white pages, scaled cuts and PNG bytes.
#include <gtest/gtest.h>

#include <cstring>

#include "report/Bitmaps.h"
#include "report/Renderer.h"
#include "report/Report.h"
#include "TablePipe.h"

using namespace report;

namespace {

// Copies the four bytes of one pixel into an integer, so alignment does not matter. There is no
// range check: x and y must lie inside the bitmap. With a stride of 32, pixel (2, 1) starts at
// byte 1 * 32 + 2 * 4 = 40.
uint32_t At(const Bitmap& b, int x, int y) {
  uint32_t p;
  std::memcpy(&p, b.pixels.data() + static_cast<size_t>(y) * b.stride + static_cast<size_t>(x) * 4, 4);
  return p;
}

// Walks pages and then their drawing operations in order, so the result is the printing order.
// Operations that are not text are skipped.
std::vector<std::string> Texts(const Document& doc) {
  std::vector<std::string> out;
  for (const PageContent& p : doc.pages)
    for (const DrawOp& op : p.ops)
      if (const auto* t = std::get_if<TextOp>(&op)) out.push_back(t->text);
  return out;
}

TEST(SlipPieces, SubDetailBandsPrintPerRecordOfTheirPipe) {
  TablePipe master, items;
  master.rows = {{{"M", "a"}}, {{"M", "b"}}};
  items.rows = {{{"I", "1"}}, {{"I", "2"}}, {{"I", "3"}}};
  Report r;
  r.data = &master;
  Place<DataField>(r.AddBand(BandKind::Detail, 20), 0, 100, 15).field = "M";
  Band& sub = r.AddBand(BandKind::SubDetail, 20);
  // The band keeps only the address, so the pipe must outlive the Prepare call.
  sub.pipe = &items;
  Place<DataField>(sub, 0, 100, 15).field = "I";
  Place<Label>(r.AddBand(BandKind::SubDetail, 20), 0, 100, 15).caption = "once";
  // Each master record prints its own field, then all three items, then the band without a pipe
  // once: 2 * (1 + 3 + 1) = 10 texts. The items appear again under "b", so their pipe has to be
  // rewound for each master record.
  EXPECT_EQ(Texts(r.Prepare()), (std::vector<std::string>{"a", "1", "2", "3", "once", "b", "1", "2", "3", "once"}));

  // Without a detail band, over a one-record pipe, or with no data at all: once.
  Report one;
  OneRecordPipe record;
  one.data = &record;
  Place<Label>(one.AddBand(BandKind::SubDetail, 20), 0, 100, 15).caption = "sheet";
  EXPECT_EQ(Texts(one.Prepare()), (std::vector<std::string>{"sheet"}));
  one.data = nullptr;
  EXPECT_EQ(Texts(one.Prepare()), (std::vector<std::string>{"sheet"}));
}

// An opaque text whites out what lies below it, a transparent one does not; frames draw their sides.
TEST(SlipPieces, OpaqueAndFramedTextBoxes) {
  for (bool opaque : {false, true}) {
    Report r;
    r.page.leftMargin = r.page.topMargin = 0;
    Band& b = r.AddBand(BandKind::Summary, 100);
    auto& under = Place<Shape>(b, 0, 200, 40);
    under.kind = ShapeKind::Rectangle;
    // A pen as wide as the box is high fills the rectangle with ink, so any white found later
    // comes from the label's background.
    under.penWidth = 40;
    auto& text = Place<Label>(b, 10, 150, 30);
    text.top = 5;
    text.caption = "WWWWW";
    text.font.size = 14;
    text.transparent = !opaque;
    Bitmap page = RenderPage(r.Prepare(), 0, 1.0);
    int white = 0;
    // Row 20 and columns 12 to 59 lie inside the label, which spans rows 5 to 34 and columns 10 to
    // 159. The letters cover part of that row, so the opaque case asks for more than five white
    // pixels, not for all 48.
    for (int x = 12; x < 60; ++x) white += At(page, x, 20) == 0xFFFFFFFFu;
    if (opaque) EXPECT_GT(white, 5);
    else EXPECT_EQ(white, 0);
  }
  Report r;
  r.page.leftMargin = r.page.topMargin = 0;
  auto& framed = Place<Label>(r.AddBand(BandKind::Summary, 100), 20, 60, 30);
  framed.frame = FrameLeft | FrameRight;
  Bitmap page = RenderPage(r.Prepare(), 0, 1.0);
  EXPECT_NE(At(page, 20, 15), 0xFFFFFFFFu);
  // The box starts at 20 and is 60 wide, so its last column is 79 and the right side must be drawn
  // inside it.
  EXPECT_NE(At(page, 79, 15), 0xFFFFFFFFu);
  EXPECT_EQ(At(page, 50, 0), 0xFFFFFFFFu);
}

TEST(SlipPieces, MemoPrintsItsLinesAndCutsWhatDoesNotFit) {
  Report r;
  auto& memo = Place<Memo>(r.AddBand(BandKind::Summary, 100), 0, 300, 30);
  memo.lines = {"first line", "second line", "third"};
  memo.font.size = 8;
  Document doc = r.Prepare();
  ASSERT_EQ(Texts(doc).size(), 1u);
  // The document still holds the whole text as one operation; the cut to the box height shows only
  // in the rendered page.
  EXPECT_EQ(Texts(doc)[0], "first line\nsecond line\nthird");
  Bitmap page = RenderPage(doc, 0, 1.0);
  bool inkBelow = false;
  // The memo covers 30 rows from the top margin. Ink is looked for from row 31 on, where the lines
  // that do not fit would land.
  for (int y = static_cast<int>(r.page.topMargin) + 31; y < static_cast<int>(r.page.topMargin) + 60; ++y)
    for (int x = 0; x < 300; ++x) inkBelow = inkBelow || At(page, x + static_cast<int>(r.page.leftMargin), y) != 0xFFFFFFFFu;
  EXPECT_FALSE(inkBelow);
}

// Bars of one and two pixels scaled by 2.5: pixel by pixel every pixel stays black or white.
TEST(SlipPieces, NearestNeighbourScalingKeepsBarsCrisp) {
  Bitmap bars;
  bars.width = 8;
  bars.height = 1;
  bars.stride = 32;
  bars.pixels.assign(32, 0xFF);
  // Clearing three of the four bytes leaves the last at 0xFF, which makes opaque black. Pixel 0 is
  // the narrow bar, pixels 3 and 4 the wide one.
  for (int x : {0, 3, 4}) std::memset(&bars.pixels[static_cast<size_t>(x) * 4], 0, 3);
  for (bool smooth : {true, false}) {
    Report r;
    r.page.leftMargin = r.page.topMargin = 0;
    auto& img = Place<Image>(r.AddBand(BandKind::Summary, 100), 0, 20, 10);
    img.SetPng(PngFromBitmap(bars));
    img.smooth = smooth;
    Bitmap page = RenderPage(r.Prepare(), 0, 1.0);
    int grey = 0;
    for (int x = 0; x < 20; ++x) {
      uint32_t p = At(page, x, 5);
      // Counts pixels that are neither pure black nor pure white; blending at the bar edges
      // produces them, copying the nearest pixel cannot.
      grey += p != 0xFF000000u && p != 0xFFFFFFFFu;
    }
    if (smooth) EXPECT_GT(grey, 0);
    else EXPECT_EQ(grey, 0);
  }
}

TEST(SlipPieces, MonochromeCutAndPng) {
  Report r;
  r.page.leftMargin = r.page.topMargin = 0;
  auto& l = Place<Label>(r.AddBand(BandKind::Summary, 100), 0, 200, 40);
  l.caption = "Aa";
  l.font.size = 20;
  l.font.color = 0x606060;  // darker than the threshold: black
  Bitmap page = RenderPage(r.Prepare(), 0, 1.0);
  Bitmap mono = Monochrome(page);
  ASSERT_EQ(mono.width, page.width);
  int black = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 200; ++x) {
      uint32_t p = At(mono, x, y);
      ASSERT_TRUE(p == 0xFF000000u || p == 0xFFFFFFFFu);
      black += p == 0xFF000000u;
    }
  EXPECT_GT(black, 20);
  // The source is the 100 by 20 corner and the target 200 by 40, so each pixel becomes a two by
  // two block: target (199, 39) comes from (99, 19).
  Bitmap cut = CopyScaled(mono, 0, 0, 100, 20, 200, 40);
  EXPECT_EQ(cut.width, 200);
  EXPECT_EQ(cut.height, 40);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 200; ++x) ASSERT_EQ(At(cut, x, y), At(mono, x / 2, y / 2));
  std::string png = PngFromBitmap(cut);
  // A PNG file starts with one non-text byte, so the letters begin at index 1.
  EXPECT_EQ(png.substr(1, 3), "PNG");
  EXPECT_THROW(PngFromBitmap(Bitmap{}), std::runtime_error);
}

}  // namespace
