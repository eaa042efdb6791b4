// morvane-cli materials and --material: listing and showing the library in
// each unit system, the user's library changed and the shipped one never,
// and a material on every subcommand that takes melt options, before the
// options given beside it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "design/MaterialLibrary.h"
#include "tests/cli/CliRun.h"
#include "tests/cli/UserLibrary.h"
#include "tests/support/TestSupport.h"

namespace morvane::cli {
namespace {

using test::RunArgs;

// Each test has a temporary user library of its own.
using MaterialsCli = test::TUserLibraryTest;

// A user grade that add accepts: one source entry covers the viscosity law, and the melt density
// has its own under its key. Taking the "melt-density" source out would turn this into the refused
// kind that unsourced.json shows in the add test.
const char* const kMine = R"({"name": "My PP", "family": "PP",
  "viscosity": {"model": "power-law", "consistency": 5000, "flow-index": 0.35},
  "thermal": {"melt-density": 750}, "source": {"viscosity": "our rheometer, 2026", "melt-density": "our PVT"}})";

TEST_F(MaterialsCli, ListNamesEveryGradeAndItsModel) {
  const test::TCliRun text = RunArgs({"materials", "list"});
  ASSERT_EQ(text.Status, 0) << text.Err;
  // The rows are matched with their padding, so they pin the column widths as well: name 16
  // characters, family 10, model 16. "LDPE" plus 12 spaces brings the family to column 17.
  // Changing a width breaks these rows and the "My PP" row of the add test.
  for (const char* row : {"LDPE            PE-LD     power-law       shipped",
                          "PS Styron 678E  PS        cross-wlf       shipped", "PC              PC        none"})
    EXPECT_NE(text.Out.find(row), std::string::npos) << text.Out;
  const test::TCliRun json = RunArgs({"materials", "list", "--json"});
  ASSERT_EQ(json.Status, 0) << json.Err;
  const nlohmann::json list = nlohmann::json::parse(json.Out);
  ASSERT_TRUE(list.is_array());
  // A lower bound, so shipping another grade does not break the test.
  ASSERT_GE(list.size(), 11u);
  for (const nlohmann::json& item : list) {
    // Four members here and the four keys found below leave no room for a fifth, so a new key in
    // the listing has to be added in both places.
    EXPECT_EQ(item.size(), 4u) << item;
    for (const char* key : {"name", "family", "model", "source"}) EXPECT_TRUE(item.contains(key)) << item;
  }
  EXPECT_EQ(list[0]["name"], "LDPE");
  EXPECT_EQ(list[0]["model"], "power-law");
  // In the JSON, "source" is an object of citations by value group; the table's last column holds
  // the owning library instead.
  EXPECT_TRUE(list[0]["source"]["viscosity"].get<std::string>().find("Rao") != std::string::npos);
}

