#include "melt/Power.h"

#include <cmath>
#include <numbers>

#include "melt/Melt.h"

namespace morvane::melt {
namespace {

constexpr double kErgPerSecondPerWatt = 1e7;

}  // namespace

double LeakageFlow(const TCalcData& d, double clearance, double viscosityKgf, double pressure) {
  if (clearance == 0) return 0;
  const double pi = std::numbers::pi;
  const double axialLength = d.ScrewPitch * d.LengthRatio;
  return pi * pi * d.BarrelDiameter * d.BarrelDiameter * (clearance * clearance * clearance) * std::tan(d.HelixAngle) *
         pressure / (12 * viscosityKgf * d.FlightWidth * axialLength);
}

TPowerFigures PowerFigures(const TCalcData& d, double channelViscosity, double clearanceViscosity, double clearance,
                           double heatCapacity) {
  if (!std::isfinite(clearance) || clearance < 0) throw TMeltError("The flight clearance must be 0 cm or more");
  if (!std::isfinite(heatCapacity) || heatCapacity <= 0) {
    throw TMeltError("The heat capacity must be above 0 J/(g K)");
  }
  const double phi = d.HelixAngle;
  const double sinPhi = std::sin(phi);
  const double cosPhi = std::cos(phi);
  const double barrelSpeed = std::numbers::pi * d.BarrelDiameter * d.RevsPerSecond;  // Vb, cm/s
  const double axialLength = d.ScrewPitch * d.LengthRatio;
  const double helicalLength = axialLength / sinPhi;  // Z
  const double a = d.Qp / d.Qd;
  const double cos2 = cosPhi * cosPhi;
  const double sin2 = sinPhi * sinPhi;
  const double scale = channelViscosity * barrelSpeed * barrelSpeed * d.ChannelWidth * helicalLength / d.ChannelDepth;

  TPowerFigures f;
  f.Shaft = scale * (cos2 * (1 + 3 * a) + 4 * sin2) / kErgPerSecondPerWatt;
  f.Dissipation = scale * (cos2 * (1 + 3 * a * a) + 4 * sin2) / kErgPerSecondPerWatt;
  f.PressureWork = f.Shaft - f.Dissipation;
  if (clearance > 0) {
    f.Clearance = clearanceViscosity * barrelSpeed * barrelSpeed * d.FlightWidth * axialLength /
                  (clearance * std::tan(phi)) / kErgPerSecondPerWatt;
  }
  const double flow = d.Qd - d.Qp;  // cm3/s
  if (flow > 0) {
    f.TemperatureRise = (f.Dissipation + f.Clearance) / (d.Density * heatCapacity * flow);
    f.SpecificEnergy = (f.Shaft + f.Clearance) / 1000 / (3.6 * flow * d.Density);
  }
  return f;
}

}  // namespace morvane::melt
