// norva-grab-screen FILE.png [SECONDS]: waits, then saves the whole X screen (an Xvfb one for the
// README's pictures) as a PNG.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: norva-grab-screen FILE.png [SECONDS]\n");
    return 2;
  }
  QGuiApplication app(argc, argv);
  if (argc > 2) QThread::msleep(static_cast<unsigned long>(std::atof(argv[2]) * 1000));
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen || !screen->grabWindow(0).save(argv[1], "PNG")) {
    std::fprintf(stderr, "norva-grab-screen: cannot grab the screen into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