TEST_F(MaterialsCli, ShowGivesEachValueInTheChosenUnits) {
  struct TCase {
    std::string Units;
    std::vector<std::string> Lines;
  };
  // One grade printed three ways, so the figures check each other: 135990 Pa s^n times 10 is
  // 1.3599e+06 in poise, and divided by 6894.76 it is 19.7237 in lbf/in2. The melting point of 115
  // degC is 115 * 1.8 + 32 = 239 degF.
  const std::vector<TCase> cases = {
      {"si", {"consistency = 135990 Pa s^n", "solid-density = 920 kg/m3", "melting-point = 115 degC"}},
      {"legacy",
       {"consistency = 1.3599e+06 P s^(n-1)", "solid-density = 0.92 g/cm3", "solid-heat-capacity = 2.2 J/(g K)"}},
      {"us", {"consistency = 19.7237 lbf s^n/in2", "melting-point = 239 degF", "solid-density = 57.4337 lb/ft3"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Units);
    const test::TCliRun run = RunArgs({"materials", "show", "LDPE", "--units", c.Units});
    ASSERT_EQ(run.Status, 0) << run.Err;
    // The two leading spaces and the line end are part of the search, so a value followed by a
    // longer unit or extra text does not match.
    for (const std::string& line : c.Lines) EXPECT_NE(run.Out.find("  " + line + "\n"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("source: N. S. Rao"), std::string::npos) << run.Out;
  }
  const test::TCliRun json = RunArgs({"materials", "show", "PS Styron 678E", "--json", "--units", "si"});
  ASSERT_EQ(json.Status, 0) << json.Err;
  const nlohmann::json doc = nlohmann::json::parse(json.Out);
  // The comparison is exact, so a rounding residue from 373.15 - 273.15 would fail here.
  EXPECT_EQ(doc["viscosity"]["parameters"]["wlf-d2"]["value"], 100.0);  // 373.15 K in degC
  EXPECT_EQ(doc["viscosity"]["parameters"]["cross-stress"]["unit"], "Pa");
  const test::TCliRun missing = RunArgs({"materials", "show", "Unobtainium"});
  EXPECT_EQ(missing.Status, 1);
  EXPECT_NE(missing.Err.find("no material \"Unobtainium\""), std::string::npos) << missing.Err;
}

TEST_F(MaterialsCli, AddAndRemoveChangeOnlyTheUsersLibrary) {
  // Taken before the first command and compared after the add, the replacement and both removes,
  // so a write to the shipped file by one of them shows as a difference in its text.
  const std::string shipped = test::ReadFile(design::ShippedMaterialsPath());
  test::WriteFile("mine.json", kMine);
  test::TCliRun run = RunArgs({"materials", "add", "mine.json"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out, "Added \"My PP\" in " + UserLibrary().string() + "\n");
  // rfind with position 0 can match only at the start of the text, so this reads "begins with".
  // The second add of the same file must replace the grade, not fail or add a twin.
  EXPECT_EQ(RunArgs({"materials", "add", "mine.json"}).Out.rfind("Replaced \"My PP\"", 0), 0u);
  run = RunArgs({"materials", "list"});
  EXPECT_NE(run.Out.find("My PP           PP        power-law       user"), std::string::npos) << run.Out;
  // A shipped grade's name: remove says plainly that it never touches the shipped library.
  run = RunArgs({"materials", "remove", "LDPE"});
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Err.find("\"LDPE\" is a shipped material"), std::string::npos) << run.Err;
  EXPECT_NE(run.Err.find("the shipped library is never changed"), std::string::npos) << run.Err;
  run = RunArgs({"materials", "remove", "My PP"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  // The exit status of show tells whether a name is still in either library; after the remove it
  // has to be 1.
  EXPECT_EQ(RunArgs({"materials", "show", "My PP"}).Status, 1);
  EXPECT_EQ(test::ReadFile(design::ShippedMaterialsPath()), shipped);
  // A file without sources is refused and adds nothing.
  test::WriteFile("unsourced.json", R"({"name": "X", "thermal": {"melt-density": 700}})");
  run = RunArgs({"materials", "add", "unsourced.json"});
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Err.find("\"melt-density\" has no source"), std::string::npos) << run.Err;
  // The refusal alone would not prove that nothing was stored; looking the name up does.
  EXPECT_EQ(RunArgs({"materials", "show", "X"}).Status, 1);
}

// A library of `count` materials "<prefix> i", each with `fields` thermal
// values whose sources are `bytes` long, as a file `add` takes.
std::string LibraryOf(const std::string& prefix, int count, std::size_t fields, std::size_t bytes) {
  nlohmann::json materials = nlohmann::json::array();
  for (int i = 0; i < count; ++i) {
    nlohmann::json thermal, sources;
    for (const design::TMaterialFieldInfo& f : design::kMaterialFields) {
      if (f.Group != "thermal" || thermal.size() == fields) continue;
      thermal[std::string(f.Name)] = 500;
      sources[std::string(f.Name)] = std::string(bytes, 's');
    }
    materials.push_back({{"name", prefix + " " + std::to_string(i)}, {"thermal", thermal}, {"source", sources}});
  }
  return nlohmann::json{{"format", "morvane-materials"}, {"version", 1}, {"materials", materials}}.dump(1);
}

// What add would save must be a library the program reads back: a source of
// 3 MB is refused, and so is an add that would take the library past the
// size the reader takes. Nothing is written then, and the shipped grades
// stay usable.
TEST_F(MaterialsCli, AddRefusesWhatTheLibraryCouldNotReadBack) {
  test::WriteFile("a.json", LibraryOf("A", 1, 1, 3'000'000));
  test::WriteFile("b.json", LibraryOf("B", 1, 1, 3'000'000));
  for (const char* file : {"a.json", "b.json"}) {
    SCOPED_TRACE(file);
    const test::TCliRun run = RunArgs({"materials", "add", file});
    EXPECT_EQ(run.Status, 1) << run.Out;
    EXPECT_EQ(run.Out, "");
    EXPECT_NE(run.Err.find("is 3000000 bytes long, more than the 8192 it may have"), std::string::npos) << run.Err;
  }
  EXPECT_FALSE(std::filesystem::exists(UserLibrary()));
  // Each source in its limit, and too many of them for one library.
  test::WriteFile("first.json", LibraryOf("First", 30, 9, 8000));
  test::WriteFile("second.json", LibraryOf("Second", 30, 9, 8000));
  ASSERT_EQ(RunArgs({"materials", "add", "first.json"}).Status, 0);
  const std::string before = test::ReadFile(UserLibrary());
  const test::TCliRun second = RunArgs({"materials", "add", "second.json"});
  EXPECT_EQ(second.Status, 1);
  EXPECT_EQ(second.Out, "");
  EXPECT_NE(second.Err.find("larger than the 4 MiB a library may have"), std::string::npos) << second.Err;
  EXPECT_EQ(test::ReadFile(UserLibrary()), before);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"materials", "list"}, std::vector<std::string>{"materials", "show", "First 29"},
        std::vector<std::string>{"point", "--material", "LDPE", "--melt-temperature", "200", "--die",
                                 "capillary:radius=0.2,length=2"},
        std::vector<std::string>{"materials", "remove", "First 0"}}) {
    SCOPED_TRACE(args[1]);
    const test::TCliRun run = RunArgs(args);
    EXPECT_EQ(run.Status, 0) << run.Err;
  }
}

