/*
 * Decides which inputs fall outside the range a screw needs and words the result. ScrewRange
 * builds each range from constants or from another input, NoScrewInputs tests the values against
 * them, and NoScrewText turns one finding into a sentence. A finding carries its range, so the
 * wording needs no second look at the inputs. ScrewRangeText words a range alone, using the
 * initial inputs only to learn which limits exist.
 */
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
  // Negating the passing test makes a NaN fail here, since every ordered comparison with it is
  // false.
  if (lower && !(lower->Inclusive ? value >= lower->Value : value > lower->Value)) return false;
  if (upper && !(upper->Inclusive ? value <= upper->Value : value < upper->Value)) return false;
  return !std::isnan(value);
}

// The upper limit `factor` times input `of`, while that input is itself a
// screw's (positive); none otherwise.
std::optional<TScrewLimit> FromInput(const TInputValues& inputs, TInput of, double factor) {
  const double base = inputs[of];
  // The negated test also drops the limit when the base is NaN, which would otherwise give a NaN
  // limit that no value could meet.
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
  // The exact comparison holds because ScrewRange passes 0.5 as a literal; any other factor would
  // be worded as the whole input.
  return std::string(limit.Factor == 0.5 ? "half the " : "the ") + ProseName(*limit.Of) + " (" + number + ")";
}

}  // namespace

TScrewRange ScrewRange(TInput input, const TInputValues& inputs) {
  switch (input) {
    case TInput::ChannelDepth:
      // With D = 9 the depth must stay below 0.5 * 9 = 4.5, and 4.5 itself is refused because
      // FromInput's limits are exclusive.
      return {AboveZero, FromInput(inputs, TInput::BarrelDiameter, 0.5)};
    case TInput::FlightWidth:
      return {AtLeastZero, FromInput(inputs, TInput::ScrewPitch, 1)};
    case TInput::ScrewSpeed:
      return {AtLeastZero, std::nullopt};
    case TInput::PressureDifference:
      return {};  // either sign: the melt is pushed back or helped along
    case TInput::BarrelDiameter:
    case TInput::ScrewPitch:
    case TInput::LengthRatio:
    case TInput::Viscosity:
    case TInput::Density:
      break;
  }
  return {AboveZero, std::nullopt};
}

std::string ScrewRangeText(TInput input) {
  // The initial inputs are all positive: every limit taken from another input is there.
  const TScrewRange range = ScrewRange(input, InitialInputValues());
  // Unlike LimitText, this leaves out the number of a limit taken from another input, as that
  // number belongs to the initial design and not to the caller's.
  const auto limit = [](const TScrewLimit& l) {
    if (!l.Of) return NumberText(l.Value, '.');
    return std::string(l.Factor == 0.5 ? "half the " : "the ") + ProseName(*l.Of);
  };
  std::string text;
  if (range.Lower) text += (range.Lower->Inclusive ? "at least " : "above ") + limit(*range.Lower);
  if (range.Lower && range.Upper) text += " and ";
  if (range.Upper) text += (range.Upper->Inclusive ? "at most " : "below ") + limit(*range.Upper);
  return text;
}

std::vector<TNoScrewInput> NoScrewInputs(const TInputValues& inputs) {
  std::vector<TNoScrewInput> found;
  for (const TInputField& field : kInputFields) {
    const TScrewRange range = ScrewRange(field.Id, inputs);
    if (!range.Lower && !range.Upper) continue;
    const double value = inputs[field.Id];
    if (!Within(value, range.Lower, range.Upper)) found.push_back({field.Id, value, range.Lower, range.Upper});
  }
  return found;
}

std::string NoScrewText(const TNoScrewInput& input, char decimalSeparator) {
  std::string text(InputField(input.Input).Label);
  text += " = " + NumberText(input.Value, decimalSeparator) + " describes no screw: it must be ";
  // NoScrewInputs skips an input without limits, so for its findings at least one of these two
  // parts follows "must be".
  if (input.Lower)
    text += (input.Lower->Inclusive ? "at least " : "above ") + LimitText(*input.Lower, decimalSeparator);
  if (input.Lower && input.Upper) text += " and ";
  if (input.Upper) text += (input.Upper->Inclusive ? "at most " : "below ") + LimitText(*input.Upper, decimalSeparator);
  text += '.';
  return text;
}

}  // namespace morvane
