#pragma once
// How the main window writes the inputs' labels and tool tips.
//
//   WindowUnits("Pressure Difference (kgf/cm2)") -> "Pressure Difference (kgf/cm²)"
//   InputToolTip(TInput::ChannelDepth)
//     -> "H, Channel Depth, in cm\nFor a screw: above 0 and below half the barrel diameter."
//
// The window spells each unit one way, with superscripts, as the study
// windows do; the report and the command line keep the plain spelling.

#include <QString>

#include "model/Inputs.h"

namespace morvane::ui {

// "cm2" and "cm3" as "cm²" and "cm³".
QString WindowUnits(QString text);

// The input's symbol, its name and unit, and the range a screw needs.
QString InputToolTip(TInput input);

}  // namespace morvane::ui
