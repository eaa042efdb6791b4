#pragma once
// Small helpers the windows share: the application title, the fonts and the
// decimal separator of the regional settings.

#include <QFont>
#include <QLocale>
#include <QString>

namespace morvane::ui {

// The application title, derived from the program file's name: the name
// without its folder, cut at the first full stop, first character unchanged
// and the rest in lower case.
//   "/usr/bin/morvane" -> "morvane",  "MORVANE.EXE" -> "Morvane"
QString ApplicationTitleFromFileName(const QString& programFile);

// The title of the running program (its message boxes carry it).
QString ApplicationTitle();

// IPA PGothic at `pixels` pixels, or the system's sans-serif face where it is
// not installed.
QFont UiFont(int pixels);

// The locale's decimal separator when it is one single-byte character, "."
// otherwise.
char DecimalSeparatorOf(const QLocale& locale);

}  // namespace morvane::ui
