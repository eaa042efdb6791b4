/*
 * Builds the settings object in the caller's place, as QSettings cannot be copied.
 */
#include "ui/ProgramSettings.h"

namespace morvane::ui {

QSettings ProgramSettings() {
  return {QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Morvane"), QStringLiteral("morvane")};
}

}  // namespace morvane::ui
