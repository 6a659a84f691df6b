/*
 * Turns band items into drawing operations appended to a page, without drawing anything itself.
 * Each Emit adds the band origin to the item's own position. The text items differ only in the
 * string they build, then share EmitText; shapes and images append their operations directly.
 */
#include "Items.h"

#include <cstdio>

#include "DataPipe.h"

namespace report {

void TextItem::EmitText(std::string text, double x0, double y0, PageContent& page) const {
  TextOp op;
  op.x = x0 + left;
  op.y = y0 + top;
  op.width = width;
  op.height = height;
  op.text = std::move(text);
  op.font = font;
  op.alignment = alignment;
  op.wordWrap = wordWrap;
  op.opaque = !transparent;
  op.frame = frame;
  page.ops.emplace_back(std::move(op));
}

void Label::Emit(const PrintContext&, double x0, double y0, PageContent& page) const {
  EmitText(caption, x0, y0, page);
}

void DataField::Emit(const PrintContext& ctx, double x0, double y0, PageContent& page) const {
  // With no pipe, or past its last record, an empty text is still emitted, so the item's frame
  // stays on the page.
  EmitText(ctx.data && !ctx.data->Eof() ? ctx.data->Text(field) : std::string(), x0, y0, page);
}

void Memo::Emit(const PrintContext&, double x0, double y0, PageContent& page) const {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    // Separators go between lines only, so blank lines survive: "a", "", "b" becomes "a\n\nb".
    if (i) text += '\n';
    text += lines[i];
  }
  EmitText(std::move(text), x0, y0, page);
}

std::string SysData::Format(SysDataKind kind, const PrintContext& ctx) {
  char buf[40];
  const std::tm& t = ctx.printedAt;
  switch (kind) {
    case SysDataKind::Date:
      // tm_mon counts from 0 and tm_year from 1900: day 5, month 2, year 124 prints 05/03/2024.
      std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900);
      break;
    case SysDataKind::Time:
      std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
      break;
    case SysDataKind::DateTime:
      std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", t.tm_mday, t.tm_mon + 1,
                    t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
      break;
    case SysDataKind::PageNumber:
      std::snprintf(buf, sizeof buf, "%d", ctx.pageNumber);
      break;
  }
  return buf;
}

void SysData::Emit(const PrintContext& ctx, double x0, double y0, PageContent& page) const {
  EmitText(prefix + Format(kind, ctx), x0, y0, page);
}

void Shape::Emit(const PrintContext&, double x0, double y0, PageContent& page) const {
  double x = x0 + left, y = y0 + top;
  switch (kind) {
    case ShapeKind::HorizontalLine:
      // The line runs through the middle of the item's box: y = 10 with height 4 puts it at 12.
      page.ops.emplace_back(LineOp{x, y + height / 2, x + width, y + height / 2, penWidth, color});
      break;
    case ShapeKind::VerticalLine:
      page.ops.emplace_back(LineOp{x + width / 2, y, x + width / 2, y + height, penWidth, color});
      break;
    case ShapeKind::Rectangle:
      page.ops.emplace_back(RectOp{x, y, width, height, penWidth, color});
      break;
  }
}

void Image::Emit(const PrintContext&, double x0, double y0, PageContent& page) const {
  if (Empty()) return;
  // The operation shares the image data, so it stays alive in the page even if the item is cleared
  // later.
  page.ops.emplace_back(ImageOp{x0 + left, y0 + top, width, height, stretch, image_, !smooth});
}

}  // namespace report
