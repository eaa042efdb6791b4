// Generalized Newtonian melts: the viscosity laws, the flat-plate channel
// flow of any law and the dies, against the Newtonian and power-law closed
// forms, the power-law solver, and their own definitions by quadrature.
// Units cgs: cm, cm/s, dyn/cm2, dyn/cm3, P, degC.
#include <gtest/gtest.h>

#include <atomic>
#include <boost/math/quadrature/tanh_sinh.hpp>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "melt/GeneralizedFlow.h"
#include "melt/MasterCurve.h"
#include "melt/Melt.h"
#include "melt/MessageNumber.h"
#include "melt/PowerLawChannel.h"
#include "melt/PowerLawDies.h"
#include "melt/Viscosity.h"

namespace morvane::melt {
namespace {

constexpr double kPi = std::numbers::pi;

// PS (Styron 678E), published in SI and converted once here: 1 Pa = 10
// dyn/cm2, 1 Pa s = 10 P, K - 273.15 = degC (A2 is a difference of temperatures).
TCrossWlfLaw Styron678E() {
  const double n = 0.252, tauStarPa = 30.8e3, D1PaS = 4.76e10, D2K = 373.15, A1 = 25.7, A2K = 61.06;
  return TCrossWlfLaw(n, tauStarPa * 10, D1PaS * 10, D2K - 273.15, A1, A2K);
}

// A Carreau-Yasuda melt of the order of a polyolefin at 200 degC.
TCarreauYasudaLaw Polyolefin() { return TCarreauYasudaLaw(30000, 0.05, 0.7, 0.35, 5, 0.012, 200); }

std::string Text(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// ---- The laws -------------------------------------------------------------

TEST(ViscosityLaws, NewtonianAndPowerLawShiftWithTemperature) {
  const TNewtonianLaw newtonian(2000, 0.02, 200);
  EXPECT_EQ(newtonian.Viscosity(0, 200), 2000);
  EXPECT_EQ(newtonian.Viscosity(1e6, 200), 2000);
  EXPECT_NEAR(newtonian.Viscosity(5, 230), 2000 * std::exp(-0.6), 1e-12 * 2000);

  const TPowerLawLaw power(20000, 0.4, 0.01, 200);
  EXPECT_NEAR(power.Viscosity(100, 200), 20000 * std::pow(100.0, -0.6), 1e-14 * 20000);
  EXPECT_NEAR(power.Viscosity(-100, 220), 20000 * std::exp(-0.2) * std::pow(100.0, -0.6), 1e-13 * 20000);
  EXPECT_EQ(power.Viscosity(0, 200), std::numeric_limits<double>::infinity());
  EXPECT_EQ(TPowerLawLaw(100, 1.5).Viscosity(0, 0), 0);
}

TEST(ViscosityLaws, CarreauYasudaRunsFromItsPlateauToItsPowerLaw) {
  const double eta0 = 20000, lambda = 0.1, a = 2, n = 0.4, b = 0.01, T0 = 200;
  const TCarreauYasudaLaw law(eta0, lambda, a, n, 0, b, T0);
  EXPECT_EQ(law.Viscosity(0, T0), eta0);
  EXPECT_NEAR(law.Viscosity(1e-9, T0), eta0, 1e-12 * eta0);
  // At lambda gamma_dot = 1: 2^((n-1)/a).
  EXPECT_NEAR(law.Viscosity(10, T0), eta0 * std::pow(2.0, (n - 1) / a), 1e-14 * eta0);
  // Time-temperature superposition: eta(gamma_dot, T) = aT eta(aT gamma_dot, T0).
  const double aT = std::exp(-b * (230 - T0));
  EXPECT_NEAR(law.Viscosity(7, 230), aT * law.Viscosity(aT * 7, T0), 1e-14 * eta0);
  // An infinite-shear viscosity is the floor at high rates.
  const TCarreauYasudaLaw floored(eta0, lambda, a, n, 50, b, T0);
  EXPECT_NEAR(floored.Viscosity(1e20, T0), 50, 1e-6);
  // Far beyond where x^a passes the number range.
  EXPECT_NEAR(TCarreauYasudaLaw(eta0, 1e10, 40, n).Viscosity(1e290, 0) / (eta0 * std::pow(1e300, n - 1)), 1, 1e-12);
}

TEST(ViscosityLaws, CarreauYasudaAtHighRatesIsThePowerLaw) {
  // etaInf = 0 and lambda aT gamma_dot >> 1: m = eta0 aT^n lambda^(n-1).
  for (const double n : {0.2, 0.35, 0.6, 0.9}) {
    for (const double T : {180.0, 200.0, 250.0}) {
      SCOPED_TRACE("n = " + Text(n) + ", T = " + Text(T));
      const double eta0 = 30000, lambda = 200, a = 2, b = 0.012, T0 = 200;
      const TCarreauYasudaLaw carreau(eta0, lambda, a, n, 0, b, T0);
      const double aT = std::exp(-b * (T - T0));
      const TPowerLawLaw power(eta0 * std::pow(lambda, n - 1), n, 0, 0);
      for (const double rate : {50.0, 400.0, 1e4}) {
        const double m = eta0 * std::pow(aT, n) * std::pow(lambda, n - 1);
        EXPECT_NEAR(carreau.Viscosity(rate, T), m * std::pow(rate, n - 1), 1e-6 * m * std::pow(rate, n - 1));
        EXPECT_NEAR(carreau.Viscosity(rate, T0), power.Viscosity(rate, 0), 1e-6 * power.Viscosity(rate, 0));
      }
    }
  }
}

TEST(ViscosityLaws, CrossWlfZeroShearViscosityOfPolystyrene) {
  // 1211 Pa s at 230 degC, to 4 significant digits.
  const TCrossWlfLaw ps = Styron678E();
  const double eta0 = ps.ZeroShearViscosity(230);
  EXPECT_EQ(std::round(eta0 / 10), 1211) << eta0;
  EXPECT_NEAR(eta0, 12112.948505983, 1e-6);
  EXPECT_EQ(ps.Viscosity(0, 230), eta0);
  // Shear thinning: at eta0 gamma_dot = tauStar the viscosity is half of eta0.
  EXPECT_NEAR(ps.Viscosity(308000 / eta0, 230), eta0 / 2, 1e-12 * eta0);
  // At D2 itself eta0 = D1.
  EXPECT_EQ(ps.ZeroShearViscosity(100), 4.76e11);
}

TEST(ViscosityLaws, CrossWlfBelowD2IsNotDefined) {
  const TCrossWlfLaw ps = Styron678E();
  for (const double T : {99.99, 50.0, -273.15}) {
    SCOPED_TRACE("T = " + Text(T));
    try {
      (void)ps.Viscosity(10, T);
      ADD_FAILURE() << "no error";
    } catch (const TMeltError& e) {
      const std::string text = e.what();
      EXPECT_NE(text.find("not defined at " + MessageNumber(T) + " degC"), std::string::npos) << text;
      EXPECT_NE(text.find("D2"), std::string::npos) << text;
    }
    EXPECT_THROW((void)ps.ZeroShearViscosity(T), TMeltError);
    EXPECT_THROW((void)PlateFlow(ps, 10, 0.3, 1000, T), TMeltError);
    EXPECT_THROW((void)CapillaryFlow(ps, 0.1, 2, 1e6, T), TMeltError);
  }
}

TEST(ViscosityLaws, BadParametersAreNamed) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* Name;
    void (*Make)();
    const char* Expected;
  } cases[] = {
      {"Newtonian mu0 = 0", [] { TNewtonianLaw(0); }, "viscosity mu0"},
      {"Newtonian b not finite", [] { TNewtonianLaw(100, inf); }, "temperature sensitivity b"},
      {"Newtonian T0 NaN", [] { TNewtonianLaw(100, 0, nan); }, "reference temperature T0"},
      {"power m0 < 0", [] { TPowerLawLaw(-1, 0.5); }, "consistency m0"},
      {"power n = 0", [] { TPowerLawLaw(1000, 0); }, "flow index n"},
      {"power n above 1.5", [] { TPowerLawLaw(1000, 1.6); }, "flow index n"},
      {"power n NaN", [] { TPowerLawLaw(1000, nan); }, "flow index n"},
      {"Carreau eta0 = 0", [] { TCarreauYasudaLaw(0, 1, 2, 0.5); }, "zero-shear viscosity eta0"},
      {"Carreau lambda = 0", [] { TCarreauYasudaLaw(1000, 0, 2, 0.5); }, "time constant lambda"},
      {"Carreau lambda infinite", [] { TCarreauYasudaLaw(1000, inf, 2, 0.5); }, "time constant lambda"},
      {"Carreau a < 0", [] { TCarreauYasudaLaw(1000, 1, -2, 0.5); }, "transition exponent a"},
      {"Carreau n = 0", [] { TCarreauYasudaLaw(1000, 1, 2, 0); }, "flow index n"},
      {"Carreau etaInf < 0", [] { TCarreauYasudaLaw(1000, 1, 2, 0.5, -1); }, "infinite-shear viscosity etaInf"},
      {"Carreau b NaN", [] { TCarreauYasudaLaw(1000, 1, 2, 0.5, 0, nan); }, "temperature sensitivity b"},
      {"Cross n above 1.5", [] { TCrossWlfLaw(2, 3e5, 1e11, 100, 25, 51.6); }, "flow index n"},
      {"Cross tauStar = 0", [] { TCrossWlfLaw(0.3, 0, 1e11, 100, 25, 51.6); }, "critical stress tauStar"},
      {"Cross D1 < 0", [] { TCrossWlfLaw(0.3, 3e5, -1e11, 100, 25, 51.6); }, "viscosity D1"},
      {"Cross D2 infinite", [] { TCrossWlfLaw(0.3, 3e5, 1e11, -inf, 25, 51.6); }, "temperature D2"},
      {"Cross A1 = 0", [] { TCrossWlfLaw(0.3, 3e5, 1e11, 100, 0, 51.6); }, "constant A1"},
      {"Cross A2 < 0", [] { TCrossWlfLaw(0.3, 3e5, 1e11, 100, 25, -51.6); }, "constant A2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    try {
      c.Make();
      ADD_FAILURE() << "no error";
    } catch (const TMeltError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Expected), std::string::npos) << e.what();
    }
  }
}

