#pragma once
// Goal seek: solve one variable so that a result hits a target, or find the
// variable that maximises an output, within a range. Bracketing solvers from
// Boost.Math (toms748_solve, brent_find_minima); "no solution in range" and
// "out of reach" are answers with a message, not errors.

#include <optional>
#include <string>
#include <string_view>

#include "study/StudyDesign.h"

namespace morvane::study {

enum class TQuantity { Output, MeanOutput, OperatingPressure, OperatingOutput, Wats };

// "output", "mean-output", "operating-pressure", "operating-output", "wats".
std::optional<TQuantity> QuantityByName(std::string_view name);
std::string_view QuantityName(TQuantity quantity);

// The quantity for one design; throws TStudyError when it has none.
double QuantityOf(const TStudyDesign& design, TQuantity quantity);

struct TSeekResult {
  bool Found = false;
  std::string Message;  // why not, or a short success text
  double Value = 0;     // the variable's value found
  double Achieved = 0;  // the quantity at that value
};

// Solves `variable` in [from, to] so that `quantity` equals `target`.
TSeekResult SolveFor(const TStudyDesign& design, const TVariable& variable, TQuantity quantity, double target,
                     double from, double to);

// Finds the `variable` in [from, to] that maximises `quantity`.
TSeekResult Maximize(const TStudyDesign& design, const TVariable& variable, TQuantity quantity, double from, double to);

// The range a seek uses when none is given: a sensible bracket around the
// variable's current value.
std::pair<double, double> DefaultRange(const TStudyDesign& design, const TVariable& variable);

}  // namespace morvane::study
