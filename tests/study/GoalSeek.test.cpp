// Goal seek: solutions that hit their targets when the design is evaluated
// again, the classic optimum channel depth, and the answers for targets that
// cannot be met.
#include "study/GoalSeek.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "melt/Analysis.h"
#include "model/Evaluation.h"
#include "model/StopToken.h"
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
                                       "Qd - Qp", "cm3/s"};

TEST(GoalSeekTest, QuantitiesHaveNames) {
  for (const TSeekTarget q : {TSeekTarget::Output, TSeekTarget::MeanOutput, TSeekTarget::OperatingPressure,
                              TSeekTarget::OperatingOutput, TSeekTarget::Wats})
    EXPECT_EQ(SeekTargetByName(SeekTargetName(q)), q);
  EXPECT_EQ(SeekTargetByName("operating-pressure"), TSeekTarget::OperatingPressure);
  EXPECT_FALSE(SeekTargetByName("Output").has_value());
  EXPECT_FALSE(SeekTargetByName("pressure").has_value());
}

TEST(GoalSeekTest, SolutionsHitTheirTargets) {
  struct TCase {
    const char* Variable;
    TSeekTarget Quantity;
    double Target, From, To;
  } const cases[] = {
      {"screw-speed", TSeekTarget::Output, 100, 10, 200},
      {"screw-speed", TSeekTarget::Output, 100, 200, 10},        // a range may run downwards
      {"screw-speed", TSeekTarget::Output, 100, 1e-300, 1e300},  // wider than the largest double
      {"channel-depth", TSeekTarget::Output, 70, 0.1, 0.5},
      {"pressure-difference", TSeekTarget::MeanOutput, 50, -1000, 1000},
      {"screw-speed", TSeekTarget::OperatingOutput, 60, 1, 500},
      {"die1.radius", TSeekTarget::OperatingPressure, 200, 0.05, 1},
      {"die1.length", TSeekTarget::OperatingOutput, 50, 0.1, 100},
      {"screw-speed", TSeekTarget::Wats, 2200, 20, 200},
      {"flight-width", TSeekTarget::Output, 75, 0.1, 8},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Variable) + " for " + std::string(SeekTargetName(c.Quantity)));
    const TStudyDesign design = WithCapillary();
    const TVariable v = ParseVariable(c.Variable);
    const TSeekResult r = SolveFor(design, v, c.Quantity, c.Target, c.From, c.To);
    ASSERT_TRUE(r.Found) << SeekMessage(r, v, c.Quantity);
    EXPECT_EQ(r.Outcome, TSeekOutcome::Solved);
    EXPECT_GE(r.Value, std::min(c.From, c.To));
    EXPECT_LE(r.Value, std::max(c.From, c.To));
    const double achieved = SeekTargetValue(With(design, v, r.Value), c.Quantity);
    EXPECT_EQ(achieved, r.Achieved);
    EXPECT_NEAR(achieved, c.Target, 1e-10 * c.Target);
  }
}

// A root in the first interval of the scan beside an end without a value
// (a viscosity or a radius of 0, a negative speed): the interval is narrowed
// from the gap toward the value until the target is bracketed.
TEST(GoalSeekTest, RootsBesideAGapAreFound) {
  struct TCase {
    const char* Variable;
    TSeekTarget Quantity;
    double Target, From, To;
    bool Die;
  } const cases[] = {
      {"viscosity", TSeekTarget::Output, 70, 0, 1e5, false},
      {"viscosity", TSeekTarget::Output, 70, 1e5, 0, false},  // from the other end
      {"die1.radius", TSeekTarget::OperatingOutput, 60, 0, 100, true},
      {"screw-speed", TSeekTarget::OperatingOutput, 100, -10, 10000, true},
      {"die1.length", TSeekTarget::OperatingOutput, 50, -1, 1000, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Variable << " from " << c.From << " to " << c.To);
    const TStudyDesign design = c.Die ? WithCapillary() : TStudyDesign{};
    const TVariable v = ParseVariable(c.Variable);
    const TSeekResult r = SolveFor(design, v, c.Quantity, c.Target, c.From, c.To);
    EXPECT_EQ(r.Outcome, TSeekOutcome::Solved) << SeekMessage(r, v, c.Quantity);
    if (!r.Found) continue;
    EXPECT_EQ(SeekTargetValue(With(design, v, r.Value), c.Quantity), r.Achieved);
    EXPECT_NEAR(r.Achieved, c.Target, 1e-10 * c.Target);
    // The same root as from a range where every point has a value.
    const double at = GetVariable(design, v);
    const TSeekResult plain = SolveFor(design, v, c.Quantity, c.Target, at / 100, at * 100);
    ASSERT_TRUE(plain.Found);
    EXPECT_NEAR(r.Value, plain.Value, 1e-10 * plain.Value);
  }
}

