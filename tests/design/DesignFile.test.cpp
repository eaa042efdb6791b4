// Design files: the round trip to the bit, bad files with what and where,
// special files that must not block, and saves that fail without losing the
// design already on disk.
#include "design/DesignFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>

#include "design/PlainText.h"
#include "melt/MeltVariables.h"
#include "tests/design/SaveFaults.h"
#include "tests/support/TestSupport.h"

namespace morvane::design {
namespace {

namespace fs = std::filesystem;

// Compares the stored bits and not the values: == takes -0.0 and 0.0 as equal and a NaN as unequal
// to itself, so a lost sign would go unseen and an intact NaN would look changed.
std::uint64_t Bits(double value) { return std::bit_cast<std::uint64_t>(value); }

// A design of values that are hard to carry through text. Its barrel diameter is
// 0.30000000000000004, so a test that adds screw zones must set a larger one first, as a zone's
// depth must stay below half the barrel.
TDesignFile Awkward() {
  TDesignFile file;
  TInputValues& in = file.Design.Inputs;
  in[TInput::BarrelDiameter] = 0.1 + 0.2;
  in[TInput::ChannelDepth] = 1.0 / 3.0;
  // The smallest positive double, about 4.9e-324. A writer or reader that rounds subnormal numbers
  // to zero loses it.
  in[TInput::ScrewPitch] = std::numeric_limits<double>::denorm_min();
  in[TInput::FlightWidth] = std::numeric_limits<double>::max();
  // Equal to 0.0 under ==, so the sign is checked only because ExpectSame compares through Bits.
  in[TInput::LengthRatio] = -0.0;
  in[TInput::Viscosity] = 123456789.123;
  // The next double after 1, 1.0000000000000002. It takes 17 significant digits to write; with 15
  // or 16 it would come back as 1.
  in[TInput::Density] = std::nextafter(1.0, 2.0);
  in[TInput::ScrewSpeed] = 1e21;
  in[TInput::PressureDifference] = -40;
  // One die of each of the four kinds, with the slit's finite-width flag set and a radius of 17
  // digits. The test of the written names counts these four, so a die added here changes that
  // count too.
  file.Design.Dies = {study::ParseDieText("capillary:radius=0.30000000000000004,length=2"),
                      study::ParseDieText("slit:width=5,height=0.1,length=3,finite-width"),
                      study::ParseDieText("annulus:outer=1,inner=0.9,length=4"),
                      study::ParseDieText("conductance:K=1e-7")};
  // The values hold what JSON has to escape (a quote, a line feed, a tab) and a letter outside
  // ASCII. Tabs and line feeds are control characters that the printable-text rule lets through in
  // a setting.
  file.Settings = {{"speeds", "20,50,80"}, {"note", "quote \" comma , newline \n tab \t é"}, {"", "empty key"}};
  return file;
}

// Compares the inputs, the dies and the settings, and leaves out the melt, the screw profile and
// the material. A test about one of those has to compare it itself, as the melt and screw tests
// do.
void ExpectSame(const TDesignFile& got, const TDesignFile& want) {
  // The input's position serves as the index into both the values and kInputFields, so a failure
  // is reported under the option name of the input that differs.
  for (std::size_t i = 0; i < kInputCount; ++i)
    EXPECT_EQ(Bits(got.Design.Inputs[i]), Bits(want.Design.Inputs[i])) << kInputFields[i].OptionName;
  // The loop below indexes both lists, so unequal sizes must stop here. An ASSERT in a helper
  // returns from the helper alone; the calling test carries on.
  ASSERT_EQ(got.Design.Dies.size(), want.Design.Dies.size());
  for (std::size_t d = 0; d < got.Design.Dies.size(); ++d) {
    const study::TDie& a = got.Design.Dies[d];
    const study::TDie& b = want.Design.Dies[d];
    EXPECT_EQ(a.Kind, b.Kind) << d;
    EXPECT_EQ(a.FiniteWidth, b.FiniteWidth) << d;
    // Only the dimensions that belong to the die's kind are compared. A capillary's unused slit or
    // annulus fields may differ without failing.
    for (const study::TDieDimension dim : study::DimensionsOf(a.Kind))
      EXPECT_EQ(Bits(study::DimensionValue(a, dim)), Bits(study::DimensionValue(b, dim))) << d;
  }
  EXPECT_EQ(got.Settings, want.Settings);
}

// The names of the entries of a directory.
std::vector<std::string> Entries(const fs::path& directory) {
  std::vector<std::string> names;
  // Names starting with a dot are listed too, since directory_iterator skips just "." and "..". A
  // hidden temporary left by a save therefore shows up in the comparisons.
  for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename().string());
  // directory_iterator gives the entries in no set order; sorting lets callers compare with a
  // literal list, which must itself be in byte order.
  std::sort(names.begin(), names.end());
  return names;
}

// Returns the message with which LoadDesign refuses the file. Only TDesignFileError is caught, so
// another exception type escapes and fails the calling test. A load that succeeds is recorded as a
// failure here, and the caller goes on with its own checks.
std::string LoadError(const fs::path& path) {
  try {
    LoadDesign(path);
  } catch (const TDesignFileError& e) {
    return e.what();
  }
  ADD_FAILURE() << "loaded " << path;
  return "";
}

// Takes the awkward design through the file and through text alone, then does the same for a
// default one. The TTempDir comes first because the relative names used afterwards land in its
// directory.
TEST(DesignFileTest, RoundTripIsBitForBit) {
  const test::TTempDir dir;
  const TDesignFile file = Awkward();
  SaveDesign(file, "a.json");
  ExpectSame(LoadDesign("a.json"), file);
  // The same trip without a file: if this passes and the check above fails, the fault lies in the
  // file handling and not in the JSON.
  ExpectSame(DesignFromJson(DesignToJson(file)), file);
  // Saving what was read gives the same bytes.
  SaveDesign(LoadDesign("a.json"), "b.json");
  // Equal bytes are a stronger demand than equal values: the order of the keys and the way each
  // number is written must be stable as well.
  EXPECT_EQ(test::ReadFile("a.json"), test::ReadFile("b.json"));
  // Exactly the two saved files: a temporary left by any of the saves would add a third name.
  EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"a.json", "b.json"}));

  // A default design has no dies and no settings, so the trip must also work with those lists
  // empty.
  const TDesignFile plain;
  ExpectSame(DesignFromJson(DesignToJson(plain)), plain);
}

TEST(DesignFileTest, WrittenWithFormatVersionAndInputNames) {
  // Parsed with the JSON library and not with DesignFromJson: a key renamed in both the writer and
  // the reader would still pass the round trip, but would break files already saved.
  const nlohmann::json doc = nlohmann::json::parse(DesignToJson(Awkward()));
  EXPECT_EQ(doc.at("format"), "morvane-design");
  EXPECT_EQ(doc.at("version"), 1);
  for (const TInputField& field : kInputFields) EXPECT_TRUE(doc.at("inputs").contains(field.OptionName));
  EXPECT_EQ(doc.at("dies").size(), 4U);
  EXPECT_EQ(doc.at("study").at("speeds"), "20,50,80");
}

