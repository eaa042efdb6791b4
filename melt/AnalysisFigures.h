#pragma once
// The figures of a real-melt analysis as the front ends show them: the
// command line's analyze table and the window's Analysis tab iterate over
// this one table, in its order, so both show the same figures, each with its
// quantity and decimals.
//
//   for (const TAnalysisFigureInfo& f : kAnalysisFigures)
//     if (const std::optional<double> v = f.Get(analysis)) Show(f.Label, FromLegacy(f.Quantity, units, *v),
//     f.Decimals);

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "melt/Analysis.h"
#include "melt/Units.h"

namespace morvane::melt {

enum class TAnalysisFigure {
  Drag,
  Net,
  Leakage,
  Output,
  Shaft,
  Dissipation,
  PressureWork,
  Clearance,
  TemperatureRise,
  SpecificEnergy,
};
inline constexpr std::size_t kAnalysisFigureCount = 10;

// The groups the figures are shown in.
enum class TAnalysisGroup { Flows, Power };

struct TAnalysisFigureInfo {
  TAnalysisFigure Id;
  TAnalysisGroup Group;
  std::string_view Key;         // "AnalysisDrag": a window's name for its value
  std::string_view Label;       // "Drag flow, with shape factors": a window's caption
  std::string_view TableLabel;  // "drag flow, with shape factors": a row of the command line's table
  // Where the command line's --json keeps it: doc[JsonGroup][JsonKey].
  std::string_view JsonGroup;  // "flow", "power"
  std::string_view JsonKey;    // "drag"
  // The sweep's column of the melt's figures ("LeakageFlow"); empty: the sweep has none.
  std::string_view Column;
  TQuantity Quantity;
  int Decimals;
  // The figure in the report's units; none when the analysis has none (the
  // temperature rise and specific energy without forward flow).
  std::optional<double> (*Of)(const TMeltFlows& flows, const TPowerFigures& power);

  std::optional<double> Get(const TMeltAnalysis& analysis) const { return Of(analysis.Flow, analysis.Power); }
};

// In the order of TAnalysisFigure, the flows first.
extern const std::array<TAnalysisFigureInfo, kAnalysisFigureCount> kAnalysisFigures;

const TAnalysisFigureInfo& AnalysisFigureInfo(TAnalysisFigure figure);

}  // namespace morvane::melt
