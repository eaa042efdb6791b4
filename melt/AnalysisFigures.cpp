/*
 * Holds one constant row per figure, pairing its captions, quantity and decimals with a
 * captureless function that reads the figure out of a finished TMeltAnalysis. Nothing is
 * calculated or converted here: a reader walks the rows or picks one by its enumerator, calls Get,
 * and must be ready for an empty optional. The lookup goes by position, so row order and
 * enumerator values have to agree.
 */
#include "melt/AnalysisFigures.h"

namespace morvane::melt {

// A lambda that reads a plain double names std::optional<double> as its return type, since it
// would otherwise deduce double and not convert to the Get pointer; the last two return fields
// that are already optional. Too few rows would still compile, leaving the trailing ones with a
// null Get.
const std::array<TAnalysisFigureInfo, kAnalysisFigureCount> kAnalysisFigures = {{
    {TAnalysisFigure::Drag, TAnalysisGroup::Flows, "AnalysisDrag", "Drag flow, with shape factors",
     "drag flow, with shape factors", TQuantity::VolumetricFlow, 3,
     [](const TMeltAnalysis& a) -> std::optional<double> { return a.Flow.Drag; }},
    {TAnalysisFigure::Net, TAnalysisGroup::Flows, "AnalysisNet", "Net channel flow", "net channel flow",
     TQuantity::VolumetricFlow, 3, [](const TMeltAnalysis& a) -> std::optional<double> { return a.Flow.Net; }},
    {TAnalysisFigure::Leakage, TAnalysisGroup::Flows, "AnalysisLeakage", "Leakage over the flights",
     "leakage over the flights", TQuantity::VolumetricFlow, 3,
     [](const TMeltAnalysis& a) -> std::optional<double> { return a.Flow.Leakage; }},
    {TAnalysisFigure::Output, TAnalysisGroup::Flows, "AnalysisOutput", "Output (net less leakage)", "output",
     TQuantity::MassFlow, 2, [](const TMeltAnalysis& a) -> std::optional<double> { return a.Flow.Output; }},
    {TAnalysisFigure::Shaft, TAnalysisGroup::Power, "AnalysisShaft", "Shaft power", "shaft power", TQuantity::Power, 3,
     [](const TMeltAnalysis& a) -> std::optional<double> { return a.Power.Shaft; }},
    {TAnalysisFigure::Dissipation, TAnalysisGroup::Power, "AnalysisDissipation", "Viscous dissipation",
     "viscous dissipation", TQuantity::Power, 3,
     [](const TMeltAnalysis& a) -> std::optional<double> { return a.Power.Dissipation; }},
    {TAnalysisFigure::PressureWork, TAnalysisGroup::Power, "AnalysisPressureWork", "Pressure work", "pressure work",
     TQuantity::Power, 3, [](const TMeltAnalysis& a) -> std::optional<double> { return a.Power.PressureWork; }},
    {TAnalysisFigure::Clearance, TAnalysisGroup::Power, "AnalysisClearance", "Clearance power", "clearance power",
     TQuantity::Power, 3, [](const TMeltAnalysis& a) -> std::optional<double> { return a.Power.Clearance; }},
    {TAnalysisFigure::TemperatureRise, TAnalysisGroup::Power, "AnalysisTemperatureRise", "Adiabatic temperature rise",
     "adiabatic temperature rise", TQuantity::TemperatureDifference, 2,
     [](const TMeltAnalysis& a) { return a.Power.TemperatureRise; }},
    {TAnalysisFigure::SpecificEnergy, TAnalysisGroup::Power, "AnalysisSpecificEnergy", "Specific energy",
     "specific energy", TQuantity::SpecificEnergy, 4, [](const TMeltAnalysis& a) { return a.Power.SpecificEnergy; }},
}};

const TAnalysisFigureInfo& AnalysisFigureInfo(TAnalysisFigure figure) {
  // The index is not checked, so figure must be one of the enumerators: Shaft, value 4, picks the
  // fifth row.
  return kAnalysisFigures[static_cast<std::size_t>(figure)];
}

}  // namespace morvane::melt