TEST(ViscosityLaws, ShearRateAtStressInvertsTheFlowCurve) {
  const TNewtonianLaw newtonian(3000);
  const TPowerLawLaw power(20000, 0.05);
  const TPowerLawLaw thickening(20, 1.5);
  const TCarreauYasudaLaw carreau = Polyolefin();
  const TCrossWlfLaw cross = Styron678E();
  const struct {
    const char* Name;
    const TViscosityLaw* Law;
  } laws[] = {{"Newtonian", &newtonian},
              {"power n = 0.05", &power},
              {"power n = 1.5", &thickening},
              {"Carreau-Yasuda", &carreau},
              {"Cross-WLF", &cross}};
  for (const auto& l : laws) {
    for (const double stress : {1e-6, 0.3, 150.0, 2.5e4, 3.08e5, 7e6, 1e9, -4e5}) {
      SCOPED_TRACE(std::string(l.Name) + ", tau = " + Text(stress));
      const double rate = ShearRateAtStress(*l.Law, stress, 230);
      EXPECT_NEAR(l.Law->Viscosity(rate, 230) * rate, stress, 1e-14 * std::abs(stress));
    }
    EXPECT_EQ(ShearRateAtStress(*l.Law, 0, 230), 0);
  }
  // The power law in closed form.
  EXPECT_NEAR(ShearRateAtStress(TPowerLawLaw(20000, 0.4), 1e5, 0), std::pow(5.0, 2.5), 1e-14 * std::pow(5.0, 2.5));
  // A stress the law cannot carry within the number range.
  EXPECT_THROW((void)ShearRateAtStress(TPowerLawLaw(20000, 0.05), 1e20, 0), TMeltError);
}

