/*
 * Draws the screw and die lines with their operating points as a chart, and writes the same data
 * as CSV. Show stores data and units, has Rebuild replace the series if the set of lines or the
 * decimal separator changed, then fills in points, fits the axes and makes the label boxes that
 * PlaceLabels positions. The stored data keeps the report's units and is converted on its way to
 * screen or file. Lines_ runs parallel to the stored lines, and Labels_ to the markers at the
 * design's own speed.
 */
#include "ui/CharacteristicChart.h"

#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QLineF>
#include <QPainter>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "model/OutputRate.h"
#include "ui/ChartExport.h"
#include "ui/ChartRoom.h"
#include "ui/FieldText.h"
#include "ui/Utf8.h"

namespace morvane::ui {
namespace {

// The design's own speed in a strong blue; the other speeds in quieter colours.
const QColor kCurrentColour(0x1f, 0x4e, 0xb4);
const std::array<QColor, 6> kOtherColours = {QColor(0x8c, 0x8c, 0x8c), QColor(0x2e, 0x9e, 0x6e),
                                             QColor(0xd0, 0x8a, 0x1e), QColor(0x9b, 0x59, 0xb6),
                                             QColor(0x17, 0xa2, 0xb8), QColor(0xa0, 0x6a, 0x3c)};
const QColor kDieColour(0xb0, 0x1c, 0x1c);

QString Number(double value, int decimals, char separator) {
  QString text = QString::number(value, 'f', decimals);
  if (separator != '.') text.replace(QLatin1Char('.'), QLatin1Char(separator));
  return text;
}

// Pressures in labels to the decimals of the operating-point table.
constexpr int kPressureDecimals = 2;

// A whole speed shows no decimals, another shows one: 60 rpm, but 62.5 rpm, or 62,5 with a comma.
// The separator becomes part of the name, so a new one needs new names.
QString LineName(const TChartLine& line, char separator) {
  const QString speed = Number(line.Speed, line.Speed == std::round(line.Speed) ? 0 : 1, separator);
  switch (line.Kind) {
    case TChartLineKind::ScrewBarrel:
      return QStringLiteral("%1 rpm, barrel (corrected)").arg(speed);
    case TChartLineKind::ScrewMean:
      return QStringLiteral("%1 rpm, mean diameter").arg(speed);
    case TChartLineKind::Die:
      break;
  }
  return QStringLiteral("Die");
}

// Tells Show whether it may keep its series: kind, speed and current flag, in this order of lines,
// settle each name and pen. The number of points is left out, as replace takes a list of any
// length.
bool SameShape(const TChartData& a, const TChartData& b) {
  if (a.Lines.size() != b.Lines.size()) return false;
  for (std::size_t i = 0; i < a.Lines.size(); ++i) {
    if (a.Lines[i].Kind != b.Lines[i].Kind || a.Lines[i].Speed != b.Lines[i].Speed ||
        a.Lines[i].Current != b.Lines[i].Current) {
      return false;
    }
  }
  return true;
}

// A point as drawn: pressure and flow in `units`.
QPointF Drawn(double pressure, double flow, melt::TUnitSystem units) {
  return {melt::FromLegacy(melt::TQuantity::Pressure, units, pressure),
          melt::FromLegacy(melt::TQuantity::VolumetricFlow, units, flow)};
}

QList<QPointF> PointsOf(const TChartLine& line, melt::TUnitSystem units) {
  QList<QPointF> points;
  points.reserve(static_cast<qsizetype>(line.Points.size()));
  for (const TChartPoint& p : line.Points) points.append(Drawn(p.Pressure, p.Flow, units));
  return points;
}

// An axis from 0 to just past `top`: the least end that a round step
// (1, 2, 2.5 or 5 times a power of ten) reaches in 4 to 8 steps, so the axis
// ends within a step of the data instead of at the next round magnitude.
void SetNearRange(QValueAxis& axis, double top) {
  // The negated test catches NaN as well as zero and negative values, none of which the logarithm
  // below could use.
  if (!(top > 0) || !std::isfinite(top)) {
    axis.setRange(0, 1);
    return;
  }
  // For a top of 37 the magnitude is 10. Steps of 5 and of 10 both end at 40, and the tie goes to
  // the fewer steps: 0 to 40 in tens, with 5 ticks. For 62, steps of 10 end at 70 and beat steps
  // of 20, which end at 80.
  const double magnitude = std::pow(10.0, std::floor(std::log10(top)));
  double bestEnd = 0;
  int bestSteps = 0;
  for (const double scale : {0.01, 0.1, 1.0}) {
    for (const double m : {1.0, 2.0, 2.5, 5.0}) {
      const double step = m * scale * magnitude;
      // A data end on a step within rounding is that step's end.
      const auto steps = static_cast<int>(std::ceil(top / step * (1 - 1e-12)));
      // Some candidate passes for every top: it lies between 1 and 10 magnitudes, and steps of
      // 0.2, 0.25, 0.5, 1 and 2 magnitudes together cover that span.
      if (steps < 4 || steps > 8) continue;
      const double end = steps * step;
      if (bestSteps == 0 || end < bestEnd || (end == bestEnd && steps < bestSteps)) {
        bestEnd = end;
        bestSteps = steps;
      }
    }
  }
  axis.setRange(0, bestEnd);
  axis.setTickCount(bestSteps + 1);
}

// Whether a line segment crosses or lies in a rectangle.
bool Crosses(const QLineF& segment, const QRectF& rect) {
  // A segment wholly inside meets no edge, so its ends are tested first; the edges then find one
  // that passes through with both ends outside.
  if (rect.contains(segment.p1()) || rect.contains(segment.p2())) return true;
  const QPointF corners[] = {rect.topLeft(), rect.topRight(), rect.bottomRight(), rect.bottomLeft()};
  for (int i = 0; i < 4; ++i) {
    if (segment.intersects(QLineF(corners[i], corners[(i + 1) % 4]), nullptr) == QLineF::BoundedIntersection)
      return true;
  }
  return false;
}

// Where a label of `size` goes beside its point `at`: of the places around
// it, near first (the barrel's above, the mean's below: the two points lie
// close together), the one that crosses the fewest lines, no other label,
// and stays in the plot; farther places only when they cross fewer lines.
QPointF BestLabelPlace(QPointF at, QSizeF size, bool mean, const QRectF& plot, const std::vector<QLineF>& segments,
                       const std::vector<QRectF>& placed) {
  const double w = size.width();
  const double h = size.height();
  QPointF best = at + (mean ? QPointF(14, 8) : QPointF(14, -h - 8));
  double bestScore = std::numeric_limits<double>::infinity();
  // Offsets to the left also take off the label's width, and upward ones its height, so the gap is
  // counted from the label's nearer edge.
  for (const double dx : {14.0, 50.0, 90.0, 140.0, -w - 14, -w - 50}) {
    for (const double dy : {8.0, 40.0, 80.0, -h - 8, -h - 40, -h - 80, -h - 130}) {
      const QRectF rect(at + QPointF(dx, dy), size);
      // Overlapping a label costs 1000, leaving the plot 100, each crossed segment 1 and the
      // unusual side 0.5, so distance mainly decides between places otherwise equal. At 14 right
      // and 8 down the distance adds 22 / 400 = 0.055; a barrel label there also pays the 0.5, as
      // y grows downward.
      double score = (std::abs(dx) + std::abs(dy)) / 400;  // near is better
      if ((dy > 0) != mean) score += 0.5;                  // the usual side
      for (const QLineF& segment : segments) score += Crosses(segment, rect) ? 1 : 0;
      for (const QRectF& other : placed) score += rect.intersects(other) ? 1000 : 0;
      if (!plot.contains(rect)) score += 100;
      if (score < bestScore) {
        bestScore = score;
        best = rect.topLeft();
      }
    }
  }
  return best;
}

const QString kChartTitle = QStringLiteral("Screw and die characteristics");

}  // namespace

// Changes the title alone. Show does not touch it, so the mark stays until this is called with
// false.
void TCharacteristicChart::SetStale(bool stale) {
  chart()->setTitle(stale ? kChartTitle + QStringLiteral(" (stale)") : kChartTitle);
}

// Sets up what outlives a rebuild: chart, legend and axes. The series come with the first Show,
// which knows by the null BarrelPoints_ that it must build them.
TCharacteristicChart::TCharacteristicChart(QWidget* parent) : QChartView(parent) {
  setObjectName(QStringLiteral("CharacteristicChart"));
  setRenderHint(QPainter::Antialiasing);
  auto* chart = new QChart;
  chart->setTitle(kChartTitle);
  chart->legend()->setAlignment(Qt::AlignRight);
  // Legend entries drawn like their lines: solid, dashed, markers.
  chart->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);
  chart->setAnimationOptions(QChart::NoAnimation);
  setChart(chart);  // the view owns the chart
  KeepChartWhole(*this, QSize(480, 360));

