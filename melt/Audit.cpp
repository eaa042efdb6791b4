/*
 * Sets the report's shape factors and strain sum beside values recomputed from the same design,
 * which it only reads.
 */
#include "melt/Audit.h"

#include <cmath>

#include "melt/ConvergedWats.h"
#include "melt/Melt.h"
#include "model/ShapeFactors.h"

namespace morvane::melt {

TAudit AuditDesign(const TCalcData& d) {
  const double ratio = d.ChannelDepth / d.ChannelWidth;
  // The negated comparison also refuses NaN, as from 0/0.
  if (!(ratio > 0) || !std::isfinite(ratio)) {
    throw TMeltError("The exact shape factors need a channel depth over width above 0");
  }
  TAudit audit;
  audit.DragFactorExact = ExactDragShapeFactor(ratio);
  audit.PressureFactorExact = ExactPressureShapeFactor(ratio);
  audit.DragFactorReport = d.Fde;
  audit.PressureFactorReport = d.Fpe;
  // ConvergedWats divides by Qd, so at 0 both strains stay empty and WatsDifference returns none.
  if (d.Qd != 0) {
    audit.WatsConverged = ConvergedWats(d.AxialLength, d.ChannelDepth, d.Qd, d.Qp, d.HelixAngle);
    audit.WatsReport = d.Wats;
  }
  return audit;
}

}  // namespace morvane::melt
