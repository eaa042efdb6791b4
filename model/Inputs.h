#pragma once
// The nine inputs of a design: their ids, labels, initial texts, and how
// their texts become the input fields of a record.
//
//   TInputTexts texts = InitialInputTexts();      // "9.0", "0.28", ... "100.0"
//   texts[TInput::PressureDifference] = "150";
//   TCalcData d;
//   ReadInputData(d, texts, '.');                  // true, d.PressureDifference == 150

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "model/CalcData.h"

namespace morvane {

inline constexpr std::size_t kInputCount = 9;

// The inputs in reading order: the order of the window's fields, of the
// report's input section and of the command line's options.
enum class TInput : std::size_t {
  BarrelDiameter,
  ChannelDepth,
  ScrewPitch,
  FlightWidth,
  LengthRatio,
  Viscosity,
  Density,
  ScrewSpeed,
  PressureDifference,
};

// One value per input, indexed by id (or by position, for loops over all nine).
template <class T>
struct TByInput : std::array<T, kInputCount> {
  using std::array<T, kInputCount>::operator[];
  T& operator[](TInput id) { return (*this)[static_cast<std::size_t>(id)]; }
  const T& operator[](TInput id) const { return (*this)[static_cast<std::size_t>(id)]; }
};

using TInputTexts = TByInput<std::string>;
using TInputValues = TByInput<double>;

struct TInputField {
  TInput Id;
  std::string_view Label;        // "Barrel Diameter (cm)"
  std::string_view InitialText;  // "9.0"
  std::string_view OptionName;   // "barrel-diameter", the command line's and the studies' name
  std::string_view Unit;         // "cm"
  double TCalcData::*Member;
  std::string_view Symbol;  // "D", the letter the diagram and the models use (UTF-8: "ΔP")
};
extern const std::array<TInputField, kInputCount> kInputFields;

inline const TInputField& InputField(TInput id) { return kInputFields[static_cast<std::size_t>(id)]; }

// The input whose option name is `name` ("screw-speed"), if any.
std::optional<TInput> InputByOptionName(std::string_view name);

// The nine initial texts, "9.0" to "100.0".
TInputTexts InitialInputTexts();

// The nine initial texts read with "." as the separator.
TInputValues InitialInputValues();

// Converts the nine texts by the number text rule into the input fields and
// sets InputValid. Stops at the first text that fails (later fields are not
// read) and returns whether all nine were read.
bool ReadInputData(TCalcData& data, const TInputTexts& texts, char decimalSeparator);

// The nine input fields of a record.
TInputValues InputValuesOf(const TCalcData& data);

// A record with the nine inputs set and InputValid true.
TCalcData RecordOf(const TInputValues& values);

}  // namespace morvane
