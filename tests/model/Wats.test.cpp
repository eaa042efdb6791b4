// The weighted average total strain.
//
// Contract: CalcWats is bit for bit. Its evaluation order is fixed and the
// extended sine and square root of the C library give the same bits on every
// x86-64 Linux build (the platform the figures are defined on), so each
// reference sum below is one exact double, and the report's value (40 slices
// at the initial inputs) is the same 2123.6012688501683 that the run and the
// command line require.
#include "model/Wats.h"

#include <gtest/gtest.h>

#include "model/FloatFault.h"

namespace morvane {
namespace {

// The arguments the run passes at the initial inputs.
constexpr double kAxialLength = 90.0;
constexpr double kDepth = 0.28;
constexpr double kQd = 24.261083792481077;
constexpr double kQp = 2.333291918852064;
constexpr double kHelixAngle = 0.30816907111598496;

struct TWatsCase {
  const char* Name;
  int Slices;
  double Qp;
  double Expected;
};

TEST(Wats, ReferenceSums) {
  const TWatsCase cases[] = {
      {"initial inputs", 40, kQp, 2123.6012688501683},
      {"no pressure flow", 40, 0.0, 2323.449868903511},
      {"pressure flow equal to drag flow", 40, kQd, 1680.4610180645561},
      {"negative pressure flow, half the drag flow", 40, -kQd / 2, 5047.613278792782},
      {"first point alone", 1, kQp, 1425.0138302882071},
  };
  for (const TWatsCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(CalcWats(c.Slices, kAxialLength, kDepth, kQd, c.Qp, kHelixAngle), c.Expected);
  }
}

TEST(Wats, NegativeSliceCountEvaluatesNoPoint) {
  EXPECT_EQ(CalcWats(-3, kAxialLength, kDepth, kQd, kQp, kHelixAngle), 0.0);
}

TEST(Wats, PressureFlowBeyondMinusDragFlowGivesNegativeStrain) {
  EXPECT_LT(CalcWats(40, kAxialLength, kDepth, kQd, -2 * kQd, kHelixAngle), 0.0);
}

struct TWatsFault {
  const char* Name;
  int Slices;
  double Depth, Qd, Qp, HelixAngle;
  TFaultKind Kind;
};

TEST(Wats, Faults) {
  const TWatsFault cases[] = {
      {"no slices", 0, kDepth, kQd, kQp, kHelixAngle, TFaultKind::DivisionByZero},
      {"no drag flow", 40, kDepth, 0.0, kQp, kHelixAngle, TFaultKind::DivisionByZero},
      {"no drag and no pressure flow", 40, kDepth, 0.0, 0.0, kHelixAngle, TFaultKind::InvalidOperation},
      {"no channel depth", 40, 0.0, kQd, kQp, kHelixAngle, TFaultKind::DivisionByZero},
      {"pressure flow minus the drag flow", 40, kDepth, kQd, -kQd, kHelixAngle, TFaultKind::DivisionByZero},
      {"zero helix angle", 40, kDepth, kQd, kQp, 0.0, TFaultKind::DivisionByZero},
      {"strain beyond the double range", 40, 1e-307, kQd, kQp, kHelixAngle, TFaultKind::Overflow},
  };
  for (const TWatsFault& c : cases) {
    SCOPED_TRACE(c.Name);
    try {
      CalcWats(c.Slices, kAxialLength, c.Depth, c.Qd, c.Qp, c.HelixAngle);
      ADD_FAILURE() << "no fault";
    } catch (const TFloatFault& fault) {
      EXPECT_EQ(fault.FloatKind(), c.Kind);
      EXPECT_EQ(fault.Step(), "the weighted average total strain sum");
    }
  }
}

}  // namespace
}  // namespace morvane
