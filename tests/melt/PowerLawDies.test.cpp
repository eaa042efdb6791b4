// Power-law dies: the Newtonian conductances at n = 1, the inverse, and the
// flow law's exponent.
#include "melt/PowerLawDies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "melt/Melt.h"
#include "melt/PowerLawChannel.h"

namespace morvane::melt {
namespace {

using TKind = TDieKind;

// Each helper names only the dimensions its kind uses and leaves the others at TDie's defaults.
// Designated initializers must keep the order in which TDie declares its members.
TDie Capillary(double R, double L) { return {.Kind = TKind::Capillary, .Radius = R, .Length = L}; }
TDie Slit(double W, double H, double L) { return {.Kind = TKind::Slit, .Width = W, .Height = H, .Length = L}; }
TDie Annulus(double Ro, double Ri, double L) { return {.Kind = TKind::Annulus, .Outer = Ro, .Inner = Ri, .Length = L}; }

TEST(PowerLawDies, FlowIndexOneGivesTheNewtonianConductance) {
  const double pi = std::numbers::pi;
  const struct {
    const char* Name;
    TDie Die;
    // Expected conductance K, so that flow is K dP / mu at n = 1. The capillary gives pi x 0.0016
    // / 16 = 3.14e-4. An annulus counts as a slit of width pi (Ro + Ri) and height Ro - Ri, even
    // with an inner radius of 0.
    double K;
  } cases[] = {
      {"capillary", Capillary(0.2, 2.0), pi * std::pow(0.2, 4) / (8 * 2.0)},
      {"slit", Slit(5.0, 0.1, 3.0), 5.0 * std::pow(0.1, 3) / (12 * 3.0)},
      {"annulus as a slit", Annulus(1.0, 0.9, 4.0), pi * 1.9 * std::pow(0.1, 3) / (12 * 4.0)},
      {"annulus on a pin", Annulus(0.5, 0.0, 1.0), pi * 0.5 * std::pow(0.5, 3) / (12 * 1.0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const double mu = 0.0030591, dP = 150.0;
    EXPECT_NEAR(PowerLawDieFlow(c.Die, dP, mu, 1.0), c.K * dP / mu, 1e-13 * c.K * dP / mu);
    EXPECT_NEAR(DuctConductance(c.Die), c.K, 1e-14 * c.K);
  }
}

TEST(PowerLawDies, PressureIsTheInverseOfFlow) {
  for (const TDie& die : {Capillary(0.15, 3.0), Slit(8.0, 0.2, 2.5), Annulus(2.0, 1.8, 5.0)}) {
    for (const double n : {0.2, 0.45, 1.0, 1.4}) {
      // The negative drop makes the sign survive both directions: a fractional power of a negative
      // number would be NaN.
      for (const double dP : {-80.0, 0.5, 40.0, 300.0}) {
        SCOPED_TRACE("n = " + std::to_string(n) + ", dP = " + std::to_string(dP));
        const double Q = PowerLawDieFlow(die, dP, 0.01, n);
        // The tolerance takes the magnitude of dP, since a negative bound could never be met.
        EXPECT_NEAR(PowerLawDiePressure(die, Q, 0.01, n), dP, 1e-13 * std::abs(dP));
      }
    }
  }
}

TEST(PowerLawDies, FlowGrowsAsThePressureToTheInverseFlowIndex) {
  for (const double n : {0.25, 0.6, 1.3}) {
    SCOPED_TRACE("n = " + std::to_string(n));
    const TDie die = Capillary(0.2, 2.0);
    // Geometry and consistency cancel in the ratio, leaving only the exponent: doubling the
    // pressure at n = 0.25 must give 2^4 = 16 times the flow.
    const double ratio = PowerLawDieFlow(die, 200.0, 0.01, n) / PowerLawDieFlow(die, 100.0, 0.01, n);
    EXPECT_NEAR(ratio, std::pow(2.0, 1 / n), 1e-13 * ratio);
  }
}

TEST(PowerLawDies, SlitIsTheChannelWithThePlateAtRest) {
  // Two routes to one flow: the die formula and the flat-plate solver.
  for (const double n : {0.3, 0.7, 1.0, 1.5}) {
    SCOPED_TRACE("n = " + std::to_string(n));
    const double W = 6.0, H = 0.15, L = 2.0, dP = 90.0, m = 0.02;
    const double die = PowerLawDieFlow(Slit(W, H, L), dP, m, n);
    // The solver works per unit width, hence the factor W. It counts flow along a rising pressure
    // as negative, hence the minus sign. At n = 1 both routes give 6 x 0.15^3 / 12 x 45 / 0.02 =
    // 3.797.
    const double channel = -W * FlatPlateFlow(0.0, H, dP / L, m, n);
    EXPECT_NEAR(die, channel, 1e-12 * die);
  }
}

TEST(PowerLawDies, BadDimensionsNameTheDieAndTheDimension) {
  const struct {
    TDie Die;
    // A fragment that must occur somewhere in the message, so the rest of the wording may change
    // freely.
    const char* Expected;
  } cases[] = {
      {Capillary(0.0, 1.0), "capillary's radius"},
      {Capillary(0.2, -1.0), "capillary's length"},
      {Slit(0.0, 0.1, 1.0), "slit's width"},
      {Slit(1.0, NAN, 1.0), "slit's height"},
      {Annulus(1.0, 1.0, 1.0), "annulus's inner radius"},
      {Annulus(1.0, -0.1, 1.0), "annulus's inner radius"},
      {Annulus(INFINITY, 0.5, 1.0), "annulus's outer radius"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Expected);
    try {
      (void)PowerLawDieFlow(c.Die, 10.0, 0.01, 0.5);
      // Without this line a die that is wrongly accepted would pass the test silently.
      ADD_FAILURE() << "no error";
    } catch (const TMeltError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Expected), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace morvane::melt
