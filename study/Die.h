#pragma once
// Dies after the screw: their conductance K (cm3) in the die line
// Q = K * dP / mu, and the text form the command line and design files use.
//
//   capillary:radius=0.2,length=2               K = pi R^4 / (8 L)
//   slit:width=5,height=0.1,length=3[,finite-width]
//   annulus:outer=1,inner=0.9,length=4
//   conductance:K=0.001
//
// Lengths in cm. Invalid dimensions (not finite, not positive, inner >= outer)
// and conductances beyond the doubles throw TDieError: a message naming the
// die and the dimension in cm, and the refusal's numbers, which each front end
// writes in the user's units (DieRefusalText).

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "melt/Units.h"
#include "study/StudyError.h"

namespace morvane::study {

enum class TDieKind { Capillary, Slit, Annulus, Conductance };

// Every kind, in the order the help and the messages name them.
inline constexpr std::array<TDieKind, 4> kDieKinds = {TDieKind::Capillary, TDieKind::Slit, TDieKind::Annulus,
                                                      TDieKind::Conductance};

enum class TDieDimension { Radius, Length, Width, Height, Outer, Inner, K };

struct TDie {
  TDieKind Kind = TDieKind::Capillary;
  double Radius = 0;         // capillary
  double Length = 0;         // capillary, slit, annulus
  double Width = 0;          // slit
  double Height = 0;         // slit (the gap)
  double Outer = 0;          // annulus, outer radius
  double Inner = 0;          // annulus, inner radius
  double K = 0;              // conductance, cm3
  bool FiniteWidth = false;  // slit: multiply by Fp(H/W)
};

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
  TDieDimension Dimension = TDieDimension::K;  // NotPositive
  double Value = 0;                            // cm or cm3
  double Bound = 0;                            // InnerNotBelowOuter: the outer radius
};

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

// "capillary:radius=0.2,length=2" -> TDie; throws TStudyError (what and
// where), TDieError for a dimension that is not positive.
TDie ParseDieText(std::string_view dieText);
// The die text ParseDieText reads back, numbers in shortest round-trip form.
std::string DieText(const TDie& die);
// "capillary", "slit", "annulus", "conductance".
std::string_view DieKindName(TDieKind kind);
// "radius", "length", "width", "height", "outer", "inner", "K".
std::string_view DimensionName(TDieDimension dimension);
std::optional<TDieDimension> DimensionByName(std::string_view name);
// The dimensions a kind of die has, in the order of its text.
std::vector<TDieDimension> DimensionsOf(TDieKind kind);
double& DimensionRef(TDie& die, TDieDimension dimension);
double DimensionValue(const TDie& die, TDieDimension dimension);

// Conductance of one die in cm3; `index` (from 1) names it in messages. The
// powers of the dimensions are formed without overflow or underflow, so any
// K a double holds comes out with all its digits; a K beyond the doubles (0
// or inf: capillary:radius=1e100,length=1) throws TDieError, never used.
double Conductance(const TDie& die, std::size_t index = 1);
// Dies in series (one melt stream, pressure drops add): 1/K = sum 1/Ki
// (as Kmin / sum(Kmin/Ki) where a 1/Ki is not a normal double).
double SeriesConductance(const std::vector<TDie>& dies);
// Dies in parallel (the stream divides, one pressure drop): K = sum Ki.
double ParallelConductance(const std::vector<TDie>& dies);

}  // namespace morvane::study
