// The pressure a real-melt analysis is taken at: the dies' operating point
// where there are dies, the entered one otherwise, and the closed-discharge
// pressure that tells a backward output.
#include "study/AnalysisPressure.h"

#include <gtest/gtest.h>

#include <cmath>

#include "melt/Analysis.h"
#include "study/FaultText.h"
#include "study/MeltOperatingPoint.h"
#include "study/OperatingPoint.h"

namespace morvane::study {
namespace {

// Checks which pressure AnalysisPressure settles on and what it reports beside it. Without dies
// the entered pressure is used; with dies it is the operating point's, found by OperatingPoint or,
// for the power-law melt set here, by MeltOperatingPoint. A die that cannot be used sends it back
// to the entered pressure with a note and a fault. The design is taken by value, so dies already
// in it are kept.
TStudyDesign PowerLaw(TStudyDesign d) {
  d.Melt.Melt.Model = melt::TMeltModel::PowerLaw;
  d.Melt.Melt.Consistency = 20000;
  d.Melt.Melt.FlowIndex = 0.4;
  d.Melt.FlightClearance = 0.02;
  return d;
}

TEST(AnalysisPressureTest, WithoutDiesTheEnteredPressureAndTheClosedDischarge) {
  TStudyDesign design;
  TAnalysisPressure p = AnalysisPressure(design);
  EXPECT_EQ(p.Used, design.Inputs[TInput::PressureDifference]);
  EXPECT_FALSE(p.AtOperatingPoint);
  EXPECT_TRUE(p.PointNote.empty());
  ASSERT_TRUE(p.ClosedDischarge);
  EXPECT_DOUBLE_EQ(*p.ClosedDischarge, ScrewLines(design.Inputs).Barrel.ClosedDischargePressure());
  EXPECT_FALSE(p.BeyondClosedDischarge());
  // Half as much again as the closed-discharge pressure puts the entered value clearly past it, so
  // the flag must turn.
  design.Inputs[TInput::PressureDifference] = *p.ClosedDischarge * 1.5;
  p = AnalysisPressure(design);
  EXPECT_TRUE(p.BeyondClosedDischarge());
}

TEST(AnalysisPressureTest, MeltBeyondTheReportsClosesWhereItsFlowDoes) {
  const TStudyDesign design = PowerLaw({});
  const TAnalysisPressure p = AnalysisPressure(design);
  ASSERT_TRUE(p.ClosedDischarge);
  const melt::TMeltScrew screw(design.Inputs, design.Melt);
  EXPECT_LE(screw.Flow(*p.ClosedDischarge), 0);
  // One double nearer to 0 the screw must still deliver, which pins the closing pressure to the
  // exact double where the flow stops being positive.
  EXPECT_GT(screw.Flow(std::nextafter(*p.ClosedDischarge, 0.0)), 0);
}

TEST(AnalysisPressureTest, WithDiesTheOperatingPointOfTheMelt) {
  TStudyDesign design;
  design.Dies.push_back(ParseDieText("capillary:radius=0.2,length=2"));
  TAnalysisPressure p = AnalysisPressure(design);
  EXPECT_TRUE(p.AtOperatingPoint);
  EXPECT_EQ(p.Used, OperatingPoint(design).Barrel.Pressure);
  EXPECT_EQ(p.Entered, design.Inputs[TInput::PressureDifference]);

  design = PowerLaw(design);
  p = AnalysisPressure(design);
  EXPECT_TRUE(p.AtOperatingPoint);
  EXPECT_EQ(p.Used, MeltOperatingPoint(design).Barrel.Pressure);
}

TEST(AnalysisPressureTest, BadDieLeavesTheEnteredPressureAndSaysWhy) {
  TStudyDesign design;
  TDie die = ParseDieText("capillary:radius=0.2,length=2");
  // Set after the reading, because ParseDieText itself refuses a negative radius and the fault
  // would never reach AnalysisPressure.
  die.Radius = -0.2;
  design.Dies.push_back(die);
  const TAnalysisPressure p = AnalysisPressure(design);
  EXPECT_FALSE(p.AtOperatingPoint);
  EXPECT_EQ(p.Used, p.Entered);
  EXPECT_EQ(p.PointNote, "Die 1 (capillary): the radius must be a positive number, not -0.2.");
  ASSERT_TRUE(p.DieFault);
  // The note keeps the stored centimetres, while the fault can be written in other units: -0.2 cm
  // is -2 mm.
  EXPECT_EQ(FaultSentence(*p.DieFault, {.Units = melt::TUnitSystem::Si}),
            "Die 1 (capillary): the radius must be a positive number, not -2.");
}

}  // namespace
}  // namespace morvane::study
