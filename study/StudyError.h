#pragma once
// The studies' error: a study that cannot give an answer (invalid
// dimensions, no operating point, a variable that does not exist). The text
// is for the user as it stands.

#include <stdexcept>

namespace morvane::study {

class TStudyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace morvane::study
