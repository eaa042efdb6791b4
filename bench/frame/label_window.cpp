// The text floor for the desktop program's start: the minimal window with
// one label in the main window's face. Any window that shows text pays for
// loading a face and laying out a line; the minimal window shows none.
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Label"));
  window.resize(639, 419);
  QFont font;
  font.setFamilies({QStringLiteral("IPAPGothic"), QStringLiteral("sans-serif")});
  font.setPixelSize(12);
  window.setFont(font);
  auto* label = new QLabel(QStringLiteral("Barrel Diameter (cm)"), &window);
  label->move(22, 40);
  label->adjustSize();
  window.show();
  return QApplication::exec();
}
