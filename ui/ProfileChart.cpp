/*
 * Draws a screw profile as two stacked charts and writes its rows as CSV. TProfileChart plots
 * pressure and temperature on separate axes and TBedChart plots the solid bed below them; both
 * convert the report's figures to the shown units as they draw. Each Show starts by dropping marks
 * of the previous result, then sets series, axis ranges and labels, in that order where one is
 * derived from another. Items that Qt Charts does not lay out itself, the zone numbers and the
 * peak's box, are placed again after a layout change. Once AlignUnder has been called, the bed
 * chart follows the other chart's plot area by changing its own side margins.
 */
#include "ui/ProfileChart.h"

#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QPainter>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>

#include "study/ProfileFigureRows.h"
#include "ui/ChartExport.h"
#include "ui/ChartRoom.h"
#include "ui/FieldText.h"
#include "ui/Utf8.h"

namespace morvane::ui {
namespace {

using melt::TQuantity;

// The pressure and temperature colours are used for the curve and for its axis line and figures,
// which is how a reader tells which of the two vertical axes a curve belongs to. Change them
// together, not at one of the uses.
const QColor kPressureColour(0x1f, 0x4e, 0xb4);
const QColor kTemperatureColour(0xc0, 0x39, 0x2b);
const QColor kBoundaryColour(0x90, 0x90, 0x90);
const QColor kBedColour(0xd9, 0xa4, 0x41);
const QColor kSolidsPressureColour(0x0b, 0x8a, 0x8a);

// Fixed decimals, with the user's decimal separator put in afterwards: QString::number writes a
// point whatever the locale and groups no thousands, so the replacement can touch nothing but the
// decimal point.
QString Number(double value, int decimals, char separator) {
  QString text = QString::number(value, 'f', decimals);
  if (separator != '.') text.replace(QLatin1Char('.'), QLatin1Char(separator));
  return text;
}

// A range with some room around the values, never empty.
std::pair<double, double> Padded(double low, double high) {
  // Equal values would give an axis of no height. With 200 and 200 the room is 5% of 200, so the
  // range is 190 to 210; near 0 the room is at least 1. Otherwise it is 8% of the span on both
  // sides: 0 to 250 becomes -20 to 270.
  if (!(high > low)) {
    const double room = std::max(1.0, std::abs(high) * 0.05);
    return {low - room, high + room};
  }
  const double room = (high - low) * 0.08;
  return {low - room, high + room};
}

// A round tick step (1, 2 or 5 times a power of ten) giving about five
// ticks over `span`.
double NiceStep(double span) {
  // Written as a negated comparison so that NaN also ends here, along with zero, negative and
  // infinite spans: a caller always gets a step it can hand to the axis.
  if (!(span > 0) || !std::isfinite(span)) return 1;
  const double rough = span / 5;
  // The smallest positive doubles can underflow to 0 when divided by 5, and the logarithm of 0
  // gives no decade to work with.
  if (!(rough > 0)) return span;
  // A span of 90 gives a rough step of 18 and a decade of 10; 1 x 10 is too small, so the step is
  // 20. A span of 300 gives 60, above 5 x 10, and falls through to 100.
  const double decade = std::pow(10.0, std::floor(std::log10(rough)));
  for (const double m : {1.0, 2.0, 5.0})
    if (rough <= m * decade) return m * decade;
  return 10 * decade;
}

}  // namespace

// The columns are settled once for the whole profile, by whether it melts and whether it has a
// fill, and the same flags go to the header and to each row. Passing different flags to the two
// would shift the figures under the wrong names.
std::string ProfileCsv(const screw::TScrewProfile& profile, melt::TUnitSystem units, bool rise) {
  const bool melting = profile.Melting.has_value();
  const bool starved = profile.Fill.has_value();
  std::string text = study::ProfileCsvHeader(melting, units, rise, starved);
  for (const screw::TProfileRow& row : profile.Rows) text += study::ProfileCsvRow(row, melting, units, rise, starved);
  return text;
}

TBedChart::TBedChart(QWidget* parent) : QChartView(parent) {
  setObjectName(QStringLiteral("BedChart"));
  setRenderHint(QPainter::Antialiasing);
  auto* chart = new QChart;
  chart->setTitle(QStringLiteral("Solid bed"));
  chart->legend()->hide();
  chart->setAnimationOptions(QChart::NoAnimation);
  chart->setMargins(QMargins(4, 0, 4, 0));
  setChart(chart);
  KeepChartWhole(*this, QSize(0, 130));
  PositionAxis_ = new QValueAxis;
  FractionAxis_ = new QValueAxis;
  PositionAxis_->setLabelFormat(QStringLiteral("%g"));
  FractionAxis_->setLabelFormat(QStringLiteral("%.1f"));
  FractionAxis_->setTitleText(QStringLiteral("X/W"));
  chart->addAxis(PositionAxis_, Qt::AlignBottom);
  chart->addAxis(FractionAxis_, Qt::AlignLeft);
  // Bed_ and Floor_ are not added to the chart themselves: they are the upper and lower edges of
  // Area_, which is redrawn when Show replaces their points.
  Bed_ = new QLineSeries;
  Floor_ = new QLineSeries;
  Area_ = new QAreaSeries(Bed_, Floor_);
  Area_->setName(QStringLiteral("Solid bed"));
  Area_->setColor(kBedColour);
  Area_->setBorderColor(kBedColour.darker(140));
  chart->addSeries(Area_);
  Area_->attachAxis(PositionAxis_);
  Area_->attachAxis(FractionAxis_);
  End_ = new QLineSeries;
  End_->setPen(QPen(kTemperatureColour, 1.5, Qt::DashLine));
  chart->addSeries(End_);
  End_->attachAxis(PositionAxis_);
  End_->attachAxis(FractionAxis_);
  // Must come last, since Show writes to the axes and series made above. It leaves the chart in
  // the same empty state as a later Show without a result.
  Show(nullptr, 0, '.', melt::TUnitSystem::Legacy);
}

QString TBedChart::Caption() const { return chart()->title(); }

// Either plot can move without the other, for instance when wider axis figures need more room, so
// both charts' signals lead to Align. The pointer is kept but not owned: the view above has to
// outlive its use here.
void TBedChart::AlignUnder(QChartView* above) {
  Above_ = above;
  connect(above->chart(), &QChart::plotAreaChanged, this, &TBedChart::Align);
  connect(chart(), &QChart::plotAreaChanged, this, &TBedChart::Align);
  Align();
}

void TBedChart::resizeEvent(QResizeEvent* event) {
  // The base class resizes the chart first; Align then measures the new plot area, not the old
  // one.
  QChartView::resizeEvent(event);
  Align();
}

// Align does nothing while either view is hidden, so a layout change missed in that time is made
// up for here.
void TBedChart::showEvent(QShowEvent* event) {
  QChartView::showEvent(event);
  Align();
}

void TBedChart::Align() {
  // Aligning_ stops the call that comes back through plotAreaChanged when the margins are set
  // below. Hidden views are skipped because their place on the screen cannot be relied on.
  if (Aligning_ || Above_ == nullptr || !isVisible() || !Above_->isVisible()) return;
  QChart* c = chart();
  const QRectF own = c->plotArea();
  if (own.isEmpty()) return;
  // The ends of the plot above, on the screen, then in this chart.
  const QRectF above = Above_->chart()->plotArea();
  const auto here = [this](const QChartView& view, QPointF at) {
    return mapToScene(mapFromGlobal(view.mapToGlobal(view.mapFromScene(at)))).x();
  };
  // The chart's own layout keeps placing the title and the figures: only its
  // side margins move the plot's ends, never below nothing.
  const QMargins m = c->margins();
  // Each margin is corrected by the distance between the two plots' ends. With a margin of 4, this
  // plot starting at 50 and the one above at 62, the left margin becomes 16. On the right the
  // signs are reversed, as a larger margin moves that end to the left.
  const int left = std::max(0, m.left() + static_cast<int>(std::lround(here(*Above_, above.topLeft()) - own.left())));
  const int right =
      std::max(0, m.right() + static_cast<int>(std::lround(own.right() - here(*Above_, above.topRight()))));
  // Ends the chain of signals: once the ends agree to the nearest pixel, no margin is set and no
  // further layout follows.
  if (left == m.left() && right == m.right()) return;
  Aligning_ = true;
  c->setMargins(QMargins(left, m.top(), right, m.bottom()));
  Aligning_ = false;
}

// Clears the end mark before anything else, so neither the empty chart nor a bed that reaches the
// discharge keeps the mark of an earlier result. A missing result, a profile without melting and
// one without rows are treated alike. For a profile that melts, each row is expected to carry a
// solid fraction, which is read without a check.
void TBedChart::Show(const study::TProfileResult* result, double pitch, char separator, melt::TUnitSystem units) {
  const QString length = UnitSymbolText(TQuantity::Length, units);
  PositionAxis_->setTitleText(QStringLiteral("Position along the screw (%1)").arg(length));
  EndMark_.reset();
  End_->clear();
  if (result == nullptr || !result->Profile.Melting || result->Profile.Rows.empty()) {
    Bed_->clear();
    Floor_->clear();
    chart()->setTitle(QStringLiteral("Solid bed"));
    PositionAxis_->setRange(0, 1);
    FractionAxis_->setRange(0, 1);
    return;
  }
  const screw::TScrewProfile& p = result->Profile;
  const screw::TMeltingProfile& m = *p.Melting;
  const auto x = [&](double cm) { return melt::FromLegacy(TQuantity::Length, units, cm); };
  QList<QPointF> bed;
  QList<QPointF> floor;
  // Starts at 1 so that a bed narrower than the channel keeps the plain 0 to 1 axis; only a larger
  // share raises it, for example 1.2 to an upper end of 1.26.
  double high = 1;
  const study::TProfileRowColumnInfo& position = study::ProfileRowColumnInfo(study::TProfileRowColumn::Position);
  const study::TProfileRowColumnInfo& solids = study::ProfileRowColumnInfo(study::TProfileRowColumn::SolidFraction);
  for (const screw::TProfileRow& row : p.Rows) {
    const double at = x(*position.Get(row));
    const double share = *solids.Get(row);
    bed.append(QPointF(at, share));
    floor.append(QPointF(at, 0));
    high = std::max(high, share);
  }
  Bed_->replace(bed);
  Floor_->replace(floor);
  // The last row stands for the end of the screw, which relies on the rows being in order of
  // position.
  const double end = x(p.Rows.back().Position);
  const double span = end > 0 ? end : 1;
  PositionAxis_->setRange(0, span * 1.02);
  PositionAxis_->setTickType(QValueAxis::TicksDynamic);
  PositionAxis_->setTickAnchor(0);
  PositionAxis_->setTickInterval(NiceStep(span));
  // 0 to 1, or above where a taper squeezes the bed wider than the channel.
  FractionAxis_->setRange(0, high > 1 ? high * 1.05 : 1.0);
  FractionAxis_->setTickCount(3);
  if (m.CompleteAt) {
    EndMark_ = x(*m.CompleteAt);
    End_->append(*EndMark_, 0);
    // The mark runs to the top of the axis, so the range has to be set before this point is added.
    End_->append(*EndMark_, FractionAxis_->max());
    QString title = QStringLiteral("Solid bed: melted at %1 %2").arg(Number(*EndMark_, 1, separator), length);
    // The turn is worked out from the position in cm, as the pitch is in cm too, and not from the
    // converted mark: 105.2 cm with a pitch of 9 cm is turn 11.69. Without a positive pitch it is
    // left out.
    if (pitch > 0) title += QStringLiteral(" (turn %1)").arg(Number(*m.CompleteAt / pitch, 2, separator));
    chart()->setTitle(title);
  } else {
    chart()->setTitle(QStringLiteral("Solid bed: solids reach the discharge (X/W = %1 there)")
                          .arg(Number(m.SolidFractionAtDischarge, 3, separator)));
  }
}

TProfileChart::TProfileChart(QWidget* parent) : QChartView(parent) {
  setObjectName(QStringLiteral("ProfileChart"));
  setRenderHint(QPainter::Antialiasing);
  auto* chart = new QChart;
  chart->setTitle(QStringLiteral("Pressure and melt temperature along the screw"));
  // Below the plot: the legend never covers the curves.
  chart->legend()->setAlignment(Qt::AlignBottom);
  chart->setAnimationOptions(QChart::NoAnimation);
  setChart(chart);
  KeepChartWhole(*this, QSize(480, 260));

  PositionAxis_ = new QValueAxis;
  PressureAxis_ = new QValueAxis;
  TemperatureAxis_ = new QValueAxis;
  for (QValueAxis* axis : {PositionAxis_, PressureAxis_, TemperatureAxis_}) axis->setLabelFormat(QStringLiteral("%g"));
  PressureAxis_->setLinePenColor(kPressureColour);
  PressureAxis_->setLabelsColor(kPressureColour);
  TemperatureAxis_->setLinePenColor(kTemperatureColour);
  TemperatureAxis_->setLabelsColor(kTemperatureColour);
  // Two sets of horizontal grid lines at different steps would be hard to read, so only the
  // pressure axis keeps its own.
  TemperatureAxis_->setGridLineVisible(false);
  chart->addAxis(PositionAxis_, Qt::AlignBottom);
  chart->addAxis(PressureAxis_, Qt::AlignLeft);
  chart->addAxis(TemperatureAxis_, Qt::AlignRight);

  Pressure_ = new QLineSeries;
  Pressure_->setName(QStringLiteral("Pressure"));
  Pressure_->setPen(QPen(kPressureColour, 2.5));
  Temperature_ = new QLineSeries;
  Temperature_->setName(QStringLiteral("Melt temperature"));
  Temperature_->setPen(QPen(kTemperatureColour, 2.5));
  Peak_ = new QScatterSeries;
  Peak_->setName(QStringLiteral("Peak temperature"));
  Peak_->setMarkerShape(QScatterSeries::MarkerShapeCircle);
  Peak_->setMarkerSize(9);
  Peak_->setColor(kTemperatureColour);
  Peak_->setBorderColor(Qt::black);
  chart->addSeries(Pressure_);
  Pressure_->attachAxis(PositionAxis_);
  Pressure_->attachAxis(PressureAxis_);
  // The feed section's plug: its stress on the same pressure axis.
  SolidsPressure_ = new QLineSeries;
  SolidsPressure_->setName(QStringLiteral("Solids' pressure (feed section)"));
  SolidsPressure_->setPen(QPen(kSolidsPressureColour, 2.5, Qt::DashLine));
  chart->addSeries(SolidsPressure_);
  SolidsPressure_->attachAxis(PositionAxis_);
  SolidsPressure_->attachAxis(PressureAxis_);
  SolidsPressure_->setVisible(false);
  // The peak's marker shares the temperature axis with the curve, so both must be given values in
  // the same quantity and unit.
  for (QXYSeries* series : std::initializer_list<QXYSeries*>{Temperature_, Peak_}) {
    chart->addSeries(series);
    series->attachAxis(PositionAxis_);
    series->attachAxis(TemperatureAxis_);
  }

  PeakBox_ = new QGraphicsRectItem(chart);
  PeakBox_->setBrush(QColor(255, 255, 255, 225));
  PeakBox_->setPen(QPen(QColor(0x60, 0x60, 0x60), 0.8));
  PeakBox_->setZValue(20);
  // The text is a child of the box, so it moves, shows and hides with it. Its offset of 4 and 2 is
  // half of what Show adds to the text's size for the box, which leaves equal room on opposite
  // sides.
  PeakText_ = new QGraphicsSimpleTextItem(PeakBox_);
  PeakText_->setPos(4, 2);
  PeakBox_->hide();
  // The chart's layout can change after Show has returned, and these items sit at pixel positions,
  // so they are placed again whenever the plot area moves.
  connect(chart, &QChart::plotAreaChanged, this, [this] { PlaceLabels(); });
  Show(nullptr, 0, '.', melt::TUnitSystem::Legacy);
}

// The text itself is not cleared for an empty chart; the box's visibility tells whether it still
// holds good.
QString TProfileChart::PeakLabel() const { return PeakBox_->isVisible() ? PeakText_->text() : QString(); }

void TProfileChart::Show(const study::TProfileResult* result, double pitch, char separator, melt::TUnitSystem units) {
  QChart* c = chart();
  const QString length = UnitSymbolText(TQuantity::Length, units);
  PositionAxis_->setTitleText(QStringLiteral("Position along the screw (%1)").arg(length));
  PressureAxis_->setTitleText(QStringLiteral("Pressure (%1)").arg(UnitSymbolText(TQuantity::Pressure, units)));
  // Without a stated temperature the curve is the rise above the inlet, a
  // difference of temperatures (K, or degF with us).
  const bool rise = result != nullptr && result->TemperatureRise;
  const study::TProfileRowColumnInfo& position = study::ProfileRowColumnInfo(study::TProfileRowColumn::Position);
  const study::TProfileRowColumnInfo& pressureColumn = study::ProfileRowColumnInfo(study::TProfileRowColumn::Pressure);
  const study::TProfileRowColumnInfo& temperatureColumn =
      study::ProfileRowColumnInfo(study::TProfileRowColumn::Temperature);
  // One quantity serves the curve, the axis title and the peak's label. A rise and a temperature
  // convert differently: 10 K of rise is 18 degF, while 10 degC is 50 degF.
  const TQuantity temperatureQuantity = *temperatureColumn.QuantityOf(rise);
  TemperatureAxis_->setTitleText(
      (rise ? QStringLiteral("Melt temperature rise (%1)") : QStringLiteral("Melt temperature (%1)"))
          .arg(UnitSymbolText(temperatureQuantity, units)));

  // removeSeries hands the line back to the caller, so it has to be deleted here. This cleanup
  // comes before the early return so that an empty chart loses its boundaries and zone numbers
  // too.
  for (QLineSeries* line : BoundaryLines_) {
    c->removeSeries(line);
    delete line;
  }
  BoundaryLines_.clear();
  Boundaries_.clear();
  ZoneMiddles_.clear();
  for (QGraphicsSimpleTextItem* label : ZoneLabels_) delete label;
  ZoneLabels_.clear();

  if (result == nullptr || result->Profile.Rows.empty()) {
    Pressure_->clear();
    Temperature_->clear();
    SolidsPressure_->clear();
    SolidsPressure_->setVisible(false);
    Peak_->clear();
    PeakBox_->hide();
    PositionAxis_->setRange(0, 1);
    PressureAxis_->setRange(0, 1);
    TemperatureAxis_->setRange(0, 1);
    return;
  }

  const screw::TScrewProfile& p = result->Profile;
  const auto x = [&](double cm) { return melt::FromLegacy(TQuantity::Length, units, cm); };
  QList<QPointF> pressure;
  QList<QPointF> temperature;
  // Pressure limits start at 0, which keeps 0 on that axis. Temperature limits start at the
  // infinities so that the rows alone set them; the check for empty rows above guarantees they are
  // replaced by real figures.
  double pLow = 0;
  double pHigh = 0;
  double tLow = HUGE_VAL;
  double tHigh = -HUGE_VAL;
  for (const screw::TProfileRow& row : p.Rows) {
    const double at = x(*position.Get(row));
    const double pr = melt::FromLegacy(*pressureColumn.Quantity, units, *pressureColumn.Get(row));
    const double t = melt::FromLegacy(temperatureQuantity, units, *temperatureColumn.Get(row));
    pressure.append(QPointF(at, pr));
    temperature.append(QPointF(at, t));
    pLow = std::min(pLow, pr);
    pHigh = std::max(pHigh, pr);
    tLow = std::min(tLow, t);
    tHigh = std::max(tHigh, t);
  }
  // Only rows that carry a solids' pressure give a point. The curve shares the pressure axis, so
  // its largest value must be in pHigh before the range is worked out.
  QList<QPointF> solids;
  for (const screw::TProfileRow& row : p.Rows) {
    if (!row.SolidsPressure) continue;
    const double pr = melt::FromLegacy(TQuantity::Pressure, units, *row.SolidsPressure);
    solids.append(QPointF(x(*position.Get(row)), pr));
    pHigh = std::max(pHigh, pr);
  }
  SolidsPressure_->replace(solids);
  SolidsPressure_->setVisible(!solids.isEmpty());
  Pressure_->replace(pressure);
  Temperature_->replace(temperature);
  const double end = x(p.Rows.back().Position);
  // The axis ends just past the screw's end (the peak's mark often sits
  // there), with ticks at round steps from 0.
  const double span = end > 0 ? end : 1;
  const double step = NiceStep(span);
  PositionAxis_->setRange(0, span * 1.02);
  PositionAxis_->setTickType(QValueAxis::TicksDynamic);
  PositionAxis_->setTickAnchor(0);
  PositionAxis_->setTickInterval(step);
  // Headroom above the curves for the zone numbers and the peak's label.
  const auto [pl, ph] = Padded(pLow, pHigh);
  // The padding below is used only if some pressure is negative; otherwise the axis stands on 0.
  // For 0 to 250 the padded top is 270 and the headroom 27, so the range is 0 to 297 before it is
  // rounded to nice numbers.
  const double pAxisLow = pLow < 0 ? pl : 0.0;
  PressureAxis_->setRange(pAxisLow, ph + (ph - pAxisLow) * 0.1);
  PressureAxis_->applyNiceNumbers();
  const auto [tl, th] = Padded(tLow, tHigh);
  TemperatureAxis_->setRange(tl, th + (th - tl) * 0.15);
  TemperatureAxis_->applyNiceNumbers();

  const double peakX = x(p.PeakPosition);
  const double peakT = melt::FromLegacy(temperatureQuantity, units, p.PeakTemperature);
  Peak_->replace(QList<QPointF>{QPointF(peakX, peakT)});
  // Kept in axis values, not pixels, so that PlaceLabels can map it afresh after each change of
  // layout.
  PeakAt_ = QPointF(peakX, peakT);
  PeakText_->setText(QStringLiteral("Peak %1 %2 at %3 %4")
                         .arg(Number(peakT, 1, separator), UnitSymbolText(temperatureQuantity, units),
                              Number(peakX, 1, separator), length));
  PeakBox_->setRect(QRectF(QPointF(0, 0), PeakText_->boundingRect().size() + QSizeF(8, 4)));
  PeakBox_->show();

  // Zone boundaries (between zones) as dashed lines over the whole height.
  double start = 0;
  for (std::size_t i = 0; i < result->Zones.size(); ++i) {
    const double stop = start + result->Zones[i].Turns * pitch;
    ZoneMiddles_.push_back(x((start + stop) / 2));
    if (i + 1 < result->Zones.size()) Boundaries_.push_back(x(stop));
    start = stop;
  }
  QPen dashed(kBoundaryColour, 1.2, Qt::DashLine);
  for (const double b : Boundaries_) {
    auto* line = new QLineSeries;
    line->setPen(dashed);
    // Read after applyNiceNumbers has settled the axis; taken earlier, the ends could fall short
    // of the plot's edges.
    line->append(b, PressureAxis_->min());
    line->append(b, PressureAxis_->max());
    c->addSeries(line);
    line->attachAxis(PositionAxis_);
    line->attachAxis(PressureAxis_);
    // The legend makes a marker for a series once it is in the chart, so hiding it has to follow
    // addSeries.
    for (QLegendMarker* marker : c->legend()->markers(line)) marker->setVisible(false);
    BoundaryLines_.push_back(line);
  }
  if (ZoneMiddles_.size() > 1) {
    for (std::size_t i = 0; i < ZoneMiddles_.size(); ++i) {
      auto* label = new QGraphicsSimpleTextItem(QStringLiteral("Zone %1").arg(i + 1), c);
      label->setBrush(QColor(0x50, 0x50, 0x50));
      label->setZValue(15);
      ZoneLabels_.push_back(label);
    }
  }
  // New ranges or texts need not change the plot area, in which case no signal would come to place
  // the new labels.
  PlaceLabels();
}

void TProfileChart::PlaceLabels() {
  const QRectF plot = chart()->plotArea();
  for (std::size_t i = 0; i < ZoneLabels_.size() && i < ZoneMiddles_.size(); ++i) {
    // The series passed to mapToPosition decides which axes are used. Here only the horizontal
    // position matters; for the peak below it must be Peak_, which is on the temperature axis.
    const QPointF at = chart()->mapToPosition(QPointF(ZoneMiddles_[i], PressureAxis_->max()), Pressure_);
    const QSizeF size = ZoneLabels_[i]->boundingRect().size();
    ZoneLabels_[i]->setPos(at.x() - size.width() / 2, plot.top() + 4);
  }
  if (PeakBox_->isVisible()) {
    const QPointF at = chart()->mapToPosition(PeakAt_, Peak_);
    const QSizeF size = PeakBox_->boundingRect().size();
    // Above the point, kept inside the plot.
    double left = at.x() - size.width() / 2;
    // In a plot from 100 to 500, a box 120 wide over a point at 490 would start at 430 and is
    // moved to 378. The inner max keeps the upper limit from dropping below the lower one in a
    // very narrow plot, which std::clamp does not allow.
    left = std::clamp(left, plot.left() + 2, std::max(plot.left() + 2, plot.right() - size.width() - 2));
    double top = at.y() - size.height() - 10;
    // The top 22 pixels are left to the zone numbers. A box that would reach into them goes below
    // the point instead.
    if (top < plot.top() + 22) top = at.y() + 10;
    PeakBox_->setPos(left, top);
  }
}

void TProfileChart::resizeEvent(QResizeEvent* event) {
  QChartView::resizeEvent(event);
  PlaceLabels();
}

}  // namespace morvane::ui
