#pragma once
// Numbers as the input fields show them, and the fields' texts as numbers.
//
//   FieldText(9.0, '.')    -> "9.0"      FieldText(0.28, ',') -> "0,28"
//   FieldText(1e-07, '.')  -> "1e-07"    FieldText(2000, '.') -> "2000.0"
//
// The text is the shortest that reads back as the same double under the
// number text rule, with ".0" added to a whole number so that it looks like
// the initial texts.

#include <optional>
#include <string>

#include "model/Inputs.h"

namespace morvane::ui {

std::string FieldText(double value, char decimalSeparator);

// A figure converted to another unit system, as a field shows it: nine
// significant digits (the field keeps the exact figure while the text
// stands), ".0" added to a whole number.
//   RoundedFieldText(0.0078740157480314959, '.') -> "0.00787401575"
std::string RoundedFieldText(double value, char decimalSeparator);

// The nine texts read by the number text rule; nothing when any fails.
std::optional<TInputValues> FieldValues(const TInputTexts& texts, char decimalSeparator);

// The first input whose text does not read, if any.
std::optional<TInput> FirstUnreadableField(const TInputTexts& texts, char decimalSeparator);

// Shortest round-trip text of a double with "." (for files and CSV).
std::string ShortestText(double value);

}  // namespace morvane::ui
