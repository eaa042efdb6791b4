#pragma once
// The makers of the study windows compiled into the current binary: what the
// module exports, and what the window tests use directly.

#include "ui/StudyWindows.h"

namespace morvane::ui {

const TStudyWindowMakers& BuiltInStudyWindowMakers();

}  // namespace morvane::ui