// Text that a terminal would act on never reaches one: add refuses it, and a
// library written with it by hand is refused naming the file, the material
// and the field, and gives it up to remove.
TEST_F(MaterialsCli, TextThatATerminalWouldActOnIsRefused) {
  struct TCase {
    const char* Name;
    std::string Material;  // JSON
    std::string Says;
  };
  const std::vector<TCase> cases = {
      {"a title in the family", R"({"name": "E", "family": "X\u0007\u001b]0;pwned\u0007",
         "thermal": {"melt-density": 700}, "source": {"melt-density": "p. 1"}})",
       "material \"E\": family must not hold the control character U+0007"},
      {"a screen clear in a source", R"({"name": "E", "thermal": {"melt-density": 700},
         "source": {"melt-density": "p. 1\u001b[2J"}})",
       "source.melt-density must not hold the control character U+001B"},
      {"an override in a source", R"({"name": "E", "thermal": {"melt-density": 700},
         "source": {"melt-density": "p. 1\u202e"}})",
       "source.melt-density must not hold U+202E"},
      {"a carriage return in the name", R"({"name": "E\rLDPE", "thermal": {"melt-density": 700},
         "source": {"melt-density": "p. 1"}})",
       "the name must be one line of text"},
      {"a space before the name", R"({"name": " LDPE", "thermal": {"melt-density": 700},
         "source": {"melt-density": "p. 1"}})",
       "the name must not start or end with a space"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    test::WriteFile("bad.json", c.Material);
    const test::TCliRun run = RunArgs({"materials", "add", "bad.json"});
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find(c.Says), std::string::npos) << run.Err;
    EXPECT_EQ(run.Err.find_first_of("\a\x1b\r"), std::string::npos) << run.Err;
    EXPECT_FALSE(std::filesystem::exists(UserLibrary()));
  }
  // A library written so by hand: refused with where, never shown raw.
  std::filesystem::create_directories(UserLibrary().parent_path());
  test::WriteFile(UserLibrary(), R"({"format": "morvane-materials", "version": 1, "materials": [
    {"name": "E", "family": "X\u001b[2J", "thermal": {"melt-density": 700}, "source": {"melt-density": "p. 1"}},
    {"name": "Mine", "thermal": {"melt-density": 700}, "source": {"melt-density": "p. 2"}}]})");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"materials", "list"}, std::vector<std::string>{"materials", "show", "E"}}) {
    const test::TCliRun run = RunArgs(args);
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Out.find('\x1b'), std::string::npos) << run.Out;
    EXPECT_NE(run.Err.find(UserLibrary().string()), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("line 2, material \"E\": family must not hold the control character U+001B"),
              std::string::npos)
        << run.Err;
  }
  const test::TCliRun removed = RunArgs({"materials", "remove", "E"});
  ASSERT_EQ(removed.Status, 0) << removed.Err;
  const test::TCliRun list = RunArgs({"materials", "list"});
  ASSERT_EQ(list.Status, 0) << list.Err;
  EXPECT_NE(list.Out.find("Mine "), std::string::npos) << list.Out;
}

