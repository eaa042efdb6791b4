#include "study/Die.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <numbers>
#include <system_error>

#include "model/NumberReader.h"
#include "model/ShapeFactors.h"
#include "study/NumberFormat.h"
#include "study/StudyDesign.h"

namespace morvane::study {
namespace {

constexpr std::array<TDieDimension, 7> kDimensions = {
    TDieDimension::Radius, TDieDimension::Length, TDieDimension::Width, TDieDimension::Height,
    TDieDimension::Outer,  TDieDimension::Inner,  TDieDimension::K};
constexpr std::string_view kFiniteWidth = "finite-width";

// "radius, length" for messages.
std::string DimensionList(TDieKind kind) {
  std::string list;
  for (const TDieDimension d : DimensionsOf(kind)) {
    if (!list.empty()) list += ", ";
    list += DimensionName(d);
  }
  return list;
}

// A die text's form with placeholders, for messages: "capillary:radius=R,length=L".
std::string_view TextForm(TDieKind kind) {
  switch (kind) {
    case TDieKind::Capillary:
      return "capillary:radius=R,length=L";
    case TDieKind::Slit:
      return "slit:width=W,height=H,length=L[,finite-width]";
    case TDieKind::Annulus:
      return "annulus:outer=RO,inner=RI,length=L";
    case TDieKind::Conductance:
      return "conductance:K=K";
  }
  return "";
}

// How messages speak of a dimension: "the inner radius", "the conductance K".
std::string Described(TDieDimension dimension) {
  switch (dimension) {
    case TDieDimension::Outer:
      return "the outer radius";
    case TDieDimension::Inner:
      return "the inner radius";
    case TDieDimension::K:
      return "the conductance K";
    default:
      return "the " + std::string(DimensionName(dimension));
  }
}

// `value` to 15 significant digits, which drops the last bit a change of
// unit leaves behind.
double Rounded(double value) {
  std::array<char, 32> text{};
  const auto written = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::general, 15);
  double rounded = value;
  std::from_chars(text.data(), written.ptr, rounded);
  return rounded;
}

// Every dimension positive and finite, and an annulus's inner radius below
// its outer one. `who` opens each message: `Die "capillary:..."` or `Die 2 (slit)`.
void Validate(const TDie& die, const std::string& who) {
  for (const TDieDimension d : DimensionsOf(die.Kind)) {
    const double value = DimensionValue(die, d);
    if (!(value > 0) || !std::isfinite(value)) throw TDieError({TDieRefusal::TRule::NotPositive, who, d, value, 0});
  }
  if (die.Kind == TDieKind::Annulus && !(die.Inner < die.Outer))
    throw TDieError({TDieRefusal::TRule::InnerNotBelowOuter, who, TDieDimension::Inner, die.Inner, die.Outer});
}

// A figure as M 2^E, M a double of everyday size. The conductances form
// their powers of the dimensions on the M's and put the powers of two back
// once, at the end (std::ldexp), so no step overflows or underflows where K
// itself is a double (a capillary of 1e-80 cm radius and 1e-300 cm length
// keeps all its digits); scaling by powers of two is exact, so for
// dimensions of everyday size every figure is the same to the bit.
struct TScaled {
  double M = 0;
  int E = 0;
};

TScaled Scaled(double x, int exponent = 0) {
  TScaled s;
  s.M = std::frexp(x, &s.E);
  s.E += exponent;
  return s;
}

double Value(TScaled s) { return std::ldexp(s.M, s.E); }

// W H^3 / (12 L).
TScaled SlitConductance(TScaled width, TScaled height, TScaled length) {
  return {width.M * height.M * height.M * height.M / (12 * length.M), width.E + 3 * height.E - length.E};
}

// pi R^4 / (8 L).
TScaled CapillaryConductance(double radius, double length) {
  const TScaled r = Scaled(radius);
  const TScaled l = Scaled(length);
  const double r2 = r.M * r.M;
  return {std::numbers::pi * r2 * r2 / (8 * l.M), 4 * r.E - l.E};
}

// A slit's, with Fp(H/W) for its finite width. The duct is the same turned
// on its side, K = H W^3 / (12 L) Fp(W/H), the form taken when it is taller
// than wide: Fp(H/W) = Fp(W/H) (W/H)^2 would underflow for a tall one. A
// ratio below the doubles is the plates' limit, Fp = 1 - 0.63 H/W = 1.
TScaled FiniteSlitConductance(double width, double height, double length) {
  const double wide = std::max(width, height);
  const double narrow = std::min(width, height);
  const double ratio = narrow / wide;
  TScaled k = SlitConductance(Scaled(wide), Scaled(narrow), Scaled(length));
  k.M *= ratio > 0 ? ExactPressureShapeFactor(ratio) : 1.0;
  return k;
}

// ln(Ro/Ri); where the ratio is beyond the doubles (Ri = 5e-324), the
// difference of the logarithms, which then loses nothing to cancellation.
double LogRatio(double outer, double inner) {
  const double ratio = outer / inner;
  return std::isfinite(ratio) ? std::log(ratio) : std::log(outer) - std::log(inner);
}

// Concentric annulus (Bird, Stewart & Lightfoot):
//   K = pi / (8 L) [Ro^4 - Ri^4 - (Ro^2 - Ri^2)^2 / ln(Ro/Ri)].
// Written as it stands, the bracket cancels to about (gap/R)^3 of its terms
// for a narrow gap. With t = (Ro - Ri) / (Ro + Ri) it is exactly
//   K = K_slit(W = pi (Ro + Ri), H = Ro - Ri) * 3 N / (4 S),
//   N = sum_{k>=1} 4k t^(2k-2) / (4k^2 - 1) = 4/3 + 8/15 t^2 + ...,
//   S = sum_{k>=0} t^(2k) / (2k + 1)         = artanh(t) / t,
// whose series have positive terms only; they serve up to t = 1/2
// (Ro <= 3 Ri), where the written form loses at most two bits. The radii are
// scaled by the power of two that brings Ro near 1 (Ri may then vanish
// beside it, as it does in the sums anyway); the logarithm is taken of the
// radii themselves.
TScaled AnnulusConductance(double outer, double inner, double length) {
  int e = 0;
  const double ro = std::frexp(outer, &e);
  const double ri = std::ldexp(inner, -e);
  const TScaled l = Scaled(length);
  const double gap = ro - ri;
  const double sum = ro + ri;
  const double t = gap / sum;
  if (t < 0.5) {
    const double t2 = t * t;
    double n = 0;
    double s = 1;
    double power = 1;  // t^(2k-2)
    for (int k = 1; k < 200; ++k) {
      const double kk = k;
      n += 4 * kk / (4 * kk * kk - 1) * power;
      power *= t2;
      s += power / (2 * kk + 1);
      if (power < 0x1p-56) break;
    }
    TScaled k = SlitConductance(Scaled(std::numbers::pi * sum, e), Scaled(gap, e), l);
    k.M *= 3 * n / (4 * s);
    return k;
  }
  const double difference = gap * sum;  // Ro^2 - Ri^2
  const double squares = ro * ro + ri * ri;
  return {std::numbers::pi / (8 * l.M) * difference * (squares - difference / LogRatio(outer, inner)), 4 * e - l.E};
}

}  // namespace

