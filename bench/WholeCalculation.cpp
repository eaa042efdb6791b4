#include "bench/WholeCalculation.h"

#include "model/ChannelFlows.h"
#include "model/CorrectionFactors.h"
#include "model/FloatFault.h"
#include "model/Wats.h"

namespace morvane::bench {

TCalcData WholeCalculation(const TInputTexts& texts, TRunHost& host) {
  TCalcData d;
  ReadInputData(d, texts, '.', host);
  if (!d.InputValid) return d;
  CalcBarrelFlows(d);
  CalcCurvatureFactors(d);
  CalcFde(d);
  CalcFpe(d);
  {
    // The run's own formulas, with the same fault checks.
    const TFaultScope scope("the corrected flows and output rate (1)");
    d.Qdr = scope.Store(static_cast<long double>(d.Qd) * d.Fde * d.Fdc, "Qdr");
    d.Qpr = scope.Store(static_cast<long double>(d.Qp) * d.Fpe * d.Fpc, "Qpr");
    d.Output = scope.Store(static_cast<long double>(d.Qdr) - d.Qpr, "Output");
    d.Output = scope.Store((3.6L * d.Output) * d.Density, "Output");
  }
  CalcMeanFlows(d);
  {
    const TFaultScope scope("the output rate (2)");
    d.MeanOutput = scope.Store(static_cast<long double>(d.Qdav) - d.Qpav, "MeanOutput");
    d.MeanOutput = scope.Store((3.6L * d.MeanOutput) * d.Density, "MeanOutput");
  }
  {
    const TFaultScope scope("the axial length");
    d.AxialLength = scope.Store(static_cast<long double>(d.ScrewPitch) * d.LengthRatio, "AxialLength");
  }
  d.Wats = CalcWats(kWatsSliceCount, d.AxialLength, d.ChannelDepth, d.Qd, d.Qp, d.HelixAngle);
  const TFaultScope scope("the flow ratio");
  d.FlowRatio = scope.Store(static_cast<long double>(d.Qp) / d.Qd, "FlowRatio");
  return d;
}

}  // namespace morvane::bench
