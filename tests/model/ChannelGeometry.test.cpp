// The channel's geometry against closed forms, and the report's barrel and
// mean-diameter steps forming the same helix angle and width to the bit.
#include "model/ChannelGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "model/Evaluation.h"
#include "model/Inputs.h"

namespace morvane {
namespace {

constexpr double kPiD = std::numbers::pi;

struct TScrew {
  double Diameter, Pitch, FlightWidth;
};

// Square, short and long leads, a thin and a wide flight, a small and a large screw.
constexpr TScrew kScrews[] = {
    {9, 9, 0.9}, {4.5, 4.1, 0.45}, {6, 3, 0.3}, {6, 12, 1.5}, {11.43, 11.43, 1.2}, {25, 20, 0}, {2, 3.3, 0.2},
};

std::string Name(const TScrew& s) {
  return "D " + std::to_string(s.Diameter) + " t " + std::to_string(s.Pitch) + " e " + std::to_string(s.FlightWidth);
}

TEST(ChannelGeometry, MeetsTheHelixClosedForms) {
  for (const TScrew& s : kScrews) {
    SCOPED_TRACE(Name(s));
    const TChannelGeometry g = TChannelGeometry::Of(s.Diameter, s.Pitch, s.FlightWidth);
    const double circumference = kPiD * s.Diameter;
    const double helix = std::hypot(circumference, s.Pitch);  // one turn of the flight at D, unrolled
    EXPECT_NEAR(g.HelixAngle, std::atan(s.Pitch / circumference), 1e-15);
    EXPECT_NEAR(g.Sin, s.Pitch / helix, 1e-15);
    EXPECT_NEAR(g.Cos, circumference / helix, 1e-15);
    EXPECT_NEAR(g.Tan, s.Pitch / circumference, 1e-15 * g.Tan);
    // The width normal to the flight: the lead less the flight, projected.
    EXPECT_NEAR(g.Width, (s.Pitch - s.FlightWidth) * circumference / helix, 1e-14 * s.Pitch);
    EXPECT_DOUBLE_EQ(g.Circumference, circumference);
    // n turns unroll to n times the helix.
    for (const double turns : {1.0, 7.5, 24.0}) {
      EXPECT_NEAR(g.DownChannelLength(turns * s.Pitch), turns * helix, 1e-13 * turns * helix);
    }
    // The barrel's speed, and its parts down and across the channel.
    const double revsPerSecond = 50.0 / 60;
    const double vb = g.BarrelSpeed(revsPerSecond);
    EXPECT_NEAR(vb, circumference * revsPerSecond, 1e-14 * vb);
    EXPECT_NEAR(g.BarrelSpeedAtRpm(50), vb, 1e-14 * vb);
    EXPECT_NEAR(g.DownSpeed(vb), vb * circumference / helix, 1e-14 * vb);
    EXPECT_NEAR(g.CrossSpeed(vb), vb * s.Pitch / helix, 1e-14 * vb);
  }
}

TEST(ChannelGeometry, SquarePitchHasTheAngleOfOneOverPi) {
  const TChannelGeometry g = TChannelGeometry::Of(6, 6, 0.6);
  EXPECT_NEAR(g.HelixAngle * 180 / kPiD, 17.6567872, 1e-7);
  EXPECT_NEAR(g.Width, 5.4 * std::cos(std::atan(1 / kPiD)), 1e-14);
}

// The report's record holds the geometry's angle and width, on the barrel
// diameter and on the mean diameter D - H: one set of expressions.
TEST(ChannelGeometry, IsTheReportsHelixAngleAndWidth) {
  for (const TScrew& s : kScrews) {
    SCOPED_TRACE(Name(s));
    TInputValues v = InitialInputValues();
    v[TInput::BarrelDiameter] = s.Diameter;
    v[TInput::ScrewPitch] = s.Pitch;
    v[TInput::FlightWidth] = s.FlightWidth;
    v[TInput::ChannelDepth] = s.Diameter / 20;
    const TEvaluation report = EvaluateDesign(v);
    ASSERT_TRUE(report.Complete());
    const TChannelGeometry g = TChannelGeometry::Of(s.Diameter, s.Pitch, s.FlightWidth);
    EXPECT_EQ(g.HelixAngle, report.Data.HelixAngle);
    EXPECT_EQ(g.Width, report.Data.ChannelWidth);
    const TChannelGeometry mean = TChannelGeometry::Of(report.Data.MeanDiameter, s.Pitch, s.FlightWidth);
    EXPECT_EQ(mean.HelixAngle, report.Data.MeanHelixAngle);
  }
}

}  // namespace
}  // namespace morvane
