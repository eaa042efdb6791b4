#pragma once
// What Qt Charts would cut of a chart at the view's present size: a legend
// given less room than it asks for, a tick figure wider than the room between
// its ticks, an axis title longer than its axis. Empty when nothing is cut.
#include <QFontMetricsF>
#include <QStringList>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLegend>
#include <QtCharts/QValueAxis>
#include <algorithm>

namespace morvane::ui::test {

inline QString WhatIsCut(const QChartView& view) {
  const QChart* chart = view.chart();
  QStringList cut;
  QLegend* legend = chart->legend();
  if (legend->isVisible()) {
    const QSizeF want = legend->effectiveSizeHint(Qt::PreferredSize);
    const QSizeF have = legend->geometry().size();
    if (want.width() > have.width() + 0.5 || want.height() > have.height() + 0.5)
      cut << QStringLiteral("the legend (%1 x %2 of %3 x %4)")
                 .arg(have.width())
                 .arg(have.height())
                 .arg(want.width())
                 .arg(want.height());
  }
  const QRectF plot = chart->plotArea();
  for (QAbstractAxis* axis : chart->axes()) {
    if (!axis->isVisible()) continue;
    const bool across = axis->orientation() == Qt::Horizontal;
    const qreal length = across ? plot.width() : plot.height();
    const qreal title = QFontMetricsF(axis->titleFont()).horizontalAdvance(axis->titleText());
    if (title > length)
      cut << QStringLiteral("the title \"%1\" (%2 of %3 px)").arg(axis->titleText()).arg(length).arg(title);
    const auto* value = qobject_cast<const QValueAxis*>(axis);
    if (!across || value == nullptr || value->tickCount() < 2) continue;
    const qreal room = length / (value->tickCount() - 1);
    const QFontMetricsF figures(axis->labelsFont());
    for (int i = 0; i < value->tickCount(); ++i) {
      const double at = value->min() + (value->max() - value->min()) * i / (value->tickCount() - 1);
      const QString figure = QString::asprintf(value->labelFormat().toLatin1().constData(), at);
      if (figures.horizontalAdvance(figure) > room)
        cut << QStringLiteral("the figure %1 (%2 px between ticks)").arg(figure).arg(room);
    }
  }
  return cut.join(QStringLiteral(", "));
}

}  // namespace morvane::ui::test