// A valid design with one line replaced, so that messages can name the line.
std::string DesignWith(const std::string& replace, const std::string& by) {
  std::string text = R"({
  "format": "morvane-design",
  "version": 1,
  "inputs": {
    "barrel-diameter": 9.0,
    "channel-depth": 0.28,
    "screw-pitch": 9.0,
    "flight-width": 0.9,
    "length-ratio": 10.0,
    "viscosity": 2000.0,
    "density": 1.0,
    "screw-speed": 50.0,
    "pressure-difference": 100.0
  },
  "dies": ["capillary:radius=0.2,length=2"],
  "study": {"speeds": "20,50"}
})";
  // Only the first match is replaced, so the text to replace must be long enough to hit the
  // intended place: "9.0" alone would change the barrel diameter. Empty text is found at position
  // 0 and replaced by nothing, which is how DesignWith("", "") gives the design unchanged.
  const std::size_t at = text.find(replace);
  // Reports a case whose text no longer occurs in the design. Without it the case would run on the
  // unchanged, valid design and fail for a reason that is hard to see.
  EXPECT_NE(at, std::string::npos) << replace;
  // string::replace throws out_of_range when given npos, so the replacement is skipped once the
  // mismatch has been reported.
  if (at != std::string::npos) text.replace(at, replace.size(), by);
  return text;
}

