#pragma once
// Melts the tests share, with their published constants.

#include <optional>

#include "melt/Melt.h"

namespace morvane::test {

// Polystyrene, Styron 678E, the Cross-WLF set melt/Viscosity.h cites
// (tau* and D1 in the report's dyn/cm2 and P).
inline melt::TMelt Styron678E(std::optional<double> temperature = 230) {
  melt::TMelt m;
  m.Model = melt::TMeltModel::CrossWlf;
  m.FlowIndex = 0.252;
  m.CrossStress = 308000;
  m.WlfD1 = 4.76e11;
  m.WlfD2 = 100;
  m.WlfA1 = 25.7;
  m.WlfA2 = 61.06;
  m.Temperature = temperature;
  return m;
}

}  // namespace morvane::test
