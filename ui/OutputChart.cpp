#include "ui/OutputChart.h"

#include <QPainter>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>
#include <functional>

#include "ui/ChartExport.h"
#include "ui/ChartRoom.h"

namespace morvane::ui {
namespace {

// How far below 0 the output axis reaches, as a share of the largest output.
constexpr double kBackwardShown = 0.25;

}  // namespace

TOutputChart::TOutputChart(QWidget* parent) : QChartView(parent) {
  setObjectName(QStringLiteral("OutputChart"));
  setRenderHint(QPainter::Antialiasing);
  auto* chart = new QChart;
  chart->setAnimationOptions(QChart::NoAnimation);
  chart->legend()->setAlignment(Qt::AlignBottom);
  setChart(chart);
  KeepChartWhole(*this, QSize(360, 300));
  XAxis_ = new QValueAxis;
  XAxis_->setLabelFormat(QStringLiteral("%g"));
  YAxis_ = new QValueAxis;
  YAxis_->setLabelFormat(QStringLiteral("%g"));
  chart->addAxis(XAxis_, Qt::AlignBottom);
  chart->addAxis(YAxis_, Qt::AlignLeft);
  AtPressure_ = new QLineSeries;
  AtPressure_->setName(QStringLiteral("Output at the entered ΔP"));
  AtPressure_->setPen(QPen(QColor(0x1f, 0x4e, 0xb4), 2.5));
  OperatingPoint_ = new QLineSeries;
  OperatingPoint_->setName(QStringLiteral("Output at the operating point (barrel)"));
  OperatingPoint_->setPen(QPen(QColor(0xb0, 0x1c, 0x1c), 2.0, Qt::DashLine));
  for (QLineSeries* series : {AtPressure_, OperatingPoint_}) {
    chart->addSeries(series);
    series->attachAxis(XAxis_);
    series->attachAxis(YAxis_);
  }
}

bool TOutputChart::Show(const TOutputCurves& curves, const QString& xTitle, const QString& yTitle,
                        const std::function<double(double)>& xShown, const std::function<double(double)>& yShown) {
  chart()->setTitle(curves.Against == TOutputAgainst::FlowIndex
                        ? QStringLiteral("Output against the flow index")
                        : QStringLiteral("Output against the melt temperature"));
  XAxis_->setTitleText(xTitle);
  YAxis_->setTitleText(yTitle);
  double xLow = 0;
  double xHigh = 0;
  double yLow = 0;
  double yHigh = 0;
  bool any = false;
  const auto points = [&](const std::vector<TOutputPoint>& from) {
    QList<QPointF> list;
    for (const TOutputPoint& p : from) {
      const QPointF shown(xShown(p.X), yShown(p.Output));
      if (!std::isfinite(shown.x()) || !std::isfinite(shown.y())) continue;
      xLow = any ? std::min(xLow, shown.x()) : shown.x();
      xHigh = any ? std::max(xHigh, shown.x()) : shown.x();
      yLow = std::min(yLow, shown.y());  // 0 or below: a backward output shows as such
      yHigh = any ? std::max(yHigh, shown.y()) : shown.y();
      any = true;
      list.append(shown);
    }
    return list;
  };
  AtPressure_->replace(points(curves.AtPressure));
  OperatingPoint_->replace(points(curves.OperatingPoint));
  OperatingPoint_->setVisible(!curves.OperatingPoint.empty());
  Cut_ = false;
  if (any) {
    // A backward output (the entered pressure beyond closed discharge at
    // some n or T) can be many orders larger than the forward one: the axis
    // then reaches a quarter of the largest output below 0, and the rest of
    // the curve runs off the plot instead of flattening the useful part.
    if (yHigh > 0 && yLow < -kBackwardShown * yHigh) {
      yLow = -kBackwardShown * yHigh;
      Cut_ = true;
    }
    XAxis_->setRange(xLow, xHigh > xLow ? xHigh : xLow + 1);
    YAxis_->setRange(yLow * 1.08, yHigh > 0 ? yHigh * 1.08 : 1);
    YAxis_->applyNiceNumbers();
  }
  return Cut_;
}

QString TOutputChart::ExportPng(const QString& path) { return WriteChartPng(*this, viewport()->size(), path); }

}  // namespace morvane::ui
