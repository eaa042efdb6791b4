#pragma once
// Dies after the screw: one die type, and one row per kind of die holding
// everything about that kind: its name, its dimensions (each with its
// quantity), its text form, its Newtonian conductance K (cm3) in the die line
// Q = K dP / mu, and the duct through which the flow of any melt law is
// taken.
//
//   capillary:radius=0.2,length=2                     K = pi R^4 / (8 L)
//   slit:width=5,height=0.1,length=3[,finite-width]   K = W H^3 / (12 L) [Fp(H/W)]
//   annulus:outer=1,inner=0.9,length=4                K = pi/(8 L) [Ro^4 - Ri^4 - (Ro^2 - Ri^2)^2 / ln(Ro/Ri)]
//   conductance:K=0.001
//
// Lengths in cm, K in cm3. A kind of die is one row of kDieKinds: the text
// reader and writer, the checks, the conductances, the command line's help
// and the window's editor all go through the rows.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "melt/Units.h"

namespace morvane::melt {

enum class TDieKind { Capillary, Slit, Annulus, Conductance };

enum class TDieDimension { Radius, Length, Width, Height, Outer, Inner, K };

struct TDie {
  TDieKind Kind = TDieKind::Capillary;
  double Radius = 0;         // capillary
  double Width = 0;          // slit
  double Height = 0;         // slit (the gap)
  double Outer = 0;          // annulus, outer radius
  double Inner = 0;          // annulus, inner radius
  double Length = 0;         // capillary, slit, annulus
  double K = 0;              // conductance, cm3
  bool FiniteWidth = false;  // slit: multiply by Fp(H/W)
};

struct TDieDimensionInfo {
  TDieDimension Dimension;
  std::string_view Name;       // in the die text: "radius"
  std::string_view Described;  // in messages: "the inner radius"
  std::string_view Caption;    // beside its field in the window: "Inner radius"
  TQuantity Quantity;          // Length, or Volume for the conductance K
  double TDie::*Member;
};

// Every dimension, in TDieDimension's order.
extern const std::array<TDieDimensionInfo, 7> kDieDimensions;
const TDieDimensionInfo& DieDimensionInfo(TDieDimension dimension);

// The duct through which a die's melt flows, as the flow formulas of every
// melt law take it: a round tube, or a flat slit (an annulus unrolled to
// W = pi (Ro + Ri), H = Ro - Ri, which is exact only as the gap closes).
struct TDieDuct {
  bool Round = false;
  double Radius = 0;  // round
  double Width = 0;   // flat
  double Gap = 0;     // flat
  double Length = 0;
};

struct TDieKindInfo {
  TDieKind Kind;
  std::string_view Name;                      // "capillary"
  std::string_view Form;                      // for messages: "capillary:radius=R,length=L"
  std::span<const TDieDimension> Dimensions;  // in the order of its text
  // A Newtonian correction its text may add ("finite-width"), or empty; it
  // sets TDie::FiniteWidth, and a die with it has no duct.
  std::string_view Option = {};
  std::string_view OptionDescribed = {};     // in messages: "the finite-width correction"
  std::string_view OptionCaption = {};       // its check box in the window
  std::optional<TDieDimension> Lesser = {};  // must be less than Greater (an annulus's radii)
  std::optional<TDieDimension> Greater = {};
  TDie Typical;  // sensible dimensions for a new die of the kind
  // K (cm3) of dimensions that pass the checks; 0 or inf where K is beyond the doubles.
  double (*Conductance)(const TDie& die);
  // The duct for a melt of any law; null for a kind that has none (a die given by its K).
  TDieDuct (*Duct)(const TDie& die);
};

// Every kind, in the order the help, the messages and the window name them.
extern const std::array<TDieKindInfo, 4> kDieKinds;
const TDieKindInfo& DieKindInfo(TDieKind kind);

// "capillary", "slit", "annulus", "conductance".
std::string_view DieKindName(TDieKind kind);
// "radius", "length", "width", "height", "outer", "inner", "K".
std::string_view DimensionName(TDieDimension dimension);
std::optional<TDieDimension> DimensionByName(std::string_view name);
// The dimensions a kind of die has, in the order of its text.
std::vector<TDieDimension> DimensionsOf(TDieKind kind);
double& DimensionRef(TDie& die, TDieDimension dimension);
double DimensionValue(const TDie& die, TDieDimension dimension);

// What a check of the dies refused, as numbers in cm (cm3):
//   NotPositive        "<Who>: the radius must be a positive number, not <Value>."
//   InnerNotBelowOuter "<Who>: the inner radius (<Value>) must be less than the outer radius (<Bound>)."
//   OutOfRange         "<Who>: its conductance is out of range (K = <Value> cm3); check its dimensions."
//   SeriesOutOfRange   "The dies in series have a conductance out of range (K = <Value> cm3); check their dimensions."
//   ParallelOutOfRange "The dies in parallel ..."
// Who names the die: `Die "capillary:radius=-2,length=2"` or `Die 2 (slit)`.
struct TDieRefusal {
  enum class TRule { NotPositive, InnerNotBelowOuter, OutOfRange, SeriesOutOfRange, ParallelOutOfRange };
  TRule Rule = TRule::NotPositive;
  std::string Who;
  TDieDimension Dimension = TDieDimension::K;  // NotPositive, InnerNotBelowOuter
  double Value = 0;                            // cm or cm3
  double Bound = 0;                            // InnerNotBelowOuter: the greater dimension
};

// Every dimension of the die's kind positive and finite, and its lesser
// dimension below its greater one; the first rule broken, or none.
std::optional<TDieRefusal> DimensionRefusal(const TDie& die, std::string_view who);

// The die's Newtonian conductance K (cm3) by its kind's row, for dimensions
// that pass DimensionRefusal. The powers of the dimensions are formed
// without overflow or underflow, so any K a double holds comes out with all
// its digits; a K beyond the doubles comes out as 0 or inf.
double NewtonianConductance(const TDie& die);

// The die with its dimensions converted from the report's units (cm, cm3)
// to `system`, and back.
TDie DieFromLegacy(TDie die, TUnitSystem system);
TDie DieToLegacy(TDie die, TUnitSystem system);

// Whether a melt of any law flows through the die: its kind has a duct and
// it asks for no correction that only the Newtonian conductance knows (a
// slit's finite width).
bool HasDuct(const TDie& die);
// The die's duct; throws TMeltError for a dimension that is not finite and
// above 0 (an annulus may have Ri = 0), or for a die that has no duct.
TDieDuct DuctOf(const TDie& die);

// A die text read: the die, or what is wrong with the text (Fault, the whole
// message), or the refusal of a dimension it gives.
struct TDieReading {
  TDie Die;
  std::string Fault;
  std::optional<TDieRefusal> Refusal;
  explicit operator bool() const { return Fault.empty() && !Refusal; }
};
// "capillary:radius=0.2,length=2" -> the die.
TDieReading ReadDieText(std::string_view dieText);
// The die text ReadDieText reads back, numbers in shortest round-trip form.
std::string DieText(const TDie& die);

}  // namespace morvane::melt
