#pragma once
// The characteristic chart as an SVG 1.1 document: axes with units and
// ticks, the screw lines (barrel basis solid, mean diameter dashed, one
// colour per speed, the design's own speed drawn heavy), the die line, the
// operating points marked and labelled, and a legend.

#include <string>

#include "melt/Units.h"
#include "study/Characteristic.h"

namespace morvane::cli {

struct TChartLabels {
  std::string Title;     // the design in a line
  std::string Subtitle;  // the dies, or that there are none
  // The units the chart's numbers are in (the report's by default).
  melt::TUnitSystem Units = melt::TUnitSystem::Legacy;
};

// The chart's pressures, flows, outputs and conductance shown in `units`.
study::TCharacteristic ChartInUnits(study::TCharacteristic chart, melt::TUnitSystem units);

// The SVG text; `sep` is the decimal separator of the labels' numbers.
std::string ChartSvg(const study::TCharacteristic& chart, const TChartLabels& labels, char sep = '.');

// Ticks for 0..max: round steps of 1, 2 or 5 times a power of ten, about
// `count` of them; the values from 0 up to max.
std::vector<double> AxisTicks(double max, int count);

}  // namespace morvane::cli