// Ranges wider than the largest double, or spanning hundreds of decades
// linearly: the scan never forms their width, TOMS 748's interpolation that
// overflows there gives way to bisection over the doubles.
TEST(GoalSeekTest, RangesAsWideAsTheDoublesWork) {
  struct TCase {
    const char* Variable;
    TSeekTarget Quantity;
    double Target, From, To;
  } const cases[] = {
      {"screw-speed", TSeekTarget::OperatingOutput, 100, -1e308, 1e308},
      {"screw-speed", TSeekTarget::OperatingOutput, 100, 0, 1e200},
      {"screw-speed", TSeekTarget::OperatingOutput, 100, 1e200, 0},
      {"screw-speed", TSeekTarget::OperatingOutput, 100, 5e-324, 1.7976931348623157e308},
      {"screw-speed", TSeekTarget::Output, 100, -1e308, 1e308},
      {"pressure-difference", TSeekTarget::Output, 80, -1e308, 1e308},
      {"viscosity", TSeekTarget::Output, 70, -1e308, 1e308},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Variable << " from " << c.From << " to " << c.To);
    const TStudyDesign design = WithCapillary();
    const TVariable v = ParseVariable(c.Variable);
    const TSeekResult r = SolveFor(design, v, c.Quantity, c.Target, c.From, c.To);
    EXPECT_EQ(r.Outcome, TSeekOutcome::Solved) << SeekMessage(r, v, c.Quantity);
    if (!r.Found) continue;
    EXPECT_EQ(SeekTargetValue(With(design, v, r.Value), c.Quantity), r.Achieved);
    EXPECT_NEAR(r.Achieved, c.Target, 1e-10 * c.Target);
  }
  // The greatest output over all speeds is at the top of the range.
  const TVariable speed = ParseVariable("screw-speed");
  const TSeekResult m = Maximize(WithCapillary(), speed, TSeekTarget::Output, -1e308, 1e308);
  ASSERT_TRUE(m.Found) << SeekMessage(m, speed, TSeekTarget::Output);
  EXPECT_EQ(m.Value, 1e308);
  EXPECT_TRUE(m.AtEnd);
}

// A quantity that touches the target between two scan points without
// crossing it: the refined nearest point meets it, and that is a solution.
TEST(GoalSeekTest, ARefinedPointThatMeetsTheTargetIsASolution) {
  const TCustomQuantity touch{[](const TStudyDesign& d) {
                                const double offset = d.Inputs[TInput::ScrewSpeed] - 50.3;
                                return 7 - offset * offset;
                              },
                              "the touch", ""};
  const TVariable speed = ParseVariable("screw-speed");
  const TSeekResult r = SolveFor(TStudyDesign{}, speed, touch, 7, 10, 100);
  ASSERT_TRUE(r.Found) << SeekMessage(r, speed, touch);
  EXPECT_EQ(r.Outcome, TSeekOutcome::Solved);
  EXPECT_NEAR(r.Value, 50.3, 1e-6);
  EXPECT_NEAR(r.Achieved, 7, 1e-12);
  // Above the touch it is out of reach.
  const TSeekResult above = SolveFor(TStudyDesign{}, speed, touch, 7.5, 10, 100);
  EXPECT_EQ(above.Outcome, TSeekOutcome::OutOfReach);
  EXPECT_EQ(SeekMessage(above, speed, touch), "The target is out of reach (best: 7 at screw-speed = 50.3).");
}