TEST(DesignFileTest, BadFilesSayWhatAndWhere) {
  // The unchanged design has to be accepted; otherwise a case below could be refused for a reason
  // other than the one it sets up.
  EXPECT_NO_THROW(DesignFromJson(DesignWith("", "")));
  struct TCase {
    const char* Name;
    std::string Text;
    std::vector<std::string> Says;
  } const cases[] = {
      {"empty", "", {"line 1, column 1", "not valid JSON"}},
      {"not JSON", "hello", {"line 1, column 1", "not valid JSON"}},
      {"bad literal on line 6", DesignWith("0.28", "0.28x"), {"line 6, column 26", "not valid JSON"}},
      {"trailing comma", DesignWith("100.0\n", "100.0,\n"), {"line 14, column 3", "not valid JSON"}},
      {"cut short", DesignWith("", "").substr(0, 40), {"line 3,", "not valid JSON"}},
      {"invalid UTF-8", DesignWith("20,50", "20\xff"), {"line 16", "not valid JSON", "?"}},
      {"number too large", DesignWith("2000.0", "2e999"), {"line 10", "the number 2e999 is too large"}},
      {"a list", "[1, 2]", {"line 1, the file: expected a JSON object, found a list"}},
      {"format missing", DesignWith("\"format\": \"morvane-design\",", ""), {"\"format\" is missing"}},
      {"other format",
       DesignWith("morvane-design", "spreadsheet"),
       {"line 2, format: expected \"morvane-design\", found the string \"spreadsheet\"", "not a design file"}},
      {"newer version", DesignWith("\"version\": 1", "\"version\": 2"), {"line 3, version", "version 2"}},
      {"version as text",
       DesignWith("\"version\": 1", "\"version\": \"1\""),
       {"line 3, version: expected a whole number, found the string \"1\""}},
      {"inputs missing", R"({"format": "morvane-design", "version": 1})", {"line 1, the file: \"inputs\" is missing"}},
      {"input missing", DesignWith("\"density\": 1.0,", ""), {"line 4, inputs: \"density\" is missing"}},
      {"input as text",
       DesignWith("\"channel-depth\": 0.28", "\"channel-depth\": \"0.28\""),
       {"line 6, inputs.channel-depth: expected a number, found the string \"0.28\""}},
      {"input as true",
       DesignWith("\"density\": 1.0", "\"density\": true"),
       {"line 11, inputs.density: expected a number, found true or false"}},
      {"input as text after a byte order mark",
       "\xEF\xBB\xBF" + DesignWith("\"channel-depth\": 0.28", "\"channel-depth\": \"0.28\""),
       {"line 6, inputs.channel-depth: expected a number, found the string \"0.28\""}},
      {"escaped input as true",
       DesignWith("\"density\": 1.0", "\"dens\\u0069ty\": true"),
       {"line 11, inputs.density: expected a number, found true or false"}},
      {"unknown input",
       DesignWith("\"density\": 1.0,", "\"density\": 1.0, \"colour\": 3,"),
       {"line 11, inputs.colour: unknown field"}},
      {"unknown field",
       DesignWith("\"version\": 1,", "\"version\": 1,\n  \"extra\": {},"),
       {"line 4, extra: unknown field"}},
      {"unknown field like a list",
       DesignWith("\"version\": 1,", "\"version\": 1, \"dies[\": 1,"),
       {"line 3, dies[: unknown field"}},
      {"given twice",
       DesignWith("\"screw-speed\": 50.0,", "\"screw-speed\": 50.0,\n    \"density\": 2.0,"),
       {"line 13, inputs.density: given twice"}},
      {"dies not a list",
       DesignWith("[\"capillary:radius=0.2,length=2\"]", "{}"),
       {"line 15, dies: expected a list, found an object"}},
      {"die not a string",
       DesignWith("[\"capillary:radius=0.2,length=2\"]", "[\n\"capillary:radius=0.2,length=2\",\n 7]"),
       {"line 17, dies (item 2): expected a die as a string, found the number 7"}},
      {"bad die", DesignWith("radius=0.2", "radius=x"), {"line 15, dies (item 1): "}},
      {"setting not a string",
       DesignWith("\"speeds\": \"20,50\"", "\"speeds\": [20, 50]"),
       {"line 16, study.speeds: expected a string, found a list"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    try {
      DesignFromJson(c.Text);
      // Reached only if the text was accepted. The failure is recorded without an exception, so
      // the remaining cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const TDesignFileError& e) {
      for (const std::string& part : c.Says) EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
    }
  }
}

// Every text a design file carries keeps the printable-text rule
// (design/PlainText.h): a file that breaks it is refused with the field and
// its line, and the message shows the text as "?" where it breaks it.
TEST(DesignFileTest, TextThatATerminalWouldActOnIsRefused) {
  const std::string name = R"("speeds": "20,50")";
  // A lookup that finds no material whatever the name, so the material cases below are decided by
  // the text rule and not by what a library holds.
  const TMaterialLookup none = [](const std::string&) -> std::optional<TMaterial> { return std::nullopt; };
  // Bytes are counted from 1: in "20" followed by an escape character the offender is at byte 3.
  // The length limit is inclusive: 8192 bytes pass, and the case with kMaxTextBytes + 1 has 8193.
  struct TCase {
    const char* Name;
    std::string Text;
    std::string Says;
  } const cases[] = {
      {"an escape in a setting", DesignWith(name, R"("speeds": "20\u001b[2J")"),
       "line 16, study.speeds: the setting must not hold the control character U+001B (at byte 3)"},
      {"a carriage return in a setting", DesignWith(name, R"("speeds": "20\rpwned")"),
       "study.speeds: the setting must not hold the control character U+000D"},
      {"a bell in a setting's key", DesignWith(name, R"("sp\u0007eeds": "20")"),
       "line 16, study.sp?eeds: the key must not hold the control character U+0007"},
      {"an override in a setting", DesignWith(name, R"("speeds": "20\u202e05")"),
       "study.speeds: the setting must not hold U+202E, which reorders the text around it"},
      {"a C1 control in a setting", DesignWith(name, R"("speeds": "\u009b31m")"),
       "study.speeds: the setting must not hold the control character U+009B"},
      {"a setting too long", DesignWith(name, "\"speeds\": \"" + std::string(kMaxTextBytes + 1, '1') + "\""),
       "study.speeds: the setting is 8193 bytes long, more than the 8192 it may have"},
      {"an escape in a die", DesignWith("capillary:radius=0.2", "capillary:radius=0.2\\u001b"),
       "line 15, dies (item 1): the die must not hold the control character U+001B"},
      {"an escape in the material",
       DesignWith("\"version\": 1,", "\"version\": 1, \"material\": \"LDPE\\u001b]0;x\\u0007\","),
       "line 3, material: the name must not hold the control character U+001B"},
      {"a material's name with a space at the end",
       DesignWith("\"version\": 1,", "\"version\": 1, \"material\": \"LDPE \","),
       "line 3, material: the name must not start or end with a space"},
      {"a blank material", DesignWith("\"version\": 1,", "\"version\": 1, \"material\": \"  \","),
       "line 3, material: the name must not be blank"},
      {"an escape in an unknown key", DesignWith("\"version\": 1,", "\"version\": 1, \"\\u001b[2J\": 1,"),
       "line 3, ?[2J: unknown field"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    try {
      DesignFromJson(c.Text, none);
      ADD_FAILURE() << "accepted";
    } catch (const TDesignFileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Says), std::string::npos) << e.what();
      // The message may itself be printed on a terminal, so the raw escape character must not be
      // passed on in it, even when it stood in a key that the message names.
      EXPECT_EQ(std::string(e.what()).find('\x1b'), std::string::npos) << e.what();
    }
  }
  // Free text may hold tabs and line feeds, and text of any script.
  const TDesignFile read = DesignFromJson(DesignWith(name, R"("note": "a\tb\nc \u00b5m \u00b0C m\u00b2")"), none);
  // The reader decoded this text from JSON escapes and the compiler made the expected one, so the
  // two agree only where string literals are encoded as UTF-8.
  EXPECT_EQ(read.Settings.at("note"), "a\tb\nc \u00b5m \u00b0C m\u00b2");
}

// A save that the reader would refuse is itself refused before anything is
// written: text that breaks the rule, or a file larger than a design may be.
TEST(DesignFileTest, ASaveTheReaderWouldRefuseLeavesTheOldFile) {
  const test::TTempDir dir;
  // The old content is no design at all. A save doesn't need to read what it replaces, and the
  // plain text makes it easy to see whether the file was touched.
  test::WriteFile("design.json", "the old design");
  TDesignFile escape;
  escape.Settings["speeds"] = "20\x1b[2J";
  TDesignFile override;
  // E2 80 AE is the UTF-8 form of U+202E, the character the refusal names.
  override.Settings["note"] = "abc\xE2\x80\xAE";
  TDesignFile badKey;
  // Written as \a because a hexadecimal escape takes in every hex digit after it: \x07 followed by
  // "eeds" would swallow e, e and d. In "\x1b[2J" above, the bracket ends the escape.
  badKey.Settings["sp\aeeds"] = "20";
  TDesignFile badMaterial;
  // The space is at the start here; the reader's test has it at the end. The wording differs as
  // well: a save says "the material's name" where the reader says "the name".
  badMaterial.Material = " LDPE";
  TDesignFile large;  // each setting in its limit, the whole beyond 1 MiB
  // 130 settings of 8192 bytes are 1,064,960 bytes, beyond the 1,048,576 of 1 MiB, though each one
  // is at its own limit and not over it. So only the check on the whole file can refuse this
  // design.
  for (int i = 0; i < 130; ++i) large.Settings["setting " + std::to_string(i)] = std::string(kMaxTextBytes, 'x');
  struct TCase {
    const char* Name;
    // A reference, so the table doesn't copy the design of more than 1 MiB. The designs are
    // declared before the table and outlive it.
    const TDesignFile& File;
    const char* Says;
  } const cases[] = {
      {"an escape in a setting", escape, "study.speeds: the setting must not hold the control character U+001B"},
      {"an override in a setting", override, "study.note: the setting must not hold U+202E"},
      {"a bell in a key", badKey, "study.sp?eeds: the key must not hold the control character U+0007"},
      {"a material's name with a space", badMaterial, "the material's name must not start or end with a space"},
      {"larger than a design may be", large, "larger than the 1 MiB a design may have"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    try {
      SaveDesign(c.File, "design.json");
      ADD_FAILURE() << "saved";
    } catch (const TDesignFileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Says), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("\"design.json\""), std::string::npos) << e.what();
    }
    // Checked after every case and not once at the end, so that the trace names the case that
    // touched the file or left a temporary.
    EXPECT_EQ(test::ReadFile("design.json"), "the old design");
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"design.json"});
  }
  // Just within: saved and read back.
  large.Settings.erase("setting 0");
  // Three settings must go: 128 values of 8192 bytes already make exactly 1 MiB before any key or
  // quote is counted. With 127 they take 1,040,384 bytes, which leaves 8192 for everything else in
  // the file.
  large.Settings.erase("setting 1");
  large.Settings.erase("setting 2");
  SaveDesign(large, "design.json");
  EXPECT_EQ(LoadDesign("design.json").Settings, large.Settings);
}

