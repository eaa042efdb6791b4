#pragma once
// The calculation run: one press of OK, from the nine input texts and the
// report's name to the three report sections and the completion dialog.
//
//   texts -> ReadInputData -> CalcBarrelFlows -> CalcCurvatureFactors
//         -> CalcFde -> CalcFpe -> corrected flows, Output -> WriteResult1
//         -> CalcMeanFlows -> MeanOutput -> WriteResult2
//         -> AxialLength -> CalcWats -> FlowRatio -> WriteWats
//         -> completion dialog -> file list re-read
//
// Every outcome is reported through the host and returned: bad input, a
// report that cannot be opened (an unfinished one is deleted), a
// floating-point fault, an input-output error after the report was opened.

#include <array>
#include <string>
#include <string_view>

#include "model/CalcData.h"
#include "model/RunHost.h"

namespace morvane {

inline constexpr std::size_t kInputCount = 9;
inline constexpr std::size_t kMaxFileNameLength = 255;
inline constexpr int kWatsSliceCount = 40;

inline constexpr std::string_view kInputMessage = "Input data is not proper, change and try again!";

// The input fields in reading order, with the names and initial texts the
// window and the command line show.
struct TInputField {
  std::string_view Label;        // "Barrel Diameter (cm)"
  std::string_view InitialText;  // "9.0"
  double TCalcData::*Member;
};
extern const std::array<TInputField, kInputCount> kInputFields;
inline constexpr std::string_view kInitialFileName = "result.txt";

using TInputTexts = std::array<std::string, kInputCount>;

// The nine initial texts, "9.0" to "100.0".
TInputTexts InitialInputTexts();

enum class TRunOutcome { Complete, InputRejected, FileNotOpened, FloatFault, IoError };

struct TRunResult {
  TRunOutcome Outcome = TRunOutcome::InputRejected;
  std::string Message;         // the text shown for every outcome but Complete
  std::string ResultFileName;  // the report's name as the run used it
  TCalcData Data;
};

// Converts the nine texts by the number text rule into the input fields and
// sets InputValid. Stops at the first text that fails (later fields are not
// read) and shows the rejected-input message once.
void ReadInputData(TCalcData& data, const TInputTexts& texts, char decimalSeparator, TRunHost& host);

// One calculation run. `fileName` is cut to its first 255 characters.
TRunResult RunCalculation(const TInputTexts& texts, std::string_view fileName, char decimalSeparator, TRunHost& host);

}  // namespace morvane
