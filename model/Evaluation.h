#pragma once
// One pure evaluation of a design: inputs in, every result out. No file, no
// host, no report; the run, the studies and the benchmarks all call it, so a
// design gives the same bits wherever it is evaluated.
//
// The calculation has three stages, one per report section:
//
//   Barrel  CalcBarrelFlows -> CalcCurvatureFactors -> CalcFde -> CalcFpe
//           -> corrected flows Qdr, Qpr -> Output                  (result 1)
//   Mean    CalcMeanFlows -> MeanOutput                             (result 2)
//   Strain  AxialLength -> CalcWats (40 slices) -> FlowRatio        (strain)
//
// A floating-point fault ends the evaluation at the operation that raised it;
// the stages before it keep their results.

#include <optional>

#include "model/CalcData.h"
#include "model/FloatFault.h"
#include "model/Inputs.h"

namespace morvane {

inline constexpr int kWatsSliceCount = 40;

enum class TStage { Barrel, Mean, Strain };
inline constexpr int kStageCount = 3;

// Evaluates one stage on a record whose inputs (and earlier stages) are set.
// Throws TFloatFault at the first faulting operation.
void EvaluateStage(TCalcData& data, TStage stage);

struct TEvaluation {
  TCalcData Data;
  int StagesDone = 0;                // 0..3: the stages that completed
  std::optional<TFloatFault> Fault;  // the fault that stopped the next stage, if any

  bool Complete() const { return StagesDone == kStageCount; }
  // The stage where the evaluation stopped (meaningful when !Complete()).
  TStage StoppedAt() const { return static_cast<TStage>(StagesDone); }
};

// Evaluates every stage of the design given by its nine input values. Starts
// from round-to-nearest with no fault flags raised.
TEvaluation EvaluateDesign(const TInputValues& inputs);

// The same for a record whose inputs are already set (InputValid true).
TEvaluation EvaluateDesign(const TCalcData& inputs);

}  // namespace morvane