// ---- The flat plate -----------------------------------------------------

TEST(GeneralizedPlateFlow, NewtonianLawIsTheNewtonianLine) {
  // q = V H / 2 - H^3 G / (12 mu), tau_b = mu V/H + G H / 2, both signs of
  // G, none, and gradients that turn the flow back.
  const double mu = 3000, H = 0.28;
  const TNewtonianLaw law(mu);
  for (const double V : {14.137, -3.0}) {
    for (const double G : {-1e8, -1e6, -1e4, -1.0, -1e-12, 0.0, 1e-12, 1.0, 100.0, 1e4, 1e5, 1e6, 1e8}) {
      SCOPED_TRACE("V = " + Text(V) + ", G = " + Text(G));
      const TPlateFlow flow = PlateFlow(law, V, H, G, 200);
      const double q = V * H / 2 - H * H * H * G / (12 * mu);
      const double stress = mu * V / H + G * H / 2;
      EXPECT_NEAR(flow.Flow, q, 1e-10 * std::abs(q));
      EXPECT_NEAR(flow.BarrelStress, stress, 1e-10 * std::abs(stress));
    }
  }
  // Closed discharge, q = 0: relative to the drag flow.
  const double closed = 6 * mu * 14.137 / (H * H);
  EXPECT_NEAR(PlateFlow(law, 14.137, H, closed, 200).Flow, 0, 1e-10 * 14.137 * H / 2);
  // The plate at rest: the slit, and no flow at all without a gradient.
  EXPECT_NEAR(PlateFlow(law, 0, H, 500, 200).Flow, -H * H * H * 500 / (12 * mu), 1e-10 * H * H * H * 500 / (12 * mu));
  EXPECT_EQ(PlateFlow(law, 0, H, 0, 200).Flow, 0);
  EXPECT_EQ(PlateFlow(law, 0, H, 0, 200).BarrelStress, 0);
}

