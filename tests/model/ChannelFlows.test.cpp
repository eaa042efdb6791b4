// Helix angle, drag and pressure flows on both bases.
#include "model/ChannelFlows.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "model/FloatFault.h"
#include "tests/support/ModelFixture.h"

namespace morvane {
namespace {

using test::InitialInputs;

// The inputs include a diameter and pitch of 9, a flight of 0.9 and a depth of 0.28. The helix
// angle is therefore atan(1 / pi) = 0.30817 and the width 8.1 cos(0.30817) = 7.718. Reordering the
// arithmetic in the barrel step can change a last bit and fail the exact comparisons.
TEST(ChannelFlows, InitialInputsGiveTheReferenceFlows) {
  TCalcData d = InitialInputs();
  CalcBarrelFlows(d);
  // Exact to the last bit: these feed the strain sum and the report.
  EXPECT_EQ(d.HelixAngle, 0.30816907111598496);
  EXPECT_EQ(d.Qd, 24.261083792481077);
  EXPECT_EQ(d.Qp, 2.333291918852064);
  EXPECT_EQ(d.ViscosityKgf, 0.0020394);
  EXPECT_NEAR(d.RevsPerSecond, 0.833333, 1e-6);
  EXPECT_NEAR(d.ChannelWidth, 7.71841, 1e-5);

  // The mean step runs on the record the barrel step has already filled. It works on the diameter
  // less the depth, 9 - 0.28 = 8.72, which makes the angle slightly steeper.
  CalcMeanFlows(d);
  EXPECT_EQ(d.MeanDiameter, 8.72);
  EXPECT_NEAR(d.MeanHelixAngle, 0.317422, 1e-6);
  EXPECT_NEAR(d.Qdav, 23.3660, 1e-4);
  EXPECT_NEAR(d.Qpav, 2.39384, 1e-5);
}

TEST(ChannelFlows, DegenerateChannelsGiveZeroFlowsWithoutFault) {
  struct TCase {
    const char* Name;
    std::function<void(TCalcData&)> Change;
    // Each flag is checked both ways: true demands exactly zero, false demands a nonzero value.
    // With no depth, for example, both flows vanish but the width stays, because it depends on the
    // pitch and flight and not on the depth.
    bool ZeroDrag, ZeroPressure, ZeroWidth;
  };
  const TCase cases[] = {
      {"no channel depth", [](TCalcData& d) { d.ChannelDepth = 0; }, true, true, false},
      {"flight as wide as the pitch", [](TCalcData& d) { d.FlightWidth = d.ScrewPitch; }, true, true, true},
      {"screw standing still", [](TCalcData& d) { d.ScrewSpeed = 0; }, true, false, false},
      {"no pressure difference", [](TCalcData& d) { d.PressureDifference = 0; }, false, true, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TCalcData d = InitialInputs();
    c.Change(d);
    ASSERT_NO_THROW(CalcBarrelFlows(d));
    EXPECT_EQ(d.Qd == 0, c.ZeroDrag);
    EXPECT_EQ(d.Qp == 0, c.ZeroPressure);
    EXPECT_EQ(d.ChannelWidth == 0, c.ZeroWidth);
  }
}

TEST(ChannelFlows, NegativeInputsFollowTheFormulas) {
  TCalcData d = InitialInputs();
  // The pitch less the flight is 9 - 10 = -1, and that sign carries into the width and both flows.
  // The step neither clamps it nor raises a fault.
  d.FlightWidth = 10.0;  // wider than the pitch
  CalcBarrelFlows(d);
  EXPECT_LT(d.ChannelWidth, 0);
  EXPECT_LT(d.Qd, 0);
  EXPECT_LT(d.Qp, 0);

  d = InitialInputs();
  // The arctangent is odd, so negating the diameter negates the angle exactly. A quadrant-aware
  // arctangent would return an obtuse angle instead.
  d.BarrelDiameter = -9.0;
  CalcBarrelFlows(d);
  EXPECT_EQ(d.HelixAngle, -0.30816907111598496);

  d = InitialInputs();
  // The mean diameter becomes 9 - 10 = -1, which turns the mean helix angle to about -1.235.
  d.ChannelDepth = 10.0;  // deeper than the barrel is wide
  CalcBarrelFlows(d);
  CalcMeanFlows(d);
  EXPECT_LT(d.MeanDiameter, 0);
  EXPECT_LT(d.MeanHelixAngle, 0);
}

// Spells out the expected wording independently of the model, so a changed message fails the
// comparison below.
std::string KindWords(TFaultKind kind) {
  switch (kind) {
    case TFaultKind::DivisionByZero:
      return "Floating point division by zero";
    case TFaultKind::InvalidOperation:
      return "Invalid floating point operation";
    case TFaultKind::Overflow:
      return "Floating point overflow";
  }
  // Reached only for a kind the switch does not list; the empty text then makes the message
  // comparison fail.
  return "";
}

struct TFaultCase {
  const char* Name;
  std::function<void(TCalcData&)> Change;
  // Selects the step that must fault. When true, the barrel step has to finish first; when false,
  // the mean step is not run at all.
  bool InMeanFlows;
  TFaultKind Kind;
  const char* Quantity;
};

// A nonzero figure over zero is a division by zero, while zero over zero is an invalid operation,
// so several rows come in pairs that differ only in the numerator. With 1e200 the ratio of pitch
// to diameter is still finite and the angle succeeds; a product of two such lengths exceeds the
// double range, and the fault comes at DragShape. A depth equal to the diameter leaves a mean
// diameter of 0, which only the mean step divides by.
TEST(ChannelFlows, FaultsEndTheStepAtTheFaultingOperation) {
  const TFaultCase cases[] = {
      {"zero barrel diameter", [](TCalcData& d) { d.BarrelDiameter = 0; }, false, TFaultKind::DivisionByZero,
       "HelixAngle"},
      {"zero diameter and pitch", [](TCalcData& d) { d.BarrelDiameter = d.ScrewPitch = 0; }, false,
       TFaultKind::InvalidOperation, "HelixAngle"},
      {"zero pitch", [](TCalcData& d) { d.ScrewPitch = 0; }, false, TFaultKind::DivisionByZero, "DragShape"},
      {"zero pitch and flight", [](TCalcData& d) { d.ScrewPitch = d.FlightWidth = 0; }, false,
       TFaultKind::InvalidOperation, "DragShape"},
      {"zero L/D", [](TCalcData& d) { d.LengthRatio = 0; }, false, TFaultKind::DivisionByZero, "PressureShape"},
      {"zero viscosity", [](TCalcData& d) { d.Viscosity = 0; }, false, TFaultKind::DivisionByZero, "Qp"},
      {"zero viscosity and pressure", [](TCalcData& d) { d.Viscosity = d.PressureDifference = 0; }, false,
       TFaultKind::InvalidOperation, "Qp"},
      {"flow beyond the double range", [](TCalcData& d) { d.BarrelDiameter = d.ScrewPitch = 1e200; }, false,
       TFaultKind::Overflow, "DragShape"},
      {"depth equal to the diameter", [](TCalcData& d) { d.ChannelDepth = d.BarrelDiameter; }, true,
       TFaultKind::DivisionByZero, "MeanHelixAngle"},
  };
  for (const TFaultCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TCalcData d = InitialInputs();
    c.Change(d);
    try {
      CalcBarrelFlows(d);
      if (c.InMeanFlows) CalcMeanFlows(d);
      ADD_FAILURE() << "no fault";
    } catch (const TFloatFault& fault) {
      EXPECT_EQ(fault.FloatKind(), c.Kind);
      EXPECT_EQ(fault.Field(), c.Quantity);
      const std::string step = c.InMeanFlows ? "the mean-diameter flows" : "the barrel-diameter flows";
      EXPECT_EQ(fault.Step(), step);
      // What the user reads: the kind in the runtime's words, the step, the quantity.
      EXPECT_EQ(fault.what(), KindWords(c.Kind) + " in " + step + " (" + c.Quantity + ").");
    }
  }
}

// The barrel step stores its results as it goes, so a fault leaves a partly filled record. Qd does
// not need the viscosity and is stored, Qp faults, and ChannelWidth comes later and is not
// reached. Moving these assignments changes which fields a caller finds set.
TEST(ChannelFlows, FaultLeavesLaterFieldsUnset) {
  TCalcData d = InitialInputs();
  d.Viscosity = 0;
  EXPECT_THROW(CalcBarrelFlows(d), TFloatFault);
  EXPECT_TRUE(IsSet(d.Qd));  // set before the faulting division
  EXPECT_FALSE(IsSet(d.Qp));
  EXPECT_FALSE(IsSet(d.ChannelWidth));
}

}  // namespace
}  // namespace morvane
