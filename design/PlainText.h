#pragma once
// The one rule for the text that the program's files carry (a material's
// name, family and sources; a design's material, dies and study settings)
// and that lists, pickers and messages show on a terminal or in a window:
// valid UTF-8 on one line, holding nothing that a terminal acts on instead
// of showing it (no C0 or C1 control character, no DEL) and nothing that
// reorders the text around it (the bidirectional overrides and isolates
// U+202A-U+202E and U+2066-U+2069). Accents, "µ", "°" and "²" are text.
// A field of free text (a design's study settings) may also hold tabs and
// line feeds. Each field has a length it may not pass. The readers apply the
// same check as the writers, so a file the program saves is always one it
// reads.
//
//   if (const std::optional<TTextFault> fault = FindTextFault(family, kMaxNameBytes))
//     throw TMaterialError("family " + TextFaultText(*fault));
//
// A name (a material's, the one a design refers to) is also not blank and
// starts and ends with something other than a space.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace morvane::design {

// A name, a family, a setting's key: what a list shows in a column.
inline constexpr std::size_t kMaxNameBytes = 256;
// A source, a setting's value: a citation or a short list, never a document.
inline constexpr std::size_t kMaxTextBytes = 8192;

enum class TTextFaultKind {
  NotUtf8,     // a byte that starts no UTF-8 character, or a character cut short
  Control,     // U+0000-U+001F, U+007F, U+0080-U+009F
  Reordering,  // U+202A-U+202E, U+2066-U+2069
  TooLong,     // more bytes than the field may have
  Blank,       // a name that is empty or spaces only
  EdgeSpace,   // a name that starts or ends with a space
};

struct TTextFault {
  TTextFaultKind Kind = TTextFaultKind::NotUtf8;
  std::size_t Byte = 0;    // where the character starts, from 0 (NotUtf8, Control, Reordering)
  char32_t CodePoint = 0;  // the character (Control, Reordering)
  std::size_t Size = 0;    // the text's bytes (TooLong)
  std::size_t Limit = 0;   // the field's bytes (TooLong)
  bool OneLine = true;     // the field is one line (a line break is what is wrong)
};

// Whether a field is one line, or free text that may hold tabs and line feeds.
enum class TTextLines { One, Many };

// The first thing in `text` that breaks the rule, none when it keeps it.
// A text longer than `maxBytes` is refused before it is looked at.
std::optional<TTextFault> FindTextFault(std::string_view text, std::size_t maxBytes,
                                        TTextLines lines = TTextLines::One);
// The same for a name (kMaxNameBytes), which also must not be blank nor
// start or end with a space.
std::optional<TTextFault> FindNameFault(std::string_view name);

// What is wrong, to follow a field's name: "must not hold the control
// character U+001B (at byte 4)", "must be one line of text (U+000A at byte
// 3)", "is 3000000 bytes long, more than the 8192 it may have".
std::string TextFaultText(const TTextFault& fault);

// `text` as a message or a terminal may show it: each character the rule
// refuses, and each byte that is not UTF-8, becomes "?". At most `maxBytes`
// of `text` are shown, cut before a character, and "..." marks the cut.
std::string ShownText(std::string_view text, std::size_t maxBytes = std::string_view::npos);

}  // namespace morvane::design
