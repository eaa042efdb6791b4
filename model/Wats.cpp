/*
 * Adds up the strain of paired layers, one slice at a time. For each position the loop finds the
 * companion layer, the weight between the two, their flow share and both shear rates, then adds
 * strain times share times slice width. Later steps use the stored, rounded results of earlier
 * ones, and a fault in a store throws before the next step begins.
 */
#include "model/Wats.h"

#include <cmath>

#include "model/FloatFault.h"

namespace morvane {
namespace {

// Cross-channel velocity profile v(xi) = xi (2 - 3 xi): zero at 2/3.
long double CrossProfile(long double xi) { return xi * (2 - 3 * xi); }

// Magnitude of the shear rate at relative depth xi.
long double ShearMagnitude(long double xi, long double sinPhi, long double cosPhi, long double qp, long double qd) {
  const long double cross = 1 - 3 * xi;
  const long double down = 1 + 3 * qp / qd - 6 * xi * qp / qd;
  return std::sqrt(4 * cross * cross * (sinPhi * sinPhi) + (cosPhi * cosPhi) * (down * down));
}

}  // namespace

double CalcWats(int sliceCount, double axialLength, double channelDepth, double qd, double qp, double helixAngle) {
  const TFaultScope scope("the weighted average total strain sum");
  const long double twoThirds = 2.0L / 3;
  const double sliceWidth = scope.Store((1 - twoThirds) / sliceCount, "SliceWidth");

  const long double phi = helixAngle;
  const long double sinPhi = std::sin(phi);
  const long double cosPhi = std::cos(phi);
  const long double Qd = qd;
  const long double Qp = qp;
  const long double L = axialLength;
  const long double H = channelDepth;

  double strainSum = 0.0;
  double x = 2.0 / 3.0;  // the double just below 2/3
  for (int k = 0; k < sliceCount; ++k) {
    const long double X = x;
    // The last point lies one slice short of 1, at about 0.9917 for 40 slices; at 1 this division
    // and the later one by s would have a zero divisor.
    const double y = scope.Store((1 - X) / 2 * (1 + std::sqrt((1 + 3 * X) / (1 - X))), "CompanionPosition");
    const long double Y = y;
    // Above 2/3 the profile is negative at X and positive at Y, so the weight lies between 0 and
    // 1: X = 0.8 gives y near 0.512 and a weight near 0.426.
    const double w = scope.Store(1 / (1 - CrossProfile(X) / CrossProfile(Y)), "UpperWeight");
    const long double W = w;
    const long double s = std::sqrt(1 + 2 * X - 3 * X * X);
    const double r = scope.Store(3 * X * (1 - X + s) / s, "FlowShare");
    const double gx = scope.Store(ShearMagnitude(X, sinPhi, cosPhi, Qp, Qd), "UpperShear");
    const double gy = scope.Store(ShearMagnitude(Y, sinPhi, cosPhi, Qp, Qd), "CompanionShear");

    const long double numerator = (1.0L / 3) * (L / H) * (1 / (1 + Qp / Qd)) * (W * gx + (1 - W) * gy);
    const long double divisor = sinPhi * cosPhi * (Y * (1 - Y) + W * (X - Y) * (1 - X - Y));
    const double strain = scope.Store(numerator / divisor, "TotalStrain");

    // Widening strain keeps the product and the sum extended, so rounding to double happens only
    // in the store.
    strainSum = scope.Store(strainSum + static_cast<long double>(strain) * r * sliceWidth, "StrainSum");
    x = scope.Store(X + sliceWidth, "UpperPosition");
  }
  return strainSum;
}

}  // namespace morvane
