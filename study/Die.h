#pragma once
// The dies as the studies take them: the one die type and its rows
// (melt/Die.h), with the checks that refuse a die as a study's input
// (TDieError), its text read as a study's input, and the dies in series and
// in parallel.
//
// Invalid dimensions (not finite, not positive, inner >= outer) and
// conductances beyond the doubles throw TDieError: the die, the dimension
// and the figures as the fault's fields, which each front end writes in the
// user's units (study/FaultText.h).

#include <string>
#include <string_view>
#include <vector>

#include "melt/Die.h"
#include "melt/Units.h"
#include "model/Fault.h"
#include "study/StudyError.h"

namespace morvane::study {

using melt::DieKindName;
using melt::DieText;
using melt::DimensionByName;
using melt::DimensionName;
using melt::DimensionRef;
using melt::DimensionsOf;
using melt::DimensionValue;
using melt::TDie;
using melt::TDieDimension;
using melt::TDieKind;
using melt::TDieRefusal;

// A fault of kind Die, its refusal held in the fault's fields: the rule,
// the die named (Subject: "Die 2 (slit)"), the dimension (Field: its name in
// the die text, "radius", "inner", "K") with its quantity from
// kDieDimensions, the figure refused (Value) and for an annulus's radii the
// outer one (Bound), in cm (cm3). Every front end writes it from the fields
// (study/FaultText.h), as a cause of another fault too; what() is its
// sentence in the report's units.
class TDieError : public TStudyError {
 public:
  explicit TDieError(const TDieRefusal& refusal);
};

// "capillary:radius=0.2,length=2" -> TDie (melt::ReadDieText), its
// dimensions read in `units` and returned in the report's; throws
// TStudyError (what and where), TDieError for a dimension that is not
// positive, its figures in the report's units as every fault's are.
TDie ParseDieText(std::string_view dieText, melt::TUnitSystem units = melt::TUnitSystem::Legacy);

// Conductance of one die in cm3; `index` (from 1) names it in messages. A
// die whose dimensions do not pass, or whose K is beyond the doubles (0 or
// inf: capillary:radius=1e100,length=1), throws TDieError, never used.
double Conductance(const TDie& die, std::size_t index = 1);
// Dies in series (one melt stream, pressure drops add): 1/K = sum 1/Ki
// (as Kmin / sum(Kmin/Ki) where a 1/Ki is not a normal double).
double SeriesConductance(const std::vector<TDie>& dies);
// Dies in parallel (the stream divides, one pressure drop): K = sum Ki.
double ParallelConductance(const std::vector<TDie>& dies);

}  // namespace morvane::study
