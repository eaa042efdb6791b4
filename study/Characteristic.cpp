#include "study/Characteristic.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <memory>
#include <string_view>

#include "melt/Analysis.h"
#include "model/Evaluation.h"
#include "model/FloatFault.h"
#include "study/MeltOperatingPoint.h"
#include "study/Sweep.h"

namespace morvane::study {
namespace {

// Headroom above the largest figure, so that nothing sits on the frame.
constexpr double kMargin = 1.08;

std::string SpeedText(double speed) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, speed);
  return std::string(buffer, result.ptr) + " rpm";
}

// Whether a figure and the chart's window around it (the margin above it)
// are finite numbers.
bool Chartable(double value) { return std::isfinite(value) && std::isfinite(value * kMargin); }

// A still screw's line, Q = -B dP, is the back flow alone: below the
// chart's Q >= 0 but at its origin, where it conveys nothing.
TSkipped NoDragFlow(double speed) {
  if (speed == 0) return {speed, ": a still screw conveys nothing, its line is the back flow alone (below the chart)"};
  return {speed, ": no drag flow"};
}

TSkipped BeyondRange(double speed) { return {speed, ": its lines lie beyond the number range"}; }

// The operating points of the design at `speed` on both bases, marked on
// the chart; a speed without one is named in Skipped.
void MarkOperatingPoints(TCharacteristic& chart, const TStudyDesign& at, double speed) {
  try {
    const TOperatingPoints points = OperatingPoint(at);
    for (const TOperatingPoint* p : {&points.Barrel, &points.Mean}) {
      // Both points are checked before either is marked, so a speed gets its two marks or none;
      // its screw lines stay on the chart either way.
      if (!Chartable(p->Pressure) || !Chartable(p->Flow) || !std::isfinite(p->Output)) {
        chart.Skipped.push_back({speed, ", operating point: beyond the number range"});
        return;
      }
    }
    // Exact comparison works because ChartSpeeds adds the current speed itself, unrounded, to the
    // list.
    const bool current = speed == chart.CurrentSpeed;
    chart.Marks.push_back({TChartLineKind::ScrewBarrel, speed, current, points.Barrel});
    chart.Marks.push_back({TChartLineKind::ScrewMean, speed, current, points.Mean});
  } catch (const TStudyError& e) {
    chart.Skipped.push_back({speed, ", operating point: " + std::string(e.what())});
  }
}

[[noreturn]] void NoScrewLine(const TCharacteristic& chart) {
  throw TStudyError(chart.Skipped.empty() ? std::string("No screw line to draw.")
                                          : "No screw line to draw: " + SkippedText(chart.Skipped.front()));
}

// The part of the screw line Q = A - B dP inside 0 <= dP <= maxPressure, Q >= 0.
TChartLine ScrewSegment(const TScrewLine& line, TChartLineKind kind, double speed, bool current, double maxPressure) {
  TChartLine segment{kind, speed, current, {0, line.Drag}, {}, {}};
  const double closed = line.Slope > 0 ? line.ClosedDischargePressure() : maxPressure;
  const double end = std::min(closed, maxPressure);
  // A line that closes inside the window ends at exactly 0, where Flow could leave a small
  // rounding remainder.
  segment.To = {end, end == closed ? 0.0 : line.Flow(end)};
  return segment;
}

// The curve flowAt over 0..end, `count` points, ending on the axis when `end`
// is the closed-discharge pressure.
std::vector<TChartPoint> SampledCurve(const std::function<double(double)>& flowAt, double end, bool closed, int count) {
  std::vector<TChartPoint> points;
  points.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const double p = i + 1 == count ? end : end * i / (count - 1);
    points.push_back({p, i + 1 == count && closed ? 0.0 : flowAt(p)});
  }
  return points;
}

