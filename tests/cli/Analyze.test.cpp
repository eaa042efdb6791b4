// The analyze subcommand and the melt options of the study subcommands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "cli/CliApp.h"
#include "design/DesignFile.h"
#include "study/AnalysisPressure.h"
#include "tests/cli/CliRun.h"
#include "tests/support/TestSupport.h"

namespace morvane::cli {
namespace {

using test::Golden;
using test::RunArgs;
using test::TCliRun;
using test::TTempDir;

// The radius and length are in the report's units, so 0.3 and 3 are centimetres. The runs with
// --units si need the same die written as radius=3,length=30, in millimetres.
constexpr const char* kDie = "capillary:radius=0.3,length=3";

// gtest builds a new fixture object for each test, so tests share no state and may run in any
// order. Files such as run.txt, die.json and ps.svg are named by relative path and are used only
// inside the test that has them made.
class AnalyzeCliTest : public ::testing::Test {
 protected:
  // No test body names this member. It counts by its lifetime alone: it is constructed before the
  // body runs and destroyed after it.
  TTempDir Dir;
};

// The first case gives no melt and so pins the figures for the report's own melt. The second sets
// the power law, both temperatures, the sensitivity and the clearance, so a change to any of these
// terms shows up in its golden text.
TEST_F(AnalyzeCliTest, JsonGoldens) {
  const struct {
    // This member shares its name with the function Golden. The two do not clash, because the
    // member is only reached through c, and Golden(c.Golden) still calls the function.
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
    // ASSERT leaves the whole test at the first failed run, so the error text is shown instead of
    // a long difference between an empty output and the golden file.
    ASSERT_EQ(r.Status, kExitComplete) << r.Err;
    // The comparison is on the whole text. A change in key order, spacing or the last digit of a
    // number fails it just as a changed figure does.
    EXPECT_EQ(r.Out, Golden(c.Golden));
    EXPECT_EQ(r.Err, "");
  }
}

// With no melt option analyze takes the report's own melt, so its flows and audit figures must be
// those run prints. Both commands get 150 rather than the default of 100, which shows that each
// one really reads the option.
TEST_F(AnalyzeCliTest, TheReportsMeltGivesTheRunsOutput) {
  const TCliRun run = RunArgs({"run", "--json", "--output=run.txt", "--pressure-difference", "150"});
  ASSERT_EQ(run.Status, kExitComplete) << run.Err;
  const TCliRun analyze = RunArgs({"analyze", "--json", "--pressure-difference", "150"});
  ASSERT_EQ(analyze.Status, kExitComplete) << analyze.Err;
  const nlohmann::json a = nlohmann::json::parse(analyze.Out);
  const nlohmann::json fields = nlohmann::json::parse(run.Out)["fields"];
  EXPECT_EQ(a["units"], "legacy");
  // The doubles are compared for equality, with no tolerance. Both sides must come out of the same
  // arithmetic; a formula that is equal on paper but rounds differently would fail here.
  EXPECT_EQ(a["flow"]["output"].get<double>(), fields["Output"].get<double>());
  EXPECT_EQ(a["flow"]["drag"].get<double>(), fields["Qdr"].get<double>());
  EXPECT_EQ(a["audit"]["wats_report"].get<double>(), fields["Wats"].get<double>());
  EXPECT_EQ(a["audit"]["drag_factor_report"].get<double>(), fields["Fde"].get<double>());
}

// Two kinds of refusal are kept apart. A word that is not among an option's choices, such as
// bingham or imperial, is a usage error. A number out of range, or an option that does not belong
// to the chosen melt, is rejected input.
TEST_F(AnalyzeCliTest, BadMeltOptionsAreRejectedPlainly) {
  const struct {
    std::vector<std::string> Args;
    int Status;
    // Says is a part of the error text and not all of it, so a case can pin just the words that
    // matter. The whole sentence is given where the advice to add --melt is itself under test.
    const char* Says;
  } cases[] = {
      {{"analyze", "--melt", "power-law", "--json"}, kExitInputRejected, "consistency must be above 0"},
      {{"analyze", "--flow-index", "0.5"},
       kExitInputRejected,
       "--flow-index belongs to a power-law, carreau-yasuda or cross-wlf melt: add --melt with one of them."},
      {{"point", "--die", kDie, "--consistency", "100"}, kExitInputRejected, "--consistency belongs to a power-law"},
      {{"analyze", "--melt", "power-law", "--consistency", "1e4", "--flow-index", "2"},
       kExitInputRejected,
       "flow index must lie in (0, 1.5]"},
      {{"analyze", "--flight-clearance", "-0.1"}, kExitInputRejected, "flight clearance"},
      {{"analyze", "--melt", "bingham"}, kExitUsage, "--melt"},
      {{"analyze", "--units", "imperial"}, kExitUsage, "--units"},
  };
  for (const auto& c : cases) {
    // The trace reads Args[1] and Args[2], so a case in this table needs at least three arguments,
    // the subcommand included.
    SCOPED_TRACE(c.Args[1] + " " + c.Args[2]);
    const TCliRun r = RunArgs(c.Args);
    EXPECT_EQ(r.Status, c.Status);
    EXPECT_NE(r.Err.find(c.Says), std::string::npos) << r.Err;
  }
  // This is the first case again, now for standard output: with --json a refusal is also a
  // document with an outcome, beside the text on standard error.
  const TCliRun json = RunArgs({"analyze", "--melt", "power-law", "--json"});
  EXPECT_EQ(nlohmann::json::parse(json.Out)["outcome"], "input-rejected");
}

// `args` and then the melt's options, each of `changes` ({option, value})
// replacing the value the melt gives or added after them.
using TChanges = std::vector<std::pair<std::string, std::string>>;
// Both lists are taken by value, so the edits stay local and a caller's list is not changed.
// Changes are applied in order, which means that a later change to the same option replaces the
// value an earlier one set or added.
std::vector<std::string> WithMelt(std::vector<std::string> args, std::vector<std::string> melt,
                                  const TChanges& changes) {
  for (const auto& [option, value] : changes) {
    bool replaced = false;
    // The bound is written i + 1 < size so that melt[i + 1] exists, and so that an empty list
    // gives no unsigned wrap-around. With {"--cross-stress", "0"} on the Cross-WLF set, melt[4]
    // matches and melt[5] goes from 308000 to 0.
    for (std::size_t i = 0; !replaced && i + 1 < melt.size(); ++i) {
      if (melt[i] == option) {
        melt[i + 1] = value;
        replaced = true;
      }
    }
    // An option the set does not hold goes at the end as a name and value pair. Replacing where
    // possible, and adding only here, keeps each option of the set on the command line once.
    if (!replaced) {
      melt.push_back(option);
      melt.push_back(value);
    }
  }
  // The subcommand must stay first, so the melt goes after args. An option already in args is not
  // looked for: changes act on the melt's own list only.
  args.insert(args.end(), melt.begin(), melt.end());
  return args;
}

// Polystyrene, Styron 678E (the Cross-WLF set melt/Viscosity.h cites).
std::vector<std::string> CrossWlf(std::vector<std::string> args, const TChanges& changes = {}) {
  // The set holds no melt temperature. Since a Cross-WLF melt has no reference temperature to fall
  // back on, a caller that wants figures passes --melt-temperature in args, and a caller that
  // leaves it out gets the refusal.
  return WithMelt(std::move(args),
                  {"--melt", "cross-wlf", "--flow-index", "0.252", "--cross-stress", "308000", "--wlf-d1", "4.76e11",
                   "--wlf-d2", "100", "--wlf-a1", "25.7", "--wlf-a2", "61.06"},
                  changes);
}

std::vector<std::string> CarreauYasuda(std::vector<std::string> args, const TChanges& changes = {}) {
  // These constants are enough to run without any temperature. The infinite-shear viscosity is
  // left out and goes in args where wanted; by its message it may be 0, while the zero-shear
  // viscosity and the relaxation time must be above 0.
  return WithMelt(std::move(args),
                  {"--melt", "carreau-yasuda", "--zero-shear-viscosity", "20000", "--relaxation-time", "0.5",
                   "--yasuda-a", "2", "--flow-index", "0.4"},
                  changes);
}

// Each refused case spoils one thing in a set that otherwise works, so the message can only come
// from that change. Options foreign to the melt are tried in both directions: a Carreau-Yasuda
// melt given --wlf-d2, and a Cross-WLF melt given --reference-temperature.
TEST_F(AnalyzeCliTest, CarreauYasudaAndCrossWlfOptions) {
  const struct {
    std::vector<std::string> Args;
    // The same fault can end in different statuses. A Cross-WLF melt without a temperature is
    // rejected input to analyze, but for point it means that no operating point is found, and the
    // reason follows "No operating point:".
    int Status;
    // Refusals echo the number as it is stored, to 17 significant digits. So 1.6, which has no
    // exact binary form, reads 1.6000000000000001, while 0, -1 and 90 print as typed.
    const char* Says;  // in the error text; "" for none
  } cases[] = {
      {CrossWlf({"analyze", "--melt-temperature", "230"}), kExitComplete, ""},
      {CarreauYasuda({"analyze", "--infinite-shear-viscosity", "5", "--melt-temperature", "220",
                      "--reference-temperature", "200", "--temperature-sensitivity", "0.01"}),
       kExitComplete, ""},
      {CrossWlf({"point", "--die", kDie, "--melt-temperature", "230"}), kExitComplete, ""},
      {CrossWlf({"analyze"}), kExitInputRejected,
       "A Cross-WLF melt has no reference temperature: give its melt temperature"},
      {CrossWlf({"point", "--die", kDie}), kExitNoSolution,
       "No operating point: A Cross-WLF melt has no reference temperature"},
      {CrossWlf({"analyze", "--melt-temperature", "90"}), kExitInputRejected,
       "The Cross-WLF melt is not defined at 90 degC: the melt temperature must be above D2 = 100 degC"},
      {{"analyze", "--melt", "cross-wlf", "--flow-index", "0.3", "--cross-stress", "3e5", "--wlf-d1", "1e11",
        "--wlf-a1", "25", "--wlf-a2", "50", "--melt-temperature", "200"},
       kExitInputRejected,
       "A Cross-WLF melt needs its WLF D2 (degC)"},
      {CrossWlf({"analyze", "--melt-temperature", "230"}, {{"--cross-stress", "0"}}), kExitInputRejected,
       "The melt's Cross stress tau* must be above 0 dyn/cm2 (got 0)"},
      {CrossWlf({"analyze", "--melt-temperature", "230"}, {{"--wlf-d1", "-1"}}), kExitInputRejected,
       "The melt's WLF D1 must be above 0 P (got -1)"},
      {CrossWlf({"analyze", "--melt-temperature", "230"}, {{"--wlf-a1", "0"}}), kExitInputRejected,
       "The melt's WLF A1 must be above 0 (got 0)"},
      {CrossWlf({"analyze", "--melt-temperature", "230"}, {{"--wlf-a2", "0"}}), kExitInputRejected,
       "The melt's WLF A2 must be above 0 K (got 0)"},
      {{"analyze", "--melt", "carreau-yasuda"},
       kExitInputRejected,
       "The melt's zero-shear viscosity must be above 0 P (got 0)"},
      {CarreauYasuda({"analyze"}, {{"--relaxation-time", "-1"}}), kExitInputRejected,
       "The melt's relaxation time must be above 0 s (got -1)"},
      {CarreauYasuda({"analyze"}, {{"--yasuda-a", "0"}}), kExitInputRejected,
       "The melt's Yasuda exponent a must be above 0 (got 0)"},
      {CarreauYasuda({"analyze"}, {{"--flow-index", "1.6"}}), kExitInputRejected,
       "The melt's flow index must lie in (0, 1.5] (got 1.6000000000000001)"},
      {CarreauYasuda({"analyze", "--infinite-shear-viscosity", "-1"}), kExitInputRejected,
       "The melt's infinite-shear viscosity must be 0 P or more (got -1)"},
      {{"analyze", "--zero-shear-viscosity", "1000"},
       kExitInputRejected,
       "--zero-shear-viscosity belongs to a carreau-yasuda melt: add --melt carreau-yasuda."},
      {CarreauYasuda({"analyze", "--wlf-d2", "100"}), kExitInputRejected,
       "--wlf-d2 belongs to a cross-wlf melt: add --melt cross-wlf."},
      {CrossWlf({"analyze", "--melt-temperature", "230", "--reference-temperature", "200"}), kExitInputRejected,
       "--reference-temperature belongs to a newtonian, power-law or carreau-yasuda melt: add --melt with one of "
       "them."},
      {CrossWlf({"point", "--die", "conductance:K=0.001", "--melt-temperature", "230"}), kExitNoSolution,
       "a die given by its conductance has no Cross-WLF form"},
  };
  for (const auto& c : cases) {
    // The whole argument list is printed, because many cases begin alike and differ only in one
    // value near the end.
    SCOPED_TRACE(::testing::PrintToString(c.Args));
    const TCliRun r = RunArgs(c.Args);
    EXPECT_EQ(r.Status, c.Status) << r.Err;
    // The empty text needs a branch of its own. Searching for "" succeeds at position 0 in any
    // string, so the find below would let an unexpected message pass.
    if (std::string(c.Says).empty())
      EXPECT_EQ(r.Err, "");
    else
      EXPECT_NE(r.Err.find(c.Says), std::string::npos) << r.Err;
  }
}

// The same melt entered in SI and in US units gives the same operating
// point as in the report's units: every new option is converted on entry.
TEST_F(AnalyzeCliTest, NewMeltOptionsAreEnteredInTheUnitSystem) {
  // EXPECT is used because an ASSERT can only return from a void function, and this lambda returns
  // the parsed barrel figures.
  const auto point = [](const std::vector<std::string>& args) {
    const TCliRun r = RunArgs(args);
    EXPECT_EQ(r.Status, kExitComplete) << r.Err;
    return nlohmann::json::parse(r.Out)["barrel"];
  };
  // The tolerance is relative, one part in 10^9, because converted inputs differ from the
  // originals in their last digits. The figures are compared without conversion, which works only
  // because the JSON stays in the report's units whatever --units says.
  const auto near = [](const nlohmann::json& a, const nlohmann::json& b) {
    for (const char* key : {"pressure_difference", "flow", "output"})
      EXPECT_NEAR(a[key].get<double>(), b[key].get<double>(), 1e-9 * std::abs(b[key].get<double>())) << key;
  };
  // This run in the report's units is the yardstick for both the SI and the US entry below.
  const nlohmann::json cross = point(CrossWlf({"point", "--json", "--die", kDie, "--melt-temperature", "230"}));
  // 30800 Pa = 308000 dyn/cm2, 4.76e10 Pa s = 4.76e11 P; 212 degF = 100 degC,
  // a difference of 109.908 degF = 61.06 K, 446 degF = 230 degC, 0.3 cm = 3 mm.
  near(point({"point",    "--json",         "--units",
              "si",       "--die",          "capillary:radius=3,length=30",
              "--melt",   "cross-wlf",      "--flow-index",
              "0.252",    "--cross-stress", "30800",
              "--wlf-d1", "4.76e10",        "--wlf-d2",
              "100",      "--wlf-a1",       "25.7",
              "--wlf-a2", "61.06",          "--melt-temperature",
              "230"}),
       cross);
  // The lengths are 0.3 / 2.54 = 0.1181 in and 3 / 2.54 = 1.181 in, and the stress is 30800 /
  // 6894.757 = 4.467 psi. D2 is a temperature and takes the offset, 100 * 1.8 + 32 = 212, while A2
  // is a difference and is only scaled, 61.06 * 1.8 = 109.908.
  near(point({"point",
              "--json",
              "--units",
              "us",
              "--die",
              "capillary:radius=0.11811023622047245,length=1.1811023622047245",
              "--melt",
              "cross-wlf",
              "--flow-index",
              "0.252",
              "--cross-stress",
              "4.467162322090444",
              "--wlf-d1",
              "6903796.315957959",
              "--wlf-d2",
              "212",
              "--wlf-a1",
              "25.7",
              "--wlf-a2",
              "109.908",
              "--melt-temperature",
              "446"}),
       cross);
  // Carreau-Yasuda: 2000 Pa s = 20000 P, 0.5 Pa s = 5 P; lambda in s everywhere.
  near(point({"point", "--json", "--units", "si", "--die", "capillary:radius=3,length=30", "--melt", "carreau-yasuda",
              "--zero-shear-viscosity", "2000", "--relaxation-time", "0.5", "--yasuda-a", "2", "--flow-index", "0.4",
              "--infinite-shear-viscosity", "0.5"}),
       point(CarreauYasuda({"point", "--json", "--die", kDie, "--infinite-shear-viscosity", "5"})));
}

// Both values are finite, nonzero doubles and pass the input checks; it is the arithmetic that
// leaves the range. 1e308 is close to the largest double, about 1.8e308, and 1e-320 is so small
// that dividing an ordinary figure by it overflows.
TEST_F(AnalyzeCliTest, FiguresBeyondTheNumberRangeAreFloatingPointFaults) {
  const struct {
    const char* Option;
    const char* Value;
    // The message names the stage that failed and, in brackets, the figure. The same text is
    // expected on standard error and in the JSON message.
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
    // The table must not be printed in part: after a fault standard output stays empty, so a
    // reader cannot take the earlier figures for a finished analysis.
    EXPECT_EQ(table.Out, "");
    const TCliRun json = RunArgs({"analyze", c.Option, c.Value, "--json"});
    EXPECT_EQ(json.Status, kExitFloatFault);
    const nlohmann::json doc = nlohmann::json::parse(json.Out);
    EXPECT_EQ(doc["outcome"], "fp-fault");
    EXPECT_EQ(doc["message"], c.Says);
    // The flow group is null in a faulted document, so no figure from before the fault is given.
    EXPECT_TRUE(doc["flow"].is_null());
  }
}

// The second text of each pair is the label, unit and value of the offending input, so the message
// must name the quantity as well as refuse it. Option and value are joined by = so that one string
// carries the whole case.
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
    // The reason is checked apart from the label, since the label alone would also match a message
    // that refused the number on other grounds.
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
    // Some texts carry a space or a line end to keep them from matching another system's unit. "
    // W\n" is not found in "kW", and "kg/h\n" is not found in "kg/hr".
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
  // No die is given, so the pressure shown is the entered one and depends on the conversion alone:
  // 100 * 0.980665 = 98.07 bar, and 100 * 14.2233 = 1422.33 psi.
  EXPECT_NE(RunArgs({"analyze", "--units", "us"}).Out.find("1422.33 psi"), std::string::npos);
}

TEST_F(AnalyzeCliTest, StudySubcommandsTakeTheMelt) {
  const std::vector<std::string> powerLaw = {"--melt", "power-law", "--consistency", "20000", "--flow-index", "0.4"};
  std::vector<std::string> point = {"point", "--die", kDie, "--json"};
  // This run must come before the melt is added to the same list, so that the two runs differ in
  // the melt and in nothing else.
  const TCliRun newtonian = RunArgs(point);
  point.insert(point.end(), powerLaw.begin(), powerLaw.end());
  const TCliRun thinning = RunArgs(point);
  ASSERT_EQ(thinning.Status, kExitComplete) << thinning.Err;
  // Only a difference is asked for. It shows that point passes the melt on to the solution instead
  // of accepting the options and computing with the report's melt.
  EXPECT_NE(nlohmann::json::parse(thinning.Out)["barrel"]["output"],
            nlohmann::json::parse(newtonian.Out)["barrel"]["output"]);

  // The flow index varied, not given: a sweep refuses a varied option given too.
  std::vector<std::string> sweep = {"sweep", "--die", kDie, "--vary", "flow-index=0.3:1:3", "--format", "jsonl"};
  // end() - 2 drops the last two entries, --flow-index and its value. This holds only while they
  // stand last in powerLaw.
  sweep.insert(sweep.end(), powerLaw.begin(), powerLaw.end() - 2);
  const TCliRun rows = RunArgs(sweep);
  ASSERT_EQ(rows.Status, kExitComplete) << rows.Err;
  // 0.3:1:3 asks for three values from 0.3 to 1. JSON lines have no header, so three rows make
  // exactly three line ends.
  EXPECT_EQ(std::count(rows.Out.begin(), rows.Out.end(), '\n'), 3);

  std::vector<std::string> seek = {"seek",  "--die", kDie, "--solve", "flow-index", "--target", "operating-output=80",
                                   "--json"};
  // Unlike the sweep, seek gets the full melt, with a flow index of 0.4 although the flow index is
  // what it solves for.
  seek.insert(seek.end(), powerLaw.begin(), powerLaw.end());
  const TCliRun solved = RunArgs(seek);
  EXPECT_EQ(solved.Status, kExitComplete) << solved.Err << solved.Out;
}

TEST_F(AnalyzeCliTest, SweepAddsTheMeltsColumnsWhenThereIsAMelt) {
  const struct {
    std::vector<std::string> Args;
    // True when the melt's columns must be in the header. Asking with --melt-columns, varying the
    // clearance, stating a melt temperature or choosing a melt each bring them in; a sweep of the
    // speed alone leaves them out.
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
    // With no --format the sweep prints CSV with CRLF line ends, so the header is the text before
    // the first of them.
    const std::string header = r.Out.substr(0, r.Out.find("\r\n"));
    // The seven names are searched for as one run with its commas, which pins their order and that
    // they stand together. Comparing with Columns lets one check serve both the present and the
    // absent case.
    EXPECT_EQ(header.find(",LeakageFlow,MeltOutput,ShaftPower,ClearancePower,TemperatureRise,SpecificEnergy,"
                          "melt_message") != std::string::npos,
              c.Columns)
        << header;
  }
  // The figures are analyze's for the same design.
  const std::vector<std::string> melt = {"--melt",       "power-law", "--consistency",      "20000",
                                         "--flow-index", "0.4",       "--flight-clearance", "0.02"};
  // A single value gives one row, so the whole output parses as one JSON document. analyze is
  // given no speed below, so the two designs agree only while the default screw turns at 50 rpm.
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

// With dies the analysis is taken where the screw meets them, as the
// window's Analysis tab takes it (study::AnalyzeAt at study::AnalysisPressure),
// and says so; dies the screw meets nowhere are refused as point refuses them.
TEST_F(AnalyzeCliTest, WithDiesTheFiguresAreThoseAtTheDiesOperatingPoint) {
  const std::vector<std::string> melt = {"--melt",       "power-law", "--consistency",      "20000",
                                         "--flow-index", "0.4",       "--flight-clearance", "0.02"};
  // The die stands at positions 2 and 3, before the melt is appended. The erase further down
  // counts on that, so new options belong after it.
  std::vector<std::string> args = {"analyze", "--json", "--die", "capillary:radius=0.2,length=2"};
  args.insert(args.end(), melt.begin(), melt.end());
  const TCliRun withDie = RunArgs(args);
  ASSERT_EQ(withDie.Status, kExitComplete) << withDie.Err;
  const nlohmann::json a = nlohmann::json::parse(withDie.Out);

  // The same design through the study's function.
  nlohmann::json file = nlohmann::json::parse(design::DesignToJson(design::TDesignFile{}));
  // The braces make a one-element array here. In the next line each inner pair begins with a
  // string, so the outer list becomes an object and not an array of arrays.
  file["dies"] = {"capillary:radius=0.2,length=2"};
  file["melt"] = {{"model", "power-law"}, {"consistency", 20000}, {"flow-index", 0.4}, {"flight-clearance", 0.02}};
  test::WriteFile("die.json", file.dump());
  const study::TStudyDesign design = design::LoadDesign("die.json").Design;
  const study::TAnalysisPressure pressure = study::AnalysisPressure(design);
  // Without this the test could pass for the wrong reason: if the dies were not met, the expected
  // figures would not be those of an operating point. PointNote says why when it fails.
  ASSERT_TRUE(pressure.AtOperatingPoint) << pressure.PointNote;
  const melt::TMeltAnalysis expected = study::AnalyzeAt(design, pressure);
  // Used is the pressure at the operating point and the entered value is reported beside it. The
  // next line expects 100, the default, since no pressure is given.
  EXPECT_EQ(a["pressure_difference"].get<double>(), pressure.Used);
  EXPECT_EQ(a["entered_pressure_difference"].get<double>(), 100.0);
  EXPECT_EQ(a["flow"]["output"].get<double>(), expected.Flow.Output);
  EXPECT_EQ(a["flow"]["leakage"].get<double>(), expected.Flow.Leakage);
  EXPECT_EQ(a["power"]["shaft"].get<double>(), expected.Power.Shaft);
  // WatsConverged may hold no value, as it does when there is no drag flow. The screw turns here,
  // so it can be dereferenced.
  EXPECT_EQ(a["audit"]["wats_converged"].get<double>(), *expected.Audit.WatsConverged);
  // The design file gives the same figures as the options.
  const TCliRun fromFile = RunArgs({"analyze", "--json", "--design", "die.json"});
  // The texts must be identical, so the output may not depend on whether the design came from a
  // file or from options.
  EXPECT_EQ(fromFile.Out, withDie.Out);

  // The die changes the answer: without it the figures are at the entered 100.
  args.erase(args.begin() + 2, args.begin() + 4);
  const nlohmann::json entered = nlohmann::json::parse(RunArgs(args).Out);
  EXPECT_NE(entered["flow"]["output"], a["flow"]["output"]);
  // The key appears only when dies have set the pressure; without them there is no second pressure
  // to tell from the entered one.
  EXPECT_FALSE(entered.contains("pressure_difference"));

  // The table says where it was taken.
  const TCliRun table = RunArgs({"analyze", "--die", "capillary:radius=0.2,length=2"});
  ASSERT_EQ(table.Status, kExitComplete) << table.Err;
  // Cutting at the word Flows leaves only the lines above the first section, so the wording of the
  // heading is pinned without pinning the figures.
  EXPECT_EQ(table.Out.substr(0, table.Out.find("Flows")),
            "Real-melt analysis at the dies' operating point, dP = 135.52 kgf/cm2 (beside the report; the report is "
            "unchanged)\n  (the entered dP of 100.00 kgf/cm2 is not used: with dies the screw works where it meets "
            "them)\n");

  // A Cross-WLF melt through a die given by its conductance has no operating
  // point: refused as point refuses it.
  const TCliRun refused = RunArgs(CrossWlf({"analyze", "--die", "conductance:K=0.001", "--melt-temperature", "230"}));
  EXPECT_EQ(refused.Status, kExitNoSolution) << refused.Err;
  EXPECT_NE(refused.Err.find("a die given by its conductance has no Cross-WLF form"), std::string::npos) << refused.Err;
  EXPECT_EQ(refused.Out, "");
}

// At 0 rpm the screw conveys nothing at no pressure difference, on every
// command that takes the melt: the figures per unit of flow say none.
TEST_F(AnalyzeCliTest, AStillScrewGivesZeroFlow) {
  // The first set gives only a clearance and keeps the report's melt; the second brings in the
  // power law. A still screw must work out to zero with both.
  const std::vector<std::string> melts[] = {
      {"--flight-clearance", "0.01"},
      {"--melt", "power-law", "--consistency", "20000", "--flow-index", "0.4"},
  };
  for (const std::vector<std::string>& melt : melts) {
    SCOPED_TRACE(melt[0]);
    std::vector<std::string> analyze = {"analyze", "--screw-speed", "0", "--pressure-difference", "0", "--json"};
    analyze.insert(analyze.end(), melt.begin(), melt.end());
    const TCliRun json = RunArgs(analyze);
    ASSERT_EQ(json.Status, kExitComplete) << json.Err;
    const nlohmann::json doc = nlohmann::json::parse(json.Out);
    EXPECT_EQ(doc["flow"]["net"].get<double>(), 0.0);
    EXPECT_EQ(doc["flow"]["output"].get<double>(), 0.0);
    // A temperature rise is power shared over the flow. With no flow it has no value, so null is
    // expected where a division would give an infinity or a NaN. The WATS figures are null too, as
    // there is no drag flow.
    EXPECT_TRUE(doc["power"]["temperature_rise"].is_null());
    EXPECT_TRUE(doc["audit"]["wats_converged"].is_null());
    EXPECT_TRUE(doc["audit"]["wats_report"].is_null());
    // Here the pressure difference still drives flow though the screw stands still. The net flow
    // is not zero, but there is no drag flow, so the WATS line must say none.
    std::vector<std::string> backed = {"analyze", "--screw-speed", "0"};  // at the entered 100 kgf/cm2
    backed.insert(backed.end(), melt.begin(), melt.end());
    const TCliRun table = RunArgs(backed);
    ASSERT_EQ(table.Status, kExitComplete) << table.Err;
    EXPECT_NE(table.Out.find("  WATS converged / 40-slice: none (no drag flow)\n"), std::string::npos) << table.Out;
    std::vector<std::string> point = {"point", "--screw-speed", "0", "--die", "capillary:radius=0.3,length=3",
                                      "--json"};
    point.insert(point.end(), melt.begin(), melt.end());
    const TCliRun at = RunArgs(point);
    ASSERT_EQ(at.Status, kExitComplete) << at.Err;
    const nlohmann::json p = nlohmann::json::parse(at.Out);
    // With nothing conveyed, screw and die can only meet where both pass nothing, at zero pressure
    // difference. The solver must return exactly 0, not a small remainder from its search.
    EXPECT_EQ(p["barrel"]["flow"].get<double>(), 0.0);
    EXPECT_EQ(p["barrel"]["pressure_difference"].get<double>(), 0.0);
    EXPECT_EQ(p["mean"]["flow"].get<double>(), 0.0);
  }
}

// A melt that needs a temperature and has none (Cross-WLF, or a
// sensitivity) takes the middle of the material's processing window, and a
// note on standard error says so; a temperature given, a melt that needs
// none or a grade without a window takes no note. The figures are those at that temperature given.
TEST_F(AnalyzeCliTest, AMaterialsProcessingWindowGivesTheMissingMeltTemperature) {
  const struct {
    std::vector<std::string> Args;
    // Compared with the whole of standard error, so an extra line fails a case as well. With ""
    // the run must be silent.
    const char* Note;  // "" for none
    // In the case's own units, because it is passed back as an option: 225 degC is 225 * 1.8 + 32
    // = 437 degF. It is null where no temperature is taken from a window.
    const char* Temperature;
  } cases[] = {
      {{"--material", "PS Styron"},
       "Note: melt temperature 225 degC: the middle of PS Styron 678E's processing window, 170-280 degC (give "
       "--melt-temperature for another)\n",
       "225"},
      {{"--material", "PS Styron", "--units", "us"},
       "Note: melt temperature 437 degF: the middle of PS Styron 678E's processing window, 338-536 degF (give "
       "--melt-temperature for another)\n",
       "437"},
      {{"--material", "LDPE"},  // its power law's sensitivity
       "Note: melt temperature 210 degC: the middle of LDPE's processing window, 180-240 degC (give "
       "--melt-temperature for another)\n",
       "210"},
      {{"--material", "PS Styron", "--melt-temperature", "230"}, "", nullptr},
      {{"--material", "HDPE", "--melt", "power-law", "--consistency", "20000", "--flow-index", "0.4"}, "", nullptr},
      {{"--material", "LLDPE", "--melt", "power-law", "--consistency", "20000", "--flow-index", "0.4",
        "--temperature-sensitivity", "0.01", "--reference-temperature", "200"},
       "",
       nullptr},  // no processing window
  };
  for (const auto& c : cases) {
    // Several cases share a material, so the number of arguments is added to help tell them apart.
    SCOPED_TRACE(c.Args[1] + " " + std::to_string(c.Args.size()));
    std::vector<std::string> args = {"analyze", "--json"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const TCliRun run = RunArgs(args);
    ASSERT_EQ(run.Status, kExitComplete) << run.Err;
    EXPECT_EQ(run.Err, c.Note);
    if (c.Temperature == nullptr) continue;
    // The temperature from the note is now stated outright, with the other arguments unchanged.
    // The output must be the same text and the note must go, which shows that the note names the
    // value actually used.
    args.insert(args.end(), {"--melt-temperature", c.Temperature});
    const TCliRun stated = RunArgs(args);
    ASSERT_EQ(stated.Status, kExitComplete) << stated.Err;
    EXPECT_EQ(stated.Err, "");
    EXPECT_EQ(run.Out, stated.Out);
  }
  // Every study command that takes the melt says it too.
  for (const char* command : {"point", "chart", "sweep"}) {
    SCOPED_TRACE(command);
    // A die is given because point needs one to meet. chart and sweep then get the one further
    // option each needs here: where to write the drawing, and what to vary.
    std::vector<std::string> args = {command, "--material", "PS Styron", "--die", "capillary:radius=0.3,length=3"};
    if (std::string(command) == "chart") args.insert(args.end(), {"--out", "ps.svg"});
    if (std::string(command) == "sweep") args.insert(args.end(), {"--vary", "screw-speed=40:60:2"});
    const TCliRun run = RunArgs(args);
    EXPECT_EQ(run.Status, kExitComplete) << run.Err;
    // Only the start of the note is looked for, since its full wording is pinned by the table
    // above.
    EXPECT_NE(run.Err.find("Note: melt temperature 225 degC"), std::string::npos) << run.Err;
  }
}

// A melt temperature stated above the degradation limit (the material's, or
// 450 degC without one) is a warning on standard error from analyze and
// point; the figures are computed all the same.
TEST_F(AnalyzeCliTest, AMeltTemperatureAboveTheDegradationLimitIsAWarning) {
  const std::vector<std::string> powerLaw = {"--melt", "power-law", "--consistency", "20000", "--flow-index", "0.4"};
  const struct {
    std::vector<std::string> Args;
    // The limit itself is still allowed: 335 gives no warning and 340 does. In US units both
    // numbers are converted, so the limit reads 335 * 1.8 + 32 = 635 degF.
    const char* Warning;  // "" for none
  } cases[] = {
      {{"--material", "LDPE", "--melt-temperature", "340"},
       "Warning: the melt temperature of 340 degC is above the material's degradation limit of 335 degC.\n"},
      {{"--material", "LDPE", "--melt-temperature", "700", "--units", "us"},
       "Warning: the melt temperature of 700 degF is above the material's degradation limit of 635 degF.\n"},
      {{"--material", "LDPE", "--melt-temperature", "335"}, ""},
      {{"--melt-temperature", "460"},
       "Warning: the melt temperature of 460 degC is above 450 degC, where no common polymer melt survives.\n"},
      {{"--melt-temperature", "440"}, ""},
  };
  for (const auto& c : cases) {
    for (const char* command : {"analyze", "point"}) {
      SCOPED_TRACE(std::string(command) + " " + c.Args[1] + " " + c.Args.back());
      std::vector<std::string> args = {command, "--die", "capillary:radius=0.3,length=3"};
      args.insert(args.end(), c.Args.begin(), c.Args.end());
      // A material brings its own melt, so the power law is added only to the cases that name
      // none.
      if (c.Args[0] != "--material") args.insert(args.end(), powerLaw.begin(), powerLaw.end());
      const TCliRun run = RunArgs(args);
      EXPECT_EQ(run.Status, kExitComplete) << run.Err;
      // The warning must be all there is on standard error. A stated temperature also rules out
      // the processing-window note.
      EXPECT_EQ(run.Err, c.Warning);
      EXPECT_FALSE(run.Out.empty());
    }
  }
}

// A sweep's melt columns are analyze's figures for each row's design: with
// dies at the dies' operating point for that melt, without them at the
// entered pressure difference. Each row's six figures equal analyze --json's
// to the bit, over melts that the dies put at pressures far from the entered one.
TEST_F(AnalyzeCliTest, SweepMeltColumnsAreAnalyzesFigures) {
  const std::vector<std::string> powerLaw = {"--melt",       "power-law", "--consistency",      "20000",
                                             "--flow-index", "0.4",       "--flight-clearance", "0.02"};
  const std::vector<std::string> newtonian = {"--melt-columns", "--flight-clearance", "0.02"};
  const struct {
    const char* Name;
    std::vector<std::string> Melt;
    std::vector<std::string> Dies;
    // True exactly when Melt holds --melt-columns. The erase below depends on this, because
    // erasing at end() is undefined when the option is not found.
    bool MeltColumnsFlag;
  } cases[] = {
      {"power law through a capillary", powerLaw, {"--die", "capillary:radius=0.2,length=2"}, false},
      {"power law through two dies", powerLaw, {"--die", kDie, "--die", "slit:width=2,height=0.1,length=1"}, false},
      {"power law, no die", powerLaw, {}, false},
      {"the report's melt through a capillary", newtonian, {"--die", "capillary:radius=0.2,length=2"}, true},
  };
  // These repeat the values in the --vary text below, in the same order, because row i is compared
  // with speed i. Change both together.
  const std::vector<std::string> speeds = {"30", "50", "70"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::string> sweep = {"sweep", "--format", "jsonl", "--vary", "screw-speed=30,50,70"};
    // Taking the two lists by pointer avoids copying them. The sweep gets the melt before the
    // dies, and analyze gets them in the same order.
    for (const auto* part : {&c.Melt, &c.Dies}) sweep.insert(sweep.end(), part->begin(), part->end());
    const TCliRun rows = RunArgs(sweep);
    ASSERT_EQ(rows.Status, 0) << rows.Err;
    std::vector<nlohmann::json> lines;
    // Splits the output into one document per line. It relies on each row, the last included,
    // ending in a line end: start then lands on the size of the output and the loop stops.
    for (std::size_t start = 0; start < rows.Out.size();) {
      const std::size_t end = rows.Out.find('\n', start);
      lines.push_back(nlohmann::json::parse(rows.Out.substr(start, end - start)));
      start = end + 1;
    }
    // ASSERT, because the loop below indexes lines by speed and would read past the end if rows
    // were missing.
    ASSERT_EQ(lines.size(), speeds.size());
    for (std::size_t i = 0; i < speeds.size(); ++i) {
      SCOPED_TRACE(speeds[i]);
      std::vector<std::string> analyze = {"analyze", "--json", "--screw-speed", speeds[i]};
      for (const auto* part : {&c.Melt, &c.Dies}) analyze.insert(analyze.end(), part->begin(), part->end());
      // The flag is the sweep's way to ask for the columns. analyze gives the figures anyway, so
      // the option is taken out before the run.
      if (c.MeltColumnsFlag) analyze.erase(std::find(analyze.begin(), analyze.end(), "--melt-columns"));
      const TCliRun one = RunArgs(analyze);
      ASSERT_EQ(one.Status, 0) << one.Err;
      const nlohmann::json a = nlohmann::json::parse(one.Out);
      // at() throws when a name is missing, so an absent column fails the test instead of being
      // compared as null.
      const nlohmann::json& f = lines[i].at("fields");
      EXPECT_EQ(f.at("LeakageFlow"), a.at("flow").at("leakage"));
      EXPECT_EQ(f.at("MeltOutput"), a.at("flow").at("output"));
      EXPECT_EQ(f.at("ShaftPower"), a.at("power").at("shaft"));
      EXPECT_EQ(f.at("ClearancePower"), a.at("power").at("clearance"));
      EXPECT_EQ(f.at("TemperatureRise"), a.at("power").at("temperature_rise"));
      EXPECT_EQ(f.at("SpecificEnergy"), a.at("power").at("specific_energy"));
      // With dies the point lies far from the entered 100 kgf/cm2.
      if (!c.Dies.empty()) {
        // Without this distance the equalities above would prove little: a sweep that wrongly used
        // the entered pressure could come out nearly the same.
        EXPECT_GT(std::abs(a.at("pressure_difference").get<double>() - 100), 10);
      }
    }
  }
}

// Dies the melt's screw does not meet (no form for a power law) leave a row's melt figures out, with
// the reason, as analyze refuses them; the sweep goes on.
TEST_F(AnalyzeCliTest, SweepRowWithoutTheMeltsOperatingPointSaysWhy) {
  // Both commands get the same melt and die, so the refusal by analyze and the gap in the row have
  // the same cause.
  const std::vector<std::string> common = {"--melt",       "power-law", "--consistency", "20000",
                                           "--flow-index", "0.4",       "--die",         "conductance:K=0.001"};
  std::vector<std::string> sweep = {"sweep", "--format", "jsonl", "--vary", "screw-speed=30,50"};
  sweep.insert(sweep.end(), common.begin(), common.end());
  std::vector<std::string> analyze = {"analyze", "--json"};
  analyze.insert(analyze.end(), common.begin(), common.end());
  const TCliRun one = RunArgs(analyze);
  const TCliRun rows = RunArgs(sweep);
  // A die given by its conductance has no power-law form.
  ASSERT_EQ(one.Status, kExitNoSolution) << one.Err;
  // The sweep as a whole still succeeds. A row without an operating point is a result to report,
  // while for analyze it is the end of the run.
  ASSERT_EQ(rows.Status, 0) << rows.Err;
  // Only the first row is read, up to the first line end.
  const nlohmann::json row = nlohmann::json::parse(rows.Out.substr(0, rows.Out.find('\n')));
  // The figures are left out and not written as zero or null, so a missing one cannot be mistaken
  // for a computed value. The outcome and the message stand beside fields, at the top of the row.
  EXPECT_FALSE(row.at("fields").contains("MeltOutput"));
  EXPECT_EQ(row.at("outcome"), "no-solution");
  EXPECT_NE(row.at("melt_message").get<std::string>().find("No operating point with the dies"), std::string::npos)
      << row.dump();
}

}  // namespace
}  // namespace morvane::cli
