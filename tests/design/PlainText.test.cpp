// The text rule every saved text field keeps: each class of character it
// refuses, the UTF-8 it refuses, the text it lets through (accents, µ, °,
// ², emoji), the length of a field, what a name adds, and how a message
// shows text that breaks it.
#include "design/PlainText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvane::design {
namespace {

using K = TTextFaultKind;

// Each row runs through FindTextFault and again through FindNameFault. The table takes both ends
// of the C1 block (U+0080 and U+009F) and both ends of each reordering run (U+202A to U+202E,
// U+2066 to U+2069), so a range check that is off by one fails here.
TEST(PlainText, EachCharacterTheRuleRefusesIsFoundWhereItStands) {
  struct TCase {
    const char* Name;
    std::string Text;
    TTextFaultKind Kind;
    // Offset of the refused character's first byte, counted from 0 in bytes, not characters: in
    // "\xC3\xA9\xC2\x9B" the two-byte é comes first, so the fault is at 2.
    std::size_t Byte;
    char32_t CodePoint;  // 0 for bytes that are not UTF-8
  };
  // The NUL row passes its length, since a string built from the bare literal would end at the NUL
  // and hold only "a". The override row is split in two because a hex escape takes every hex digit
  // after it and would swallow the "fd" of "fdp.exe".
  const std::vector<TCase> cases = {
      {"NUL", std::string("a\0b", 3), K::Control, 1, 0x00},
      {"BEL", "X\a", K::Control, 1, 0x07},
      {"tab", "a\tb", K::Control, 1, 0x09},
      {"line feed", "PP\nHomo", K::Control, 2, 0x0A},
      {"carriage return", "ok\rpwned", K::Control, 2, 0x0D},
      {"escape", "\x1b[2J", K::Control, 0, 0x1B},
      {"unit separator", "a\x1f", K::Control, 1, 0x1F},
      {"DEL", "a\x7f", K::Control, 1, 0x7F},
      {"C1 first (U+0080)", "a\xC2\x80", K::Control, 1, 0x80},
      {"C1 next line (U+0085)", "\xC2\x85", K::Control, 0, 0x85},
      {"C1 CSI (U+009B)", "\xC3\xA9\xC2\x9B", K::Control, 2, 0x9B},
      {"C1 last (U+009F)", "\xC2\x9F", K::Control, 0, 0x9F},
      {"left-to-right embedding U+202A", "a\xE2\x80\xAA", K::Reordering, 1, 0x202A},
      {"right-to-left override U+202E",
       "abc\xE2\x80\xAE"
       "fdp.exe",
       K::Reordering, 3, 0x202E},
      {"left-to-right isolate U+2066", "\xE2\x81\xA6", K::Reordering, 0, 0x2066},
      {"pop directional isolate U+2069", "x\xE2\x81\xA9", K::Reordering, 1, 0x2069},
      {"a lone continuation byte", "a\x80", K::NotUtf8, 1, 0},
      {"a character cut short", "caf\xC3", K::NotUtf8, 3, 0},
      {"a three-byte character cut short", "\xE2\x82", K::NotUtf8, 0, 0},
      {"an overlong '/'", "\xC0\xAF", K::NotUtf8, 0, 0},
      {"an overlong three-byte form", "\xE0\x80\xAF", K::NotUtf8, 0, 0},
      {"a surrogate", "\xED\xA0\x80", K::NotUtf8, 0, 0},
      {"above U+10FFFF", "\xF4\x90\x80\x80", K::NotUtf8, 0, 0},
      {"a byte no character starts with", "ok \xFF", K::NotUtf8, 3, 0},
      {"Latin-1", "Polym\xE8re", K::NotUtf8, 5, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::optional<TTextFault> fault = FindTextFault(c.Text, kMaxTextBytes);
    ASSERT_TRUE(fault.has_value());
    EXPECT_EQ(fault->Kind, c.Kind);
    EXPECT_EQ(fault->Byte, c.Byte);
    // Bytes that are not UTF-8 have no code point to compare.
    if (c.Kind != K::NotUtf8) {
      EXPECT_EQ(fault->CodePoint, c.CodePoint);
    }
    // A name keeps the same rule.
    const std::optional<TTextFault> name = FindNameFault(c.Text);
    // No row is blank or has a space at an end, so the faults that only names have can't hide the
    // expected kind. Only the kind is compared for names, not the byte.
    ASSERT_TRUE(name.has_value());
    EXPECT_EQ(name->Kind, c.Kind);
  }
}

// Several texts sit right beside a refused range: U+00A0 follows U+009F, U+202F follows U+202E and
// U+2065 precedes U+2066. An empty string passes as text, though as a name it is blank.
TEST(PlainText, PrintableTextOfAnyScriptPasses) {
  for (const std::string& text : {
           std::string(),
           std::string("PS Styron 678E"),
           std::string("Polym\u00e8re \u00e0 haute densit\u00e9"),  // accents
           std::string("\u00b5m, \u00b0C, m\u00b2, \u03b7\u2080, \u0394P"),
           std::string("\u00a0no-break space, \u00a9 sign (U+00A0, U+00A9: past the C1 block)"),
           std::string("\u202f and \u2065: beside the reordering characters"),
           std::string("\u05e2\u05d1\u05e8\u05d9\u05ea \u0627\u0644\u0639\u0631\u0628\u064a\u0629"),  // Hebrew, Arabic
           std::string("\u4e2d\u6587 \U0001F600 \U0010FFFD"),
           std::string("Rao, N. S., \"Design Formulas\", p. 25; ~ ^ | \\ { }"),
       }) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(FindTextFault(text, kMaxTextBytes).has_value());
    // Text that keeps the rule must come out of ShownText unchanged, multi-byte characters
    // included.
    EXPECT_EQ(ShownText(text), text);
  }
}

// Free text may hold tabs and line feeds, and nothing else the rule refuses.
TEST(PlainText, FreeTextMayHoldTabsAndLineFeedsOnly) {
  EXPECT_FALSE(FindTextFault("quote \" comma , newline \n tab \t \u00e9", kMaxTextBytes, TTextLines::Many));
  // The same line feed is refused once the field is a single line, so the mode decides, not the
  // character alone.
  ASSERT_TRUE(FindTextFault("newline \n", kMaxTextBytes, TTextLines::One).has_value());
  for (const std::string& text : {std::string("a\rb"), std::string("\x1b[2J"), std::string("\x0b"),
                                  std::string("\xC2\x85"), std::string("\xE2\x80\xAE"), std::string("\xFF")}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(FindTextFault(text, kMaxTextBytes, TTextLines::Many).has_value());
  }
}

// The limit is inclusive and counts bytes: exactly kMaxTextBytes passes and one more is TooLong.
// The letters used are one byte each, so here bytes and characters agree.
TEST(PlainText, AFieldMayNotPassItsLength) {
  EXPECT_FALSE(FindTextFault(std::string(kMaxTextBytes, 'x'), kMaxTextBytes).has_value());
  const std::optional<TTextFault> fault = FindTextFault(std::string(kMaxTextBytes + 1, 'x'), kMaxTextBytes);
  ASSERT_TRUE(fault.has_value());
  EXPECT_EQ(fault->Kind, K::TooLong);
  // The figures are written out, so this line must change together with kMaxTextBytes.
  EXPECT_EQ(TextFaultText(*fault), "is 8193 bytes long, more than the 8192 it may have");
  EXPECT_FALSE(FindNameFault(std::string(kMaxNameBytes, 'n')).has_value());
  ASSERT_TRUE(FindNameFault(std::string(kMaxNameBytes + 1, 'n')).has_value());
  EXPECT_EQ(FindNameFault(std::string(kMaxNameBytes + 1, 'n'))->Kind, K::TooLong);
}

TEST(PlainText, ANameIsNotBlankAndHasNoSpaceAtEitherEnd) {
  struct TCase {
    std::string Name;
    // Empty for a name that is accepted.
    std::optional<TTextFaultKind> Kind;
  };
  // Spaces alone give Blank, not EdgeSpace, although they also stand at the ends. Spaces inside a
  // name are fine, as "PS 678E" shows.
  const std::vector<TCase> cases =
      {
          {"", K::Blank},          {" ", K::Blank},         {"   ", K::Blank}, {" LDPE", K::EdgeSpace},
          {"LDPE ", K::EdgeSpace}, {" a b ", K::EdgeSpace}, {"PS 678E", {}},   {"\u00b5-grade", {}},
          {"\u00a0", {}},  // a no-break space is a character, not a blank
      };
  for (const TCase& c : cases) {
    SCOPED_TRACE("\"" + c.Name + "\"");
    const std::optional<TTextFault> fault = FindNameFault(c.Name);
    // Fatal, because the kind is read below through *c.Kind, which must hold a value whenever a
    // fault was found.
    ASSERT_EQ(fault.has_value(), c.Kind.has_value());
    if (fault) {
      EXPECT_EQ(fault->Kind, *c.Kind);
    }
  }
  EXPECT_EQ(TextFaultText(*FindNameFault(" A")), "must not start or end with a space");
  EXPECT_EQ(TextFaultText(*FindNameFault(" ")), "must not be blank");
}

// Messages count bytes from 1 while TTextFault::Byte counts from 0: the BEL in "X\a" has Byte 1
// and is reported at byte 2.
TEST(PlainText, TheFaultSaysWhichCharacterAndWhere) {
  EXPECT_EQ(TextFaultText(*FindTextFault("X\a", kMaxTextBytes)),
            "must not hold the control character U+0007 (at byte 2)");
  EXPECT_EQ(TextFaultText(*FindTextFault("PP\nHomo", kMaxTextBytes)), "must be one line of text (U+000A at byte 3)");
  // With many lines allowed, the line feed at byte 2 passes and the carriage return after it is
  // the first fault, at byte 3.
  EXPECT_EQ(TextFaultText(*FindTextFault("a\n\rb", kMaxTextBytes, TTextLines::Many)),
            "must not hold the control character U+000D (at byte 3)");
  EXPECT_EQ(TextFaultText(*FindTextFault("ab\xE2\x80\xAE", kMaxTextBytes)),
            "must not hold U+202E, which reorders the text around it (at byte 3)");
  EXPECT_EQ(TextFaultText(*FindTextFault("\xFF", kMaxTextBytes)),
            "is not UTF-8 text (a byte that starts no character at byte 1)");
}

// A message shows refused characters and stray bytes as "?", keeps the rest,
// and cuts a long text before a character, never inside one.
TEST(PlainText, ShownTextIsSafeOnATerminal) {
  struct TCase {
    std::string Text;
    // Most bytes of the text to keep. The "..." comes on top, so "abcdef" with 3 gives the six
    // bytes "abc...".
    std::size_t Max;
    std::string Shown;
  };
  // A refused character becomes one "?" however many bytes it has: the three-byte U+202E and the
  // two-byte U+009B each give one. In "ab°C" a cut at 3 would fall between the two bytes of "°",
  // so it moves back to 2.
  const std::vector<TCase> cases = {
      {"X\a\x1b]0;pwned\a", std::string::npos, "X??]0;pwned?"},
      {"\x1b[2J", std::string::npos, "?[2J"},
      {"abc\xE2\x80\xAE"
       "fdp.exe",
       std::string::npos, "abc?fdp.exe"},
      {"\xC2\x9B"
       "31m",
       std::string::npos, "?31m"},
      {"caf\xC3", std::string::npos, "caf?"},
      {"Polym\xE8re", std::string::npos, "Polym?re"},
      {"\u00b0C\u00b2", std::string::npos, "\u00b0C\u00b2"},
      {"abcdef", 3, "abc..."},
      {"ab\u00b0C", 3, "ab..."},  // "°" is two bytes: not cut in half
      {"abc", 3, "abc"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(ShownText(c.Text, c.Max), c.Shown);
    // What is shown must itself pass the rule, which also catches a cut that leaves half a
    // character behind.
    EXPECT_FALSE(FindTextFault(ShownText(c.Text, c.Max), kMaxTextBytes).has_value());
  }
}

}  // namespace
}  // namespace morvane::design
