#include "melt/Die.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "melt/Melt.h"
#include "melt/MessageNumber.h"
#include "model/NumberReader.h"
#include "model/NumberText.h"
#include "model/ShapeFactors.h"

namespace morvane::melt {
namespace {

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

// The melt's check of a duct's dimension: finite and above 0.
void RequirePositive(double value, std::string_view die, std::string_view dimension) {
  if (!std::isfinite(value) || value <= 0) {
    throw TMeltError("The " + std::string(die) + "'s " + std::string(dimension) + " must be above 0 cm (got " +
                     MessageNumber(value) + ")");
  }
}

double CapillaryK(const TDie& die) { return Value(CapillaryConductance(die.Radius, die.Length)); }

double SlitK(const TDie& die) {
  return Value(die.FiniteWidth ? FiniteSlitConductance(die.Width, die.Height, die.Length)
                               : SlitConductance(Scaled(die.Width), Scaled(die.Height), Scaled(die.Length)));
}

double AnnulusK(const TDie& die) { return Value(AnnulusConductance(die.Outer, die.Inner, die.Length)); }

double GivenK(const TDie& die) { return die.K; }

TDieDuct CapillaryDuct(const TDie& die) {
  RequirePositive(die.Radius, "capillary", "radius");
  RequirePositive(die.Length, "capillary", "length");
  return {.Round = true, .Radius = die.Radius, .Length = die.Length};
}

TDieDuct SlitDuct(const TDie& die) {
  RequirePositive(die.Width, "slit", "width");
  RequirePositive(die.Height, "slit", "height");
  RequirePositive(die.Length, "slit", "length");
  return {.Width = die.Width, .Gap = die.Height, .Length = die.Length};
}

TDieDuct AnnulusDuct(const TDie& die) {
  RequirePositive(die.Outer, "annulus", "outer radius");
  RequirePositive(die.Length, "annulus", "length");
  if (!std::isfinite(die.Inner) || die.Inner < 0 || die.Inner >= die.Outer) {
    throw TMeltError("The annulus's inner radius must lie in [0, outer radius) (got " + MessageNumber(die.Inner) + ")");
  }
  return {.Width = std::numbers::pi * (die.Outer + die.Inner), .Gap = die.Outer - die.Inner, .Length = die.Length};
}

constexpr std::array<TDieDimension, 2> kCapillaryDimensions = {TDieDimension::Radius, TDieDimension::Length};
constexpr std::array<TDieDimension, 3> kSlitDimensions = {TDieDimension::Width, TDieDimension::Height,
                                                          TDieDimension::Length};
constexpr std::array<TDieDimension, 3> kAnnulusDimensions = {TDieDimension::Outer, TDieDimension::Inner,
                                                             TDieDimension::Length};
constexpr std::array<TDieDimension, 1> kConductanceDimensions = {TDieDimension::K};

}  // namespace

const std::array<TDieDimensionInfo, 7> kDieDimensions = {{
    {TDieDimension::Radius, "radius", "the radius", "Radius", TQuantity::Length, &TDie::Radius},
    {TDieDimension::Length, "length", "the length", "Length", TQuantity::Length, &TDie::Length},
    {TDieDimension::Width, "width", "the width", "Width", TQuantity::Length, &TDie::Width},
    {TDieDimension::Height, "height", "the height", "Gap height", TQuantity::Length, &TDie::Height},
    {TDieDimension::Outer, "outer", "the outer radius", "Outer radius", TQuantity::Length, &TDie::Outer},
    {TDieDimension::Inner, "inner", "the inner radius", "Inner radius", TQuantity::Length, &TDie::Inner},
    {TDieDimension::K, "K", "the conductance K", "Conductance K", TQuantity::Volume, &TDie::K},
}};

const std::array<TDieKindInfo, 4> kDieKinds = {{
    {.Kind = TDieKind::Capillary,
     .Name = "capillary",
     .Form = "capillary:radius=R,length=L",
     .Dimensions = kCapillaryDimensions,
     .Typical = {.Kind = TDieKind::Capillary, .Radius = 0.2, .Length = 2},
     .Conductance = CapillaryK,
     .Duct = CapillaryDuct},
    {.Kind = TDieKind::Slit,
     .Name = "slit",
     .Form = "slit:width=W,height=H,length=L[,finite-width]",
     .Dimensions = kSlitDimensions,
     .Option = "finite-width",
     .OptionDescribed = "the finite-width correction",
     .OptionCaption = "Finite-width correction",
     .Typical = {.Kind = TDieKind::Slit, .Width = 5, .Height = 0.1, .Length = 2},
     .Conductance = SlitK,
     .Duct = SlitDuct},
    {.Kind = TDieKind::Annulus,
     .Name = "annulus",
     .Form = "annulus:outer=RO,inner=RI,length=L",
     .Dimensions = kAnnulusDimensions,
     .Lesser = TDieDimension::Inner,
     .Greater = TDieDimension::Outer,
     .Typical = {.Kind = TDieKind::Annulus, .Outer = 1, .Inner = 0.9, .Length = 2},
     .Conductance = AnnulusK,
     .Duct = AnnulusDuct},
    {.Kind = TDieKind::Conductance,
     .Name = "conductance",
     .Form = "conductance:K=K",
     .Dimensions = kConductanceDimensions,
     .Typical = {.Kind = TDieKind::Conductance, .K = 3e-4},
     .Conductance = GivenK,
     .Duct = nullptr},
}};

const TDieDimensionInfo& DieDimensionInfo(TDieDimension dimension) {
  return kDieDimensions[static_cast<std::size_t>(dimension)];
}

const TDieKindInfo& DieKindInfo(TDieKind kind) {
  for (const TDieKindInfo& row : kDieKinds)
    if (row.Kind == kind) return row;
  return kDieKinds.front();
}

std::string_view DieKindName(TDieKind kind) { return DieKindInfo(kind).Name; }

std::string_view DimensionName(TDieDimension dimension) { return DieDimensionInfo(dimension).Name; }

std::optional<TDieDimension> DimensionByName(std::string_view name) {
  for (const TDieDimensionInfo& d : kDieDimensions)
    if (d.Name == name) return d.Dimension;
  return std::nullopt;
}

std::vector<TDieDimension> DimensionsOf(TDieKind kind) {
  const std::span<const TDieDimension> dimensions = DieKindInfo(kind).Dimensions;
  return {dimensions.begin(), dimensions.end()};
}

double& DimensionRef(TDie& die, TDieDimension dimension) { return die.*DieDimensionInfo(dimension).Member; }

double DimensionValue(const TDie& die, TDieDimension dimension) { return die.*DieDimensionInfo(dimension).Member; }

std::optional<TDieRefusal> DimensionRefusal(const TDie& die, std::string_view who) {
  const TDieKindInfo& row = DieKindInfo(die.Kind);
  for (const TDieDimension d : row.Dimensions) {
    const double value = DimensionValue(die, d);
    if (!(value > 0) || !std::isfinite(value))
      return TDieRefusal{TDieRefusal::TRule::NotPositive, std::string(who), d, value, 0};
  }
  if (row.Lesser && row.Greater && !(DimensionValue(die, *row.Lesser) < DimensionValue(die, *row.Greater)))
    return TDieRefusal{TDieRefusal::TRule::InnerNotBelowOuter, std::string(who), *row.Lesser,
                       DimensionValue(die, *row.Lesser), DimensionValue(die, *row.Greater)};
  return std::nullopt;
}

TDie DieFromLegacy(TDie die, TUnitSystem system) {
  for (const TDieDimension d : DieKindInfo(die.Kind).Dimensions)
    DimensionRef(die, d) = FromLegacy(DieDimensionInfo(d).Quantity, system, DimensionValue(die, d));
  return die;
}

TDie DieToLegacy(TDie die, TUnitSystem system) {
  for (const TDieDimension d : DieKindInfo(die.Kind).Dimensions)
    DimensionRef(die, d) = ToLegacy(DieDimensionInfo(d).Quantity, system, DimensionValue(die, d));
  return die;
}

double NewtonianConductance(const TDie& die) { return DieKindInfo(die.Kind).Conductance(die); }

bool HasDuct(const TDie& die) {
  const TDieKindInfo& row = DieKindInfo(die.Kind);
  return row.Duct != nullptr && !(!row.Option.empty() && die.FiniteWidth);
}

TDieDuct DuctOf(const TDie& die) {
  const TDieKindInfo& row = DieKindInfo(die.Kind);
  if (!row.Duct) throw TMeltError("A die given by its conductance has no shape for the melt to flow through");
  return row.Duct(die);
}

TDieReading ReadDieText(std::string_view dieText) {
  const std::string who = "Die " + Quoted(dieText);
  TDieReading reading;
  const auto fault = [&](std::string message) {
    reading.Fault = who + ": " + std::move(message);
    return reading;
  };
  const std::size_t colon = dieText.find(':');
  const std::string_view kindText = Trim(dieText.substr(0, colon));
  const TDieKindInfo* row = nullptr;
  for (const TDieKindInfo& kind : kDieKinds)
    if (kind.Name == kindText) row = &kind;
  if (!row) {
    std::string kinds;
    for (std::size_t i = 0; i < kDieKinds.size(); ++i)
      kinds += std::string(i == 0 ? "" : i + 1 == kDieKinds.size() ? " or " : ", ") + std::string(kDieKinds[i].Name);
    return fault("unknown kind " + Quoted(kindText) + " (" + kinds + ", e.g. capillary:radius=0.2,length=2).");
  }
  TDie& die = reading.Die;
  die.Kind = row->Kind;
  const std::string form(row->Form);
  if (colon == std::string_view::npos) return fault("no dimensions; write " + form + ".");

  std::array<bool, kDieDimensions.size()> given{};
  bool optionGiven = false;
  std::string_view rest = dieText.substr(colon + 1);
  while (true) {
    const std::size_t comma = rest.find(',');
    const std::string_view item = Trim(rest.substr(0, comma));
    const std::size_t equals = item.find('=');
    if (item.empty()) return fault("an empty item; write " + form + ".");
    if (equals == std::string_view::npos) {
      if (row->Option.empty() || item != row->Option)
        return fault(Quoted(item) + " is not DIMENSION=VALUE; write " + form + ".");
      if (optionGiven) return fault(std::string(row->Option) + " is given twice.");
      optionGiven = true;
      die.FiniteWidth = true;
    } else {
      const std::string_view key = Trim(item.substr(0, equals));
      const std::string_view valueText = Trim(item.substr(equals + 1));
      const std::optional<TDieDimension> dimension = DimensionByName(key);
      if (!dimension ||
          std::find(row->Dimensions.begin(), row->Dimensions.end(), *dimension) == row->Dimensions.end()) {
        std::string list;
        for (const TDieDimension d : row->Dimensions)
          list += std::string(list.empty() ? "" : ", ") + std::string(DimensionName(d));
        return fault("the " + std::string(row->Name) + " has no " + Quoted(key) + " (its dimensions: " + list + ").");
      }
      const std::string described(DieDimensionInfo(*dimension).Described);
      const auto slot = static_cast<std::size_t>(*dimension);
      if (given[slot]) return fault(described + " is given twice.");
      given[slot] = true;
      const TNumberReading read = ReadNumber(valueText);
      if (!read)
        return fault(described + " " + Quoted(valueText) + " " + std::string(NumberFaultText(*read.Fault)) + ".");
      DimensionRef(die, *dimension) = read.Value;
    }
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  for (const TDieDimension d : row->Dimensions)
    if (!given[static_cast<std::size_t>(d)])
      return fault(std::string(DieDimensionInfo(d).Described) + " is missing; write " + form + ".");
  reading.Refusal = DimensionRefusal(die, who);
  return reading;
}

std::string DieText(const TDie& die) {
  const TDieKindInfo& row = DieKindInfo(die.Kind);
  std::string dieText(row.Name);
  char separator = ':';
  for (const TDieDimension d : row.Dimensions) {
    dieText += separator;
    dieText += DimensionName(d);
    dieText += '=';
    dieText += ShortestText(DimensionValue(die, d));
    separator = ',';
  }
  if (!row.Option.empty() && die.FiniteWidth) {
    dieText += ',';
    dieText += row.Option;
  }
  return dieText;
}

}  // namespace morvane::melt
