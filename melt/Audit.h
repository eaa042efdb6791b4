#pragma once
// The model audit: the report's approximations beside the theory they fit,
// for one evaluated design.
//   - the exact-series shape factors Fd(H/W), Fp(H/W) beside the report's
//     polynomial fits Fde, Fpe;
//   - the converged strain integral beside the report's 40-slice WATS.
// The differences are (report - exact) / exact in percent. Nothing here
// changes a figure of the report.

#include <optional>

#include "model/CalcData.h"

namespace morvane::melt {

struct TAudit {
  double DragFactorExact = 0;       // Fd(H/W)
  double PressureFactorExact = 0;   // Fp(H/W)
  double DragFactorReport = 0;      // Fde
  double PressureFactorReport = 0;  // Fpe
  // The strain sums; none for a screw with no drag flow (a screw speed of
  // 0), whose strain per unit of flow has no value.
  std::optional<double> WatsConverged;
  std::optional<double> WatsReport;  // the 40-slice sum

  double DragFactorDifference() const { return PercentDifference(DragFactorReport, DragFactorExact); }
  double PressureFactorDifference() const { return PercentDifference(PressureFactorReport, PressureFactorExact); }
  std::optional<double> WatsDifference() const {
    if (!WatsReport || !WatsConverged) return std::nullopt;
    return PercentDifference(*WatsReport, *WatsConverged);
  }

  static double PercentDifference(double report, double exact) { return 100 * (report - exact) / exact; }
};

// `design` must be evaluated through the strain stage, or through the mean
// stage when it has no drag flow. Throws TMeltError when
// the design has no exact factors or no converged strain (H/W not above 0, a
// strain integral without a finite value).
TAudit AuditDesign(const TCalcData& design);

}  // namespace morvane::melt
