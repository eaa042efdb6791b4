/*
 * Ties each figure of an analysis to its captions, keys, quantity, decimals and a small function
 * that picks its value out of the flows or the power figures. A caller either walks the table in
 * order or fetches one row by its enumerator, then calls Get, which hands both halves of the
 * analysis to the row's function. The table is constant, so the rows share no changing state.
 */
#include "melt/AnalysisFigures.h"

namespace morvane::melt {

// Row order must match TAnalysisFigure, because lookup goes by position and never compares Id. A
// new figure needs its enumerator, its row and kAnalysisFigureCount changed together: a row too
// few still compiles and leaves a last entry whose Of is null. The explicit return type wraps a
// plain number in the optional that Of's pointer type demands; the last two rows deduce theirs, so
// those fields must be std::optional<double> themselves, and an empty one passes through as no
// value.
const std::array<TAnalysisFigureInfo, kAnalysisFigureCount> kAnalysisFigures = {{
    {TAnalysisFigure::Drag, TAnalysisGroup::Flows, "AnalysisDrag", "Drag flow, with shape factors",
     "drag flow, with shape factors", "flow", "drag", "", TQuantity::VolumetricFlow, 3,
     [](const TMeltFlows& flow, const TPowerFigures& /*power*/) -> std::optional<double> { return flow.Drag; }},
    {TAnalysisFigure::Net, TAnalysisGroup::Flows, "AnalysisNet", "Net channel flow", "net channel flow", "flow", "net",
     "", TQuantity::VolumetricFlow, 3,
     [](const TMeltFlows& flow, const TPowerFigures& /*power*/) -> std::optional<double> { return flow.Net; }},
    {TAnalysisFigure::Leakage, TAnalysisGroup::Flows, "AnalysisLeakage", "Leakage over the flights",
     "leakage over the flights", "flow", "leakage", "LeakageFlow", TQuantity::VolumetricFlow, 3,
     [](const TMeltFlows& flow, const TPowerFigures& /*power*/) -> std::optional<double> { return flow.Leakage; }},
    {TAnalysisFigure::Output, TAnalysisGroup::Flows, "AnalysisOutput", "Output (net less leakage)", "output", "flow",
     "output", "MeltOutput", TQuantity::MassFlow, 2,
     [](const TMeltFlows& flow, const TPowerFigures& /*power*/) -> std::optional<double> { return flow.Output; }},
    {TAnalysisFigure::Shaft, TAnalysisGroup::Power, "AnalysisShaft", "Shaft power", "shaft power", "power", "shaft",
     "ShaftPower", TQuantity::Power, 3,
     [](const TMeltFlows& /*flow*/, const TPowerFigures& power) -> std::optional<double> { return power.Shaft; }},
    {TAnalysisFigure::Dissipation, TAnalysisGroup::Power, "AnalysisDissipation", "Viscous dissipation",
     "viscous dissipation", "power", "dissipation", "", TQuantity::Power, 3,
     [](const TMeltFlows& /*flow*/, const TPowerFigures& power) -> std::optional<double> { return power.Dissipation; }},
    {TAnalysisFigure::PressureWork, TAnalysisGroup::Power, "AnalysisPressureWork", "Pressure work", "pressure work",
     "power", "pressure_work", "", TQuantity::Power, 3,
     [](const TMeltFlows& /*flow*/, const TPowerFigures& power) -> std::optional<double> {
       return power.PressureWork;
     }},
    {TAnalysisFigure::Clearance, TAnalysisGroup::Power, "AnalysisClearance", "Clearance power", "clearance power",
     "power", "clearance", "ClearancePower", TQuantity::Power, 3,
     [](const TMeltFlows& /*flow*/, const TPowerFigures& power) -> std::optional<double> { return power.Clearance; }},
    {TAnalysisFigure::TemperatureRise, TAnalysisGroup::Power, "AnalysisTemperatureRise", "Adiabatic temperature rise",
     "adiabatic temperature rise", "power", "temperature_rise", "TemperatureRise", TQuantity::TemperatureDifference, 2,
     [](const TMeltFlows& /*flow*/, const TPowerFigures& power) { return power.TemperatureRise; }},
    {TAnalysisFigure::SpecificEnergy, TAnalysisGroup::Power, "AnalysisSpecificEnergy", "Specific energy",
     "specific energy", "power", "specific_energy", "SpecificEnergy", TQuantity::SpecificEnergy, 4,
     [](const TMeltFlows& /*flow*/, const TPowerFigures& power) { return power.SpecificEnergy; }},
}};

const TAnalysisFigureInfo& AnalysisFigureInfo(TAnalysisFigure figure) {
  // Clearance, for example, has the value 7 and so picks the eighth row. The argument must be a
  // declared enumerator, since operator[] does not check the index.
  return kAnalysisFigures[static_cast<std::size_t>(figure)];
}

}  // namespace morvane::melt
