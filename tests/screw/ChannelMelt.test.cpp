// The channel melts the march sees: the Newtonian plate's closed forms, the
// power-law plate against them at n = 1 and in simple shear, the melt layer's
// description mapped onto them, and bad melt data refused.
#include "screw/ChannelMelt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "screw/ScrewError.h"

namespace morvane::screw {
namespace {

struct TPlateCase {
  double V, H, G, T;  // cm/s, cm, dyn/cm3, degC
};

// Drag alone, held back, closed discharge and beyond, helped along, hot and cold.
const TPlateCase kPlates[] = {{14.1, 0.28, 0, 200},   {14.1, 0.28, 3000, 200}, {5, 0.3, 40000, 180},
                              {10, 0.2, -20000, 230}, {2, 0.9, 500, 150},      {30, 0.05, 1e5, 260}};

TEST(ChannelMelt, NewtonianPlateIsTheClosedForm) {
  const TNewtonianChannelMelt melt(2000, 200, 0.02);
  for (const TPlateCase& c : kPlates) {
    SCOPED_TRACE(std::to_string(c.G) + " dyn/cm3 at " + std::to_string(c.T) + " degC");
    const double eta = 2000 * std::exp(-0.02 * (c.T - 200));
    EXPECT_NEAR(melt.Viscosity(123, c.T), eta, 1e-14 * eta);
    const TPlate plate = melt.Plate(c.V, c.H, c.G, c.T);
    const double drag = c.V * c.H / 2;
    const double back = c.H * c.H * c.H * c.G / (12 * eta);
    EXPECT_NEAR(plate.Flow, drag - back, 1e-13 * (drag + std::abs(back)));
    const double shear = eta * c.V / c.H;
    const double gradient = c.G * c.H / 2;
    EXPECT_NEAR(plate.BarrelStress, shear + gradient, 1e-13 * (shear + std::abs(gradient)));
  }
}

TEST(ChannelMelt, PowerLawPlateMeetsTheNewtonianAtFlowIndexOneAndSimpleShear) {
  const TNewtonianChannelMelt newtonian(2000, 200, 0.02);
  const TPowerLawChannelMelt linear(2000, 1.0, 200, 0.02);
  const TPowerLawChannelMelt thinning(20000, 0.4, 200, 0.02);
  for (const TPlateCase& c : kPlates) {
    SCOPED_TRACE(std::to_string(c.G) + " dyn/cm3 at " + std::to_string(c.T) + " degC");
    const TPlate a = linear.Plate(c.V, c.H, c.G, c.T);
    const TPlate b = newtonian.Plate(c.V, c.H, c.G, c.T);
    EXPECT_NEAR(a.Flow, b.Flow, 1e-12 * c.V * c.H);
    EXPECT_NEAR(a.BarrelStress, b.BarrelStress, 1e-12 * (std::abs(b.BarrelStress) + std::abs(c.G * c.H)));
    // No gradient: simple shear at V/H, the stress m(T) (V/H)^n, the flow V H / 2.
    const double m = 20000 * std::exp(-0.02 * (c.T - 200));
    const TPlate shear = thinning.Plate(c.V, c.H, 0, c.T);
    EXPECT_NEAR(shear.Flow, c.V * c.H / 2, 1e-14 * c.V * c.H);
    EXPECT_NEAR(shear.BarrelStress, m * std::pow(c.V / c.H, 0.4), 1e-12 * m * std::pow(c.V / c.H, 0.4));
    EXPECT_NEAR(thinning.Viscosity(c.V / c.H, c.T), m * std::pow(c.V / c.H, -0.6), 1e-13 * m);
  }
}

TEST(ChannelMelt, MeltDescriptionsBecomeChannelMelts) {
  melt::TMelt powerLaw;
  powerLaw.Model = melt::TMeltModel::PowerLaw;
  powerLaw.Consistency = 20000;
  powerLaw.FlowIndex = 0.4;
  powerLaw.ReferenceTemperature = 200;
  powerLaw.TemperatureSensitivity = 0.01;
  const auto fromPowerLaw = MakeChannelMelt(powerLaw, 2000);
  EXPECT_EQ(fromPowerLaw->Viscosity(50, 210), TPowerLawChannelMelt(20000, 0.4, 200, 0.01).Viscosity(50, 210));
  EXPECT_EQ(InletTemperatureOf(powerLaw), 200);
  powerLaw.Temperature = 215;
  EXPECT_EQ(InletTemperatureOf(powerLaw), 215);

  melt::TMelt newtonian;  // the design's viscosity
  newtonian.ReferenceTemperature = 180;
  newtonian.TemperatureSensitivity = 0.02;
  EXPECT_EQ(MakeChannelMelt(newtonian, 2000)->Viscosity(50, 190), 2000 * std::exp(-0.02 * 10));

  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_THROW(TNewtonianChannelMelt(0, 0, 0), TScrewError);
  EXPECT_THROW(TNewtonianChannelMelt(2000, nan, 0), TScrewError);
  EXPECT_THROW(TPowerLawChannelMelt(20000, 1.6, 0, 0), TScrewError);
  EXPECT_THROW(TPowerLawChannelMelt(-1, 0.5, 0, 0), TScrewError);
  powerLaw.Temperature = nan;
  EXPECT_THROW(MakeChannelMelt(powerLaw, 2000), TScrewError);
  // A temperature that takes the viscosity out of the number range is an error, not an infinity.
  try {
    TNewtonianChannelMelt(2000, 200, 1.0).Viscosity(10, -1e6);
    ADD_FAILURE() << "accepted";
  } catch (const TScrewError& e) {
    EXPECT_EQ(e.Kind(), TScrewErrorKind::NotFinite);
    EXPECT_EQ(e.Value(), -1e6);
  }
}

// Carreau-Yasuda and Cross-WLF melts become law channel melts; Cross-WLF has
// no reference temperature to enter at.
TEST(ChannelMelt, GeneralLawMeltsBecomeLawChannelMelts) {
  melt::TMelt cross;  // polystyrene, Styron 678E (the set melt/Viscosity.h cites)
  cross.Model = melt::TMeltModel::CrossWlf;
  cross.FlowIndex = 0.252;
  cross.CrossStress = 308000;
  cross.WlfD1 = 4.76e11;
  cross.WlfD2 = 100;
  cross.WlfA1 = 25.7;
  cross.WlfA2 = 61.06;
  const auto melt = MakeChannelMelt(cross, 2000);
  const melt::TCrossWlfLaw law(0.252, 308000, 4.76e11, 100, 25.7, 61.06);
  EXPECT_EQ(melt->Viscosity(50, 230), law.Viscosity(50, 230));
  EXPECT_THROW((void)InletTemperatureOf(cross), TScrewError);
  cross.Temperature = 230;
  EXPECT_EQ(InletTemperatureOf(cross), 230);
  cross.WlfD2.reset();
  EXPECT_THROW(MakeChannelMelt(cross, 2000), TScrewError);

  // A plate started from a nearby one is the plate solved afresh.
  for (const double G : {-4000.0, 500.0, 3000.0, 20000.0}) {
    SCOPED_TRACE(G);
    const TPlate fresh = melt->Plate(20, 0.3, G, 220);
    const TPlate near = melt->Plate(20, 0.28, 0.9 * G, 220);
    const TPlate warm = melt->PlateNear(20, 0.3, G, 220, near, 0.9 * G, 0.28);
    EXPECT_NEAR(warm.Flow, fresh.Flow, 1e-12 * std::abs(fresh.Flow));
    EXPECT_NEAR(warm.BarrelStress, fresh.BarrelStress, 1e-12 * std::abs(fresh.BarrelStress));
  }
}

}  // namespace
}  // namespace morvane::screw
