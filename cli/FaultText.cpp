#include "cli/FaultText.h"

#include "cli/CliApp.h"
#include "model/OutcomeText.h"
#include "study/FaultText.h"

namespace morvane::cli {

std::string FaultText(const TFault& fault, melt::TUnitSystem units, char separator) {
  return study::FaultSentence(fault, {.Units = units, .Separator = separator, .Symbols = false, .NameOptions = true});
}

int FaultExitStatus(const TFault& fault) {
  switch (fault.Kind()) {
    case TFault::TKind::NotFinite:
    case TFault::TKind::FloatFault:
      return kExitFloatFault;
    case TFault::TKind::NoSolution:
    case TFault::TKind::StepLimit:
      return kExitNoSolution;
    case TFault::TKind::Io:
      return kExitIoError;
    case TFault::TKind::Input:
    case TFault::TKind::Zone:
    case TFault::TKind::Melt:
    case TFault::TKind::Die:
    case TFault::TKind::NoScrew:
    case TFault::TKind::Study:
    case TFault::TKind::DesignFile:
    case TFault::TKind::Material:
    case TFault::TKind::Fit:
      break;
  }
  return kExitInputRejected;
}

const char* FaultOutcome(const TFault& fault) {
  switch (FaultExitStatus(fault)) {
    case kExitFloatFault:
      return kOutcomeFloatFault;
    case kExitNoSolution:
      return kOutcomeNoSolution;
    case kExitIoError:
      return kOutcomeIoError;
    default:
      break;
  }
  return kOutcomeInputRejected;
}

}  // namespace morvane::cli
