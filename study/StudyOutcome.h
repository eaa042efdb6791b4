#pragma once
// How a study, or one part of it, ends. A sweep's row has several parts
// (the report's evaluation, the melt's figures, the profile's), and its
// outcome is the worst of theirs: the later in this order, the worse. A
// part with no solution still answered its question, a part that faulted
// left the number range on the way, a rejected part was not computed at all.

#include <string_view>

namespace morvane::study {

enum class TStudyOutcome { Complete, NoSolution, FloatFault, InputRejected };

// "complete", "no-solution", "fp-fault", "input-rejected": the names of the
// command line's --json and of the sweep's rows.
constexpr std::string_view StudyOutcomeName(TStudyOutcome outcome) {
  switch (outcome) {
    case TStudyOutcome::Complete:
      return "complete";
    case TStudyOutcome::NoSolution:
      return "no-solution";
    case TStudyOutcome::FloatFault:
      return "fp-fault";
    case TStudyOutcome::InputRejected:
      return "input-rejected";
  }
  return "input-rejected";
}

}  // namespace morvane::study
