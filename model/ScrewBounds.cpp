#include "model/ScrewBounds.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <system_error>

#include "model/NumberText.h"
namespace morvane {
namespace {

constexpr TScrewLimit AboveZero{0, false, std::nullopt, 1};
constexpr TScrewLimit AtLeastZero{0, true, std::nullopt, 1};

// Whether `value` lies within the limits (a NaN lies within none).
bool Within(double value, const std::optional<TScrewLimit>& lower, const std::optional<TScrewLimit>& upper) {
  if (lower && !(lower->Inclusive ? value >= lower->Value : value > lower->Value)) return false;
  if (upper && !(upper->Inclusive ? value <= upper->Value : value < upper->Value)) return false;
  return !std::isnan(value);
}

// The upper limit `factor` times input `of`, while that input is itself a
// screw's (positive); none otherwise.
std::optional<TScrewLimit> FromInput(const TInputValues& inputs, TInput of, double factor) {
  const double base = inputs[of];
  if (!(base > 0)) return std::nullopt;
  return TScrewLimit{factor * base, false, of, factor};
}

std::string NumberText(double value, char decimalSeparator) { return ShortestText(value, decimalSeparator); }

// "barrel diameter" from the label "Barrel Diameter (cm)".
std::string ProseName(TInput input) {
  const std::string_view label = InputField(input).Label;
  std::string name(label.substr(0, label.find(" (")));
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

std::string LimitText(const TScrewLimit& limit, char decimalSeparator) {
  std::string number = NumberText(limit.Value, decimalSeparator);
  if (!limit.Of) return number;
  return std::string(limit.Factor == 0.5 ? "half the " : "the ") + ProseName(*limit.Of) + " (" + number + ")";
}

}  // namespace

std::vector<TNoScrewInput> NoScrewInputs(const TInputValues& inputs) {
  std::vector<TNoScrewInput> found;
  for (const TInputField& field : kInputFields) {
    std::optional<TScrewLimit> lower;
    std::optional<TScrewLimit> upper;
    switch (field.Id) {
      case TInput::ChannelDepth:
        lower = AboveZero;
        upper = FromInput(inputs, TInput::BarrelDiameter, 0.5);
        break;
      case TInput::FlightWidth:
        lower = AtLeastZero;
        upper = FromInput(inputs, TInput::ScrewPitch, 1);
        break;
      case TInput::ScrewSpeed:
        lower = AtLeastZero;
        break;
      case TInput::PressureDifference:
        continue;  // either sign: the melt is pushed back or helped along
      case TInput::BarrelDiameter:
      case TInput::ScrewPitch:
      case TInput::LengthRatio:
      case TInput::Viscosity:
      case TInput::Density:
        lower = AboveZero;
        break;
    }
    const double value = inputs[field.Id];
    if (!Within(value, lower, upper)) found.push_back({field.Id, value, lower, upper});
  }
  return found;
}

std::string NoScrewText(const TNoScrewInput& input, char decimalSeparator) {
  std::string text(InputField(input.Input).Label);
  text += " = " + NumberText(input.Value, decimalSeparator) + " describes no screw: it must be ";
  if (input.Lower)
    text += (input.Lower->Inclusive ? "at least " : "above ") + LimitText(*input.Lower, decimalSeparator);
  if (input.Lower && input.Upper) text += " and ";
  if (input.Upper) text += (input.Upper->Inclusive ? "at most " : "below ") + LimitText(*input.Upper, decimalSeparator);
  text += '.';
  return text;
}

}  // namespace morvane