// A die, a zone or a profile setting that the reader would refuse is named
// by its part, its number and its rule, and nothing is written: the file
// could not be opened again (the reader refuses the text it would be).
TEST(DesignFileTest, ASaveNamesTheDieZoneOrSettingThatCouldNotBeReadBack) {
  const test::TTempDir dir;
  using TPart = TDesignRefusal::TPart;
  // Builds a design that may be saved and applies one change to it, so a refusal can come only
  // from that change. With a barrel of 6.35 a depth must be below 3.175: the 0.8 of both zones
  // passes, and the 4 set in a case below does not.
  const auto design = [](const std::function<void(study::TStudyDesign&)>& change) {
    TDesignFile file;
    file.Design.Inputs[TInput::BarrelDiameter] = 6.35;
    file.Design.Dies = {study::ParseDieText("capillary:radius=0.2,length=2")};
    file.Design.Profile.Zones = {{6, 0.8, 0.8, std::nullopt}, {8, 0.8, 0.3, 215}};
    change(file.Design);
    return file;
  };
  // Sets the fields directly, because ParseDieText would refuse such dimensions before a die
  // existed. The length is a valid 2, and dimensions the kind does not use are passed as 0, so the
  // radii decide the outcome.
  const auto die = [](study::TDieKind kind, double radius, double outer, double inner) {
    study::TDie d;
    d.Kind = kind;
    d.Radius = radius;
    d.Outer = outer;
    d.Inner = inner;
    d.Length = 2;
    return d;
  };
  // Shows that the base design passes the check; without this, the refusals below would prove
  // nothing about the changes.
  ASSERT_FALSE(CheckDesignForSave(design([](study::TStudyDesign&) {})).has_value());
  struct TCase {
    const char* Name;
    TDesignFile File;
    TPart Part;
    // Counts from 1, as the messages do: a die added after the base one is number 2, one inserted
    // before it is number 1. Settings have no number and give 0.
    std::size_t Index;
    const char* Says;
  } const cases[] = {
      {"a die's radius below 0",
       design([&](study::TStudyDesign& d) { d.Dies.push_back(die(study::TDieKind::Capillary, -0.2, 0, 0)); }),
       TPart::Die, 2, "Die 2 (capillary): the radius must be a positive number, not -0.2."},
      {"an annulus's inner radius at its outer", design([&](study::TStudyDesign& d) {
         // Equal radii leave no gap, so the inner one must be strictly smaller: 0.5 against 0.5 is
         // refused.
         d.Dies.insert(d.Dies.begin(), die(study::TDieKind::Annulus, 0, 0.5, 0.5));
       }),
       TPart::Die, 1, "Die 1 (annulus): the inner radius (0.5) must be less than the outer radius (0.5)."},
      {"a zone's depth below 0", design([](study::TStudyDesign& d) { d.Profile.Zones[1].EndDepth = -0.1; }),
       TPart::Zone, 2, "Zone 2: A zone's channel depth must be above 0 (depth = -0.1)."},
      {"a zone deeper than half the barrel", design([](study::TStudyDesign& d) { d.Profile.Zones[0].StartDepth = 4; }),
       TPart::Zone, 1, "Zone 1: "},
      {"a zone of no turns", design([](study::TStudyDesign& d) { d.Profile.Zones[1].Turns = 0; }), TPart::Zone, 2,
       "Zone 2: "},
      {"a barrel below absolute zero", design([](study::TStudyDesign& d) { d.Profile.BarrelTemperature = -300; }),
       TPart::Setting, 0, "The barrel temperature must be above absolute zero (barrel temperature = -300 degC)."},
      {"a temperature limit below absolute zero",
       design([](study::TStudyDesign& d) { d.Profile.TemperatureLimit = -274; }), TPart::Setting, 0,
       "The temperature limit must be above absolute zero"},
      {"melting from a turn below 0", design([](study::TStudyDesign& d) { d.Profile.Melting.Given.StartTurn = -1; }),
       TPart::Setting, 0, "Melting must start at a turn from 0 on"},
      {"a heat transfer coefficient below 0", design([](study::TStudyDesign& d) { d.Profile.HeatTransfer = -5; }),
       TPart::Setting, 0, "The heat transfer coefficient must be 0 or more (heat transfer coefficient = -5)."},
      // The march refuses a coefficient beyond the number range as one below 0.
      {"an infinite heat transfer coefficient",
       design([](study::TStudyDesign& d) { d.Profile.HeatTransfer = std::numeric_limits<double>::infinity(); }),
       TPart::Setting, 0, "The heat transfer coefficient must be 0 or more"},
      {"a heat transfer coefficient that is no number",
       design([](study::TStudyDesign& d) { d.Profile.HeatTransfer = std::numeric_limits<double>::quiet_NaN(); }),
       TPart::Setting, 0, "The heat transfer coefficient must be 0 or more"},
  };
  test::WriteFile("design.json", "the old design");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The check needs no file and gives the refusal in parts. The save below must then refuse the
    // same design with the same words.
    const std::optional<TDesignRefusal> refusal = CheckDesignForSave(c.File);
    // An ASSERT, since the lines after it read through the optional.
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->Part, c.Part);
    EXPECT_EQ(refusal->Index, c.Index);
    EXPECT_NE(refusal->Text.find(c.Says), std::string::npos) << refusal->Text;
    // The die's refusal or the screw's error, for a front end to write in its own units.
    EXPECT_EQ(refusal->Die.has_value(), c.Part == TPart::Die);
    // Zones and settings share the screw's error. Together with the check above, this requires
    // exactly one of Die and Screw to be set in each refusal.
    EXPECT_EQ(refusal->Screw.has_value(), c.Part != TPart::Die);
    try {
      SaveDesign(c.File, "design.json");
      ADD_FAILURE() << "saved";
    } catch (const TDesignFileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Says), std::string::npos) << e.what();
    }
    EXPECT_EQ(test::ReadFile("design.json"), "the old design");
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"design.json"});
    // Confirms that the save was right to refuse. The exception may come from either call:
    // DesignToJson itself rejects a number that is not finite, while a finite but invalid value
    // has to be refused by the reader.
    EXPECT_THROW(DesignFromJson(DesignToJson(c.File)), TDesignFileError);
  }
}

// A key given twice is refused however it is written: the parser would keep
// the last one, and keys compare as the parser reads them (escapes undone, a
// byte order mark skipped), in every object of the file.
TEST(DesignFileTest, AKeyGivenTwiceIsRefusedHoweverItIsWritten) {
  const std::string bom = "\xEF\xBB\xBF";
  const std::string deep = std::string(70, '[') + R"({"x": 1, "\u0078": 2})" + std::string(70, ']');
  // Some cases break a second rule as well: study.speeds is given as an object, and the first die
  // is the number 1. The expected message is about the key given twice, so duplicates must be
  // looked for before the types are checked.
  const struct {
    const char* Name;
    std::string Text;
    const char* Says;
  } cases[] = {
      {"plain", DesignWith("\"density\": 1.0,", "\"density\": 1.0, \"density\": 7.0,"),
       "line 11, inputs.density: given twice"},
      {"after a byte order mark", bom + DesignWith("\"density\": 1.0,", "\"density\": 1.0, \"density\": 7.0,"),
       "line 11, inputs.density: given twice"},
      {"escaped the second time", DesignWith("\"density\": 1.0,", "\"density\": 1.0, \"dens\\u0069ty\": 7.0,"),
       "line 11, inputs.density: given twice"},
      {"escaped the first time, on the line before",
       DesignWith("\"density\": 1.0,", "\"d\\u0065nsity\": 1.0,\n    \"density\": 7.0,"),
       "line 12, inputs.density: given twice"},
      {"escaped, after a byte order mark",
       bom + DesignWith("\"density\": 1.0,", "\"density\": 1.0, \"\\u0064ensity\": 7.0,"),
       "line 11, inputs.density: given twice"},
      {"at the top, escaped", DesignWith("\"version\": 1,", "\"version\": 1,\n  \"form\\u0061t\": \"x\","),
       "line 4, format: given twice"},
      {"in the melt, escaped",
       DesignWith("\"speeds\": \"20,50\"}",
                  "\"speeds\": \"20,50\"},\n  \"melt\": {\"model\": \"power-law\", \"consistency\": 20000, "
                  "\"flow-index\": 0.4, \"consist\\u0065ncy\": 7}"),
       "line 17, melt.consistency: given twice"},
      {"in a nested object", DesignWith("\"20,50\"", "{\"a/b\": 1,\n \"a\\/b\": 2}"),
       "line 17, study.speeds.a/b: given twice"},
      {"in an object in a list", DesignWith("[\"capillary:radius=0.2,length=2\"]", R"([1, {"x": 1, "\u0078": 2}])"),
       "line 15, dies (item 2).x: given twice"},
      {"nested more than 64 levels deep", DesignWith("\"20,50\"", deep), "the key \"x\" is given twice in one object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    try {
      const TDesignFile file = DesignFromJson(c.Text);
      // The density tells which value won if the text was accepted: 7 means that the later key
      // silently replaced the 1 given first.
      ADD_FAILURE() << "accepted, density " << file.Design.Inputs[TInput::Density];
    } catch (const TDesignFileError& e) {
      // Compares the whole message and not a part of it, so added words fail too. DesignFromJson
      // knows no file, hence no file name is expected here.
      EXPECT_EQ(std::string(e.what()), c.Says);
    }
  }
}