  PressureAxis_ = new QValueAxis;
  PressureAxis_->setLabelFormat(QStringLiteral("%g"));
  FlowAxis_ = new QValueAxis;
  FlowAxis_->setLabelFormat(QStringLiteral("%g"));
  PressureAxis_->setTitleText(QStringLiteral("ΔP (%1)").arg(UnitSymbolText(melt::TQuantity::Pressure, Units_)));
  FlowAxis_->setTitleText(QStringLiteral("Q (%1)").arg(UnitSymbolText(melt::TQuantity::VolumetricFlow, Units_)));
  chart->addAxis(PressureAxis_, Qt::AlignBottom);
  chart->addAxis(FlowAxis_, Qt::AlignLeft);
  // The plot area can change without a resize, as when axis numbers grow wider, and labels placed
  // by the old area would miss their points.
  connect(chart, &QChart::plotAreaChanged, this, [this] { PlaceLabels(); });
}

void TCharacteristicChart::Rebuild(const TChartData& shown) {
  QChart* c = chart();
  for (QLineSeries* series : Lines_) {
    // removeSeries hands ownership back to the caller, so the series has to be deleted here.
    c->removeSeries(series);
    delete series;
  }
  Lines_.clear();
  for (QScatterSeries* series : {BarrelPoints_, MeanPoints_}) {
    if (!series) continue;
    c->removeSeries(series);
    delete series;
  }

  std::size_t other = 0;
  double lastSpeed = -1;
  for (const TChartLine& line : shown.Lines) {
    auto* series = new QLineSeries;
    series->setName(LineName(line, Separator_));
    QPen pen;
    if (line.Kind == TChartLineKind::Die) {
      pen = QPen(kDieColour, 2.5);
    } else {
      // Neighbouring lines of one speed share a colour, which pairs a speed's barrel and mean
      // lines. With two lines each at 40, 60 and 80 rpm, 60 being the design's own, the counter
      // becomes 1 at 40 and 2 at 80, giving the first and second colours. Lines of one speed must
      // therefore stand together.
      if (!line.Current && line.Speed != lastSpeed) ++other;
      lastSpeed = line.Speed;
      const QColor colour = line.Current ? kCurrentColour : kOtherColours[(other - 1) % kOtherColours.size()];
      pen = QPen(colour, line.Current ? 3.0 : 1.5);
      // Dashes scale with the pen: the design's own mean line is drawn a
      // little thinner, so that its short piece in the legend shows a gap.
      if (line.Kind == TChartLineKind::ScrewMean) {
        pen.setStyle(Qt::DashLine);
        if (line.Current) pen.setWidthF(2.0);
      }
    }
    series->setPen(pen);
    // The series must join the chart first, since an axis can only be attached within the same
    // chart.
    c->addSeries(series);
    series->attachAxis(PressureAxis_);
    series->attachAxis(FlowAxis_);
    Lines_.push_back(series);
  }

  BarrelPoints_ = new QScatterSeries;
  BarrelPoints_->setName(QStringLiteral("Operating point, barrel"));
  BarrelPoints_->setMarkerShape(QScatterSeries::MarkerShapeCircle);
  BarrelPoints_->setMarkerSize(9);
  BarrelPoints_->setColor(Qt::black);
  MeanPoints_ = new QScatterSeries;
  MeanPoints_->setName(QStringLiteral("Operating point, mean"));
  MeanPoints_->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
  MeanPoints_->setMarkerSize(8);
  MeanPoints_->setColor(Qt::white);
  MeanPoints_->setBorderColor(Qt::black);
  for (QScatterSeries* series : {BarrelPoints_, MeanPoints_}) {
    c->addSeries(series);
    series->attachAxis(PressureAxis_);
    series->attachAxis(FlowAxis_);
  }
}