// The answer holds numbers; the message writes each with the front end's
// writer (a decimal comma here), and with the default one as it always has.
TEST(GoalSeekTest, MessagesWriteEveryNumberWithTheGivenWriter) {
  const TNumberText comma = [](double value) {
    std::string text = MessageNumber(value);
    for (char& c : text)
      if (c == '.') c = ',';
    return text;
  };
  const TStudyDesign design = WithCapillary();
  const TVariable speed = ParseVariable("screw-speed");
  const TVariable depth = ParseVariable("channel-depth");
  struct TCase {
    TSeekResult Result;
    const TVariable& Variable;
    const char* Dot;
    const char* Comma;
  } const cases[] = {
      {SolveFor(design, speed, TSeekTarget::OperatingOutput, 100.5, 10, 200), speed,
       "screw-speed = 66.8609 gives operating-output = 100.5 kg/hr.",
       "screw-speed = 66,8609 gives operating-output = 100,5 kg/hr."},
      {SolveFor(design, depth, TSeekTarget::Output, 200, 0.05, 4), depth,
       "The target is out of reach (best: 105.114 kg/hr at channel-depth = 0.508494).",
       "The target is out of reach (best: 105,114 kg/hr at channel-depth = 0,508494)."},
      {SolveFor(design, speed, TSeekTarget::Output, 1000, 10, 100.5), speed,
       "No solution in this range: output runs from 8.89465 to 165.577 kg/hr for screw-speed from 10 to 100.5.",
       "No solution in this range: output runs from 8,89465 to 165,577 kg/hr for screw-speed from 10 to 100,5."},
      {Maximize(design, speed, TSeekTarget::Output, 10.5, 100.5), speed,
       "The maximum of output is 165.577 kg/hr at screw-speed = 100.5, at the end of the range (10.5 to 100.5): it "
       "may lie beyond.",
       "The maximum of output is 165,577 kg/hr at screw-speed = 100,5, at the end of the range (10,5 to 100,5): it "
       "may lie beyond."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Dot);
    const TSeekTarget quantity =
        c.Result.Outcome == TSeekOutcome::Solved ? TSeekTarget::OperatingOutput : TSeekTarget::Output;
    EXPECT_EQ(SeekMessage(c.Result, c.Variable, quantity), c.Dot);
    EXPECT_EQ(SeekMessage(c.Result, c.Variable, quantity, comma), c.Comma);
  }
  // A jump, and a quantity's own writer for the variable's values.
  TCustomQuantity step{[](const TStudyDesign& d) { return d.Inputs[TInput::ScrewSpeed] < 50.3 ? -1.5 : 1.5; },
                       "the step", ""};
  const TSeekResult jump = SolveFor(TStudyDesign{}, speed, step, 0, 10, 100);
  EXPECT_EQ(SeekMessage(jump, speed, step, comma),
            "No solution in this range: the step jumps across the target at screw-speed = 50,3.");
  EXPECT_EQ(SeekMessage(jump, speed, step, MessageNumber, [&](double value) { return comma(value) + " rpm"; }),
            "No solution in this range: the step jumps across the target at screw-speed = 50,3 rpm.");
}

TEST(GoalSeekTest, SpeedForAnOutputIsTheClosedForm) {
  // Qd is proportional to the speed and Qp does not depend on it, so the
  // output is a straight line in N through Output(N0).
  const TStudyDesign design;
  const TEvaluation e = EvaluateDesign(design.Inputs);
  const double n0 = design.Inputs[TInput::ScrewSpeed];
  const double target = 140;
  const double expected = (target / 3.6 + e.Data.Qpr) / (e.Data.Qdr / n0);
  const TVariable speed = ParseVariable("screw-speed");
  const TSeekResult r = SolveFor(design, speed, TSeekTarget::Output, target, 1, 1000);
  ASSERT_TRUE(r.Found) << SeekMessage(r, speed, TSeekTarget::Output);
  EXPECT_NEAR(r.Value, expected, 1e-12 * expected);
  EXPECT_EQ(SeekMessage(r, speed, TSeekTarget::Output), "screw-speed = 85.7267 gives output = 140 kg/hr.");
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
  ASSERT_TRUE(r.Found) << SeekMessage(r, depth, kUncorrectedFlow);
  EXPECT_NEAR(r.Value, optimum, 1e-7 * optimum);
  EXPECT_NEAR(r.Achieved, 2 * a1 * optimum / 3, 1e-13 * r.Achieved);  // A1 H - B1 H^3 at the optimum
  EXPECT_FALSE(r.AtEnd);

  // Aiming above the optimum finds it as the best there is.
  const TSeekResult beyond = SolveFor(design, depth, kUncorrectedFlow, 2 * r.Achieved, 0.05, 4);
  EXPECT_FALSE(beyond.Found);
  EXPECT_NEAR(beyond.Value, optimum, 1e-7 * optimum);
  EXPECT_EQ(beyond.Outcome, TSeekOutcome::OutOfReach);
  EXPECT_EQ(SeekMessage(beyond, depth, kUncorrectedFlow).rfind("The target is out of reach (best: ", 0), 0u);
}

