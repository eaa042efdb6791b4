#include "study/Die.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <system_error>

#include "study/NumberFormat.h"

namespace morvane::study {
namespace {

// `value` to 15 significant digits, which drops the last bit a change of
// unit leaves behind.
double Rounded(double value) {
  std::array<char, 32> text{};
  const auto written = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::general, 15);
  double rounded = value;
  std::from_chars(text.data(), written.ptr, rounded);
  return rounded;
}

}  // namespace

std::string DieRefusalText(const TDieRefusal& refusal, melt::TUnitSystem system, std::string_view typedValue,
                           std::string_view typedBound) {
  // The conductance K and the rules that state it are volumes; the rest lengths.
  const melt::TQuantity quantity = melt::DieDimensionInfo(refusal.Dimension).Quantity;
  // A converted figure to 15 digits: -0.7 cm is -7 mm, not -7.000000000000001.
  const auto number = [&](double cm, std::string_view typed) {
    if (!typed.empty()) return std::string(typed);
    if (system == melt::TUnitSystem::Legacy || !std::isfinite(cm)) return ShortestNumber(cm);
    return ShortestNumber(Rounded(melt::FromLegacy(quantity, system, cm)));
  };
  const std::string value = number(refusal.Value, typedValue);
  const std::string k = "(K = " + value + " " + std::string(melt::UnitLabel(melt::TQuantity::Volume, system)) + ")";
  switch (refusal.Rule) {
    case TDieRefusal::TRule::NotPositive:
      return refusal.Who + ": " + std::string(melt::DieDimensionInfo(refusal.Dimension).Described) +
             " must be a positive number, not " + value + ".";
    case TDieRefusal::TRule::InnerNotBelowOuter:
      return refusal.Who + ": the inner radius (" + value + ") must be less than the outer radius (" +
             number(refusal.Bound, typedBound) + ").";
    case TDieRefusal::TRule::OutOfRange:
      return refusal.Who + ": its conductance is out of range " + k + "; check its dimensions.";
    case TDieRefusal::TRule::SeriesOutOfRange:
      return "The dies in series have a conductance out of range " + k + "; check their dimensions.";
    case TDieRefusal::TRule::ParallelOutOfRange:
      return "The dies in parallel have a conductance out of range " + k + "; check their dimensions.";
  }
  return refusal.Who;
}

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

TDieError::TDieError(const TDieRefusal& refusal)
    : TStudyError(DieRefusalText(refusal, melt::TUnitSystem::Legacy), TKind::Die), Refusal_(refusal) {
  SetRule(DieRule(refusal.Rule));
  SetField(refusal.Who);
  SetQuantity(refusal.Dimension == TDieDimension::K ? melt::TQuantity::Volume : melt::TQuantity::Length);
  SetValue(refusal.Value);
  if (refusal.Rule == TDieRefusal::TRule::InnerNotBelowOuter) SetBound(refusal.Bound);
}

TDie ParseDieText(std::string_view dieText) {
  melt::TDieReading reading = melt::ReadDieText(dieText);
  if (!reading.Fault.empty()) throw TStudyError(reading.Fault);
  if (reading.Refusal) throw TDieError(*reading.Refusal);
  return reading.Die;
}

double Conductance(const TDie& die, std::size_t index) {
  const std::string who = "Die " + std::to_string(index) + " (" + std::string(DieKindName(die.Kind)) + ")";
  if (const std::optional<TDieRefusal> refusal = melt::DimensionRefusal(die, who)) throw TDieError(*refusal);
  const double k = melt::NewtonianConductance(die);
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
  if (!std::isfinite(k)) throw TDieError({TDieRefusal::TRule::ParallelOutOfRange, "", TDieDimension::K, k, 0});
  return k;
}

}  // namespace morvane::study
