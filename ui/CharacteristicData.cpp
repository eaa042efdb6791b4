#include "ui/CharacteristicData.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <memory>

#include "melt/Analysis.h"
#include "model/FloatFault.h"
#include "study/Characteristic.h"
#include "study/MeltOperatingPoint.h"
#include "study/NumberFormat.h"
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

// Headroom above the largest figure, as the study library's window has.
constexpr double kMargin = 1.08;

// The pressure (0 < p <= ...) where a falling flow curve reaches 0: doubled
// out from `guess` until the flow is below 0, then halved in.
double ClosedDischarge(const std::function<double(double)>& flowAt, double guess) {
  double low = 0;
  double high = guess > 0 && std::isfinite(guess) ? guess : 1;
  for (int i = 0; i < 64 && flowAt(high) > 0; ++i) low = high, high *= 2;
  if (!(flowAt(high) <= 0)) throw study::TStudyError("the screw's flow does not reach 0 at any pressure.");
  for (int i = 0; i < 200 && high - low > 4e-16 * high; ++i) {
    const double middle = low + (high - low) / 2;
    (flowAt(middle) > 0 ? low : high) = middle;
  }
  return high;
}

// Replaces the straight screw lines and the die line of the report's melt
// with the curves of the design's own melt (power law, temperature shift,
// leakage over the flights), as the study library's melt operating points
// meet them: barrel basis Q(dP) - Q_L(dP), mean diameter likewise.
void DrawMeltCurves(const study::TStudyDesign& design, int pointsPerLine, TChartData& data) {
  struct TCurve {
    TChartLine Line;
    std::function<double(double)> FlowAt;
    double Closed = 0;
  };
  std::vector<TCurve> curves;
  std::vector<std::unique_ptr<melt::TMeltScrew>> screws;
  std::vector<std::string> skipped;
  double maxPressure = 0;
  double maxFlow = 0;
  for (const TChartLine& line : data.Lines) {
    if (line.Kind == TChartLineKind::Die) continue;
    study::TStudyDesign at = design;
    at.Inputs[TInput::ScrewSpeed] = line.Speed;
    TCurve curve;
    curve.Line = line;
    try {
      screws.push_back(std::make_unique<melt::TMeltScrew>(at.Inputs, at.Melt));
      const melt::TMeltScrew* screw = screws.back().get();
      if (line.Kind == TChartLineKind::ScrewBarrel) {
        curve.FlowAt = [screw](double p) { return screw->Flow(p); };
      } else {
        curve.FlowAt = [screw](double p) { return screw->MeanNetFlow(p) - screw->LeakageFlow(p); };
      }
      const double open = curve.FlowAt(0);
      if (!(open > 0) || !std::isfinite(open)) throw study::TStudyError("no forward flow");
      curve.Closed = ClosedDischarge(curve.FlowAt, line.Points.back().Pressure);
      maxPressure = std::max(maxPressure, curve.Closed);
      maxFlow = std::max(maxFlow, open);
      curves.push_back(std::move(curve));
    } catch (const std::exception& error) {
      skipped.push_back(study::ShortestNumber(line.Speed) + " rpm: " + error.what());
    }
  }
  if (curves.empty()) {
    data = TChartData{};
    data.Note = "No screw line to draw" + (skipped.empty() ? std::string(".") : ": " + skipped.front());
    return;
  }
  for (const TChartMarker& marker : data.Markers) {
    maxPressure = std::max(maxPressure, marker.Point.Pressure);
    maxFlow = std::max(maxFlow, marker.Point.Flow);
  }
  maxPressure *= kMargin;
  maxFlow *= kMargin;

  std::vector<TChartLine> lines;
  for (TCurve& curve : curves) {
    curve.Line.Points = Sampled(0, std::min(curve.Closed, maxPressure), pointsPerLine, curve.FlowAt);
    if (curve.Closed <= maxPressure) curve.Line.Points.back().Flow = 0;
    lines.push_back(std::move(curve.Line));
  }
  if (!design.Dies.empty()) {
    try {
      const melt::TMeltScrew screw(design.Inputs, design.Melt);
      const study::TMeltDieTrain dies(design, screw);
      // The flow where the dies' pressure reaches the window's edge, if below its top.
      double end = maxFlow;
      if (dies.Pressure(end) > maxPressure) {
        double low = 0;
        for (int i = 0; i < 200 && end - low > 4e-16 * end; ++i) {
          const double middle = low + (end - low) / 2;
          (dies.Pressure(middle) > maxPressure ? end : low) = middle;
        }
      }
      // Flows spaced as t^(1/n), so that the pressures come out about evenly
      // spaced along a power-law die's curve.
      const double n = screw.FlowIndex();
      TChartLine die;
      die.Kind = TChartLineKind::Die;
      for (int i = 0; i < pointsPerLine; ++i) {
        const double t = static_cast<double>(i) / (pointsPerLine - 1);
        const double flow = i + 1 == pointsPerLine ? end : end * std::pow(t, 1 / n);
        die.Points.push_back({dies.Pressure(flow), flow});
      }
      lines.push_back(std::move(die));
    } catch (const std::exception& error) {
      if (skipped.empty()) skipped.push_back(std::string("dies: ") + error.what());
    }
  }
  data.Lines = std::move(lines);
  data.MaxPressure = maxPressure;
  data.MaxFlow = maxFlow;
  if (data.PointNote.empty() && !skipped.empty()) data.PointNote = skipped.front();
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
    sampled.Kind = line.Kind == study::TChartLineKind::Die         ? TChartLineKind::Die
                   : line.Kind == study::TChartLineKind::ScrewMean ? TChartLineKind::ScrewMean
                                                                   : TChartLineKind::ScrewBarrel;
    sampled.Speed = line.Speed;
    sampled.Current = line.Current;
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
  if (!chart.Skipped.empty()) data.PointNote = chart.Skipped.front();
  if (!design.Melt.IsReportModel()) {
    try {
      DrawMeltCurves(design, pointsPerLine, data);
    } catch (const TFloatFault& error) {
      data = TChartData{};
      data.Note = error.what();
    }
  }
  return data;
}

}  // namespace morvane::ui
