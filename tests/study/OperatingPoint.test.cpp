// The screw's characteristic against the report, and the operating point:
// a single evaluation at the operating pressure gives the operating output.
#include "study/OperatingPoint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "model/Evaluation.h"

namespace morvane::study {
namespace {

constexpr double kEps = std::numeric_limits<double>::epsilon();

std::string MessageOf(const auto& action) {
  try {
    action();
  } catch (const TStudyError& error) {
    return error.what();
  }
  return "(no error)";
}

// Within `ulps` units in the last place of `scale` (by default `expected` itself).
testing::AssertionResult WithinUlps(double actual, double expected, double ulps, double scale = 0) {
  const double unit = kEps * std::max(std::abs(expected), std::abs(scale));
  if (std::abs(actual - expected) <= ulps * unit) return testing::AssertionSuccess();
  return testing::AssertionFailure() << actual << " vs " << expected << ": " << std::abs(actual - expected) / unit
                                     << " ulps";
}

struct TDesignCase {
  const char* Name;
  TInput Field;
  double Value;
};

const TDesignCase kDesigns[] = {
    {"initial inputs", TInput::PressureDifference, 100.0},
    {"back pressure", TInput::PressureDifference, 150.0},
    {"deep channel", TInput::ChannelDepth, 0.9},
    {"shallow channel", TInput::ChannelDepth, 0.05},
    {"negative pressure", TInput::PressureDifference, -40.0},
    {"no pressure", TInput::PressureDifference, 0.0},
    {"thin melt", TInput::Viscosity, 150.0},
    {"heavy melt", TInput::Density, 1.38},
    {"fast screw", TInput::ScrewSpeed, 240.0},
};

TInputValues DesignOf(const TDesignCase& c) {
  TInputValues in = InitialInputValues();
  in[c.Field] = c.Value;
  return in;
}

TEST(ScrewLineTest, GivesTheReportsOutputsAtTheEnteredPressure) {
  for (const TDesignCase& c : kDesigns) {
    SCOPED_TRACE(c.Name);
    const TInputValues in = DesignOf(c);
    const TEvaluation e = EvaluateDesign(in);
    ASSERT_GE(e.StagesDone, 2);
    const TScrewLines lines = ScrewLines(in);
    const double dp = in[TInput::PressureDifference];
    const double density = in[TInput::Density];
    EXPECT_TRUE(WithinUlps(3.6 * lines.Barrel.Flow(dp) * density, e.Data.Output, 3));
    EXPECT_TRUE(WithinUlps(3.6 * lines.Mean.Flow(dp) * density, e.Data.MeanOutput, 3));
    EXPECT_EQ(lines.Barrel.Drag, e.Data.Qdr);  // open discharge: the corrected drag flow
    EXPECT_EQ(lines.Mean.Drag, e.Data.Qdav);
    EXPECT_GT(lines.Barrel.Slope, 0.0);
    EXPECT_GT(lines.Mean.Slope, 0.0);
  }
}

TEST(ScrewLineTest, SlopeDoesNotDependOnThePressureItCameFrom) {
  // The flows are linear in dP: lines taken at different pressures, zero
  // included, are one line.
  TInputValues in = InitialInputValues();
  const TScrewLines reference = ScrewLines(in);
  for (const double dp : {0.0, -0.0, 1e-310, 37.0, -250.0, 1e6}) {
    SCOPED_TRACE(dp);
    in[TInput::PressureDifference] = dp;
    const TScrewLines lines = ScrewLines(in);
    EXPECT_EQ(lines.Barrel.Drag, reference.Barrel.Drag);
    EXPECT_TRUE(WithinUlps(lines.Barrel.Slope, reference.Barrel.Slope, 8));
    EXPECT_TRUE(WithinUlps(lines.Mean.Slope, reference.Mean.Slope, 8));
  }
}

TEST(OperatingPointTest, ARunAtTheOperatingPressureGivesTheOperatingOutput) {
  const char* const dies[][2] = {
      {"capillary:radius=0.2,length=2", nullptr},
      {"capillary:radius=0.1,length=2", nullptr},
      {"slit:width=5,height=0.1,length=3,finite-width", nullptr},
      {"annulus:outer=1,inner=0.9,length=4", "capillary:radius=0.3,length=1"},
      {"conductance:K=0.002", nullptr},
  };
  for (const TDesignCase& c : kDesigns) {
    for (const auto& dieTexts : dies) {
      SCOPED_TRACE(std::string(c.Name) + " / " + dieTexts[0]);
      TStudyDesign design{DesignOf(c), {}};
      for (const char* dieText : dieTexts)
        if (dieText) design.Dies.push_back(ParseDieText(dieText));
      const TOperatingPoints p = OperatingPoint(design);
      EXPECT_GT(p.Barrel.Pressure, 0.0);
      // The report forms its output as the difference Qd - Qp: near closed
      // discharge that difference cancels, and its rounding is that of the
      // open-discharge output, which is then the scale of the ulps.
      const TScrewLines lines = ScrewLines(design.Inputs);
      const double density = design.Inputs[TInput::Density];
      const double barrelScale = 3.6 * lines.Barrel.Drag * density;
      const double meanScale = 3.6 * lines.Mean.Drag * density;
      EXPECT_GT(p.Mean.Pressure, 0.0);

      TInputValues atBarrel = design.Inputs;
      atBarrel[TInput::PressureDifference] = p.Barrel.Pressure;
      const TEvaluation barrel = EvaluateDesign(atBarrel);
      ASSERT_GE(barrel.StagesDone, 1);
      EXPECT_TRUE(WithinUlps(barrel.Data.Output, p.Barrel.Output, 4, barrelScale));
      EXPECT_TRUE(WithinUlps(barrel.Data.Output, 3.6 * p.Barrel.Flow * density, 4, barrelScale));

      TInputValues atMean = design.Inputs;
      atMean[TInput::PressureDifference] = p.Mean.Pressure;
      const TEvaluation mean = EvaluateDesign(atMean);
      ASSERT_GE(mean.StagesDone, 2);
      EXPECT_TRUE(WithinUlps(mean.Data.MeanOutput, p.Mean.Output, 4, meanScale));

      // From an evaluation already made (as a sweep's row has it): the same bits.
      const TOperatingPoints again = OperatingPoint(design, EvaluateDesign(design.Inputs));
      for (const auto& [one, other] : {std::pair(p.Barrel, again.Barrel), std::pair(p.Mean, again.Mean)}) {
        EXPECT_EQ(one.Pressure, other.Pressure);
        EXPECT_EQ(one.Flow, other.Flow);
        EXPECT_EQ(one.Output, other.Output);
      }

      // The die passes the same flow at that pressure: Q = K dP / mu.
      EXPECT_TRUE(WithinUlps(p.Barrel.Flow, p.Conductance * p.Barrel.Pressure / barrel.Data.ViscosityKgf, 4));
    }
  }
}

TEST(OperatingPointTest, OpenAndClosedDiesGiveTheEndsOfTheScrewLine) {
  TStudyDesign design;
  const TScrewLines lines = ScrewLines(design.Inputs);
  design.Dies = {ParseDieText("conductance:K=1e30")};  // no resistance: open discharge
  TOperatingPoints p = OperatingPoint(design);
  EXPECT_TRUE(WithinUlps(p.Barrel.Flow, lines.Barrel.Drag, 4));
  EXPECT_LT(p.Barrel.Pressure, 1e-20);
  design.Dies = {ParseDieText("conductance:K=1e-30")};  // nearly shut: closed discharge
  p = OperatingPoint(design);
  EXPECT_TRUE(WithinUlps(p.Barrel.Pressure, lines.Barrel.ClosedDischargePressure(), 4));
  EXPECT_TRUE(WithinUlps(p.Mean.Pressure, lines.Mean.ClosedDischargePressure(), 4));
  EXPECT_LT(p.Barrel.Flow, 1e-20);
}

TEST(OperatingPointTest, AStillScrewMeetsTheDieAtRest) {
  // No drag flow: the strain stage faults, but the lines are whole and meet the die at zero.
  TStudyDesign design{InitialInputValues(), {ParseDieText("capillary:radius=0.2,length=2")}};
  design.Inputs[TInput::ScrewSpeed] = 0;
  const TEvaluation e = EvaluateDesign(design.Inputs);
  ASSERT_FALSE(e.Complete());
  for (const TOperatingPoints& p : {OperatingPoint(design), OperatingPoint(design, e)}) {
    EXPECT_EQ(p.Barrel.Pressure, 0.0);
    EXPECT_EQ(p.Barrel.Output, 0.0);
    EXPECT_EQ(p.Mean.Output, 0.0);
  }
}

TEST(OperatingPointTest, DesignsWithoutOneAreErrorsNeverNaN) {
  struct TCase {
    const char* Name;
    TInput Field;
    double Value;
    const char* Die;
    const char* Message;
  } const cases[] = {
      {"no die", TInput::ScrewSpeed, 50, nullptr, "No operating point: the design has no die."},
      {"faulting design", TInput::LengthRatio, 1e-320, "capillary:radius=0.2,length=2",
       "Floating point overflow in the barrel-diameter flows (PressureShape)."},
      // Designs that are no screw are refused before they are evaluated.
      {"screw turning backwards", TInput::ScrewSpeed, -50, "capillary:radius=0.2,length=2",
       "R.P.M. (rpm) = -50 describes no screw: it must be at least 0."},
      {"negative viscosity", TInput::Viscosity, -2000, "capillary:radius=0.2,length=2",
       "Viscosity (poise) = -2000 describes no screw: it must be above 0."},
      {"no length", TInput::LengthRatio, 0, "capillary:radius=0.2,length=2",
       "L/D (-) = 0 describes no screw: it must be above 0."},
      {"channel as deep as the radius", TInput::ChannelDepth, 4.5, "capillary:radius=0.2,length=2",
       "Channel Depth (cm) = 4.5 describes no screw: it must be above 0 and below half the barrel diameter (4.5)."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TStudyDesign design;
    design.Inputs[c.Field] = c.Value;
    if (c.Die) design.Dies.push_back(ParseDieText(c.Die));
    EXPECT_EQ(MessageOf([&] { OperatingPoint(design); }), c.Message);
  }
  TStudyDesign invalidDie{InitialInputValues(), {ParseDieText("capillary:radius=0.2,length=2")}};
  invalidDie.Dies[0].Radius = -0.2;  // as a sweep may set it
  EXPECT_EQ(MessageOf([&] { OperatingPoint(invalidDie); }),
            "Die 1 (capillary): the radius must be a positive number, not -0.2.");
}

}  // namespace
}  // namespace morvane::study
