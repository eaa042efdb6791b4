// Goal seek: solutions that hit their targets when the design is evaluated
// again, the classic optimum channel depth, and the answers for targets that
// cannot be met.
#include "study/GoalSeek.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "melt/Analysis.h"
#include "model/Evaluation.h"
#include "study/OperatingPoint.h"

namespace morvane::study {
namespace {

std::string MessageOf(const auto& action) {
  try {
    action();
  } catch (const TStudyError& error) {
    return error.what();
  }
  return "(no error)";
}

TStudyDesign WithCapillary() { return {InitialInputValues(), {ParseDieText("capillary:radius=0.2,length=2")}}; }

TStudyDesign With(const TStudyDesign& design, const TVariable& variable, double value) {
  TStudyDesign d = design;
  SetVariable(d, variable, value);
  return d;
}

// The uncorrected barrel-basis flow Qd - Qp at the entered pressure: Qd is
// proportional to the depth H and Qp to H^3, with the helix angle fixed by the
// barrel diameter.
const TCustomQuantity kUncorrectedFlow{[](const TStudyDesign& d) {
                                         const TEvaluation e = EvaluateDesign(d.Inputs);
                                         if (!IsSet(e.Data.Qd) || !IsSet(e.Data.Qp)) throw TStudyError("no flows");
                                         return e.Data.Qd - e.Data.Qp;
                                       },
                                       "Qd - Qp",
                                       "cm3/s",
                                       {}};

TEST(GoalSeekTest, QuantitiesHaveNames) {
  for (const TQuantity q : {TQuantity::Output, TQuantity::MeanOutput, TQuantity::OperatingPressure,
                            TQuantity::OperatingOutput, TQuantity::Wats})
    EXPECT_EQ(QuantityByName(QuantityName(q)), q);
  EXPECT_EQ(QuantityByName("operating-pressure"), TQuantity::OperatingPressure);
  EXPECT_FALSE(QuantityByName("Output").has_value());
  EXPECT_FALSE(QuantityByName("pressure").has_value());
}

TEST(GoalSeekTest, SolutionsHitTheirTargets) {
  struct TCase {
    const char* Variable;
    TQuantity Quantity;
    double Target, From, To;
  } const cases[] = {
      {"screw-speed", TQuantity::Output, 100, 10, 200},
      {"screw-speed", TQuantity::Output, 100, 200, 10},        // a range may run downwards
      {"screw-speed", TQuantity::Output, 100, 1e-300, 1e300},  // wider than the largest double
      {"channel-depth", TQuantity::Output, 70, 0.1, 0.5},
      {"pressure-difference", TQuantity::MeanOutput, 50, -1000, 1000},
      {"screw-speed", TQuantity::OperatingOutput, 60, 1, 500},
      {"die1.radius", TQuantity::OperatingPressure, 200, 0.05, 1},
      {"die1.length", TQuantity::OperatingOutput, 50, 0.1, 100},
      {"screw-speed", TQuantity::Wats, 2200, 20, 200},
      {"flight-width", TQuantity::Output, 75, 0.1, 8},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Variable) + " for " + std::string(QuantityName(c.Quantity)));
    const TStudyDesign design = WithCapillary();
    const TVariable v = ParseVariable(c.Variable);
    const TSeekResult r = SolveFor(design, v, c.Quantity, c.Target, c.From, c.To);
    ASSERT_TRUE(r.Found) << r.Message;
    EXPECT_GE(r.Value, std::min(c.From, c.To));
    EXPECT_LE(r.Value, std::max(c.From, c.To));
    const double achieved = QuantityOf(With(design, v, r.Value), c.Quantity);
    EXPECT_EQ(achieved, r.Achieved);
    EXPECT_NEAR(achieved, c.Target, 1e-10 * c.Target);
  }
}

TEST(GoalSeekTest, SpeedForAnOutputIsTheClosedForm) {
  // Qd is proportional to the speed and Qp does not depend on it, so the
  // output is a straight line in N through Output(N0).
  const TStudyDesign design;
  const TEvaluation e = EvaluateDesign(design.Inputs);
  const double n0 = design.Inputs[TInput::ScrewSpeed];
  const double target = 140;
  const double expected = (target / 3.6 + e.Data.Qpr) / (e.Data.Qdr / n0);
  const TSeekResult r = SolveFor(design, ParseVariable("screw-speed"), TQuantity::Output, target, 1, 1000);
  ASSERT_TRUE(r.Found) << r.Message;
  EXPECT_NEAR(r.Value, expected, 1e-12 * expected);
  EXPECT_EQ(r.Message, "screw-speed = 85.7267 gives output = 140 kg/hr.");
}