TEST(GeneralizedPlateFlow, NewtonianLawShiftsWithTemperature) {
  const TNewtonianLaw law(3000, 0.02, 200);
  const double mu = 3000 * std::exp(-0.02 * (240 - 200));
  const double V = 10, H = 0.2, G = 2e4;
  const double q = V * H / 2 - H * H * H * G / (12 * mu);
  EXPECT_NEAR(PlateFlow(law, V, H, G, 240).Flow, q, 1e-10 * std::abs(q));
}

struct TChannelCase {
  const char* Name;
  double V;  // cm/s
  double H;  // cm
  double G;  // dyn/cm3
  double M;  // P s^(n-1)
};

// Channels in cgs units, and some far from real ones: back-flow inside the
// gap, a gradient that helps the flow, a plate running backwards, a
// gradient alone, a gradient too small to tell.
const TChannelCase kChannels[] = {
    {"metering channel", 14.137, 0.28, 1e5 / 0.10197 / 295.9, 30000},
    {"light back-pressure", 14.137, 0.28, 1000, 30000},
    {"closed discharge region", 5.0, 0.3, 2e6, 10000},
    {"strong back-flow", 1.0, 0.5, 5e6, 10000},
    {"gradient helps the flow", 10.0, 0.2, -5e5, 20000},
    {"plate backwards", -3.0, 0.4, 3e5, 20000},
    {"plate backwards, gradient forwards", -3.0, 0.4, -3e5, 20000},
    {"gradient alone", 0.0, 0.25, 2e5, 30000},
    {"tiny gradient", 20.0, 0.1, 1e-6, 100000},
    {"deep channel", 50.0, 3.0, 5e4, 500000},
};

const double kFlowIndices[] = {0.1, 0.2, 0.35, 0.5, 0.7, 1.0, 1.2, 1.5};

TEST(GeneralizedPlateFlow, PowerLawLawMatchesThePowerLawSolver) {
  // The power-law solver takes any consistent units: cgs here, no kgf.
  for (const TChannelCase& c : kChannels) {
    for (const double n : kFlowIndices) {
      SCOPED_TRACE(std::string(c.Name) + ", n = " + Text(n));
      const TPlateFlow flow = PlateFlow(TPowerLawLaw(c.M, n), c.V, c.H, c.G, 0);
      const TFlatPlateFlow expected = SolveFlatPlateFlow(c.V, c.H, c.G, c.M, n);
      const double slit = SlitFlowPerWidth(c.H, std::abs(c.G), c.M, n);
      EXPECT_NEAR(flow.Flow, expected.Flow, 1e-8 * (std::abs(c.V) * c.H / 2 + slit));
      const double stress = expected.RootStress + c.G * c.H;
      const double stressScale = c.M * std::pow(std::abs(c.V) / c.H, n) + std::abs(c.G) * c.H;
      EXPECT_NEAR(flow.BarrelStress, stress, 1e-8 * stressScale);
    }
  }
}

TEST(GeneralizedPlateFlow, PowerLawClosedForms) {
  for (const TChannelCase& c : kChannels) {
    for (const double n : kFlowIndices) {
      SCOPED_TRACE(std::string(c.Name) + ", n = " + Text(n));
      const TPowerLawLaw law(c.M, n, 0.01, 200);
      const double m = c.M * std::exp(-0.01 * (215 - 200));
      // G = 0: V H / 2, and the simple-shear stress at the barrel.
      const TPlateFlow drag = PlateFlow(law, c.V, c.H, 0, 215);
      EXPECT_EQ(drag.Flow, c.V * c.H / 2);
      EXPECT_NEAR(drag.BarrelStress, std::copysign(m * std::pow(std::abs(c.V) / c.H, n), c.V),
                  1e-12 * m * std::pow(std::abs(c.V) / c.H, n));
      // V = 0: the slit, q = -(2n/(2n+1)) (H/2)^2 (H |G| / (2m))^(1/n) sign(G).
      if (c.G == 0) continue;
      const double slit = (2 * n / (2 * n + 1)) * std::pow(c.H / 2, 2) * std::pow(c.H * std::abs(c.G) / (2 * m), 1 / n);
      const TPlateFlow pressure = PlateFlow(law, 0, c.H, c.G, 215);
      EXPECT_NEAR(pressure.Flow, c.G > 0 ? -slit : slit, 1e-8 * slit);
      EXPECT_NEAR(pressure.BarrelStress, c.G * c.H / 2, 1e-8 * std::abs(c.G) * c.H);
    }
  }
}

