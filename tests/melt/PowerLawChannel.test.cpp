// Flat-plate channel flow of a power-law melt: the closed-form limits, and a
// check of the solution against its own definition by quadrature.
#include "melt/PowerLawChannel.h"

#include <gtest/gtest.h>

#include <boost/math/quadrature/tanh_sinh.hpp>
#include <cmath>
#include <string>

#include "melt/Melt.h"

namespace morvane::melt {
namespace {

struct TChannelCase {
  const char* Name;
  double V;  // plate speed
  double H;  // gap
  double G;  // pressure gradient
  double M;  // consistency
};

// Speeds, gaps and gradients of real channels (cm/s, cm, kgf/cm3, kgf s^n/cm2)
// and some far from them: back-flow inside the gap, a gradient that helps the
// flow, a plate running backwards, a gradient alone.
const TChannelCase kCases[] = {
    {"initial design", 14.137, 0.28, 100.0 / 295.9, 0.0030591},
    {"light back-pressure", 14.137, 0.28, 0.01, 0.0030591},
    {"closed discharge region", 5.0, 0.3, 2.0, 0.001},
    {"strong back-flow", 1.0, 0.5, 5.0, 0.001},
    {"gradient helps the flow", 10.0, 0.2, -0.5, 0.002},
    {"plate backwards", -3.0, 0.4, 0.3, 0.002},
    {"plate backwards, gradient forwards", -3.0, 0.4, -0.3, 0.002},
    {"gradient alone", 0.0, 0.25, 0.2, 0.003},
    {"tiny gradient", 20.0, 0.1, 1e-12, 0.01},
    {"deep channel", 50.0, 3.0, 0.05, 0.05},
    {"thin film", 0.5, 1e-3, 10.0, 1e-4},
};

const double kFlowIndices[] = {0.05, 0.2, 0.35, 0.5, 0.7, 1.0, 1.2, 1.5};

TEST(PowerLawChannel, FlowIndexOneIsTheNewtonianLine) {
  for (const TChannelCase& c : kCases) {
    SCOPED_TRACE(c.Name);
    const double drag = c.V * c.H / 2;
    const double pressure = c.H * c.H * c.H * c.G / (12 * c.M);
    const double q = FlatPlateFlow(c.V, c.H, c.G, c.M, 1.0);
    // Relative to the size of the two terms: the net flow itself passes
    // through zero at closed discharge.
    EXPECT_NEAR(q, drag - pressure, 1e-12 * (std::abs(drag) + std::abs(pressure)));
  }
}

TEST(PowerLawChannel, NoGradientGivesHalfThePlateSpeedForEveryFlowIndex) {
  for (const TChannelCase& c : kCases) {
    for (const double n : kFlowIndices) {
      SCOPED_TRACE(std::string(c.Name) + ", n = " + std::to_string(n));
      EXPECT_NEAR(FlatPlateFlow(c.V, c.H, 0.0, c.M, n), c.V * c.H / 2, 1e-14 * std::abs(c.V * c.H));
    }
  }
}

TEST(PowerLawChannel, PlateAtRestIsThePowerLawSlit) {
  for (const TChannelCase& c : kCases) {
    for (const double n : kFlowIndices) {
      SCOPED_TRACE(std::string(c.Name) + ", n = " + std::to_string(n));
      const double slit =
          (2 * n / (2 * n + 1)) * std::pow(c.H / 2, 2) * std::pow(c.H * std::abs(c.G) / (2 * c.M), 1 / n);
      const double expected = c.G > 0 ? -slit : slit;
      EXPECT_NEAR(FlatPlateFlow(0.0, c.H, c.G, c.M, n), expected, 1e-12 * slit);
      EXPECT_NEAR(SlitFlowPerWidth(c.H, c.G, c.M, n), -expected, 1e-12 * slit);
    }
  }
}

// The shear rate of the solution at depth y, from its root stress.
double ShearRate(double rootStress, double G, double M, double n, double y) {
  const double tau = rootStress + G * y;
  return std::copysign(std::pow(std::abs(tau) / M, 1 / n), tau);
}

// Integral of f over [0, H], split where the stress changes sign: the rate
// behaves like |y - kink|^(1/n) there, which tanh-sinh takes at an end.
template <class F>
double Integrate(F f, double H, double kink) {
  static boost::math::quadrature::tanh_sinh<double> rule;
  if (kink > 0 && kink < H) return rule.integrate(f, 0.0, kink, 1e-12) + rule.integrate(f, kink, H, 1e-12);
  return rule.integrate(f, 0.0, H, 1e-12);
}

TEST(PowerLawChannel, SolutionMeetsThePlatesAndCarriesItsFlow) {
  // u(H) = integral of the rate must be the plate speed, and the flow the
  // integral of (H - y) times the rate (the velocity integrated by parts).
  for (const TChannelCase& c : kCases) {
    for (const double n : kFlowIndices) {
      SCOPED_TRACE(std::string(c.Name) + ", n = " + std::to_string(n));
      const TFlatPlateFlow solution = SolveFlatPlateFlow(c.V, c.H, c.G, c.M, n);
      const double kink = c.G != 0 ? -solution.RootStress / c.G : -1;
      const double speed =
          Integrate([&](double y) { return ShearRate(solution.RootStress, c.G, c.M, n, y); }, c.H, kink);
      const double flow =
          Integrate([&](double y) { return (c.H - y) * ShearRate(solution.RootStress, c.G, c.M, n, y); }, c.H, kink);
      const double slit = SlitFlowPerWidth(c.H, std::abs(c.G), c.M, n);
      const double scale = std::abs(c.V) * c.H + slit;
      EXPECT_NEAR(speed * c.H, c.V * c.H, 1e-9 * scale);
      EXPECT_NEAR(flow, solution.Flow, 1e-9 * scale);
    }
  }
}

TEST(PowerLawChannel, AGuessedStartFindsTheSameRoot) {
  // From a guess near the root (as a march gives it), far from it, or
  // outside the bracket: the same root and flow to a few units in the last
  // place of the scale of the problem.
  for (const TChannelCase& c : kCases) {
    for (const double n : kFlowIndices) {
      SCOPED_TRACE(std::string(c.Name) + ", n = " + std::to_string(n));
      const TFlatPlateFlow plain = SolveFlatPlateFlow(c.V, c.H, c.G, c.M, n);
      const double stress = std::abs(plain.RootStress) + std::abs(c.G) * c.H + 1e-300;
      const double flowScale = std::abs(c.V) * c.H + SlitFlowPerWidth(c.H, std::abs(c.G), c.M, n);
      for (const double guess : {plain.RootStress * (1 + 1e-3), plain.RootStress - 0.3 * stress, 1e6 * stress, 0.0}) {
        const TFlatPlateFlow guessed = SolveFlatPlateFlow(c.V, c.H, c.G, c.M, n, guess);
        EXPECT_NEAR(guessed.RootStress, plain.RootStress, 1e-13 * stress) << guess;
        EXPECT_NEAR(guessed.Flow, plain.Flow, 1e-13 * flowScale) << guess;
      }
    }
  }
}

TEST(PowerLawChannel, FlowFallsAsThePressureGradientRises) {
  for (const double n : kFlowIndices) {
    SCOPED_TRACE("n = " + std::to_string(n));
    double previous = FlatPlateFlow(10.0, 0.3, -2.0, 0.002, n);
    for (double G = -1.9; G <= 2.0; G += 0.1) {
      const double q = FlatPlateFlow(10.0, 0.3, G, 0.002, n);
      EXPECT_LT(q, previous) << "G = " << G;
      previous = q;
    }
  }
}

TEST(PowerLawChannel, ShearThinningCarriesLessAgainstTheSameGradientScale) {
  // For the same apparent viscosity at the plate's shear rate V/H, a
  // shear-thinning melt flows back more easily: its pressure flow is larger.
  const double V = 14.0, H = 0.28, G = 0.3, mu = 0.003;
  const double newtonian = FlatPlateFlow(V, H, G, mu, 1.0);
  for (const double n : {0.3, 0.5, 0.8}) {
    SCOPED_TRACE("n = " + std::to_string(n));
    const double m = mu / std::pow(V / H, n - 1);
    EXPECT_LT(FlatPlateFlow(V, H, G, m, n), newtonian);
  }
}

TEST(PowerLawChannel, BadArgumentsAreNamed) {
  const struct {
    const char* Name;
    double V, H, G, M, N;
    const char* Expected;
  } cases[] = {
      {"zero gap", 1, 0, 1, 1, 0.5, "gap"},
      {"negative consistency", 1, 1, 1, -1, 0.5, "consistency"},
      {"zero flow index", 1, 1, 1, 1, 0, "flow index"},
      {"flow index above 1.5", 1, 1, 1, 1, 1.6, "flow index"},
      {"speed not a number", NAN, 1, 1, 1, 0.5, "plate speed"},
      {"infinite gradient", 1, 1, INFINITY, 1, 0.5, "pressure gradient"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    try {
      (void)FlatPlateFlow(c.V, c.H, c.G, c.M, c.N);
      ADD_FAILURE() << "no error";
    } catch (const TMeltError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Expected), std::string::npos) << e.what();
    }
  }
}

TEST(PowerLawChannel, FlowBeyondTheNumberRangeIsAnError) {
  // n = 0.01: the pressure flow grows like (H G / 2m)^100.
  EXPECT_THROW((void)FlatPlateFlow(0.0, 1.0, 1e6, 1e-3, 0.01), TMeltError);
}

}  // namespace
}  // namespace morvane::melt
