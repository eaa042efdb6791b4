#pragma once
// The numeric libraries' failures, as the core's own. Boost.Math's root
// finders and quadratures throw std::domain_error (ends that do not bracket
// a root, a value that is not a number), boost::math::evaluation_error (no
// convergence), std::overflow_error, std::underflow_error and
// boost::math::rounding_error; Boost.Odeint's steppers throw odeint_error
// (no step small enough, too many tries). None of these leaves the core:
// every call of a root finder, quadrature or ODE stepper in melt/, screw/
// and study/ runs inside GuardNumeric, which turns the library's exception
// into a TNumericFailure and throws the caller's own structured fault made
// from it. The library's text never reaches a sentence.
//
//   const double root = GuardNumeric([&] { return Solve(...); }, [](TNumericFailure failure) {
//     return TMeltError("The melt's channel flow has no answer for these conditions: " +
//                       std::string(NumericFailureText(failure)));
//   });
//
// The guard costs nothing on the way through: a try block, and a type test
// only when something was thrown.

#include <exception>
#include <optional>
#include <string_view>
#include <utility>

namespace morvane::melt {

enum class TNumericFailure {
  Domain,         // no root between the search's ends, or a value that is not a number
  NoConvergence,  // the iterations allowed were not enough
  Range,          // a value on the way overflows, underflows or cannot be rounded
  Integrator,     // the ODE stepper finds no step small enough
};

// The failure as the end of a sentence the caller begins:
//   Domain         "its search meets no root between its ends, or a value that is not a number"
//   NoConvergence  "its search does not converge"
//   Range          "a value on its way leaves the number range"
//   Integrator     "the integrator finds no step small enough to go on"
std::string_view NumericFailureText(TNumericFailure failure);

// The failure a numeric library's exception stands for; none for any other
// exception (the core's own faults among them).
std::optional<TNumericFailure> NumericFailureOf(const std::exception& error);

// Runs `f`. An exception of a numeric library becomes `fault(failure)`,
// thrown; every other exception passes as it is.
template <class F, class Fault>
decltype(auto) GuardNumeric(F&& f, Fault&& fault) {
  try {
    return std::forward<F>(f)();
  } catch (const std::exception& error) {
    const std::optional<TNumericFailure> failure = NumericFailureOf(error);
    if (!failure) throw;
    throw std::forward<Fault>(fault)(*failure);
  }
}

}  // namespace morvane::melt
