#pragma once
// The studies' fault (model/Fault.h): a study that cannot give an answer
// (invalid dimensions, no operating point, a variable that does not exist).
// The text is for the user as it stands; a refusal that wraps another
// layer's fault keeps it as a cause.

#include <string>

#include "model/Fault.h"

namespace morvane::study {

class TStudyError : public TFaultFields<TStudyError> {
 public:
  explicit TStudyError(const std::string& message, TKind kind = TKind::Study)
      : TFaultFields<TStudyError>(kind, message) {}
};

}  // namespace morvane::study
