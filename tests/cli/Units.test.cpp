// --units on the study subcommands: the melt options, dies and ranges are
// entered in the chosen system and give the same design as the report's
// units; tables, CSV and charts show it; JSON keeps the report's units.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/CliApp.h"
#include "tests/cli/CliRun.h"
#include "tests/support/TestSupport.h"

namespace morvane::cli {
namespace {

using test::ReadFile;
using test::RunArgs;
using test::TCliRun;
using test::TTempDir;

// Runs the study subcommands through RunArgs with --units legacy, si and us and checks the exit
// status, then the text, CSV, JSON or SVG that comes back. The same physical design is typed with
// different numbers per system, so a conversion slip on the way in or out shows as a differing
// figure. JSON serves as the common ground: it stays in the legacy units, so its numbers compare
// without converting. Shown text is checked for unit labels and rounded values instead. Tests
// share no state beyond the fixture's temporary directory.
class UnitsCliTest : public ::testing::Test {
 protected:
  // The chart test writes and reads "c.svg" by its bare name, so it relies on this directory being
  // the working directory. GoogleTest builds a new fixture per test, which gives a fresh directory
  // each time.
  TTempDir Dir;
};

// Takes a by value, so the caller's list stays unchanged and can be extended again with other
// options. b goes last, which keeps the subcommand first when a starts with it.
std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The tolerance is relative: at 40 it allows a difference of 4e-11. Two zeros pass with a
// tolerance of 0, so a caller that needs a non-zero figure must check that separately.
void ExpectClose(double a, double b) { EXPECT_NEAR(a, b, 1e-12 * std::max(std::abs(a), std::abs(b))); }

// The same design in three systems: a power-law melt with a temperature
// shift, a flight clearance and a die.
struct TSameDesign {
  // Passed to --units as it stands, and used to name the failing case in the trace.
  const char* Units;
  // Numbers here are in the system named by Units; the flow index has no unit and is left to the
  // test.
  std::vector<std::string> Options;
};

// Entry 0 is the reference the others are compared with. From legacy to si, lengths grow tenfold
// (cm to mm) and the consistency falls tenfold. For us the consistency is 2000 / 6894.757 =
// 0.290075 and the heat capacity 2.1 / 4.1868 = 0.501576. The us values carry full double
// precision because the comparison allows only 1e-12.
const TSameDesign kSameDesign[] = {
    {"legacy",
     {"--consistency", "20000", "--melt-temperature", "220", "--reference-temperature", "200",
      "--temperature-sensitivity", "0.01", "--flight-clearance", "0.02", "--heat-capacity", "2.1", "--die",
      "capillary:radius=0.3,length=3"}},
    {"si",
     {"--consistency", "2000", "--melt-temperature", "220", "--reference-temperature", "200",
      "--temperature-sensitivity", "0.01", "--flight-clearance", "0.2", "--heat-capacity", "2.1", "--die",
      "capillary:radius=3,length=30"}},
    {"us",
     // 220 degC = 428 degF, 200 degC = 392 degF, 0.01/K = 0.01/1.8 per degF,
     // 0.02 cm = 0.02/2.54 in, 0.3 cm = 0.3/2.54 in.
     {"--consistency", "0.29007547546041845", "--melt-temperature", "428", "--reference-temperature", "392",
      "--temperature-sensitivity", "0.005555555555555556", "--flight-clearance", "0.007874015748031496",
      "--heat-capacity", "0.5015763829177415", "--die",
      "capillary:radius=0.11811023622047244,length=1.1811023622047243"}},
};

TEST_F(UnitsCliTest, EnteredInAnySystemTheDesignIsTheSame) {
  const std::vector<std::string> melt = {"--melt", "power-law", "--flow-index", "0.4"};
  std::vector<nlohmann::json> points;
  std::vector<nlohmann::json> analyses;
  for (const TSameDesign& d : kSameDesign) {
    SCOPED_TRACE(d.Units);
    const std::vector<std::string> options = Joined(Joined(melt, d.Options), {"--units", d.Units, "--json"});
    // The command line without an option and its value.
    const auto without = [&](std::vector<std::string> line, const std::string& name) {
      for (std::size_t i = 0; i < options.size(); ++i) {
        if (options[i] == name) {
          ++i;
          continue;
        }
        line.push_back(options[i]);
      }
      return line;
    };
    // point has no use for the heat capacity (it refuses it)
    const TCliRun point = RunArgs(without({"point"}, "--heat-capacity"));
    ASSERT_EQ(point.Status, kExitComplete) << point.Err;
    points.push_back(nlohmann::json::parse(point.Out));
    EXPECT_EQ(points.back()["units"], "legacy");
    // analyze without the die: at the entered pressure difference
    const std::vector<std::string> analyze = without({"analyze"}, "--die");
    const TCliRun a = RunArgs(analyze);
    ASSERT_EQ(a.Status, kExitComplete) << a.Err;
    analyses.push_back(nlohmann::json::parse(a.Out));
  }
  for (std::size_t i = 1; i < points.size(); ++i) {
    SCOPED_TRACE(kSameDesign[i].Units);
    ExpectClose(points[i]["die_conductance"], points[0]["die_conductance"]);
    for (const char* basis : {"barrel", "mean"})
      for (const char* figure : {"pressure_difference", "flow", "output"})
        ExpectClose(points[i][basis][figure], points[0][basis][figure]);
    ExpectClose(analyses[i]["flow"]["leakage"], analyses[0]["flow"]["leakage"]);
    ExpectClose(analyses[i]["power"]["temperature_rise"], analyses[0]["power"]["temperature_rise"]);
    EXPECT_GT(analyses[i]["flow"]["leakage"].get<double>(), 0);
  }
}

TEST_F(UnitsCliTest, PointTableInEachSystem) {
  // The rows describe one result. K is pi * 0.3^4 / (8 * 3) = 0.00106029 cm3, or 1.06029 mm3. The
  // pressure 44.26 kgf/cm2 times 0.980665 is 43.40 bar, and 82.84 kg/hr times 2.20462 is 182.63
  // lb/h. Legacy also spells its time units differently: sec and hr, not s and h.
  const struct {
    const char* Units;
    std::vector<const char*> Shows;
  } cases[] = {
      // K = 0.00106029 cm3; the barrel basis meets at 44.26 kgf/cm2, 82.84 kg/hr.
      {"legacy", {"K = 0.00106029 cm3\n", "dP (kgf/cm2)", "Q (cm3/sec)", "Output (kg/hr)", "44.26", "82.84"}},
      {"si", {"K = 1.06029 mm3\n", "dP (bar)", "Q (cm3/s)", "Output (kg/h)", "43.40", "82.84"}},
      {"us", {"K = 6.47027e-05 in3\n", "dP (psi)", "Q (in3/s)", "Output (lb/h)", "629.52", "182.63"}},
  };
  // Used for legacy, the last branch of the choice below. That choice wraps c.Units in std::string
  // so that == compares the text and not the pointers.
  const std::string die = "capillary:radius=0.3,length=3";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Units);
    // The die is entered in the system's own lengths.
    const std::string dieText = std::string(c.Units) == "si"   ? "capillary:radius=3,length=30"
                                : std::string(c.Units) == "us" ? "capillary:radius=0.11811023622047244,"
                                                                 "length=1.1811023622047243"
                                                               : die;
    const TCliRun r = RunArgs({"point", "--die", dieText, "--units", c.Units});
    ASSERT_EQ(r.Status, kExitComplete) << r.Err;
    for (const char* text : c.Shows) EXPECT_NE(r.Out.find(text), std::string::npos) << text << "\n" << r.Out;
  }
}

