#include "Renderer.h"

#include "Items.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>

namespace report {

namespace {

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using ContextPtr = std::unique_ptr<cairo_t, ContextDeleter>;

double Advance(cairo_t* cr, const std::string& text) {
  cairo_text_extents_t te;
  cairo_text_extents(cr, text.c_str(), &te);
  return te.x_advance;
}

// The advance of each glyph of a font, asked of cairo once. A text's advance is the sum of its
// glyphs' advances from the first on (as cairo adds them up when it turns a text into glyphs at
// the origin), so a line's measure grows word by word from these without shaping the line again.
class Advances {
 public:
  Advances() = default;
  Advances(const Advances&) = delete;
  Advances& operator=(const Advances&) = delete;
  ~Advances() {
    for (Font& f : fonts_) cairo_scaled_font_destroy(f.font);
  }
  // The advances of `font` (held until the end of the drawing, so that its address names it).
  std::vector<double>& Of(cairo_scaled_font_t* font) {
    for (Font& f : fonts_)
      if (f.font == font) return f.advance;
    fonts_.push_back({cairo_scaled_font_reference(font), {}});
    return fonts_.back().advance;
  }
  static double Glyph(cairo_scaled_font_t* font, std::vector<double>& advance, unsigned long index) {
    if (index >= advance.size()) advance.resize(index + 1, -1);
    if (advance[index] < 0) {
      cairo_glyph_t g{index, 0, 0};
      cairo_text_extents_t e;
      cairo_scaled_font_glyph_extents(font, &g, 1, &e);
      advance[index] = e.x_advance;
    }
    return advance[index];
  }