// The material's melt is what the equivalent options give, and each option
// given beside it replaces its one value.
TEST_F(MaterialsCli, MaterialIsTheSameAsItsOptionsAndOptionsComeAfterIt) {
  const std::vector<std::string> die = {"--die", "capillary:radius=0.2,length=2", "--melt-temperature", "200"};
  // The shipped LDPE written out as options in the default legacy units: its 135990 Pa s^n becomes
  // 1359900. A change of the shipped figures has to be repeated here.
  const std::vector<std::string> ldpe = {"--melt",
                                         "power-law",
                                         "--consistency",
                                         "1359900",
                                         "--flow-index",
                                         "0.3286",
                                         "--temperature-sensitivity",
                                         "0.00863",
                                         "--reference-temperature",
                                         "0"};
  // The options are taken by value because the call puts the subcommand in front of them and the
  // shared die and melt temperature behind them. Two runs can then differ only in their melt.
  const auto point = [&](std::vector<std::string> options) {
    options.insert(options.begin(), "point");
    options.insert(options.end(), die.begin(), die.end());
    return RunArgs(options);
  };
  const test::TCliRun byName = point({"--material", "LDPE"});
  ASSERT_EQ(byName.Status, 0) << byName.Err;
  // The whole printed report is compared, so any difference the melt makes in it fails the test.
  EXPECT_EQ(byName.Out, point(ldpe).Out);
  std::vector<std::string> edited = ldpe;
  // Index 5 is the value after "--flow-index": the list starts with two entries for --melt and two
  // for --consistency. An option inserted before it moves the index.
  edited[5] = "0.5";
  const test::TCliRun overridden = point({"--material", "LDPE", "--flow-index", "0.5", "--density", "0.8"});
  edited.insert(edited.end(), {"--density", "0.8"});
  ASSERT_EQ(overridden.Status, 0) << overridden.Err;
  EXPECT_EQ(overridden.Out, point(edited).Out);
  // Without this, the comparison above would also pass if both runs ignored the flow index and the
  // density.
  EXPECT_NE(overridden.Out, byName.Out);
  // A design file's "material" does the same.
  test::WriteFile("d.json", R"({"format": "morvane-design", "version": 1, "material": "LDPE", "inputs": {
    "barrel-diameter": 9.0, "channel-depth": 0.28, "screw-pitch": 9.0, "flight-width": 0.9, "length-ratio": 10.0,
    "viscosity": 2000.0, "density": 1.0, "screw-speed": 50.0, "pressure-difference": 100.0}})");
  // The file also gives a plain viscosity of 2000. Equal reports mean that the material wins over
  // it.
  EXPECT_EQ(point({"--design", "d.json"}).Out, byName.Out);
}

