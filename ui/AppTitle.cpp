/*
 * Turns the program's path, a pixel size and a locale into values the windows use, keeping no
 * state between calls.
 */
#include "ui/AppTitle.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace morvane::ui {

QString ApplicationTitleFromFileName(const QString& programFile) {
  QString name = QFileInfo(programFile).fileName();
  const qsizetype dot = name.indexOf(QLatin1Char('.'));
  if (dot >= 0) name.truncate(dot);
  // A file name that begins with a full stop is cut to nothing and gives an empty title.
  if (name.isEmpty()) return name;
  return name.left(1) + name.mid(1).toLower();  // the first character stays as it is
}

QString ApplicationTitle() { return ApplicationTitleFromFileName(QCoreApplication::applicationFilePath()); }

QFont UiFont(int pixels) {
  QFont font;
  font.setFamilies({QStringLiteral("IPAPGothic"), QStringLiteral("sans-serif")});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixels);
  return font;
}

char DecimalSeparatorOf(const QLocale& locale) {
  const QString point = locale.decimalPoint();
  // A separator such as the Arabic U+066B fails this ASCII test and gives '.'.
  if (point.size() == 1 && point.at(0).unicode() > 0 && point.at(0).unicode() < 0x80) {
    return static_cast<char>(point.at(0).unicode());
  }
  return '.';
}

}  // namespace morvane::ui