TEST_F(UnitsCliTest, SweepColumnsCarryTheirUnits) {
  // Holds no --units, so the runs below can append it with or without a format. The die and the
  // clearances are in mm and only mean the intended design together with si.
  const std::vector<std::string> base = {"sweep", "--die", "capillary:radius=3,length=30", "--vary",
                                         "flight-clearance=0,0.2"};
  const TCliRun csv = RunArgs(Joined(base, {"--units", "si"}));
  ASSERT_EQ(csv.Status, kExitComplete) << csv.Err;
  // CSV lines end in CR LF, so the header is what comes before the first pair.
  const std::string header = csv.Out.substr(0, csv.Out.find("\r\n"));
  // rfind with position 0 can only match at the very start, so this is a "starts with" check.
  EXPECT_EQ(header.rfind("flight-clearance_mm,outcome,message,BarrelDiameter,", 0), 0u) << header;
  EXPECT_NE(header.find(",OperatingPressure_bar,OperatingFlow_cm3_s,OperatingOutput_kg_h,MeanOperatingPressure_bar,"
                        "MeanOperatingFlow_cm3_s,MeanOperatingOutput_kg_h,point_message"),
            std::string::npos)
      << header;
  // The clearance as entered, not 0.2 mm read back from 0.02 cm.
  EXPECT_NE(csv.Out.find("\r\n0.2,complete,"), std::string::npos) << csv.Out;

  // JSON Lines: the report's units, and saying so.
  const TCliRun jsonl = RunArgs(Joined(base, {"--units", "si", "--format", "jsonl"}));
  ASSERT_EQ(jsonl.Status, kExitComplete) << jsonl.Err;
  // Drops the row for clearance 0 and leaves the one for 0.2 mm. The parse below takes all that
  // remains as one document, so a third value in --vary would make it throw.
  const std::string second = jsonl.Out.substr(jsonl.Out.find('\n') + 1);
  const nlohmann::json row = nlohmann::json::parse(second);
  EXPECT_EQ(row["units"], "legacy");
  // Compared exactly: 0.2 mm must become the same double as a typed 0.02.
  EXPECT_EQ(row["vary"]["flight-clearance"], 0.02);

  // Pressures in the operating point columns: bar against the legacy kgf/cm2.
  const TCliRun legacy = RunArgs(
      {"sweep", "--die", "capillary:radius=0.3,length=3", "--vary", "flight-clearance=0,0.02", "--format", "jsonl"});
  ASSERT_EQ(legacy.Status, kExitComplete) << legacy.Err;
  EXPECT_EQ(legacy.Out.find("\"units\""), std::string::npos);  // the rows as they were
  const nlohmann::json legacyRow = nlohmann::json::parse(legacy.Out.substr(legacy.Out.find('\n') + 1));
  // Both rows are the second of their sweep, clearance 0.02 cm, and both are in legacy units, so
  // no factor is applied.
  ExpectClose(row["fields"]["OperatingPressure"], legacyRow["fields"]["OperatingPressure"]);
}

