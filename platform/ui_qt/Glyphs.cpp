/*
 * Turns the model's button pictures into icons. GlyphIcon prefers the picture's own image data and
 * otherwise passes its resource name to StockGlyph, which looks it up in kGlyphs. The first name
 * found there sets up the icon theme; the theme's icon is tried next, then the standard icon of
 * the application's style.
 */
#include "Glyphs.h"

#include <QApplication>
#include <QPixmap>
#include <QStandardPaths>
#include <QStyle>

#include "ui/Graphics.h"

#include "Convert.h"

namespace ui_qt {

namespace {

struct Glyph {
  const char* name;       // the program's name of the glyph
  const char* themeIcon;  // freedesktop icon name (Adwaita has a picture for each)
  QStyle::StandardPixmap standard;
};

// Every stock glyph the screens use.
constexpr Glyph kGlyphs[] = {
    {"search", "edit-find", QStyle::SP_FileDialogContentsView},
    {"folder", "folder", QStyle::SP_DirOpenIcon},
    {"select-all", "edit-select-all", QStyle::SP_DialogYesButton},
    {"select-none", "edit-clear", QStyle::SP_DialogNoButton},
    {"select-invert", "object-flip-horizontal", QStyle::SP_BrowserReload},
    {"new", "document-new", QStyle::SP_FileIcon},
    {"edit", "document-properties", QStyle::SP_FileDialogDetailedView},
    {"delete", "edit-delete", QStyle::SP_TrashIcon},
    {"print", "document-print", QStyle::SP_DialogSaveButton},
    {"preview", "document-print-preview", QStyle::SP_FileDialogContentsView},
    {"save", "document-save", QStyle::SP_DialogSaveButton},
    {"ok", "emblem-default", QStyle::SP_DialogOkButton},
    {"cancel", "window-close", QStyle::SP_DialogCancelButton},
    {"exit", "application-exit", QStyle::SP_DialogCloseButton},
    {"first", "go-first", QStyle::SP_MediaSkipBackward},
    {"prior", "go-previous", QStyle::SP_ArrowLeft},
    {"next", "go-next", QStyle::SP_ArrowRight},
    {"last", "go-last", QStyle::SP_MediaSkipForward},
    {"calendar", "x-office-calendar", QStyle::SP_FileDialogDetailedView},  // a date box's drop-down
};

// The desktop's icon theme; without one (a bare X server, Qt's offscreen platform) Adwaita,
// installed with the program's packages, from the system's icon folders.
void UseIconTheme() {
  // The setup runs once per process, so a theme name set later is not overridden.
  static bool done = false;
  if (done) return;
  done = true;
  // The paths Qt already has stay in front, and a folder is added only if it is not among them.
  QStringList paths = QIcon::themeSearchPaths();
  for (const QString& dir :
       QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"), QStandardPaths::LocateDirectory))
    if (!paths.contains(dir)) paths << dir;
  QIcon::setThemeSearchPaths(paths);
  // "hicolor" is the fallback theme of the freedesktop standard, so it counts as having no theme.
  if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
    QIcon::setThemeName(QStringLiteral("Adwaita"));
}

}  // namespace

QIcon StockGlyph(const std::string& name) {
  // The name must match exactly, case included: "Search" does not find "search".
  for (const Glyph& g : kGlyphs) {
    if (name != g.name) continue;
    UseIconTheme();
    QIcon icon = QIcon::fromTheme(QString::fromLatin1(g.themeIcon));
    // An icon that is not null can still offer no size at all, so both cases go to the standard
    // icon.
    if (icon.isNull() || icon.availableSizes().isEmpty()) icon = QApplication::style()->standardIcon(g.standard);
    return icon;
  }
  return {};
}

QIcon GlyphIcon(const TPicture& picture) {
  if (!picture.Data().empty()) {
    QPixmap pixmap;
    pixmap.loadFromData(reinterpret_cast<const uchar*>(picture.Data().data()), static_cast<uint>(picture.Data().size()));
    // Image data that cannot be decoded gives a null icon; the resource name is not tried then.
    return pixmap.isNull() ? QIcon() : QIcon(pixmap);
  }
  return picture.ResourceName().empty() ? QIcon() : StockGlyph(picture.ResourceName());
}

}  // namespace ui_qt
