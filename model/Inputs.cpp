/*
 * Keeps one table describing every input and lets loops over it convert between texts, value
 * arrays and records. Texts go through ParseNumberText into the record field that the table's
 * member pointer selects, and InputValuesOf and RecordOf copy between record and array through the
 * same pointers. The initial values take that path too, from the table's own texts, so there is no
 * second set of numbers to keep in step.
 */
#include "model/Inputs.h"

#include "model/NumberText.h"

namespace morvane {

// Row order must follow the TInput values, because InputField and the TByInput arrays index by the
// id's number; a swapped row would pair a label with another input's value.
const std::array<TInputField, kInputCount> kInputFields = {{
    {TInput::BarrelDiameter, "Barrel Diameter (cm)", "9.0", "barrel-diameter", "cm", &TCalcData::BarrelDiameter, "D"},
    {TInput::ChannelDepth, "Channel Depth (cm)", "0.28", "channel-depth", "cm", &TCalcData::ChannelDepth, "H"},
    {TInput::ScrewPitch, "Screw Pitch (cm)", "9.0", "screw-pitch", "cm", &TCalcData::ScrewPitch, "t"},
    {TInput::FlightWidth, "Flight Width para. to Screw Axis (cm)", "0.9", "flight-width", "cm", &TCalcData::FlightWidth,
     "e"},
    {TInput::LengthRatio, "L/D (-)", "10.0", "length-ratio", "-", &TCalcData::LengthRatio, "L/D"},
    {TInput::Viscosity, "Viscosity (poise)", "2000.0", "viscosity", "poise", &TCalcData::Viscosity, "\u03bc"},
    {TInput::Density, "Density (g/cm3)", "1.0", "density", "g/cm3", &TCalcData::Density, "\u03c1"},
    {TInput::ScrewSpeed, "R.P.M. (rpm)", "50.0", "screw-speed", "rpm", &TCalcData::ScrewSpeed, "N"},
    {TInput::PressureDifference, "Pressure Difference (kgf/cm2)", "100.0", "pressure-difference", "kgf/cm2",
     &TCalcData::PressureDifference, "\u0394P"},
}};

std::optional<TInput> InputByOptionName(std::string_view name) {
  for (const TInputField& field : kInputFields)
    if (field.OptionName == name) return field.Id;
  return std::nullopt;
}

TInputTexts InitialInputTexts() {
  TInputTexts texts;
  for (std::size_t i = 0; i < kInputCount; ++i) texts[i] = std::string(kInputFields[i].InitialText);
  return texts;
}

TInputValues InitialInputValues() {
  TCalcData d;
  ReadInputData(d, InitialInputTexts(), '.');
  return InputValuesOf(d);
}

bool ReadInputData(TCalcData& data, const TInputTexts& texts, char decimalSeparator) {
  for (std::size_t i = 0; i < kInputCount; ++i) {
    const std::optional<double> value = ParseNumberText(texts[i], decimalSeparator);
    if (!value) {
      // Fields before the failing text already hold new values: a bad third text leaves
      // BarrelDiameter and ChannelDepth replaced, and ScrewPitch onward untouched.
      data.InputValid = false;
      return false;
    }
    data.*kInputFields[i].Member = *value;
  }
  data.InputValid = true;
  return true;
}

TInputValues InputValuesOf(const TCalcData& data) {
  TInputValues values;
  for (std::size_t i = 0; i < kInputCount; ++i) values[i] = data.*kInputFields[i].Member;
  return values;
}

TCalcData RecordOf(const TInputValues& values) {
  TCalcData data;
  for (std::size_t i = 0; i < kInputCount; ++i) data.*kInputFields[i].Member = values[i];
  // Set without any range check; NoScrewInputs is what judges the numbers.
  data.InputValid = true;
  return data;
}

}  // namespace morvane
