// A name as people type it, matched against a list of materials.
#include "design/MaterialMatch.h"

#include <algorithm>
#include <cstddef>
#include <tuple>

#include "design/PlainText.h"
#include "study/NumberFormat.h"

namespace morvane::design {
namespace {

// Only the suggestions are cut to this number; the candidates of a step that fits several
// materials are given in full.
constexpr std::size_t kMaxClosest = 5;

// Bytes outside A to Z pass unchanged, so the length stays the same and a multi-byte UTF-8
// character is never altered, whatever the locale.
std::string Folded(std::string_view text) {
  std::string folded(text);
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

// The optimal-string-alignment distance (insertions, deletions,
// substitutions and transpositions of neighbours, one edit each) from `a`
// to `b`, or with `part` to the part of `b` nearest to it.
std::size_t Distance(const std::string& a, const std::string& b, bool part) {
  const std::size_t n = a.size();
  const std::size_t m = b.size();
  // d[i][j] is the least number of edits from the first i bytes of `a` to the first j of `b`, or
  // with `part` to the cheapest run of `b` that ends at j. It counts bytes, so a change to a
  // non-ASCII letter may cost more than one.
  std::vector<std::vector<std::size_t>> d(n + 1, std::vector<std::size_t>(m + 1, 0));
  for (std::size_t i = 0; i <= n; ++i) d[i][0] = i;
  // Zeros here let a part begin anywhere in `b` at no cost.
  for (std::size_t j = 0; j <= m; ++j) d[0][j] = part ? 0 : j;
  for (std::size_t i = 1; i <= n; ++i)
    for (std::size_t j = 1; j <= m; ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      // Needs two bytes on each side, hence the bounds. "lpde" against "ldpe" costs 1 here, not
      // the 2 of two substitutions.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  // The least of the last row lets the part end anywhere: "lpde" is 1 from a part of "lldpe" but 2
  // from the whole.
  return part ? *std::min_element(d[n].begin(), d[n].end()) : d[n][m];
}

// The names of the materials that `fits`; the one picked when it is one.
template <class TFits>
bool Step(const std::vector<TMaterial>& materials, TFits fits, TMaterialMatch& match) {
  std::vector<std::string> fitting;
  for (const TMaterial& m : materials)
    if (fits(m)) fitting.push_back(m.Name);
  // `match` is still untouched here, so the next step starts from an empty one.
  if (fitting.empty()) return false;
  if (fitting.size() == 1)
    match.Name = fitting.front();
  else
    match.Candidates = std::move(fitting);
  return true;
}

}  // namespace

TMaterialMatch MatchMaterial(const std::vector<TMaterial>& materials, std::string_view name) {
  TMaterialMatch match;
  if (name.empty()) return match;
  const std::string typed = Folded(name);
  const auto starts = [&](const std::string& text) { return !text.empty() && Folded(text).starts_with(typed); };
  // The first step that fits ends the chain, even with several candidates. With materials "LDPE"
  // and "ldpe", typing "ldpe" picks the second by its exact name, while "Ldpe" gives both as
  // candidates.
  if (Step(
          materials, [&](const TMaterial& m) { return m.Name == name; }, match) ||
      Step(
          materials, [&](const TMaterial& m) { return Folded(m.Name) == typed; }, match) ||
      Step(
          materials, [&](const TMaterial& m) { return !m.Family.empty() && Folded(m.Family) == typed; }, match) ||
      Step(
          materials, [&](const TMaterial& m) { return starts(m.Name) || starts(m.Family); }, match))
    return match;
  // None fits: the names with a part near the name typed, the nearest first.
  const std::size_t allowed = typed.size() <= 1 ? 0 : std::max<std::size_t>(1, typed.size() / 3);
  std::vector<std::tuple<std::size_t, std::size_t, std::size_t>> near;  // part distance, whole distance, index
  for (std::size_t i = 0; i < materials.size(); ++i) {
    // Starts one past the limit, so a material with no text near enough is left out below. A typed
    // name of 4 bytes allows 1 edit, one of 9 allows 3.
    std::tuple<std::size_t, std::size_t, std::size_t> best{allowed + 1, 0, i};
    for (const std::string* text : {&materials[i].Name, &materials[i].Family}) {
      if (text->empty()) continue;
      const std::string folded = Folded(*text);
      // The nearer of name and family stands for the material, and the whole distance breaks ties:
      // for "lpde", LDPE (1, 1) comes before LLDPE (1, 2).
      best = std::min(best, std::make_tuple(Distance(typed, folded, true), Distance(typed, folded, false), i));
    }
    if (std::get<0>(best) <= allowed) near.push_back(best);
  }
  // The index is the last key, so equal distances keep the library's order.
  std::sort(near.begin(), near.end());
  for (std::size_t k = 0; k < near.size() && k < kMaxClosest; ++k)
    match.Closest.push_back(materials[std::get<2>(near[k])].Name);
  return match;
}

std::string MaterialNameList(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& n : names) text += (text.empty() ? "" : ", ") + study::Quoted(ShownText(n));
  return text;
}

// Meant for a match that picked nothing; one with a Name would be worded as not found.
std::string MaterialMatchText(std::string_view name, const TMaterialMatch& match) {
  const std::string shown = study::Quoted(ShownText(name));
  if (!match.Candidates.empty()) return shown + " fits several materials: " + MaterialNameList(match.Candidates);
  std::string text = "the materials library has no material " + shown;
  if (!match.Closest.empty()) text += "; the closest: " + MaterialNameList(match.Closest);
  return text;
}

// The base is built first, so the message is made from `name` and `match` before they are moved
// into the members.
TMaterialNotFound::TMaterialNotFound(std::string name, TMaterialMatch match)
    : TMaterialError(MaterialMatchText(name, match)), Name_(std::move(name)), Match_(std::move(match)) {}

// The lookup uses the picked material's own name, since the typed one may be a family or a
// beginning.
const TMaterial& FindMaterial(const TMaterialLibrary& library, std::string_view name) {
  TMaterialMatch match = MatchMaterial(library.Materials, name);
  if (const TMaterial* found = match.Found() ? library.Find(match.Name) : nullptr) return *found;
  throw TMaterialNotFound(std::string(name), std::move(match));
}

}  // namespace morvane::design
