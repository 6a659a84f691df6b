#pragma once
// The pictures of buttons: a glyph's own image data, or a stock glyph named by the program
// ("search", "select-all" ...) shown from the freedesktop icon theme, with Qt's standard icons
// where the theme has no picture.
#include <QIcon>

#include <string>

class TPicture;

namespace ui_qt {

// The picture of `picture`; a null icon when it has none, or names a glyph the table lacks.
QIcon GlyphIcon(const TPicture& picture);
// The icon of a stock glyph by name; a null icon for a name the table lacks.
QIcon StockGlyph(const std::string& name);

}  // namespace ui_qt
