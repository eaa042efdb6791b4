// The solid bed against Tadmor's closed forms (a Newtonian film at a fixed
// film temperature, so that Phi is constant), the mass it conserves, and its
// limits. Units: cm, g, s, degC; the melting data in the options' units.
#include "screw/Melting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "screw/ChannelMelt.h"
#include "screw/ScrewError.h"
#include "tests/support/Screws.h"

namespace morvane::screw {
namespace {

TMeltingData Polymer() { return test::PolymerPellets(); }

// A 6 cm screw at 60 rpm, square pitch, barrel at 200 degC.
TMeltingSection Section(double barrel = 200) {
  TMeltingSection s;
  s.BarrelSpeed = std::numbers::pi * 6 * 60 / 60;
  s.HelixAngle = std::atan(6 / (std::numbers::pi * 6));
  s.BarrelTemperature = barrel;
  return s;
}

constexpr double kWidth = 5.0;      // W, cm
constexpr double kMassFlow = 20.0;  // g/s

// psi = Phi / (rho_s V_sz sqrt(W)) of the first stretch.
double Psi(const TMeltingData& d, const TChannelMelt& melt, const TBedStretch& first) {
  const double bedSpeed = kMassFlow / (d.SolidDensity * kWidth * first.StartDepth);
  const TFilm film = FilmAt(d, melt, first.Section, bedSpeed, kWidth);
  return film.Phi / (d.SolidDensity * bedSpeed * std::sqrt(kWidth));
}

TEST(SolidBed, ClosedFormsOfAConstantDepthAndATaper) {
  const TNewtonianChannelMelt melt(3000, 0, 0);  // no temperature shift: one viscosity
  const TMeltingData d = Polymer();
  const struct {
    const char* Name;
    double H1, H2, Length;
  } cases[] = {
      {"constant depth", 0.8, 0.8, 600},
      {"taper", 0.8, 0.3, 400},
      {"gentle taper", 0.6, 0.5, 500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TBedStretch stretch{c.Length, c.H1, c.H2, Section()};
    const double psi = Psi(d, melt, stretch);
    const double A = (c.H1 - c.H2) / c.Length;
    const auto fraction = [&](double z) {
      if (A == 0) return std::pow(1 - psi * z / (2 * c.H1), 2);
      const double H = c.H1 - A * z;
      return std::pow(psi / A - (psi / A - 1) * std::sqrt(c.H1 / H), 2);
    };
    const double zT = A == 0 ? 2 * c.H1 / psi : c.H1 / psi * (2 - A / psi);
    ASSERT_LT(zT, c.Length) << "the case must melt within its stretch";
    const std::vector<TBedStretch> path = {stretch};
    const TSolidBed bed = MarchSolidBed(d, melt, path, kWidth, kMassFlow);
    ASSERT_TRUE(bed.CompleteAt);
    EXPECT_NEAR(*bed.CompleteAt, zT, 1e-9 * zT);
    for (const TBedRow& row : bed.Rows) {
      if (row.Position >= zT) continue;
      EXPECT_NEAR(row.SolidFraction, fraction(row.Position), 1e-9) << row.Position;
    }
  }
}

// What melted and what is left make the mass flow, at every row, over zones
// of every shape and a shear-thinning melt whose film changes with the bed.
TEST(SolidBed, MeltMadeAndSolidsLeftMakeTheMassFlow) {
  const TPowerLawChannelMelt melt(20000, 0.45, 200, 0.01);
  const std::vector<TBedStretch> path = {
      {40, 0.9, 0.9, Section(180)}, {90, 0.9, 0.3, Section(230)}, {150, 0.3, 0.3, Section(210)}};
  const TSolidBed bed = MarchSolidBed(Polymer(), melt, path, kWidth, kMassFlow, 201);
  ASSERT_FALSE(bed.Rows.empty());
  for (const TBedRow& row : bed.Rows) {
    EXPECT_NEAR(row.MeltMade + row.SolidsLeft, kMassFlow, 1e-10 * kMassFlow) << row.Position;
    // A taper that squeezes the bed faster than it melts widens it past the
    // channel (X/W above 1): the model says so rather than hiding it.
    EXPECT_GE(row.SolidFraction, 0);
  }
}

TEST(SolidBed, ABarrelAtTheMeltingPointWithoutDissipationMeltsNothing) {
  const TNewtonianChannelMelt melt(1e-30, 0, 0);
  const TMeltingData d = Polymer();
  const std::vector<TBedStretch> path = {{200, 0.8, 0.8, Section(d.MeltingPoint)}};
  const TSolidBed bed = MarchSolidBed(d, melt, path, kWidth, kMassFlow);
  EXPECT_FALSE(bed.CompleteAt);
  EXPECT_NEAR(bed.SolidFractionAtEnd, 1, 1e-12);
}

TEST(SolidBed, LessHeatOfFusionMeltsFasterNeverBelowZero) {
  const TNewtonianChannelMelt melt(3000, 0, 0);
  const std::vector<TBedStretch> path = {{600, 0.8, 0.8, Section()}};
  std::optional<double> last;
  for (const double lambda : {260.0, 130.0, 10.0, 1e-6, 0.0}) {
    SCOPED_TRACE(lambda);
    TMeltingData d = Polymer();
    d.HeatOfFusion = lambda;
    const TSolidBed bed = MarchSolidBed(d, melt, path, kWidth, kMassFlow);
    ASSERT_TRUE(bed.CompleteAt);
    if (last) {
      EXPECT_LT(*bed.CompleteAt, *last);
    }
    last = bed.CompleteAt;
    for (const TBedRow& row : bed.Rows) EXPECT_GE(row.SolidFraction, 0);
  }
}

TEST(SolidBed, BadDataIsNamed) {
  const TNewtonianChannelMelt melt(3000, 0, 0);
  const std::vector<TBedStretch> path = {{100, 0.8, 0.8, Section()}};
  const struct {
    void (*Change)(TMeltingData&);
    const char* Quantity;
  } cases[] = {
      {[](TMeltingData& d) { d.SolidDensity = 0; }, "solid density"},
      {[](TMeltingData& d) { d.MeltConductivity = NAN; }, "melt conductivity"},
      {[](TMeltingData& d) { d.HeatOfFusion = -1; }, "heat of fusion"},
      {[](TMeltingData& d) { d.SolidTemperature = 150; }, "solid temperature"},
      // Temperatures above absolute zero, the feed's below the melting point as well.
      {[](TMeltingData& d) { d.SolidTemperature = -1e6; }, "solid temperature"},
      {[](TMeltingData& d) { d.MeltingPoint = d.SolidTemperature = -500; }, "melting point"},
      {[](TMeltingData& d) { d.MeltingPoint = -273.15; }, "melting point"},
  };
  for (const auto& c : cases) {
    TMeltingData d = Polymer();
    c.Change(d);
    try {
      (void)MarchSolidBed(d, melt, path, kWidth, kMassFlow);
      ADD_FAILURE() << c.Quantity << " accepted";
    } catch (const TScrewError& e) {
      EXPECT_EQ(e.Kind(), TScrewErrorKind::Input);
      EXPECT_EQ(e.Field(), c.Quantity);
    }
  }
}

// Where the film is thicker than the channel is deep, against the closed
// forms: a Newtonian film grows as sqrt(X), delta = delta_W sqrt(X / W), over
// a bed that narrows as Tadmor's, under a channel that is constant or tapers.
// The march names the first and the last of its rows and steps' ends inside
// that stretch, so each lies within a row's spacing of its edge, and the
// thickest film there.
TEST(SolidBed, AFilmThickerThanTheChannelIsDeepIsFoundWhereItIs) {
  const TNewtonianChannelMelt melt(3000, 0, 0);
  const struct {
    const char* Name;
    double Conductivity;  // W/(m K)
    double H1, H2, Length;
  } cases[] = {
      {"a film that fits", 0.25, 0.8, 0.8, 600},
      {"thicker than the channel from the start", 1000, 0.8, 0.8, 20},
      // Faster than the bed melts: the bed is squeezed and its film grows.
      {"a taper that gets shallower than the film", 60, 0.8, 0.1, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TMeltingData d = Polymer();
    d.MeltConductivity = c.Conductivity;
    const TBedStretch stretch{c.Length, c.H1, c.H2, Section()};
    const double bedSpeed = kMassFlow / (d.SolidDensity * kWidth * c.H1);
    const double filmW = FilmAt(d, melt, stretch.Section, bedSpeed, kWidth).Thickness;
    const double psi = Psi(d, melt, stretch);
    const double A = (c.H1 - c.H2) / c.Length;
    const auto depth = [&](double z) { return c.H1 - A * z; };
    const auto film = [&](double z) {
      const double y = A == 0 ? 1 - psi * z / (2 * c.H1) : psi / A - (psi / A - 1) * std::sqrt(c.H1 / depth(z));
      return filmW * std::max(y, 0.0);
    };
    const std::vector<TBedStretch> path = {stretch};
    const TSolidBed bed = MarchSolidBed(d, melt, path, kWidth, kMassFlow);
    const double end = bed.CompleteAt.value_or(c.Length);
    std::optional<double> first;
    double last = 0;
    double thickest = 0;  // the film, and where
    double thickestAt = 0;
    constexpr int kScan = 100000;
    for (int i = 0; i <= kScan; ++i) {
      const double z = end * i / kScan;
      if (film(z) <= depth(z)) continue;
      if (!first) first = z;
      last = z;
      if (film(z) > thickest) {
        thickest = film(z);
        thickestAt = z;
      }
    }
    if (!first) {
      EXPECT_FALSE(bed.ThickFilm);
      continue;
    }
    ASSERT_TRUE(bed.ThickFilm);
    const TThickFilm& thick = *bed.ThickFilm;
    const double spacing = c.Length / 100;  // the rows'
    EXPECT_GE(thick.Start, *first - end / kScan);
    EXPECT_LE(thick.Start, *first + spacing);
    EXPECT_LE(thick.End, last + end / kScan);
    EXPECT_GE(thick.End, last - spacing);
    EXPECT_EQ(thick.StartPart, 0u);
    EXPECT_EQ(thick.EndPart, 0u);
    // Thickest where the bed is widest: at the start, or at the end of a
    // taper that squeezes it; both are rows.
    EXPECT_NEAR(thick.Film, thickest, 1e-9 * thickest);
    EXPECT_NEAR(thick.Depth, depth(thickestAt), 1e-12);
    EXPECT_GT(thick.Film, thick.Depth);
  }
}

}  // namespace
}  // namespace morvane::screw
