// norva-grab-screen FILE.png [SECONDS]: waits until the windows of an X screen (an Xvfb one, for
// the README's pictures) are drawn, then saves what they show as a PNG, cut to the windows on it.
// Drawn: the screen shows more than its bare background and stays the same over half a second.
// Gives up after SECONDS (60 by default) with an error, rather than save a screen not drawn yet.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <chrono>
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
  return area;
}

QImage Grab(QScreen* screen) { return screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: norva-grab-screen FILE.png [SECONDS]\n");
    return 2;
  }
  QGuiApplication app(argc, argv);
  const double limit = argc > 2 ? std::atof(argv[2]) : 60;
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) {
    std::fprintf(stderr, "norva-grab-screen: no screen\n");
    return 1;
  }
  const auto start = std::chrono::steady_clock::now();
  const auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  QImage previous;
  int steady = 0;  // grabs in a row equal to the one before, a window on the screen
  for (;;) {
    const QImage shot = Grab(screen);
    const QRect windows = WindowsOn(shot);
    steady = !windows.isEmpty() && shot == previous ? steady + 1 : 0;
    if (steady >= 2) {
      if (!shot.copy(windows).save(argv[1], "PNG")) {
        std::fprintf(stderr, "norva-grab-screen: cannot write %s\n", argv[1]);
        return 1;
      }
      return 0;
    }
    if (elapsed() > limit) {
      std::fprintf(stderr, "norva-grab-screen: no window drawn on the screen within %g s\n", limit);
      return 1;
    }
    previous = shot;
    QThread::msleep(250);
  }
}
