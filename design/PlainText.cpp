// The printable-text rule: a strict UTF-8 decoder and the characters it
// refuses.
#include "design/PlainText.h"

#include <algorithm>
#include <cstdio>

namespace morvane::design {
namespace {

// The default value is the failure result. Test Size before CodePoint, since a code point of 0
// with Size 1 is a real U+0000.
struct TCharacter {
  char32_t CodePoint = 0;
  std::size_t Size = 0;  // 0: not UTF-8 at this byte
};

// The character at `at`: the shortest form only, no surrogate, at most
// U+10FFFF (RFC 3629).
TCharacter Decode(std::string_view text, std::size_t at) {
  // char may be signed; without the cast, bytes from 0x80 up could turn negative and miss the
  // ranges below.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned lead = byte(at);
  if (lead < 0x80) return {lead, 1};
  std::size_t size = 0;
  // Only the second byte's range ever narrows; later ones run from 0x80 to 0xBF.
  unsigned low = 0x80;  // the bounds of the second byte
  unsigned high = 0xBF;
  char32_t code = 0;
  // 0xC0 and 0xC1 are left out because they could only start a longer form of an ASCII character.
  if (lead >= 0xC2 && lead <= 0xDF) {
    size = 2;
    code = lead & 0x1FU;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    size = 3;
    code = lead & 0x0FU;
    if (lead == 0xE0) low = 0xA0;   // shorter forms
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    size = 4;
    code = lead & 0x07U;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return {};
  }
  // A character cut off by the end of the text is refused before its missing bytes are read.
  if (text.size() - at < size) return {};
  for (std::size_t i = 1; i < size; ++i) {
    const unsigned next = byte(at + i);
    if (next < (i == 1 ? low : 0x80U) || next > (i == 1 ? high : 0xBFU)) return {};
    // Each further byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
    code = (code << 6U) | (next & 0x3FU);
  }
  return {code, size};
}

bool IsControl(char32_t c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F); }
// What a terminal or a text view starts a new line at.
bool IsLineBreak(char32_t c) { return (c >= 0x0A && c <= 0x0D) || c == 0x85; }
// The Unicode embeddings and overrides, then the isolates, each with the characters that end them.
bool IsReordering(char32_t c) { return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069); }

std::string CodePointText(char32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

}  // namespace

std::optional<TTextFault> FindTextFault(std::string_view text, std::size_t maxBytes, TTextLines lines) {
  // Checked first, so a text that is too long is never scanned.
  if (text.size() > maxBytes) {
    TTextFault fault{TTextFaultKind::TooLong};
    fault.Size = text.size();
    fault.Limit = maxBytes;
    return fault;
  }
  for (std::size_t at = 0; at < text.size();) {
    const TCharacter c = Decode(text, at);
    if (c.Size == 0) return TTextFault{TTextFaultKind::NotUtf8, at};
    const bool tabOrLineFeed = c.CodePoint == '\t' || c.CodePoint == '\n';
    // Tab and line feed pass only where many lines are allowed; a carriage return is refused in
    // both modes.
    if (IsControl(c.CodePoint) && !(tabOrLineFeed && lines == TTextLines::Many)) {
      TTextFault fault{TTextFaultKind::Control, at, c.CodePoint};
      fault.OneLine = lines == TTextLines::One;
      return fault;
    }
    if (IsReordering(c.CodePoint)) return TTextFault{TTextFaultKind::Reordering, at, c.CodePoint};
    // Size is at least 1 here, so the loop always moves on.
    at += c.Size;
  }
  return std::nullopt;
}

std::optional<TTextFault> FindNameFault(std::string_view name) {
  if (std::optional<TTextFault> fault = FindTextFault(name, kMaxNameBytes)) return fault;
  // An empty name is blank too, so front() and back() below have a character to read.
  if (name.find_first_not_of(' ') == std::string_view::npos) return TTextFault{TTextFaultKind::Blank};
  if (name.front() == ' ' || name.back() == ' ') return TTextFault{TTextFaultKind::EdgeSpace};
  return std::nullopt;
}

std::string TextFaultText(const TTextFault& fault) {
  // Bytes are counted from 1 for the reader. The leading space suits the middle of a sentence;
  // substr(1) drops it after a bracket.
  const std::string at = " at byte " + std::to_string(fault.Byte + 1);
  switch (fault.Kind) {
    case TTextFaultKind::NotUtf8:
      return "is not UTF-8 text (a byte that starts no character" + at + ")";
    case TTextFaultKind::Control:
      // A tab in a one-line text breaks no line, so it gets the general wording below.
      if (fault.OneLine && IsLineBreak(fault.CodePoint))
        return "must be one line of text (" + CodePointText(fault.CodePoint) + at + ")";
      return "must not hold the control character " + CodePointText(fault.CodePoint) + " (" + at.substr(1) + ")";
    case TTextFaultKind::Reordering:
      return "must not hold " + CodePointText(fault.CodePoint) + ", which reorders the text around it (" +
             at.substr(1) + ")";
    case TTextFaultKind::TooLong:
      return "is " + std::to_string(fault.Size) + " bytes long, more than the " + std::to_string(fault.Limit) +
             " it may have";
    case TTextFaultKind::Blank:
      return "must not be blank";
    case TTextFaultKind::EdgeSpace:
      break;
  }
  return "must not start or end with a space";
}

std::string ShownText(std::string_view text, std::size_t maxBytes) {
  std::string shown;
  shown.reserve(std::min(text.size(), maxBytes));
  std::size_t at = 0;
  while (at < text.size()) {
    const TCharacter c = Decode(text, at);
    const std::size_t size = c.Size == 0 ? 1 : c.Size;
    // The limit counts bytes of the source and cuts between characters: with 4 allowed, "abc"
    // followed by a two-byte letter gives "abc...". The dots come on top, so the result may be
    // three bytes over the limit.
    if (at + size > maxBytes) break;
    // A refused character becomes one "?" whatever its size, while bytes that are not UTF-8 are
    // replaced one at a time, so decoding resumes at the next byte.
    if (c.Size == 0 || IsControl(c.CodePoint) || IsReordering(c.CodePoint))
      shown += '?';
    else
      shown.append(text.substr(at, size));
    at += size;
  }
  if (at < text.size()) shown += "...";
  return shown;
}

}  // namespace morvane::design