// The chart of a melt beyond the report's: the curves of its screw at each
// speed, the dies' curve, the operating points.
TCharacteristic MeltCharacteristic(const TStudyDesign& design, const std::vector<double>& speeds) {
  TCharacteristic chart;
  chart.CurrentSpeed = design.Inputs[TInput::ScrewSpeed];
  const bool haveDies = !design.Dies.empty();
  if (haveDies) chart.DieConductance = SeriesConductance(design.Dies);

  struct TCurve {
    TChartLineKind Kind;
    double Speed;
    std::function<double(double)> FlowAt;
    double Closed;
  };
  std::vector<std::unique_ptr<melt::TMeltScrew>> screws;
  std::vector<TCurve> curves;
  for (const double speed : speeds) {
    if (!(speed > 0) || !std::isfinite(speed)) {
      chart.Skipped.push_back(NoDragFlow(speed));
      continue;
    }
    TStudyDesign at = design;
    at.Inputs[TInput::ScrewSpeed] = speed;
    try {
      screws.push_back(std::make_unique<melt::TMeltScrew>(at.Inputs, at.Melt));
      const melt::TMeltScrew* screw = screws.back().get();
      const std::function<double(double)> barrel = [screw](double p) { return screw->Flow(p); };
      const std::function<double(double)> mean = [screw](double p) { return screw->MeanFlow(p); };
      if (!(barrel(0) > 0) || !(mean(0) > 0) || !std::isfinite(barrel(0)) || !std::isfinite(mean(0))) {
        chart.Skipped.push_back({speed, ": no forward flow"});
        continue;
      }
      // The report's straight lines at the melt's channel viscosity are a
      // first guess of where the curves close.
      const TScrewLines guess = ScrewLines(screw->Evaluation());
      const double closedBarrel = ClosedDischargePressure(barrel, guess.Barrel.ClosedDischargePressure());
      const double closedMean = ClosedDischargePressure(mean, guess.Mean.ClosedDischargePressure());
      if (!Chartable(closedBarrel) || !Chartable(closedMean) || !Chartable(barrel(0)) || !Chartable(mean(0))) {
        chart.Skipped.push_back(BeyondRange(speed));
        continue;
      }
      curves.push_back({TChartLineKind::ScrewBarrel, speed, barrel, closedBarrel});
      curves.push_back({TChartLineKind::ScrewMean, speed, mean, closedMean});
    } catch (const melt::TMeltError& e) {
      chart.Skipped.push_back({speed, ": " + std::string(e.what())});
      continue;
    } catch (const TFloatFault& e) {
      chart.Skipped.push_back({speed, ": " + std::string(e.what())});
      continue;
    } catch (const TStudyError& e) {
      chart.Skipped.push_back({speed, ": " + std::string(e.what())});
      continue;
    }
    if (haveDies) MarkOperatingPoints(chart, at, speed);
  }
  if (curves.empty()) NoScrewLine(chart);

  for (const TCurve& curve : curves) {
    chart.MaxPressure = std::max(chart.MaxPressure, curve.Closed);
    chart.MaxFlow = std::max(chart.MaxFlow, curve.FlowAt(0));
  }
  for (const TChartMark& mark : chart.Marks) {
    chart.MaxPressure = std::max(chart.MaxPressure, mark.Point.Pressure);
    chart.MaxFlow = std::max(chart.MaxFlow, mark.Point.Flow);
  }
  chart.MaxPressure *= kMargin;
  chart.MaxFlow *= kMargin;

  for (const TCurve& curve : curves) {
    TChartLine line{curve.Kind, curve.Speed, curve.Speed == chart.CurrentSpeed, {}, {}, {}};
    line.Points = SampledCurve(curve.FlowAt, std::min(curve.Closed, chart.MaxPressure),
                               curve.Closed <= chart.MaxPressure, kMeltCurvePoints);
    line.From = line.Points.front();
    line.To = line.Points.back();
    chart.Lines.push_back(std::move(line));
  }
  if (haveDies) {
    try {
      const melt::TMeltScrew screw(design.Inputs, design.Melt);
      const TMeltDieTrain dies(design, screw);
      // Up to the flow at which the dies need the window's top pressure, or
      // the window's top flow.
      double end = chart.MaxFlow;
      if (dies.Pressure(end) > chart.MaxPressure) {
        double low = 0;
        for (;;) {
          const double middle = low + (end - low) / 2;
          if (middle <= low || middle >= end) break;
          (dies.Pressure(middle) > chart.MaxPressure ? end : low) = middle;
        }
      }
      // Flows spaced as t^(1/n): the pressures of a power-law die then come
      // out about evenly spaced.
      const double exponent = 1 / screw.FlowIndex();
      TChartLine die{TChartLineKind::Die, 0, false, {}, {}, {}};
      for (int i = 0; i < kMeltCurvePoints; ++i) {
        const double t = static_cast<double>(i) / (kMeltCurvePoints - 1);
        const double flow = i + 1 == kMeltCurvePoints ? end : end * std::pow(t, exponent);
        die.Points.push_back({dies.Pressure(flow), flow});
      }
      die.From = die.Points.front();
      die.To = die.Points.back();
      chart.Lines.push_back(std::move(die));
    } catch (const melt::TMeltError& e) {
      chart.Skipped.push_back({std::nullopt, std::string("dies: ") + e.what()});
    } catch (const TFloatFault& e) {
      chart.Skipped.push_back({std::nullopt, std::string("dies: ") + e.what()});
    } catch (const TDieError& e) {
      chart.Skipped.push_back({std::nullopt, std::string("dies: ") + e.what()});
      chart.DieFault = e;
    } catch (const TStudyError& e) {
      chart.Skipped.push_back({std::nullopt, std::string("dies: ") + e.what()});
    }
  }
  return chart;
}

}  // namespace

