/*
 * Turns the form model's colours, fonts, key events and text positions into Qt's terms or back.
 * The functions keep no state, so they can be called in any order and depend on their arguments
 * alone. ToKey and ToShift read the same event and complete each other, and ToQtPos and ToCharPos
 * walk a text by the same step in opposite directions. FittedFont works on a finished QFont, such
 * as ToQFont returns.
 */
#include "Convert.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPalette>
#include <QStringList>

#include <algorithm>

namespace ui_qt {

// A value of zero or more holds red in its low byte, then green, then blue: 0x00FF8000 gives red
// 0, green 128, blue 255. A negative value names a system colour by its low byte, which the
// palette answers; an index without a case falls back to the window colour.
QColor ToQColor(TColor color, const QPalette& palette) {
  if (color == clNone || color == clDefault) return {};
  if (color < 0) {
    switch (color & 0xFF) {
      case 0x04: case 0x0F: return palette.color(QPalette::Button);  // clMenu, clBtnFace
      case 0x05: return palette.color(QPalette::Base);               // clWindow
      case 0x07: case 0x08: case 0x12: return palette.color(QPalette::Text);
      case 0x0D: return palette.color(QPalette::Highlight);
      case 0x0E: return palette.color(QPalette::HighlightedText);
      case 0x10: return palette.color(QPalette::Dark);
      case 0x11: return palette.color(QPalette::Disabled, QPalette::Text);
      case 0x18: return palette.color(QPalette::ToolTipBase);
      default: return palette.color(QPalette::Window);
    }
  }
  return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

QFont ToQFont(const TFont& font) {
  QFont f;
  // The screens were laid out for narrow Windows faces: where the face is missing, a face of like
  // width stands in, so that texts keep to the room the layout gives them.
  QStringList families;
  if (!font.Name().empty() && font.Name() != "MS Sans Serif") families << Q(font.Name());
  families << "Microsoft Sans Serif" << "Liberation Sans" << "Arimo" << "DejaVu Sans Condensed";
  f.setFamilies(families);
  // A size of zero or less leaves QFont's default, since setPointSize takes positive sizes only.
  if (font.Size() > 0) f.setPointSize(font.Size());
  f.setBold((font.Style() & fsBold) != 0);
  f.setItalic((font.Style() & fsItalic) != 0);
  f.setUnderline((font.Style() & fsUnderline) != 0);
  f.setStrikeOut((font.Style() & fsStrikeOut) != 0);
  return f;
}

TKey ToKey(const QKeyEvent& event) {
  const int k = event.key();
  // The ranges map by offset, as the codes run without gaps on both sides: F5 is VK_F1 + 4.
  if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return static_cast<TKey>(VK_F1 + (k - Qt::Key_F1));
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return static_cast<TKey>('A' + (k - Qt::Key_A));
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return static_cast<TKey>('0' + (k - Qt::Key_0));
  switch (k) {
    case Qt::Key_Return: case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Tab: case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Plus: return VK_ADD;
    case Qt::Key_Minus: return VK_SUBTRACT;
    default: return 0;
  }
}

TShiftState ToShift(const QKeyEvent& event) {
  TShiftState s = 0;
  if (event.modifiers() & Qt::ShiftModifier) s |= ssShift;
  if (event.modifiers() & Qt::ControlModifier) s |= ssCtrl;
  if (event.modifiers() & Qt::AltModifier) s |= ssAlt;
  // Qt reports Shift+Tab as a key of its own, which ToKey folds into VK_TAB; the shift is put back
  // here so that the backward direction is not lost.
  if (event.key() == Qt::Key_Backtab) s |= ssShift;
  return s;
}

// A surrogate pair is one character but two units: with a letter, an emoji and a letter, 2
// characters end at unit 3. A count past the end stops at the text's size, and a negative one
// gives 0.
int ToQtPos(const QString& text, int chars) {
  int pos = 0;
  for (int seen = 0; pos < text.size() && seen < chars; ++seen)
    pos += text.at(pos).isHighSurrogate() && pos + 1 < text.size() ? 2 : 1;
  return pos;
}

// A position in the middle of a pair counts the whole character: in the same text both unit 2 and
// unit 3 give 2.
int ToCharPos(const QString& text, int qtPos) {
  int chars = 0;
  for (int pos = 0; pos < text.size() && pos < qtPos; ++chars)
    pos += text.at(pos).isHighSurrogate() && pos + 1 < text.size() ? 2 : 1;
  return chars;
}

QFont FittedFont(QFont font, const QString& text, int room) {
  constexpr int kNarrowest = 75;
  auto width = [&text](const QFont& f) { return QFontMetrics(f).size(Qt::TextShowMnemonic, text).width(); };
  const int needed = width(font);
  if (needed > room && room > 0) {
    // Percent of the normal width: 120 needed in 100 gives 83, while 200 needed in 100 gives 50
    // and is held at 75, so a very long text may still overflow.
    int stretch = std::max(kNarrowest, 100 * room / needed);
    font.setStretch(stretch);
    // the condensed glyphs round to whole pixels: narrower until the caption fits
    while (stretch > kNarrowest && width(font) > room) font.setStretch(--stretch);
  }
  return font;
}

}  // namespace ui_qt
