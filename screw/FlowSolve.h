#pragma once
// The mass flow that meets a flow condition (screw/March.h): given outright,
// or found by marching the screw at tries bracketed from the drag flow until
// the discharge pressure, or the dies' pressure drop, is met.

#include <functional>

#include "screw/MarchCore.h"

namespace morvane::screw::march {

// One march at a mass flow (g/s), with the profile's rows or without.
using TRunMarch = std::function<TScrewProfile(double massFlow, bool withRows)>;

// The mass flow (g/s) of `condition`, each try a march by `run` (rows
// without). Throws TScrewError: a condition out of range (Input), no flow
// meeting it (NoSolution), a dies' drop that is not a finite number
// (NotFinite); what `run` or the dies throw passes through.
double MassFlowFor(const TMarch& march, const TScrewDesign& design, const TMarchOptions& options,
                   const TFlowCondition& condition, const TRunMarch& run);

// One starve-fed march at a mass flow (g/s), partly filled up to `filledFrom` (cm).
using TRunStarved = std::function<TScrewProfile(double massFlow, double filledFrom, bool withRows)>;

struct TStarveFed {
  double MassFlow = 0;  // g/s
  TFillProfile Fill;
};

// The fill of a starve-fed screw (TGivenFeedRate): x_f by TOMS 748 over
// the screw, each try a march by `run`, once the rate is known to be at
// most the flood-fed one (x_f = 0 builds at least the dies' drop; else the
// flood-fed rate through the dies, MassFlowFor, capped at the inlet's drag
// flow, is found for the refusal). Throws
// TScrewError: a rate out of range or no dies (Input), a rate above the
// flood-fed one (CannotDeliver), a fill factor above 1 before x_f
// (NoSolution); what `run` or the dies throw passes through.
// Whether the dies, flood fed, would take more than `cap` (g/s): the
// screw at just below it builds at least their drop.
bool DiesTakeMore(const TScrewDesign& design, const TMarchOptions& options, const TDiesPressureDrop& drop, double cap,
                  const TRunMarch& flooded);

// The most the full channel takes in at the hopper (g/s): TMarch::FloodLimit
// at its own rate (the feed section's capacity falls as its delay zone
// lengthens with the rate).
double FloodCap(const TMarch& march);

TStarveFed StarveFeed(const TMarch& march, const TScrewDesign& design, const TMarchOptions& options,
                      const TGivenFeedRate& feed, const TRunStarved& run);

}  // namespace morvane::screw::march
