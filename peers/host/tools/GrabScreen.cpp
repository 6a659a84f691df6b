// norva-grab-screen FILE.png [SECONDS]: waits, then saves what the windows of an X screen (an
// Xvfb one, for the README's pictures) show as a PNG, cut to the windows on it.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <cstdio>
#include <cstdlib>

namespace {

// The smallest rectangle holding every pixel that is not the bare screen's.
QRect WindowsOn(const QImage& screen) {
  const QRgb background = screen.pixel(0, 0);
  QRect area;
  for (int y = 0; y < screen.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
    for (int x = 0; x < screen.width(); ++x)
      if (line[x] != background) area |= QRect(x, y, 1, 1);
  }
  return area.isEmpty() ? screen.rect() : area;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: norva-grab-screen FILE.png [SECONDS]\n");
    return 2;
  }
  QGuiApplication app(argc, argv);
  if (argc > 2) QThread::msleep(static_cast<unsigned long>(std::atof(argv[2]) * 1000));
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) {
    std::fprintf(stderr, "norva-grab-screen: no screen\n");
    return 1;
  }
  const QImage shot = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
  if (!shot.copy(WindowsOn(shot)).save(argv[1], "PNG")) {
    std::fprintf(stderr, "norva-grab-screen: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