void TCharacteristicChart::Show(const TChartData& shown, char decimalSeparator, melt::TUnitSystem units) {
  // Must be worked out before the members below are overwritten, as it compares new with old. A
  // change of units alone needs no rebuild: series names hold no units, and the points, axis
  // titles and labels are redone anyway.
  const bool rebuild = !BarrelPoints_ || !SameShape(shown, Data_) || decimalSeparator != Separator_;
  Separator_ = decimalSeparator;
  Units_ = units;
  PressureAxis_->setTitleText(QStringLiteral("ΔP (%1)").arg(UnitSymbolText(melt::TQuantity::Pressure, units)));
  FlowAxis_->setTitleText(QStringLiteral("Q (%1)").arg(UnitSymbolText(melt::TQuantity::VolumetricFlow, units)));
  Data_ = shown;
  if (rebuild) Rebuild(Data_);

  QList<QPointF> barrel;
  QList<QPointF> mean;
  if (Data_.Note.empty()) {
    // One index serves both lists: either Rebuild has just made one series per line, or SameShape
    // found the counts equal.
    for (std::size_t i = 0; i < Data_.Lines.size(); ++i) Lines_[i]->replace(PointsOf(Data_.Lines[i], Units_));
    for (const TChartMarker& marker : Data_.Markers) {
      (marker.Mean ? mean : barrel).append(Drawn(marker.Point.Pressure, marker.Point.Flow, Units_));
    }
    const QPointF top = Drawn(Data_.MaxPressure, Data_.MaxFlow, Units_);
    SetNearRange(*PressureAxis_, top.x());
    SetNearRange(*FlowAxis_, top.y());
  } else {
    for (QLineSeries* series : Lines_) series->clear();
  }
  BarrelPoints_->replace(barrel);
  MeanPoints_->replace(mean);
  BarrelPoints_->setVisible(!barrel.isEmpty());
  MeanPoints_->setVisible(!mean.isEmpty());

  // Labels for the points at the design's own speed, on a light box so that
  // the lines under them do not blur the text.
  for (QGraphicsSimpleTextItem* label : Labels_) delete label->parentItem();
  // Deleting each box also deleted the text that is its child, so these pointers are already dead.
  Labels_.clear();
  if (Data_.Note.empty()) {
    for (const TChartMarker& marker : Data_.Markers) {
      if (!marker.Current) continue;
      auto* box = new QGraphicsRectItem(chart());
      box->setBrush(QColor(255, 255, 255, 225));
      box->setPen(QPen(QColor(0x60, 0x60, 0x60), 0.8));
      box->setZValue(20);
      auto* label = new QGraphicsSimpleTextItem(box);
      label->setText(
          QStringLiteral("%1: %2 %3, %4 %5")
              .arg(marker.Mean ? QStringLiteral("mean") : QStringLiteral("barrel"),
                   Number(melt::FromLegacy(melt::TQuantity::Pressure, Units_, marker.Point.Pressure), kPressureDecimals,
                          Separator_),
                   UnitSymbolText(melt::TQuantity::Pressure, Units_),
                   Number(melt::FromLegacy(melt::TQuantity::MassFlow, Units_, marker.Point.Output), 2, Separator_),
                   UnitSymbolText(melt::TQuantity::MassFlow, Units_)));
      // The box is 8 wider and 4 higher than the text, leaving 4 at either side and 2 above and
      // below.
      label->setPos(4, 2);
      box->setRect(QRectF(QPointF(0, 0), label->boundingRect().size() + QSizeF(8, 4)));
      Labels_.push_back(label);
    }
  }
  PlaceLabels();
}

