#pragma once
// Goal seek: solve one variable so that a result hits a target, or find the
// variable that maximises an output, within a range. Bracketing solvers from
// Boost.Math (toms748_solve, brent_find_minima); "no solution in range" and
// "out of reach" are answers (an outcome and its numbers), not errors.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "melt/Units.h"
#include "model/StopToken.h"
#include "study/NumberFormat.h"
#include "study/StudyDesign.h"

namespace morvane::study {

enum class TSeekTarget {
  Output,
  MeanOutput,
  OperatingPressure,
  OperatingOutput,
  Wats,
  DischargeTemperature,
  DischargePressure,
  PeakTemperature,
  ProfileOutput,
  MeltingLength,
  SolidFractionAtDischarge,
  // The feed section's plug.
  FeedCapacity,
};

// A seek's target, one row each: its name, the sweep's column of the same
// figure (the target's other name), and the quantity it is shown in.
struct TSeekTargetInfo {
  TSeekTarget Id;
  std::string_view Name;    // "discharge-temperature"
  std::string_view Column;  // "DischargeTemperature"; empty: the sweep has no column of the same figure
  // The quantity of its value, for its units; none for a pure number or turns.
  std::optional<melt::TQuantity> Quantity;
  std::string_view Unit;  // in the report's units: "kg/hr", "degC", "turns", or empty for WATS and a solid fraction
  std::string_view Help;  // what it is, for the command line's help
};

// In the order of TSeekTarget.
extern const std::array<TSeekTargetInfo, 12> kSeekTargets;
const TSeekTargetInfo& SeekTargetInfo(TSeekTarget target);

// A target by either of its names: "discharge-temperature" or
// "DischargeTemperature" (the sweep's column), exactly as written.
std::optional<TSeekTarget> SeekTargetByName(std::string_view name);
// "output", "mean-output", "operating-pressure", "operating-output", "wats",
// "discharge-temperature", "discharge-pressure", "peak-temperature",
// "profile-output", "melting-length", "solid-fraction-at-discharge".
std::string_view SeekTargetName(TSeekTarget target);

// "kg/hr", "kgf/cm2", "degC", "turns", or empty for WATS and a solid fraction.
std::string_view SeekTargetUnit(TSeekTarget target);

// The target's value for one design; throws TStudyError when it has none.
//   output, mean-output  the report's results (1) and (2) at the entered dP;
//                        for a melt beyond the report's, the melt's output
//                        on either basis less the leakage, as analyze gives it
//   operating-*          the operating point on the barrel basis (needs dies)
//   wats                 the report's WATS
//   discharge-*, peak-temperature, profile-output
//                        the profile along the screw (its zones, the
//                        conditions along it), its flow fixed by the dies or
//                        else the entered pressure difference
//   melting-length       in that profile, the turns from the start of
//                        melting to its end (to the discharge when solids
//                        reach it); needs melting (a melting point)
//   solid-fraction-at-discharge   X / W at the discharge, 0 when all melts
// A profile's march polls `stop` at every step (TStopped).
double SeekTargetValue(const TStudyDesign& design, TSeekTarget target, TStopToken stop = {});

// Writes a number in a message: MessageNumber (six significant digits, ".")
// by default; a front end passes its own (another decimal separator, say).
using TNumberText = std::function<std::string(double)>;

// A quantity of one's own for a seek (e.g. a flow of the evaluation). `Of`
// throws TStudyError where a design has none; name and unit are for messages.
struct TCustomQuantity {
  std::function<double(const TStudyDesign&)> Of;
  std::string Name = "the quantity";
  std::string Unit;
};

// How a seek ended. The answer holds numbers only; SeekMessage words it.
enum class TSeekOutcome {
  Solved,        // Value gives the target (Achieved)
  Maximum,       // Value gives the greatest Achieved; AtEnd when at an end of the range
  NoValue,       // no value in the range gives the quantity; Reason is the first design's error
  OutsideRange,  // the quantity runs from Low to High over the range: a wider range may hold one
  Jump,          // the quantity jumps across the target at JumpAt (a fault region, a step)
  OutOfReach,    // the quantity turns back before the target
};

struct TSeekResult {
  bool Found = false;  // Solved or Maximum
  TSeekOutcome Outcome = TSeekOutcome::NoValue;
  double Value = 0;     // the variable's value found, or the nearest point (0 for NoValue)
  double Achieved = 0;  // the quantity at that value
  double From = 0;      // the range searched, the lower end first
  double To = 0;
  double Low = 0;  // OutsideRange: the least and the greatest value of the scan
  double High = 0;
  double JumpAt = 0;   // Jump
  bool AtEnd = false;  // Maximum at an end of the range: it may lie beyond
  std::string Reason;  // NoValue
};

// The answer in words, every number written by `number`, the variable's
// values by `variableText` when given (a front end's: in other units, say
// "0.2 mm" for 0.02 cm):
//   "screw-speed = 85.7267 gives output = 140 kg/hr."
//   "The maximum of output is 164.711 kg/hr at screw-speed = 100, at the end of
//    the range (10 to 100): it may lie beyond."
//   "No solution in this range: output runs from 8.89465 to 164.711 kg/hr for screw-speed from 10 to 100."
//   "No solution in this range: the step jumps across the target at screw-speed = 50.3."
//   "The target is out of reach (best: 105.114 kg/hr at channel-depth = 0.508494)."
//   "No solution in this range: " + Reason
std::string SeekMessage(const TSeekResult& result, const TVariable& variable, TSeekTarget quantity,
                        const TNumberText& number = MessageNumber, const TNumberText& variableText = {});
std::string SeekMessage(const TSeekResult& result, const TVariable& variable, const TCustomQuantity& quantity,
                        const TNumberText& number = MessageNumber, const TNumberText& variableText = {});

// Solves `variable` in [from, to] so that `quantity` equals `target`. The
// range is scanned (geometrically when it is positive and spans a decade or
// more) for a change of sign; the first from `from` is closed in on by
// TOMS 748, and by bisection over the doubles between where TOMS 748 fails
// (its interpolation overflows over a vast range, or it does not converge).
// Values where the design has no quantity (a fault, no operating point) are
// gaps in the scan; between a gap and a value the interval is narrowed from
// the gap toward the value (bisection over the doubles, at most 64 steps)
// until a value across the target brackets a root, or none does. Without a
// root the answer says why: OutsideRange when the nearest value is at an end
// of the range (a wider range may hold one), OutOfReach when it is inside
// (the quantity turns back before it gets there), Jump when the quantity
// changes sign without meeting the target; Value and Achieved then hold the
// nearest point. A nearest point refined by Brent's method that meets the
// target as closely as a root must (a millionth of the quantity's change
// over the neighbouring scan points), or lies across it, is a solution too.
// A range wider than the largest double (-1e308 to 1e308) is scanned and
// solved without overflow; a root is found where the scan has a value beside
// it. Throws TStudyError for a range or target that is not finite, or a
// variable the design does not have.
//
// `stop` is polled before every value of the variable is tried, and by a
// profile's march at every step; a stop comes out as TStopped, never as an
// answer. A custom quantity's own computation polls the token it holds.
TSeekResult SolveFor(const TStudyDesign& design, const TVariable& variable, TSeekTarget quantity, double target,
                     double from, double to, TStopToken stop = {});
TSeekResult SolveFor(const TStudyDesign& design, const TVariable& variable, const TCustomQuantity& quantity,
                     double target, double from, double to, TStopToken stop = {});

// Finds the `variable` in [from, to] that maximises `quantity`: the best
// point of the scan, refined by Brent's method between its neighbours (to
// about half the digits of a double, as for any minimum). A maximum at an
// end of the range is found too (AtEnd): its message says it may lie beyond.
// `stop` as for SolveFor.
TSeekResult Maximize(const TStudyDesign& design, const TVariable& variable, TSeekTarget quantity, double from,
                     double to, TStopToken stop = {});
TSeekResult Maximize(const TStudyDesign& design, const TVariable& variable, const TCustomQuantity& quantity,
                     double from, double to, TStopToken stop = {});

// The range a seek uses when none is given: a sensible bracket around the
// variable's current value v (or the input's initial value when v is 0):
// [v/10, 10 v], kept below D/2 for the channel depth, below the pitch for
// the flight width and between an annulus's radii for either of them;
// [-10|v|, 10|v|] for the pressure difference.
std::pair<double, double> DefaultRange(const TStudyDesign& design, const TVariable& variable);

}  // namespace morvane::study
