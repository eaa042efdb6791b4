#pragma once
// The pressure difference a real-melt analysis of a design is taken at: with
// dies, where the screw meets them (the barrel basis, as the characteristic
// chart marks it), else the entered one; and the screw's closed-discharge
// pressure, beyond which an entered pressure would drive the melt backwards.
//
//   const TAnalysisPressure p = AnalysisPressure(design);
//   const melt::TMeltAnalysis a = AnalyzeAt(design, p);  // at p.Used

#include <optional>
#include <string>

#include "melt/Analysis.h"
#include "model/Fault.h"
#include "study/StudyDesign.h"

namespace morvane::study {

struct TAnalysisPressure {
  double Entered = 0;             // kgf/cm2, the design's
  double Used = 0;                // kgf/cm2: the operating point's, or the entered one
  bool AtOperatingPoint = false;  // Used is the dies' operating point
  // The barrel basis's closed-discharge pressure, kgf/cm2; none where the
  // screw's flow does not fall to 0 or the design cannot be evaluated.
  std::optional<double> ClosedDischarge;
  std::string PointNote;           // why there are dies but no operating point
  std::optional<TFault> DieFault;  // behind PointNote, for its text in other units

  // The entered pressure lies beyond closed discharge: backward output.
  bool BeyondClosedDischarge() const { return ClosedDischarge && Entered > *ClosedDischarge; }
};

// Never throws: what cannot be found is left out, with PointNote saying why
// for the operating point. Without `closedDischarge` ClosedDischarge is left
// out (a search along the screw's curve that a sweep's row does not show).
TAnalysisPressure AnalysisPressure(const TStudyDesign& design, bool closedDischarge = true);

// The real-melt analysis of the design at the pressure difference `pressure`
// puts it at (Used): the window's Analysis tab, morvane-cli analyze and a
// sweep's melt columns all take it so. Throws what melt::AnalyzeDesign
// throws; `audit` as there.
melt::TMeltAnalysis AnalyzeAt(const TStudyDesign& design, const TAnalysisPressure& pressure, bool audit = true);

}  // namespace morvane::study