// A hostile file nests as deep as its size allows: refused like any other.
TEST(DesignFileTest, DeepNestingIsRefusedPlainly) {
  // The brackets take 2 x 400,000 = 800,000 bytes, which stays under 1 MiB, so the size limit
  // would not stop such a file. A parser or checker that calls itself once per level could run out
  // of stack here.
  const std::size_t depth = 400'000;
  const std::string nested = std::string(depth, '[') + std::string(depth, ']');
  try {
    DesignFromJson(DesignWith("\"20,50\"", nested));
    ADD_FAILURE() << "accepted";
  } catch (const TDesignFileError& e) {
    // The same message that a shallow list gives: the depth must not change how the wrong type is
    // reported.
    EXPECT_NE(std::string(e.what()).find("line 16, study.speeds: expected a string, found a list"), std::string::npos)
        << e.what();
  }
}

// ExpectSame does not look at the melt, so each option is compared here by hand. A new melt option
// needs its own line in this test.
TEST(DesignFileTest, KeepsTheMelt) {
  TDesignFile file = Awkward();
  melt::TMeltOptions& m = file.Design.Melt;
  m.Melt.Model = melt::TMeltModel::PowerLaw;
  m.Melt.Consistency = 21234.5;
  m.Melt.FlowIndex = 0.37;
  m.Melt.Temperature = 231.25;
  m.Melt.ReferenceTemperature = 200;
  m.Melt.TemperatureSensitivity = 0.0123;
  m.FlightClearance = 0.015;
  m.HeatCapacity = 1.9;
  const TDesignFile back = DesignFromJson(DesignToJson(file));
  const melt::TMeltOptions& b = back.Design.Melt;
  EXPECT_EQ(b.Melt.Model, m.Melt.Model);
  EXPECT_EQ(b.Melt.Consistency, m.Melt.Consistency);
  EXPECT_EQ(b.Melt.FlowIndex, m.Melt.FlowIndex);
  EXPECT_EQ(b.Melt.Temperature, m.Melt.Temperature);
  EXPECT_EQ(b.Melt.ReferenceTemperature, m.Melt.ReferenceTemperature);
  EXPECT_EQ(b.Melt.TemperatureSensitivity, m.Melt.TemperatureSensitivity);
  EXPECT_EQ(b.FlightClearance, m.FlightClearance);
  EXPECT_EQ(b.HeatCapacity, m.HeatCapacity);
  // The report's own melt writes no melt field.
  EXPECT_FALSE(nlohmann::json::parse(DesignToJson(TDesignFile{})).contains("melt"));

  // Range errors are reported for the melt as a whole ("melt: ..."), while wrong names and types
  // are reported with the option's path. The negative clearance comes without a model, so the
  // flight clearance is checked even for the default melt.
  const struct {
    const char* Name;
    std::string Melt;
    const char* Says;
  } cases[] = {
      {"unknown model", R"("melt": {"model": "bingham"},)",
       "melt.model: expected \"newtonian\", \"power-law\", \"carreau-yasuda\" or \"cross-wlf\""},
      {"unknown option", R"("melt": {"colour": 3},)", "melt.colour: unknown field"},
      {"option as text", R"("melt": {"flow-index": "0.4"},)", "melt.flow-index: expected a number"},
      {"flow index out of range", R"("melt": {"model": "power-law", "consistency": 1e4, "flow-index": 3},)",
       "melt: The melt's flow index must lie in (0, 1.5]"},
      {"negative clearance", R"("melt": {"flight-clearance": -0.1},)", "melt: The flight clearance"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    try {
      // The melt goes in front of the dies line; each melt text ends with a comma to keep the JSON
      // valid, so the refusal is not a syntax error.
      DesignFromJson(DesignWith("\"dies\":", c.Melt + "\n  \"dies\":"));
      ADD_FAILURE() << "accepted";
    } catch (const TDesignFileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Says), std::string::npos) << e.what();
    }
  }
}

