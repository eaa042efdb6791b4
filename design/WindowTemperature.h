#pragma once
// The melt temperature a material's processing window gives a melt that
// needs one and has none: the middle of the recommended melt temperatures.
// A Cross-WLF melt has its viscosity only at a temperature, and a melt with
// a temperature sensitivity is shifted from its reference to one; without a
// temperature stated, the grade's window is where it is processed. The
// middle is the one figure the window names that lies inside it whichever
// end a process favours. Front ends write the note that says so.
//
//   if (auto t = WindowMeltTemperature(ps, design.Melt.Melt)) design.Melt.Melt.Temperature = t->Temperature;
//   // t->Temperature = 225, t->Low = 170, t->High = 280 (degC)
#include <optional>

#include "design/MaterialLibrary.h"
#include "melt/Melt.h"

namespace morvane::design {

struct TWindowTemperature {
  double Temperature = 0;  // degC, (Low + High) / 2
  double Low = 0;          // degC, the window's lowest melt temperature
  double High = 0;         // degC, its highest
};

// Whether a melt needs a temperature it lacks: a Cross-WLF melt, or one with
// a temperature sensitivity, without a melt temperature.
bool NeedsMeltTemperature(const melt::TMelt& melt);

// The middle of the material's processing window when `melt` needs a
// temperature (NeedsMeltTemperature) and the material holds both ends of
// its window; none otherwise.
std::optional<TWindowTemperature> WindowMeltTemperature(const TMaterial& material, const melt::TMelt& melt);

}  // namespace morvane::design
