#pragma once
// What the characteristic chart shows, as plain numbers: the screw lines of a
// design at several speeds on both bases, the die line of the dies in
// series, and the operating points where they meet.
//
//   screw line   Q = A - B dP   from dP = 0 (open discharge) to A/B (closed)
//   die line     Q = K dP / mu  through the origin
//   point        where the two meet (study::OperatingPoint)
//
// The numbers come from the study library's characteristic (study::Characteristic),
// each straight line sampled at evenly spaced points for drawing and CSV; the
// curves of a melt beyond the report's are the library's own points.
// A design that cannot be evaluated gives no lines and a Note saying why; a
// speed or operating point the library leaves out is named in PointNote.

#include <string>
#include <vector>

#include "melt/Units.h"
#include "study/Characteristic.h"
#include "study/OperatingPoint.h"
#include "study/StudyDesign.h"

namespace morvane::ui {

// The study library's kinds of line and its points (kgf/cm2, cm3/s).
using study::TChartLineKind;
using study::TChartPoint;

struct TChartLine {
  TChartLineKind Kind = TChartLineKind::ScrewBarrel;
  double Speed = 0;      // rpm; 0 for the die line
  bool Current = false;  // the design's own speed
  std::vector<TChartPoint> Points;
};

struct TChartMarker {
  bool Mean = false;  // mean-diameter basis, else barrel (corrected)
  double Speed = 0;
  bool Current = false;
  study::TOperatingPoint Point;
};

struct TChartData {
  std::vector<TChartLine> Lines;
  std::vector<TChartMarker> Markers;
  double MaxPressure = 0;  // axis ranges that hold every line
  double MaxFlow = 0;
  double Density = 0;     // g/cm3, for outputs of plotted points
  std::string Note;       // why nothing is drawn
  std::string PointNote;  // why there is no operating point (with dies)
};

// Points of each straight line as drawn.
inline constexpr int kChartLinePoints = 41;

// The chart of `design` at `speeds`, each straight line sampled at
// `pointsPerLine` (at least 2) evenly spaced pressures; a refusal of the dies
// in the notes is written in `units`.
TChartData CharacteristicData(const study::TStudyDesign& design, const std::vector<double>& speeds,
                              int pointsPerLine = kChartLinePoints,
                              melt::TUnitSystem units = melt::TUnitSystem::Legacy);

}  // namespace morvane::ui
