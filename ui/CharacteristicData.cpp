/*
 * Turns a study design and a list of speeds into the lines and markers the chart draws. An
 * exception from the calculation is not passed on: its text becomes the Note, and the data returns
 * without lines. Otherwise curves are copied, straight lines are sampled, and the first skipped
 * case supplies the PointNote.
 */
#include "ui/CharacteristicData.h"

#include <algorithm>
#include <exception>

#include "model/Fault.h"
#include "study/Characteristic.h"
#include "ui/ProfileText.h"

namespace morvane::ui {
namespace {

std::vector<TChartPoint> Sampled(double from, double to, int count, const auto& flowAt) {
  std::vector<TChartPoint> points;
  points.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    // The last point is exactly `to`, not a sum that missed it by an ulp.
    const double pressure = i + 1 == count ? to : from + (to - from) * i / (count - 1);
    points.push_back({pressure, flowAt(pressure)});
  }
  return points;
}

}  // namespace

TChartData CharacteristicData(const study::TStudyDesign& design, const std::vector<double>& speeds, int pointsPerLine,
                              melt::TUnitSystem units) {
  TChartData data;
  // Sampled divides by the count less one, so a line needs at least two points.
  pointsPerLine = std::max(pointsPerLine, 2);
  data.Density = design.Inputs[TInput::Density];
  study::TCharacteristic chart;
  try {
    chart = study::Characteristic(design, speeds);
  } catch (const TFault& error) {
    data.Note = FaultText(error, units, '.');
    return data;
  } catch (const std::exception& error) {
    data.Note = error.what();
    return data;
  }
  data.MaxPressure = chart.MaxPressure;
  data.MaxFlow = chart.MaxFlow;
  for (const study::TChartLine& line : chart.Lines) {
    TChartLine sampled;
    sampled.Kind = line.Kind;
    sampled.Speed = line.Speed;
    sampled.Current = line.Current;
    // A melt beyond the report's: the library's own curve.
    if (!line.Points.empty()) {
      sampled.Points = line.Points;
      data.Lines.push_back(std::move(sampled));
      continue;
    }
    // Straight lines: the ends exactly, evenly spaced points between them.
    const double dx = line.To.Pressure - line.From.Pressure;
    const double dy = line.To.Flow - line.From.Flow;
    // Samples the fraction t along the line, so pressure and flow are interpolated alike. Five
    // points give t = 0, 0.25, 0.5, 0.75 and 1; on a line from pressure 0, flow 50 to pressure
    // 200, flow 0, t = 0.25 gives 50 and 37.5.
    sampled.Points = Sampled(0, 1, pointsPerLine, [](double t) { return t; });
    for (TChartPoint& p : sampled.Points) {
      const double t = p.Pressure;
      p = t == 1 ? TChartPoint{line.To.Pressure, line.To.Flow}
                 : TChartPoint{line.From.Pressure + dx * t, line.From.Flow + dy * t};
    }
    data.Lines.push_back(std::move(sampled));
  }
  for (const study::TChartMark& mark : chart.Marks) {
    data.Markers.push_back({mark.Basis == study::TChartLineKind::ScrewMean, mark.Speed, mark.Current, mark.Point});
  }
  // Only the first skipped case is reported; if it has no speed and the die failed, the die's own
  // fault is told instead.
  if (!chart.Skipped.empty()) {
    const study::TSkipped& first = chart.Skipped.front();
    data.PointNote =
        !first.Speed && chart.DieFault ? "dies: " + FaultText(*chart.DieFault, units, '.') : study::SkippedText(first);
  }
  return data;
}

}  // namespace morvane::ui