TEST(GeneralizedPlateFlow, CarreauYasudaAtHighRatesIsThePowerLaw) {
  // The stress rise across the gap is at most half the drag stress m (V/H)^n,
  // so the shear rate stays above (3/4)^(1/n) V/H >= 19 1/s: with lambda =
  // 200 s, lambda gamma_dot >= 3800 everywhere and the two viscosities agree
  // to 1e-7.
  for (const double n : {0.2, 0.35, 0.6, 0.9}) {
    for (const double share : {-0.5, -0.1, 0.0, 0.1, 0.5}) {
      SCOPED_TRACE("n = " + Text(n) + ", G H = " + Text(share) + " m (V/H)^n");
      const double eta0 = 30000, lambda = 200, V = 20, H = 0.25;
      const double m = eta0 * std::pow(lambda, n - 1);
      const double G = share * m * std::pow(V / H, n) / H;
      const TPlateFlow carreau = PlateFlow(TCarreauYasudaLaw(eta0, lambda, 2, n), V, H, G, 0);
      const TFlatPlateFlow power = SolveFlatPlateFlow(V, H, G, m, n);
      EXPECT_NEAR(carreau.Flow, power.Flow, 1e-6 * std::abs(power.Flow));
      const double stress = power.RootStress + G * H;
      EXPECT_NEAR(carreau.BarrelStress, stress, 1e-6 * std::abs(stress));
    }
  }
}

// The velocity profile of a solution by quadrature in the depth, the law
// inverted at every node: u(H) = integral of g, q = integral of (H - y) g.
struct TProfileCheck {
  double Speed;
  double Flow;
};

TProfileCheck CheckProfile(const TViscosityLaw& law, double H, double G, double T, const TPlateFlow& flow) {
  static boost::math::quadrature::tanh_sinh<double> rule;
  const double rootStress = flow.BarrelStress - G * H;
  const auto rate = [&](double y) { return ShearRateAtStress(law, rootStress + G * y, T); };
  // Split where the stress changes sign: the rate may have a kink there.
  // Each part is mapped onto [0, 1]: Boost's tanh-sinh places the nodes
  // next to a left end of 0.5 or more onto the end itself.
  const double kink = G != 0 ? -rootStress / G : -1;
  const auto part = [&](auto f, double a, double b) {
    return (b - a) * rule.integrate([&](double t) { return f(a + (b - a) * t); }, 0.0, 1.0, 1e-13);
  };
  const auto integrate = [&](auto f) {
    if (kink > 0 && kink < H) return part(f, 0.0, kink) + part(f, kink, H);
    return part(f, 0.0, H);
  };
  return {integrate(rate), integrate([&](double y) { return (H - y) * rate(y); })};
}

TEST(GeneralizedPlateFlow, CarreauYasudaAndCrossWlfMeetThePlatesAndCarryTheirFlow) {
  const TCarreauYasudaLaw carreau = Polyolefin();
  const TCrossWlfLaw cross = Styron678E();
  for (const TChannelCase& c : kChannels) {
    for (const TViscosityLaw* law :
         {static_cast<const TViscosityLaw*>(&carreau), static_cast<const TViscosityLaw*>(&cross)}) {
      for (const double T : {200.0, 240.0}) {
        SCOPED_TRACE(std::string(c.Name) + (law == &carreau ? ", Carreau-Yasuda" : ", Cross-WLF") + ", T = " + Text(T));
        const double G = c.G * 3;
        const TPlateFlow flow = PlateFlow(*law, c.V, c.H, G, T);
        const TProfileCheck check = CheckProfile(*law, c.H, G, T, flow);
        // Scales: the drag flow and the flow of the gradient alone.
        const double slit = std::abs(PlateFlow(*law, 0, c.H, G, T).Flow);
        const double scale = std::abs(c.V) * c.H / 2 + slit;
        EXPECT_NEAR(check.Speed * c.H, c.V * c.H, 1e-10 * scale);
        EXPECT_NEAR(check.Flow, flow.Flow, 1e-10 * scale);
      }
    }
  }
}

