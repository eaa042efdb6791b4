#include "ui/ChartRoom.h"

#include <QFontMetricsF>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLegend>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>

namespace morvane::ui {
namespace {

// Room around a figure or a title, beyond its own width.
constexpr qreal kFigureGap = 8;
constexpr qreal kTitleGap = 12;

// A tick's figure as the axis writes it (its printf format).
QString Figure(const QString& format, double value) {
  const QByteArray f = (format.isEmpty() ? QStringLiteral("%g") : format).toLatin1();
  return QString::asprintf(f.constData(), value);
}

struct TTicks {
  int Count = 0;
  qreal Widest = 0;  // the widest figure
};

TTicks Ticks(const QAbstractAxis& axis) {
  TTicks ticks;
  const QFontMetricsF metrics(axis.labelsFont());
  if (const auto* value = qobject_cast<const QValueAxis*>(&axis)) {
    ticks.Count = value->tickCount();
    for (int i = 0; i < ticks.Count; ++i) {
      const double at = value->min() + (value->max() - value->min()) * i / std::max(1, ticks.Count - 1);
      ticks.Widest = std::max(ticks.Widest, metrics.horizontalAdvance(Figure(value->labelFormat(), at)));
    }
  } else if (const auto* log = qobject_cast<const QLogValueAxis*>(&axis)) {
    if (log->min() > 0 && log->max() > log->min() && log->base() > 1) {
      const double first = std::ceil(std::log(log->min()) / std::log(log->base()) - 1e-9);
      const double last = std::floor(std::log(log->max()) / std::log(log->base()) + 1e-9);
      for (double p = first; p <= last; ++p) {
        ++ticks.Count;
        ticks.Widest =
            std::max(ticks.Widest, metrics.horizontalAdvance(Figure(log->labelFormat(), std::pow(log->base(), p))));
      }
    }
  }
  return ticks;
}

// The least plot area at which no tick figure and no axis title is cut.
QSizeF PlotNeeded(const QChart& chart) {
  QSizeF need(0, 0);
  for (QAbstractAxis* axis : chart.axes()) {
    if (!axis->isVisible()) continue;
    const TTicks ticks = Ticks(*axis);
    const qreal title = axis->isTitleVisible() && !axis->titleText().isEmpty()
                            ? QFontMetricsF(axis->titleFont()).horizontalAdvance(axis->titleText()) + kTitleGap
                            : 0;
    if (axis->orientation() == Qt::Horizontal) {
      const qreal figures = axis->labelsVisible() ? ticks.Count * (ticks.Widest + kFigureGap) : 0;
      need.setWidth(std::max({need.width(), figures, title}));
    } else {
      const qreal figures = axis->labelsVisible() ? ticks.Count * (QFontMetricsF(axis->labelsFont()).height() + 2) : 0;
      need.setHeight(std::max({need.height(), figures, title}));
    }
  }
  return need;
}

}  // namespace

QSize WholeChartSize(const QChartView& view) {
  const QChart* chart = view.chart();
  const QRectF plot = chart ? chart->plotArea() : QRectF();
  if (chart == nullptr || plot.isEmpty()) return view.size();
  const QSizeF plotNeed = PlotNeeded(*chart);
  // What surrounds the plot in the present layout: axes' figures and titles,
  // the chart's title, margins and the legend.
  const qreal aroundW = view.width() - plot.width();
  const qreal aroundH = view.height() - plot.height();
  qreal needW = aroundW + plotNeed.width();
  qreal needH = aroundH + plotNeed.height();
  QLegend* legend = chart->legend();
  if (legend != nullptr && legend->isVisible() && legend->isAttachedToChart()) {
    const QSizeF want = legend->effectiveSizeHint(Qt::PreferredSize);
    const QSizeF have = legend->geometry().size();
    if (legend->alignment() & (Qt::AlignLeft | Qt::AlignRight)) {
      needW += want.width() - have.width();
      needH = std::max(needH, want.height() + view.height() - have.height());
    } else {
      needH += want.height() - have.height();
      needW = std::max(needW, want.width() + view.width() - have.width());
    }
  }
  return {static_cast<int>(std::ceil(needW)), static_cast<int>(std::ceil(needH))};
}

void KeepChartWhole(QChartView& view, QSize least) {
  view.setMinimumSize(least);
  QChart* chart = view.chart();
  if (chart == nullptr) return;
  QObject::connect(chart, &QChart::plotAreaChanged, &view, [&view, least] {
    // A new minimum may lay the chart out again: that change is measured once more, not followed.
    static thread_local bool busy = false;
    if (busy) return;
    busy = true;
    view.setMinimumSize(least.expandedTo(WholeChartSize(view)));
    busy = false;
  });
}

}  // namespace morvane::ui
