// The channel's power terms, which the screw's march integrates and the
// melt's analysis takes over its one zone.
#include "melt/Power.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "melt/PowerLawChannel.h"
#include "melt/Viscosity.h"

namespace morvane::melt {
namespace {

// The report's initial screw, cgs: D = 9, t = 9, e = 0.9, H = 0.28, 50 rpm.
TChannelSection Section(double dragFactor, double pressureFactor) {
  const double pi = std::numbers::pi;
  const double phi = std::atan(9 / (pi * 9));
  const double barrelSpeed = pi * 9 * 50.0 / 60;
  return TChannelSection{.Width = std::cos(phi) * (9 - 0.9),
                         .Depth = 0.28,
                         .BarrelSpeed = barrelSpeed,
                         .DownSpeed = barrelSpeed * std::cos(phi),
                         .CrossSpeed = barrelSpeed * std::sin(phi),
                         .FlightWidth = 0.9,
                         .CosHelix = std::cos(phi),
                         .DragFactor = dragFactor,
                         .PressureFactor = pressureFactor};
}

// Without factors and clearance a Newtonian melt's powers per unit length
// are the flat plate's closed forms, with a = Qp / Qd:
//   P = (mu Vb^2 W / H) [cos^2 (1 + 3a) + 4 sin^2], E = (mu Vb^2 W / H) [cos^2 (1 + 3a^2) + 4 sin^2].
TEST(ChannelPowers, NewtonianFlatPlateGivesTheClosedForms) {
  const TChannelSection c = Section(1, 1);
  const double mu = 2000;
  const double cos2 = c.CosHelix * c.CosHelix;
  const double sin2 = 1 - cos2;
  for (const double G : {-3e4, 0.0, 1e4, 8e4}) {
    SCOPED_TRACE("G = " + std::to_string(G));
    const TPlateFlow plate = NewtonianPlateFlow(mu, c.DownSpeed, c.Depth, G);
    const TChannelPowers p = ChannelPowers(
        c, TChannelPoint{
               .PlateFlow = plate.Flow, .BarrelStress = plate.BarrelStress, .Gradient = G, .CrossViscosity = mu});
    const double qd = c.Width * c.DownSpeed * c.Depth / 2;
    const double qp = c.Width * c.Depth * c.Depth * c.Depth * G / (12 * mu);
    const double a = qp / qd;
    const double scale = mu * c.BarrelSpeed * c.BarrelSpeed * c.Width / c.Depth;
    EXPECT_NEAR(p.Shaft(), scale * (cos2 * (1 + 3 * a) + 4 * sin2), 1e-13 * scale);
    EXPECT_NEAR(p.Heat(), scale * (cos2 * (1 + 3 * a * a) + 4 * sin2), 1e-13 * scale);
    EXPECT_EQ(p.Clearance, 0.0);
    EXPECT_EQ(p.Leakage, 0.0);
  }
}

// Whatever the factors, the melt and the leakage, the shaft power less the
// heat is the flow that leaves, (Q - Q_L), times the gradient.
TEST(ChannelPowers, ShaftLessHeatIsTheOutputsPressureWork) {
  const struct { double Drag, Pressure; } factors[] = {{1, 1}, {0.98683, 0.97696}, {0.6, 0.4}};
  for (const auto& f : factors) {
    for (const double n : {1.0, 0.4, 1.3}) {
      for (const double G : {-2e4, 0.0, 5e4}) {
        SCOPED_TRACE("f_d " + std::to_string(f.Drag) + ", n " + std::to_string(n) + ", G " + std::to_string(G));
        const TChannelSection c = Section(f.Drag, f.Pressure);
        const TFlatPlateFlow flat = SolveFlatPlateFlow(c.DownSpeed, c.Depth, G, 20000, n);
        const double leakage = 0.7 * G / 5e4;
        const TChannelPowers p = ChannelPowers(c, TChannelPoint{.PlateFlow = flat.Flow,
                                                                .BarrelStress = flat.RootStress + G * c.Depth,
                                                                .Gradient = G,
                                                                .CrossViscosity = 1500,
                                                                .Clearance = 0.02,
                                                                .ClearanceViscosity = 300,
                                                                .Leakage = leakage});
        const double drag = c.Width * c.DownSpeed * c.Depth / 2;
        const double flow = f.Drag * drag - f.Pressure * (drag - c.Width * flat.Flow);
        const double scale = std::abs(p.Shaft()) + std::abs(p.Heat());
        EXPECT_NEAR(p.Shaft() - p.Heat(), (flow - leakage) * G, 1e-13 * scale);
        EXPECT_GT(p.Heat(), 0.0);
        EXPECT_GT(p.Clearance, 0.0);
      }
    }
  }
}

}  // namespace
}  // namespace morvane::melt
