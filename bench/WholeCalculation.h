#pragma once
// What the benchmarks and the instruction count share: the whole calculation
// of a run from its nine texts to WATS and the flow ratio, without writing
// anything. It is the model's own evaluation behind the number text rule.

#include "model/Evaluation.h"
#include "run/RunHost.h"

namespace morvane::bench {

// ReadInputData, then EvaluateDesign: every stage, no report sections.
TCalcData WholeCalculation(const TInputTexts& texts, TRunHost& host);

}  // namespace morvane::bench
