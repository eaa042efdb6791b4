/*
 * Finds the closed-discharge pressure and then the operating point, in separate try blocks so that
 * a failure in one leaves the other standing. Used starts as the entered pressure and gives way
 * only to a finite operating point, and AnalyzeAt runs the analysis at it.
 */
#include "study/AnalysisPressure.h"

#include <cmath>
#include <exception>

#include "melt/Analysis.h"
#include "study/Characteristic.h"
#include "study/MeltOperatingPoint.h"
#include "study/OperatingPoint.h"

namespace morvane::study {

TAnalysisPressure AnalysisPressure(const TStudyDesign& design, bool closedDischarge) {
  TAnalysisPressure pressure;
  pressure.Entered = design.Inputs[TInput::PressureDifference];
  pressure.Used = pressure.Entered;
  const bool reportMelt = design.Melt.IsReportModel();
  try {
    if (!closedDischarge) {
      // Left out.
    } else if (reportMelt) {
      const TScrewLine line = ScrewLines(design.Inputs).Barrel;
      // A line without a positive slope does not fall to zero flow as pressure rises.
      if (line.Slope > 0) pressure.ClosedDischarge = line.ClosedDischargePressure();
    } else {
      const melt::TMeltScrew screw(design.Inputs, design.Melt);
      // The search brackets a change from forward flow to none, so it needs forward flow at zero
      // pressure.
      if (screw.Flow(0) > 0) {
        // Only a starting point: with a guess of 100 and closure at 350, the search tries 100, 200
        // and 400, then bisects between 200 and 400.
        const double guess = ScrewLines(screw.Evaluation()).Barrel.ClosedDischargePressure();
        pressure.ClosedDischarge = ClosedDischargePressure([&screw](double p) { return screw.Flow(p); }, guess);
      }
    }
  } catch (const std::exception&) {
    pressure.ClosedDischarge.reset();  // the analysis itself says what is wrong
  }
  if (pressure.ClosedDischarge && !std::isfinite(*pressure.ClosedDischarge)) pressure.ClosedDischarge.reset();
  if (design.Dies.empty()) return pressure;
  try {
    const TOperatingPoints points = reportMelt ? OperatingPoint(design) : MeltOperatingPoint(design);
    if (std::isfinite(points.Barrel.Pressure)) {
      pressure.Used = points.Barrel.Pressure;
      pressure.AtOperatingPoint = true;
    } else {
      pressure.PointNote = "the operating point lies beyond the number range";
    }
  } catch (const TDieError& error) {
    pressure.PointNote = error.what();
    pressure.DieFault = error;
  } catch (const std::exception& error) {
    pressure.PointNote = error.what();
  }
  return pressure;
}

melt::TMeltAnalysis AnalyzeAt(const TStudyDesign& design, const TAnalysisPressure& pressure, bool audit) {
  TInputValues inputs = design.Inputs;
  // Only the local copy changes; the design keeps its entered pressure.
  inputs[TInput::PressureDifference] = pressure.Used;
  return melt::AnalyzeDesign(inputs, design.Melt, audit);
}

}  // namespace morvane::study
