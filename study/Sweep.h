#pragma once
// Sweeps: a design evaluated over ranges of its variables, row by row.
//
//   screw-speed=10:100:10        linear, both ends included, 10 values
//   die1.radius=0.05:0.5:8:log   logarithmic
//   channel-depth=0.2,0.28,0.35  a list
//
// Several ranges make a product, the last varying fastest. A linear range's
// last value is exactly TO and its inner values are the exact interpolation
// rounded once (0.1:0.5:5 gives 0.3); a COUNT of 1 needs FROM equal to TO; a
// range holds at most 10^6 values (more rows come from several ranges). Each
// row is exactly the design's single evaluation (the same code, bit for bit),
// plus the operating point when the design has dies. A row that faults
// carries its outcome and message and the sweep goes on; so does a row whose
// design is no screw, refused unevaluated ("input-rejected"). Rows are evaluated
// in parallel (standard threads) and handed to the sink in order, in
// constant memory whatever the row count.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "melt/Analysis.h"
#include "model/Evaluation.h"
#include "model/StopToken.h"
#include "study/OperatingPoint.h"
#include "study/StudyDesign.h"
#include "study/StudyOutcome.h"

namespace morvane::study {

struct TRange {
  TVariable Variable;
  std::vector<double> Values;  // in the design's units
  // The values as they were entered in another unit system (0.2 mm for
  // 0.02 cm), shown as given in rows written in that system; empty: shown
  // from Values.
  std::vector<double> Shown;
};

// "NAME=RANGE" -> TRange; throws TStudyError naming what is wrong.
TRange ParseRange(std::string_view nameAndRange);
// The same with the values of a quantity read in `units`, as `--units` reads
// `--vary`: Values in the design's units, each value converted once from
// the range made in `units`, and Shown the values as entered (left empty in
// the report's units or for a pure number).
TRange ParseRange(std::string_view nameAndRange, melt::TUnitSystem units);
// A "NAME=RANGE" text in `from` written in `to`: a quantity's FROM and TO, or
// each value of a list, converted and given to twelve significant digits,
// the rest as it stands. A text in the same system, one of a pure number
// (a speed in rpm) or one that does not read is given back as it is.
//   RangeTextIn("channel-depth=0.2:0.4:3", Legacy, Si) == "channel-depth=2:4:3"
std::string RangeTextIn(std::string_view nameAndRange, melt::TUnitSystem from, melt::TUnitSystem to);
// RANGE alone, for a variable already known. An input's values are read by
// the number text rule (as the command line reads --screw-speed TEXT, "." as
// the separator), a die dimension's as a die text reads them, so that the
// same text gives the same double in a sweep as in a single run.
std::vector<double> ParseRangeValues(std::string_view range, TVariable::TKind kind = TVariable::TKind::Input);

// The melt's figures of a row, as `analyze` gives them (AnalyzeAt): with dies
// at their operating point, else at the entered pressure difference; the
// leakage over the flights, the output with it (the melt's channel flow less
// the leakage), the powers and the adiabatic temperature rise and specific
// energy. Dies the melt's screw does not meet leave them out, the row's
// melt message saying why (outcome no-solution).
struct TMeltRowFigures {
  melt::TMeltFlows Flow;  // Leakage (cm3/s), Output (kg/hr): the sweep's columns of them
  melt::TPowerFigures Power;
};

struct TSweepRow {
  std::uint64_t Index = 0;
  TStudyDesign Design;
  // Why the design was refused (it is no screw: NoScrewMessage); empty for
  // a design that was evaluated. A refused row's Evaluation holds the inputs
  // alone, and its point and melt messages say the same.
  std::string Rejection;
  TEvaluation Evaluation;
  std::optional<TOperatingPoints> Point;   // when the design has dies and there is one
  std::string PointMessage;                // why there is none, when it has dies
  std::optional<TMeltRowFigures> Melt;     // when asked for and there are some
  std::string MeltMessage;                 // why there are none, when asked for
  std::optional<TProfileFigures> Profile;  // the screw's profile, when asked for and there is one
  std::string ProfileMessage;              // why there is none, when asked for
  // How the melt's and the profile's parts ended: Complete where they were
  // not asked for or have their figures.
  TStudyOutcome MeltOutcome = TStudyOutcome::Complete;
  TStudyOutcome ProfileOutcome = TStudyOutcome::Complete;
};

// A row's outcome: the worst of its parts' (StudyOutcome.h), the report's
// evaluation ("complete" or "fp-fault"; a design that is no screw
// "input-rejected"), the melt's figures and the profile's. A design without
// an operating point is an answer about its dies, not a part that failed:
// it leaves the outcome as it is and says why in PointMessage.
TStudyOutcome RowOutcome(const TSweepRow& row);
// The message of the part that gives the row its outcome, the first of them
// in that order: the evaluation's ("Calculation is successfully finished !"
// for a complete row), or the melt's or the profile's message.
std::string RowMessage(const TSweepRow& row);

struct TSweepProgress {
  std::uint64_t Done = 0;
  std::uint64_t Total = 0;
};

struct TSweepOptions {
  // 0: all cores. 1: the calling thread evaluates every row itself.
  int Threads = 0;
  // Checked before each row is handed, and polled inside each row's profile
  // (at every step of its march), so that a slow row stops too: the rows
  // handed are always a prefix, and a row stopped half-way is never handed.
  const std::atomic<bool>* Cancel = nullptr;
  // Called on the sink's thread with Done 0 first, then about ten times a
  // second, and last with the rows handed.
  std::function<void(const TSweepProgress&)> Progress;
  // Each row also gets the melt's figures (TSweepRow::Melt).
  bool MeltFigures = false;
  // Each row also gets its profile's figures (TSweepRow::Profile): a march
  // along the screw per row.
  bool ProfileFigures = false;
};

// The number of rows of the product of `ranges`; throws TStudyError when it
// does not fit in 64 bits.
std::uint64_t RowCount(const std::vector<TRange>& ranges);

// Every range names a variable the design has (a die it has, a dimension of
// that die's kind, an option of its melt's model), and none twice; throws
// TStudyError naming the first that does not.
void CheckRanges(const TStudyDesign& base, const std::vector<TRange>& ranges);

// Everything RunSweep checks before its first row: the ranges and the row
// count, which it returns. A command calls it before it opens any output, so
// that a sweep that is refused touches no file.
std::uint64_t CheckSweep(const TStudyDesign& base, const std::vector<TRange>& ranges);

// Evaluates every row and calls `sink` with each, in order, on the calling
// thread. Returns the number of rows handed to the sink (fewer when
// cancelled). Throws TStudyError before any row when a range names a die or a
// die dimension the design does not have, or a variable twice; an exception
// from the sink stops the sweep and comes out of RunSweep.
std::uint64_t RunSweep(const TStudyDesign& base, const std::vector<TRange>& ranges,
                       const std::function<void(const TSweepRow&)>& sink, const TSweepOptions& options = {});

// One row alone, as the sweep makes it. Its profile's march polls `stop`
// at every step: a stop throws TStopped, never a row with a message.
TSweepRow EvaluateRow(const TStudyDesign& design, std::uint64_t index = 0, bool meltFigures = false,
                      bool profileFigures = false, TStopToken stop = {});

// Whether a range varies a zone or a condition of the profile: a sweep whose
// rows need the profile's figures.
bool HasProfileVariable(const std::vector<TRange>& ranges);

// Whether a sweep's rows are worth the melt's figures: the design's melt goes
// beyond the report's (a power law, a temperature, a clearance) or has a heat
// capacity of its own, or a range varies one of the melt's options.
bool HasMeltBeyondReport(const TStudyDesign& base, const std::vector<TRange>& ranges);

// Row streams, one string per row ending in its line end. CSV: RFC 4180
// (records end in CR LF), a header row: the varied variables, "outcome",
// "message", the --json field names, and with dies the six operating-point
// columns and "point_message"; numbers in shortest round-trip form, a field
// not reached left empty. JSON Lines: one object per row, the command line's
// --json object on one line with the varied values under "vary" and, with
// dies, the operating point in "fields" or "point_message" saying why there
// is none.
//
// A TRowFormat in another unit system than the report's shows the varied
// melt options and die dimensions and the operating point in it, each such
// column's name ending in "_" and its unit (flight-clearance_mm,
// OperatingPressure_bar, OperatingOutput_lb_h); the report's fields keep
// their names and units. JSON Lines always holds the report's units, and
// says so in "units" when UnitsKey is set.
//
// With MeltColumns (rows made with TSweepOptions::MeltFigures), the CSV adds
// after them LeakageFlow, MeltOutput, ShaftPower, ClearancePower,
// TemperatureRise, SpecificEnergy (cm3/s, kg/hr, W, W, K, kWh/kg, or the
// system's units with their suffixes) and "melt_message"; JSON Lines adds the
// same names to "fields", or "melt_message" saying why there are none.
//
// With ProfileColumns (rows made with TSweepOptions::ProfileFigures), the CSV
// adds ProfileOutput, DischargePressure, DischargeTemperature,
// PeakTemperature, ProfileShaftPower (kg/hr, kgf/cm2, degC, degC, W, or the
// system's) and "profile_message"; JSON Lines the same names in "fields", or
// "profile_message".
//
// With MeltingColumns as well (a profile that melts), the CSV ends its rows
// in MeltingLength (turns), MeltingCompleteAt (cm, or the system's; empty
// where solids reach the discharge) and SolidFractionAtDischarge (X/W);
// JSON Lines the same names in "fields", MeltingCompleteAt null.
//
// With FeedColumns as well (pellets whose feed section's plug is modelled),
// the CSV ends its rows in kFeedColumns: FeedConveyingAngle (rad),
// FeedCapacity (kg/hr), FeedEndPressure (kgf/cm2), FeedEnd (cm),
// FeedFriction (W), or the system's; empty where a row has none; JSON Lines
// the same names in "fields", null where a row has none.
struct TRowFormat {
  melt::TUnitSystem Units = melt::TUnitSystem::Legacy;
  bool UnitsKey = false;
  bool MeltColumns = false;
  bool ProfileColumns = false;
  bool MeltingColumns = false;
  bool FeedColumns = false;
};

// Whether a sweep's rows melt: the base design melts, or a range gives a
// melting datum (a melting point makes the profile melt).
bool HasMelting(const TStudyDesign& base, const std::vector<TRange>& ranges);
// Whether a sweep's rows model the feed section's plug: they melt, and both
// friction coefficients are given by the base design or a range.
bool HasFeedSection(const TStudyDesign& base, const std::vector<TRange>& ranges);
std::string CsvHeader(const TStudyDesign& base, const std::vector<TRange>& ranges, const TRowFormat& format = {});
std::string CsvRow(const TSweepRow& row, const std::vector<TRange>& ranges, const TRowFormat& format = {});
std::string JsonLine(const TSweepRow& row, const std::vector<TRange>& ranges, const TRowFormat& format = {});

}  // namespace morvane::study