TEST_F(UnitsCliTest, SeekInTheSystemJsonInTheReports) {
  // Both the target and the search range are in the chosen system: 40 bar, with a radius between 1
  // and 10 mm.
  const std::vector<std::string> seek = {"seek",
                                         "--die",
                                         "capillary:radius=3,length=30",
                                         "--solve",
                                         "die1.radius",
                                         "--target",
                                         "operating-pressure=40",
                                         "--within",
                                         "1:10",
                                         "--units",
                                         "si"};
  const TCliRun shown = RunArgs(seek);
  ASSERT_EQ(shown.Status, kExitComplete) << shown.Err;
  EXPECT_NE(shown.Out.find(" mm gives operating-pressure = 40 bar."), std::string::npos) << shown.Out;
  // The leading newline picks the line of its own, not the sentence above that also contains
  // "operating-pressure = ". The search text is 22 characters long, hence the offset; stod then
  // stops at the space before the unit.
  const std::size_t achieved = shown.Out.find("\noperating-pressure = ");
  ASSERT_NE(achieved, std::string::npos) << shown.Out;
  EXPECT_NEAR(std::stod(shown.Out.substr(achieved + 22)), 40, 1e-9);
  EXPECT_NE(shown.Out.find(" bar\n", achieved), std::string::npos) << shown.Out;

  const TCliRun json = RunArgs(Joined(seek, {"--json"}));
  ASSERT_EQ(json.Status, kExitComplete) << json.Err;
  const nlohmann::json doc = nlohmann::json::parse(json.Out);
  EXPECT_EQ(doc["units"], "legacy");
  // 40 bar = 40.79 kgf/cm2, the radius in cm.
  EXPECT_NEAR(doc["achieved"].get<double>(), 40 / 0.980665, 1e-6);
  // rfind takes the last mention of the radius, and 14 is the length of "die1.radius = ". The text
  // is in mm and the JSON in cm, so the JSON value is multiplied by 10 below.
  const double radiusMm = std::stod(shown.Out.substr(shown.Out.rfind("die1.radius = ") + 14));
  EXPECT_NEAR(doc["value"].get<double>() * 10, radiusMm, 1e-9 * radiusMm);
}

