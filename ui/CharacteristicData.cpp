#include "ui/CharacteristicData.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "study/Characteristic.h"
#include "study/Sweep.h"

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

std::vector<double> ChartSpeeds(double currentSpeed, std::string_view speedsText) {
  std::vector<double> speeds{currentSpeed};
  const bool blank = speedsText.find_first_not_of(' ') == std::string_view::npos;
  if (blank) {
    for (const double factor : {0.5, 0.75, 1.25, 1.5}) speeds.push_back(currentSpeed * factor);
  } else {
    const std::vector<double> listed = study::ParseRangeValues(speedsText);
    speeds.insert(speeds.end(), listed.begin(), listed.end());
  }
  for (const double speed : speeds) {
    if (!(speed > 0) || !std::isfinite(speed)) {
      throw study::TStudyError("Speeds: every screw speed must be a positive number of rpm.");
    }
  }
  std::sort(speeds.begin(), speeds.end());
  speeds.erase(std::unique(speeds.begin(), speeds.end()), speeds.end());
  return speeds;
}

TChartData CharacteristicData(const study::TStudyDesign& design, const std::vector<double>& speeds, int pointsPerLine) {
  TChartData data;
  pointsPerLine = std::max(pointsPerLine, 2);
  data.Density = design.Inputs[TInput::Density];
  study::TCharacteristic chart;
  try {
    chart = study::Characteristic(design, speeds);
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
  if (!chart.Skipped.empty()) data.PointNote = study::SkippedText(chart.Skipped.front());
  return data;
}

}  // namespace morvane::ui