TEST_F(MaterialsCli, EverySubcommandWithMeltOptionsTakesMaterial) {
  // Each command line is complete but for the material, so the material is the only reason left
  // for a refusal.
  const std::vector<std::vector<std::string>> commands = {
      {"point", "--die", "capillary:radius=0.2,length=2"},
      {"sweep", "--vary", "screw-speed=1,2"},
      {"seek", "--solve", "screw-speed", "--target", "output=60"},
      {"chart", "--out", "chart.svg"},
      {"analyze"},
      {"profile"},
  };
  for (std::vector<std::string> args : commands) {
    SCOPED_TRACE(args.front());
    args.insert(args.end(), {"--material", "PC"});  // a grade without a cited viscosity law
    const test::TCliRun refused = RunArgs(args);
    EXPECT_EQ(refused.Status, 1) << refused.Out;
    EXPECT_NE(refused.Err.find("The material \"PC\" has no viscosity model"), std::string::npos) << refused.Err;
    // The material's name was appended last, so back() is that name and the rest of the command
    // line stays as it was.
    args.back() = "Unobtainium";
    const test::TCliRun unknown = RunArgs(args);
    EXPECT_EQ(unknown.Status, 1);
    EXPECT_NE(unknown.Err.find("no material \"Unobtainium\""), std::string::npos) << unknown.Err;
  }
}

// A name is found as people type it, on every command that takes one: in
// any case, by its family, by its start; several that fit are listed, and a
// name that fits none gives the closest.
TEST_F(MaterialsCli, NamesAreFoundAsTyped) {
  const std::vector<std::string> die = {"--die", "capillary:radius=0.2,length=2", "--melt-temperature", "200"};
  const auto point = [&](const std::string& material) {
    std::vector<std::string> args = {"point", "--material", material};
    args.insert(args.end(), die.begin(), die.end());
    return RunArgs(args);
  };
  const test::TCliRun exact = point("LDPE");
  ASSERT_EQ(exact.Status, 0) << exact.Err;
  for (const char* typed : {"ldpe", "pe-ld", "Ld"}) {
    SCOPED_TRACE(typed);
    const test::TCliRun run = point(typed);
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, exact.Out);
  }
  struct TCase {
    std::vector<std::string> Args;
    int Status;
    std::string Says;  // on standard output for 0, else on standard error
  };
  const std::vector<TCase> cases = {
      {{"materials", "show", "PP"}, 0, "PP homopolymer (PP), shipped library\n"},
      {{"materials", "show", "ps"}, 0, "PS Styron 678E (PS), shipped library\n"},
      {{"materials", "show", "pvc", "--json"}, 0, "\"name\": \"PVC rigid\""},
      {{"point", "--material", "pe", "--die", "capillary:radius=0.2,length=2"},
       1,
       "morvane-cli: \"pe\" fits several materials: \"LDPE\", \"LLDPE\", \"HDPE\", \"PET\": give more of the name\n"},
      {{"materials", "show", "LPDE"},
       1,
       "morvane-cli materials: the materials library has no material \"LPDE\"; the closest: \"LDPE\", \"LLDPE\" "
       "('morvane-cli materials list' shows them)\n"},
      {{"profile", "--material", "PS Styron 687E"}, 1, "the closest: \"PS Styron 678E\""},
      {{"materials", "fit", "x.csv", "--model", "cross-wlf", "--material", "p"}, 1, "\"p\" fits several materials"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Args[0] + " " + c.Args[1] + " " + c.Args[2]);
    const test::TCliRun run = RunArgs(c.Args);
    EXPECT_EQ(run.Status, c.Status) << run.Err;
    const std::string& text = c.Status == 0 ? run.Out : run.Err;
    EXPECT_NE(text.find(c.Says), std::string::npos) << text;
  }
  // remove finds the user's own materials the same way, and takes out none
  // while a name fits several of them.
  test::WriteFile("mine.json", std::string(R"({"format": "morvane-materials", "version": 1, "materials": [)") + kMine +
                                   "," +
                                   R"({"name": "My PS", "family": "PS", "thermal": {"melt-density": 950},
                                       "source": {"melt-density": "our PVT"}}]})");
  ASSERT_EQ(RunArgs({"materials", "add", "mine.json"}).Status, 0);
  test::TCliRun run = RunArgs({"materials", "remove", "my"});
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Err.find("\"my\" fits several materials: \"My PP\", \"My PS\" of your library"), std::string::npos)
      << run.Err;
  run = RunArgs({"materials", "remove", "my pp", "ldpe"});
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Err.find("\"LDPE\" is a shipped material"), std::string::npos) << run.Err;
  EXPECT_NE(run.Err.find("nothing is removed"), std::string::npos) << run.Err;
  run = RunArgs({"materials", "remove", "My PX"});
  EXPECT_NE(run.Err.find("has no material \"My PX\"; the closest: \"My PP\", \"My PS\""), std::string::npos) << run.Err;
  run = RunArgs({"materials", "remove", "my pp"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out, "Removed \"My PP\" from " + UserLibrary().string() + "\n");
  EXPECT_EQ(RunArgs({"materials", "show", "My PS"}).Status, 0);
}

