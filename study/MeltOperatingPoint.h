#pragma once
// The operating point of a design whose melt goes beyond the report's model:
// a Newtonian melt at its temperature, a power-law, Carreau-Yasuda or
// Cross-WLF melt, leakage over the flight clearance. The screw's flow at a
// pressure difference is the melt analysis's (barrel basis with the shape
// factors, or the mean diameter without), less the leakage; the dies see the
// same melt (a power-law melt through power-law dies, another law through
// melt::DiePressure of its law at the melt's temperature). The screw's flow falls and the dies' pressure
// rises with the flow, so the flow where they meet is bracketed between 0
// and the open-discharge flow and found by TOMS 748.

#include <memory>
#include <vector>

#include "melt/Analysis.h"
#include "melt/PowerLawDies.h"
#include "study/OperatingPoint.h"

namespace morvane::study {

// The die, for a melt that needs its duct (of `model`, which the message
// names); throws TStudyError naming die `index` (counted from 1) when it has
// none (melt::HasDuct: a die given by its conductance or a slit with the
// finite-width correction have a Newtonian form only).
const TDie& RequireDuct(const TDie& die, std::size_t index, melt::TMeltModel model = melt::TMeltModel::PowerLaw);

// The dies in series as the melt of `screw` sees them: a Newtonian melt at
// the screw's channel viscosity, a power-law melt through power-law dies, a
// melt of another law (screw.Law()) through its dies' DiePressure at the
// melt's temperature. Throws TStudyError for a die with bad dimensions or
// with no form for the melt (a given conductance or a finite-width slit with
// a melt that is not Newtonian).
class TMeltDieTrain {
 public:
  TMeltDieTrain(const TStudyDesign& design, const melt::TMeltScrew& screw);

  double Conductance() const { return Conductance_; }  // K in series, cm3
  // The pressure drop over all the dies (kgf/cm2) that drives `flow` (cm3/s).
  double Pressure(double flow) const;

 private:
  double Conductance_ = 0;
  double Viscosity_ = 0;
  double Consistency_ = 0;
  double FlowIndex_ = 1;
  std::shared_ptr<const melt::TViscosityLaw> Law_;
  double Temperature_ = 0;
  std::vector<TDie> Dies_;
};

// Throws TNoScrewError for a design that is no screw, TStudyError when there
// is none: no die, a negative open-discharge flow, a die with no form for the
// melt (a given conductance or a finite-width slit with a power-law melt),
// bad melt options, a fault.
TOperatingPoints MeltOperatingPoint(const TStudyDesign& design);

}  // namespace morvane::study
