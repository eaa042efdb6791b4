#pragma once
// The program's own settings file (recent designs, the study windows' unit
// system): an INI file in the user's configuration folder, so tests can
// point it elsewhere with QSettings::setPath.

#include <QSettings>

namespace morvane::ui {

QSettings ProgramSettings();

}  // namespace morvane::ui
