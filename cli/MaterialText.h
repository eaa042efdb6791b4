#pragma once
// The command line's sentences about a material named on it: a name that
// picks no grade or several (design::MatchMaterial), and a grade without
// what the study needs (design::TMaterialLacks).
//
//   the materials library has no material "LPDE"; the closest: "LDPE", "LLDPE" ('morvane-cli materials list' ...)
//   "pe" fits several materials: "LDPE", "LLDPE", "HDPE", "PET": give more of the name
//   The material "PC" has no viscosity model in the library (no cited one is known): give the melt with --melt ...

#include <string>
#include <string_view>

#include "design/MaterialLibrary.h"

namespace morvane::cli {

std::string MaterialMatchMessage(std::string_view name, const design::TMaterialMatch& match);
std::string MaterialLacksMessage(const design::TMaterialLacks& lacks);

}  // namespace morvane::cli
