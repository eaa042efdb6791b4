/*
 * Turns numbers and failures into the text and exit statuses that the subcommands print. The
 * formatting helpers return strings and share no state, while the rejection helpers return a
 * TRejection holding status, outcome and message together, or nothing when the caller may go on. A
 * failed study is explained from the design outward: first a design that is no screw, then a fault
 * in the design's own evaluation, and last the study's own message. A new kind of fault has to be
 * placed in the switch of the second StudyFailure, or it is reported with its own status.
 */
#include "cli/StudyText.h"

#include <charconv>
#include <cstdio>
#include <ostream>

#include "cli/FaultText.h"
#include "model/Evaluation.h"
#include "model/NumberText.h"
#include "model/ScrewBounds.h"
#include "study/NumberFormat.h"

namespace morvane::cli {

std::string_view FlowUnit(melt::TUnitSystem units) {
  return units == melt::TUnitSystem::Legacy ? "cm3/sec" : melt::UnitLabel(melt::TQuantity::VolumetricFlow, units);
}

// The qualifier is needed: a plain ShortestText here would find this function again and recurse
// without end.
std::string ShortestText(double value, char sep) { return morvane::ShortestText(value, sep); }

std::string SignificantText(double value, int digits, char sep) {
  // Sign, point, an exponent such as e-308 and the closing null take 8 bytes, so up to 40 digits
  // fit; snprintf cuts anything longer.
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
  std::string text = buffer;
  // %g writes no grouping marks, so the decimal point is the one character to change: 62.5347 with
  // ',' becomes 62,5347.
  for (char& c : text)
    if (c == '.') c = sep;
  return text;
}

std::string MessageText(double value, char sep) { return study::MessageNumberWith(value, sep); }

std::string Pad(const std::string& text, std::size_t width) {
  // The sizes are unsigned, so the comparison must come before the subtraction, which would wrap
  // for a long text. Three characters in width 5 get two spaces; seven come back whole.
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::optional<TRejection> NoScrewRejection(const study::TStudyDesign& design, const study::TVariable* varied) {
  const std::string message =
      study::NoScrewMessage(varied ? study::NoScrewInputsBeyond(design, *varied) : NoScrewInputs(design.Inputs));
  // An empty message is how a proper screw shows itself here.
  if (message.empty()) return std::nullopt;
  return TRejection{kExitInputRejected, OutcomeName(TRunOutcome::InputRejected), message};
}

TRejection StudyFailure(const study::TStudyDesign& design, const std::string& message, const char* outcome) {
  // Comes first, so that EvaluateDesign below runs only on a design that passed as a screw.
  if (std::optional<TRejection> noScrew = NoScrewRejection(design)) return *std::move(noScrew);
  const TEvaluation evaluation = EvaluateDesign(design.Inputs);
  // A fault in the strain stage falls through to the study's message; one in another stage
  // replaces it.
  if (evaluation.Fault && evaluation.StoppedAt() != TStage::Strain)
    return TRejection{kExitFloatFault, OutcomeName(TRunOutcome::FloatFault), evaluation.Fault->what()};
  return TRejection{kExitNoSolution, outcome, message};
}

TRejection StudyFailure(const study::TStudyDesign& design, const TFault& fault, melt::TUnitSystem units, char sep,
                        const char* outcome) {
  // These kinds can come from values the study tried itself, so the entered design is examined
  // before the fault is blamed.
  switch (fault.Kind()) {
    case TFault::TKind::Study:
    case TFault::TKind::Die:
    case TFault::TKind::NoScrew:
      return StudyFailure(design, FaultText(fault, units, sep), outcome);
    default:
      break;
  }
  return FaultRejection(fault, units, sep);
}

TRejection FaultRejection(const TFault& fault, melt::TUnitSystem units, char sep) {
  return TRejection{FaultExitStatus(fault), FaultOutcome(fault), FaultText(fault, units, sep)};
}

std::optional<TRejection> UnusedOptionRejection(const CLI::App& app, std::string_view command, std::string_view option,
                                                std::string_view why) {
  const CLI::Option* given = app.get_option_no_throw(std::string(option));
  // A null pointer means the command defines no such option, which counts as not given.
  if (given == nullptr || given->count() == 0) return std::nullopt;
  return TRejection{kExitUsage, OutcomeName(TRunOutcome::InputRejected),
                    "morvane-cli " + std::string(command) + ": " + std::string(option) + " is not used: " +
                        std::string(why) + "\nRun 'morvane-cli " + std::string(command) + " --help' for more."};
}

std::optional<TRejection> OperatingPointUnusedRejection(const CLI::App& app, std::string_view command) {
  // The order is fixed here, not taken from the command line: with both options given, the
  // pressure difference is the one named.
  if (auto r = UnusedOptionRejection(app, command, "--pressure-difference",
                                     "the screw's lines run over every pressure, and it works where it meets the dies"))
    return r;
  return UnusedOptionRejection(app, command, "--heat-capacity",
                               "it sets the melt's temperature rise (analyze, profile), not where the screw meets the "
                               "dies");
}

void PrintDegradationWarning(const study::TStudyDesign& design, melt::TUnitSystem units, std::ostream& err) {
  const std::optional<study::TDegradationLimit> limit = study::StatedTemperatureDegrades(design);
  if (!limit) return;
  // Limits and temperatures arrive in degC and are converted only for display, to six significant
  // digits with a point.
  const auto shown = [&](double celsius) {
    return SignificantText(melt::FromLegacy(melt::TQuantity::Temperature, units, celsius), 6) + " " +
           std::string(melt::UnitLabel(melt::TQuantity::Temperature, units));
  };
  // Temperature is dereferenced untested, which relies on a limit being returned only for a design
  // that states one.
  err << "Warning: the melt temperature of " << shown(*design.Melt.Melt.Temperature) << " is above "
      << (limit->MaterialLimit ? "the material's degradation limit of " + shown(limit->Limit)
                               : shown(limit->Limit) + ", where no common polymer melt survives")
      << ".\n";
}

}  // namespace morvane::cli
