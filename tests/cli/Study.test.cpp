// The study subcommands: point, sweep and seek, their outputs and failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/CliApp.h"
#include "design/DesignFile.h"
#include "melt/Die.h"
#include "study/Die.h"
#include "tests/cli/CliRun.h"
#include "tests/support/TestSupport.h"

namespace morvane::cli {
namespace {

using test::Golden;
using test::ReadFile;
using test::RunArgs;
using test::TCliRun;
using test::TTempDir;

// The die most tests here share: a capillary of radius 0.3 and length 3. The golden files for
// point and sweep were made with it, and PointMeetsBothLines and SeekOperatingOutputWithADie
// repeat its dimensions by hand, so a change here must be carried into all of these.
constexpr const char* kDie = "capillary:radius=0.3,length=3";

// gtest builds a new fixture for each TEST_F, so every test starts with its own Dir, made before
// the body and destroyed after it. The tests use bare relative names such as result.txt, c.svg and
// design.json, and some assert that such a file does not exist, so leftovers from another test
// would break them.
class StudyCliTest : public ::testing::Test {
 protected:
  TTempDir Dir;
};

// Without a precision argument, to_chars writes the shortest text that reads back as exactly the
// same double. The tests that feed a found value into a second run and compare with EXPECT_EQ rest
// on this: a value rounded to six digits would give a slightly different output.
std::string Shortest(double value) {
  // The shortest form of a double takes at most 24 characters, as in -2.2250738585072014e-308, so
  // 32 is enough. to_chars writes no terminating zero, which is why the string is built from the
  // start of the buffer and the returned end pointer.
  char buffer[32];
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

// The value of `key` anywhere in `doc` (objects searched depth first).
const nlohmann::json* FindKey(const nlohmann::json& doc, const std::string& key) {
  // Arrays and plain values end the search here, so a key inside an object that sits in an array
  // is not found.
  if (!doc.is_object()) return nullptr;
  // A key of the object itself wins over the same key deeper down. The result points into doc, so
  // it is valid only while the caller keeps doc alive and unchanged; a key whose value is null
  // still gives a non-null pointer.
  if (const auto it = doc.find(key); it != doc.end()) return &*it;
  for (const auto& item : doc.items())
    if (const nlohmann::json* found = FindKey(item.value(), key)) return found;
  return nullptr;
}

// The run's own fields for a design, as --json prints them.
nlohmann::json RunFields(std::vector<std::string> args) {
  // The report is sent to run.txt, a name no test checks, so this helper run does not interfere
  // with the checks on result.txt.
  args.insert(args.begin(), {"run", "--json", "--output=run.txt"});
  const TCliRun r = RunArgs(args);
  // This is an EXPECT because gtest's ASSERT macros return without a value and cannot be used in a
  // function that returns one. After a failed run the code goes on to parse whatever was printed,
  // and parse throws if that is not JSON.
  EXPECT_EQ(r.Status, kExitComplete) << r.Err;
  return nlohmann::json::parse(r.Out)["fields"];
}

// A design that is no screw is refused by the studies of one design with the
// sentence that names the input and its range: status 1, "input-rejected".
TEST_F(StudyCliTest, NoScrewIsRefusedWithTheInputAndItsRange) {
  // The values sit on or just past the limits: a depth of 0 and a flight width of 9.0 equal to the
  // pitch show that those bounds are exclusive, while a depth of 5 lies above half the barrel
  // diameter, 4.5. The sentences quote limits taken from the default inputs, so changing the
  // default barrel diameter or pitch changes the expected text.
  const struct {
    std::vector<std::string> Args;
    const char* Message;
    // False for the chart rows, which are run just once, without a second pass that adds --json.
    bool Json;
  } cases[] = {
      {{"point", "--die", kDie, "--channel-depth=-0.35"},
       "Channel Depth (cm) = -0.35 describes no screw: it must be above 0 and below half the barrel diameter (4.5).",
       true},
      {{"point", "--die", kDie, "--channel-depth=0"},
       "Channel Depth (cm) = 0 describes no screw: it must be above 0 and below half the barrel diameter (4.5).",
       true},
      {{"point", "--die", kDie, "--flight-width=9.0"},
       "Flight Width para. to Screw Axis (cm) = 9 describes no screw: it must be at least 0 and below the screw pitch "
       "(9).",
       true},
      {{"point", "--die", kDie, "--density=-1", "--melt", "power-law", "--consistency=20000", "--flow-index=0.5"},
       "Density (g/cm3) = -1 describes no screw: it must be above 0.",
       true},
      {{"chart", "--die", kDie, "--channel-depth=5", "--out", "c.svg"},
       "Channel Depth (cm) = 5 describes no screw: it must be above 0 and below half the barrel diameter (4.5).",
       false},
      {{"chart", "--density=0", "--out", "c.svg"},
       "Density (g/cm3) = 0 describes no screw: it must be above 0.",
       false},
      {{"seek", "--density=-1", "--solve", "screw-speed", "--target", "output=70"},
       "Density (g/cm3) = -1 describes no screw: it must be above 0.",
       true},
      {{"seek", "--channel-depth=-0.35", "--solve", "screw-speed", "--target", "output=70"},
       "Channel Depth (cm) = -0.35 describes no screw: it must be above 0 and below half the barrel diameter (4.5).",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Message);
    const TCliRun r = RunArgs(c.Args);
    EXPECT_EQ(r.Status, kExitInputRejected);
    // The whole of standard error is compared, so a second message or a missing line end fails as
    // well.
    EXPECT_EQ(r.Err, std::string(c.Message) + "\n");
    EXPECT_EQ(r.Out, "");
    // The chart rows name c.svg as their output; a refused design must not leave even an empty
    // picture behind.
    EXPECT_FALSE(std::filesystem::exists("c.svg"));
    if (!c.Json) continue;
    std::vector<std::string> args = c.Args;
    args.push_back("--json");
    const TCliRun j = RunArgs(args);
    EXPECT_EQ(j.Status, kExitInputRejected);
    const auto doc = nlohmann::json::parse(j.Out);
    EXPECT_EQ(doc["outcome"], "input-rejected");
    // With --json the refusal is a document on standard output, and its message is the same
    // sentence without the line end.
    EXPECT_EQ(doc["message"], c.Message);
  }
}

TEST_F(StudyCliTest, RunSubcommandIsThePlainForm) {
  // The cases mix successful runs with a help request, an unknown option and no options at all,
  // since the two forms must agree in their failures too.
  const std::vector<std::vector<std::string>> cases = {
      {"--pressure-difference=150"}, {"--json", "--channel-depth", "0.3"}, {"--help"}, {"--bogus"}, {}};
  for (const auto& args : cases) {
    SCOPED_TRACE(args.empty() ? "no options" : args.front());
    const TCliRun plain = RunArgs(args);
    // The report has to be read and removed before the second run; otherwise a named form that
    // wrote nothing would be compared with the plain form's leftover file and pass. A missing file
    // counts as empty text, so cases that write no report compare equal.
    const std::string plainReport = std::filesystem::exists("result.txt") ? ReadFile("result.txt") : "";
    std::filesystem::remove("result.txt");
    std::vector<std::string> withName = args;
    withName.insert(withName.begin(), "run");
    const TCliRun named = RunArgs(withName);
    EXPECT_EQ(named.Status, plain.Status);
    EXPECT_EQ(named.Out, plain.Out);
    EXPECT_EQ(named.Err, plain.Err);
    EXPECT_EQ(std::filesystem::exists("result.txt") ? ReadFile("result.txt") : "", plainReport);
    std::filesystem::remove("result.txt");
  }
}

TEST_F(StudyCliTest, PointJsonGolden) {
  const TCliRun r = RunArgs({"point", "--die", kDie, "--json"});
  ASSERT_EQ(r.Status, kExitComplete) << r.Err;
  EXPECT_EQ(r.Out, Golden("cli-point.json"));
  EXPECT_EQ(r.Err, "");
}

// The operating point from the run's own fields: the screw line A - B dP
// meets the die line K dP / mu.
TEST_F(StudyCliTest, PointMeetsBothLines) {
  // Both commands run with the default inputs, so the fields of the plain run describe the same
  // screw as the operating point. If one of them gets an option, the other needs it too.
  const auto doc = nlohmann::json::parse(RunArgs({"point", "--die", kDie, "--json"}).Out);
  const auto f = RunFields({});
  const double k = doc["die_conductance"];
  // The conductance of a capillary is pi R^4 / (8 L). With R = 0.3 and L = 3 that is pi * 0.0081 /
  // 24, about 0.00106029.
  EXPECT_NEAR(k, 3.14159265358979 * 0.3 * 0.3 * 0.3 * 0.3 / (8 * 3), 1e-15);
  const double mu = f["ViscosityKgf"];
  const double dp = f["PressureDifference"];
  // Drag is A, the flow at zero pressure, and Slope is B. The run reports its pressure flow at its
  // own pressure difference, so dividing by dp gives the flow lost per unit of pressure. The
  // barrel flows are multiplied by their correction factors here, whereas the mean flows are used
  // as they are reported.
  const struct {
    const char* Basis;
    double Drag, Slope;
  } lines[] = {
      {"barrel", f["Qd"].get<double>() * f["Fde"].get<double>() * f["Fdc"].get<double>(),
       f["Qp"].get<double>() / dp * f["Fpe"].get<double>() * f["Fpc"].get<double>()},
      {"mean", f["Qdav"].get<double>(), f["Qpav"].get<double>() / dp},
  };
  for (const auto& line : lines) {
    SCOPED_TRACE(line.Basis);
    const auto& p = doc[line.Basis];
    const double pressure = p["pressure_difference"];
    const double flow = p["flow"];
    // Setting A - B p equal to K p / mu and solving for p gives p = A / (B + K / mu). The next two
    // checks put the reported flow on each line separately, so a wrong flow cannot hide behind a
    // right pressure. The tolerances are scaled by the value, which makes them relative.
    EXPECT_NEAR(pressure, line.Drag / (line.Slope + k / mu), 1e-9 * pressure);
    EXPECT_NEAR(flow, line.Drag - line.Slope * pressure, 1e-9 * flow);
    EXPECT_NEAR(flow, k * pressure / mu, 1e-9 * flow);
    // Flow in cm3/s times density in g/cm3 gives g/s, and 1 g/s is 3600 g/h, or 3.6 kg/h.
    EXPECT_NEAR(p["output"].get<double>(), 3.6 * flow * f["Density"].get<double>(), 1e-12 * flow);
  }
}

TEST_F(StudyCliTest, PointTableUsesTheDecimalSeparator) {
  // The separator applies to input as well: the speed is given as 50,0 and must be read as fifty.
  const TCliRun r = RunArgs({"point", "--die", kDie, "--decimal-separator=,", "--screw-speed=50,0"});
  ASSERT_EQ(r.Status, kExitComplete) << r.Err;
  EXPECT_NE(r.Out.find("barrel dia., corrected"), std::string::npos) << r.Out;
  // The search for a stray point starts at "corrected" because the heading itself holds one in
  // "dia.". If the word were missing, both finds would return npos and this check would pass
  // without testing anything, so the check before it is needed.
  EXPECT_EQ(r.Out.find('.', r.Out.find("corrected")), std::string::npos) << r.Out;
}

TEST_F(StudyCliTest, SweepGoldens) {
  // The two --vary options cover both ways to give values: 40:60:3 is a start, an end and a number
  // of points, which makes 40, 50 and 60, while 0.25,0.3 is a plain list. Both formats are made
  // from the same sweep.
  const struct {
    const char* Golden;
    const char* Format;
  } cases[] = {{"cli-sweep.csv", "csv"}, {"cli-sweep.jsonl", "jsonl"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Golden);
    const std::vector<std::string> args = {
        "sweep",    "--die", kDie, "--vary", "screw-speed=40:60:3", "--vary", "channel-depth=0.25,0.3",
        "--format", c.Format};
    const TCliRun r = RunArgs(args);
    ASSERT_EQ(r.Status, kExitComplete) << r.Err;
    EXPECT_EQ(r.Out, Golden(c.Golden));
    EXPECT_EQ(r.Err, "");
    // --out writes the same bytes to the file and nothing to standard output.
    std::vector<std::string> toFile = args;
    // The rest of the command stays the same, so the standard output of the first run serves as
    // the expected content of the file.
    toFile.insert(toFile.end(), {"--out", "rows.out"});
    const TCliRun f = RunArgs(toFile);
    ASSERT_EQ(f.Status, kExitComplete) << f.Err;
    EXPECT_EQ(f.Out, "");
    EXPECT_EQ(ReadFile("rows.out"), r.Out);
  }
}

// A row is the single run of its design, bit for bit, and the point of `point`.
TEST_F(StudyCliTest, SweepRowIsTheSingleRun) {
  const TCliRun r = RunArgs({"sweep", "--die", kDie, "--vary", "screw-speed=40:60:3", "--format", "jsonl"});
  ASSERT_EQ(r.Status, kExitComplete) << r.Err;
  std::istringstream lines(r.Out);
  std::string line;
  int rows = 0;
  // The range 40:60:3 has a step of (60 - 40) / (3 - 1) = 10. Lines are read in step with this
  // list, so the rows must also come in ascending order of speed.
  for (const char* speed : {"40", "50", "60"}) {
    ASSERT_TRUE(std::getline(lines, line));
    SCOPED_TRACE(line);
    const auto row = nlohmann::json::parse(line);
    const auto f = RunFields({std::string("--screw-speed=") + speed});
    const auto point =
        nlohmann::json::parse(RunArgs({"point", "--json", "--die", kDie, std::string("--screw-speed=") + speed}).Out);
    // The fields are looked up by FindKey, so the test does not depend on which nested object of
    // the row holds them. They are compared with EXPECT_EQ, not within a tolerance: a sweep must
    // do the same arithmetic as a single run.
    for (const char* field : {"Output", "MeanOutput", "Wats", "Qd", "Qp"}) {
      SCOPED_TRACE(field);
      const nlohmann::json* value = FindKey(row, field);
      ASSERT_NE(value, nullptr);
      EXPECT_EQ(value->get<double>(), f[field].get<double>());
    }
    const nlohmann::json* operating = FindKey(row, "OperatingOutput");
    const nlohmann::json* meanPressure = FindKey(row, "MeanOperatingPressure");
    // Both pointers are checked before they are followed, as FindKey returns null for a missing
    // key. The plain name is matched with the barrel basis of point, the Mean one with its mean
    // basis.
    ASSERT_TRUE(operating && meanPressure);
    EXPECT_EQ(operating->get<double>(), point["barrel"]["output"].get<double>());
    EXPECT_EQ(meanPressure->get<double>(), point["mean"]["pressure_difference"].get<double>());
    ++rows;
  }
  // Three rows have been read, so another line here would mean that the sweep printed more than
  // one row for a design or added a trailer.
  EXPECT_FALSE(std::getline(lines, line));
  EXPECT_EQ(rows, 3);
}

TEST_F(StudyCliTest, SeekJsonGolden) {
  const TCliRun r =
      RunArgs({"seek", "--solve", "channel-depth", "--target", "output=80", "--within", "0.2:0.5", "--json"});
  ASSERT_EQ(r.Status, kExitComplete) << r.Err;
  EXPECT_EQ(r.Out, Golden("cli-seek.json"));
  // The run at the value found gives the output achieved, bit for bit.
  const auto doc = nlohmann::json::parse(r.Out);
  // Shortest keeps every bit of the value found, so the run reads the same depth as the seek ended
  // on and the two outputs can be compared exactly. Closeness to the target of 80 is a separate
  // check, with a tolerance.
  const auto f = RunFields({"--channel-depth=" + Shortest(doc["value"].get<double>())});
  EXPECT_EQ(f["Output"].get<double>(), doc["achieved"].get<double>());
  EXPECT_NEAR(doc["achieved"].get<double>(), 80.0, 1e-6);
}

TEST_F(StudyCliTest, SeekOperatingOutputWithADie) {
  // The variable die1.radius belongs to the first die given, so the radius of 0.3 in kDie gives
  // way to values between 0.1 and 1 while its length stays 3.
  const TCliRun r = RunArgs({"seek", "--die", kDie, "--solve", "die1.radius", "--target", "operating-output=60",
                             "--within", "0.1:1", "--json"});
  ASSERT_EQ(r.Status, kExitComplete) << r.Err;
  const auto doc = nlohmann::json::parse(r.Out);
  EXPECT_EQ(doc["solve"], "die1.radius");
  // The die is written out again with the radius found and the length of kDie. The
  // operating-output of seek must then equal the output of point on the barrel basis exactly.
  const auto point = nlohmann::json::parse(
      RunArgs({"point", "--json", "--die", "capillary:radius=" + Shortest(doc["value"].get<double>()) + ",length=3"})
          .Out);
  EXPECT_EQ(point["barrel"]["output"].get<double>(), doc["achieved"].get<double>());
  EXPECT_NEAR(doc["achieved"].get<double>(), 60.0, 1e-6);
}

// A root in the first interval beside an end without a value (a viscosity
// or radius of 0, a negative speed), and ranges as wide as the doubles: each
// found, and the run or the point at the value gives what was achieved.
TEST_F(StudyCliTest, SeekFindsRootsAtTheEdgesOfItsRange) {
  constexpr const char* kSmallDie = "capillary:radius=0.2,length=2";
  // The code below reads these rows by position: Args[1] is the variable solved for and the last
  // element is the range, so a new row must keep that order. In the widest row the ends are
  // doubles but their distance, 2e308, is not, as the largest double is about 1.8e308.
  const struct {
    std::vector<std::string> Args;
    double Target;
  } cases[] = {
      {{"--solve", "viscosity", "--target", "output=70", "--within", "0:1e5"}, 70},
      {{"--solve", "die1.radius", "--target", "operating-output=60", "--within", "0:100"}, 60},
      {{"--solve", "screw-speed", "--target", "operating-output=100", "--within", "-10:10000"}, 100},
      {{"--solve", "screw-speed", "--target", "operating-output=100", "--within", "-1e308:1e308"}, 100},
      {{"--solve", "screw-speed", "--target", "operating-output=100", "--within", "0:1e200"}, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args[1] + " within " + c.Args.back());
    std::vector<std::string> args = {"seek", "--die", kSmallDie, "--json"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const TCliRun r = RunArgs(args);
    EXPECT_EQ(r.Status, kExitComplete) << r.Err;
    const auto doc = nlohmann::json::parse(r.Out);
    EXPECT_EQ(doc["outcome"], "complete");
    EXPECT_TRUE(doc["value"].is_number()) << doc["message"];
    // The failure is already recorded, and reading a null value as a number would throw and end
    // the test, so the remaining rows would not be tried.
    if (!doc["value"].is_number()) continue;
    const std::string value = Shortest(doc["value"].get<double>());
    double again = 0;
    // The viscosity row targets output, which a plain run reports without a die. The other rows
    // target operating-output, which exists only where screw and die meet, so they are repeated
    // with point.
    if (c.Args[1] == "viscosity") {
      again = RunFields({"--viscosity=" + value})["Output"].get<double>();
    } else {
      // For a radius the die is rebuilt with the value found and the length of kSmallDie. For a
      // speed the die stays as it was and the value goes in as an option.
      const std::string die =
          c.Args[1] == "die1.radius" ? "capillary:radius=" + value + ",length=2" : std::string(kSmallDie);
      std::vector<std::string> point = {"point", "--json", "--die", die};
      if (c.Args[1] == "screw-speed") point.push_back("--screw-speed=" + value);
      again = nlohmann::json::parse(RunArgs(point).Out)["barrel"]["output"].get<double>();
    }
    EXPECT_EQ(again, doc["achieved"].get<double>());
    // The tolerance is relative: 1e-7 for a target of 100.
    EXPECT_NEAR(again, c.Target, 1e-9 * c.Target);
  }
}

// One decimal separator throughout a seek's answer: its message (found or
// not, in JSON too, the variable's values in other units), its value lines.
// With "." the answers are the same bytes as ever.
TEST_F(StudyCliTest, SeekWritesEveryNumberWithTheDecimalSeparator) {
  const std::vector<std::string> die = {"--die", "capillary:radius=0.2,length=2"};
  // The sentence shows six significant digits and the value lines show all of them, as in 66,8609
  // and 66,86090832497268. The rows cover a solution, a target out of reach, a range without a
  // solution, a maximum at the end of its range, and other units.
  const struct {
    std::vector<std::string> Args;
    int Status;
    const char* Out;
    const char* Err;
    const char* Json = nullptr;  // the message with --json, in the report's units; else the first line
  } cases[] = {
      {{"--decimal-separator", ",", "--solve", "screw-speed", "--target", "operating-output=100,5"},
       kExitComplete,
       "screw-speed = 66,8609 gives operating-output = 100,5 kg/hr.\nscrew-speed = 66,86090832497268\n"
       "operating-output = 100,5\n",
       ""},
      {{"--decimal-separator", ".", "--solve", "screw-speed", "--target", "operating-output=100"},
       kExitComplete,
       "screw-speed = 66.5283 gives operating-output = 100 kg/hr.\nscrew-speed = 66.52826699002257\n"
       "operating-output = 99.99999999999999\n",
       ""},
      {{"--decimal-separator", ",", "--solve", "channel-depth", "--target", "output=200", "--within", "0,05:4"},
       kExitNoSolution,
       "",
       "The target is out of reach (best: 105,114 kg/hr at channel-depth = 0,508494).\n"},
      {{"--decimal-separator", ",", "--solve", "screw-speed", "--target", "output=1000", "--within", "10:100,5"},
       kExitNoSolution,
       "",
       "No solution in this range: output runs from 8,89465 to 165,577 kg/hr for screw-speed from 10 to 100,5.\n"},
      {{"--decimal-separator", ",", "--solve", "screw-speed", "--maximize", "output", "--within", "10,5:100,5"},
       kExitComplete,
       "The maximum of output is 165,577 kg/hr at screw-speed = 100,5, at the end of the range (10,5 to 100,5): it "
       "may lie beyond.\nscrew-speed = 100,5\noutput = 165,57692085440112\n",
       ""},
      {{"--decimal-separator", ",", "--units", "si", "--solve", "die1.radius", "--target", "operating-output=60",
        "--within", "1:10", "--die", "capillary:radius=2,length=20"},
       kExitComplete,
       "die1.radius = 1,53042 mm gives operating-output = 60 kg/h.\ndie1.radius = 1,5304175709783017 mm\n"
       "operating-output = 60,00000000000001 kg/h\n",
       "",
       "die1.radius = 0,153042 gives operating-output = 60 kg/hr."},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"seek"};
    // A row that names its own die must not get the shared one as well, since two --die options
    // would describe a different set of dies.
    if (std::find(c.Args.begin(), c.Args.end(), "--die") == c.Args.end())
      args.insert(args.end(), die.begin(), die.end());
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    SCOPED_TRACE(c.Out + std::string(c.Err));
    const TCliRun r = RunArgs(args);
    EXPECT_EQ(r.Status, c.Status);
    EXPECT_EQ(r.Out, c.Out);
    EXPECT_EQ(r.Err, c.Err);
    args.push_back("--json");
    const auto doc = nlohmann::json::parse(RunArgs(args).Out);
    // The sentence is the first line of standard output when a value was found and of standard
    // error when none was. Cutting at the line end removes the value lines, which the JSON message
    // does not contain.
    const std::string lines = c.Status == kExitComplete ? c.Out : c.Err;
    // The SI row sets its own JSON text because that message stays in the report's units: 1,53042
    // mm on the screen is 0,153042 cm there.
    EXPECT_EQ(doc["message"], c.Json ? c.Json : lines.substr(0, lines.find('\n')));
  }
}

// The annulus keeps its logarithm for a core of the least double; a die
// whose conductance is beyond the doubles is refused, never used.
TEST_F(StudyCliTest, PointWithExtremeDies) {
  // 5e-324 is the smallest positive double. An open tube of radius 1 and length 1 has K = pi / 8 =
  // 0.392699; the core takes off the share 1 / ln(1 / 5e-324) = 1 / 744.44, which leaves 0.392172.
  // Treating so thin a core as no core would miss the expected value by about 0.0005.
  const TCliRun r = RunArgs({"point", "--die", "annulus:outer=1,inner=5e-324,length=1", "--json"});
  ASSERT_EQ(r.Status, kExitComplete) << r.Err;
  EXPECT_NEAR(nlohmann::json::parse(r.Out)["die_conductance"].get<double>(), 0.39217157237123030, 1e-15);
  // The outer radius enters with its fourth power, and 1e1200 is far beyond the doubles. Dividing
  // by the length of 1e300 would still leave about 1e900, so no order of the arithmetic could give
  // a finite K.
  const TCliRun refused = RunArgs({"point", "--die", "annulus:outer=1e300,inner=1e-300,length=1e300", "--json"});
  EXPECT_EQ(refused.Status, kExitInputRejected);
  EXPECT_EQ(refused.Err, "Die 1 (annulus): its conductance is out of range (K = inf cm3); check its dimensions.\n");
  // The parsed document is not const, so operator[] gives null for an absent key too. The check
  // therefore holds whether the conductance is printed as null or left out.
  EXPECT_EQ(nlohmann::json::parse(refused.Out)["die_conductance"], nullptr);
}

TEST_F(StudyCliTest, Failures) {
  // Each row pairs a command with its exit status and a telling part of its message. The two
  // failing --out rows differ on purpose: a file in a missing directory cannot be opened, while
  // the Linux device /dev/full opens and then refuses the data, so it reaches the error path for
  // writing.
  const struct {
    std::vector<std::string> Args;
    int Status;
    const char* Outcome;  // with --json; nullptr when the command has none or it is a usage error
    const char* Message;  // a part of standard error
  } cases[] = {
      {{"point", "--die", "tube:radius=1,length=2"}, kExitInputRejected, "input-rejected", "tube"},
      {{"point", "--die", "capillary:radius=-1,length=2"}, kExitInputRejected, "input-rejected", "radius"},
      {{"point", "--die", "capillary:radius=0.3"}, kExitInputRejected, "input-rejected", "length"},
      {{"point", "--die", kDie, "--screw-pitch=abc"},
       kExitInputRejected,
       "input-rejected",
       "Input data is not proper, change and try again!"},
      {{"point", "--die", kDie, "--length-ratio=1e-320"},
       kExitFloatFault,
       "fp-fault",
       "Floating point overflow in the barrel-diameter flows (PressureShape)."},
      {{"point", "--die", "conductance:K=1e-4", "--melt", "power-law", "--consistency=20000", "--flow-index=0.5"},
       kExitNoSolution,
       "no-operating-point",
       "no power-law form"},
      // Designs that are no screw are refused before they are evaluated.
      {{"point", "--die", kDie, "--barrel-diameter=0"},
       kExitInputRejected,
       "input-rejected",
       "Barrel Diameter (cm) = 0 describes no screw: it must be above 0."},
      {{"point", "--die", kDie, "--screw-speed=-50"},
       kExitInputRejected,
       "input-rejected",
       "R.P.M. (rpm) = -50 describes no screw: it must be at least 0."},
      {{"point"}, kExitUsage, nullptr, "--die"},
      {{"point", "--die", kDie, "--decimal-separator=5"}, kExitUsage, nullptr, "--decimal-separator"},
      {{"point", "--die", kDie, "--bogus"}, kExitUsage, nullptr, "morvane-cli point"},
      {{"point", "--die", kDie, "slit:width=5,height=0.2,length=3"}, kExitUsage, nullptr, "slit:"},
      {{"sweep", "--vary", "screw-sped=1:2:3"}, kExitInputRejected, nullptr, "screw-sped"},
      {{"sweep", "--vary", "screw-speed=1:2:x"}, kExitInputRejected, nullptr, "1:2:x"},
      {{"sweep", "--vary", "screw-speed"}, kExitInputRejected, nullptr, "screw-speed"},
      {{"sweep", "--die", kDie, "--vary", "die2.radius=0.1,0.2"}, kExitInputRejected, nullptr, "die2"},
      {{"sweep"}, kExitUsage, nullptr, "--vary"},
      {{"sweep", "--vary", "screw-speed=1,2", "--format", "xml"}, kExitUsage, nullptr, "xml"},
      {{"sweep", "--vary", "screw-speed=1,2", "--out", "no-such-dir/rows.csv"},
       kExitFileNotOpened,
       nullptr,
       "no-such-dir/rows.csv"},
      {{"sweep", "--vary", "screw-speed=1,2", "--out", "/dev/full"},
       kExitIoError,
       nullptr,
       "I/O error writing \"/dev/full\": No space left on device."},
      {{"seek", "--solve", "channel-depth"}, kExitUsage, nullptr, "--target"},
      {{"seek", "--solve", "channel-depth", "--target", "output=80", "--maximize", "output"},
       kExitUsage,
       nullptr,
       "excludes"},
      {{"seek", "--solve", "channel-depth", "--maximize", "operating-output"}, kExitUsage, nullptr, "--die"},
      {{"seek", "--solve", "depth", "--maximize", "output"}, kExitInputRejected, "input-rejected", "depth"},
      {{"seek", "--solve", "channel-depth", "--target", "speed=3"}, kExitInputRejected, "input-rejected", "speed"},
      {{"seek", "--solve", "channel-depth", "--target", "output=lots"}, kExitInputRejected, "input-rejected", "lots"},
      {{"seek", "--solve", "channel-depth", "--target", "output=80", "--within", "0.5:0.2"},
       kExitInputRejected,
       "input-rejected",
       "0.5:0.2"},
      {{"seek", "--solve", "screw-speed", "--target", "output=1e9", "--within", "1:100"},
       kExitNoSolution,
       "no-solution",
       ""},
      {{"point", "--die", kDie, "--design", "missing.json"}, kExitInputRejected, "input-rejected", "missing.json"},
      {{"chart", "--out", "chart.txt"}, kExitUsage, nullptr, "chart.txt"},
      {{"chart"}, kExitUsage, nullptr, "--out"},
      {{"chart", "--out", "c.svg", "--speeds", "fast"}, kExitInputRejected, nullptr, "fast"},
  };
  for (const auto& c : cases) {
    std::string trace;
    for (const std::string& a : c.Args) trace += a + " ";
    SCOPED_TRACE(trace);
    const TCliRun r = RunArgs(c.Args);
    EXPECT_EQ(r.Status, c.Status) << r.Err;
    // An empty Message matches any text, as in the row for a target of 1e9, so the next check
    // still demands that something was said.
    EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
    EXPECT_NE(r.Err, "");
    EXPECT_EQ(r.Out, "");
    // A failed study must leave no report and no picture, and its standard output stays empty so
    // that a script reading it gets no partial result.
    EXPECT_FALSE(std::filesystem::exists("result.txt"));
    EXPECT_FALSE(std::filesystem::exists("c.svg"));
    if (c.Outcome == nullptr) continue;
    std::vector<std::string> args = c.Args;
    args.push_back("--json");
    const TCliRun j = RunArgs(args);
    EXPECT_EQ(j.Status, c.Status);
    const auto doc = nlohmann::json::parse(j.Out);
    EXPECT_EQ(doc["outcome"], c.Outcome);
    // With --json the sentence is given twice, in the document and on standard error, and the two
    // must match except for the line end.
    EXPECT_EQ(doc["message"].get<std::string>() + "\n", j.Err);
  }
}

TEST_F(StudyCliTest, DesignFileWithOverrides) {
  design::TDesignFile file;
  file.Design.Inputs[TInput::ScrewSpeed] = 60;
  file.Design.Inputs[TInput::ChannelDepth] = 0.3;
  // ParseDieText reads the same text that the explicit commands below pass to --die, so both sides
  // start from the same die.
  file.Design.Dies = {study::ParseDieText("slit:width=5,height=0.2,length=3")};
  design::SaveDesign(file, "design.json");
  const struct {
    const char* Name;
    // FromFile holds the options added to --design, and Explicit spells out the whole design they
    // should amount to. An input option replaces that one input and keeps the others from the
    // file; --die replaces the file's list of dies and does not add to it.
    std::vector<std::string> FromFile, Explicit;
  } cases[] = {
      {"the file alone", {}, {"--screw-speed=60", "--channel-depth=0.3", "--die", "slit:width=5,height=0.2,length=3"}},
      {"an input overridden",
       {"--screw-speed=70"},
       {"--screw-speed=70", "--channel-depth=0.3", "--die", "slit:width=5,height=0.2,length=3"}},
      {"the dies replaced", {"--die", kDie}, {"--screw-speed=60", "--channel-depth=0.3", "--die", kDie}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::string> fromFile = {"point", "--json", "--design", "design.json"};
    fromFile.insert(fromFile.end(), c.FromFile.begin(), c.FromFile.end());
    std::vector<std::string> explicitArgs = {"point", "--json"};
    explicitArgs.insert(explicitArgs.end(), c.Explicit.begin(), c.Explicit.end());
    const TCliRun a = RunArgs(fromFile);
    const TCliRun b = RunArgs(explicitArgs);
    ASSERT_EQ(a.Status, kExitComplete) << a.Err;
    // The complete JSON texts are compared, so any input that got lost between file and command
    // line shows up, not just the few that the rows mention.
    EXPECT_EQ(a.Out, b.Out);
  }
  // A broken file is rejected with where it broke, and nothing is written.
  test::WriteFile("broken.json", "{\"format\": \"morvane-design\",\n \"version\": 1,\n \"inputs\": [}\n");
  // The design breaks off inside its inputs, where a bracket is closed by a brace. The sweep has
  // to fail before it creates rows.csv.
  const TCliRun r = RunArgs({"sweep", "--design", "broken.json", "--vary", "screw-speed=1,2", "--out", "rows.csv"});
  EXPECT_EQ(r.Status, kExitInputRejected);
  EXPECT_NE(r.Err, "");
  EXPECT_FALSE(std::filesystem::exists("rows.csv"));
}

TEST_F(StudyCliTest, EverySubcommandHasHelp) {
  // Help counts as success and goes to standard output, and each study must list the shared input
  // options and the exit statuses besides its own options.
  for (const char* sub : {"point", "sweep", "seek", "chart"}) {
    SCOPED_TRACE(sub);
    const TCliRun r = RunArgs({sub, "--help"});
    EXPECT_EQ(r.Status, kExitComplete);
    EXPECT_NE(r.Out.find("--die DIE"), std::string::npos);
    EXPECT_NE(r.Out.find("--pressure-difference TEXT"), std::string::npos);
    EXPECT_NE(r.Out.find("5 no operating point or no solution"), std::string::npos);
    EXPECT_EQ(r.Err, "");
  }
}

// --die's help names every kind of the die rows, the window's kinds, in their
// order, and each kind's typical die reads and finds its operating point.
TEST_F(StudyCliTest, DieHelpListsEveryKindAndEachOneReads) {
  for (const char* sub : {"point", "sweep", "seek", "chart", "analyze", "profile"}) {
    SCOPED_TRACE(sub);
    const TCliRun r = RunArgs({sub, "--help"});
    ASSERT_EQ(r.Status, kExitComplete);
    // The position moves forward from one match to the next, so finding every form also proves
    // that they appear in the order of kDieKinds. Once a form is missing the position is npos, and
    // the later forms are reported as missing too.
    std::size_t at = r.Out.find("--die DIE");
    ASSERT_NE(at, std::string::npos);
    for (const melt::TDieKindInfo& row : melt::kDieKinds) {
      at = r.Out.find(std::string(row.Form), at);
      EXPECT_NE(at, std::string::npos) << row.Form;
    }
  }
  // The typical die of each kind is turned into text and read back through --die, so a new row in
  // the table is tested here without a change to this test, both for its text form and for its
  // operating point.
  for (const melt::TDieKindInfo& row : melt::kDieKinds) {
    const std::string die = study::DieText(row.Typical);
    SCOPED_TRACE(die);
    const TCliRun r = RunArgs({"point", "--die", die, "--json"});
    EXPECT_EQ(r.Status, kExitComplete) << r.Err;
  }
}

// A temperature sensitivity shifts the viscosity from a stated reference
// temperature: given, the material's or the design file's. Without one the
// input is rejected with the reason, never computed from 0 degC.
TEST_F(StudyCliTest, ATemperatureSensitivityNeedsAStatedReferenceTemperature) {
  // These options state a melt temperature and a sensitivity but no reference temperature. They
  // are appended to every row, so a row passes only if it brings a reference itself, through its
  // own option or through the material.
  const std::vector<std::string> powerLaw = {"--melt",
                                             "power-law",
                                             "--consistency",
                                             "20000",
                                             "--flow-index",
                                             "0.4",
                                             "--melt-temperature",
                                             "220",
                                             "--temperature-sensitivity",
                                             "0.015"};
  const std::string die = "capillary:radius=0.2,length=2";
  design::TDesignFile file;
  file.Design.Dies = {study::ParseDieText(die)};
  // This melt differs from its reference by 30 degrees and has a sensitivity, so it does need the
  // reference temperature that the file states.
  file.Design.Melt.Melt.Temperature = 230;
  file.Design.Melt.Melt.ReferenceTemperature = 200;
  file.Design.Melt.Melt.TemperatureSensitivity = 0.02;
  design::SaveDesign(file, "b.json");
  const struct {
    const char* Name;
    std::vector<std::string> Args;
    int Status;
  } cases[] = {
      {"point, power law", {"point", "--die", die}, kExitInputRejected},
      {"analyze", {"analyze"}, kExitInputRejected},
      {"profile", {"profile", "--points", "2"}, kExitInputRejected},
      {"sweep", {"sweep", "--vary", "screw-speed=20,40"}, kExitInputRejected},
      {"given", {"point", "--die", die, "--reference-temperature", "220"}, kExitComplete},
      {"the material's", {"point", "--die", die, "--material", "LDPE"}, kExitComplete},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::string> args = c.Args;
    // The options go at the end because the subcommand must remain the first argument.
    args.insert(args.end(), powerLaw.begin(), powerLaw.end());
    const TCliRun r = RunArgs(args);
    EXPECT_EQ(r.Status, c.Status) << r.Err;
    // The reason is looked for in every row and must appear exactly in the refused ones. A run
    // rejected for some other cause would have the right status but still fail here.
    const bool refused = r.Err.find(
                             "--temperature-sensitivity needs a reference temperature: give "
                             "--reference-temperature") != std::string::npos;
    EXPECT_EQ(refused, c.Status != kExitComplete) << r.Err;
  }
  // A Newtonian melt alike; a design file's melt keeps its own T0.
  EXPECT_EQ(RunArgs({"point", "--die", die, "--melt-temperature", "230", "--temperature-sensitivity", "0.02"}).Status,
            kExitInputRejected);
  // No melt option is given, so the reference temperature of 200 can come from the file alone.
  EXPECT_EQ(RunArgs({"point", "--design", "b.json"}).Status, kExitComplete);
}

}  // namespace
}  // namespace morvane::cli
