/*
 * Turns die dimensions into Newtonian conductances in cm3 and combines them for dies in series or
 * in parallel, refusing figures that fail the checks. The combining functions take each die's K
 * through the single-die check first, so their arithmetic starts from positive, finite values. A
 * refusal becomes a fault whose fields are filled before its sentence is built from them.
 */
#include "study/Die.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <system_error>

#include "study/FaultText.h"
#include "study/NumberFormat.h"

namespace morvane::study {
namespace {

TFault::TRule DieRule(TDieRefusal::TRule rule) {
  switch (rule) {
    case TDieRefusal::TRule::NotPositive:
      return TFault::TRule::NotPositive;
    case TDieRefusal::TRule::InnerNotBelowOuter:
      return TFault::TRule::InnerNotBelowOuter;
    case TDieRefusal::TRule::OutOfRange:
      return TFault::TRule::OutOfRange;
    case TDieRefusal::TRule::SeriesOutOfRange:
      return TFault::TRule::SeriesOutOfRange;
    case TDieRefusal::TRule::ParallelOutOfRange:
      return TFault::TRule::ParallelOutOfRange;
  }
  return TFault::TRule::None;
}

}  // namespace

// The base starts with an empty message because FaultSentence reads the fields of this object;
// SetMessage must therefore stay last. The default style writes the figures in the report's units.
TDieError::TDieError(const TDieRefusal& refusal) : TStudyError({}, TKind::Die) {
  const melt::TDieDimensionInfo& dimension = melt::DieDimensionInfo(refusal.Dimension);
  SetRule(DieRule(refusal.Rule));
  SetSubject(refusal.Who);
  SetField(dimension.Name);
  SetQuantity(dimension.Quantity);
  // Kept as refused, an infinite or NaN figure too: the sentence names it.
  SetValue(refusal.Value);
  if (refusal.Rule == TDieRefusal::TRule::InnerNotBelowOuter) SetBound(refusal.Bound);
  SetMessage(FaultSentence(*this, {}));
}

TDie ParseDieText(std::string_view dieText, melt::TUnitSystem units) {
  const melt::TDieReading reading = melt::ReadDieText(dieText);
  if (!reading.Fault.empty()) throw TStudyError(reading.Fault);
  const TDie die = melt::DieToLegacy(reading.Die, units);
  // Checked after the conversion, so the figures a refusal carries are already in the report's
  // units.
  if (const std::optional<TDieRefusal> refusal = melt::DimensionRefusal(die, "Die " + Quoted(dieText)))
    throw TDieError(*refusal);
  return die;
}

double Conductance(const TDie& die, std::size_t index) {
  const std::string who = "Die " + std::to_string(index) + " (" + std::string(DieKindName(die.Kind)) + ")";
  if (const std::optional<TDieRefusal> refusal = melt::DimensionRefusal(die, who)) throw TDieError(*refusal);
  const double k = melt::NewtonianConductance(die);
  // Written as !(k > 0) so that NaN is refused along with 0 and negative values.
  if (!(k > 0) || !std::isfinite(k)) throw TDieError({TDieRefusal::TRule::OutOfRange, who, TDieDimension::K, k, 0});
  return k;
}

double SeriesConductance(const std::vector<TDie>& dies) {
  if (dies.empty()) throw TStudyError("No die is given.");
  std::vector<double> ks;
  for (std::size_t i = 0; i < dies.size(); ++i) ks.push_back(Conductance(dies[i], i + 1));
  double resistance = 0;
  bool plain = true;  // every 1/Ki a normal double, their sum finite
  for (const double ki : ks) {
    plain = plain && std::isnormal(1 / ki);
    resistance += 1 / ki;
  }
  double k = 1 / resistance;
  // Two dies of K = 1e-310 show the need: 1/K overflows to infinity and the plain formula would
  // give 0, while here the terms are 1 + 1 and K = 1e-310 / 2 = 5e-311.
  if (!plain || !std::isfinite(resistance)) {
    // A conductance beyond 2^1022 (or below 2^-1024) has no normal
    // reciprocal: K = Kmin / sum(Kmin / Ki), each term in (0, 1].
    const double least = *std::min_element(ks.begin(), ks.end());
    double terms = 0;
    for (const double ki : ks) terms += least / ki;
    k = least / terms;
  }
  if (!(k > 0) || !std::isfinite(k))
    throw TDieError({TDieRefusal::TRule::SeriesOutOfRange, "", TDieDimension::K, k, 0});
  return k;
}

double ParallelConductance(const std::vector<TDie>& dies) {
  if (dies.empty()) throw TStudyError("No die is given.");
  double k = 0;
  for (std::size_t i = 0; i < dies.size(); ++i) k += Conductance(dies[i], i + 1);
  // The terms are positive and finite, so only overflow can spoil the sum: 1e308 + 1e308 gives
  // infinity.
  if (!std::isfinite(k)) throw TDieError({TDieRefusal::TRule::ParallelOutOfRange, "", TDieDimension::K, k, 0});
  return k;
}

}  // namespace morvane::study
