#pragma once
// Output against a melt property, drawn on request on the Analysis tab: the
// flow index n (0.2 to 1.0) or the melt temperature T (the reference
// temperature +- 50 K), everything else as the design and melt stand.
//
//   output at dP      3.6 (Q(dP) - Q_L(dP)) rho at the design's entered dP
//   operating point   where the screw meets the dies (with dies)
//
// A Newtonian melt is drawn against n as the power-law melt whose
// consistency is its viscosity. Points without an answer are left out.

#include <QString>
#include <QtCharts/QChartView>
#include <functional>
#include <string>
#include <vector>

#include "study/StudyDesign.h"

class QLineSeries;
class QValueAxis;

namespace morvane::ui {

enum class TOutputAgainst { FlowIndex, MeltTemperature };

struct TOutputPoint {
  double X = 0;       // n, or T in degC
  double Output = 0;  // kg/hr
};

struct TOutputCurves {
  TOutputAgainst Against = TOutputAgainst::FlowIndex;
  std::vector<TOutputPoint> AtPressure;      // at the entered dP
  std::vector<TOutputPoint> OperatingPoint;  // barrel basis, with dies
  std::string Note;                          // why a curve is missing or empty
};

// `count` (at least 2) evenly spaced values of the property.
TOutputCurves OutputCurves(const study::TStudyDesign& design, TOutputAgainst against, int count = 41);

class TOutputChart : public QChartView {
  Q_OBJECT
 public:
  explicit TOutputChart(QWidget* parent = nullptr);

  // Numbers shown through `toShown` (kg/hr -> shown unit, degC -> shown unit).
  void Show(const TOutputCurves& curves, const QString& xTitle, const QString& yTitle,
            const std::function<double(double)>& xShown, const std::function<double(double)>& yShown);

  QLineSeries* AtPressure() const { return AtPressure_; }
  QLineSeries* OperatingPoint() const { return OperatingPoint_; }
  QValueAxis* XAxis() const { return XAxis_; }
  QValueAxis* YAxis() const { return YAxis_; }

  // A PNG of the chart; an empty text on success, else what went wrong.
  QString ExportPng(const QString& path);

 private:
  QLineSeries* AtPressure_ = nullptr;
  QLineSeries* OperatingPoint_ = nullptr;
  QValueAxis* XAxis_ = nullptr;
  QValueAxis* YAxis_ = nullptr;
};

}  // namespace morvane::ui
