/*
 * Computes the leakage over the flights and the power figures of the metering channel from a
 * design's evaluated record. The two functions share no state, but PowerFigures needs Qd and Qp
 * already set in the record. Its steps build on each other: shaft power, dissipation and clearance
 * power come first, then the per-flow figures use them.
 */
#include "melt/Power.h"

#include <cmath>
#include <numbers>

#include "melt/Melt.h"
#include "model/FloatFault.h"
#include "model/OutputRate.h"

namespace morvane::melt {
namespace {

constexpr double kErgPerSecondPerWatt = 1e7;

}  // namespace

double LeakageFlow(const TCalcData& d, double clearance, double viscosityKgf, double pressure) {
  // Returns before any arithmetic, so the other arguments cannot disturb the exact 0.
  if (clearance == 0) return 0;
  const TFaultScope scope("the leakage over the flights");
  const double pi = std::numbers::pi;
  const double axialLength = d.ScrewPitch * d.LengthRatio;
  // The clearance enters cubed: doubling it gives eight times the leakage.
  return scope.Store(pi * pi * d.BarrelDiameter * d.BarrelDiameter * (clearance * clearance * clearance) *
                         std::tan(d.HelixAngle) * pressure / (12 * viscosityKgf * d.FlightWidth * axialLength),
                     "LeakageFlow");
}

TPowerFigures PowerFigures(const TCalcData& d, double channelViscosity, double clearanceViscosity, double clearance,
                           double heatCapacity) {
  // NaN compares false with everything, so the sign test alone would let it through.
  if (!std::isfinite(clearance) || clearance < 0) throw TMeltError("The flight clearance must be 0 cm or more");
  if (!std::isfinite(heatCapacity) || heatCapacity <= 0) {
    throw TMeltError("The heat capacity must be above 0 J/(g K)");
  }
  // Every figure is checked as it is stored: one beyond the number range (a
  // clearance or heat capacity far outside a real machine's) is a fault.
  const TFaultScope scope("the power and melt temperature figures");
  const double phi = d.HelixAngle;
  const double sinPhi = std::sin(phi);
  const double cosPhi = std::cos(phi);
  const double barrelSpeed = std::numbers::pi * d.BarrelDiameter * d.RevsPerSecond;  // Vb, cm/s
  const double axialLength = d.ScrewPitch * d.LengthRatio;
  const double helicalLength = axialLength / sinPhi;  // Z
  // At a = 1/3 the cos2 factors are 2 for shaft power and 4/3 for dissipation; at a = 1 both are
  // 4, so the pressure work vanishes along with the flow.
  const double a = d.Qp / d.Qd;
  const double cos2 = cosPhi * cosPhi;
  const double sin2 = sinPhi * sinPhi;
  const double scale = channelViscosity * barrelSpeed * barrelSpeed * d.ChannelWidth * helicalLength / d.ChannelDepth;

  TPowerFigures f;
  f.Shaft = scope.Store(scale * (cos2 * (1 + 3 * a) + 4 * sin2) / kErgPerSecondPerWatt, "ShaftPower");
  f.Dissipation = scope.Store(scale * (cos2 * (1 + 3 * a * a) + 4 * sin2) / kErgPerSecondPerWatt, "Dissipation");
  f.PressureWork = scope.Store(f.Shaft - f.Dissipation, "PressureWork");
  // The formula divides by the clearance; at 0 the field keeps its default 0 and the sums below
  // still hold.
  if (clearance > 0) {
    f.Clearance = scope.Store(clearanceViscosity * barrelSpeed * barrelSpeed * d.FlightWidth * axialLength /
                                  (clearance * std::tan(phi)) / kErgPerSecondPerWatt,
                              "ClearancePower");
  }
  const double flow = scope.Store(d.Qd - d.Qp, "Flow");  // cm3/s
  if (flow > 0) {
    f.TemperatureRise =
        scope.Store((f.Dissipation + f.Clearance) / (d.Density * heatCapacity * flow), "TemperatureRise");
    // Uses shaft power, not dissipation, so pressure work counts here though it does not heat the
    // melt above. For example, 2880 W at 28.8 kg/h gives 0.1 kWh/kg.
    f.SpecificEnergy = scope.Store((f.Shaft + f.Clearance) / 1000 / OutputRate(flow, d.Density), "SpecificEnergy");
  }
  return f;
}

}  // namespace morvane::melt
