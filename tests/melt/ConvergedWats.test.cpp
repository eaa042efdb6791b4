// The converged strain integral against the report's slice sums carried to
// the limit: Richardson extrapolation of sums with 40, 160, ... slices.
#include "melt/ConvergedWats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "melt/Melt.h"
#include "model/Wats.h"

namespace morvane::melt {
namespace {

constexpr double kAxialLength = 90.0;
constexpr double kDepth = 0.28;
constexpr double kQd = 24.261083792481077;
constexpr double kHelixAngle = 0.30816907111598496;

// The left sum's error runs in powers of the square root of the slice width
// (the integrand grows like 1/sqrt(1 - x) at the barrel): with the slice
// count four times larger each step, the j-th column removes the term in
// width^(j/2), which falls by 2^j.
double ExtrapolatedSum(double qp, double helixAngle) {
  std::vector<double> row;
  int slices = 40;
  for (int k = 0; k < 7; ++k, slices *= 4) {
    std::vector<double> next{CalcWats(slices, kAxialLength, kDepth, kQd, qp, helixAngle)};
    for (std::size_t j = 1; j <= row.size(); ++j) {
      const double factor = std::pow(2.0, static_cast<double>(j)) - 1;
      next.push_back(next[j - 1] + (next[j - 1] - row[j - 1]) / factor);
    }
    row = next;
  }
  return row.back();
}

TEST(ConvergedWats, IsTheLimitOfTheSliceSums) {
  const struct {
    const char* Name;
    double Qp;
    double HelixAngle;
  } cases[] = {
      {"initial inputs", 2.333291918852064, kHelixAngle},
      {"no pressure flow", 0.0, kHelixAngle},
      {"pressure flow equal to drag flow", kQd, kHelixAngle},
      {"negative pressure flow", -kQd / 2, kHelixAngle},
      {"steep helix", 2.333291918852064, 0.9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const double converged = ConvergedWats(kAxialLength, kDepth, kQd, c.Qp, c.HelixAngle);
    EXPECT_NEAR(converged, ExtrapolatedSum(c.Qp, c.HelixAngle), 1e-7 * std::abs(converged));
  }
}

TEST(ConvergedWats, LiesBeyondTheFortySliceSum) {
  // The left sum never reaches the barrel, where the strain is largest: the
  // 40-slice figure of the initial design (2123.601) is below the limit.
  const double converged = ConvergedWats(kAxialLength, kDepth, kQd, 2.333291918852064, kHelixAngle);
  EXPECT_GT(converged, 2123.6012688501683);
  EXPECT_LT(converged, 1.2 * 2123.6012688501683);
}

TEST(ConvergedWats, NoFiniteValueIsAnError) {
  EXPECT_THROW((void)ConvergedWats(kAxialLength, kDepth, 0.0, 1.0, kHelixAngle), TMeltError);
  EXPECT_THROW((void)ConvergedWats(kAxialLength, 0.0, kQd, 1.0, kHelixAngle), TMeltError);
  EXPECT_THROW((void)ConvergedWats(kAxialLength, kDepth, kQd, -kQd, kHelixAngle), TMeltError);
  EXPECT_THROW((void)ConvergedWats(kAxialLength, kDepth, kQd, 1.0, 0.0), TMeltError);
}

}  // namespace
}  // namespace morvane::melt
