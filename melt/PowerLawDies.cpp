#include "melt/PowerLawDies.h"

#include <cmath>
#include <numbers>

#include "melt/Melt.h"
#include "melt/MessageNumber.h"

namespace morvane::melt {
namespace {

void ValidateFlowIndex(double consistency, double flowIndex) {
  if (!std::isfinite(consistency) || consistency <= 0) {
    throw TMeltError("The consistency must be above 0 (got " + MessageNumber(consistency) + ")");
  }
  if (!IsFlowIndex(flowIndex)) throw TMeltError(FlowIndexRefusal("The flow index", flowIndex));
}

// A die as Q = f(n) C (S dP / m)^(1/n): C and S from the geometry alone,
// f(n) = pi n/(3n+1) for a round die and 2n/(2n+1) for a slit.
struct TShape {
  double StressFactor = 0;  // S: the wall stress per unit pressure drop
  double Cube = 0;          // C: R^3, or W (H/2)^2
  bool Round = false;
};

TShape Shape(const TDie& die) {
  const TDieDuct duct = DuctOf(die);
  TShape shape;
  if (duct.Round) {
    shape.Round = true;
    shape.Cube = duct.Radius * duct.Radius * duct.Radius;
    shape.StressFactor = duct.Radius / (2 * duct.Length);
    return shape;
  }
  const double half = duct.Gap / 2;
  shape.Cube = duct.Width * half * half;
  shape.StressFactor = duct.Gap / (2 * duct.Length);
  return shape;
}

double FlowFactor(const TShape& shape, double n) {
  return shape.Round ? std::numbers::pi * n / (3 * n + 1) : 2 * n / (2 * n + 1);
}

double Checked(double value) {
  if (!std::isfinite(value)) throw TMeltError("The die flow is beyond the number range for these conditions");
  return value;
}

}  // namespace

double PowerLawDieFlow(const TDie& die, double pressureDrop, double consistency, double flowIndex) {
  ValidateFlowIndex(consistency, flowIndex);
  const TShape shape = Shape(die);
  const double wallRate = std::pow(shape.StressFactor * std::abs(pressureDrop) / consistency, 1 / flowIndex);
  return Checked(std::copysign(FlowFactor(shape, flowIndex) * shape.Cube * wallRate, pressureDrop));
}

double PowerLawDiePressure(const TDie& die, double flow, double consistency, double flowIndex) {
  ValidateFlowIndex(consistency, flowIndex);
  const TShape shape = Shape(die);
  const double wallRate = std::abs(flow) / (FlowFactor(shape, flowIndex) * shape.Cube);
  return Checked(std::copysign(consistency * std::pow(wallRate, flowIndex) / shape.StressFactor, flow));
}

double DuctConductance(const TDie& die) { return PowerLawDieFlow(die, 1.0, 1.0, 1.0); }

}  // namespace morvane::melt
