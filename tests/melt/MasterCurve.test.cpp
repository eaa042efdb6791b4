// The master curve of a law with time-temperature superposition: the
// superposition itself, the table against the reduced curve's own inverse and
// integrals, and the flat plate from the table against the general path.
// Units cgs: cm, cm/s, dyn/cm2, dyn/cm3, P, degC.
#include "melt/MasterCurve.h"

#include <gtest/gtest.h>

#include <boost/math/quadrature/gauss.hpp>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "melt/GeneralizedFlow.h"
#include "melt/Viscosity.h"

namespace morvane::melt {
namespace {

struct TLawCase {
  std::string Name;
  std::shared_ptr<const TViscosityLaw> Law;
  double Temperature;  // one where the law is defined, away from its reference
};

// PS (Styron 678E) in cgs (tau* 30.8 kPa, D1 4.76e10 Pa s, D2 373.15 K), a
// Cross melt close to Newtonian, and Carreau-Yasuda melts with a sharp (a = 2)
// and a slow (a = 0.5) bend.
std::vector<TLawCase> Superposing() {
  return {
      {"Cross-WLF PS", std::make_shared<TCrossWlfLaw>(0.252, 308000, 4.76e11, 100, 25.7, 61.06), 215},
      {"Cross-WLF n 0.8", std::make_shared<TCrossWlfLaw>(0.8, 50000, 1e9, 60, 17.4, 51.6), 180},
      {"Carreau-Yasuda a 2", std::make_shared<TCarreauYasudaLaw>(20000, 0.1, 2, 0.4, 0, 0.01, 200), 230},
      {"Carreau-Yasuda a 0.5", std::make_shared<TCarreauYasudaLaw>(30000, 0.05, 0.5, 0.3, 0, 0.012, 200), 185},
      // An infinite-shear viscosity, which does not shift: one curve at b = 0,
      // Newtonian again at high stress.
      {"Carreau-Yasuda etaInf 10", std::make_shared<TCarreauYasudaLaw>(30000, 0.2, 0.7, 0.3, 10, 0, 200), 185},
      {"Carreau-Yasuda etaInf 500 a 2", std::make_shared<TCarreauYasudaLaw>(20000, 0.1, 2, 0.4, 500, 0, 200), 230},
  };
}

// R(s) by the reduced curve's own inversion, and P1 = s R - int_0^R S du,
// P2 = s^2 R / 2 - int_0^R S^2 du / 2 by adaptive quadrature in ln u.
TMasterCurve::TValues Direct(const TViscosityLaw& law, double s) {
  // Bisection in ln u: slow and plain, so that it shares nothing with the table.
  const double rate = [&] {
    double lo = -700, hi = 700;
    for (int i = 0; i < 200; ++i) {
      const double mid = (lo + hi) / 2;
      (law.ReducedStress(std::exp(mid)) < s ? lo : hi) = mid;
    }
    return std::exp((lo + hi) / 2);
  }();
  // Unit pieces of ln u from 80 below ln R (where S u^2 is far below any
  // digit), each by a 20-point Gauss rule: S is smooth in ln u.
  const auto integral = [&](int power) {
    const auto f = [&](double l) {
      const double u = std::exp(l);
      return std::pow(law.ReducedStress(u), power) * u;
    };
    const double top = std::log(rate);
    double sum = 0;
    for (int piece = 80; piece > 0; --piece) {
      sum += boost::math::quadrature::gauss<double, 20>::integrate(f, top - piece, top - piece + 1);
    }
    return sum;
  };
  return {rate, s * rate - integral(1), s * s * rate / 2 - integral(2) / 2};
}

TEST(MasterCurve, SuperposingLawsAreOneCurveShifted) {
  for (const TLawCase& c : Superposing()) {
    SCOPED_TRACE(c.Name);
    ASSERT_TRUE(c.Law->Superposes());
    const double shift = c.Law->Shift(c.Temperature);
    for (const double rate : {1e-3, 0.7, 15.0, 400.0, 2e4}) {
      const double stress = c.Law->Viscosity(rate, c.Temperature) * rate;
      EXPECT_NEAR(c.Law->ReducedStress(shift * rate), stress, 1e-14 * stress) << rate;
    }
  }
}

TEST(MasterCurve, TableMeetsTheCurvesOwnInverseAndIntegrals) {
  for (const TLawCase& c : Superposing()) {
    SCOPED_TRACE(c.Name);
    const auto table = TMasterCurve::Make(*c.Law);
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->Covers(1e12));
    // From deep in the Newtonian plateau to far into the power law (or the
    // infinite-shear plateau), both signs.
    for (double s = table->NewtonianStress() / 10; s < 1e12; s *= 3.7) {
      const TMasterCurve::TValues direct = Direct(*c.Law, s);
      for (const double sign : {1.0, -1.0}) {
        const TMasterCurve::TValues t = table->At(sign * s);
        EXPECT_NEAR(t.Rate, sign * direct.Rate, 1e-12 * direct.Rate) << s;
        EXPECT_NEAR(t.P1, direct.P1, 1e-12 * direct.P1) << s;
        EXPECT_NEAR(t.P2, sign * direct.P2, 1e-12 * direct.P2) << s;
        EXPECT_EQ(table->Rate(sign * s), t.Rate) << s;
      }
    }
  }
}

TEST(MasterCurve, LawsWithoutOneCurveAreNotTabulated) {
  // A Carreau-Yasuda melt with an infinite-shear viscosity, which does not
  // shift, does not superpose at b != 0; a shear-thickening Cross melt has no Newtonian plateau at rest;
  // the power law has a fast path of its own.
  EXPECT_EQ(TMasterCurve::Make(TCarreauYasudaLaw(20000, 0.1, 2, 0.4, 5, 0.01, 200)), nullptr);
  EXPECT_EQ(TMasterCurve::Make(TCrossWlfLaw(1.3, 50000, 1e9, 60, 17.4, 51.6)), nullptr);
  EXPECT_EQ(TMasterCurve::Make(TPowerLawLaw(20000, 0.4)), nullptr);
}

// A table is shared between laws with one reduced curve (they differ only in
// how it shifts with temperature), never between two curves; what cannot be
// tabulated is not shared either.
TEST(MasterCurve, OneTableServesOneCurveOnly) {
  const TCrossWlfLaw ps(0.252, 308000, 4.76e11, 100, 25.7, 61.06);
  const TCrossWlfLaw otherShift(0.252, 308000, 4.76e11, 80, 20.0, 51.6);
  const TCrossWlfLaw otherStress(0.252, 200000, 4.76e11, 100, 25.7, 61.06);
  const TCrossWlfLaw otherIndex(0.3, 308000, 4.76e11, 100, 25.7, 61.06);
  const TCarreauYasudaLaw cy(20000, 0.1, 2, 0.4, 0, 0.01, 200);
  const TCarreauYasudaLaw cyOtherShift(20000, 0.1, 2, 0.4, 0, 0.03, 180);
  const TCarreauYasudaLaw cyOtherA(20000, 0.1, 1.5, 0.4, 0, 0.01, 200);

  const auto table = TMasterCurve::Shared(ps);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(TMasterCurve::Shared(ps), table);
  EXPECT_EQ(TMasterCurve::Shared(otherShift), table);
  EXPECT_NE(TMasterCurve::Shared(otherStress), table);
  EXPECT_NE(TMasterCurve::Shared(otherIndex), table);
  EXPECT_EQ(TMasterCurve::Shared(cyOtherShift), TMasterCurve::Shared(cy));
  EXPECT_NE(TMasterCurve::Shared(cyOtherA), TMasterCurve::Shared(cy));
  // At b = 0 the curve with an infinite-shear viscosity is its own.
  const TCarreauYasudaLaw cyRest(20000, 0.1, 2, 0.4, 0, 0, 200);
  const TCarreauYasudaLaw cyInfinite(20000, 0.1, 2, 0.4, 5, 0, 200);
  ASSERT_NE(TMasterCurve::Shared(cyInfinite), nullptr);
  EXPECT_EQ(TMasterCurve::Shared(cyRest), TMasterCurve::Shared(cy));
  EXPECT_NE(TMasterCurve::Shared(cyInfinite), TMasterCurve::Shared(cy));
  EXPECT_NE(TMasterCurve::Shared(TCarreauYasudaLaw(20000, 0.1, 2, 0.4, 6, 0, 200)), TMasterCurve::Shared(cyInfinite));
  // Still the law's own curve after the others were made.
  const auto fresh = TMasterCurve::Make(ps);
  for (const double s : {1e4, 3e5, 2e6}) EXPECT_EQ(TMasterCurve::Shared(ps)->At(s).Rate, fresh->At(s).Rate) << s;

  EXPECT_EQ(TMasterCurve::Shared(TCarreauYasudaLaw(20000, 0.1, 2, 0.4, 5, 0.01, 200)), nullptr);
  EXPECT_EQ(TMasterCurve::Shared(TCrossWlfLaw(1.3, 50000, 1e9, 60, 17.4, 51.6)), nullptr);
}

// The plate from the table against the general path, over gradients that
// hold the flow back, push it, reverse the stress across the gap and barely
// change it, at two temperatures and gaps.
TEST(MasterCurve, PlateFromTheTableIsTheGeneralPlate) {
  for (const TLawCase& c : Superposing()) {
    SCOPED_TRACE(c.Name);
    const auto table = TMasterCurve::Make(*c.Law);
    ASSERT_NE(table, nullptr);
    for (const double H : {0.9, 0.28}) {
      for (const double T : {c.Temperature, c.Temperature + 25}) {
        const double V = 25;
        const double scale = c.Law->Viscosity(V / H, T) * V / H;  // the drag stress
        for (const double ratio : {-3.0, -0.6, -0.01, 0.0, 1e-3, 0.3, 1.0, 2.0, 8.0}) {
          const double G = ratio * scale / H;
          const TPlateFlow general = PlateFlow(*c.Law, V, H, G, T);
          const TPlateFlow tabulated = PlateFlow(*c.Law, table.get(), V, H, G, T, std::nullopt);
          const double flowScale = V * H / 2 + std::abs(general.Flow - V * H / 2);
          EXPECT_NEAR(tabulated.Flow, general.Flow, 1e-11 * flowScale) << "H " << H << " T " << T << " ratio " << ratio;
          EXPECT_NEAR(tabulated.BarrelStress, general.BarrelStress, 1e-11 * (scale + std::abs(G) * H))
              << "H " << H << " T " << T << " ratio " << ratio;
        }
      }
    }
  }
}

TEST(MasterCurve, BelowTheLawsRangeTheGeneralPathRefuses) {
  // Below D2 the shift is not a number: the plate is the law's own refusal.
  const TCrossWlfLaw law(0.252, 308000, 4.76e11, 100, 25.7, 61.06);
  const auto table = TMasterCurve::Make(law);
  ASSERT_NE(table, nullptr);
  EXPECT_THROW(PlateFlow(law, table.get(), 25, 0.3, 1e5, 90, std::nullopt), TMeltError);
}

}  // namespace
}  // namespace morvane::melt
