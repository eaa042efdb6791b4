/*
 * Computes the factors that correct the barrel-diameter flows for channel curvature and edge
 * effects. The three public functions do not depend on one another, but CalcBarrelFlows must have
 * run first, because they read HelixAngle or ChannelWidth from the record.
 */
#include "model/CorrectionFactors.h"

#include <cmath>

#include "model/FloatFault.h"

namespace morvane {

void CalcCurvatureFactors(TCalcData& d) {
  const TFaultScope scope("the curvature correction factors");
  const double q = scope.Store(static_cast<long double>(d.ChannelDepth) / d.BarrelDiameter, "DepthRatio");
  // a: the root diameter D - 2H over the barrel diameter.
  const long double a = scope.Store(1 - 2 * static_cast<long double>(q), "RootRatio");
  const long double L = std::log(a);
  // The logarithm needs a positive ratio: a depth of half the diameter makes a zero, and a greater
  // depth makes it negative. Checking here names the logarithm as the failing quantity. A depth of
  // 0 gets past with L = 0 and ends as 0/0 in CurvatureTermA.
  scope.Check("ln RootRatio");
  const long double aa = a * a;

  const long double A = scope.Store(((1 - aa) / L + (aa + 1)) * (aa - 1), "CurvatureTermA");
  const long double T = (L * (2 * a)) / (1 - aa);
  const long double B = scope.Store((1 - T * T) * (1 - aa), "CurvatureTermB");
  const long double C = scope.Store((L * ((2 * a) * a)) / (1 - aa) + 1, "CurvatureTermC");

  const long double phi = d.HelixAngle;
  const long double tanPhi = std::tan(phi);
  const long double sinPhi = std::sin(phi);
  const long double delta = A - tanPhi * (tanPhi * (2 * B));
  const long double oneMinusA = 1 - a;

  d.Fdc = scope.Store((tanPhi * (tanPhi * (C * A))) / (delta * (sinPhi * (sinPhi * oneMinusA))), "Fdc");
  d.Fpc = scope.Store((tanPhi * (tanPhi * ((3 * B) * A))) /
                          (delta * (sinPhi * (sinPhi * ((((oneMinusA * 2) * oneMinusA) * oneMinusA))))),
                      "Fpc");
}

namespace {

// r = H / W and x = exp(-r), each rounded to double as it is formed.
double EdgeDecay(const TCalcData& d, const TFaultScope& scope) {
  const double r = scope.Store(static_cast<long double>(d.ChannelDepth) / d.ChannelWidth, "DepthWidthRatio");
  return scope.Store(std::exp(-static_cast<long double>(r)), "EdgeDecay");
}

}  // namespace

void CalcFde(TCalcData& d) {
  const TFaultScope scope("the drag-flow edge-effect factor");
  const long double x = EdgeDecay(d, scope);
  // The coefficients sum to 1, so the factor tends to 1 as H/W goes to 0. For H = 0.28 and W =
  // 7.718, r is 0.0363, x is 0.964 and Fde is about 0.987.
  d.Fde = scope.Store(1.8133L * x - 1.65001L * x * x + 1.19098L * x * x * x - 0.35427L * x * x * x * x * x, "Fde");
}

void CalcFpe(TCalcData& d) {
  const TFaultScope scope("the pressure-flow edge-effect factor");
  const long double x = EdgeDecay(d, scope);
  // These coefficients also sum to 1, but the powers differ: there is a fourth-power term and no
  // cubic one.
  d.Fpe = scope.Store(1.0627L * x + 0.32003L * x * x - 0.85251L * x * x * x * x + 0.46978L * x * x * x * x * x, "Fpe");
}

}  // namespace morvane