// --material sets every value a grade gives, the grade's or the program's
// default, over a design file's: nothing stays from the file's melt, density
// or heat capacity, in the figures of every study. A grade without a
// viscosity law is taken beside --melt and its options.
TEST_F(MaterialsCli, AGradeSetsWhatItLacksToTheDefaults) {
  test::WriteFile("d.json", R"({"format": "morvane-design", "version": 1, "inputs": {
    "barrel-diameter": 9.0, "channel-depth": 0.28, "screw-pitch": 9.0, "flight-width": 0.9, "length-ratio": 10.0,
    "viscosity": 3000.0, "density": 0.8, "screw-speed": 50.0, "pressure-difference": 100.0},
    "dies": ["capillary:radius=0.2,length=2"],
    "melt": {"model": "carreau-yasuda", "zero-shear-viscosity": 30000, "relaxation-time": 0.2, "yasuda-a": 0.7,
             "flow-index": 0.3, "heat-capacity": 2.6}})");
  const std::vector<std::string> common = {"--die", "capillary:radius=0.2,length=2", "--melt-temperature", "200",
                                           "--json"};
  for (const char* command : {"point", "profile", "analyze"}) {
    SCOPED_TRACE(command);
    std::vector<std::string> plain = {command, "--material", "LDPE"};
    plain.insert(plain.end(), common.begin(), common.end());
    std::vector<std::string> over = plain;
    over.insert(over.end(), {"--design", "d.json"});
    const test::TCliRun a = RunArgs(plain);
    const test::TCliRun b = RunArgs(over);
    ASSERT_EQ(a.Status, 0) << a.Err;
    EXPECT_EQ(b.Out, a.Out);
  }
  // A grade's melt density is the density (the LDPE law with 750 kg/m3).
  test::WriteFile("ldpe75.json", R"({"name": "LDPE 0.75", "family": "PE-LD",
    "viscosity": {"model": "power-law", "consistency": 135990, "flow-index": 0.3286, "temperature-sensitivity": 0.00863,
                  "reference-temperature": 0},
    "thermal": {"melt-density": 750}, "source": {"viscosity": "Rao", "melt-density": "a PVT table"}})");
  ASSERT_EQ(RunArgs({"materials", "add", "ldpe75.json"}).Status, 0);
  const test::TCliRun light = RunArgs(
      {"point", "--material", "LDPE 0.75", "--die", "capillary:radius=0.2,length=2", "--melt-temperature", "200"});
  ASSERT_EQ(light.Status, 0) << light.Err;
  EXPECT_NE(light.Out.find("  barrel dia., corrected           83.94        23.109           62.40\n"),
            std::string::npos)
      << light.Out;
  // No law: taken with the melt given, refused without it.
  const std::vector<std::string> law = {"--melt",       "power-law", "--consistency", "20000",
                                        "--flow-index", "0.4",       "--die",         "capillary:radius=0.2,length=2"};
  std::vector<std::string> hdpe = {"point", "--material", "hdpe"};
  hdpe.insert(hdpe.end(), law.begin(), law.end());
  std::vector<std::string> bare = {"point"};
  bare.insert(bare.end(), law.begin(), law.end());
  const test::TCliRun given = RunArgs(hdpe);
  ASSERT_EQ(given.Status, 0) << given.Err;
  EXPECT_EQ(given.Out, RunArgs(bare).Out);
  const test::TCliRun refused = RunArgs({"point", "--material", "hdpe", "--die", "capillary:radius=0.2,length=2"});
  EXPECT_EQ(refused.Status, 1);
  EXPECT_EQ(refused.Err,
            "The material \"HDPE\" has no viscosity model in the library (no cited one is known): give the melt with "
            "--melt and its options\n");
}

}  // namespace
}  // namespace morvane::cli
