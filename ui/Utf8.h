#pragma once
// The core's texts are UTF-8 (unit symbols such as "°C", "kgf/cm²"): as a
// QString for the windows.
//
//   Utf8(melt::UnitSymbol(melt::TQuantity::Temperature, system))   -> "°C"

#include <QString>
#include <string_view>

namespace morvane::ui {

inline QString Utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace morvane::ui
