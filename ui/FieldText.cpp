/*
 * Converts between doubles and field texts in either decimal style. Numbers are formatted with "."
 * first and the separator is exchanged last, so the test for a whole number works the same for
 * both styles.
 */
#include "ui/FieldText.h"

#include <array>
#include <charconv>
#include <system_error>

#include "model/NumberText.h"
#include "study/NumberFormat.h"

namespace morvane::ui {

std::string ShortestText(double value) { return study::ShortestNumber(value); }

std::string FieldText(double value, char decimalSeparator) {
  std::string text = ShortestText(value);
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";  // "9" -> "9.0"; not "inf"/"nan"
  for (char& c : text) {
    if (c == '.') c = decimalSeparator;
  }
  return text;
}

std::string RoundedFieldText(double value, char decimalSeparator) {
  // Ample room: nine digits with sign, point and exponent, as in "-1.23456789e-308", take 16
  // characters.
  std::array<char, 40> buffer{};
  // General format turns to an exponent for large figures: 1234567890 gives "1.23456789e+09",
  // while 2000 gives "2000" and then "2000.0".
  const auto [end, ec] =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::general, 9);
  std::string text = ec == std::errc() ? std::string(buffer.data(), end) : std::string("?");
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
  for (char& c : text) {
    if (c == '.') c = decimalSeparator;
  }
  return text;
}

std::optional<TInput> FirstUnreadableField(const TInputTexts& texts, char decimalSeparator) {
  for (std::size_t i = 0; i < kInputCount; ++i) {
    if (!ParseNumberText(texts[i], decimalSeparator)) return static_cast<TInput>(i);
  }
  return std::nullopt;
}

std::optional<TInputValues> FieldValues(const TInputTexts& texts, char decimalSeparator) {
  TInputValues values{};
  for (std::size_t i = 0; i < kInputCount; ++i) {
    const std::optional<double> value = ParseNumberText(texts[i], decimalSeparator);
    // One unreadable text discards all values, so a caller never gets a partly filled set.
    if (!value) return std::nullopt;
    values[i] = *value;
  }
  return values;
}

}  // namespace morvane::ui