TEST(DesignFileTest, KeepsTheScrew) {
  TDesignFile file = Awkward();
  // Awkward's barrel of about 0.3 allows depths below 0.15 only, and the reader would refuse the
  // 0.8 of the zones below. Half of 6.35 is 3.175, which leaves room.
  file.Design.Inputs[TInput::BarrelDiameter] = 6.35;
  study::TProfileSettings& p = file.Design.Profile;
  // The values are the turns, the depth at the start, the depth at the end and the zone's own
  // barrel temperature. One zone sets that temperature and two leave it out, so both forms are
  // carried through the file.
  p.Zones = {{6, 0.8, 0.8, std::nullopt}, {6, 0.8, 0.1 + 0.2, 215.5}, {8, 1.0 / 3.0, 1.0 / 3.0, std::nullopt}};
  p.BarrelTemperature = 200;
  p.HeatTransfer = 512.25;
  p.InletPressure = -0.5;
  p.Factors = screw::TFactorSet::Exact;
  p.TemperatureLimit = 249.75;
  p.PressureLimit = 301;
  p.Melting.Given.MeltingPoint = 110.25;
  p.Melting.Given.SolidDensity = 0.1 + 0.45;
  p.Melting.Given.StartTurn = 2.5;
  p.Melting.Feed = study::TFeedState::Pellets;
  p.Melting.Conveying = {0.1 + 0.4, 1.0 / 3.0, 0.03};
  const TDesignFile back = DesignFromJson(DesignToJson(file));
  ExpectSame(back, file);
  // ExpectSame leaves the profile out, so it is compared separately, as a whole.
  EXPECT_EQ(back.Design.Profile, p);
  for (const screw::TFactorSet factors : {screw::TFactorSet::None, screw::TFactorSet::Report}) {
    // p still refers to the profile inside file, so this changes the design that the next line
    // writes. Exact was covered above, and the loop adds the other two sets.
    p.Factors = factors;
    EXPECT_EQ(DesignFromJson(DesignToJson(file)).Design.Profile.Factors, factors);
  }

  // A design without zones or conditions writes no screw, and a file
  // without one (every file written before) has the defaults.
  EXPECT_FALSE(nlohmann::json::parse(DesignToJson(Awkward())).contains("screw"));
  EXPECT_EQ(DesignFromJson(DesignWith("", "")).Design.Profile, study::TProfileSettings{});
  // Only what differs is written.
  TDesignFile one;
  one.Design.Profile.HeatTransfer = 500;
  // dump() without arguments writes no spaces, and nlohmann::json sorts its keys, so the text can
  // be compared exactly. A whole number held as a double keeps its ".0".
  EXPECT_EQ(nlohmann::json::parse(DesignToJson(one)).at("screw").dump(), R"({"heat_transfer":500.0})");
  // The melting data given, by their names; a material's come with it.
  TDesignFile melting;
  melting.Design.Profile.Melting.Given.HeatOfFusion = 130;
  // Set on the material's side and not among the given data, so it must not turn up in the written
  // screw.
  melting.Design.Profile.Melting.Material.MeltingPoint = 115;
  EXPECT_EQ(nlohmann::json::parse(DesignToJson(melting)).at("screw").dump(), R"({"melting":{"heat_of_fusion":130.0}})");
  // With the given data cleared, only the material's melting point is left, and that alone must
  // not cause a screw to be written.
  melting.Design.Profile.Melting.Given = {};
  EXPECT_FALSE(nlohmann::json::parse(DesignToJson(melting)).contains("screw"));
  // The feed and the plug's friction, as given; melt fed is kept as a setting too.
  melting.Design.Profile.Melting.Feed = study::TFeedState::Melt;
  melting.Design.Profile.Melting.Conveying.FrictionScrew = 0.25;
  // "conveying" comes before "feed" because the parsed object sorts its keys; this says nothing
  // about their order in the file.
  EXPECT_EQ(nlohmann::json::parse(DesignToJson(melting)).at("screw").dump(),
            R"({"conveying":{"friction_screw":0.25},"feed":"melt"})");
  EXPECT_EQ(DesignFromJson(DesignToJson(melting)).Design.Profile.Melting.Feed, study::TFeedState::Melt);
  // A taper-free zone may leave out its end depth.
  const TDesignFile short_ =
      DesignFromJson(DesignWith("\"dies\":", R"("screw": {"zones": [{"turns": 4, "depth_in": 0.3}]},
  "dies":)"));
  // The third value is the end depth: with depth_out left out it takes the 0.3 of depth_in.
  EXPECT_EQ(short_.Design.Profile.Zones, (std::vector<screw::TZone>{{4, 0.3, 0.3, std::nullopt}}));
  // A value that cannot be written is refused before anything is written.
  one.Design.Profile.Zones = {{std::numeric_limits<double>::infinity(), 0.3, 0.3, std::nullopt}};
  EXPECT_THROW(DesignToJson(one), TDesignFileError);

  const struct {
    const char* Name;
    std::string Screw;
    const char* Says;
  } cases[] = {
      {"not an object", R"("screw": [1],)", "line 16, screw: expected an object, found a list"},
      {"unknown key", R"("screw": {"colour": 3},)", "line 16, screw.colour: unknown field"},
      {"zones not a list", R"("screw": {"zones": {}},)", "line 16, screw.zones: expected a list, found an object"},
      {"zone not an object", R"("screw": {"zones": [{"turns": 4, "depth_in": 0.3},
 7]},)",
       "line 17, screw.zones (zone 2): expected a zone as an object, found a number"},
      {"zone without turns", R"("screw": {"zones": [{"depth_in": 0.3}]},)",
       "line 16, screw.zones (zone 1): \"turns\" is missing"},
      {"zone without depth", R"("screw": {"zones": [{"turns": 4}]},)",
       "line 16, screw.zones (zone 1): \"depth_in\" is missing"},
      {"unknown zone key", R"("screw": {"zones": [{"turns": 4, "depth_in": 0.3, "pitch": 9}]},)",
       "line 16, screw.zones (zone 1).pitch: unknown field"},
      {"turns as text", R"("screw": {"zones": [{"turns": "4", "depth_in": 0.3}]},)",
       "line 16, screw.zones (zone 1).turns: expected a number, found the string \"4\""},
      {"no turns", R"("screw": {"zones": [{"turns": 0, "depth_in": 0.3}]},)",
       "line 16, screw.zones (zone 1).turns: A zone's turns must be above 0, found 0"},
      {"negative end depth", R"("screw": {"zones": [{"turns": 4, "depth_in": 0.3, "depth_out": -0.1}]},)",
       "line 16, screw.zones (zone 1).depth_out: A zone's channel depth must be above 0, found -0.1"},
      {"too deep for the barrel", R"("screw": {"zones": [{"turns": 4, "depth_in": 0.3},
 {"turns": 4, "depth_in": 4.5}]},)",
       "line 17, screw.zones (zone 2).depth_in: A zone's channel depth must be less than half the barrel diameter "
       "(4.5), found 4.5"},
      {"barrel temperature too large", R"("screw": {"zones": [{"turns": 4, "depth_in": 0.3,
 "barrel_temperature": 1e999}]},)",
       "the number 1e999 is too large"},
      // Temperatures above absolute zero, melting data by their rules given or not.
      {"zone's barrel below absolute zero", R"("screw": {"zones": [{"turns": 4, "depth_in": 0.3,
 "barrel_temperature": -300}]},)",
       "line 17, screw.zones (zone 1).barrel_temperature: A zone's barrel temperature must be above absolute zero, "
       "found -300"},
      {"barrel below absolute zero", R"("screw": {"barrel_temperature": -500},)",
       "line 16, screw.barrel_temperature: The barrel temperature must be above absolute zero, found -500"},
      {"limit at absolute zero", R"("screw": {"temperature_limit": -273.15},)",
       "line 16, screw.temperature_limit: The temperature limit must be above absolute zero, found -273.15"},
      {"feed below absolute zero", R"("screw": {"melting": {"melting_point": 110, "solid_temperature": -1e6}},)",
       "line 16, screw.melting.solid_temperature: The feed temperature must be above absolute zero, found -1e+06"},
      {"melting point below absolute zero", R"("screw": {"melting": {"melting_point": -500}},)",
       "line 16, screw.melting.melting_point: The melting point must be above absolute zero, found -500"},
      {"unused conductivity below 0", R"("screw": {"melting": {"melt_conductivity": -1}},)",
       "line 16, screw.melting.melt_conductivity: The melt's thermal conductivity must be above 0, found -1"},
      {"melt below absolute zero", R"("melt": {"model": "newtonian", "melt-temperature": -500},)",
       "melt: The melt temperature must be above absolute zero (got -500 degC)"},
      {"negative heat transfer", R"("screw": {"heat_transfer": -5},)",
       "line 16, screw.heat_transfer: the heat transfer coefficient must be 0 or more, found -5"},
      {"unknown shape factors", R"("screw": {"shape_factors": "fits"},)",
       "line 16, screw.shape_factors: expected \"report\", \"exact\" or \"none\", found the string \"fits\""},
      {"limit as null", R"("screw": {"pressure_limit": null},)",
       "line 16, screw.pressure_limit: expected a number, found null"},
      {"inlet pressure as text", R"("screw": {"inlet_pressure": "0"},)",
       "line 16, screw.inlet_pressure: expected a number, found the string \"0\""},
      {"given twice", R"("screw": {"heat_transfer": 5, "heat_transfer": 6},)",
       "line 16, screw.heat_transfer: given twice"},
      {"unknown melting datum", R"("screw": {"melting": {"melting_temperature": 110}},)",
       "line 16, screw.melting.melting_temperature: unknown field"},
      {"melting point as text", R"("screw": {"melting": {"melting_point": "110"}},)",
       "line 16, screw.melting.melting_point: expected a number, found the string \"110\""},
      {"melting not an object", R"("screw": {"melting": 110},)",
       "line 16, screw.melting: expected an object, found a number"},
      {"an unknown feed", R"("screw": {"feed": "powder"},)",
       "line 16, screw.feed: expected \"melt\" or \"pellets\", found the string \"powder\""},
      {"an unknown conveying datum", R"("screw": {"conveying": {"friction_flank": 0.2}},)",
       "line 16, screw.conveying.friction_flank: unknown field"},
      {"no barrel friction", R"("screw": {"conveying": {"friction_barrel": 0}},)",
       "line 16, screw.conveying.friction_barrel: The barrel's friction coefficient must be above 0, found 0"},
      {"a screw friction below 0", R"("screw": {"conveying": {"friction_screw": -0.1}},)",
       "line 16, screw.conveying.friction_screw: The screw's friction coefficient must be 0 or more, found -0.1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    try {
      // The screw texts end with a comma, as the study still follows them in the object.
      DesignFromJson(DesignWith("\"study\":", c.Screw + "\n  \"study\":"));
      ADD_FAILURE() << "accepted";
    } catch (const TDesignFileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Says), std::string::npos) << e.what();
    }
  }
}