TEST(GeneralizedPlateFlow, FlowFallsAsThePressureGradientRises) {
  const TCrossWlfLaw cross = Styron678E();
  const TCarreauYasudaLaw carreau = Polyolefin();
  for (const TViscosityLaw* law :
       {static_cast<const TViscosityLaw*>(&cross), static_cast<const TViscosityLaw*>(&carreau)}) {
    double previous = PlateFlow(*law, 10, 0.3, -2e6, 230).Flow;
    double previousStress = PlateFlow(*law, 10, 0.3, -2e6, 230).BarrelStress;
    for (double G = -1.9e6; G <= 2e6; G += 1e5) {
      SCOPED_TRACE("G = " + Text(G));
      const TPlateFlow flow = PlateFlow(*law, 10, 0.3, G, 230);
      EXPECT_LT(flow.Flow, previous);
      EXPECT_GT(flow.BarrelStress, previousStress);
      previous = flow.Flow;
      previousStress = flow.BarrelStress;
    }
  }
}

// The general path polls a stop at every point of the plate's integrals (a
// plate of a law far outside its usual range can take seconds): asked with
// the token set, every channel's plate ends with TStopped, and without it
// the same plate is solved.
TEST(GeneralizedPlateFlow, AStopEndsAPlateOfTheGeneralPath) {
  const TCarreauYasudaLaw carreau = Polyolefin();
  const TCrossWlfLaw cross = Styron678E();
  const std::atomic<bool> stop{true};
  for (const TChannelCase& c : kChannels) {
    for (const TViscosityLaw* law :
         {static_cast<const TViscosityLaw*>(&carreau), static_cast<const TViscosityLaw*>(&cross)}) {
      SCOPED_TRACE(std::string(c.Name) + (law == &carreau ? ", Carreau-Yasuda" : ", Cross-WLF"));
      EXPECT_THROW(PlateFlow(*law, nullptr, c.V, c.H, c.G, 230, std::nullopt, TStopToken(stop)), TStopped);
      EXPECT_NO_THROW(PlateFlow(*law, nullptr, c.V, c.H, c.G, 230, std::nullopt, TStopToken()));
    }
  }
}

TEST(GeneralizedPlateFlow, BadArgumentsAreNamed) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const TNewtonianLaw law(1000);
  const struct {
    const char* Name;
    double V, H, G, T;
    const char* Expected;
  } cases[] = {
      {"zero gap", 1, 0, 1, 200, "gap"},
      {"negative gap", 1, -0.1, 1, 200, "gap"},
      {"infinite gap", 1, inf, 1, 200, "gap"},
      {"speed not a number", nan, 0.1, 1, 200, "plate speed"},
      {"infinite gradient", 1, 0.1, inf, 200, "pressure gradient"},
      {"temperature not a number", 1, 0.1, 1, nan, "melt temperature"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    try {
      (void)PlateFlow(law, c.V, c.H, c.G, c.T);
      ADD_FAILURE() << "no error";
    } catch (const TMeltError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Expected), std::string::npos) << e.what();
    }
  }
}

// A law that misbehaves: a viscosity that is not a number above a shear
// rate, or none at all.
class TBrokenLaw final : public TViscosityLaw {
 public:
  explicit TBrokenLaw(double limit) : Limit_(limit) {}
  double Viscosity(double shearRate, double) const override {
    return std::abs(shearRate) > Limit_ ? std::numeric_limits<double>::quiet_NaN() : 1000;
  }

 private:
  double Limit_;
};

