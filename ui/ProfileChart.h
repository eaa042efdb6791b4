#pragma once
// The screw profile's chart (Qt Charts): the pressure (left axis) and the
// melt temperature (right axis) against the position along the screw, the
// zone boundaries as dashed lines with the zones numbered above them, and
// the peak temperature marked and labelled; where the feed section's plug
// is modelled, the solids' pressure along it as a dashed curve of its own
// on the pressure axis. Figures are drawn in the user's
// unit system; the profile stays in the report's units.

#include <QString>
#include <QtCharts/QChartView>
#include <optional>
#include <string>
#include <vector>

#include "melt/Units.h"
#include "study/ScrewProfile.h"

class QAreaSeries;
class QGraphicsRectItem;
class QGraphicsSimpleTextItem;
class QLineSeries;
class QScatterSeries;
class QValueAxis;

namespace morvane::ui {

class TProfileChart : public QChartView {
  Q_OBJECT
 public:
  explicit TProfileChart(QWidget* parent = nullptr);

  // Draws `result` (nullptr: an empty chart, no stale curves); `pitch` in cm
  // places the zone boundaries.
  void Show(const study::TProfileResult* result, double pitch, char decimalSeparator, melt::TUnitSystem units);

  QLineSeries* Pressure() const { return Pressure_; }
  QLineSeries* Temperature() const { return Temperature_; }
  // The plug's pressure over the feed section; empty and hidden where the
  // feed is not modelled.
  QLineSeries* SolidsPressure() const { return SolidsPressure_; }
  QValueAxis* PositionAxis() const { return PositionAxis_; }
  QValueAxis* PressureAxis() const { return PressureAxis_; }
  QValueAxis* TemperatureAxis() const { return TemperatureAxis_; }
  // The zone boundaries drawn, in the shown length unit.
  const std::vector<double>& Boundaries() const { return Boundaries_; }
  // The peak temperature's label, empty without a profile.
  QString PeakLabel() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void PlaceLabels();

  QLineSeries* Pressure_ = nullptr;
  QLineSeries* Temperature_ = nullptr;
  QLineSeries* SolidsPressure_ = nullptr;  // the feed section's plug
  QScatterSeries* Peak_ = nullptr;
  QValueAxis* PositionAxis_ = nullptr;
  QValueAxis* PressureAxis_ = nullptr;
  QValueAxis* TemperatureAxis_ = nullptr;
  std::vector<QLineSeries*> BoundaryLines_;
  std::vector<double> Boundaries_;
  std::vector<double> ZoneMiddles_;
  std::vector<QGraphicsSimpleTextItem*> ZoneLabels_;
  QGraphicsRectItem* PeakBox_ = nullptr;
  QGraphicsSimpleTextItem* PeakText_ = nullptr;
  QPointF PeakAt_;
};

// The solid bed under the profile's chart: X/W (the bed's share of the
// channel's width) against the position along the screw as a filled band,
// 1 where the channel holds solids alone, the end of melting marked by a
// dashed line and named, or the solids that reach the discharge named.
// Shown only for a profile that melts.
class TBedChart : public QChartView {
  Q_OBJECT
 public:
  explicit TBedChart(QWidget* parent = nullptr);

  // Draws the bed of `result` (nullptr, or a profile fed with melt: empty);
  // `pitch` in cm gives the turn where melting ends.
  void Show(const study::TProfileResult* result, double pitch, char decimalSeparator, melt::TUnitSystem units);

  QLineSeries* Bed() const { return Bed_; }
  QValueAxis* PositionAxis() const { return PositionAxis_; }
  QValueAxis* FractionAxis() const { return FractionAxis_; }
  // Where the end of melting is marked, in the shown length unit; none when
  // solids reach the discharge or there is no bed.
  std::optional<double> EndMark() const { return EndMark_; }
  // "Melted at 105.2 cm (turn 11.69)" or "Solids reach the discharge: X/W = 0.518".
  QString Caption() const;

  // Keeps the plot's left and right ends under those of `above` (the
  // profile's chart), so that a position reads the same on both; its own
  // layout still gives the room above and below the plot.
  void AlignUnder(QChartView* above);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void Align();

  QChartView* Above_ = nullptr;
  bool Aligning_ = false;
  QLineSeries* Bed_ = nullptr;
  QLineSeries* Floor_ = nullptr;
  QAreaSeries* Area_ = nullptr;
  QLineSeries* End_ = nullptr;
  QValueAxis* PositionAxis_ = nullptr;
  QValueAxis* FractionAxis_ = nullptr;
  std::optional<double> EndMark_;
};

// The profile's rows as CSV (RFC 4180, CR LF, a header row), exactly as
// `morvane-cli profile --units UNITS --format csv` writes them
// (study::ProfileCsvHeader, study::ProfileCsvRow): in the report's units
//   position,turn,zone,depth,pressure,temperature,shear_rate,viscosity
// and, for a profile that melts, solid_fraction,melting_rate (no viscosity
// where the channel holds solids alone); in another system each figure in
// it, its column named with its unit ("position_mm").
std::string ProfileCsv(const screw::TScrewProfile& profile, melt::TUnitSystem units, bool rise = false);

}  // namespace morvane::ui
