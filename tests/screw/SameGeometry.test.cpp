// One screw's channel as the report's flows, the melt's analysis and the
// march along the screw read it: the same helix angle, width and speeds to
// the bit, down to the apparent viscosities and the shear rates they give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "melt/Analysis.h"
#include "melt/Melt.h"
#include "model/ChannelGeometry.h"
#include "model/Evaluation.h"
#include "model/Inputs.h"
#include "screw/MarchCore.h"

namespace morvane::screw {
namespace {

struct TScrew {
  double Diameter, Pitch, FlightWidth, Speed;
};

// The report's screw, and leads whose helix angle the double-precision
// atan(t / (pi D)) rounds one ulp away from the report's extended one.
constexpr TScrew kScrews[] = {{9, 9, 0.9, 50}, {4.5, 4.1, 0.45, 60}, {4.3, 4.6, 0.4, 60}, {4.7, 5.1, 0.5, 60}};

TInputValues InputsOf(const TScrew& s) {
  TInputValues v = InitialInputValues();
  v[TInput::BarrelDiameter] = s.Diameter;
  v[TInput::ScrewPitch] = s.Pitch;
  v[TInput::FlightWidth] = s.FlightWidth;
  v[TInput::ScrewSpeed] = s.Speed;
  v[TInput::ChannelDepth] = s.Diameter / 30;
  return v;
}

TEST(SameGeometry, TheReportTheAnalysisAndTheMarchReadOneChannel) {
  for (const TScrew& s : kScrews) {
    SCOPED_TRACE("D " + std::to_string(s.Diameter) + " t " + std::to_string(s.Pitch));
    const TInputValues v = InputsOf(s);
    const TChannelGeometry g = TChannelGeometry::Of(s.Diameter, s.Pitch, s.FlightWidth);

    const TEvaluation report = EvaluateDesign(v);
    ASSERT_TRUE(report.Complete());
    EXPECT_EQ(report.Data.HelixAngle, g.HelixAngle);
    EXPECT_EQ(report.Data.ChannelWidth, g.Width);

    melt::TMeltOptions power;
    power.Melt.Model = melt::TMeltModel::PowerLaw;
    power.Melt.Consistency = 20000;
    power.Melt.FlowIndex = 0.45;
    const melt::TMeltScrew analysis(v, power);
    EXPECT_EQ(analysis.Channel().HelixAngle, g.HelixAngle);
    EXPECT_EQ(analysis.Channel().Width, g.Width);
    EXPECT_EQ(analysis.Channel().Cos, g.Cos);
    // The channel's apparent viscosity is the power law's at the channel's
    // own plate speed over its depth.
    const double plateSpeed = g.DownSpeed(g.BarrelSpeed(s.Speed / 60));
    EXPECT_EQ(analysis.ChannelViscosity(),
              melt::ApparentViscosity(analysis.Consistency(), 0.45, plateSpeed / v[TInput::ChannelDepth]));

    const TScrewDesign design = ScrewDesignOf(v);
    const std::vector<TZone> zones = DefaultZones(v);
    const TNewtonianChannelMelt melt(2000, 0, 0);
    const march::TMarch m(design, zones, melt, TMarchOptions{});
    EXPECT_EQ(m.Geometry().HelixAngle, g.HelixAngle);
    EXPECT_EQ(m.Geometry().Width, g.Width);
    EXPECT_EQ(m.Geometry().Sin, g.Sin);
    const TScrewProfile p = m.Run(design.Density * 5, true);
    ASSERT_FALSE(p.Rows.empty());
    EXPECT_EQ(p.Rows.front().ShearRate, g.BarrelSpeedAtRpm(s.Speed) / v[TInput::ChannelDepth]);
  }
}

}  // namespace
}  // namespace morvane::screw
