// Numbers and temperatures on the command line: every option that takes a
// number, in every subcommand, is read by the number reader (a text it
// refuses is a usage error naming the option and the reason; a text it
// takes is the reader's double to the bit); every temperature is above
// absolute zero; melting data given without a melting point are checked and
// named as unused; a barrel at or below the melting point over the melting
// bed is a warning.
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CliApp.h"
#include "cli/StudyOptions.h"
#include "model/NumberReader.h"
#include "tests/cli/CliRun.h"
#include "tests/support/TestSupport.h"

namespace morvane::cli {
namespace {

using test::RunArgs;
using test::TCliRun;

using test::Args;

// An option that takes a number, with the subcommand it belongs to
// ("profile", "materials fit").
struct TNumberOption {
  std::vector<std::string> Command;
  std::string Name;
};

// Every option of every subcommand (and of their own subcommands).
void VisitOptions(CLI::App& app, const std::vector<std::string>& command,
                  const std::function<void(const std::vector<std::string>&, const CLI::Option&)>& visit) {
  for (const CLI::Option* option : app.get_options()) visit(command, *option);
  for (CLI::App* sub : app.get_subcommands({})) {
    std::vector<std::string> inner = command;
    inner.push_back(sub->get_name());
    VisitOptions(*sub, inner, visit);
  }
}

bool HasNumberCheck(const CLI::Option& option) {
  try {
    (void)const_cast<CLI::Option&>(option).get_validator("NUMBER");
    return true;
  } catch (const CLI::OptionNotFound&) {
    return false;
  }
}

// The options read by the number reader. Any other option whose value is a
// double to CLI11 ("FLOAT"), or that says it takes a number, fails the test.
std::vector<TNumberOption> NumberOptions() {
  std::vector<TNumberOption> found;
  const std::set<std::string> numberTexts = {"FLOAT", "NUMBER", "T", "P", "h", "R", "TURN"};
  for (const std::string_view name : SubcommandNames()) {
    DescribeSubcommand(name, [&](CLI::App& app) {
      VisitOptions(app, {std::string(name)}, [&](const std::vector<std::string>& command, const CLI::Option& option) {
        if (option.get_lnames().empty()) return;
        const std::string longName = "--" + option.get_lnames().front();
        if (HasNumberCheck(option)) {
          found.push_back({command, longName});
        } else {
          EXPECT_EQ(numberTexts.count(option.get_type_name()), 0u)
              << command.back() << " " << longName << " takes a number without the number reader";
        }
      });
    });
  }
  return found;
}

TEST(NumberOptionsTest, EveryOptionThatTakesANumberIsReadByTheNumberReader) {
  const std::vector<TNumberOption> options = NumberOptions();
  const auto has = [&](const std::vector<std::string>& command, const std::string& name) {
    for (const TNumberOption& o : options)
      if (o.Command == command && o.Name == name) return true;
    return false;
  };
  // The options of the issue among them, in each subcommand that has them.
  for (const char* name : {"--temperature-limit", "--pressure-limit", "--barrel-temperature", "--melting-point",
                           "--solid-density", "--melt-conductivity", "--output-rate"})
    EXPECT_TRUE(has({"profile"}, name)) << name;
  for (const char* command : {"point", "sweep", "seek", "chart", "analyze", "profile"})
    for (const char* name : {"--melt-temperature", "--reference-temperature", "--wlf-d2", "--flow-index"})
      EXPECT_TRUE(has({command}, name)) << command << " " << name;
  for (const char* name : {"--reference-temperature", "--wlf-d2", "--wlf-a2", "--wlf-a1"})
    EXPECT_TRUE(has({"materials", "fit"}, name)) << name;
}

// Each option, in each subcommand, refuses what the reader refuses: status
// 64 and "--option: "text" reason" on standard error, nothing on standard
// output.
TEST(NumberOptionsTest, EveryNumberOptionRefusesWhatTheReaderRefusesNamingItself) {
  const struct {
    const char* Text;
    TNumberFault Fault;
  } texts[] = {
      {"nan", TNumberFault::NotFinite},  {"-inf", TNumberFault::NotFinite}, {"1e", TNumberFault::NotNumber},
      {"0x10", TNumberFault::NotNumber}, {" 5", TNumberFault::Blank},       {"1e400", TNumberFault::OutOfRange},
      {"", TNumberFault::Empty},
  };
  const test::TTempDir dir;
  const std::vector<TNumberOption> options = NumberOptions();
  // The melt's options alone, in the six study subcommands, are over a hundred.
  ASSERT_GT(options.size(), 100u);
  for (const TNumberOption& option : options) {
    for (const auto& t : texts) {
      SCOPED_TRACE(option.Command.back() + " " + option.Name + "=\"" + t.Text + "\"");
      const TCliRun r = RunArgs(Args(option.Command, {option.Name + "=" + t.Text}));
      EXPECT_EQ(r.Status, kExitUsage) << r.Err;
      EXPECT_NE(r.Err.find(option.Name + ": \"" + t.Text + "\" " + std::string(NumberFaultText(t.Fault))),
                std::string::npos)
          << r.Err;
      EXPECT_EQ(r.Out, "");
    }
  }
}

// The nine report inputs take the report's texts: one that breaks its rule
// rejects the input (status 1) with the run's message, then the option
// that holds it and why, in every study subcommand.
TEST(NumberOptionsTest, AReportInputThatDoesNotReadNamesItsOption) {
  const test::TTempDir dir;
  const std::vector<std::vector<std::string>> commands = {
      {"point", "--die", "capillary:radius=0.2,length=2"},
      {"sweep", "--vary", "screw-speed=10,20"},
      {"seek", "--solve", "screw-speed", "--target", "output=60"},
      {"chart", "--out", "chart.svg"},
      {"analyze"},
      {"profile", "--points", "2"},
  };
  const struct {
    const char* Text;
    const char* Why;
  } texts[] = {{"abc", "is not a number"}, {"", "is empty"}, {"2 0", "has a blank in it"}};
  for (const std::vector<std::string>& command : commands) {
    for (const TInputOption& input : kInputOptions) {
      // point and chart refuse a pressure difference as not used, whatever its text.
      if ((command.front() == "point" || command.front() == "chart") &&
          std::string_view(input.Name) == "--pressure-difference")
        continue;
      for (const auto& t : texts) {
        SCOPED_TRACE(command.front() + " " + input.Name + "=\"" + t.Text + "\"");
        const TCliRun r = RunArgs(Args(command, {std::string(input.Name) + "=" + t.Text}));
        EXPECT_EQ(r.Status, kExitInputRejected) << r.Err;
        EXPECT_NE(r.Err.find("Input data is not proper, change and try again! " + std::string(input.Name) + ": \"" +
                             t.Text + "\" " + t.Why + "."),
                  std::string::npos)
            << r.Err;
      }
    }
  }
}

// What the reader takes reaches the design as its double, to the bit: the
// nearest double to the decimal number (where a 64-bit significand first,
// then the double, would give its even neighbour), and the hexadecimal form
// handed on to CLI11 loses nothing, a subnormal and a sign included.
TEST(NumberOptionsTest, ANumberOptionHoldsTheReadersDoubleToTheBit) {
  const TCliRun r =
      RunArgs({"profile", "--json", "--points", "2", "--melt-temperature", "+0.1", "--reference-temperature", "2.",
               "--inlet-pressure", "4.9406564584124654e-324", "--pressure-limit=-9007199254740993.0000000001"});
  ASSERT_EQ(r.Status, kExitComplete) << r.Err;
  const nlohmann::json doc = nlohmann::json::parse(r.Out);
  const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
  EXPECT_EQ(bits(doc["inlet"]["temperature"].get<double>()), bits(0.1));
  EXPECT_EQ(bits(doc["inlet"]["pressure"].get<double>()), bits(std::numeric_limits<double>::denorm_min()));
  // The limit is passed everywhere along the screw: the warning holds it.
  ASSERT_FALSE(doc["warnings"].empty());
  EXPECT_EQ(doc["warnings"][0]["kind"], "pressure-limit");
  EXPECT_EQ(bits(doc["warnings"][0]["bound"].get<double>()), bits(-9007199254740994.0));
}

// Temperatures at or below absolute zero, wherever they are given, are the
// input's rejection (status 1) naming what is refused.
TEST(NumberOptionsTest, TemperaturesAtOrBelowAbsoluteZeroAreRefused) {
  // Melting data but the feed's temperature and the melting point.
  const std::vector<std::string> melting = {"--solid-density",       "0.55", "--heat-of-fusion",    "130",
                                            "--solid-heat-capacity", "2.3",  "--melt-conductivity", "0.25",
                                            "--barrel-temperature",  "200"};
  const std::vector<std::string> crossWlf = {"--melt",         "cross-wlf", "--flow-index", "0.25",
                                             "--cross-stress", "3e5",       "--wlf-d1",     "4.76e11",
                                             "--wlf-a1",       "25.7",      "--wlf-a2",     "61.06"};
  const struct {
    std::vector<std::string> Args;
    const char* Says;
  } cases[] = {
      {{"--zone", "turns=5,depth=0.3,barrel=-300"},
       "Zone 1: A zone's barrel temperature must be above absolute zero (barrel = -300 degC), at character 26."},
      {{"--barrel-temperature=-500"},
       "The barrel temperature must be above absolute zero (barrel temperature = -500 degC)."},
      {{"--barrel-temperature=-273.15"}, "The barrel temperature must be above absolute zero"},
      {{"--melt-temperature=-500"}, "The melt temperature must be above absolute zero (got -500 degC)"},
      {{"--melt-temperature=-500", "--units", "us"},
       "The melt temperature must be above absolute zero (got -500 degF)"},
      {{"--reference-temperature=-300"}, "The reference temperature must be above absolute zero (got -300 degC)"},
      {Args(crossWlf, {"--wlf-d2=-300", "--melt-temperature", "200"}),
       "The melt's WLF D2 must be above absolute zero (got -300 degC)"},
      {Args(melting, {"--melting-point", "110", "--solid-temperature=-1e6"}),
       "The feed temperature must be above absolute zero (solid temperature = -1e+06 degC)."},
      {Args(melting, {"--solid-temperature", "25", "--melting-point=-500"}),
       "The melting point must be above absolute zero (melting point = -500 degC)."},
      {{"--temperature-limit=-300"},
       "The temperature limit must be above absolute zero (temperature limit = -300 degC)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Says);
    const TCliRun r = RunArgs(Args({"profile", "--points", "2"}, c.Args));
    EXPECT_EQ(r.Status, kExitInputRejected) << r.Err;
    EXPECT_NE(r.Err.find(c.Says), std::string::npos) << r.Err;
    EXPECT_EQ(r.Out, "");
  }
  // Just above absolute zero is a temperature.
  const TCliRun cold = RunArgs({"profile", "--points", "2", "--temperature-limit=-273.1", "--melt-temperature=-273.1",
                                "--zone", "turns=5,depth=0.3,barrel=-273.1"});
  EXPECT_EQ(cold.Status, kExitComplete) << cold.Err;
}

// Melting data given without a melting point: each checked by its rule,
// and each named as unused, on standard error and in the JSON; sweep and
// seek warn of them too.
TEST(NumberOptionsTest, MeltingDataWithoutAMeltingPointAreCheckedAndNamedAsUnused) {
  const TCliRun bad = RunArgs({"profile", "--points", "2", "--solid-density", "0.5", "--melt-conductivity=-1"});
  EXPECT_EQ(bad.Status, kExitInputRejected);
  EXPECT_NE(bad.Err.find("The melt's thermal conductivity must be above 0 (melt conductivity = -1 W/(m K))."),
            std::string::npos)
      << bad.Err;
  const TCliRun notFinite = RunArgs({"profile", "--points", "2", "--solid-density=nan", "--melt-conductivity=-1"});
  EXPECT_EQ(notFinite.Status, kExitUsage);
  EXPECT_NE(notFinite.Err.find("--solid-density: \"nan\" is not a finite number"), std::string::npos) << notFinite.Err;

  const std::vector<std::string> unused = {"--solid-density", "0.5", "--melt-conductivity", "0.2"};
  const std::string densityWarning =
      "Warning: --solid-density is not used: without a melting point (--melting-point) the screw is fed with melt.\n";
  const std::string conductivityWarning =
      "Warning: --melt-conductivity is not used: without a melting point (--melting-point) the screw is fed with "
      "melt.\n";
  const TCliRun text = RunArgs(Args({"profile", "--points", "2"}, unused));
  EXPECT_EQ(text.Status, kExitComplete) << text.Err;
  EXPECT_EQ(text.Err, densityWarning + conductivityWarning);

  const TCliRun json = RunArgs(Args({"profile", "--points", "2", "--json"}, unused));
  EXPECT_EQ(json.Status, kExitComplete) << json.Err;
  const nlohmann::json doc = nlohmann::json::parse(json.Out);
  ASSERT_EQ(doc["warnings"].size(), 2u);
  EXPECT_EQ(doc["warnings"][0]["kind"], "unused");
  EXPECT_EQ(doc["warnings"][0]["name"], "solid-density");
  EXPECT_EQ(doc["warnings"][0]["message"].get<std::string>() + "\n", densityWarning);
  EXPECT_EQ(doc["warnings"][1]["name"], "melt-conductivity");

  const test::TTempDir dir;
  const TCliRun sweep = RunArgs(Args({"sweep", "--vary", "screw-speed=40,50"}, unused));
  EXPECT_EQ(sweep.Status, kExitComplete) << sweep.Err;
  EXPECT_NE(sweep.Err.find(densityWarning), std::string::npos) << sweep.Err;
  const TCliRun seek = RunArgs(Args({"seek", "--solve", "screw-speed", "--target", "profile-output=60"}, unused));
  EXPECT_NE(seek.Err.find(conductivityWarning), std::string::npos) << seek.Err;
}

// A barrel at or below the melting point where the bed melts: a warning on
// standard error and in the JSON, the run complete.
TEST(NumberOptionsTest, ABarrelAtOrBelowTheMeltingPointOverTheBedIsAWarning) {
  const std::vector<std::string> args = {"profile",
                                         "--points",
                                         "2",
                                         "--zone",
                                         "turns=4,depth=0.8,barrel=20",
                                         "--zone",
                                         "turns=6,depth=0.8:0.3,barrel=105",
                                         "--zone",
                                         "turns=10,depth=0.3,barrel=200",
                                         "--melting-point",
                                         "110",
                                         "--solid-density",
                                         "0.55",
                                         "--solid-temperature",
                                         "25",
                                         "--heat-of-fusion",
                                         "130",
                                         "--solid-heat-capacity",
                                         "2.3",
                                         "--melt-conductivity",
                                         "0.25"};
  const TCliRun text = RunArgs(args);
  EXPECT_EQ(text.Status, kExitComplete) << text.Err;
  EXPECT_NE(text.Err.find("Warning: the barrel at 105 degC is at or below the melting point of 110 degC from 36 cm to "
                          "90 cm along the screw (zone 2): the barrel does not melt the bed there.\n"),
            std::string::npos)
      << text.Err;
  EXPECT_EQ(text.Err.find("zone 1)"), std::string::npos) << "melting starts after the feed zone: " << text.Err;
  const TCliRun json = RunArgs(Args(args, {"--json"}));
  const nlohmann::json doc = nlohmann::json::parse(json.Out);
  bool found = false;
  for (const nlohmann::json& w : doc["warnings"])
    if (w["kind"] == "cold-barrel") {
      found = true;
      EXPECT_EQ(w["value"], 105);
      EXPECT_EQ(w["bound"], 110);
      EXPECT_EQ(w["zone"], 2);
    }
  EXPECT_TRUE(found) << json.Out;
}

}  // namespace
}  // namespace morvane::cli
