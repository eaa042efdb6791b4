#pragma once
// The windows' one colour for a refusal or a note on what is not shown: a
// dark red text on the label's own background.

#include <QColor>
#include <QLabel>
#include <QPalette>

namespace morvane::ui {

inline void SetMessageColour(QLabel* label) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, QColor(0xb0, 0x1c, 0x1c));
  label->setPalette(palette);
}

}  // namespace morvane::ui