TEST_F(UnitsCliTest, ChartAxesInTheSystem) {
  const TCliRun r = RunArgs({"chart", "--die", "capillary:radius=3,length=30", "--units", "si", "--out", "c.svg"});
  ASSERT_EQ(r.Status, kExitComplete) << r.Err;
  const std::string svg = ReadFile("c.svg");
  EXPECT_NE(svg.find("\u0394P (bar)"), std::string::npos);
  EXPECT_NE(svg.find(" kg/h<"), std::string::npos);
  EXPECT_NE(svg.find("K = 1.06 mm\u00b3"), std::string::npos);
  // One leftover legacy label anywhere in the drawing fails the test.
  EXPECT_EQ(svg.find("kgf"), std::string::npos);
}

// A die refused after its dimensions were read is refused in the units
// they were given in.
TEST_F(UnitsCliTest, DieRefusalsInTheSystem) {
  struct TCase {
    const char* Units;
    const char* Volume;
  };
  for (const TCase& c : {TCase{"legacy", "cm3"}, TCase{"si", "mm3"}, TCase{"us", "in3"}}) {
    SCOPED_TRACE(c.Units);
    // Both dimensions are finite, so they can be read, but the conductance grows with the fourth
    // power of the radius: 1e400 is beyond a double and becomes infinite. Converting from mm or
    // inches shifts that by a few powers of ten only.
    const TCliRun r = RunArgs({"point", "--die", "capillary:radius=1e100,length=1", "--units", c.Units});
    EXPECT_EQ(r.Status, kExitInputRejected);
    // The whole error text is compared, so extra output on the error stream fails too.
    EXPECT_EQ(r.Err, std::string("Die 1 (capillary): its conductance is out of range (K = inf ") + c.Volume +
                         "); check its dimensions.\n");
  }
}

// A die text refused as it is read names its figures as they were typed,
// whatever the system: the refusal carries them in the report's units and
// the command line writes them back in the system's.
TEST_F(UnitsCliTest, ADieTextsRefusalGivesTheTypedFigures) {
  struct TCase {
    const char* Units;
    const char* Die;
    const char* Says;
  };
  for (const TCase& c : {
           TCase{"si", "capillary:radius=-2,length=20", "the radius must be a positive number, not -2."},
           TCase{"us", "capillary:radius=0.1,length=-0.3", "the length must be a positive number, not -0.3."},
           TCase{"us", "annulus:outer=1,inner=1.5,length=1",
                 "the inner radius (1.5) must be less than the outer radius (1)."},
           TCase{"si", "conductance:K=-7", "the conductance K must be a positive number, not -7."},
       }) {
    SCOPED_TRACE(std::string(c.Units) + " " + c.Die);
    const TCliRun r = RunArgs({"point", "--die", c.Die, "--units", c.Units});
    EXPECT_EQ(r.Status, kExitInputRejected);
    EXPECT_EQ(r.Err, std::string("Die \"") + c.Die + "\": " + c.Says + "\n");
  }
}

TEST_F(UnitsCliTest, AnUnknownSystemIsAUsageError) {
  // The other options are left out on purpose: the message has to come from the value of --units
  // alone.
  for (const char* command : {"point", "sweep", "seek", "chart", "analyze"}) {
    SCOPED_TRACE(command);
    const TCliRun r = RunArgs({command, "--units", "imperial"});
    EXPECT_EQ(r.Status, kExitUsage);
    EXPECT_NE(r.Err.find("--units: \"imperial\" is not a unit system: legacy, si or us"), std::string::npos) << r.Err;
  }
}

}  // namespace
}  // namespace morvane::cli
