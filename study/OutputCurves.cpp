/*
 * Samples the screw's output over a range of flow index or melt temperature by changing one melt
 * property in a private copy of the design and solving again at each value. Each sample first
 * gives the output at the entered pressure difference and then, with dies, the operating point. A
 * sample that throws is dropped from its curve, and the first message kept becomes the note.
 */
#include "study/OutputCurves.h"

#include <algorithm>
#include <exception>
#include <string>

#include "melt/Analysis.h"
#include "melt/MeltModels.h"
#include "model/OutputRate.h"
#include "study/MeltOperatingPoint.h"

namespace morvane::study {
namespace {

constexpr double kLowestFlowIndex = 0.2;
constexpr double kHighestFlowIndex = 1.0;
constexpr double kTemperatureSpan = 50;  // K either side of the reference

}  // namespace

TOutputCurves OutputCurves(const TStudyDesign& design, TOutputAgainst against, int count) {
  // Two points at least, or the step's division by count - 1 would be by zero.
  count = std::max(count, 2);
  TOutputCurves curves;
  curves.Against = against;
  TStudyDesign varied = design;
  // A reference into the copy: each value set through it reaches both solvers below, and the
  // caller's design stays unchanged.
  melt::TMelt& melt = varied.Melt.Melt;
  double from = 0;
  double to = 0;
  if (against == TOutputAgainst::FlowIndex) {
    if (melt::MeltModelInfo(melt.Model).Flow == melt::TFlowForm::Newtonian) {
      // The power-law melt whose consistency is the Newtonian viscosity.
      melt.Model = melt::TMeltModel::PowerLaw;
      melt.Consistency = design.Inputs[TInput::Viscosity];
    }
    from = kLowestFlowIndex;
    to = kHighestFlowIndex;
  } else {
    from = melt.ReferenceTemperature - kTemperatureSpan;
    to = melt.ReferenceTemperature + kTemperatureSpan;
  }
  const double density = design.Inputs[TInput::Density];
  const double pressure = design.Inputs[TInput::PressureDifference];
  std::string firstError;
  std::string firstPointError;
  for (int i = 0; i < count; ++i) {
    // With 41 points over 0.2 to 1.0 the step is 0.02, so i = 1 gives 0.22; the last point takes
    // the bound itself, free of rounding.
    const double x = i + 1 == count ? to : from + (to - from) * i / (count - 1);
    if (against == TOutputAgainst::FlowIndex) {
      melt.FlowIndex = x;
    } else {
      melt.Temperature = x;
    }
    try {
      const melt::TMeltScrew screw(varied.Inputs, varied.Melt);
      curves.AtPressure.push_back({x, OutputRate(screw.Flow(pressure), density)});
    } catch (const std::exception& error) {
      if (firstError.empty()) firstError = error.what();
      // A melt that fails here gets no operating point either, so the two curves can differ in
      // length and must be matched by X, not by index.
      continue;
    }
    if (design.Dies.empty()) continue;
    try {
      curves.OperatingPoint.push_back({x, MeltOperatingPoint(varied).Barrel.Output});
    } catch (const std::exception& error) {
      if (firstPointError.empty()) firstPointError = error.what();
    }
  }
  // A failure at the entered pressure outranks one at the dies, even when other points succeeded.
  if (!firstError.empty()) {
    curves.Note = firstError;
  } else if (!firstPointError.empty()) {
    curves.Note = firstPointError;
  } else if (against == TOutputAgainst::MeltTemperature && melt.TemperatureSensitivity == 0) {
    curves.Note = "The temperature sensitivity b is 0: the output does not change with the melt temperature.";
  }
  return curves;
}

}  // namespace morvane::study
