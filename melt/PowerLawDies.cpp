#include "melt/PowerLawDies.h"

#include <cmath>
#include <numbers>
#include <string>

#include "melt/Melt.h"
#include "melt/MessageNumber.h"

namespace morvane::melt {
namespace {

void RequirePositive(double value, const char* die, const char* dimension) {
  if (!std::isfinite(value) || value <= 0) {
    throw TMeltError(std::string("The ") + die + "'s " + dimension + " must be above 0 cm (got " +
                     MessageNumber(value) + ")");
  }
}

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

TShape Shape(const TPowerLawDie& die) {
  TShape shape;
  switch (die.Kind) {
    case TPowerLawDie::TKind::Capillary:
      RequirePositive(die.Radius, "capillary", "radius");
      RequirePositive(die.Length, "capillary", "length");
      shape.Round = true;
      shape.Cube = die.Radius * die.Radius * die.Radius;
      shape.StressFactor = die.Radius / (2 * die.Length);
      return shape;
    case TPowerLawDie::TKind::Slit: {
      RequirePositive(die.Width, "slit", "width");
      RequirePositive(die.Height, "slit", "height");
      RequirePositive(die.Length, "slit", "length");
      const double half = die.Height / 2;
      shape.Cube = die.Width * half * half;
      shape.StressFactor = die.Height / (2 * die.Length);
      return shape;
    }
    case TPowerLawDie::TKind::Annulus: {
      RequirePositive(die.Outer, "annulus", "outer radius");
      RequirePositive(die.Length, "annulus", "length");
      if (!std::isfinite(die.Inner) || die.Inner < 0 || die.Inner >= die.Outer) {
        throw TMeltError("The annulus's inner radius must lie in [0, outer radius) (got " + MessageNumber(die.Inner) +
                         ")");
      }
      const double gap = die.Outer - die.Inner;
      const double half = gap / 2;
      shape.Cube = std::numbers::pi * (die.Outer + die.Inner) * half * half;
      shape.StressFactor = gap / (2 * die.Length);
      return shape;
    }
  }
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

double PowerLawDieFlow(const TPowerLawDie& die, double pressureDrop, double consistency, double flowIndex) {
  ValidateFlowIndex(consistency, flowIndex);
  const TShape shape = Shape(die);
  const double wallRate = std::pow(shape.StressFactor * std::abs(pressureDrop) / consistency, 1 / flowIndex);
  return Checked(std::copysign(FlowFactor(shape, flowIndex) * shape.Cube * wallRate, pressureDrop));
}

double PowerLawDiePressure(const TPowerLawDie& die, double flow, double consistency, double flowIndex) {
  ValidateFlowIndex(consistency, flowIndex);
  const TShape shape = Shape(die);
  const double wallRate = std::abs(flow) / (FlowFactor(shape, flowIndex) * shape.Cube);
  return Checked(std::copysign(consistency * std::pow(wallRate, flowIndex) / shape.StressFactor, flow));
}

double NewtonianConductance(const TPowerLawDie& die) { return PowerLawDieFlow(die, 1.0, 1.0, 1.0); }

}  // namespace morvane::melt