TEST(GoalSeekTest, DeepestOutputIsTheClassicOptimum) {
  // Q = A1 H - B1 H^3 is largest at H = sqrt(A1 / (3 B1)).
  const TStudyDesign design;
  const TEvaluation e = EvaluateDesign(design.Inputs);
  const double h = design.Inputs[TInput::ChannelDepth];
  const double a1 = e.Data.Qd / h;
  const double b1 = e.Data.Qp / (h * h * h);
  const double optimum = std::sqrt(a1 / (3 * b1));
  const TVariable depth = ParseVariable("channel-depth");

  const TSeekResult r = Maximize(design, depth, kUncorrectedFlow, 0.05, 4);
  ASSERT_TRUE(r.Found) << r.Message;
  EXPECT_NEAR(r.Value, optimum, 1e-7 * optimum);
  EXPECT_NEAR(r.Achieved, 2 * a1 * optimum / 3, 1e-13 * r.Achieved);  // A1 H - B1 H^3 at the optimum
  EXPECT_EQ(r.Message.find("end of the range"), std::string::npos) << r.Message;

  // Aiming above the optimum finds it as the best there is.
  const TSeekResult beyond = SolveFor(design, depth, kUncorrectedFlow, 2 * r.Achieved, 0.05, 4);
  EXPECT_FALSE(beyond.Found);
  EXPECT_NEAR(beyond.Value, optimum, 1e-7 * optimum);
  EXPECT_EQ(beyond.Message.rfind("The target is out of reach (best: ", 0), 0u) << beyond.Message;
}

TEST(GoalSeekTest, TargetsThatCannotBeMetAreAnswers) {
  const TStudyDesign design = WithCapillary();
  struct TCase {
    const char* Variable;
    TQuantity Quantity;
    double Target, From, To;
    const char* Message;
    double Value;
  } const cases[] = {
      // Output grows with speed: a wider range would reach it.
      {"screw-speed", TQuantity::Output, 1000, 10, 100,
       "No solution in this range: output runs from 8.89465 to 164.711 kg/hr for screw-speed from 10 to 100.", 100},
      // Output turns back with depth: no range reaches it.
      {"channel-depth", TQuantity::Output, 200, 0.05, 4,
       "The target is out of reach (best: 105.114 kg/hr at channel-depth = 0.508494).", 0.508494},
      // No value in the range gives an answer at all.
      {"die1.radius", TQuantity::OperatingOutput, 50, -1, -0.1,
       "No solution in this range: Die 1 (capillary): the radius must be a positive number, not -1.", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Message);
    const TSeekResult r = SolveFor(design, ParseVariable(c.Variable), c.Quantity, c.Target, c.From, c.To);
    EXPECT_FALSE(r.Found);
    EXPECT_EQ(r.Message, c.Message);
    EXPECT_NEAR(r.Value, c.Value, 1e-6);
  }
  const TSeekResult noDie =
      SolveFor(TStudyDesign{}, ParseVariable("screw-speed"), TQuantity::OperatingOutput, 50, 1, 100);
  EXPECT_FALSE(noDie.Found);
  EXPECT_EQ(noDie.Message, "No solution in this range: No operating point: the design has no die.");
}

TEST(GoalSeekTest, AJumpAcrossTheTargetIsNoSolution) {
  // A quantity that changes sign without passing through the target.
  const TCustomQuantity step{
      [](const TStudyDesign& d) { return d.Inputs[TInput::ScrewSpeed] < 50.3 ? -1.0 : 1.0; }, "the step", "", {}};
  const TSeekResult r = SolveFor(TStudyDesign{}, ParseVariable("screw-speed"), step, 0, 10, 100);
  EXPECT_FALSE(r.Found);
  EXPECT_EQ(r.Message, "No solution in this range: the step jumps across the target at screw-speed = 50.3.");
}

TEST(GoalSeekTest, FaultsInsideTheRangeAreGaps) {
  // From a depth of D/2 on the curvature factors fault; the root below is still found.
  const TStudyDesign design;
  const TVariable depth = ParseVariable("channel-depth");
  const TSeekResult r = SolveFor(design, depth, TQuantity::Output, 50, 6, 0.05);
  ASSERT_TRUE(r.Found) << r.Message;
  EXPECT_NEAR(QuantityOf(With(design, depth, r.Value), TQuantity::Output), 50, 1e-10 * 50);
  const TSeekResult m = Maximize(design, depth, TQuantity::Output, 0.05, 9);
  ASSERT_TRUE(m.Found) << m.Message;
  EXPECT_NEAR(m.Value, 0.508494, 1e-6);
}

