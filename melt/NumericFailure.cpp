/*
 * Sorts Boost.Math and Boost.Odeint exceptions into TNumericFailure kinds and words each kind as a
 * sentence ending. GuardNumeric passes what it catches to NumericFailureOf: a kind becomes the
 * caller's fault, an empty result lets the exception go on unchanged.
 */
#include "melt/NumericFailure.h"

#include <boost/math/policies/error_handling.hpp>
#include <boost/numeric/odeint/util/odeint_error.hpp>
#include <stdexcept>

namespace morvane::melt {

std::string_view NumericFailureText(TNumericFailure failure) {
  switch (failure) {
    case TNumericFailure::Domain:
      return "its search meets no root between its ends, or a value that is not a number";
    case TNumericFailure::NoConvergence:
      return "its search does not converge";
    case TNumericFailure::Range:
      return "a value on its way leaves the number range";
    case TNumericFailure::Integrator:
      return "the integrator finds no step small enough to go on";
  }
  // Reached only by a value outside the enumerators; without a default case, compilers can warn
  // when a new kind has no text.
  return "its search fails";
}

// Each cast also matches derived types, so Boost.Math's pole_error, a std::domain_error, counts as
// Domain.
std::optional<TNumericFailure> NumericFailureOf(const std::exception& error) {
  // Boost throws these wrapped (boost::wrapexcept<T> derives from T).
  if (dynamic_cast<const std::domain_error*>(&error) != nullptr) return TNumericFailure::Domain;
  if (dynamic_cast<const boost::math::evaluation_error*>(&error) != nullptr) return TNumericFailure::NoConvergence;
  if (dynamic_cast<const std::overflow_error*>(&error) != nullptr ||
      dynamic_cast<const std::underflow_error*>(&error) != nullptr ||
      dynamic_cast<const boost::math::rounding_error*>(&error) != nullptr) {
    return TNumericFailure::Range;
  }
  if (dynamic_cast<const boost::numeric::odeint::odeint_error*>(&error) != nullptr) return TNumericFailure::Integrator;
  return std::nullopt;
}

}  // namespace morvane::melt
