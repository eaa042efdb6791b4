// The floor for the desktop program's start: the smallest Qt Widgets program
// that opens a window of the main window's size and runs the event loop.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Minimal"));
  window.resize(639, 419);
  window.show();
  return QApplication::exec();
}
