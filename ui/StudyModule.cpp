// morvane-studies.so: the study windows, loaded by the program on first use.
#include <QtGlobal>

#include "ui/StudyWindowsBuiltIn.h"

extern "C" Q_DECL_EXPORT const morvane::ui::TStudyWindowMakers* MorvaneStudyWindowMakers() {
  return &morvane::ui::BuiltInStudyWindowMakers();
}
