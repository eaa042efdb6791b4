#pragma once
// The chart of a fitted melt law: viscosity against shear rate on log-log
// axes, the measured points as markers and the fitted law as a line, one
// colour per temperature, with a legend. SVG 1.1.

#include <string>
#include <vector>

namespace morvane::cli {

struct TFitChartPoint {
  double ShearRate = 0;  // 1/s
  double Viscosity = 0;  // Pa s
};

struct TFitChartSeries {
  std::string Label;                     // "200 degC"
  std::vector<TFitChartPoint> Measured;  // markers
  std::vector<TFitChartPoint> Fitted;    // the law, a line
};

// `title` and `subtitle` head the chart. Points that are not finite and
// above 0 are left out (they have no place on a log axis).
std::string FitChartSvg(const std::vector<TFitChartSeries>& series, const std::string& title,
                        const std::string& subtitle);

// Decades 10^k spanning [low, high] (both > 0): the axis's ends and ticks.
std::vector<double> DecadeTicks(double low, double high);

}  // namespace morvane::cli
