#include "model/ChannelFlows.h"

#include <cmath>
#include <limits>

#include "model/FloatFault.h"

namespace morvane {

static_assert(std::numeric_limits<long double>::digits == 64,
              "the flow model needs the x87 extended format (64-bit significand) for its intermediates");

namespace {

// The two steps differ only in the diameter they start from: the barrel
// diameter or the mean diameter D - H.
double HelixAngleOn(const TCalcData& d, long double diameter, const TFaultScope& scope, const char* name) {
  return scope.Store(HelixAngleExtended(d.ScrewPitch, diameter), name);
}

// DragShape and PressureShape of the channel on `diameter` with helix angle `angle`.
void StoreShapes(TCalcData& d, long double diameter, double angle, const TFaultScope& scope) {
  const long double H = d.ChannelDepth;
  const long double t = d.ScrewPitch;
  const long double e = d.FlightWidth;
  const long double sinPhi = std::sin(static_cast<long double>(angle));
  const long double cosPhi = std::cos(static_cast<long double>(angle));

  const long double G = (kPiSquared * diameter * diameter * H * (t - e)) / t;
  d.DragShape = scope.Store((sinPhi * (cosPhi * G)) / 2, "DragShape");

  const long double P = (kPi * diameter * H * H * H * (t - e)) / t;
  d.PressureShape = scope.Store((sinPhi * (sinPhi * P)) / ((12 * t) * d.LengthRatio), "PressureShape");
}

}  // namespace

// Each field is written as soon as it is known, so a fault leaves the earlier
// fields of the step set: the run's record of how far it got.
void CalcBarrelFlows(TCalcData& d) {
  const TFaultScope scope("the barrel-diameter flows");
  d.HelixAngle = HelixAngleOn(d, d.BarrelDiameter, scope, "HelixAngle");
  d.ViscosityKgf = scope.Store((0.10197L * d.Viscosity) / 100000, "ViscosityKgf");
  d.RevsPerSecond = scope.Store(static_cast<long double>(d.ScrewSpeed) / 60, "RevsPerSecond");
  StoreShapes(d, d.BarrelDiameter, d.HelixAngle, scope);
  d.Qd = scope.Store(static_cast<long double>(d.DragShape) * d.RevsPerSecond, "Qd");
  d.Qp = scope.Store((static_cast<long double>(d.PressureShape) * d.PressureDifference) / d.ViscosityKgf, "Qp");
  d.ChannelWidth = scope.Store(ChannelWidthExtended(d.HelixAngle, d.ScrewPitch, d.FlightWidth), "ChannelWidth");
}

void CalcMeanFlows(TCalcData& d) {
  const TFaultScope scope("the mean-diameter flows");
  d.MeanDiameter = scope.Store(static_cast<long double>(d.BarrelDiameter) - d.ChannelDepth, "MeanDiameter");
  d.MeanHelixAngle = HelixAngleOn(d, d.MeanDiameter, scope, "MeanHelixAngle");
  StoreShapes(d, d.MeanDiameter, d.MeanHelixAngle, scope);
  d.Qdav = scope.Store(static_cast<long double>(d.DragShape) * d.RevsPerSecond, "Qdav");
  d.Qpav = scope.Store((static_cast<long double>(d.PressureShape) * d.PressureDifference) / d.ViscosityKgf, "Qpav");
}

}  // namespace morvane
