#include "melt/ConvergedWats.h"

#include <boost/math/quadrature/gauss_kronrod.hpp>
#include <cmath>
#include <string>

#include "melt/Melt.h"
#include "melt/NumericFailure.h"

namespace morvane::melt {
namespace {

// Cross-channel velocity profile v(xi) = xi (2 - 3 xi): zero at 2/3.
double CrossProfile(double xi) { return xi * (2 - 3 * xi); }

}  // namespace

double ConvergedWats(double axialLength, double channelDepth, double qd, double qp, double helixAngle) {
  const double a = qp / qd;
  const double sinPhi = std::sin(helixAngle);
  const double cosPhi = std::cos(helixAngle);
  const double lead = (1.0 / 3) * (axialLength / channelDepth) / (1 + a);
  const double angle = sinPhi * cosPhi;
  if (!std::isfinite(a) || !std::isfinite(lead) || angle == 0 || !std::isfinite(angle)) {
    throw TMeltError("The converged strain has no finite value for this design (flow ratio " + std::to_string(a) + ")");
  }
  const auto shear = [&](double xi) {
    const double cross = 1 - 3 * xi;
    const double down = 1 + 3 * a - 6 * xi * a;
    return std::sqrt(4 * cross * cross * (sinPhi * sinPhi) + (cosPhi * cosPhi) * (down * down));
  };
  // x = 1 - u^2, dx = -2u du: the integrand of the report's sum times 2u,
  // written in u so that nothing cancels near the barrel.
  const auto integrand = [&](double u) {
    const double u2 = u * u;
    const double x = 1 - u2;
    const double root = std::sqrt(4 - 3 * u2);  // sqrt(1 + 3x)
    const double y = u2 / 2 + u * root / 2;     // the companion layer
    const double vy = CrossProfile(y);
    const double vx = x * (3 * u2 - 1);                    // v(x), with 2 - 3x = 3u^2 - 1
    const double w = vy / (vy - vx);                       // the upper layer's share of the time
    const double share2u = 6 * x * u * (u + root) / root;  // r(x) 2u: r = 3x(1 - x + s)/s, s = u root
    const double numerator = lead * (w * shear(x) + (1 - w) * shear(y));
    const double divisor = angle * (y * (1 - y) + w * (x - y) * (1 - x - y));
    return numerator / divisor * share2u;
  };
  double error = 0;
  const double wats = GuardNumeric(
      [&] {
        return boost::math::quadrature::gauss_kronrod<double, 31>::integrate(integrand, 0.0, 1 / std::sqrt(3.0), 15,
                                                                             1e-12, &error);
      },
      [](TNumericFailure failure) {
        return TMeltError("The converged strain has no finite value for this design: " +
                          std::string(NumericFailureText(failure)));
      });
  if (!std::isfinite(wats)) throw TMeltError("The converged strain has no finite value for this design");
  return wats;
}

}  // namespace morvane::melt
