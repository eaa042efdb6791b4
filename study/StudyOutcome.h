#pragma once
// How a study, or one part of it, ends. A sweep's row has several parts
// (the report's evaluation, the melt's figures, the profile's), and its
// outcome is the worst of theirs: the later in this order, the worse. A
// part with no solution still answered its question, a part that faulted
// left the number range on the way, a rejected part was not computed at all.

#include <string_view>

#include "model/Fault.h"
#include "model/OutcomeText.h"

namespace morvane::study {

enum class TStudyOutcome { Complete, NoSolution, FloatFault, InputRejected };

// "complete", "no-solution", "fp-fault", "input-rejected": the names of the
// command line's --json and of the sweep's rows.
constexpr std::string_view StudyOutcomeName(TStudyOutcome outcome) {
  switch (outcome) {
    case TStudyOutcome::Complete:
      return kOutcomeComplete;
    case TStudyOutcome::NoSolution:
      return kOutcomeNoSolution;
    case TStudyOutcome::FloatFault:
      return kOutcomeFloatFault;
    case TStudyOutcome::InputRejected:
      return kOutcomeInputRejected;
  }
  return kOutcomeInputRejected;
}

// The outcome a fault gives a study, by its kind: a figure that left the
// number range is FloatFault, a condition nothing meets (or a march that
// cannot end) NoSolution, anything refused InputRejected. The one map from
// a fault to an outcome: the sweep's rows, the profile's refusal and the
// command line's exit status follow it.
inline TStudyOutcome FaultOutcome(const TFault& fault) {
  switch (fault.Kind()) {
    case TFault::TKind::NotFinite:
    case TFault::TKind::FloatFault:
      return TStudyOutcome::FloatFault;
    case TFault::TKind::NoSolution:
    case TFault::TKind::StepLimit:
      return TStudyOutcome::NoSolution;
    default:
      break;
  }
  return TStudyOutcome::InputRejected;
}

}  // namespace morvane::study
