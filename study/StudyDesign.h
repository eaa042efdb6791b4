#pragma once
// A design as the studies see it: the nine inputs and the dies in series
// after the screw, and the variables a study can change (any input, any die
// dimension).
//
//   TStudyDesign s{InitialInputValues(), {ParseDieText("capillary:radius=0.2,length=2")}};
//   const TVariable v = ParseVariable("die1.radius");   // die 1 (counted from 1), its radius
//   SetVariable(s, v, 0.25);

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "melt/Analysis.h"
#include "melt/MeltVariables.h"
#include "melt/Units.h"
#include "model/Inputs.h"
#include "model/ScrewBounds.h"
#include "study/Die.h"
#include "study/ScrewProfile.h"
#include "study/StudyError.h"

namespace morvane::study {

// A design whose inputs describe no screw (model/ScrewBounds.h). The run
// evaluates such numbers and warns; the studies refuse them: the operating
// point, the screw lines and the charts throw this, a sweep's row carries it
// as its outcome ("input-rejected"), a seek's scan takes it as a gap.
class TNoScrewError : public TStudyError {
 public:
  explicit TNoScrewError(std::vector<TNoScrewInput> inputs);
  const std::vector<TNoScrewInput>& Inputs() const { return Inputs_; }

 private:
  std::vector<TNoScrewInput> Inputs_;
};

// The studies' message for inputs that describe no screw: each input's
// sentence (NoScrewText, "." as the separator), separated by a space; empty
// for a screw.
//   "Channel Depth (cm) = -0.35 describes no screw: it must be above 0 and below half the barrel diameter (4.5)."
std::string NoScrewMessage(const std::vector<TNoScrewInput>& inputs);
std::string NoScrewMessage(const TInputValues& inputs);

// Throws TNoScrewError when `inputs` describe no screw: the one refusal every
// study makes before it evaluates a design.
void RequireScrew(const TInputValues& inputs);

struct TStudyDesign {
  TInputValues Inputs = InitialInputValues();
  std::vector<TDie> Dies;  // in series, in the melt's order; empty: no die
  // The melt and the flight clearance. The default (the report's Newtonian
  // melt, no temperature, no clearance) changes no figure.
  melt::TMeltOptions Melt{};
  // The screw's zones and the conditions along it (the profile); by
  // default the report's screw, adiabatic, from 0 kgf/cm2.
  TProfileSettings Profile{};
};

// The melt's options a study may vary, by name: "flow-index", "consistency",
// "melt-temperature", "reference-temperature", "temperature-sensitivity",
// "flight-clearance", "heat-capacity" (melt/MeltVariables.h).
using melt::MeltVariableByName;
using melt::MeltVariableName;
using melt::TMeltVariable;

// A value of one zone of the screw: "turns", "depth" (both ends of the
// zone), "start-depth", "end-depth", "barrel" (its barrel temperature).
enum class TZoneField { Turns, Depth, StartDepth, EndDepth, Barrel };
// A condition of the profile: "barrel-temperature" (over the zones that name
// none), "heat-transfer", "inlet-pressure"; and the feed section's plug:
// "friction-barrel", "friction-screw" (pure numbers), "throat-stress".
enum class TProfileVariable {
  BarrelTemperature,
  HeatTransfer,
  InletPressure,
  // The feed section's plug.
  FrictionBarrel,
  FrictionScrew,
  ThroatStress,
};

// What a study may vary: one of the nine inputs, one dimension of one die,
// one of the melt's options, one value of a zone, a condition of the
// profile, or a melting datum (kMeltingVariables: "melting-point", ...).
struct TVariable {
  enum class TKind { Input, DieDimension, Melt, Zone, Profile, Melting } Kind = TKind::Input;
  TInput Input = TInput::BarrelDiameter;
  std::size_t Die = 0;               // index into TStudyDesign::Dies (the name counts from 1)
  TDieDimension Dimension{};         // for DieDimension
  TMeltVariable MeltOption{};        // for Melt
  std::size_t Zone = 0;              // for Zone: counted from 0 at the hopper (the name counts from 1)
  TZoneField ZoneValue{};            // for Zone
  TProfileVariable ProfileOption{};  // for Profile
  TMeltingVariable MeltingOption{};  // for Melting
};

// "screw-speed" (an input's option name), "die2.length" (a die's dimension,
// dies counted from 1), "flow-index" (a melt option), "zone2.turns" (a
// zone's value, zones counted from 1 at the hopper) or "heat-transfer" (a
// condition of the profile). Throws TStudyError naming what is wrong.
TVariable ParseVariable(std::string_view name);
// The name ParseVariable reads back: "screw-speed", "die2.length".
std::string VariableName(const TVariable& variable);

// The inputs of `design` that describe no screw whatever value `varied`
// takes: those a study that varies it cannot mend. An input out of its range
// is left out when it is `varied` itself, or when it breaks a limit taken
// from `varied` (a depth beyond D/2, with D varied); a depth of -1 stays,
// whatever D.
std::vector<TNoScrewInput> NoScrewInputsBeyond(const TStudyDesign& design, const TVariable& varied);

// Reads or sets a variable's value; throws TStudyError when the design has no
// such die or zone, or for the flow index or consistency of a Newtonian melt.
// A melt temperature that is not set reads as the reference temperature (no
// shift). A design without zones has the report's screw as its one zone:
// setting a value of zone 1 gives the design that zone. A barrel temperature
// that is not set cannot be read, nor the depth of a tapered zone (its start
// and end depths can).
double GetVariable(const TStudyDesign& design, const TVariable& variable);
void SetVariable(TStudyDesign& design, const TVariable& variable, double value);

// The kind of quantity each of the nine inputs is, for entering and showing
// it in a unit system beyond the report (whose `run` keeps its own units): a
// length, a viscosity, a density, a pressure; none for L/D and the screw
// speed (rpm in every system).
std::optional<melt::TQuantity> InputQuantity(TInput input);

// The kind of quantity a variable is, for entering and showing it in a unit
// system: an input's (InputQuantity), a die's dimension a length (its
// conductance K a volume), a melt option its own kind, a zone's depth a
// length and its barrel a temperature, the profile's conditions a
// temperature, a heat transfer coefficient and a pressure; none for a pure
// number (the flow index, a zone's turns).
std::optional<melt::TQuantity> VariableQuantity(const TVariable& variable);
// A value of the variable entered in `system`, in the design's units, and back.
double VariableToLegacy(const TVariable& variable, melt::TUnitSystem system, double value);
double VariableFromLegacy(const TVariable& variable, melt::TUnitSystem system, double value);
// The variable's unit in `system` ("mm"); empty without one.
std::string_view VariableUnit(const TVariable& variable, melt::TUnitSystem system);

}  // namespace morvane::study
