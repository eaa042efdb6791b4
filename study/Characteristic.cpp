#include "study/Characteristic.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "model/Evaluation.h"

namespace morvane::study {
namespace {

// Headroom above the largest figure, so that nothing sits on the frame.
constexpr double kMargin = 1.08;

std::string SpeedText(double speed) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, speed);
  return std::string(buffer, result.ptr) + " rpm";
}

// The part of the screw line Q = A - B dP inside 0 <= dP <= maxPressure, Q >= 0.
TChartLine ScrewSegment(const TScrewLine& line, TChartLineKind kind, double speed, bool current, double maxPressure) {
  TChartLine segment{kind, speed, current, {0, line.Drag}, {}};
  const double closed = line.Slope > 0 ? line.ClosedDischargePressure() : maxPressure;
  const double end = std::min(closed, maxPressure);
  segment.To = {end, end == closed ? 0.0 : line.Flow(end)};
  return segment;
}

}  // namespace

std::vector<double> DefaultSpeeds(double current) {
  return {0.5 * current, 0.75 * current, current, 1.25 * current, 1.5 * current};
}

TCharacteristic Characteristic(const TStudyDesign& design, std::vector<double> speeds) {
  TCharacteristic chart;
  chart.CurrentSpeed = design.Inputs[TInput::ScrewSpeed];
  speeds.push_back(chart.CurrentSpeed);
  std::sort(speeds.begin(), speeds.end());
  speeds.erase(std::unique(speeds.begin(), speeds.end()), speeds.end());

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
      chart.Skipped.push_back(SpeedText(speed) + ": no drag flow");
      continue;
    }
    try {
      const TScrewLines screw = ScrewLines(at.Inputs);
      if (!(screw.Barrel.Drag > 0) || !(screw.Mean.Drag > 0) || !(screw.Barrel.Slope > 0) || !(screw.Mean.Slope > 0)) {
        chart.Skipped.push_back(SpeedText(speed) + ": no forward flow");
        continue;
      }
      lines.push_back({speed, screw});
    } catch (const TStudyError& e) {
      chart.Skipped.push_back(SpeedText(speed) + ": " + e.what());
      continue;
    }
    if (!haveDies) continue;
    try {
      const TOperatingPoints points = OperatingPoint(at);
      const bool current = speed == chart.CurrentSpeed;
      chart.Marks.push_back({TChartLineKind::ScrewBarrel, speed, current, points.Barrel});
      chart.Marks.push_back({TChartLineKind::ScrewMean, speed, current, points.Mean});
    } catch (const TStudyError& e) {
      chart.Skipped.push_back(SpeedText(speed) + ", operating point: " + e.what());
    }
  }
  if (lines.empty()) {
    throw TStudyError(chart.Skipped.empty() ? std::string("No screw line to draw.")
                                            : "No screw line to draw: " + chart.Skipped.front());
  }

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
    chart.Lines.push_back({TChartLineKind::Die, 0, false, {0, 0}, {endPressure, chart.DieSlope * endPressure}});
  }
  return chart;
}

}  // namespace morvane::study
