#pragma once
// Small pieces of the subcommands' text output and failure handling.

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "cli/StudyOptions.h"
#include "melt/Units.h"
#include "model/Fault.h"
#include "study/StudyDesign.h"

namespace morvane::cli {

// The unit of a volumetric flow in tables: the report's "cm3/sec" in legacy
// units, else the system's.
std::string_view FlowUnit(melt::TUnitSystem units);

// `value` in the shortest form that reads back as the same double, with
// `sep` as the decimal separator: 0.000628, 1e-07, 150.
std::string ShortestText(double value, char sep = '.');

// `value` to `digits` significant digits, as %g writes it: 0.000314159.
std::string SignificantText(double value, int digits, char sep = '.');

// `value` as the studies' messages write it (study::MessageNumber: six
// significant digits, 62.5347) with `sep` as the decimal separator.
std::string MessageText(double value, char sep = '.');

// `text` right-aligned in `width` columns (never cut).
std::string Pad(const std::string& text, std::size_t width);

// A study that gave no answer for `design`: a design that is no screw is
// refused (status 1, "input-rejected", the inputs and their ranges named);
// when the design's own evaluation faults in the stages a study reads
// (barrel, mean), the fault with the run's message and status 3; otherwise
// `message` with status 5 and `outcome`.
TRejection StudyFailure(const study::TStudyDesign& design, const std::string& message, const char* outcome);
// The same for a fault a study threw: a study that found no answer (a
// study's, a die's or a screw's fault that a study's own values raise) as
// above with the fault's sentence; any other fault its status and outcome
// (FaultExitStatus) and its sentence in `units` (FaultText).
TRejection StudyFailure(const study::TStudyDesign& design, const TFault& fault, melt::TUnitSystem units, char sep,
                        const char* outcome);

// A fault refused as it stands: its status, outcome and sentence in `units`.
TRejection FaultRejection(const TFault& fault, melt::TUnitSystem units, char sep);

// The refusal of a design that is no screw (status 1, "input-rejected", the
// studies' NoScrewMessage), for a study to give before it starts; none for a
// screw. With `varied`, only what varying it cannot mend counts (a seek).
std::optional<TRejection> NoScrewRejection(const study::TStudyDesign& design, const study::TVariable* varied = nullptr);

// An option given on `app`'s command line that `command` does not use is
// refused, never passed over: status 64 and "morvane-cli point:
// --heat-capacity is not used: why". None when it was not given.
std::optional<TRejection> UnusedOptionRejection(const CLI::App& app, std::string_view command, std::string_view option,
                                                std::string_view why);

// The operating point's subcommands (point, chart) use neither the entered
// pressure difference nor the melt's heat capacity: the first given of them
// refused so.
std::optional<TRejection> OperatingPointUnusedRejection(const CLI::App& app, std::string_view command);

// A melt temperature the design states above its degradation limit (the
// material's, or 450 degC without one), as a warning line on `err`:
//   "Warning: the melt temperature of 340 degC is above the material's degradation limit of 335 degC."
//   "Warning: the melt temperature of 460 degC is above 450 degC, where no common polymer melt survives."
void PrintDegradationWarning(const study::TStudyDesign& design, melt::TUnitSystem units, std::ostream& err);

}  // namespace morvane::cli