TEST(GoalSeekTest, TargetsThatCannotBeMetAreAnswers) {
  const TStudyDesign design = WithCapillary();
  struct TCase {
    const char* Variable;
    TSeekTarget Quantity;
    double Target, From, To;
    const char* Message;
    double Value;
  } const cases[] = {
      // Output grows with speed: a wider range would reach it.
      {"screw-speed", TSeekTarget::Output, 1000, 10, 100,
       "No solution in this range: output runs from 8.89465 to 164.711 kg/hr for screw-speed from 10 to 100.", 100},
      // Output turns back with depth: no range reaches it.
      {"channel-depth", TSeekTarget::Output, 200, 0.05, 4,
       "The target is out of reach (best: 105.114 kg/hr at channel-depth = 0.508494).", 0.508494},
      // No value in the range gives an answer at all.
      {"die1.radius", TSeekTarget::OperatingOutput, 50, -1, -0.1,
       "No solution in this range: Die 1 (capillary): the radius must be a positive number, not -1.", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Message);
    const TVariable v = ParseVariable(c.Variable);
    const TSeekResult r = SolveFor(design, v, c.Quantity, c.Target, c.From, c.To);
    EXPECT_FALSE(r.Found);
    EXPECT_EQ(SeekMessage(r, v, c.Quantity), c.Message);
    EXPECT_NEAR(r.Value, c.Value, 1e-6);
  }
  const TSeekResult noDie =
      SolveFor(TStudyDesign{}, ParseVariable("screw-speed"), TSeekTarget::OperatingOutput, 50, 1, 100);
  EXPECT_FALSE(noDie.Found);
  EXPECT_EQ(noDie.Outcome, TSeekOutcome::NoValue);
  EXPECT_EQ(SeekMessage(noDie, ParseVariable("screw-speed"), TSeekTarget::OperatingOutput),
            "No solution in this range: No operating point: the design has no die.");
}

TEST(GoalSeekTest, AJumpAcrossTheTargetIsNoSolution) {
  // A quantity that changes sign without passing through the target.
  const TCustomQuantity step{[](const TStudyDesign& d) { return d.Inputs[TInput::ScrewSpeed] < 50.3 ? -1.0 : 1.0; },
                             "the step", ""};
  const TVariable speed = ParseVariable("screw-speed");
  const TSeekResult r = SolveFor(TStudyDesign{}, speed, step, 0, 10, 100);
  EXPECT_FALSE(r.Found);
  EXPECT_EQ(r.Outcome, TSeekOutcome::Jump);
  EXPECT_EQ(SeekMessage(r, speed, step),
            "No solution in this range: the step jumps across the target at screw-speed = 50.3.");
}

TEST(GoalSeekTest, FaultsInsideTheRangeAreGaps) {
  // From a depth of D/2 on the curvature factors fault; the root below is still found.
  const TStudyDesign design;
  const TVariable depth = ParseVariable("channel-depth");
  const TSeekResult r = SolveFor(design, depth, TSeekTarget::Output, 50, 6, 0.05);
  ASSERT_TRUE(r.Found) << SeekMessage(r, depth, TSeekTarget::Output);
  EXPECT_NEAR(SeekTargetValue(With(design, depth, r.Value), TSeekTarget::Output), 50, 1e-10 * 50);
  const TSeekResult m = Maximize(design, depth, TSeekTarget::Output, 0.05, 9);
  ASSERT_TRUE(m.Found) << SeekMessage(m, depth, TSeekTarget::Output);
  EXPECT_NEAR(m.Value, 0.508494, 1e-6);
}

TEST(GoalSeekTest, MaximumAtTheEndOfTheRangeSaysSo) {
  const TStudyDesign design;
  const TVariable speed = ParseVariable("screw-speed");
  const TSeekResult r = Maximize(design, speed, TSeekTarget::Output, 10, 100);
  ASSERT_TRUE(r.Found);
  EXPECT_EQ(r.Value, 100);
  EXPECT_TRUE(r.AtEnd);
  EXPECT_EQ(SeekMessage(r, speed, TSeekTarget::Output),
            "The maximum of output is 164.711 kg/hr at screw-speed = 100, at the end of the range (10 to 100): it may "
            "lie beyond.");
}

