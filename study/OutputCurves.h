#pragma once
// Output against a melt property: the flow index n (0.2 to 1.0) or the melt
// temperature T (the reference temperature +- 50 K), everything else as the
// design and melt stand.
//
//   output at dP      3.6 (Q(dP) - Q_L(dP)) rho at the design's entered dP
//   operating point   where the screw meets the dies (with dies)
//
// A Newtonian melt is drawn against n as the power-law melt whose
// consistency is its viscosity. Points without an answer are left out.

#include <string>
#include <vector>

#include "study/StudyDesign.h"

namespace morvane::study {

enum class TOutputAgainst { FlowIndex, MeltTemperature };

struct TOutputPoint {
  double X = 0;       // n, or T in degC
  double Output = 0;  // kg/hr
};

struct TOutputCurves {
  TOutputAgainst Against = TOutputAgainst::FlowIndex;
  std::vector<TOutputPoint> AtPressure;      // at the entered dP
  std::vector<TOutputPoint> OperatingPoint;  // barrel basis, with dies
  std::string Note;                          // why a curve is missing or empty
};

// `count` (at least 2) evenly spaced values of the property.
TOutputCurves OutputCurves(const TStudyDesign& design, TOutputAgainst against, int count = 41);

}  // namespace morvane::study
