#pragma once
// The dies as the studies take them: the one die type and its rows
// (melt/Die.h), with the checks that refuse a die as a study's input
// (TDieError), its text read as a study's input, and the dies in series and
// in parallel.
//
// Invalid dimensions (not finite, not positive, inner >= outer) and
// conductances beyond the doubles throw TDieError: a message naming the die
// and the dimension in cm, and the refusal's numbers, which each front end
// writes in the user's units (DieRefusalText).

#include <string>
#include <string_view>
#include <vector>

#include "melt/Die.h"
#include "melt/Units.h"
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

// A fault of kind Die: its rule, the die named (Field), the dimension's
// quantity (a length, or the volume of a conductance) and its figures in cm
// (cm3); the refusal itself keeps the dimension the rule names.
class TDieError : public TStudyError {
 public:
  // what() is the refusal in cm (cm3).
  explicit TDieError(const TDieRefusal& refusal);
  const TDieRefusal& Refusal() const { return Refusal_; }

 private:
  TDieRefusal Refusal_;
};

// The refusal written in `system`: its figures converted from cm (cm3) with
// that system's unit where the text names one. `typedValue` and `typedBound`,
// when not empty, are the refused figures' texts as the user typed them, and
// are written instead. In the legacy system without typed texts this is
// what() itself.
std::string DieRefusalText(const TDieRefusal& refusal, melt::TUnitSystem system, std::string_view typedValue = {},
                           std::string_view typedBound = {});

// "capillary:radius=0.2,length=2" -> TDie (melt::ReadDieText); throws
// TStudyError (what and where), TDieError for a dimension that is not
// positive.
TDie ParseDieText(std::string_view dieText);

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
