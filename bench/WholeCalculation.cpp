/*
 * Parses the texts into a record and evaluates it only if the input is valid.
 */
#include "bench/WholeCalculation.h"

#include "run/CalcRun.h"

namespace morvane::bench {

TCalcData WholeCalculation(const TInputTexts& texts, TRunHost& host) {
  TCalcData d;
  ReadInputData(d, texts, '.', host);
  if (!d.InputValid) return d;
  return EvaluateDesign(d).Data;
}

}  // namespace morvane::bench
