#pragma once
// The calculation run: one press of OK, from the nine input texts and the
// report's name to the three report sections and the completion dialog.
//
//   texts -> ReadInputData -> [warnings] -> stage Barrel -> WriteResult1
//         -> stage Mean -> WriteResult2 -> stage Strain -> WriteWats
//         -> completion dialog -> file list re-read
//
// The stages are the model's pure evaluation (model/Evaluation.h); the run
// adds the report and the surroundings. Every outcome is reported through the
// host and returned: bad input, a report that cannot be opened (an unfinished
// one is deleted), a floating-point fault, an input-output error after the
// report was opened. Inputs that describe no screw (model/ScrewBounds.h)
// change none of that: once they are read the run warns through the host,
// and the result keeps the warnings, whatever the outcome.

#include <string>
#include <string_view>
#include <vector>

#include "model/CalcData.h"
#include "model/Inputs.h"
#include "model/ScrewBounds.h"
#include "run/RunHost.h"

namespace morvane {

inline constexpr std::size_t kMaxFileNameLength = 255;

inline constexpr std::string_view kInputMessage = "Input data is not proper, change and try again!";
inline constexpr std::string_view kInitialFileName = "result.txt";

enum class TRunOutcome { Complete, InputRejected, FileNotOpened, FloatFault, IoError };

struct TRunResult {
  TRunOutcome Outcome = TRunOutcome::InputRejected;
  std::string Message;                  // the text shown for every outcome but Complete
  std::string Cause;                    // why the report could not be opened, when it is known beyond the message
  std::string ResultFileName;           // the report's name as the run used it
  std::vector<TNoScrewInput> Warnings;  // the inputs read that describe no screw, whatever the outcome
  TCalcData Data;
};

// Reads the nine texts as the model does and shows the rejected-input
// message once when one of them fails.
void ReadInputData(TCalcData& data, const TInputTexts& texts, char decimalSeparator, TRunHost& host);

// One calculation run. `fileName` is cut to its first 255 characters.
TRunResult RunCalculation(const TInputTexts& texts, std::string_view fileName, char decimalSeparator, TRunHost& host);

}  // namespace morvane