// A stop at any value a seek tries, while it scans, closes in on a root or
// refines its best point, ends it with TStopped, never an answer or "no
// solution": the seek's token is polled before every value, so no value is
// tried after it; a quantity whose own computation stops (a profile's
// march) throws TStopped, which passes every catch of the seek.
TEST(GoalSeekTest, AStopEndsTheSeekWhereverItComes) {
  const TVariable depth = ParseVariable("channel-depth");
  const double reachable = kUncorrectedFlow.Of(With(TStudyDesign{}, depth, 0.3));
  using TSeek = std::function<TSeekResult(const TCustomQuantity&, TStopToken)>;
  const struct {
    const char* Name;
    TSeek Run;
  } seeks[] = {
      {"a root", [&](const TCustomQuantity& q,
                     TStopToken stop) { return SolveFor(TStudyDesign{}, depth, q, reachable, 0.05, 4, stop); }},
      {"out of reach", [&](const TCustomQuantity& q,
                           TStopToken stop) { return SolveFor(TStudyDesign{}, depth, q, 1e9, 0.05, 4, stop); }},
      {"a maximum",
       [&](const TCustomQuantity& q, TStopToken stop) { return Maximize(TStudyDesign{}, depth, q, 0.05, 4, stop); }},
  };
  for (const auto& seek : seeks) {
    int values = 0;
    const TCustomQuantity counted{[&](const TStudyDesign& d) {
                                    ++values;
                                    return kUncorrectedFlow.Of(d);
                                  },
                                  "Qd - Qp", "cm3/s"};
    seek.Run(counted, {});
    const int all = values;
    ASSERT_GT(all, 70) << seek.Name << ": the scan and more";
    for (int at = 1; at <= all; ++at) {
      SCOPED_TRACE(std::string(seek.Name) + ", at value " + std::to_string(at) + " of " + std::to_string(all));
      std::atomic<bool> stop{false};
      int tried = 0;
      const TCustomQuantity asks{[&](const TStudyDesign& d) {
                                   if (++tried == at) stop.store(true);
                                   return kUncorrectedFlow.Of(d);
                                 },
                                 "Qd - Qp", "cm3/s"};
      // Asked for at the last value, the seek has nothing left to stop.
      if (at < all) {
        EXPECT_THROW(seek.Run(asks, TStopToken(stop)), TStopped);
        EXPECT_EQ(tried, at);
      }
      tried = 0;
      const TCustomQuantity stops{[&](const TStudyDesign& d) {
                                    if (++tried == at) throw TStopped();
                                    return kUncorrectedFlow.Of(d);
                                  },
                                  "Qd - Qp", "cm3/s"};
      EXPECT_THROW(seek.Run(stops, {}), TStopped);
    }
  }
}

TEST(GoalSeekTest, BadRequestsAreErrors) {
  const TStudyDesign design = WithCapillary();
  const TVariable speed = ParseVariable("screw-speed");
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(MessageOf([&] { SolveFor(design, speed, TSeekTarget::Output, 100, 10, inf); }),
            "The range of screw-speed must be finite (from 10 to inf).");
  EXPECT_EQ(MessageOf([&] { Maximize(design, speed, TSeekTarget::Output, nan, 10); }),
            "The range of screw-speed must be finite (from nan to 10).");
  EXPECT_EQ(MessageOf([&] { SolveFor(design, speed, TSeekTarget::Output, nan, 10, 100); }),
            "The target of output must be a finite number, not nan.");
  EXPECT_EQ(MessageOf([&] { SolveFor(design, ParseVariable("die2.length"), TSeekTarget::Output, 100, 1, 10); }),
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
  EXPECT_EQ(SeekTargetValue(design, TSeekTarget::Output), a.Flow.Output);
  const melt::TMeltScrew screw(design.Inputs, design.Melt);
  const double p = design.Inputs[TInput::PressureDifference];
  EXPECT_DOUBLE_EQ(SeekTargetValue(design, TSeekTarget::MeanOutput),
                   3.6 * (screw.MeanNetFlow(p) - screw.LeakageFlow(p)) * design.Inputs[TInput::Density]);
  // The report's melt keeps the report's figure.
  EXPECT_EQ(SeekTargetValue(TStudyDesign{}, TSeekTarget::Output), EvaluateDesign(InitialInputValues()).Data.Output);

  const TVariable clearance = ParseVariable("flight-clearance");
  const TSeekResult r = SolveFor(design, clearance, TSeekTarget::Output, a.Flow.Output, 0.001, 0.1);
  ASSERT_TRUE(r.Found) << SeekMessage(r, clearance, TSeekTarget::Output);
  EXPECT_NEAR(r.Value, 0.03, 1e-9);
  EXPECT_NEAR(r.Achieved, a.Flow.Output, 1e-9 * a.Flow.Output);
}

}  // namespace
}  // namespace morvane::study