TEST(GoalSeekTest, MaximumAtTheEndOfTheRangeSaysSo) {
  const TStudyDesign design;
  const TSeekResult r = Maximize(design, ParseVariable("screw-speed"), TQuantity::Output, 10, 100);
  ASSERT_TRUE(r.Found);
  EXPECT_EQ(r.Value, 100);
  EXPECT_EQ(r.Message,
            "The maximum of output is 164.711 kg/hr at screw-speed = 100, at the end of the range (10 to 100): it may "
            "lie beyond.");
}

TEST(GoalSeekTest, BadRequestsAreErrors) {
  const TStudyDesign design = WithCapillary();
  const TVariable speed = ParseVariable("screw-speed");
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(MessageOf([&] { SolveFor(design, speed, TQuantity::Output, 100, 10, inf); }),
            "The range of screw-speed must be finite (from 10 to inf).");
  EXPECT_EQ(MessageOf([&] { Maximize(design, speed, TQuantity::Output, nan, 10); }),
            "The range of screw-speed must be finite (from nan to 10).");
  EXPECT_EQ(MessageOf([&] { SolveFor(design, speed, TQuantity::Output, nan, 10, 100); }),
            "The target of output must be a finite number, not nan.");
  EXPECT_EQ(MessageOf([&] { SolveFor(design, ParseVariable("die2.length"), TQuantity::Output, 100, 1, 10); }),
            "There is no die 2 for die2.length: the design has 1 die.");
}

TEST(GoalSeekTest, DefaultRangesBracketTheCurrentValue) {
  TStudyDesign design = WithCapillary();
  design.Dies.push_back(ParseDieText("annulus:outer=1,inner=0.5,length=4"));
  struct TCase {
    const char* Variable;
    double Value, From, To;
  } const cases[] = {
      {"screw-speed", 50, 5, 500},
      {"screw-speed", 0, 5, 500},  // from the initial value
      {"channel-depth", 0.28, 0.028, 2.8},
      {"channel-depth", 0.6, 0.06, 4.5},  // below the barrel's radius
      {"flight-width", 0.9, 0.09, 9},
      {"pressure-difference", 100, -1000, 1000},
      {"pressure-difference", 0, -1000, 1000},
      {"pressure-difference", -40, -400, 400},
      {"die1.radius", 0.2, 0.02, 2},
      {"die2.inner", 0.5, 0.05, 1},  // below the outer radius
      {"die2.inner", 0.05, 0.005, 0.5},
      {"die2.outer", 1, 0.5, 10},  // above the inner radius
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Variable) + " = " + std::to_string(c.Value));
    const TVariable v = ParseVariable(c.Variable);
    const auto [from, to] = DefaultRange(With(design, v, c.Value), v);
    EXPECT_DOUBLE_EQ(from, c.From);
    EXPECT_DOUBLE_EQ(to, c.To);
  }
}

// With a melt beyond the report's, output and mean-output are the melt's,
// leakage subtracted, as the analysis gives them: a seek over the flight
// clearance finds the clearance that gives an output.
TEST(GoalSeekTest, TheOutputOfAMeltIsItsOwnLessTheLeakage) {
  TStudyDesign design;
  design.Melt.Melt.Model = melt::TMeltModel::PowerLaw;
  design.Melt.Melt.Consistency = 20000;
  design.Melt.Melt.FlowIndex = 0.4;
  design.Melt.FlightClearance = 0.03;
  const melt::TMeltAnalysis a = melt::AnalyzeDesign(design.Inputs, design.Melt);
  EXPECT_EQ(QuantityOf(design, TQuantity::Output), a.Flow.Output);
  const melt::TMeltScrew screw(design.Inputs, design.Melt);
  const double p = design.Inputs[TInput::PressureDifference];
  EXPECT_DOUBLE_EQ(QuantityOf(design, TQuantity::MeanOutput),
                   3.6 * (screw.MeanNetFlow(p) - screw.LeakageFlow(p)) * design.Inputs[TInput::Density]);
  // The report's melt keeps the report's figure.
  EXPECT_EQ(QuantityOf(TStudyDesign{}, TQuantity::Output), EvaluateDesign(InitialInputValues()).Data.Output);

  const TVariable clearance = ParseVariable("flight-clearance");
  const TSeekResult r = SolveFor(design, clearance, TQuantity::Output, a.Flow.Output, 0.001, 0.1);
  ASSERT_TRUE(r.Found) << r.Message;
  EXPECT_NEAR(r.Value, 0.03, 1e-9);
  EXPECT_NEAR(r.Achieved, a.Flow.Output, 1e-9 * a.Flow.Output);
}

}  // namespace
}  // namespace morvane::study
