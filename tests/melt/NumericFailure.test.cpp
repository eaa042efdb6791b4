// The numeric libraries' failures as the core's own faults: each kind of
// exception Boost.Math and Boost.Odeint throw becomes the caller's fault
// with a sentence, the core's own faults and other exceptions pass as they
// are, and a flow index whose reciprocal leaves the number range is refused
// by every check of a flow index before any root finder sees it.
#include "melt/NumericFailure.h"

#include <gtest/gtest.h>

#include <boost/math/policies/error_handling.hpp>
#include <boost/math/special_functions/gamma.hpp>
#include <boost/math/tools/roots.hpp>
#include <boost/numeric/odeint/util/odeint_error.hpp>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

#include "melt/Melt.h"
#include "melt/MessageNumber.h"
#include "melt/PowerLawChannel.h"
#include "melt/PowerLawDies.h"
#include "melt/Viscosity.h"

namespace morvane::melt {
namespace {

TMeltError Fault(TNumericFailure failure) {
  return TMeltError("The test's solve has no answer: " + std::string(NumericFailureText(failure)));
}

// What GuardNumeric made of a call: the failure's sentence, or the text of
// whatever else came out.
std::string Guarded(const std::function<double()>& call) {
  try {
    (void)GuardNumeric(call, Fault);
  } catch (const TMeltError& e) {
    return e.what();
  } catch (const std::exception& e) {
    return std::string("foreign: ") + e.what();
  }
  return "no fault";
}

TEST(NumericFailure, EachLibraryFailureBecomesTheCallersFault) {
  const struct {
    const char* Name;
    std::function<double()> Call;
    TNumericFailure Failure;
  } cases[] = {
      {"ends that do not bracket a root",
       [] {
         std::uintmax_t iterations = 50;
         const auto f = [](double x) { return x * x + 1; };
         return boost::math::tools::toms748_solve(f, 0.0, 1.0, boost::math::tools::eps_tolerance<double>(40),
                                                  iterations)
             .first;
       },
       TNumericFailure::Domain},
      {"an overflow", [] { return boost::math::tgamma(1000.0); }, TNumericFailure::Range},
      {"no convergence",
       []() -> double { throw boost::math::evaluation_error("Error in function boost::math::quadrature: ..."); },
       TNumericFailure::NoConvergence},
      {"a rounding", []() -> double { throw boost::math::rounding_error("Error in function boost::math::round"); },
       TNumericFailure::Range},
      {"an underflow", []() -> double { throw std::underflow_error("Error in function boost::math::..."); },
       TNumericFailure::Range},
      {"no step small enough",
       []() -> double { throw boost::numeric::odeint::step_adjustment_error("Max number of iterations exceeded"); },
       TNumericFailure::Integrator},
      {"no progress", []() -> double { throw boost::numeric::odeint::no_progress_error("No progress"); },
       TNumericFailure::Integrator},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string expected = Fault(c.Failure).what();
    EXPECT_EQ(Guarded(c.Call), expected);
    // The sentence is the core's: no word of the library's text.
    EXPECT_EQ(expected.find("Error in function"), std::string::npos);
    EXPECT_EQ(expected.find("boost"), std::string::npos);
  }
}

TEST(NumericFailure, OtherExceptionsPassAsTheyAre) {
  EXPECT_EQ(Guarded([]() -> double { throw TMeltError("The melt's own refusal"); }), "The melt's own refusal");
  EXPECT_EQ(Guarded([]() -> double { throw std::runtime_error("not a numeric library's"); }),
            "foreign: not a numeric library's");
  EXPECT_EQ(Guarded([] { return 1.0; }), "no fault");
  double value = 0;
  EXPECT_NO_THROW(value = GuardNumeric([] { return 2.5; }, Fault));
  EXPECT_EQ(value, 2.5);
}

// 1/n must be a number for the flow formulas to raise to it: an n below
// 1/DBL_MAX is no flow index, however close to 0 it may look in range.
TEST(FlowIndex, AReciprocalBeyondTheNumberRangeIsRefused) {
  const double smallest = 1 / std::numeric_limits<double>::max();  // 5.56e-309, itself subnormal
  const struct {
    double N;
    bool Index;
  } cases[] = {
      {1e-320, false},
      {std::numeric_limits<double>::denorm_min(), false},
      {std::nextafter(smallest, 0.0), false},
      {0, false},
      {-0.5, false},
      {1.5000000000000002, false},
      {std::numeric_limits<double>::quiet_NaN(), false},
      {std::numeric_limits<double>::infinity(), false},
      {std::nextafter(smallest, 1.0) * 2, true},
      {1e-300, true},
      {1e-6, true},
      {0.4, true},
      {1.5, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(MessageNumber(c.N));
    EXPECT_EQ(IsFlowIndex(c.N), c.Index);
  }
  EXPECT_EQ(FlowIndexRefusal("The flow index", 1e-320),
            "The flow index is too small: 1/n leaves the number range (got 9.9998886718268301e-321)");
  EXPECT_EQ(FlowIndexRefusal("The flow index", 2), "The flow index must lie in (0, 1.5] (got 2)");
}

// Every check of a flow index refuses one whose reciprocal leaves the number
// range, in the melt's words: the melt's data, the plate, the slit, the dies
// and the laws.
TEST(FlowIndex, EveryCheckRefusesASubnormalFlowIndex) {
  constexpr double kSubnormal = 1e-320;
  TMelt powerLaw;
  powerLaw.Model = TMeltModel::PowerLaw;
  powerLaw.Consistency = 20000;
  powerLaw.FlowIndex = kSubnormal;
  TMelt carreau;
  carreau.Model = TMeltModel::CarreauYasuda;
  carreau.ZeroShearViscosity = 20000;
  carreau.RelaxationTime = 0.5;
  carreau.YasudaA = 2;
  carreau.FlowIndex = kSubnormal;
  TMelt cross;
  cross.Model = TMeltModel::CrossWlf;
  cross.FlowIndex = kSubnormal;
  cross.CrossStress = 308000;
  cross.WlfD1 = 4.76e11;
  cross.WlfD2 = 100;
  cross.WlfA1 = 25.7;
  cross.WlfA2 = 61.06;
  cross.Temperature = 230;
  const TDie capillary{.Kind = TDieKind::Capillary, .Radius = 0.2, .Length = 2};
  const struct {
    const char* Name;
    std::function<void()> Check;
  } checks[] = {
      {"power-law melt", [&] { ValidateMelt(powerLaw); }},
      {"Carreau-Yasuda melt", [&] { ValidateMelt(carreau); }},
      {"Cross-WLF melt", [&] { ValidateMelt(cross); }},
      {"plate", [] { (void)SolveFlatPlateFlow(14.1, 0.28, 0.3, 0.003, kSubnormal); }},
      {"plate from a guess", [] { (void)SolveFlatPlateFlow(14.1, 0.28, 0.3, 0.003, kSubnormal, 0.01); }},
      {"slit", [] { (void)SlitFlowPerWidth(0.28, 0.3, 0.003, kSubnormal); }},
      {"die flow", [&] { (void)PowerLawDieFlow(capillary, 100, 0.003, kSubnormal); }},
      {"die pressure", [&] { (void)PowerLawDiePressure(capillary, 10, 0.003, kSubnormal); }},
      {"power-law law", [&] { (void)MakeViscosityLaw(powerLaw, 2000); }},
      {"Carreau-Yasuda law", [&] { (void)MakeViscosityLaw(carreau, 2000); }},
      {"Cross-WLF law", [&] { (void)MakeViscosityLaw(cross, 2000); }},
  };
  for (const auto& c : checks) {
    SCOPED_TRACE(c.Name);
    try {
      c.Check();
      ADD_FAILURE() << "accepted";
    } catch (const TMeltError& e) {
      EXPECT_NE(std::string(e.what()).find("flow index"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("is too small: 1/n leaves the number range"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace morvane::melt
