#include "ui/CharacteristicData.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "study/Die.h"
#include "study/Sweep.h"

namespace morvane::ui {
namespace {

constexpr double kHeadroom = 1.05;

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
  const double current = design.Inputs[TInput::ScrewSpeed];
  data.Density = design.Inputs[TInput::Density];

  struct TSpeedLines {
    double Speed;
    study::TScrewLines Lines;
  };
  std::vector<TSpeedLines> screw;
  if (speeds.empty()) {
    data.Note = "No screw speed to draw.";
    return data;
  }
  try {
    for (const double speed : speeds) {
      TInputValues inputs = design.Inputs;
      inputs[TInput::ScrewSpeed] = speed;
      screw.push_back({speed, study::ScrewLines(inputs)});
    }
  } catch (const std::exception& error) {
    data.Note = error.what();
    return data;
  }

  // The die line: K / mu, mu the melt's viscosity in kgf s/cm2 as the screw sees it.
  double dieSlope = 0;
  if (!design.Dies.empty()) {
    try {
      dieSlope = study::SeriesConductance(design.Dies) / screw.front().Lines.Viscosity;
    } catch (const std::exception& error) {
      data.Note = error.what();
      return data;
    }
    if (!(dieSlope > 0) || !std::isfinite(dieSlope)) {
      data.Note = "The die line needs a positive, finite conductance and viscosity.";
      return data;
    }
  }

  // Axis ranges: up to the highest closed-discharge pressure and open-discharge flow.
  for (const TSpeedLines& s : screw) {
    for (const study::TScrewLine* line : {&s.Lines.Barrel, &s.Lines.Mean}) {
      const double closed = line->ClosedDischargePressure();
      if (std::isfinite(closed) && closed > data.MaxPressure) data.MaxPressure = closed;
      if (std::isfinite(line->Drag) && line->Drag > data.MaxFlow) data.MaxFlow = line->Drag;
    }
  }
  if (!(data.MaxPressure > 0)) data.MaxPressure = std::max(design.Inputs[TInput::PressureDifference], 1.0);
  if (!(data.MaxFlow > 0)) data.MaxFlow = 1;
  data.MaxPressure *= kHeadroom;
  data.MaxFlow *= kHeadroom;

  for (const TSpeedLines& s : screw) {
    for (const bool mean : {false, true}) {
      const study::TScrewLine line = mean ? s.Lines.Mean : s.Lines.Barrel;
      const double closed = line.ClosedDischargePressure();
      const double end = std::isfinite(closed) && closed > 0 ? closed : data.MaxPressure;
      TChartLine chartLine;
      chartLine.Kind = mean ? TChartLineKind::ScrewMean : TChartLineKind::ScrewBarrel;
      chartLine.Speed = s.Speed;
      chartLine.Current = s.Speed == current;
      chartLine.Points = Sampled(0, end, pointsPerLine, [&line](double p) { return line.Flow(p); });
      data.Lines.push_back(std::move(chartLine));
    }
  }

  if (!design.Dies.empty()) {
    TChartLine die;
    die.Kind = TChartLineKind::Die;
    // Up to the pressure where the die line leaves the flow axis's range.
    const double end = std::min(data.MaxPressure, data.MaxFlow / dieSlope);
    die.Points = Sampled(0, end, pointsPerLine, [dieSlope](double p) { return dieSlope * p; });
    data.Lines.push_back(std::move(die));

    for (const TSpeedLines& s : screw) {
      study::TStudyDesign atSpeed = design;
      atSpeed.Inputs[TInput::ScrewSpeed] = s.Speed;
      try {
        const study::TOperatingPoints points = study::OperatingPoint(atSpeed);
        data.Markers.push_back({false, s.Speed, s.Speed == current, points.Barrel});
        data.Markers.push_back({true, s.Speed, s.Speed == current, points.Mean});
      } catch (const std::exception& error) {
        if (s.Speed == current || data.PointNote.empty()) data.PointNote = error.what();
      }
    }
  }
  return data;
}

}  // namespace morvane::ui
