#pragma once
// The characteristic chart itself (Qt Charts): screw lines at several speeds
// (the design's own speed drawn strong, the mean-diameter basis dashed), the
// die line, the operating points marked, those at the design's speed
// labelled with pressure and output; axes with units and a legend.
// Show() reuses the series when only the numbers changed, so a redraw after
// an edit costs one replace per line.

#include <QList>
#include <QString>
#include <QtCharts/QChartView>
#include <string>
#include <vector>

#include "melt/Units.h"
#include "ui/CharacteristicData.h"

class QGraphicsSimpleTextItem;
class QLineSeries;
class QScatterSeries;
class QValueAxis;

namespace morvane::ui {

class TCharacteristicChart : public QChartView {
  Q_OBJECT
 public:
  explicit TCharacteristicChart(QWidget* parent = nullptr);

  // Draws `shown`; numbers in labels use `decimalSeparator`, pressures,
  // flows and outputs are drawn in `units` (the data stays in the report's
  // units). Data with a Note draws nothing (no stale lines).
  void Show(const TChartData& shown, char decimalSeparator, melt::TUnitSystem units = melt::TUnitSystem::Legacy);
  // Marks the title when the chart shows entries older than the panels'.
  void SetStale(bool stale);
  const TChartData& Data() const { return Data_; }

  // The line series in the order of Data().Lines, and the two marker series.
  const std::vector<QLineSeries*>& Lines() const { return Lines_; }
  QScatterSeries* BarrelPoints() const { return BarrelPoints_; }
  QScatterSeries* MeanPoints() const { return MeanPoints_; }
  QStringList PointLabels() const;
  QValueAxis* PressureAxis() const { return PressureAxis_; }
  QValueAxis* FlowAxis() const { return FlowAxis_; }

  // The plotted points as CSV (ChartCsv, in the units it draws) into `path` whole; an empty text on
  // success, else what went wrong. PNG, SVG and PDF: WriteChart (ui/ChartExport.h).
  QString ExportCsv(const QString& path) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Rebuild(const TChartData& shown);
  void PlaceLabels();

  TChartData Data_;
  char Separator_ = '.';
  melt::TUnitSystem Units_ = melt::TUnitSystem::Legacy;
  std::vector<QLineSeries*> Lines_;
  QScatterSeries* BarrelPoints_ = nullptr;
  QScatterSeries* MeanPoints_ = nullptr;
  QValueAxis* PressureAxis_ = nullptr;
  QValueAxis* FlowAxis_ = nullptr;
  std::vector<QGraphicsSimpleTextItem*> Labels_;
};

// The plotted points as CSV (RFC 4180, CR LF, numbers in shortest
// round-trip form): one row per point of every line, then the operating
// points. The figures are in `units`, the unit ending each column's name in
// a system other than the report's (melt::ColumnName, as a sweep's and a
// profile's CSV name theirs); the speed is in rpm in every system.
//   series,basis,speed,pressure,flow,output                 (legacy)
//   series,basis,speed,pressure_bar,flow_cm3_s,output_kg_h  (si)
std::string ChartCsv(const TChartData& data, melt::TUnitSystem units = melt::TUnitSystem::Legacy);

}  // namespace morvane::ui