// A Carreau-Yasuda and a Cross-WLF melt come back with every parameter to
// the bit, and the file holds the model's own keys only, in the shown order.
TEST(DesignFileTest, KeepsTheCarreauYasudaAndCrossWlfMelts) {
  // Both designs set only parameters their own model uses, and Temperature is left unset here but
  // given for the Cross-WLF melt. This shows in the expected keys below.
  TDesignFile cy = Awkward();
  cy.Design.Melt.Melt.Model = melt::TMeltModel::CarreauYasuda;
  cy.Design.Melt.Melt.ZeroShearViscosity = 0.1 + 2e4;
  cy.Design.Melt.Melt.RelaxationTime = 1.0 / 3.0;
  cy.Design.Melt.Melt.YasudaA = 1.7;
  cy.Design.Melt.Melt.FlowIndex = 0.37;
  cy.Design.Melt.Melt.InfiniteShearViscosity = 2.5;
  cy.Design.Melt.Melt.ReferenceTemperature = 210;
  cy.Design.Melt.Melt.TemperatureSensitivity = 0.011;
  TDesignFile cross = Awkward();
  cross.Design.Melt.Melt.Model = melt::TMeltModel::CrossWlf;
  cross.Design.Melt.Melt.FlowIndex = 0.252;
  cross.Design.Melt.Melt.CrossStress = 308000;
  cross.Design.Melt.Melt.WlfD1 = 4.76e11;
  cross.Design.Melt.Melt.WlfD2 = 100;
  cross.Design.Melt.Melt.WlfA1 = 25.7;
  cross.Design.Melt.Melt.WlfA2 = 61.06;
  cross.Design.Melt.Melt.Temperature = 230;
  // melt-temperature is listed only for the design that sets it, while flight-clearance and
  // heat-capacity are written for both although neither design sets them. Each key is followed by
  // a space, the last one too, to match how the loop joins them.
  const struct {
    const TDesignFile& File;
    const char* Keys;
  } cases[] = {
      {cy,
       "model zero-shear-viscosity relaxation-time yasuda-a flow-index infinite-shear-viscosity "
       "reference-temperature temperature-sensitivity flight-clearance heat-capacity "},
      {cross,
       "model flow-index cross-stress wlf-d1 wlf-d2 wlf-a1 wlf-a2 melt-temperature flight-clearance heat-capacity "},
  };
  for (const auto& c : cases) {
    const std::string text = DesignToJson(c.File);
    // ordered_json keeps the keys in the order of the text; plain json would sort them, and the
    // order could not be checked.
    const nlohmann::ordered_json doc = nlohmann::ordered_json::parse(text);
    std::string keys;
    for (const auto& [key, value] : doc["melt"].items()) keys += key + " ";
    EXPECT_EQ(keys, c.Keys);
    const TDesignFile back = DesignFromJson(text);
    const melt::TMelt& a = back.Design.Melt.Melt;
    const melt::TMelt& b = c.File.Design.Melt.Melt;
    EXPECT_EQ(a.Model, b.Model);
    // Goes through the table of melt variables, so a parameter added to the table is compared
    // without a change here. Parameters of other models are included: one that was unset must come
    // back unset.
    for (const melt::TMeltVariableInfo& v : melt::kMeltVariables) {
      SCOPED_TRACE(std::string(v.Name));
      const std::optional<double> got = v.Get(back.Design.Melt);
      const std::optional<double> want = v.Get(c.File.Design.Melt);
      // Both must be set or both unset before the values are read, as reading an empty optional is
      // undefined.
      ASSERT_EQ(got.has_value(), want.has_value());
      if (got) {
        EXPECT_EQ(Bits(*got), Bits(*want));
      }
    }
  }
  try {
    // The melt temperature of 140 lies below wlf-d2, 150, and is refused. The melt accepted above
    // has 230 against a wlf-d2 of 100.
    DesignFromJson(DesignWith("\"dies\":", R"("melt": {"model": "cross-wlf", "flow-index": 0.3, "cross-stress": 3e5,
        "wlf-d1": 1e11, "wlf-d2": 150, "wlf-a1": 25, "wlf-a2": 50, "melt-temperature": 140},
  "dies":)"));
    ADD_FAILURE() << "accepted";
  } catch (const TDesignFileError& e) {
    EXPECT_NE(std::string(e.what()).find("melt: The Cross-WLF melt is not defined at 140 degC"), std::string::npos)
        << e.what();
  }
}

