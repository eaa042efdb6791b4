/*
 * Paints a raised one-pixel edge around the widget and, when asked, a sunken one directly inside
 * it.
 */
#include "ui/BevelPanel.h"

#include <qdrawutil.h>
#include <QPainter>

namespace morvane::ui {

TBevelPanel::TBevelPanel(bool innerLowered, QWidget* parent) : QFrame(parent), InnerLowered_(innerLowered) {
  setFrameStyle(QFrame::NoFrame);
  // One pixel of margin per painted edge keeps the panel's contents off the bevels.
  setContentsMargins(innerLowered ? 2 : 1, innerLowered ? 2 : 1, innerLowered ? 2 : 1, innerLowered ? 2 : 1);
}

void TBevelPanel::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter p(this);
  qDrawShadeRect(&p, rect(), palette(), false, 1);
  if (InnerLowered_) qDrawShadeRect(&p, rect().adjusted(1, 1, -1, -1), palette(), true, 1);
}

}  // namespace morvane::ui
