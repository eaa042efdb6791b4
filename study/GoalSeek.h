#pragma once
// Goal seek: solve one variable so that a result hits a target, or find the
// variable that maximises an output, within a range. Bracketing solvers from
// Boost.Math (toms748_solve, brent_find_minima); "no solution in range" and
// "out of reach" are answers with a message, not errors.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "study/StudyDesign.h"

namespace morvane::study {

enum class TQuantity { Output, MeanOutput, OperatingPressure, OperatingOutput, Wats };

// "output", "mean-output", "operating-pressure", "operating-output", "wats".
std::optional<TQuantity> QuantityByName(std::string_view name);
std::string_view QuantityName(TQuantity quantity);

// "kg/hr", "kgf/cm2", or empty for WATS.
std::string_view QuantityUnit(TQuantity quantity);

// The quantity for one design; throws TStudyError when it has none.
//   output, mean-output  the report's results (1) and (2) at the entered dP;
//                        for a melt beyond the report's, the melt's output
//                        on either basis less the leakage, as analyze gives it
//   operating-*          the operating point on the barrel basis (needs dies)
//   wats                 the report's WATS
double QuantityOf(const TStudyDesign& design, TQuantity quantity);

// A quantity of one's own for a seek (e.g. a flow of the evaluation). `Of`
// throws TStudyError where a design has none; name and unit are for messages.
// VariableText, when given, writes a value of the variable in messages (in
// other units, say: "0.2 mm" for 0.02 cm); by default the number alone.
struct TCustomQuantity {
  std::function<double(const TStudyDesign&)> Of;
  std::string Name = "the quantity";
  std::string Unit;
  std::function<std::string(double)> VariableText;
};

struct TSeekResult {
  bool Found = false;
  std::string Message;  // why not, or a short success text
  double Value = 0;     // the variable's value found
  double Achieved = 0;  // the quantity at that value
};

// Solves `variable` in [from, to] so that `quantity` equals `target`. The
// range is scanned (geometrically when it is positive and spans a decade or
// more) for a change of sign; the first from `from` is closed in on by
// TOMS 748. Without one the answer says so: "No solution in this range: ..."
// when the nearest value is at an end of the range (a wider range may hold
// one), "The target is out of reach (best: ...)" when it is inside (the
// quantity turns back before it gets there); Value and Achieved then hold
// that nearest point. Values where the design has no quantity (a fault, no
// operating point) are gaps in the scan. Throws TStudyError for a range or
// target that is not finite, or a variable the design does not have.
TSeekResult SolveFor(const TStudyDesign& design, const TVariable& variable, TQuantity quantity, double target,
                     double from, double to);
TSeekResult SolveFor(const TStudyDesign& design, const TVariable& variable, const TCustomQuantity& quantity,
                     double target, double from, double to);

// Finds the `variable` in [from, to] that maximises `quantity`: the best
// point of the scan, refined by Brent's method between its neighbours (to
// about half the digits of a double, as for any minimum). A maximum at an
// end of the range is found too; its message says it may lie beyond.
TSeekResult Maximize(const TStudyDesign& design, const TVariable& variable, TQuantity quantity, double from, double to);
TSeekResult Maximize(const TStudyDesign& design, const TVariable& variable, const TCustomQuantity& quantity,
                     double from, double to);

// The range a seek uses when none is given: a sensible bracket around the
// variable's current value v (or the input's initial value when v is 0):
// [v/10, 10 v], kept below D/2 for the channel depth, below the pitch for
// the flight width and between an annulus's radii for either of them;
// [-10|v|, 10|v|] for the pressure difference.
std::pair<double, double> DefaultRange(const TStudyDesign& design, const TVariable& variable);

}  // namespace morvane::study
