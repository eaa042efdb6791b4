/*
 * Checks a text against the number grammar by hand and builds a normalised copy as it goes, which
 * std::from_chars then converts. The scan decides what is accepted and why a text is refused; the
 * library does the rounding and finds values out of range. One index moves through the text, and
 * each part starts where the last one stopped.
 */
#include "model/NumberReader.h"

#include <charconv>
#include <string>
#include <system_error>

namespace morvane {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only `text` is folded to lower case, so `lower` must be given in lower case already.
bool SameLetters(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (Lower(text[i]) != lower[i]) return false;
  return true;
}

TNumberReading Refused(TNumberFault fault) { return {0, fault}; }

}  // namespace

TNumberReading ReadNumber(std::string_view text, char decimalSeparator) {
  if (text.empty()) return Refused(TNumberFault::Empty);
  // Runs before the other tests, so a blank anywhere decides the reason: "nan " is Blank, not
  // NotFinite.
  for (const char c : text)
    if (IsBlank(c)) return Refused(TNumberFault::Blank);

  std::size_t i = 0;
  const std::size_t n = text.size();
  if (text[0] == '+' || text[0] == '-') ++i;
  const std::string_view unsignedText = text.substr(i);
  // These words hold no leading digit and would otherwise end as NotNumber; the sign is already
  // skipped, so "-Inf" matches too.
  if (SameLetters(unsignedText, "nan") || SameLetters(unsignedText, "inf") || SameLetters(unsignedText, "infinity"))
    return Refused(TNumberFault::NotFinite);

  // The text in the C form from_chars reads: no "+", "." as the separator.
  std::string plain;
  plain.reserve(n);
  if (text[0] == '-') plain.push_back('-');
  bool digits = false;
  for (; i < n && IsDigit(text[i]); ++i) {
    plain.push_back(text[i]);
    digits = true;
  }
  // With ',' as separator, "+2,50E3" becomes "2.50e3" in `plain` and reads as 2500.
  if (i < n && text[i] == decimalSeparator) {
    plain.push_back('.');
    for (++i; i < n && IsDigit(text[i]); ++i) {
      plain.push_back(text[i]);
      digits = true;
    }
  }
  // Digits on either side of the separator count, so "5." and ".5" pass while "." alone fails.
  if (!digits) return Refused(TNumberFault::NotNumber);
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    plain.push_back('e');
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) plain.push_back(text[i++]);
    bool exponentDigits = false;
    for (; i < n && IsDigit(text[i]); ++i) {
      plain.push_back(text[i]);
      exponentDigits = true;
    }
    if (!exponentDigits) return Refused(TNumberFault::NotNumber);
  }
  // Whatever the scan could not use is left at i: "5..1" stops at its second separator.
  if (i != n) return Refused(TNumberFault::NotNumber);

  double value = 0;
  const char* last = plain.data() + plain.size();
  const auto [end, ec] = std::from_chars(plain.data(), last, value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) return Refused(TNumberFault::OutOfRange);
  if (ec != std::errc() || end != last) return Refused(TNumberFault::NotNumber);
  return {value, std::nullopt};
}

std::string_view NumberFaultText(TNumberFault fault) {
  switch (fault) {
    case TNumberFault::Empty:
      return "is empty";
    case TNumberFault::Blank:
      return "has a blank in it";
    case TNumberFault::NotFinite:
      return "is not a finite number";
    case TNumberFault::NotNumber:
      return "is not a number";
    case TNumberFault::OutOfRange:
      return "is out of the range of a number";
  }
  return "is not a number";
}

}  // namespace morvane