 private:
  struct Font {
    cairo_scaled_font_t* font;
    std::vector<double> advance;  // by glyph index; negative: not asked yet
  };
  std::vector<Font> fonts_;
};

// What wrapping keeps from text to text: the fonts' advances, and room for a paragraph's glyphs,
// their clusters and the advance of the character at each byte.
struct Wrapping {
  Advances advances;
  std::vector<cairo_glyph_t> glyphs;
  std::vector<cairo_text_cluster_t> clusters;
  std::vector<double> byteAdvance;  // NaN where no character starts
};

// The advance of each character of `paragraph`, at its first byte; false when cairo does not
// give one glyph of one cluster to each character (then cairo measures each line itself).
bool MeasureCharacters(cairo_scaled_font_t* font, const std::string& paragraph, Wrapping& w) {
  if (paragraph.find('\0') != std::string::npos) return false;
  const int n = static_cast<int>(paragraph.size());
  if (w.glyphs.size() < paragraph.size()) {
    w.glyphs.resize(paragraph.size());
    w.clusters.resize(paragraph.size());
  }
  cairo_glyph_t* glyphs = w.glyphs.data();
  cairo_text_cluster_t* clusters = w.clusters.data();
  int glyphCount = n, clusterCount = n;
  cairo_text_cluster_flags_t flags{};
  const cairo_status_t status =
      cairo_scaled_font_text_to_glyphs(font, 0, 0, paragraph.data(), n, &glyphs, &glyphCount, &clusters, &clusterCount, &flags);
  const bool ok = status == CAIRO_STATUS_SUCCESS && glyphs == w.glyphs.data() && clusters == w.clusters.data() &&
                  glyphCount == clusterCount && flags == 0;
  if (glyphs != w.glyphs.data()) cairo_glyph_free(glyphs);
  if (clusters != w.clusters.data()) cairo_text_cluster_free(clusters);
  if (!ok) return false;
  std::vector<double>& advance = w.advances.Of(font);
  w.byteAdvance.assign(paragraph.size(), std::numeric_limits<double>::quiet_NaN());
  size_t byte = 0;
  for (int i = 0; i < clusterCount; ++i) {
    const cairo_text_cluster_t& c = w.clusters[static_cast<size_t>(i)];
    if (c.num_glyphs != 1 || c.num_bytes < 1 || byte + static_cast<size_t>(c.num_bytes) > paragraph.size()) return false;
    w.byteAdvance[byte] = Advances::Glyph(font, advance, w.glyphs[static_cast<size_t>(i)].index);
    byte += static_cast<size_t>(c.num_bytes);
  }
  return byte == paragraph.size();
}

// `sum` plus the advances of the characters of bytes [from, to), one after the other.
double AddAdvances(const Wrapping& w, double sum, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i)
    if (!std::isnan(w.byteAdvance[i])) sum += w.byteAdvance[i];
  return sum;
}

// The lines of a word-wrapped text: words go on a line while they fit; line breaks are kept.
void WrapLines(cairo_t* cr, const std::string& text, double width, std::vector<std::string>& lines, Wrapping& w) {
  lines.clear();
  cairo_scaled_font_t* font = cairo_get_scaled_font(cr);
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!paragraph.empty() && paragraph.back() == '\r') paragraph.pop_back();
    const bool measured = MeasureCharacters(font, paragraph, w);
    std::string line;
    double lineAdvance = 0;  // of `line`, when measured
    size_t pos = 0;
    while (pos < paragraph.size()) {
      size_t blank = paragraph.find(' ', pos);
      const size_t wordEnd = blank == std::string::npos ? paragraph.size() : blank;
      std::string word = paragraph.substr(pos, wordEnd - pos);
      // the candidate: the line, the blank before the word and the word; or the word alone
      const double candidateAdvance =
          !measured ? 0 : line.empty() ? AddAdvances(w, 0, pos, wordEnd) : AddAdvances(w, lineAdvance, pos - 1, wordEnd);
      std::string candidate = line.empty() ? word : line + " " + word;
      if (!line.empty() && (measured ? candidateAdvance : Advance(cr, candidate)) > width) {
        lines.push_back(line);
        line = word;
        if (measured) lineAdvance = AddAdvances(w, 0, pos, wordEnd);
      } else {
        line = candidate;
        lineAdvance = candidateAdvance;
      }
      if (blank == std::string::npos) break;
      pos = blank + 1;
    }
    lines.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

// The colour set last on the page (-1: none known), so that the same colour is not set again.
void SetColor(cairo_t* cr, uint32_t rgb, int64_t& current) {
  if (current == static_cast<int64_t>(rgb)) return;
  current = rgb;
  cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

void DrawFrame(cairo_t* cr, const TextOp& op, int64_t& color) {
  SetColor(cr, 0x000000, color);
  cairo_set_line_width(cr, 1);
  double l = op.x, t = op.y, r = op.x + op.width, b = op.y + op.height;
  if (op.frame & FrameLeft) cairo_move_to(cr, l + 0.5, t), cairo_line_to(cr, l + 0.5, b);
  if (op.frame & FrameRight) cairo_move_to(cr, r - 0.5, t), cairo_line_to(cr, r - 0.5, b);
  if (op.frame & FrameTop) cairo_move_to(cr, l, t + 0.5), cairo_line_to(cr, r, t + 0.5);
  if (op.frame & FrameBottom) cairo_move_to(cr, l, b - 0.5), cairo_line_to(cr, r, b - 0.5);
  cairo_stroke(cr);
}

// What a page has drawn so far, as rectangles: an opaque text paints white only where it would
// cover something.
struct Box {
  double x1, y1, x2, y2;
  bool Meets(const Box& o) const { return x1 < o.x2 && o.x1 < x2 && y1 < o.y2 && o.y1 < y2; }
};
struct Placed {
  const std::string* text;
  double x, y, advance;
  size_t glyph, glyphCount, cluster, clusterCount;  // its run in the shaped glyphs and clusters
  cairo_text_cluster_flags_t flags;
};
// What one page's drawing keeps between operations: the rectangles drawn so far and the font set;
// and room for a text's lines, kept from page to page of a document.
struct Drawn : std::vector<Box> {
  const Font* font = nullptr;
  cairo_font_extents_t extents{};
  std::vector<std::string> lines;
  std::vector<Placed> placed;
  std::vector<Box> boxes;
  // The glyphs of a text's lines and the clusters that tie them to its characters: each line is
  // turned into glyphs once, measured from them and drawn with them. The room is kept (the first
  // glyphsUsed and clustersUsed hold the text's).
  std::vector<cairo_glyph_t> glyphs;
  std::vector<cairo_text_cluster_t> clusters;
  size_t glyphsUsed = 0, clustersUsed = 0;
  Wrapping wrapping;
  int64_t color = -1;  // the source colour set last on the page, -1 when not known
  void NewPage() {
    clear();
    font = nullptr;
    color = -1;
  }
};

// The line's glyphs from (x, y) on and their clusters, appended to the drawing's, and the line's
// advance; as cairo_show_text turns a text into glyphs. A line has no more glyphs or clusters than
// bytes, so cairo fills the room given and takes none of its own.
void Shape(cairo_scaled_font_t* font, const std::string& line, double x, double y, Drawn& drawn, Placed& p) {
  if (line.empty()) return;
  const size_t g0 = drawn.glyphsUsed, c0 = drawn.clustersUsed;
  if (drawn.glyphs.size() < g0 + line.size()) drawn.glyphs.resize(std::max(2 * drawn.glyphs.size(), g0 + line.size()));
  if (drawn.clusters.size() < c0 + line.size())
    drawn.clusters.resize(std::max(2 * drawn.clusters.size(), c0 + line.size()));
  cairo_glyph_t* glyphs = &drawn.glyphs[g0];
  cairo_text_cluster_t* clusters = &drawn.clusters[c0];
  int glyphCount = static_cast<int>(line.size()), clusterCount = glyphCount;
  const cairo_status_t status = cairo_scaled_font_text_to_glyphs(
      font, x, y, line.data(), static_cast<int>(line.size()), &glyphs, &glyphCount, &clusters, &clusterCount, &p.flags);
  const bool ok = status == CAIRO_STATUS_SUCCESS && glyphCount > 0 && glyphs == &drawn.glyphs[g0] &&
                  clusters == &drawn.clusters[c0];
  if (glyphs != &drawn.glyphs[g0]) cairo_glyph_free(glyphs);
  if (clusters != &drawn.clusters[c0]) cairo_text_cluster_free(clusters);
  if (!ok) return;
  drawn.glyphsUsed = g0 + static_cast<size_t>(glyphCount);
  drawn.clustersUsed = c0 + static_cast<size_t>(clusterCount);
  const cairo_glyph_t& lastGlyph = drawn.glyphs[drawn.glyphsUsed - 1];
  cairo_text_extents_t last;
  cairo_scaled_font_glyph_extents(font, &lastGlyph, 1, &last);
  p.advance = lastGlyph.x + last.x_advance - x;
  p.glyphCount = static_cast<size_t>(glyphCount);
  p.clusterCount = static_cast<size_t>(clusterCount);
}

bool Covers(const Drawn& drawn, const Box& b) {
  for (const Box& d : drawn)
    if (d.Meets(b)) return true;
  return false;
}

void Draw(cairo_t* cr, const TextOp& op, Drawn& drawn) {
  if (op.frame) {
    DrawFrame(cr, op, drawn.color);
    drawn.push_back({op.x, op.y, op.x + op.width, op.y + op.height});
  }
  if (op.text.empty()) return;
  const Font* last = drawn.font;
  if (!last || last->family != op.font.family || last->bold != op.font.bold || last->italic != op.font.italic ||
      last->size != op.font.size) {
    cairo_select_font_face(cr, op.font.family.c_str(),
                           op.font.italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                           op.font.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, op.font.size * kUnitsPerPoint);
    cairo_font_extents(cr, &drawn.extents);
    drawn.font = &op.font;
  }
  const cairo_font_extents_t fe = drawn.extents;
  if (op.wordWrap) WrapLines(cr, op.text, op.width, drawn.lines, drawn.wrapping);
  const std::string* lines = op.wordWrap ? drawn.lines.data() : &op.text;
  const size_t lineCount = op.wordWrap ? drawn.lines.size() : 1;
  std::vector<Placed>& placed = drawn.placed;
  placed.clear();
  drawn.glyphsUsed = 0;
  drawn.clustersUsed = 0;
  cairo_scaled_font_t* scaled = cairo_get_scaled_font(cr);
  bool clip = false;
  double y = op.y + fe.ascent;
  for (size_t i = 0; i < lineCount; ++i) {
    const std::string& line = lines[i];
    Placed p{&line, op.x, y, 0, drawn.glyphsUsed, 0, drawn.clustersUsed, 0, {}};
    Shape(scaled, line, op.x, y, drawn, p);
    if (op.alignment == Alignment::Right) p.x = op.x + op.width - p.advance;
    else if (op.alignment == Alignment::Center) p.x = op.x + (op.width - p.advance) / 2;
    if (p.x != op.x)
      for (size_t g = p.glyph; g != p.glyph + p.glyphCount; ++g) drawn.glyphs[g].x += p.x - op.x;
    placed.push_back(p);
    clip = clip || p.x < op.x || p.x + p.advance > op.x + op.width || y - fe.ascent + fe.height > op.y + op.height;
    y += fe.height;
  }
  // Clipped to the box only when some text would leave it.
  const int64_t colorBefore = drawn.color;  // what the restore below sets again
  if (clip) {
    cairo_save(cr);
    cairo_rectangle(cr, op.x, op.y, op.width, op.height);
    cairo_clip(cr);
  }
  std::vector<Box>& boxes = drawn.boxes;
  boxes.clear();
  for (const Placed& p : placed) {
    Box b{std::max(p.x, op.x), p.y - fe.ascent, std::min(p.x + p.advance, op.x + op.width),
          std::min(p.y - fe.ascent + fe.height, op.y + op.height)};
    if (b.x2 <= b.x1 || b.y2 <= b.y1) continue;
    if (op.opaque && Covers(drawn, b)) {
      // The paper behind the line's text turns white; the rest of the box stays as it is.
      SetColor(cr, 0xFFFFFF, drawn.color);
      cairo_rectangle(cr, p.x, p.y - fe.ascent, p.advance, fe.height);
      cairo_fill(cr);
    }
    SetColor(cr, op.font.color, drawn.color);
    if (p.glyphCount)
      cairo_show_text_glyphs(cr, p.text->data(), static_cast<int>(p.text->size()), &drawn.glyphs[p.glyph],
                             static_cast<int>(p.glyphCount), &drawn.clusters[p.cluster],
                             static_cast<int>(p.clusterCount), p.flags);
    boxes.push_back(b);
  }
  if (clip) {
    cairo_restore(cr);
    drawn.color = colorBefore;
  }
  drawn.insert(drawn.end(), boxes.begin(), boxes.end());
}

void Draw(cairo_t* cr, const LineOp& op, Drawn& drawn) {
  double h = op.penWidth / 2;
  drawn.push_back({std::min(op.x1, op.x2) - h, std::min(op.y1, op.y2) - h, std::max(op.x1, op.x2) + h,
                   std::max(op.y1, op.y2) + h});
  SetColor(cr, op.color, drawn.color);
  cairo_set_line_width(cr, op.penWidth);
  cairo_move_to(cr, op.x1, op.y1);
  cairo_line_to(cr, op.x2, op.y2);
  cairo_stroke(cr);
}

void Draw(cairo_t* cr, const RectOp& op, Drawn& drawn) {
  drawn.push_back({op.x - op.penWidth, op.y - op.penWidth, op.x + op.width + op.penWidth, op.y + op.height + op.penWidth});
  SetColor(cr, op.color, drawn.color);
  cairo_set_line_width(cr, op.penWidth);
  cairo_rectangle(cr, op.x, op.y, op.width, op.height);
  cairo_stroke(cr);
}

void Draw(cairo_t* cr, const ImageOp& op, Drawn& drawn) {
  if (!op.image) return;
  auto* img = static_cast<cairo_surface_t*>(op.image->Surface());
  if (!img) return;
  double iw = cairo_image_surface_get_width(img), ih = cairo_image_surface_get_height(img);
  if (iw <= 0 || ih <= 0) return;
  drawn.push_back({op.x, op.y, op.x + op.width, op.y + op.height});
  cairo_save(cr);
  // Clipped to the box only when the picture would leave it.
  if (!op.stretch && (iw > op.width || ih > op.height)) {
    cairo_rectangle(cr, op.x, op.y, op.width, op.height);
    cairo_clip(cr);
  }
  cairo_translate(cr, op.x, op.y);
  if (op.stretch) cairo_scale(cr, op.width / iw, op.height / ih);
  // A surface of its own for each paint, over the same pixels: cairo names a picture painted twice
  // on one PDF page twice in the page's resources (a duplicated key).
  SurfacePtr uso(cairo_image_surface_create_for_data(cairo_image_surface_get_data(img), cairo_image_surface_get_format(img),
                                                     static_cast<int>(iw), static_cast<int>(ih),
                                                     cairo_image_surface_get_stride(img)));
  cairo_set_source_surface(cr, cairo_surface_status(uso.get()) == CAIRO_STATUS_SUCCESS ? uso.get() : img, 0, 0);
  if (op.nearest) cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_paint(cr);
  cairo_restore(cr);
}

void DrawPage(cairo_t* cr, const PageContent& page, Drawn& drawn) {
  drawn.NewPage();
  for (const DrawOp& op : page.ops) std::visit([cr, &drawn](const auto& o) { Draw(cr, o, drawn); }, op);
}

void DrawPage(cairo_t* cr, const PageContent& page) {
  Drawn drawn;
  DrawPage(cr, page, drawn);
}

void Check(cairo_surface_t* s, const std::string& what) {
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error(what + ": " + cairo_status_to_string(cairo_surface_status(s)));
}

const PageContent& PageAt(const Document& doc, int index) {
  if (index < 0 || index >= doc.PageCount())
    throw std::out_of_range("report: no page " + std::to_string(index + 1));
  return doc.pages[static_cast<size_t>(index)];
}

cairo_status_t ReadPng(void* closure, unsigned char* data, unsigned int length) {
  auto* rest = static_cast<std::string_view*>(closure);
  if (rest->size() < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, rest->data(), length);
  rest->remove_prefix(length);
  return CAIRO_STATUS_SUCCESS;
}

SurfacePtr RenderSurface(const Document& doc, int pageIndex, double zoom) {
  const PageContent& page = PageAt(doc, pageIndex);
  int w = static_cast<int>(page.width * zoom + 0.5), h = static_cast<int>(page.height * zoom + 0.5);
  SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
  Check(surface.get(), "report: page image");
  ContextPtr cr(cairo_create(surface.get()));
  cairo_set_source_rgb(cr.get(), 1, 1, 1);
  cairo_paint(cr.get());
  cairo_scale(cr.get(), zoom, zoom);
  DrawPage(cr.get(), page);
  cairo_surface_flush(surface.get());
  return surface;
}

}  // namespace

ImageData::~ImageData() {
  if (surface_) cairo_surface_destroy(static_cast<cairo_surface_t*>(surface_));
}

void* ImageData::Surface() const {
  if (!decoded_ && !argb_.empty()) {
    decoded_ = true;
    cairo_surface_t* s = cairo_image_surface_create_for_data(const_cast<unsigned char*>(argb_.data()),
                                                             CAIRO_FORMAT_ARGB32, width_, height_, stride_);
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) surface_ = s;
    else cairo_surface_destroy(s);
  }
  if (!decoded_) {
    decoded_ = true;
    std::string_view rest(png_);
    cairo_surface_t* s = cairo_image_surface_create_from_png_stream(ReadPng, &rest);
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) surface_ = s;
    else cairo_surface_destroy(s);
  }
  return surface_;
}

