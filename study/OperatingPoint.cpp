#include "study/OperatingPoint.h"

#include <cmath>

#include "model/Evaluation.h"
#include "model/OutputRate.h"
#include "study/MeltOperatingPoint.h"
#include "study/NumberFormat.h"

namespace morvane::study {
namespace {

// Where the slope comes from when the entered pressure difference gives no
// usable pressure flow (dP = 0, or so small that Qp is subnormal).
constexpr double kReferencePressure = 100;  // kgf/cm2

// The barrel and mean stages carry both lines.
constexpr int kLineStages = 2;

void ThrowUnlessLines(const TEvaluation& e) {
  if (e.StagesDone < kLineStages)
    throw TStudyError(e.Fault ? std::string(e.Fault->what()) : std::string("The design could not be evaluated."));
}

// The barrel and mean stages only, by the model's own steps: the strain stage
// (the WATS sum) plays no part in the lines. A design that is no screw is
// refused before it is evaluated.
TEvaluation EvaluateLines(const TInputValues& inputs) {
  RequireScrew(inputs);
  TEvaluation e;
  e.Data = RecordOf(inputs);
  ResetFloatingPointEnvironment();
  try {
    for (; e.StagesDone < kLineStages; ++e.StagesDone) EvaluateStage(e.Data, static_cast<TStage>(e.StagesDone));
  } catch (const TFloatFault& fault) {
    e.Fault = fault;
  }
  ThrowUnlessLines(e);
  return e;
}

TOperatingPoint Meet(const TScrewLine& line, double conductance, double viscosity, double density, const char* basis) {
  const std::string where = std::string("No operating point on the ") + basis + " basis: ";
  if (!(line.Drag >= 0))
    throw TStudyError(where + "the screw's open-discharge flow is negative (" + MessageNumber(line.Drag) + " cm3/s).");
  const double dieSlope = conductance / viscosity;
  const double denominator = line.Slope + dieSlope;
  if (!(denominator > 0) || !std::isfinite(denominator))
    throw TStudyError(where + "the screw line and the die line do not meet.");
  TOperatingPoint point;
  point.Pressure = line.Drag / denominator;
  point.Flow = conductance * point.Pressure / viscosity;
  point.Output = OutputRate(point.Flow, density);
  if (!std::isfinite(point.Pressure) || !std::isfinite(point.Flow) || !std::isfinite(point.Output))
    throw TStudyError(where + "the figures are out of range.");
  return point;
}

}  // namespace

TScrewLines ScrewLines(const TInputValues& design) { return ScrewLines(EvaluateLines(design)); }

TScrewLines ScrewLines(const TEvaluation& evaluation) {
  RequireScrew(InputValuesOf(evaluation.Data));
  ThrowUnlessLines(evaluation);
  const TCalcData* d = &evaluation.Data;
  TScrewLines lines;
  // A is the corrected drag flow as the report forms it (Qdr = Qd Fde Fdc)
  // and B the corrected pressure flow per unit pressure, so that
  // A - B dP is the report's flow at the entered dP.
  lines.Barrel.Drag = d->Qdr;
  lines.Mean.Drag = d->Qdav;
  lines.Viscosity = d->ViscosityKgf;
  double pressure = d->PressureDifference;
  TEvaluation reference;
  if (!std::isnormal(pressure) || !std::isnormal(d->Qpr) || !std::isnormal(d->Qpav)) {
    TInputValues inputs = InputValuesOf(*d);
    inputs[TInput::PressureDifference] = kReferencePressure;
    reference = EvaluateLines(inputs);
    d = &reference.Data;
    pressure = kReferencePressure;
  }
  lines.Barrel.Slope = d->Qpr / pressure;
  lines.Mean.Slope = d->Qpav / pressure;
  return lines;
}

TOperatingPoints OperatingPoint(const TStudyDesign& design) {
  RequireScrew(design.Inputs);
  if (design.Dies.empty()) throw TStudyError("No operating point: the design has no die.");
  if (!design.Melt.IsReportModel()) return MeltOperatingPoint(design);
  return OperatingPoint(design, EvaluateLines(design.Inputs));
}

TOperatingPoints OperatingPoint(const TStudyDesign& design, const TEvaluation& evaluation) {
  RequireScrew(design.Inputs);
  if (design.Dies.empty()) throw TStudyError("No operating point: the design has no die.");
  if (!design.Melt.IsReportModel()) return MeltOperatingPoint(design);
  TOperatingPoints points;
  points.Conductance = SeriesConductance(design.Dies);
  const TScrewLines lines = ScrewLines(evaluation);
  if (!(lines.Viscosity > 0))
    throw TStudyError("No operating point: the melt's viscosity must be positive (" +
                      MessageNumber(evaluation.Data.Viscosity) + " poise).");
  const double density = evaluation.Data.Density;
  points.Barrel = Meet(lines.Barrel, points.Conductance, lines.Viscosity, density, "barrel");
  points.Mean = Meet(lines.Mean, points.Conductance, lines.Viscosity, density, "mean-diameter");
  return points;
}

}  // namespace morvane::study
