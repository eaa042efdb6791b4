// The analyze subcommand and the melt options of the study subcommands.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/CliApp.h"
#include "tests/cli/CliRun.h"
#include "tests/support/TestSupport.h"

namespace morvane::cli {
namespace {

using test::Golden;
using test::RunArgs;
using test::TCliRun;
using test::TTempDir;

constexpr const char* kDie = "capillary:radius=0.3,length=3";

class AnalyzeCliTest : public ::testing::Test {
 protected:
  TTempDir Dir;
};

TEST_F(AnalyzeCliTest, JsonGoldens) {
  const struct {
    const char* Golden;
    std::vector<std::string> Args;
  } cases[] = {
      {"cli-analyze.json", {"analyze", "--json"}},
      {"cli-analyze-power-law.json",
       {"analyze", "--melt", "power-law", "--consistency", "20000", "--flow-index", "0.4", "--melt-temperature", "220",
        "--reference-temperature", "200", "--temperature-sensitivity", "0.01", "--flight-clearance", "0.02", "--json"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Golden);
    const TCliRun r = RunArgs(c.Args);
    ASSERT_EQ(r.Status, kExitComplete) << r.Err;
    EXPECT_EQ(r.Out, Golden(c.Golden));
    EXPECT_EQ(r.Err, "");
  }
}

TEST_F(AnalyzeCliTest, TheReportsMeltGivesTheRunsOutput) {
  const TCliRun run = RunArgs({"run", "--json", "--output=run.txt", "--pressure-difference", "150"});
  ASSERT_EQ(run.Status, kExitComplete) << run.Err;
  const TCliRun analyze = RunArgs({"analyze", "--json", "--pressure-difference", "150"});
  ASSERT_EQ(analyze.Status, kExitComplete) << analyze.Err;
  const nlohmann::json a = nlohmann::json::parse(analyze.Out);
  const nlohmann::json fields = nlohmann::json::parse(run.Out)["fields"];
  EXPECT_EQ(a["units"], "legacy");
  EXPECT_EQ(a["flow"]["output"].get<double>(), fields["Output"].get<double>());
  EXPECT_EQ(a["flow"]["drag"].get<double>(), fields["Qdr"].get<double>());
  EXPECT_EQ(a["audit"]["wats_report"].get<double>(), fields["Wats"].get<double>());
  EXPECT_EQ(a["audit"]["drag_factor_report"].get<double>(), fields["Fde"].get<double>());
}

TEST_F(AnalyzeCliTest, BadMeltOptionsAreRejectedPlainly) {
  const struct {
    std::vector<std::string> Args;
    int Status;
    const char* Says;
  } cases[] = {
      {{"analyze", "--melt", "power-law", "--json"}, kExitInputRejected, "consistency must be above 0"},
      {{"analyze", "--flow-index", "0.5"}, kExitInputRejected, "--flow-index belongs to a power-law melt"},
      {{"point", "--die", kDie, "--consistency", "100"}, kExitInputRejected, "--consistency belongs to a power-law"},
      {{"analyze", "--melt", "power-law", "--consistency", "1e4", "--flow-index", "2"},
       kExitInputRejected,
       "flow index must lie in (0, 1.5]"},
      {{"analyze", "--flight-clearance", "-0.1"}, kExitInputRejected, "flight clearance"},
      {{"analyze", "--melt", "bingham"}, kExitUsage, "--melt"},
      {{"analyze", "--units", "imperial"}, kExitUsage, "--units"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args[1] + " " + c.Args[2]);
    const TCliRun r = RunArgs(c.Args);
    EXPECT_EQ(r.Status, c.Status);
    EXPECT_NE(r.Err.find(c.Says), std::string::npos) << r.Err;
  }
  const TCliRun json = RunArgs({"analyze", "--melt", "power-law", "--json"});
  EXPECT_EQ(nlohmann::json::parse(json.Out)["outcome"], "input-rejected");
}

TEST_F(AnalyzeCliTest, FiguresBeyondTheNumberRangeAreFloatingPointFaults) {
  const struct {
    const char* Option;
    const char* Value;
    const char* Says;
  } cases[] = {
      {"--flight-clearance", "1e308", "Floating point overflow in the leakage over the flights (LeakageFlow)."},
      {"--heat-capacity", "1e-320",
       "Floating point overflow in the power and melt temperature figures (TemperatureRise)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Option) + " " + c.Value);
    const TCliRun table = RunArgs({"analyze", c.Option, c.Value});
    EXPECT_EQ(table.Status, kExitFloatFault);
    EXPECT_EQ(table.Err, std::string(c.Says) + "\n");
    EXPECT_EQ(table.Out, "");
    const TCliRun json = RunArgs({"analyze", c.Option, c.Value, "--json"});
    EXPECT_EQ(json.Status, kExitFloatFault);
    const nlohmann::json doc = nlohmann::json::parse(json.Out);
    EXPECT_EQ(doc["outcome"], "fp-fault");
    EXPECT_EQ(doc["message"], c.Says);
    EXPECT_TRUE(doc["flow"].is_null());
  }
}

TEST_F(AnalyzeCliTest, ADesignThatIsNoScrewIsRefused) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"--density=-1", "Density (g/cm3) = -1"},
      {"--channel-depth=-0.35", "Channel Depth (cm) = -0.35"},
      {"--screw-speed=-50", "R.P.M. (rpm) = -50"},
  };
  for (const auto& [option, names] : cases) {
    SCOPED_TRACE(option);
    const TCliRun table = RunArgs({"analyze", option});
    EXPECT_EQ(table.Status, kExitInputRejected);
    EXPECT_NE(table.Err.find(names), std::string::npos) << table.Err;
    EXPECT_NE(table.Err.find("describes no screw"), std::string::npos) << table.Err;
    EXPECT_EQ(table.Out, "");
    const TCliRun json = RunArgs({"analyze", option, "--json"});
    EXPECT_EQ(json.Status, kExitInputRejected);
    EXPECT_EQ(nlohmann::json::parse(json.Out)["outcome"], "input-rejected");
  }
}

TEST_F(AnalyzeCliTest, UnitsChangeTheTableOnly) {
  const struct {
    const char* Units;
    std::vector<const char*> Shows;
  } cases[] = {
      {"legacy", {"kgf/cm2", "kg/hr", " W\n"}},
      {"si", {"bar", "kg/h\n", "kW"}},
      {"us", {"psi", "lb/h", "hp", "degF"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Units);
    const TCliRun r = RunArgs({"analyze", "--units", c.Units});
    ASSERT_EQ(r.Status, kExitComplete) << r.Err;
    for (const char* text : c.Shows) EXPECT_NE(r.Out.find(text), std::string::npos) << text << "\n" << r.Out;
  }
  // The default pressure difference of 100 kgf/cm2 is 98.07 bar and 1422.33 psi.
  EXPECT_NE(RunArgs({"analyze", "--units", "si"}).Out.find("98.07 bar"), std::string::npos);
  EXPECT_NE(RunArgs({"analyze", "--units", "us"}).Out.find("1422.33 psi"), std::string::npos);
}

TEST_F(AnalyzeCliTest, StudySubcommandsTakeTheMelt) {
  const std::vector<std::string> powerLaw = {"--melt", "power-law", "--consistency", "20000", "--flow-index", "0.4"};
  std::vector<std::string> point = {"point", "--die", kDie, "--json"};
  const TCliRun newtonian = RunArgs(point);
  point.insert(point.end(), powerLaw.begin(), powerLaw.end());
  const TCliRun thinning = RunArgs(point);
  ASSERT_EQ(thinning.Status, kExitComplete) << thinning.Err;
  EXPECT_NE(nlohmann::json::parse(thinning.Out)["barrel"]["output"],
            nlohmann::json::parse(newtonian.Out)["barrel"]["output"]);

  std::vector<std::string> sweep = {"sweep", "--die", kDie, "--vary", "flow-index=0.3:1:3", "--format", "jsonl"};
  sweep.insert(sweep.end(), powerLaw.begin(), powerLaw.end());
  const TCliRun rows = RunArgs(sweep);
  ASSERT_EQ(rows.Status, kExitComplete) << rows.Err;
  EXPECT_EQ(std::count(rows.Out.begin(), rows.Out.end(), '\n'), 3);

  std::vector<std::string> seek = {"seek",  "--die", kDie, "--solve", "flow-index", "--target", "operating-output=80",
                                   "--json"};
  seek.insert(seek.end(), powerLaw.begin(), powerLaw.end());
  const TCliRun solved = RunArgs(seek);
  EXPECT_EQ(solved.Status, kExitComplete) << solved.Err << solved.Out;
}

TEST_F(AnalyzeCliTest, SweepAddsTheMeltsColumnsWhenThereIsAMelt) {
  const struct {
    std::vector<std::string> Args;
    bool Columns;
  } cases[] = {
      {{"sweep", "--vary", "screw-speed=40,50"}, false},
      {{"sweep", "--vary", "screw-speed=40,50", "--melt-columns"}, true},
      {{"sweep", "--vary", "flight-clearance=0,0.02"}, true},
      {{"sweep", "--vary", "screw-speed=40,50", "--melt-temperature", "210"}, true},
      {{"sweep", "--vary", "screw-speed=40,50", "--melt", "power-law", "--consistency", "20000", "--flow-index", "0.4"},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args.back());
    const TCliRun r = RunArgs(c.Args);
    ASSERT_EQ(r.Status, kExitComplete) << r.Err;
    const std::string header = r.Out.substr(0, r.Out.find("\r\n"));
    EXPECT_EQ(header.find(",LeakageFlow,MeltOutput,ShaftPower,ClearancePower,TemperatureRise,SpecificEnergy,"
                          "melt_message") != std::string::npos,
              c.Columns)
        << header;
  }
  // The figures are analyze's for the same design.
  const std::vector<std::string> melt = {"--melt",       "power-law", "--consistency",      "20000",
                                         "--flow-index", "0.4",       "--flight-clearance", "0.02"};
  std::vector<std::string> sweep = {"sweep", "--vary", "screw-speed=50", "--format", "jsonl"};
  sweep.insert(sweep.end(), melt.begin(), melt.end());
  std::vector<std::string> analyze = {"analyze", "--json"};
  analyze.insert(analyze.end(), melt.begin(), melt.end());
  const nlohmann::json row = nlohmann::json::parse(RunArgs(sweep).Out);
  const nlohmann::json a = nlohmann::json::parse(RunArgs(analyze).Out);
  EXPECT_EQ(row["fields"]["LeakageFlow"], a["flow"]["leakage"]);
  EXPECT_EQ(row["fields"]["MeltOutput"], a["flow"]["output"]);
  EXPECT_EQ(row["fields"]["ShaftPower"], a["power"]["shaft"]);
  EXPECT_EQ(row["fields"]["TemperatureRise"], a["power"]["temperature_rise"]);
  EXPECT_EQ(row["fields"]["SpecificEnergy"], a["power"]["specific_energy"]);
}

}  // namespace
}  // namespace morvane::cli