// Brackets the zero of a falling flow curve by doubling, then bisects until no double lies between
// the bounds. With a zero at 300 and a guess of 100, high goes 100, 200, 400, which leaves low at
// 200. The method relies on the flow crossing zero once; a poor guess then costs only more steps.
double ClosedDischargePressure(const std::function<double(double)>& flowAt, double guess) {
  double low = 0;
  double high = guess > 0 && std::isfinite(guess) ? guess : 1;
  // Starting from 1, 1024 doublings overflow a double, so the cap leaves room for the finite test
  // to end the loop first.
  for (int i = 0; i < 1100 && flowAt(high) > 0; ++i) {
    low = high;
    high *= 2;
    if (!std::isfinite(high)) break;
  }
  // Negated so that a NaN flow counts as not closing.
  if (!(flowAt(high) <= 0)) throw TStudyError("the screw's flow does not fall to 0 at any pressure");
  for (;;) {
    const double middle = low + (high - low) / 2;
    if (middle <= low || middle >= high) break;
    (flowAt(middle) > 0 ? low : high) = middle;
  }
  // The upper bound is returned because its flow has been tested to be 0 or less. It can be
  // infinite when doubling ran out of range, so callers test the result for being finite.
  return high;
}

std::string SkippedText(const TSkipped& skipped, char sep) {
  // Notes about the dies carry no speed and stand alone; the others begin with their own
  // punctuation, giving text such as "60 rpm: no drag flow".
  if (!skipped.Speed) return skipped.Reason;
  std::string speed = SpeedText(*skipped.Speed);
  // to_chars writes '.' whatever the locale, so another separator is put in afterwards, and before
  // the reason is added, whose full stops must stay.
  if (sep != '.') std::replace(speed.begin(), speed.end(), '.', sep);
  return speed + skipped.Reason;
}

std::vector<double> DefaultSpeeds(double current) {
  return {0.5 * current, 0.75 * current, current, 1.25 * current, 1.5 * current};
}

std::vector<double> ChartSpeeds(double current, std::vector<double> speeds) {
  // The current speed is added without looking for it first; std::unique drops exact duplicates,
  // which sorting has made neighbours. The default speeds for 60 thus stay five: 30, 45, 60, 75
  // and 90. The limit is tested afterwards, so repeats do not count towards it.
  speeds.push_back(current);
  std::sort(speeds.begin(), speeds.end());
  speeds.erase(std::unique(speeds.begin(), speeds.end()), speeds.end());
  if (speeds.size() > kMaxChartSpeeds)
    throw TStudyError("A chart draws at most " + std::to_string(kMaxChartSpeeds) +
                      " speeds (this design's own included), not " + std::to_string(speeds.size()) + ".");
  return speeds;
}

