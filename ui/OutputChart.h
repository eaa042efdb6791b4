#pragma once
// The chart of output against a melt property on the Analysis tab: the
// curves of study::OutputCurves, drawn in the user's units.

#include <QString>
#include <QtCharts/QChartView>
#include <functional>

#include "study/OutputCurves.h"

class QLineSeries;
class QValueAxis;

namespace morvane::ui {

using study::TOutputAgainst;
using study::TOutputCurves;
using study::TOutputPoint;

class TOutputChart : public QChartView {
  Q_OBJECT
 public:
  explicit TOutputChart(QWidget* parent = nullptr);

  // Numbers shown through `xShown` and `yShown` (degC and kg/hr -> shown
  // units). True when a backward output far below the forward one runs off
  // the plot (Cut()).
  bool Show(const TOutputCurves& curves, const QString& xTitle, const QString& yTitle,
            const std::function<double(double)>& xShown, const std::function<double(double)>& yShown);

  QLineSeries* AtPressure() const { return AtPressure_; }
  QLineSeries* OperatingPoint() const { return OperatingPoint_; }
  QValueAxis* XAxis() const { return XAxis_; }
  QValueAxis* YAxis() const { return YAxis_; }
  bool Cut() const { return Cut_; }

  // A PNG of the chart; an empty text on success, else what went wrong.
  QString ExportPng(const QString& path);

 private:
  QLineSeries* AtPressure_ = nullptr;
  QLineSeries* OperatingPoint_ = nullptr;
  QValueAxis* XAxis_ = nullptr;
  QValueAxis* YAxis_ = nullptr;
  bool Cut_ = false;
};

}  // namespace morvane::ui