std::string DieRefusalText(const TDieRefusal& refusal, melt::TUnitSystem system, std::string_view typedValue,
                           std::string_view typedBound) {
  // The conductance K and the rules that state it are volumes; the rest lengths.
  const melt::TQuantity quantity =
      refusal.Dimension == TDieDimension::K ? melt::TQuantity::Volume : melt::TQuantity::Length;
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
      return refusal.Who + ": " + Described(refusal.Dimension) + " must be a positive number, not " + value + ".";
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

std::string_view DieKindName(TDieKind kind) {
  switch (kind) {
    case TDieKind::Capillary:
      return "capillary";
    case TDieKind::Slit:
      return "slit";
    case TDieKind::Annulus:
      return "annulus";
    case TDieKind::Conductance:
      return "conductance";
  }
  return "die";
}

std::string_view DimensionName(TDieDimension dimension) {
  switch (dimension) {
    case TDieDimension::Radius:
      return "radius";
    case TDieDimension::Length:
      return "length";
    case TDieDimension::Width:
      return "width";
    case TDieDimension::Height:
      return "height";
    case TDieDimension::Outer:
      return "outer";
    case TDieDimension::Inner:
      return "inner";
    case TDieDimension::K:
      return "K";
  }
  return "dimension";
}

std::optional<TDieDimension> DimensionByName(std::string_view name) {
  for (const TDieDimension d : kDimensions)
    if (DimensionName(d) == name) return d;
  return std::nullopt;
}

std::vector<TDieDimension> DimensionsOf(TDieKind kind) {
  switch (kind) {
    case TDieKind::Capillary:
      return {TDieDimension::Radius, TDieDimension::Length};
    case TDieKind::Slit:
      return {TDieDimension::Width, TDieDimension::Height, TDieDimension::Length};
    case TDieKind::Annulus:
      return {TDieDimension::Outer, TDieDimension::Inner, TDieDimension::Length};
    case TDieKind::Conductance:
      return {TDieDimension::K};
  }
  return {};
}

namespace {

// The member that holds a dimension, for a const or a mutable die.
template <class TDieRef>
auto& Member(TDieRef& die, TDieDimension dimension) {
  switch (dimension) {
    case TDieDimension::Radius:
      return die.Radius;
    case TDieDimension::Length:
      return die.Length;
    case TDieDimension::Width:
      return die.Width;
    case TDieDimension::Height:
      return die.Height;
    case TDieDimension::Outer:
      return die.Outer;
    case TDieDimension::Inner:
      return die.Inner;
    case TDieDimension::K:
      return die.K;
  }
  return die.K;
}

}  // namespace

double& DimensionRef(TDie& die, TDieDimension dimension) { return Member(die, dimension); }

double DimensionValue(const TDie& die, TDieDimension dimension) { return Member(die, dimension); }

TDie ParseDieText(std::string_view dieText) {
  const std::string who = "Die " + Quoted(dieText);
  const std::size_t colon = dieText.find(':');
  const std::string_view kindText = Trim(dieText.substr(0, colon));
  TDie die;
  bool known = false;
  for (const TDieKind kind : kDieKinds)
    if (DieKindName(kind) == kindText) {
      die.Kind = kind;
      known = true;
    }
  if (!known)
    throw TStudyError(who + ": unknown kind " + Quoted(kindText) +
                      " (capillary, slit, annulus or conductance, e.g. capillary:radius=0.2,length=2).");
  if (colon == std::string_view::npos)
    throw TStudyError(who + ": no dimensions; write " + std::string(TextForm(die.Kind)) + ".");

  const std::vector<TDieDimension> wanted = DimensionsOf(die.Kind);
  std::vector<bool> given(kDimensions.size(), false);
  bool finiteWidthGiven = false;
  std::string_view rest = dieText.substr(colon + 1);
  while (true) {
    const std::size_t comma = rest.find(',');
    const std::string_view item = Trim(rest.substr(0, comma));
    const std::size_t equals = item.find('=');
    if (item.empty()) throw TStudyError(who + ": an empty item; write " + std::string(TextForm(die.Kind)) + ".");
    if (equals == std::string_view::npos) {
      if (die.Kind != TDieKind::Slit || item != kFiniteWidth)
        throw TStudyError(who + ": " + Quoted(item) + " is not DIMENSION=VALUE; write " +
                          std::string(TextForm(die.Kind)) + ".");
      if (finiteWidthGiven) throw TStudyError(who + ": finite-width is given twice.");
      finiteWidthGiven = true;
      die.FiniteWidth = true;
    } else {
      const std::string_view key = Trim(item.substr(0, equals));
      const std::string_view valueText = Trim(item.substr(equals + 1));
      const std::optional<TDieDimension> dimension = DimensionByName(key);
      bool belongs = false;
      for (const TDieDimension d : wanted) belongs = belongs || (dimension && *dimension == d);
      if (!belongs)
        throw TStudyError(who + ": the " + std::string(DieKindName(die.Kind)) + " has no " + Quoted(key) +
                          " (its dimensions: " + DimensionList(die.Kind) + ").");
      const auto slot = static_cast<std::size_t>(*dimension);
      if (given[slot]) throw TStudyError(who + ": " + Described(*dimension) + " is given twice.");
      given[slot] = true;
      const TNumberReading read = ReadNumber(valueText);
      if (!read)
        throw TStudyError(who + ": " + Described(*dimension) + " " + Quoted(valueText) + " " +
                          std::string(NumberFaultText(*read.Fault)) + ".");
      DimensionRef(die, *dimension) = read.Value;
    }
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  for (const TDieDimension d : wanted)
    if (!given[static_cast<std::size_t>(d)])
      throw TStudyError(who + ": " + Described(d) + " is missing; write " + std::string(TextForm(die.Kind)) + ".");
  Validate(die, who);
  return die;
}

std::string DieText(const TDie& die) {
  std::string dieText(DieKindName(die.Kind));
  char separator = ':';
  for (const TDieDimension d : DimensionsOf(die.Kind)) {
    dieText += separator;
    dieText += DimensionName(d);
    dieText += '=';
    dieText += ShortestNumber(DimensionValue(die, d));
    separator = ',';
  }
  if (die.Kind == TDieKind::Slit && die.FiniteWidth) {
    dieText += ',';
    dieText += kFiniteWidth;
  }
  return dieText;
}

double Conductance(const TDie& die, std::size_t index) {
  const std::string who = "Die " + std::to_string(index) + " (" + std::string(DieKindName(die.Kind)) + ")";
  Validate(die, who);
  double k = 0;
  switch (die.Kind) {
    case TDieKind::Capillary:
      k = Value(CapillaryConductance(die.Radius, die.Length));
      break;
    case TDieKind::Slit:
      k = Value(die.FiniteWidth ? FiniteSlitConductance(die.Width, die.Height, die.Length)
                                : SlitConductance(Scaled(die.Width), Scaled(die.Height), Scaled(die.Length)));
      break;
    case TDieKind::Annulus:
      k = Value(AnnulusConductance(die.Outer, die.Inner, die.Length));
      break;
    case TDieKind::Conductance:
      k = die.K;
      break;
  }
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
