#include "ui/OutputChart.h"

#include <QPainter>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>

#include "melt/Analysis.h"
#include "model/OutputRate.h"
#include "study/MeltOperatingPoint.h"
#include "ui/CharacteristicChart.h"

namespace morvane::ui {
namespace {

constexpr double kLowestFlowIndex = 0.2;
constexpr double kHighestFlowIndex = 1.0;
constexpr double kTemperatureSpan = 50;  // K either side of the reference

}  // namespace

TOutputCurves OutputCurves(const study::TStudyDesign& design, TOutputAgainst against, int count) {
  count = std::max(count, 2);
  TOutputCurves curves;
  curves.Against = against;
  study::TStudyDesign varied = design;
  melt::TMelt& melt = varied.Melt.Melt;
  double from = 0;
  double to = 0;
  if (against == TOutputAgainst::FlowIndex) {
    if (melt.Model == melt::TMeltModel::Newtonian) {
      // The power-law melt whose consistency is the Newtonian viscosity.
      melt.Model = melt::TMeltModel::PowerLaw;
      melt.Consistency = design.Inputs[TInput::Viscosity];
    }
    from = kLowestFlowIndex;
    to = kHighestFlowIndex;
  } else {
    from = melt.ReferenceTemperature - kTemperatureSpan;
    to = melt.ReferenceTemperature + kTemperatureSpan;
  }
  const double density = design.Inputs[TInput::Density];
  const double pressure = design.Inputs[TInput::PressureDifference];
  std::string firstError;
  std::string firstPointError;
  for (int i = 0; i < count; ++i) {
    const double x = i + 1 == count ? to : from + (to - from) * i / (count - 1);
    if (against == TOutputAgainst::FlowIndex) {
      melt.FlowIndex = x;
    } else {
      melt.Temperature = x;
    }
    try {
      const melt::TMeltScrew screw(varied.Inputs, varied.Melt);
      curves.AtPressure.push_back({x, OutputRate(screw.Flow(pressure), density)});
    } catch (const std::exception& error) {
      if (firstError.empty()) firstError = error.what();
      continue;
    }
    if (design.Dies.empty()) continue;
    try {
      curves.OperatingPoint.push_back({x, study::MeltOperatingPoint(varied).Barrel.Output});
    } catch (const std::exception& error) {
      if (firstPointError.empty()) firstPointError = error.what();
    }
  }
  if (!firstError.empty()) {
    curves.Note = firstError;
  } else if (!firstPointError.empty()) {
    curves.Note = firstPointError;
  } else if (against == TOutputAgainst::MeltTemperature && melt.TemperatureSensitivity == 0) {
    curves.Note = "The temperature sensitivity b is 0: the output does not change with the melt temperature.";
  }
  return curves;
}

TOutputChart::TOutputChart(QWidget* parent) : QChartView(parent) {
  setObjectName(QStringLiteral("OutputChart"));
  setRenderHint(QPainter::Antialiasing);
  setMinimumSize(360, 300);
  auto* chart = new QChart;
  chart->setAnimationOptions(QChart::NoAnimation);
  chart->legend()->setAlignment(Qt::AlignBottom);
  setChart(chart);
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

void TOutputChart::Show(const TOutputCurves& curves, const QString& xTitle, const QString& yTitle,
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
  if (any) {
    XAxis_->setRange(xLow, xHigh > xLow ? xHigh : xLow + 1);
    YAxis_->setRange(yLow * 1.08, yHigh > 0 ? yHigh * 1.08 : 1);
    YAxis_->applyNiceNumbers();
  }
}

QString TOutputChart::ExportPng(const QString& path) { return WriteChartPng(*this, viewport()->size(), path); }

}  // namespace morvane::ui
