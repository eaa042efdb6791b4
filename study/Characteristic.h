#pragma once
// The characteristic chart of a design as pure numbers: the screw lines
// Q(dP) on both bases at several speeds, the line of the dies in series, the
// operating points where they meet, and the window that holds them all. The
// command line draws it as SVG, the window with its own charts.
//
//   const TCharacteristic c = Characteristic(design, DefaultSpeeds(50));
//   for (const TChartLine& line : c.Lines) ...   // screw lines, then the die line
//
// Units: pressure difference kgf/cm2 (x), flow cm3/s (y), output kg/hr.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "melt/Units.h"
#include "study/Die.h"
#include "study/OperatingPoint.h"
#include "study/StudyDesign.h"

namespace morvane::study {

enum class TChartLineKind { ScrewBarrel, ScrewMean, Die };

struct TChartPoint {
  double Pressure = 0;  // kgf/cm2
  double Flow = 0;      // cm3/s
};

// A line inside the window: straight from From to To (the report's melt),
// or, for a melt beyond the report's, the curve through Points (From and To
// its ends).
struct TChartLine {
  TChartLineKind Kind = TChartLineKind::ScrewBarrel;
  double Speed = 0;      // rpm (screw lines)
  bool Current = false;  // the design's own speed (screw lines)
  TChartPoint From;
  TChartPoint To;
  std::vector<TChartPoint> Points;  // empty: straight
};

// An operating point: where a screw line meets the die line.
struct TChartMark {
  TChartLineKind Basis = TChartLineKind::ScrewBarrel;  // ScrewBarrel or ScrewMean
  double Speed = 0;
  bool Current = false;
  TOperatingPoint Point;
};

struct TSkipped {
  std::optional<double> Speed;  // rpm; none for the dies
  std::string Reason;           // what follows the speed: ": no drag flow", ", operating point: ..."
};

struct TCharacteristic {
  double MaxPressure = 0;  // the window: 0..MaxPressure by 0..MaxFlow
  double MaxFlow = 0;
  double CurrentSpeed = 0;
  double DieConductance = 0;  // cm3; 0 without dies
  double DieSlope = 0;        // cm3/s per kgf/cm2: K over the melt's viscosity
  std::vector<TChartLine> Lines;
  std::vector<TChartMark> Marks;
  // What is not drawn, each with why: a speed ("0 rpm: a still screw conveys
  // nothing, its line is the back flow alone (below the chart)"), a
  // speed's operating point, or the dies; the chart is drawn without them.
  std::vector<TSkipped> Skipped;
  // The dies' refusal behind a skipped "dies: ...", for its text in other units.
  std::optional<TFault> DieFault;
};

// "0 rpm: no drag flow", the speed written with `sep` as the decimal separator.
std::string SkippedText(const TSkipped& skipped, char sep = '.');

// The pressure (kgf/cm2) at which a falling flow curve reaches 0: doubled
// out from `guess` until the flow is 0 or less, then bisected to the last
// bit. Throws TStudyError when the flow does not fall to 0 at any pressure.
double ClosedDischargePressure(const std::function<double(double)>& flowAt, double guess);

// Points of each curve of a melt beyond the report's.
inline constexpr int kMeltCurvePoints = 81;

// The most speeds one chart draws (this design's own included): each has
// its colour and its line in the legend.
inline constexpr std::size_t kMaxChartSpeeds = 24;

// Five speeds around `current`: 50 %, 75 %, 100 %, 125 % and 150 % of it.
std::vector<double> DefaultSpeeds(double current);

// The speeds a chart of a design at `current` rpm draws for `speeds`: sorted,
// repeated ones dropped, `current` added when missing. Throws TStudyError
// when that makes more than kMaxChartSpeeds.
std::vector<double> ChartSpeeds(double current, std::vector<double> speeds);

// The speeds a chart draws for a text as the user gives it: a list
// "30,50,70" or a range "20:80:4" as sweeps read them, or, for a blank
// text, DefaultSpeeds(current); then as ChartSpeeds above. Throws
// TStudyError on a text that does not read, a listed speed that is not a
// positive finite number of rpm, or too many speeds.
std::vector<double> ChartSpeeds(double current, std::string_view speedsText);

// The chart of `design` at `speeds` (the design's own speed is added when
// missing; the speeds are sorted and repeated ones dropped). Throws
// TStudyError when there are more than kMaxChartSpeeds of them, or when not
// one speed gives a line (with the first reason). A speed whose lines or
// operating points lie beyond the number range (1e308 rpm) is not drawn and
// is named in Skipped: every figure of a chart is finite.
//
// A melt beyond the report's (power law, temperature, flight clearance) is
// drawn as its own curves, sampled at kMeltCurvePoints points: the screw's
// flow on each basis less the leakage, from open to closed discharge, and the
// pressure the dies need for each flow (a power-law melt through power-law
// dies). The marks are the operating points the studies find by bracketing,
// on those curves; DieSlope is then 0 (the dies' line is not straight).
TCharacteristic Characteristic(const TStudyDesign& design, std::vector<double> speeds);

}  // namespace morvane::study
