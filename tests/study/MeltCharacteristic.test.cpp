// The characteristic chart of a melt beyond the report's: its curves are the
// screw's and the dies' flows for that melt, the marks are the operating
// points the studies find, and they lie on both curves.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "melt/Analysis.h"
#include "study/Characteristic.h"
#include "study/MeltOperatingPoint.h"
#include "study/OperatingPoint.h"

namespace morvane::study {
namespace {

// Draws the characteristic chart for a table of melts and dies, then recomputes what it shows by
// other routes. Each mark is compared with OperatingPoint at the mark's speed and put back into
// TMeltScrew and TMeltDieTrain, and the curves are checked for their ends and their direction. Two
// further tests build their own designs: one sets a power law of index 1 against the straight
// lines of the default melt, the other uses a die that the power law cannot take.
struct TMeltCase {
  const char* Name;
  TStudyDesign Design;
};

// The consistency and n reach the design only for a power law, so the 0 and 1 passed with the
// Newtonian case are dropped. A null temperature leaves the melt without one, although the
// reference temperature and the sensitivity are set in either case.
TStudyDesign Melt(melt::TMeltModel model, double consistency, double n, double clearance,
                  std::optional<double> temperature, const std::vector<std::string>& dies) {
  TStudyDesign d;
  d.Melt.Melt.Model = model;
  if (model == melt::TMeltModel::PowerLaw) {
    d.Melt.Melt.Consistency = consistency;
    d.Melt.Melt.FlowIndex = n;
  }
  d.Melt.Melt.Temperature = temperature;
  d.Melt.Melt.ReferenceTemperature = 200;
  d.Melt.Melt.TemperatureSensitivity = 0.01;
  d.Melt.FlightClearance = clearance;
  for (const std::string& die : dies) d.Dies.push_back(ParseDieText(die));
  return d;
}

// Between them the cases have n below and above 1, a zero and a positive clearance, temperatures
// on both sides of the reference 200 (230 and 180), and one die or two in series.
const TMeltCase kCases[] = {
    {"power law, clearance, capillary",
     Melt(melt::TMeltModel::PowerLaw, 20000, 0.4, 0.02, std::nullopt, {"capillary:radius=0.2,length=2"})},
    {"power law n 0.7, slit and annulus in series",
     Melt(melt::TMeltModel::PowerLaw, 8000, 0.7, 0.01, 230,
          {"slit:width=4,height=0.15,length=2", "annulus:outer=0.8,inner=0.6,length=3"})},
    {"shear thickening",
     Melt(melt::TMeltModel::PowerLaw, 1000, 1.3, 0, std::nullopt, {"capillary:radius=0.3,length=3"})},
    {"Newtonian at a temperature with a clearance",
     Melt(melt::TMeltModel::Newtonian, 0, 1, 0.03, 180, {"capillary:radius=0.3,length=3"})},
};

TEST(MeltCharacteristicTest, MarksAreTheStudiesOperatingPointsAndLieOnBothCurves) {
  for (const TMeltCase& c : kCases) {
    SCOPED_TRACE(c.Name);
    const TCharacteristic chart = Characteristic(c.Design, {30, 70});
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(chart.Skipped.empty()) << SkippedText(chart.Skipped.front());
    // Two speeds are passed, but the counts are for three: 3 speeds on 2 bases give 6 screw curves
    // with a mark each, and the dies' curve is the seventh line.
    ASSERT_EQ(chart.Marks.size(), 6u);
    ASSERT_EQ(chart.Lines.size(), 7u);
    EXPECT_EQ(chart.DieSlope, 0);
    for (const TChartMark& mark : chart.Marks) {
      SCOPED_TRACE(mark.Speed);
      TStudyDesign at = c.Design;
      // A mark can belong to another speed than the design's, so the point, the screw and the dies
      // are all worked out from this copy.
      at.Inputs[TInput::ScrewSpeed] = mark.Speed;
      const TOperatingPoints points = OperatingPoint(at);
      const bool barrel = mark.Basis == TChartLineKind::ScrewBarrel;
      const TOperatingPoint& expected = barrel ? points.Barrel : points.Mean;
      // Exact equality, since a mark is to be the study's own result. A crossing read off between
      // two sampled points would differ in the last digits.
      EXPECT_EQ(mark.Point.Pressure, expected.Pressure);
      EXPECT_EQ(mark.Point.Flow, expected.Flow);
      EXPECT_EQ(mark.Point.Output, expected.Output);
      // On the screw's curve (its flow less the leakage) and the dies'.
      const melt::TMeltScrew screw(at.Inputs, at.Melt);
      const double p = mark.Point.Pressure;
      // Flow(p) is compared as it stands, but MeanNetFlow(p) does not include the leakage, which
      // has to be taken off here.
      const double screwFlow = barrel ? screw.Flow(p) : screw.MeanNetFlow(p) - screw.LeakageFlow(p);
      EXPECT_NEAR(screwFlow, mark.Point.Flow, 1e-9 * mark.Point.Flow);
      // The dies are asked the other way round, from flow to pressure, so the two checks together
      // place the mark on both curves.
      EXPECT_NEAR(TMeltDieTrain(at, screw).Pressure(mark.Point.Flow), p, 1e-9 * p);
      EXPECT_LE(p, chart.MaxPressure);
      EXPECT_LE(mark.Point.Flow, chart.MaxFlow);
    }
  }
}

TEST(MeltCharacteristicTest, CurvesRunFromOpenToClosedDischargeAndTheDiesFromTheOrigin) {
  for (const TMeltCase& c : kCases) {
    SCOPED_TRACE(c.Name);
    const TCharacteristic chart = Characteristic(c.Design, {});
    for (const TChartLine& line : chart.Lines) {
      SCOPED_TRACE(static_cast<int>(line.Kind));
      // An assertion that stops the test, because front() and back() below need a line with
      // points.
      ASSERT_EQ(line.Points.size(), static_cast<std::size_t>(kMeltCurvePoints));
      EXPECT_EQ(line.From.Pressure, line.Points.front().Pressure);
      EXPECT_EQ(line.To.Flow, line.Points.back().Flow);
      // Starting at the second point gives each one a predecessor. The first point needs no window
      // check of its own, as its pressure is below the second's.
      for (std::size_t i = 1; i < line.Points.size(); ++i) {
        const TChartPoint& a = line.Points[i - 1];
        const TChartPoint& b = line.Points[i];
        EXPECT_LE(b.Pressure, chart.MaxPressure);
        if (line.Kind == TChartLineKind::Die) {
          EXPECT_GT(b.Pressure, a.Pressure);
          EXPECT_GT(b.Flow, a.Flow);
        } else {
          EXPECT_GT(b.Pressure, a.Pressure);
          EXPECT_LT(b.Flow, a.Flow);  // the screw delivers less against more pressure
        }
      }
      if (line.Kind == TChartLineKind::Die) {
        EXPECT_EQ(line.From.Pressure, 0);
        EXPECT_EQ(line.From.Flow, 0);
      } else {
        TStudyDesign at = c.Design;
        at.Inputs[TInput::ScrewSpeed] = line.Speed;
        const melt::TMeltScrew screw(at.Inputs, at.Melt);
        // No leakage is taken off at zero pressure, where none is driven across the flights, so
        // the mean flow alone has to equal the curve's first point.
        const double open = line.Kind == TChartLineKind::ScrewBarrel ? screw.Flow(0) : screw.MeanNetFlow(0);
        EXPECT_EQ(line.From.Pressure, 0);
        EXPECT_EQ(line.From.Flow, open);
        EXPECT_EQ(line.To.Flow, 0);  // closed discharge inside the window
        const double closed = line.To.Pressure;
        const auto flowAt = [&](double p) {
          return line.Kind == TChartLineKind::ScrewBarrel ? screw.Flow(p) : screw.MeanNetFlow(p) - screw.LeakageFlow(p);
        };
        // These two checks pin the closed end to one double: the flow is zero or less there, and
        // still positive one representable value lower. An end that is merely close to the root
        // fails.
        EXPECT_LE(flowAt(closed), 0);
        EXPECT_GT(flowAt(std::nextafter(closed, 0.0)), 0);
      }
    }
  }
}

// A power law of n = 1 with the report's viscosity and no clearance is the
// report's melt: its curves lie on the report's straight lines.
TEST(MeltCharacteristicTest, PowerLawOfIndexOneIsTheReportsLine) {
  TStudyDesign design;
  design.Dies = {ParseDieText("capillary:radius=0.3,length=3")};
  TStudyDesign powerLaw = design;
  powerLaw.Melt.Melt.Model = melt::TMeltModel::PowerLaw;
  // At index 1 the shear rate enters the viscosity to the power 0, so the consistency is the
  // viscosity itself and can be taken from the input unchanged.
  powerLaw.Melt.Melt.Consistency = design.Inputs[TInput::Viscosity];
  powerLaw.Melt.Melt.FlowIndex = 1;
  const TCharacteristic lines = Characteristic(design, {});
  const TCharacteristic curves = Characteristic(powerLaw, {});
  ASSERT_EQ(lines.Lines.size(), curves.Lines.size());
  for (std::size_t k = 0; k < lines.Lines.size(); ++k) {
    // Lines are paired by index, which relies on both charts listing them in the same order; the
    // check of Kind below guards that.
    const TChartLine& straight = lines.Lines[k];
    const TChartLine& curve = curves.Lines[k];
    SCOPED_TRACE(k);
    ASSERT_EQ(straight.Kind, curve.Kind);
    // The default melt's lines are given by their two ends alone, so the curve's points are
    // compared with a line drawn through From and To.
    EXPECT_TRUE(straight.Points.empty());
    // For ends at (0, 10) and (200, 0) the slope is -0.05, and a curve point at pressure 100 is
    // expected to have flow 5.
    const double slope = (straight.To.Flow - straight.From.Flow) / (straight.To.Pressure - straight.From.Pressure);
    // The tolerance is scaled by the larger end flow, because a point's own flow is 0 at closed
    // discharge and at the dies' origin and would leave no tolerance there.
    const double scale = std::max(straight.From.Flow, straight.To.Flow);
    for (const TChartPoint& p : curve.Points)
      EXPECT_NEAR(p.Flow, straight.From.Flow + slope * (p.Pressure - straight.From.Pressure), 1e-9 * scale);
  }
  ASSERT_EQ(lines.Marks.size(), curves.Marks.size());
  for (std::size_t k = 0; k < lines.Marks.size(); ++k)
    EXPECT_NEAR(curves.Marks[k].Point.Pressure, lines.Marks[k].Point.Pressure, 1e-9 * lines.Marks[k].Point.Pressure);
}

TEST(MeltCharacteristicTest, DiesWithoutAPowerLawFormAreNamedAndTheScrewIsDrawn) {
  TStudyDesign design = Melt(melt::TMeltModel::PowerLaw, 20000, 0.4, 0, std::nullopt, {"conductance:K=0.001"});
  const TCharacteristic chart = Characteristic(design, DefaultSpeeds(50));
  EXPECT_EQ(chart.Lines.size(), 10u);  // five speeds, two bases, no dies' curve
  EXPECT_TRUE(chart.Marks.empty());
  ASSERT_FALSE(chart.Skipped.empty());
  // The dies' entry is expected last in the list, so entries before it do not disturb this check.
  const std::string dies = SkippedText(chart.Skipped.back());
  EXPECT_NE(dies.find("dies: "), std::string::npos) << dies;
  EXPECT_NE(dies.find("conductance"), std::string::npos) << dies;
}

}  // namespace
}  // namespace morvane::study
