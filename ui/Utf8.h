#pragma once
// The core's texts are UTF-8 (unit symbols such as "°C", "kgf/cm²"): as a
// QString for the windows.
//
//   Utf8("Δp")                                            -> "Δp"
//   UnitSymbolText(melt::TQuantity::Temperature, system)  -> "°C"

#include <QString>
#include <string_view>

#include "melt/Units.h"

namespace morvane::ui {

inline QString Utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A quantity's unit symbol in a unit system, as the windows show it.
inline QString UnitSymbolText(melt::TQuantity quantity, melt::TUnitSystem units) {
  return Utf8(melt::UnitSymbol(quantity, units));
}

}  // namespace morvane::ui
