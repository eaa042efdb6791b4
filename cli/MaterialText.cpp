/*
 * Words a material name that fits no grade or several, and a grade short of data a study needs, as
 * one sentence that ends, where it can, with the user's next step.
 */
#include "cli/MaterialText.h"

#include "design/PlainText.h"
#include "study/NumberFormat.h"

namespace morvane::cli {

std::string MaterialMatchMessage(std::string_view name, const design::TMaterialMatch& match) {
  std::string text = design::MaterialMatchText(name, match);
  // Candidates are the grades an ambiguous name fits; with none, the hint points to the list
  // instead.
  if (!match.Candidates.empty()) return text + ": give more of the name";
  return text + " ('morvane-cli materials list' shows them)";
}

std::string MaterialLacksMessage(const design::TMaterialLacks& lacks) {
  const std::string material = study::Quoted(design::ShownText(lacks.Material()));
  switch (lacks.Need()) {
    case design::TMaterialNeed::ViscosityLaw:
      return "The material " + material +
             " has no viscosity model in the library (no cited one is known): give the melt with --melt and its "
             "options";
  }
  // A need without its own sentence above falls back to the exception's text.
  return lacks.what();
}

}  // namespace morvane::cli
