#pragma once
// Which of a design's inputs describe no physical screw.
//
// A screw needs D > 0, 0 < H < D/2, t > 0, 0 <= e < t, L/D > 0, a positive
// viscosity and density and N >= 0; the pressure difference may have either
// sign. The model evaluates any numbers it is given (a negative depth gives a
// negative output, a depth of 0 a floating-point fault), so this check is
// what tells a design from numbers that describe no screw.
//
//   TInputValues v = InitialInputValues();
//   v[TInput::ChannelDepth] = -0.35;
//   NoScrewInputs(v)    // one entry: ChannelDepth, -0.35, above 0, below 0.5 x BarrelDiameter (4.5)
//   NoScrewText(NoScrewInputs(v)[0], '.')
//     // "Channel Depth (cm) = -0.35 describes no screw: it must be above 0 and below half the
//     //  barrel diameter (4.5)."
//
// A limit taken from another input (the depth's D/2, the flight width's t)
// is left out while that input is itself out of its bounds: D = -9 is named
// once, as the barrel diameter, not again through the depth.

#include <optional>
#include <string>
#include <vector>

#include "model/Inputs.h"

namespace morvane {

// One end of the range an input must lie in.
struct TScrewLimit {
  double Value = 0;          // the limit: a constant, or Factor times input Of
  bool Inclusive = false;    // whether the input may equal it
  std::optional<TInput> Of;  // the input the limit is taken from; none: a constant
  double Factor = 1;         // 1, or 0.5: half of input Of
};

// An input out of the range a screw needs, with that whole range.
struct TNoScrewInput {
  TInput Input = TInput::BarrelDiameter;
  double Value = 0;
  std::optional<TScrewLimit> Lower;  // none: no lower limit
  std::optional<TScrewLimit> Upper;  // none: no upper limit
};

// The range an input must lie in for a screw; a limit taken from another
// input is left out while that input is not positive.
struct TScrewRange {
  std::optional<TScrewLimit> Lower;  // none: no lower limit
  std::optional<TScrewLimit> Upper;  // none: no upper limit
};
TScrewRange ScrewRange(TInput input, const TInputValues& inputs);

// The range in words, a limit taken from another input named, not numbered:
//   ScrewRangeText(TInput::ChannelDepth)       -> "above 0 and below half the barrel diameter"
//   ScrewRangeText(TInput::PressureDifference) -> "" (either sign)
std::string ScrewRangeText(TInput input);

// The inputs that describe no screw, in reading order; empty for a screw.
// A value that is not a number is out of every range.
std::vector<TNoScrewInput> NoScrewInputs(const TInputValues& inputs);

// One sentence naming the input by its label, its value and its range, the
// numbers in their shortest round-trip form with `decimalSeparator`:
// "Screw Pitch (cm) = 0 describes no screw: it must be above 0."
std::string NoScrewText(const TNoScrewInput& input, char decimalSeparator);

}  // namespace morvane
