// The die rows: every kind's Newtonian conductance against its closed form,
// the power law at n = 1 against it, the generalized-Newtonian flow of a
// power law against the power law's closed form, and every kind through its
// text and back.
#include "melt/Die.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "melt/GeneralizedFlow.h"
#include "melt/PowerLawDies.h"

namespace morvane::melt {
namespace {

constexpr double kPi = std::numbers::pi;

// Two dies of every kind, one near everyday sizes and one far from them, with
// K written out from the kind's formula.
struct TKindCase {
  const char* Name;
  TDie Die;
  double K;  // cm3
};

std::vector<TKindCase> KindCases() {
  const auto annulus = [](double ro, double ri, double l) {
    const double squares = ro * ro - ri * ri;
    return kPi / (8 * l) * (std::pow(ro, 4) - std::pow(ri, 4) - squares * squares / std::log(ro / ri));
  };
  return {
      {"capillary", {.Kind = TDieKind::Capillary, .Radius = 0.2, .Length = 2}, kPi * std::pow(0.2, 4) / (8 * 2)},
      {"fine capillary", {.Kind = TDieKind::Capillary, .Radius = 3e-3, .Length = 40}, kPi * 81e-12 / (8 * 40)},
      {"slit", {.Kind = TDieKind::Slit, .Width = 5, .Height = 0.1, .Length = 3}, 5 * 1e-3 / (12 * 3)},
      {"wide slit", {.Kind = TDieKind::Slit, .Width = 120, .Height = 0.05, .Length = 0.5}, 120 * 1.25e-4 / (12 * 0.5)},
      // Wide gaps, where the written form keeps its digits.
      {"annulus", {.Kind = TDieKind::Annulus, .Outer = 1, .Inner = 0.3, .Length = 4}, annulus(1, 0.3, 4)},
      {"annulus on a thin pin",
       {.Kind = TDieKind::Annulus, .Outer = 2.5, .Inner = 0.01, .Length = 7},
       annulus(2.5, 0.01, 7)},
      {"conductance", {.Kind = TDieKind::Conductance, .K = 1e-3}, 1e-3},
      {"small conductance", {.Kind = TDieKind::Conductance, .K = 2.5e-9}, 2.5e-9},
  };
}

TEST(DieKinds, EveryKindHasACaseAndItsDimensionsTheirRows) {
  for (const TDieKindInfo& row : kDieKinds) {
    SCOPED_TRACE(std::string(row.Name));
    const std::vector<TKindCase> cases = KindCases();
    EXPECT_TRUE(std::any_of(cases.begin(), cases.end(), [&](const TKindCase& c) { return c.Die.Kind == row.Kind; }));
    EXPECT_EQ(&DieKindInfo(row.Kind), &row);
    EXPECT_EQ(row.Typical.Kind, row.Kind);
    EXPECT_FALSE(DimensionRefusal(row.Typical, "typical"));
    for (const TDieDimension d : row.Dimensions) EXPECT_EQ(DieDimensionInfo(d).Dimension, d);
  }
}

TEST(DieKinds, NewtonianConductanceIsTheClosedForm) {
  for (const TKindCase& c : KindCases()) {
    SCOPED_TRACE(c.Name);
    ASSERT_FALSE(DimensionRefusal(c.Die, c.Name));
    EXPECT_NEAR(NewtonianConductance(c.Die), c.K, 1e-14 * c.K);
  }
}

// At n = 1 a power law is a Newtonian melt of viscosity m: Q = K dP / m.
// A capillary's and a slit's ducts are the dies themselves; an annulus's is
// its unrolled slit, which falls short of the annulus by a factor that tends
// to 1 + t^2/15 as the gap closes, t = (Ro - Ri) / (Ro + Ri).
TEST(DieKinds, PowerLawOfFlowIndexOneIsTheNewtonianDie) {
  const double m = 0.0030591;
  const double dP = 150;
  for (const TKindCase& c : KindCases()) {
    SCOPED_TRACE(c.Name);
    if (!HasDuct(c.Die)) {
      EXPECT_THROW((void)PowerLawDieFlow(c.Die, dP, m, 1), TMeltError);
      continue;
    }
    const double flow = PowerLawDieFlow(c.Die, dP, m, 1);
    if (c.Die.Kind != TDieKind::Annulus) {
      EXPECT_NEAR(flow, c.K * dP / m, 1e-12 * c.K * dP / m);
      continue;
    }
    const TDieDuct duct = DuctOf(c.Die);
    const double slit = duct.Width * std::pow(duct.Gap, 3) / (12 * duct.Length);
    EXPECT_NEAR(flow, slit * dP / m, 1e-12 * slit * dP / m);
    EXPECT_LT(flow, c.K * dP / m);
  }
  for (const double gap : {0.1, 0.01, 1e-3}) {
    SCOPED_TRACE(gap);
    const TDie die{.Kind = TDieKind::Annulus, .Outer = 1, .Inner = 1 - gap, .Length = 2};
    const double t = gap / (2 - gap);
    EXPECT_NEAR(NewtonianConductance(die) / DuctConductance(die), 1 + t * t / 15, t * t * t * t);
  }
}

// The generalized-Newtonian flow of a power-law law through every kind with
// a duct, against the power law's closed form for its duct, in cgs.
TEST(DieKinds, GeneralizedFlowOfAPowerLawIsItsClosedForm) {
  for (const double n : {0.25, 0.6, 1.0, 1.4}) {
    for (const double dP : {5e4, -2e6}) {
      const double m = 20000;
      const TPowerLawLaw law(m, n);
      for (const TKindCase& c : KindCases()) {
        SCOPED_TRACE(std::string(c.Name) + ", n = " + std::to_string(n) + ", dP = " + std::to_string(dP));
        if (!HasDuct(c.Die)) {
          EXPECT_THROW((void)DieFlow(c.Die, law, dP, 0), TMeltError);
          continue;
        }
        const TDieDuct d = DuctOf(c.Die);
        const double sign = dP < 0 ? -1 : 1;
        const double expected = d.Round ? sign * kPi * n / (3 * n + 1) * std::pow(d.Radius, 3) *
                                              std::pow(d.Radius * std::abs(dP) / (2 * m * d.Length), 1 / n)
                                        : sign * d.Width * 2 * n / (2 * n + 1) * std::pow(d.Gap / 2, 2) *
                                              std::pow(d.Gap * std::abs(dP) / (2 * m * d.Length), 1 / n);
        const double flow = DieFlow(c.Die, law, dP, 0);
        EXPECT_NEAR(flow, expected, 1e-8 * std::abs(expected));
        EXPECT_NEAR(DiePressure(c.Die, law, flow, 0), dP, 1e-12 * std::abs(dP));
      }
    }
  }
}

bool SameDie(const TDie& a, const TDie& b) {
  return a.Kind == b.Kind && a.Radius == b.Radius && a.Width == b.Width && a.Height == b.Height && a.Outer == b.Outer &&
         a.Inner == b.Inner && a.Length == b.Length && a.K == b.K && a.FiniteWidth == b.FiniteWidth;
}

TEST(DieKinds, EveryKindRoundTripsThroughItsText) {
  std::vector<TDie> dies;
  for (const TDieKindInfo& row : kDieKinds) {
    dies.push_back(row.Typical);
    // Figures with every digit: what is written reads back to the bit.
    TDie awkward = row.Typical;
    double figure = 0.1 + 0.2;
    for (const TDieDimension d : row.Dimensions) {
      DimensionRef(awkward, d) = figure;
      figure = std::nextafter(figure * 7.3, 1e300);
    }
    if (row.Lesser && row.Greater) std::swap(DimensionRef(awkward, *row.Lesser), DimensionRef(awkward, *row.Greater));
    dies.push_back(awkward);
    if (!row.Option.empty()) {
      awkward.FiniteWidth = true;
      dies.push_back(awkward);
    }
  }
  for (const TDie& die : dies) {
    const std::string text = DieText(die);
    SCOPED_TRACE(text);
    EXPECT_EQ(text.substr(0, text.find(':')), DieKindName(die.Kind));
    const TDieReading reading = ReadDieText(text);
    ASSERT_TRUE(reading) << reading.Fault;
    EXPECT_TRUE(SameDie(reading.Die, die));
    EXPECT_EQ(DieText(reading.Die), text);
  }
}

TEST(DieKinds, TextFaultsAreReportedNotThrown) {
  const struct {
    const char* Text;
    const char* Says;
  } cases[] = {
      {"tube:radius=1", "unknown kind \"tube\" (capillary, slit, annulus or conductance"},
      {"capillary", "no dimensions; write capillary:radius=R,length=L."},
      {"slit:width=5,height=0.1", "the length is missing; write slit:width=W,height=H,length=L[,finite-width]."},
      {"annulus:outer=1,inner=0.9,length=4,finite-width", "\"finite-width\" is not DIMENSION=VALUE"},
      {"conductance:K=1e-3,K=2e-3", "the conductance K is given twice."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    const TDieReading reading = ReadDieText(c.Text);
    EXPECT_FALSE(reading);
    EXPECT_NE(reading.Fault.find(c.Says), std::string::npos) << reading.Fault;
  }
  // A dimension that reads but is refused comes back as the refusal's data.
  const TDieReading inner = ReadDieText("annulus:outer=1,inner=2,length=4");
  ASSERT_TRUE(inner.Refusal);
  EXPECT_EQ(inner.Refusal->Rule, TDieRefusal::TRule::InnerNotBelowOuter);
  EXPECT_EQ(inner.Refusal->Dimension, TDieDimension::Inner);
  EXPECT_EQ(inner.Refusal->Value, 2);
  EXPECT_EQ(inner.Refusal->Bound, 1);
}

// Each dimension changes unit by its own quantity: lengths in mm, K in mm3.
TEST(DieKinds, DimensionsChangeUnitByTheirQuantity) {
  const TDie capillary = DieFromLegacy({.Kind = TDieKind::Capillary, .Radius = 0.2, .Length = 2}, TUnitSystem::Si);
  EXPECT_DOUBLE_EQ(capillary.Radius, 2);
  EXPECT_DOUBLE_EQ(capillary.Length, 20);
  const TDie given = DieFromLegacy({.Kind = TDieKind::Conductance, .K = 1e-3}, TUnitSystem::Si);
  EXPECT_DOUBLE_EQ(given.K, 1);
  const TDie back = DieToLegacy(given, TUnitSystem::Si);
  EXPECT_DOUBLE_EQ(back.K, 1e-3);
}

}  // namespace
}  // namespace morvane::melt
