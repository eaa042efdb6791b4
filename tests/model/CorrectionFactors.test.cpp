// Curvature and edge-effect correction factors.
#include "model/CorrectionFactors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "model/ChannelFlows.h"
#include "model/FloatFault.h"
#include "tests/support/ModelFixture.h"

namespace morvane {
namespace {

using test::InitialInputs;

// The barrel step has to come first because it stores ChannelWidth, which the edge-effect factors
// read.
TCalcData FactorsFor(double depth, double pitch) {
  TCalcData d = InitialInputs();
  d.ChannelDepth = depth;
  d.ScrewPitch = pitch;
  CalcBarrelFlows(d);
  CalcCurvatureFactors(d);
  CalcFde(d);
  CalcFpe(d);
  return d;
}

struct TFactorRow {
  double Depth, Pitch;
  double Fde, Fdc, Fpe, Fpc;
};

// Reference factors to seven decimals, other inputs at their initial values.
const TFactorRow kFactorTable[] = {
    {0.28, 9.0, 0.9868298, 1.0043529, 0.9769619, 1.0258307},  {1.0, 9.0, 0.9416619, 1.0122076, 0.9185987, 1.0962545},
    {2.7, 9.0, 0.8137550, 0.9968024, 0.7793220, 1.2781119},   {4.4, 9.0, 0.6926441, 0.8858268, 0.6432726, 1.3544308},
    {0.28, 18.0, 0.9933649, 0.9917612, 0.9876208, 1.0129698}, {-0.28, 9.0, 1.0092997, 0.9950940, 1.0236384, 0.9750568},
};

TEST(CorrectionFactors, ReferenceTable) {
  for (const TFactorRow& row : kFactorTable) {
    SCOPED_TRACE("depth " + std::to_string(row.Depth) + ", pitch " + std::to_string(row.Pitch));
    const TCalcData d = FactorsFor(row.Depth, row.Pitch);
    // Half a unit in the seventh decimal, the precision of the table. The row with negative depth
    // belongs to the same check: it is computed like the others and moves each factor to the
    // opposite side of 1 from the 0.28 row.
    EXPECT_NEAR(d.Fde, row.Fde, 5e-8);
    EXPECT_NEAR(d.Fdc, row.Fdc, 5e-8);
    EXPECT_NEAR(d.Fpe, row.Fpe, 5e-8);
    EXPECT_NEAR(d.Fpc, row.Fpc, 5e-8);
  }
}

TEST(CorrectionFactors, ShallowChannelsNeedTheExtendedEvaluation) {
  // At q = 1e-3 the curvature factors are known to six decimals; at q = 1e-5
  // both still read 1.0000, which an all-double evaluation gets wrong.
  TCalcData d = FactorsFor(0.009, 9.0);
  // Here q is depth over diameter, 0.009 / 9 = 1e-3, and the tolerance is half a unit in the sixth
  // decimal. The next depth gives 9e-5 / 9 = 1e-5, where only four decimals are asked for.
  EXPECT_NEAR(d.Fdc, 1.000149, 5e-7);
  EXPECT_NEAR(d.Fpc, 1.000816, 5e-7);
  d = FactorsFor(9e-5, 9.0);
  EXPECT_NEAR(d.Fdc, 1.0, 5e-5);
  EXPECT_NEAR(d.Fpc, 1.0, 5e-5);
}

TEST(CorrectionFactors, EdgeFactorsAreOneForAVanishingDepthRatio) {
  TCalcData d = InitialInputs();
  d.ChannelDepth = 1e-300;
  // Set by hand because the barrel step is skipped. The depth ratio is about 1.3e-301, so its
  // effect is lost in rounding beside 1 and the comparison can be exact.
  d.ChannelWidth = 7.7;
  CalcFde(d);
  CalcFpe(d);
  EXPECT_EQ(d.Fde, 1.0);
  EXPECT_EQ(d.Fpe, 1.0);
}

TEST(CorrectionFactors, DeepNarrowChannelUnderflowsToZeroWithoutFault) {
  TCalcData d = InitialInputs();
  // A ratio of 800 drives both factors below the smallest double. Underflow has to end quietly in
  // 0, unlike overflow, division by zero and invalid operations, which raise a fault.
  d.ChannelDepth = 800.0;
  d.ChannelWidth = 1.0;
  ASSERT_NO_THROW(CalcFde(d));
  ASSERT_NO_THROW(CalcFpe(d));
  EXPECT_EQ(d.Fde, 0.0);
  EXPECT_EQ(d.Fpe, 0.0);
}

struct TFaultRow {
  const char* Name;
  double Depth, Diameter, FlightWidth;
  TFaultKind Kind;
  const char* Step;
};

// The root diameter, D - 2H, is 0 at a depth of 4.5 and -1 at a depth of 5, which separates the
// division by zero from the invalid operation. A flight equal to the pitch gives zero width. At
// 9.02 the width is about -0.019, so the depth ratio is near -157 and the drag factor overflows.
TEST(CorrectionFactors, FaultsEndTheStepBeforeTheFactorIsStored) {
  const TFaultRow rows[] = {
      {"no depth", 0.0, 9.0, 0.9, TFaultKind::InvalidOperation, "the curvature correction factors"},
      {"depth half the diameter", 4.5, 9.0, 0.9, TFaultKind::DivisionByZero, "the curvature correction factors"},
      {"depth above half the diameter", 5.0, 9.0, 0.9, TFaultKind::InvalidOperation,
       "the curvature correction factors"},
      {"flight as wide as the pitch", 0.28, 9.0, 9.0, TFaultKind::DivisionByZero, "the drag-flow edge-effect factor"},
      {"flight far wider than the pitch", 3.0, 9.0, 9.02, TFaultKind::Overflow, "the drag-flow edge-effect factor"},
  };
  for (const TFaultRow& row : rows) {
    SCOPED_TRACE(row.Name);
    TCalcData d = InitialInputs();
    d.ChannelDepth = row.Depth;
    d.BarrelDiameter = row.Diameter;
    d.FlightWidth = row.FlightWidth;
    // Stays outside the try block: these inputs must pass the barrel step, and a fault raised
    // there should not be taken for the expected one.
    CalcBarrelFlows(d);
    try {
      CalcCurvatureFactors(d);
      CalcFde(d);
      CalcFpe(d);
      ADD_FAILURE() << "no fault";
    } catch (const TFloatFault& fault) {
      EXPECT_EQ(fault.FloatKind(), row.Kind);
      EXPECT_EQ(fault.Step(), row.Step);
    }
    // Holds for every row, since each one faults in CalcFde at the latest, before Fde is stored
    // and before CalcFpe runs.
    EXPECT_FALSE(IsSet(d.Fde));
    EXPECT_FALSE(IsSet(d.Fpe));
  }
}

// At a depth of 4.49 the root diameter is still 0.02, so the singularity at 4.5 must not spread to
// valid depths just short of it.
TEST(CorrectionFactors, JustBelowHalfTheDiameterIsFinite) {
  const TCalcData d = FactorsFor(4.49, 9.0);
  EXPECT_TRUE(std::isfinite(d.Fdc));
  EXPECT_TRUE(std::isfinite(d.Fpc));
}

}  // namespace
}  // namespace morvane