std::vector<double> ChartSpeeds(double current, std::string_view speedsText) {
  const bool blank = speedsText.find_first_not_of(' ') == std::string_view::npos;
  // The design's own speed is the design's to answer for (Characteristic
  // names a screw that does not turn); listed speeds are the text's.
  if (blank) return ChartSpeeds(current, DefaultSpeeds(current));
  std::vector<double> speeds = ParseRangeValues(speedsText);
  for (const double speed : speeds) {
    // One bad listed speed refuses the whole text, whereas Characteristic only skips such a speed.
    if (!(speed > 0) || !std::isfinite(speed)) throw TStudyError("every screw speed must be a positive number of rpm.");
  }
  return ChartSpeeds(current, std::move(speeds));
}

TCharacteristic Characteristic(const TStudyDesign& design, std::vector<double> speeds) {
  RequireScrew(design.Inputs);  // names the inputs, whichever melt draws the chart
  TCharacteristic chart;
  chart.CurrentSpeed = design.Inputs[TInput::ScrewSpeed];
  speeds = ChartSpeeds(chart.CurrentSpeed, std::move(speeds));

  if (!design.Melt.IsReportModel()) return MeltCharacteristic(design, speeds);

  const bool haveDies = !design.Dies.empty();
  if (haveDies) {
    chart.DieConductance = SeriesConductance(design.Dies);
    // The dies see the screw's viscosity, in the model's own units.
    const TEvaluation evaluation = EvaluateDesign(design.Inputs);
    if (IsSet(evaluation.Data.ViscosityKgf) && evaluation.Data.ViscosityKgf > 0)
      chart.DieSlope = chart.DieConductance / evaluation.Data.ViscosityKgf;
  }

  struct TSpeedLines {
    double Speed;
    TScrewLines Lines;
  };
  std::vector<TSpeedLines> lines;
  for (const double speed : speeds) {
    TStudyDesign at = design;
    at.Inputs[TInput::ScrewSpeed] = speed;
    if (!(speed > 0) || !std::isfinite(speed)) {
      chart.Skipped.push_back(NoDragFlow(speed));
      continue;
    }
    try {
      const TScrewLines screw = ScrewLines(at.Inputs);
      if (!(screw.Barrel.Drag > 0) || !(screw.Mean.Drag > 0) || !(screw.Barrel.Slope > 0) || !(screw.Mean.Slope > 0)) {
        chart.Skipped.push_back({speed, ": no forward flow"});
        continue;
      }
      if (!Chartable(screw.Barrel.Drag) || !Chartable(screw.Mean.Drag) ||
          !Chartable(screw.Barrel.ClosedDischargePressure()) || !Chartable(screw.Mean.ClosedDischargePressure())) {
        chart.Skipped.push_back(BeyondRange(speed));
        continue;
      }
      lines.push_back({speed, screw});
    } catch (const TStudyError& e) {
      chart.Skipped.push_back({speed, ": " + std::string(e.what())});
      continue;
    }
    if (haveDies) MarkOperatingPoints(chart, at, speed);
  }
  if (lines.empty()) NoScrewLine(chart);

  // The window: every screw line from open to closed discharge, and every
  // operating point.
  for (const TSpeedLines& s : lines) {
    for (const TScrewLine* line : {&s.Lines.Barrel, &s.Lines.Mean}) {
      chart.MaxPressure = std::max(chart.MaxPressure, line->ClosedDischargePressure());
      chart.MaxFlow = std::max(chart.MaxFlow, line->Drag);
    }
  }
  chart.MaxPressure *= kMargin;
  chart.MaxFlow *= kMargin;

  for (const TSpeedLines& s : lines) {
    const bool current = s.Speed == chart.CurrentSpeed;
    chart.Lines.push_back(
        ScrewSegment(s.Lines.Barrel, TChartLineKind::ScrewBarrel, s.Speed, current, chart.MaxPressure));
    chart.Lines.push_back(ScrewSegment(s.Lines.Mean, TChartLineKind::ScrewMean, s.Speed, current, chart.MaxPressure));
  }
  if (haveDies && chart.DieSlope > 0) {
    // Q = slope dP from the origin to the window's edge.
    const double endPressure = std::min(chart.MaxPressure, chart.MaxFlow / chart.DieSlope);
    chart.Lines.push_back({TChartLineKind::Die, 0, false, {0, 0}, {endPressure, chart.DieSlope * endPressure}, {}});
  }
  return chart;
}

}  // namespace morvane::study