TEST(GeneralizedPlateFlow, NoNumberBeyondTheRangeComesOut) {
  // A power law of n = 0.1 whose pressure flow grows like (H G / 2m)^10.
  EXPECT_THROW((void)PlateFlow(TPowerLawLaw(1, 0.1), 0, 1, 1e300, 0), TMeltError);
  EXPECT_THROW((void)PlateFlow(TPowerLawLaw(1e-3, 0.05), 1, 1, 1e20, 0), TMeltError);
  // A speed whose V/H is beyond the range.
  EXPECT_THROW((void)PlateFlow(TNewtonianLaw(1000), 1e300, 1e-10, 0, 0), TMeltError);
  // A law that gives no number.
  EXPECT_THROW((void)PlateFlow(TBrokenLaw(10), 100, 1, 0, 0), TMeltError);
  EXPECT_THROW((void)PlateFlow(TBrokenLaw(10), 1, 1, 1e6, 0), TMeltError);
  EXPECT_THROW((void)PlateFlow(TBrokenLaw(-1), 1, 1, 1, 0), TMeltError);
  EXPECT_THROW((void)CapillaryFlow(TBrokenLaw(10), 1, 1, 1e6, 0), TMeltError);
  // A temperature shift beyond the range, and a shifted viscosity beyond it
  // even where the shear rate is 0.
  EXPECT_THROW((void)PlateFlow(TNewtonianLaw(1000, 10, 0), 1, 1, 1, -1000), TMeltError);
  EXPECT_THROW((void)TNewtonianLaw(1e300, 1, 0).Viscosity(0, -100), TMeltError);
  EXPECT_THROW((void)TPowerLawLaw(1e300, 0.5, 1, 0).Viscosity(0, -100), TMeltError);
  EXPECT_THROW((void)TCarreauYasudaLaw(1e300, 1, 2, 0.5, 0, 1, 0).Viscosity(0, -100), TMeltError);
}

// ---- Dies -----------------------------------------------------------------

TDie Capillary(double R, double L) { return {.Kind = TDieKind::Capillary, .Radius = R, .Length = L}; }
TDie Slit(double W, double H, double L) { return {.Kind = TDieKind::Slit, .Width = W, .Height = H, .Length = L}; }
TDie Annulus(double Ro, double Ri, double L) {
  return {.Kind = TDieKind::Annulus, .Outer = Ro, .Inner = Ri, .Length = L};
}

TEST(GeneralizedDies, NewtonianLawGivesTheNewtonianConductances) {
  const double mu = 3000;
  const TNewtonianLaw law(mu, 0.02, 200);
  for (const double dP : {1.0, 5e6, -2e5}) {
    SCOPED_TRACE("dP = " + Text(dP));
    const double R = 0.2, L = 2, W = 5, H = 0.1;
    const double capillary = kPi * std::pow(R, 4) * dP / (8 * mu * L);
    const double slit = W * H * H * H * dP / (12 * mu * L);
    EXPECT_NEAR(CapillaryFlow(law, R, L, dP, 200), capillary, 1e-10 * std::abs(capillary));
    EXPECT_NEAR(SlitFlow(law, W, H, L, dP, 200), slit, 1e-10 * std::abs(slit));
    const double annulus = kPi * 1.9 * std::pow(0.1, 3) * dP / (12 * mu * 4);
    EXPECT_NEAR(AnnulusFlow(law, 1.0, 0.9, 4, dP, 200), annulus, 1e-10 * std::abs(annulus));
    const double shifted = capillary * std::exp(0.02 * 30);
    EXPECT_NEAR(DieFlow(Capillary(R, L), law, dP, 230), shifted, 1e-10 * std::abs(shifted));
  }
  EXPECT_EQ(CapillaryFlow(law, 0.2, 2, 0, 200), 0);
}

TEST(GeneralizedDies, PowerLawLawGivesTheClosedForms) {
  for (const double n : {0.1, 0.252, 0.4, 0.7, 1.0, 1.3, 1.5}) {
    for (const double dP : {2e3, 1e6, -3e7}) {
      SCOPED_TRACE("n = " + Text(n) + ", dP = " + Text(dP));
      const double m = 20000;
      const TPowerLawLaw law(m, n);
      const double R = 0.15, L = 3, W = 8, H = 0.2, sign = dP < 0 ? -1 : 1;
      const double capillary =
          sign * (kPi * n / (3 * n + 1)) * R * R * R * std::pow(R * std::abs(dP) / (2 * m * L), 1 / n);
      const double slit =
          sign * W * (2 * n / (2 * n + 1)) * std::pow(H / 2, 2) * std::pow(H * std::abs(dP) / (2 * m * L), 1 / n);
      EXPECT_NEAR(CapillaryFlow(law, R, L, dP, 0), capillary, 1e-8 * std::abs(capillary));
      EXPECT_NEAR(SlitFlow(law, W, H, L, dP, 0), slit, 1e-8 * std::abs(slit));
      // The power-law dies in cgs units give the same.
      for (const TDie& die : {Capillary(R, L), Slit(W, H, L), Annulus(2.0, 1.8, L)}) {
        const double expected = PowerLawDieFlow(die, dP, m, n);
        EXPECT_NEAR(DieFlow(die, law, dP, 0), expected, 1e-8 * std::abs(expected));
      }
    }
  }
}