QStringList TCharacteristicChart::PointLabels() const {
  QStringList texts;
  for (const QGraphicsSimpleTextItem* label : Labels_) texts << label->text();
  return texts;
}

// Each label avoids the lines and the labels placed before it. Before the first Show there are no
// lines or markers, and the loops do nothing.
void TCharacteristicChart::PlaceLabels() {
  // The lines as drawn, in the chart's coordinates, for the labels to avoid.
  std::vector<QLineF> segments;
  for (QLineSeries* series : Lines_) {
    if (!series->isVisible()) continue;
    const QList<QPointF> points = series->points();
    for (qsizetype i = 1; i < points.size(); ++i)
      segments.emplace_back(chart()->mapToPosition(points[i - 1], series), chart()->mapToPosition(points[i], series));
  }
  const QRectF plot = chart()->plotArea();
  std::vector<QRectF> placed;
  std::size_t next = 0;
  for (const TChartMarker& marker : Data_.Markers) {
    // Labels_ has one entry per current marker in the same order, so next advances only for those.
    // The bound matters when data with a Note still has markers, because Show then makes no
    // labels.
    if (!marker.Current || next >= Labels_.size()) continue;
    QGraphicsItem* box = Labels_[next++]->parentItem();
    const QPointF at = chart()->mapToPosition(Drawn(marker.Point.Pressure, marker.Point.Flow, Units_),
                                              marker.Mean ? MeanPoints_ : BarrelPoints_);
    box->setPos(BestLabelPlace(at, box->boundingRect().size(), marker.Mean, plot, segments, placed));
    placed.push_back(QRectF(box->pos(), box->boundingRect().size()));
  }
}

