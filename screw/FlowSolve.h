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

}  // namespace morvane::screw::march