// The die integrals by quadrature in the stress, the law inverted at every node.
TEST(GeneralizedDies, CarreauYasudaAndCrossWlfMatchTheirStressIntegrals) {
  static boost::math::quadrature::tanh_sinh<double> rule;
  const TCarreauYasudaLaw carreau = Polyolefin();
  const TCrossWlfLaw cross = Styron678E();
  for (const TViscosityLaw* law :
       {static_cast<const TViscosityLaw*>(&carreau), static_cast<const TViscosityLaw*>(&cross)}) {
    for (const double dP : {1e4, 3e6, 1e8}) {
      SCOPED_TRACE((law == &carreau ? std::string("Carreau-Yasuda") : std::string("Cross-WLF")) + ", dP = " + Text(dP));
      const double T = 230, R = 0.1, L = 2, W = 4, H = 0.12;
      const double tauR = R * dP / (2 * L);
      const double capillary =
          kPi * R * R * R / (tauR * tauR * tauR) *
          rule.integrate([&](double t) { return t * t * ShearRateAtStress(*law, t, T); }, 0.0, tauR, 1e-13);
      const double h = H / 2, tauH = h * dP / L;
      const double slit = 2 * W * h * h / (tauH * tauH) *
                          rule.integrate([&](double t) { return t * ShearRateAtStress(*law, t, T); }, 0.0, tauH, 1e-13);
      EXPECT_NEAR(CapillaryFlow(*law, R, L, dP, T), capillary, 1e-10 * capillary);
      EXPECT_NEAR(SlitFlow(*law, W, H, L, dP, T), slit, 1e-10 * slit);
      // The slit is the flat plate at rest, two routes to one flow.
      EXPECT_NEAR(SlitFlow(*law, W, H, L, dP, T), -W * PlateFlow(*law, 0, H, dP / L, T).Flow, 1e-10 * slit);
      // And the pressure drop comes back from the flow.
      for (const TDie& die : {Capillary(R, L), Slit(W, H, L), Annulus(1.0, 0.92, L)}) {
        const double flow = DieFlow(die, *law, dP, T);
        EXPECT_NEAR(DiePressure(die, *law, flow, T), dP, 1e-12 * dP);
        EXPECT_NEAR(DiePressure(die, *law, -flow, T), -dP, 1e-12 * dP);
      }
    }
  }
}

TEST(GeneralizedDies, BadDimensionsNameTheDieAndTheDimension) {
  const TNewtonianLaw law(1000);
  const struct {
    const char* Name;
    double (*Flow)(const TViscosityLaw&);
    const char* Expected;
  } cases[] = {
      {"capillary radius 0", [](const TViscosityLaw& l) { return CapillaryFlow(l, 0, 1, 1, 0); }, "capillary's radius"},
      {"capillary length NaN",
       [](const TViscosityLaw& l) { return CapillaryFlow(l, 1, std::numeric_limits<double>::quiet_NaN(), 1, 0); },
       "capillary's length"},
      {"slit width < 0", [](const TViscosityLaw& l) { return SlitFlow(l, -1, 0.1, 1, 1, 0); }, "slit's width"},
      {"slit height 0", [](const TViscosityLaw& l) { return SlitFlow(l, 1, 0, 1, 1, 0); }, "slit's height"},
      {"slit length infinite",
       [](const TViscosityLaw& l) { return SlitFlow(l, 1, 0.1, std::numeric_limits<double>::infinity(), 1, 0); },
       "slit's length"},
      {"annulus inner = outer", [](const TViscosityLaw& l) { return AnnulusFlow(l, 1, 1, 1, 1, 0); }, "inner radius"},
      {"annulus inner < 0", [](const TViscosityLaw& l) { return AnnulusFlow(l, 1, -0.5, 1, 1, 0); }, "inner radius"},
      {"pressure drop NaN",
       [](const TViscosityLaw& l) { return CapillaryFlow(l, 1, 1, std::numeric_limits<double>::quiet_NaN(), 0); },
       "pressure drop"},
      {"die pressure for a NaN flow",
       [](const TViscosityLaw& l) {
         return DiePressure(Capillary(1, 1), l, std::numeric_limits<double>::quiet_NaN(), 0);
       },
       "die flow"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    try {
      (void)c.Flow(law);
      ADD_FAILURE() << "no error";
    } catch (const TMeltError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Expected), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace morvane::melt
