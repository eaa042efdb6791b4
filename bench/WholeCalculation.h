#pragma once
// What the benchmarks and the instruction count share: the whole calculation
// of a run from its nine texts to WATS and the flow ratio, without writing
// anything.

#include "model/CalcRun.h"

namespace morvane::bench {

// ReadInputData, the barrel-diameter flows, the three correction factor
// steps, the corrected flows and Output, the mean-diameter flows and
// MeanOutput, the axial length, CalcWats and the flow ratio: the run's
// sequence with the three report sections left out.
TCalcData WholeCalculation(const TInputTexts& texts, TRunHost& host);

}  // namespace morvane::bench
