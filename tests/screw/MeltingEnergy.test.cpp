// The energy of melting beside the solid bed: the film's energy terms, and
// the melt pool's pressure and temperature against their closed forms
// (Newtonian, a viscosity that depends on neither temperature nor shear
// rate, constant depth, no clearance, an adiabatic barrel). Units: cm, g, s,
// degC inside; the melting data in the options' units.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "screw/ChannelMelt.h"
#include "screw/Melting.h"
#include "tests/support/Screws.h"

namespace morvane::screw {
namespace {

constexpr double kMu = 3000;         // P
constexpr double kWidth = 5.0;       // W, cm
constexpr double kMassFlow = 8.0;    // g/s
constexpr double kMeltHeat = 2.0e7;  // c_m, erg/(g K)

TMeltingData Polymer() { return test::PolymerPellets(); }

TMeltingSection Section(double barrel) {
  return {.BarrelSpeed = std::numbers::pi * 6 * 50 / 60,
          .HelixAngle = std::atan(6 / (std::numbers::pi * 6)),
          .BarrelTemperature = barrel};
}

TEST(MeltingEnergy, TheFilmGivesTheBedItsHeatAndTheBarrelTheRest) {
  const TMeltingData d = Polymer();
  const TNewtonianChannelMelt newtonian(kMu, 0, 0);
  const TPowerLawChannelMelt powerLaw(20000, 0.45, 200, 0.01);
  const struct {
    const char* Name;
    const TChannelMelt& Melt;
    double Barrel;
    double Width;
  } cases[] = {
      {"Newtonian under a hot barrel", newtonian, 220, 5.0},
      {"Newtonian, barrel at the melting point: dissipation alone", newtonian, 110, 2.0},
      {"power law", powerLaw, 200, 0.3},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Name);
    const TMeltingSection s = Section(k.Barrel);
    const double bedSpeed = 1.3;
    const TFilm film = FilmAt(d, k.Melt, s, bedSpeed, k.Width);
    const TFilmEnergy e = FilmEnergyAt(d, s, bedSpeed, k.Width, film, kMeltHeat);
    const double lambda = d.SolidHeatCapacity * 1e7 * (d.MeltingPoint - d.SolidTemperature) + d.HeatOfFusion * 1e7;
    const double vj = std::sqrt(s.BarrelSpeed * s.BarrelSpeed + bedSpeed * bedSpeed -
                                2 * s.BarrelSpeed * bedSpeed * std::cos(s.HelixAngle));
    const double conduction = d.MeltConductivity * 1e5 * (k.Barrel - d.MeltingPoint);
    // What reaches the bed, X S / delta, is what it takes to melt omega.
    const double supply = conduction + film.Viscosity * vj * vj / 2;
    EXPECT_NEAR(k.Width * supply / film.Thickness, e.MeltingRate * lambda, 1e-12 * e.MeltingRate * lambda);
    EXPECT_NEAR(e.BedHeat, e.MeltingRate * lambda, 1e-12 * e.BedHeat);
    // The film's dissipation and the barrel's heat melt the bed and bring
    // its melt to the mixing-cup temperature.
    const double taken = e.MeltingRate * (lambda + kMeltHeat * (e.ExitTemperature - d.MeltingPoint));
    EXPECT_NEAR(e.Dissipation + e.BarrelHeat, taken, 1e-12 * taken);
    // The barrel's work on the film is the film's dissipation plus its drag on the bed.
    EXPECT_NEAR(e.Shaft, e.Dissipation + e.Drag * bedSpeed, 1e-12 * e.Shaft);
    EXPECT_GT(e.Drag, 0);
    EXPECT_GT(e.ExitTemperature, d.MeltingPoint + 2 * (k.Barrel - d.MeltingPoint) / 3) << "the film's dissipation";
  }
}

TEST(MeltingEnergy, ThePoolMatchesItsClosedFormAtConstantDepth) {
  const TMeltingData d = Polymer();
  const TNewtonianChannelMelt melt(kMu, 0, 0);
  const double H = 0.6;
  const double barrel = 220;
  const TMeltingSection s = Section(barrel);
  const double vb = s.BarrelSpeed;
  const double phi = s.HelixAngle;
  const double vz = vb * std::cos(phi);
  const double vx = vb * std::sin(phi);
  const double bedSpeed = kMassFlow / (d.SolidDensity * kWidth * H);
  const double vj = std::sqrt(vb * vb + bedSpeed * bedSpeed - 2 * vb * bedSpeed * std::cos(phi));
  const double k = d.MeltConductivity * 1e5;
  const double dT = barrel - d.MeltingPoint;
  const double lambda = d.SolidHeatCapacity * 1e7 * (d.MeltingPoint - d.SolidTemperature) + d.HeatOfFusion * 1e7;
  // The film and the bed: Tadmor's closed forms.
  const double phiRate = std::sqrt(vx * d.MeltDensity * (k * dT + kMu * vj * vj / 2) / (2 * lambda));
  const double psi = phiRate / (d.SolidDensity * bedSpeed * std::sqrt(kWidth));
  const double zT = 2 * H / psi;
  const double d1 = std::sqrt((2 * k * dT + kMu * vj * vj) / (vx * d.MeltDensity * lambda));  // delta / sqrt(X)
  const double exit = d.MeltingPoint + 2 * dT / 3 + kMu * vj * vj / (12 * k);
  // The pool: mdot_p / (W - X) stays rho_s V_sz H.
  const double qw = d.SolidDensity * bedSpeed * H / d.MeltDensity;
  const double G = 6 * kMu / (H * H) * (vz - 2 * d.SolidDensity * bedSpeed / d.MeltDensity);
  const double barrelStress = kMu * vz / H + G * H / 2;
  const double ePool = barrelStress * vz - qw * G + 4 * kMu * vx * vx / H;
  const double rise = (2.0 / 3) * ePool * kWidth * zT +
                      (kMu / d1) * (vb * std::cos(phi) - bedSpeed) * bedSpeed * std::sqrt(kWidth) * zT / 2 -
                      bedSpeed * H * G * kWidth * zT / 3;
  const double poolEnd = exit + rise / (kMassFlow * kMeltHeat);

  const double inlet = 3e6;  // dyn/cm2
  const TMeltPool pool{.HeatCapacity = kMeltHeat, .InletPressure = inlet};
  const std::vector<TBedStretch> path = {{1.5 * zT, H, H, s}};
  const std::vector<double> rows = {0, zT / 4, zT / 2, 0.9 * zT};
  const TSolidBed bed = MarchSolidBed(d, melt, path, kWidth, kMassFlow, rows, pool);
  ASSERT_TRUE(bed.CompleteAt);
  ASSERT_TRUE(bed.Pool);
  EXPECT_NEAR(*bed.CompleteAt, zT, 1e-9 * zT);
  const TPoolEnd& end = *bed.Pool;
  ASSERT_GT(G, 0) << "the case builds pressure";
  EXPECT_NEAR(end.Pressure - inlet, G * zT, 1e-8 * G * zT);
  EXPECT_NEAR(end.Temperature, poolEnd, 1e-8 * (poolEnd - exit));
  EXPECT_NEAR(end.MassFlow, kMassFlow, 1e-9 * kMassFlow);
  for (const TBedRow& row : bed.Rows) {
    SCOPED_TRACE(row.Position);
    EXPECT_NEAR(row.Pressure, inlet + G * row.Position, 1e-8 * (inlet + G * zT));
    EXPECT_NEAR(row.PressureGradient, G, 1e-8 * G);
  }
  // Where melting starts the pool holds the film's melt, heated by the bed's
  // friction alone: E_bd / omega over c_m above the film's exit.
  const double bedFriction =
      (kMu / d1) * std::sqrt(kWidth) * (vb * std::cos(phi) - bedSpeed) * bedSpeed - bedSpeed * H * kWidth * G;
  EXPECT_NEAR(bed.Rows.front().PoolTemperature, exit + bedFriction / (phiRate * std::sqrt(kWidth) * kMeltHeat),
              1e-9 * exit);
  // The energy melted the solids and heated the melt to the pool's
  // temperature; the shaft's work beyond the dissipation is the pressure's.
  const double taken = kMassFlow * (lambda + kMeltHeat * (end.Temperature - d.MeltingPoint));
  EXPECT_NEAR(end.Dissipation + end.BarrelHeat, taken, 1e-9 * taken);
  EXPECT_EQ(end.Clearance, 0);
  EXPECT_FALSE(end.BedFrictionNegativeAt);
}

// A bed fed faster than the barrel moves down the channel: the film holds
// it back, the bed's friction on the screw comes out below 0, and the march
// says where, with the energy still balanced.
TEST(MeltingEnergy, ABedTheFilmHoldsBackIsFound) {
  const TMeltingData d = Polymer();
  const TNewtonianChannelMelt melt(kMu, 0, 0);
  const TMeltingSection s = Section(220);
  const double H = 0.6;
  const double downSpeed = s.BarrelSpeed * std::cos(s.HelixAngle);
  const struct {
    const char* Name;
    double MassFlow;  // g/s
    bool HeldBack;
  } cases[] = {{"a bed slower than the barrel", kMassFlow, false},
               {"a bed faster than the barrel", 1.2 * d.SolidDensity * kWidth * H * downSpeed, true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Name);
    const TMeltPool pool{.HeatCapacity = kMeltHeat, .InletPressure = 1e9};
    const std::vector<TBedStretch> path = {{400, H, H, s}};
    const std::vector<double> rows = {0, 100};
    const TSolidBed bed = MarchSolidBed(d, melt, path, kWidth, k.MassFlow, rows, pool);
    ASSERT_TRUE(bed.Pool);
    EXPECT_EQ(bed.Pool->BedFrictionNegativeAt.has_value(), k.HeldBack);
    const double lambda = d.SolidHeatCapacity * 1e7 * (d.MeltingPoint - d.SolidTemperature) + d.HeatOfFusion * 1e7;
    const double taken = bed.Pool->MassFlow * (lambda + kMeltHeat * (bed.Pool->Temperature - d.MeltingPoint));
    EXPECT_NEAR(bed.Pool->Dissipation + bed.Pool->BarrelHeat, taken, 1e-8 * taken);
  }
}

}  // namespace
}  // namespace morvane::screw
