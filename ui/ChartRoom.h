#pragma once
// Qt Charts cuts what does not fit: a tick figure wider than the room between
// its ticks becomes "2...", an axis title longer than its axis and a legend
// entry wider than the legend are elided. KeepChartWhole makes the view's
// minimum size the least at which nothing is cut, measured from the chart as
// it stands (its fonts, figures, titles and legend entries), and follows every
// change of its layout.
//
//   KeepChartWhole(*view, QSize(480, 360));   // never below 480 x 360 either

#include <QSize>

class QChartView;

namespace morvane::ui {

void KeepChartWhole(QChartView& view, QSize least);

// The least view size at which nothing of the chart is cut, from its layout
// now; the view's own size while it has not been laid out.
QSize WholeChartSize(const QChartView& view);

}  // namespace morvane::ui