void WritePdf(const Document& doc, const std::string& path) {
  if (doc.pages.empty()) throw std::runtime_error("report: nothing to write to " + path);
  const double toPoints = 72.0 / kUnitsPerInch;
  const PageContent& first = doc.pages.front();
  SurfacePtr surface(cairo_pdf_surface_create(path.c_str(), first.width * toPoints, first.height * toPoints));
  Check(surface.get(), "report: cannot write " + path);
  ContextPtr cr(cairo_create(surface.get()));
  Drawn drawn;  // one for all pages, so that its room is taken once
  for (const PageContent& page : doc.pages) {
    cairo_pdf_surface_set_size(surface.get(), page.width * toPoints, page.height * toPoints);
    cairo_save(cr.get());
    cairo_scale(cr.get(), toPoints, toPoints);
    DrawPage(cr.get(), page, drawn);
    cairo_restore(cr.get());
    cairo_show_page(cr.get());
  }
  cr.reset();
  cairo_surface_finish(surface.get());
  Check(surface.get(), "report: cannot write " + path);
}

Bitmap RenderPage(const Document& doc, int pageIndex, double zoom) {
  SurfacePtr surface = RenderSurface(doc, pageIndex, zoom);
  Bitmap bmp;
  bmp.width = cairo_image_surface_get_width(surface.get());
  bmp.height = cairo_image_surface_get_height(surface.get());
  bmp.stride = cairo_image_surface_get_stride(surface.get());
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  bmp.pixels.assign(data, data + static_cast<size_t>(bmp.stride) * bmp.height);
  return bmp;
}

void WritePng(const Document& doc, int pageIndex, double zoom, const std::string& path) {
  SurfacePtr surface = RenderSurface(doc, pageIndex, zoom);
  if (cairo_surface_write_to_png(surface.get(), path.c_str()) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("report: cannot write " + path);
}

std::string RenderPagePng(const Document& doc, int pageIndex, double zoom) {
  SurfacePtr surface = RenderSurface(doc, pageIndex, zoom);
  std::string bytes;
  auto write = [](void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
  };
  if (cairo_surface_write_to_png_stream(surface.get(), write, &bytes) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("report: cannot encode page " + std::to_string(pageIndex + 1));
  return bytes;
}

}  // namespace report
