#pragma once
// A material found by a name as people type it (the rule below).

#include <string>
#include <string_view>
#include <vector>

#include "design/Material.h"

namespace morvane::design {

// Finding a material by a name as people type it: one rule for the command
// line (--material, materials show and remove), design files and the
// window's picker (design files too). In this order, the first step that
// fits ends the search:
//
//   1. the name itself                                "PS Styron 678E"
//   2. the name in any case                           "ldpe"      -> LDPE
//   3. a family, in any case                          "pp"        -> PP homopolymer
//   4. the beginning of a name or a family, any case  "pvc", "ps sty"
//
// A step that fits one material picks it; one that fits several gives them
// as the candidates, in the library's order ("pe": LDPE, LLDPE, HDPE, PET).
// A name that fits nothing gives the closest names instead: those that hold
// a part within a few edits of it (a third of its letters, at least one; a
// transposed pair is one edit; a name of one letter must be held as it is),
// the nearest first ("LPDE": LDPE, ...). An empty name fits nothing. Case is
// folded for ASCII letters; any other byte compares as it stands.

struct TMaterialMatch {
  std::string Name;                     // the material picked (its own name); empty when none
  std::vector<std::string> Candidates;  // several fit: their names, in the library's order
  std::vector<std::string> Closest;     // none fits: the nearest names, the nearest first (at most five)

  bool Found() const { return !Name.empty(); }
};

TMaterialMatch MatchMaterial(const std::vector<TMaterial>& materials, std::string_view name);

// Names as the library's sentences list them: "LDPE", "LLDPE".
std::string MaterialNameList(const std::vector<std::string>& names);

// The library's sentence for a name that picks no material:
//   the materials library has no material "LPDE"; the closest: "LDPE", "LLDPE"
//   "pe" fits several materials: "LDPE", "LLDPE", "HDPE", "PET"
std::string MaterialMatchText(std::string_view name, const TMaterialMatch& match);

// A name that picks no material, with what it found instead.
class TMaterialNotFound : public TMaterialError {
 public:
  TMaterialNotFound(std::string name, TMaterialMatch match);
  const std::string& Name() const { return Name_; }
  const TMaterialMatch& Match() const { return Match_; }

 private:
  std::string Name_;
  TMaterialMatch Match_;
};

// The material `name` picks in `library`; throws TMaterialNotFound.
const TMaterial& FindMaterial(const TMaterialLibrary& library, std::string_view name);

}  // namespace morvane::design
