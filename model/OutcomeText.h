#pragma once
// How a calculation or a study ends, in the words every front end shares:
// the message of a run that completes (the completion dialog's, --json's
// "message", a sweep row's) and the outcome names of --json and the sweep's
// rows. The outcomes themselves are the run's (TRunOutcome) and the
// studies' (study::TStudyOutcome); their names are these.

namespace morvane {

inline constexpr const char* kCompleteMessage = "Calculation is successfully finished !";

inline constexpr const char* kOutcomeComplete = "complete";
inline constexpr const char* kOutcomeInputRejected = "input-rejected";
inline constexpr const char* kOutcomeFileNotOpened = "file-not-opened";
inline constexpr const char* kOutcomeFloatFault = "fp-fault";
inline constexpr const char* kOutcomeIoError = "io-error";
inline constexpr const char* kOutcomeNoSolution = "no-solution";
inline constexpr const char* kOutcomeNoOperatingPoint = "no-operating-point";

}  // namespace morvane
