#include "study/Die.h"

#include <array>
#include <charconv>
#include <cmath>
#include <numbers>
#include <system_error>

#include "model/ShapeFactors.h"
#include "study/NumberFormat.h"
#include "study/StudyDesign.h"

namespace morvane::study {
namespace {

constexpr std::array<TDieKind, 4> kKinds = {TDieKind::Capillary, TDieKind::Slit, TDieKind::Annulus,
                                            TDieKind::Conductance};
constexpr std::array<TDieDimension, 7> kDimensions = {
    TDieDimension::Radius, TDieDimension::Length, TDieDimension::Width, TDieDimension::Height,
    TDieDimension::Outer,  TDieDimension::Inner,  TDieDimension::K};
constexpr std::string_view kFiniteWidth = "finite-width";

std::string_view Trim(std::string_view text) {
  const auto space = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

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

// Every dimension positive and finite, and an annulus's inner radius below
// its outer one. `who` opens each message: `Die "capillary:..."` or `Die 2 (slit)`.
void Validate(const TDie& die, const std::string& who) {
  for (const TDieDimension d : DimensionsOf(die.Kind)) {
    const double value = DimensionValue(die, d);
    if (!(value > 0) || !std::isfinite(value))
      throw TStudyError(who + ": " + Described(d) + " must be a positive number, not " + ShortestNumber(value) + ".");
  }
  if (die.Kind == TDieKind::Annulus && !(die.Inner < die.Outer))
    throw TStudyError(who + ": the inner radius (" + ShortestNumber(die.Inner) +
                      ") must be less than the outer radius (" + ShortestNumber(die.Outer) + ").");
}

double SlitConductance(double width, double height, double length) {
  return width * height * height * height / (12 * length);
}

// Concentric annulus (Bird, Stewart & Lightfoot):
//   K = pi / (8 L) [Ro^4 - Ri^4 - (Ro^2 - Ri^2)^2 / ln(Ro/Ri)].
// Written as it stands, the bracket cancels to about (gap/R)^3 of its terms
// for a narrow gap. With t = (Ro - Ri) / (Ro + Ri) it is exactly
//   K = K_slit(W = pi (Ro + Ri), H = Ro - Ri) * 3 N / (4 S),
//   N = sum_{k>=1} 4k t^(2k-2) / (4k^2 - 1) = 4/3 + 8/15 t^2 + ...,
//   S = sum_{k>=0} t^(2k) / (2k + 1)         = artanh(t) / t,
// whose series have positive terms only; they serve up to t = 1/2
// (Ro <= 3 Ri), where the written form loses at most two bits.
double AnnulusConductance(double outer, double inner, double length) {
  const double gap = outer - inner;
  const double sum = outer + inner;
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
    return SlitConductance(std::numbers::pi * sum, gap, length) * (3 * n / (4 * s));
  }
  const double difference = gap * sum;  // Ro^2 - Ri^2
  const double squares = outer * outer + inner * inner;
  return std::numbers::pi / (8 * length) * difference * (squares - difference / std::log(outer / inner));
}

}  // namespace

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
  for (const TDieKind kind : kKinds)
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
      double value = 0;
      const char* first = valueText.data();
      const char* last = first + valueText.size();
      const auto [end, ec] = std::from_chars(first, last, value);
      if (ec == std::errc::result_out_of_range)
        throw TStudyError(who + ": " + Described(*dimension) + " " + Quoted(valueText) + " is out of range.");
      if (ec != std::errc() || end != last || valueText.empty())
        throw TStudyError(who + ": " + Described(*dimension) + " " + Quoted(valueText) + " is not a number.");
      DimensionRef(die, *dimension) = value;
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
    case TDieKind::Capillary: {
      const double r2 = die.Radius * die.Radius;
      k = std::numbers::pi * r2 * r2 / (8 * die.Length);
      break;
    }
    case TDieKind::Slit:
      k = SlitConductance(die.Width, die.Height, die.Length);
      if (die.FiniteWidth) k *= ExactPressureShapeFactor(die.Height / die.Width);
      break;
    case TDieKind::Annulus:
      k = AnnulusConductance(die.Outer, die.Inner, die.Length);
      break;
    case TDieKind::Conductance:
      k = die.K;
      break;
  }
  if (!(k > 0) || !std::isfinite(k))
    throw TStudyError(who + ": its conductance is out of range (K = " + ShortestNumber(k) +
                      " cm3); check its dimensions.");
  return k;
}

double SeriesConductance(const std::vector<TDie>& dies) {
  if (dies.empty()) throw TStudyError("No die is given.");
  double resistance = 0;
  for (std::size_t i = 0; i < dies.size(); ++i) resistance += 1 / Conductance(dies[i], i + 1);
  const double k = 1 / resistance;
  if (!(k > 0) || !std::isfinite(k))
    throw TStudyError("The dies in series have a conductance out of range (K = " + ShortestNumber(k) +
                      " cm3); check their dimensions.");
  return k;
}

double ParallelConductance(const std::vector<TDie>& dies) {
  if (dies.empty()) throw TStudyError("No die is given.");
  double k = 0;
  for (std::size_t i = 0; i < dies.size(); ++i) k += Conductance(dies[i], i + 1);
  if (!std::isfinite(k))
    throw TStudyError("The dies in parallel have a conductance out of range (K = " + ShortestNumber(k) +
                      " cm3); check their dimensions.");
  return k;
}

}  // namespace morvane::study