void TCharacteristicChart::resizeEvent(QResizeEvent* event) {
  // The base class must resize the chart first, or the labels would be placed by the old plot
  // area.
  QChartView::resizeEvent(event);
  PlaceLabels();
}

QString TCharacteristicChart::ExportCsv(const QString& path) const {
  const std::string text = ChartCsv(Data_, Units_);
  return WriteWhole(path, QByteArray(text.data(), static_cast<qsizetype>(text.size())), QStringLiteral("The CSV file"));
}

std::string ChartCsv(const TChartData& data, melt::TUnitSystem units) {
  using melt::TQuantity;
  // Every column names its unit, in the report's units too, as the file
  // always has: series,basis,speed_rpm,pressure_kgf_cm2,flow_cm3_s,output_kg_hr.
  const auto column = [units](std::string_view name, TQuantity quantity) {
    return std::string(name) + "_" + std::string(melt::UnitToken(quantity, units));
  };
  std::string text = "series,basis,speed_rpm," + column("pressure", TQuantity::Pressure) + "," +
                     column("flow", TQuantity::VolumetricFlow) + "," + column("output", TQuantity::MassFlow) + "\r\n";
  const auto figures = [&](double pressure, double flow, double output) {
    text.append(ShortestText(melt::FromLegacy(TQuantity::Pressure, units, pressure))).append(",");
    text.append(ShortestText(melt::FromLegacy(TQuantity::VolumetricFlow, units, flow))).append(",");
    text.append(ShortestText(melt::FromLegacy(TQuantity::MassFlow, units, output))).append("\r\n");
  };
  const auto row = [&](std::string_view series, std::string_view basis, const std::string& speed, double pressure,
                       double flow) {
    text.append(series).append(",").append(basis).append(",").append(speed).append(",");
    // The output is worked out from flow and density in the report's units, before figures
    // converts it. Marker rows bring their own output instead.
    figures(pressure, flow, OutputRate(flow, data.Density));
  };
  for (const TChartLine& line : data.Lines) {
    // The die has neither basis nor speed. Those cells stay empty but keep their commas, so its
    // rows begin with die,,, and still have six columns.
    const bool die = line.Kind == TChartLineKind::Die;
    const std::string_view basis = die ? "" : line.Kind == TChartLineKind::ScrewMean ? "mean" : "barrel";
    for (const TChartPoint& p : line.Points) {
      row(die ? "die" : "screw", basis, die ? std::string() : ShortestText(line.Speed), p.Pressure, p.Flow);
    }
  }
  for (const TChartMarker& m : data.Markers) {
    text.append("operating point,").append(m.Mean ? "mean" : "barrel").append(",").append(ShortestText(m.Speed));
    text.append(",");
    figures(m.Point.Pressure, m.Point.Flow, m.Point.Output);
  }
  return text;
}

}  // namespace morvane::ui
