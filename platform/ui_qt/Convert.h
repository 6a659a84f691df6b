#pragma once
// Model values in Qt terms: colours, fonts, keys, texts.
#include <QColor>
#include <QFont>
#include <QString>

#include <string>

#include "ui/Controls.h"
#include "ui/Graphics.h"

class QKeyEvent;
class QPalette;

namespace ui_qt {

inline QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }
inline std::string S(const QString& s) { return s.toUtf8().toStdString(); }

// An invalid QColor for clNone and clDefault: the widget keeps its own.
QColor ToQColor(TColor color, const QPalette& palette);
QFont ToQFont(const TFont& font);
// `font`, condensed as far as three quarters of its width, so that `text` fits in `room` pixels
// (a caption wider than its button leaves); `font` itself when it fits.
QFont FittedFont(QFont font, const QString& text, int room);

// The model's key code and shift state of a Qt key event; 0 when the key has no code.
TKey ToKey(const QKeyEvent& event);
TShiftState ToShift(const QKeyEvent& event);

// Text positions: the model counts characters (code points), Qt counts UTF-16 units.
int ToQtPos(const QString& text, int chars);
int ToCharPos(const QString& text, int qtPos);

}  // namespace ui_qt
