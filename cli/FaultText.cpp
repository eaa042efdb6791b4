/*
 * Turns a fault into what a command reports: a sentence, an exit status and an outcome text, the
 * last two chosen by matching cases so that they agree.
 */
#include "cli/FaultText.h"

#include "cli/CliApp.h"
#include "model/OutcomeText.h"
#include "study/FaultText.h"
#include "study/StudyOutcome.h"

namespace morvane::cli {

std::string FaultText(const TFault& fault, melt::TUnitSystem units, char separator) {
  return study::FaultSentence(fault, {.Units = units, .Separator = separator, .Symbols = false, .NameOptions = true});
}

int FaultExitStatus(const TFault& fault) {
  // Tested by kind first, so study::FaultOutcome is never asked about an input-output fault.
  if (fault.Kind() == TFault::TKind::Io) return kExitIoError;
  switch (study::FaultOutcome(fault)) {
    case study::TStudyOutcome::FloatFault:
      return kExitFloatFault;
    case study::TStudyOutcome::NoSolution:
      return kExitNoSolution;
    default:
      break;
  }
  // Any other outcome counts as rejected input.
  return kExitInputRejected;
}

// Keep these cases in step with FaultExitStatus.
const char* FaultOutcome(const TFault& fault) {
  if (fault.Kind() == TFault::TKind::Io) return kOutcomeIoError;
  switch (study::FaultOutcome(fault)) {
    case study::TStudyOutcome::FloatFault:
      return kOutcomeFloatFault;
    case study::TStudyOutcome::NoSolution:
      return kOutcomeNoSolution;
    default:
      break;
  }
  return kOutcomeInputRejected;
}

}  // namespace morvane::cli
