#pragma once
// How a study, or one part of it, ends. A sweep's row has several parts
// (the report's evaluation, the melt's figures, the profile's), and its
// outcome is the worst of theirs: the later in this order, the worse. A
// part with no solution still answered its question, a part that faulted
// left the number range on the way, a rejected part was not computed at all.

#include <string_view>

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

}  // namespace morvane::study
