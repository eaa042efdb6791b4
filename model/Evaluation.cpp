/*
 * Evaluates a design purely in memory by passing one TCalcData record through the barrel, mean and
 * strain stages. The later two read fields that the barrel stage stored, so the order of TStage is
 * also the order of calculation. EvaluateDesign resets the floating-point state, runs the stages
 * and returns a float fault as data instead of letting it escape.
 */
#include "model/Evaluation.h"

#include "model/ChannelFlows.h"
#include "model/CorrectionFactors.h"
#include "model/OutputRate.h"
#include "model/Wats.h"

namespace morvane {
namespace {

// Corrected flows and the output rate of result (1).
void CalcOutput(TCalcData& d) {
  const TFaultScope scope("the corrected flows and output rate (1)");
  d.Qdr = scope.Store(static_cast<long double>(d.Qd) * d.Fde * d.Fdc, "Qdr");
  d.Qpr = scope.Store(static_cast<long double>(d.Qp) * d.Fpe * d.Fpc, "Qpr");
  // Output holds the net volume flow in cm3/s until the next statement replaces it with the mass
  // rate.
  d.Output = scope.Store(static_cast<long double>(d.Qdr) - d.Qpr, "Output");
  d.Output = scope.Store(OutputRateExtended(d.Output, d.Density), "Output");
}

// Output rate of result (2), from the uncorrected mean-diameter flows.
void CalcMeanOutput(TCalcData& d) {
  const TFaultScope scope("the output rate (2)");
  d.MeanOutput = scope.Store(static_cast<long double>(d.Qdav) - d.Qpav, "MeanOutput");
  d.MeanOutput = scope.Store(OutputRateExtended(d.MeanOutput, d.Density), "MeanOutput");
}

void CalcStrain(TCalcData& d) {
  {
    const TFaultScope scope("the axial length");
    d.AxialLength = scope.Store(static_cast<long double>(d.ScrewPitch) * d.LengthRatio, "AxialLength");
  }
  d.Wats = CalcWats(kWatsSliceCount, d.AxialLength, d.ChannelDepth, d.Qd, d.Qp, d.HelixAngle);
  const TFaultScope scope("the flow ratio");
  // Qp and Qd are still the barrel-diameter flows here, because the mean stage stores its own in
  // Qpav and Qdav.
  d.FlowRatio = scope.Store(static_cast<long double>(d.Qp) / d.Qd, "FlowRatio");
}

}  // namespace

void EvaluateStage(TCalcData& d, TStage stage) {
  switch (stage) {
    case TStage::Barrel:
      CalcBarrelFlows(d);
      CalcCurvatureFactors(d);
      CalcFde(d);
      CalcFpe(d);
      CalcOutput(d);
      return;
    case TStage::Mean:
      CalcMeanFlows(d);
      CalcMeanOutput(d);
      return;
    case TStage::Strain:
      CalcStrain(d);
      return;
  }
}

TEvaluation EvaluateDesign(const TCalcData& inputs) {
  TEvaluation e;
  e.Data = inputs;
  ResetFloatingPointEnvironment();
  try {
    // StagesDone grows only after a stage returns, so it also identifies a failing stage: a fault
    // in Mean leaves it at 1, which StoppedAt() turns back into TStage::Mean.
    for (; e.StagesDone < kStageCount; ++e.StagesDone) EvaluateStage(e.Data, static_cast<TStage>(e.StagesDone));
  } catch (const TFloatFault& fault) {
    e.Fault = fault;
  }
  return e;
}

TEvaluation EvaluateDesign(const TInputValues& inputs) { return EvaluateDesign(RecordOf(inputs)); }

}  // namespace morvane