TEST(DesignFileTest, LoadNamesTheFile) {
  const test::TTempDir dir;
  // Replaces the number with a string: the JSON stays valid, and the error comes from the check of
  // the field's type.
  test::WriteFile("bad.json", DesignWith("0.28", "\"deep\""));
  const std::string message = LoadError("bad.json");
  // LoadDesign adds the file's name in quotes; the message from DesignFromJson has only the line
  // and the field.
  EXPECT_NE(message.find("\"bad.json\""), std::string::npos) << message;
  EXPECT_NE(message.find("line 6, inputs.channel-depth"), std::string::npos) << message;
  EXPECT_NE(LoadError("missing.json").find("No such file or directory"), std::string::npos);
}

// None of these may block or be read: a FIFO with no writer would hang a
// plain open, a device may never end.
TEST(DesignFileTest, SpecialFilesAreRefusedWithoutBlocking) {
  const test::TTempDir dir;
  // Must succeed: without the FIFO the load would fail because the file doesn't exist, and the
  // case would test nothing about special files.
  ASSERT_EQ(::mkfifo("fifo.json", 0600), 0);
  fs::create_directory("folder.json");
  // The two devices behave differently when read: /dev/null ends at once and would look like an
  // empty file, while /dev/zero gives bytes without end. If a plain open came before the check of
  // the file type, the FIFO case would hang and not fail.
  for (const char* path : {"fifo.json", "folder.json", "/dev/null", "/dev/zero"}) {
    SCOPED_TRACE(path);
    EXPECT_NE(LoadError(path).find("not a regular file"), std::string::npos);
  }
}

TEST(DesignFileTest, LargeFilesAreRefused) {
  const test::TTempDir dir;
  // The value alone is 1,048,576 bytes, exactly 1 MiB, and the rest of the design takes the file
  // over the limit. The setting also breaks its own limit of 8192 bytes, so the expected message
  // shows that the file's size is checked first.
  test::WriteFile("big.json", DesignWith("\"20,50\"", "\"" + std::string(1 << 20, 'x') + "\""));
  EXPECT_NE(LoadError("big.json").find("larger than 1 MiB"), std::string::npos);
}

// Makes one system call of the save fail at a time: the write, the flush and the rename. Whichever
// it is, the old file must stay whole, because the new content goes under its name only with the
// rename at the end.
TEST(DesignFileTest, AFailedSaveKeepsTheOldFileAndLeavesNothingBehind) {
  struct TCase {
    const char* Name;
    test::TSaveCall Call;
    int Error;
  } const cases[] = {
      {"disk full while writing", test::TSaveCall::Write, ENOSPC},
      {"flush to disk fails", test::TSaveCall::Fsync, EIO},
      {"rename fails", test::TSaveCall::Rename, EXDEV},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new directory for each case, removed at the end of the pass, so that leftovers of one case
    // cannot be counted in the next.
    const test::TTempDir dir;
    test::WriteFile("design.json", "the old design");
    TDesignFile file;
    // Set after the old file is in place and right before the save, so that the fault meets the
    // save. It applies to one call only: the second save below succeeds without a reset.
    test::FailNextSaveCall(c.Call, c.Error);
    try {
      SaveDesign(file, "design.json");
      ADD_FAILURE() << "saved";
    } catch (const TDesignFileError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find("\"design.json\""), std::string::npos) << message;
      // The text for the injected error must reach the message, so the save has to keep the first
      // error even if its clean-up makes further system calls that change errno.
      EXPECT_NE(message.find(std::strerror(c.Error)), std::string::npos) << message;
    }
    EXPECT_EQ(test::ReadFile("design.json"), "the old design");
    // No temporary may remain beside the old file, even when the failure comes as late as the
    // rename.
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"design.json"});
    // The next save goes through.
    SaveDesign(file, "design.json");
    ExpectSame(LoadDesign("design.json"), file);
  }
}

TEST(DesignFileTest, SavesThatCannotBeginLeaveEverythingAsItWas) {
  const test::TTempDir dir;
  fs::create_directory("folder.json");
  ASSERT_EQ(::mkfifo("fifo.json", 0600), 0);
  test::WriteFile("design.json", "the old design");
  TDesignFile notUtf8;
  // The byte FF cannot occur in UTF-8, and a JSON string must be valid Unicode, so this setting
  // has no written form.
  notUtf8.Settings["note"] = "bad \xff byte";
  TDesignFile notFinite;
  notFinite.Design.Inputs[TInput::Density] = std::numeric_limits<double>::infinity();
  struct TCase {
    const char* Name;
    TDesignFile File;
    fs::path Path;
    const char* Says;
  } const cases[] = {
      {"a folder", TDesignFile{}, "folder.json", "not a regular file"},
      {"a FIFO", TDesignFile{}, "fifo.json", "not a regular file"},
      {"no such folder", TDesignFile{}, "nowhere/design.json", "No such file or directory"},
      {"an input that is not finite", notFinite, "design.json", "inputs.density is not a finite number"},
      {"a setting that is not UTF-8", notUtf8, "design.json", "not UTF-8"},
  };
  // The first three cases fail on the path and the last two on the content. They share one
  // directory, which must end up as it began, so it is enough to check it once after the loop.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    try {
      SaveDesign(c.File, c.Path);
      ADD_FAILURE() << "saved";
    } catch (const TDesignFileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Says), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.Path.string()), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(test::ReadFile("design.json"), "the old design");
  EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"design.json", "fifo.json", "folder.json"}));
  // The name alone would not show it: a rename over the FIFO would leave a regular file called
  // fifo.json.
  EXPECT_TRUE(fs::is_fifo("fifo.json"));
}

// A save that ends in a rename puts a new file in place of the old one. The mode must therefore be
// carried over, and the link resolved first, or the rename would replace the link and leave
// real.json with its old content.
TEST(DesignFileTest, SavingKeepsTheModeAndFollowsALink) {
  const test::TTempDir dir;
  test::WriteFile("real.json", "old");
  // Set with chmod because the mode of a newly created file depends on the umask, which would make
  // the expected value differ between machines.
  ASSERT_EQ(::chmod("real.json", 0640), 0);
  fs::create_symlink("real.json", "link.json");
  const TDesignFile file = Awkward();
  SaveDesign(file, "link.json");
  EXPECT_TRUE(fs::is_symlink("link.json"));
  // Read through the real name and not the link, which shows that the bytes arrived in the file
  // the link names.
  ExpectSame(LoadDesign("real.json"), file);
  struct stat info {};
  ASSERT_EQ(::stat("real.json", &info), 0);
  // st_mode also holds the file type; the mask 07777 keeps the permission bits and the set-user,
  // set-group and sticky bits, so an extra one of those would fail as well.
  EXPECT_EQ(info.st_mode & 07777, 0640U);
  EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"link.json", "real.json"}));
}

}  // namespace
}  // namespace morvane::design
