// The profile subcommand: the melt marched along the screw from the command line.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/CliApp.h"
#include "design/DesignFile.h"
#include "melt/GeneralizedFlow.h"
#include "screw/March.h"
#include "study/Die.h"
#include "tests/cli/CliRun.h"
#include "tests/support/TestSupport.h"

namespace morvane::cli {
namespace {

using test::ReadFile;
using test::RunArgs;
using test::TCliRun;
using test::TTempDir;

// GoogleTest builds a new fixture for every TEST_F, so Dir is created before each test's body and
// destroyed after it. The tests give bare file names such as rows.csv, design.json and
// output.json, which resolve against the current directory.
class ProfileCliTest : public ::testing::Test {
 protected:
  TTempDir Dir;
};

// Three zones: a feed zone, a taper and a metering zone with its own barrel.
const std::vector<std::string> kThreeZones = {"--zone",
                                              "turns=5,depth=0.8",
                                              "--zone",
                                              "turns=5,depth=0.8:0.3",
                                              "--zone",
                                              "turns=10,depth=0.3,barrel=200",
                                              "--barrel-temperature",
                                              "185",
                                              "--heat-transfer",
                                              "500",
                                              "--melt-temperature",
                                              "190",
                                              "--reference-temperature",
                                              "190",
                                              "--temperature-sensitivity",
                                              "0.01"};

// Ties two commands to one result: the report's Output and PressureDifference must come back from
// the marched profile. No flow option or die is passed to profile, so its flow has to settle where
// the screw builds the report's pressure difference.
TEST_F(ProfileCliTest, TheReportsScrewGivesTheRunsOutputAtItsPressureDifference) {
  const TCliRun run = RunArgs({"--json", "--output=run.txt"});
  ASSERT_EQ(run.Status, kExitComplete) << run.Err;
  const nlohmann::json fields = nlohmann::json::parse(run.Out)["fields"];
  const TCliRun r = RunArgs({"profile", "--json"});
  ASSERT_EQ(r.Status, kExitComplete) << r.Err;
  const nlohmann::json p = nlohmann::json::parse(r.Out);
  EXPECT_EQ(p["outcome"], "complete");
  EXPECT_EQ(p["units"], "legacy");
  const double output = fields["Output"].get<double>();
  // The tolerance is relative, one part in 1e9: an output near 80 may differ by about 8e-8. That
  // leaves room for an iterative solution but not for a different flow model.
  EXPECT_NEAR(p["output"].get<double>(), output, 1e-9 * output);
  const double dp = fields["PressureDifference"].get<double>();
  EXPECT_NEAR(p["discharge"]["pressure"].get<double>(), dp, 1e-9 * dp);
  // No --points is given, so this fixes the default of 101 rows. The single zone below has no
  // barrel temperature, which must appear as a JSON null rather than as a number.
  EXPECT_EQ(p["profile"].size(), 101u);
  ASSERT_EQ(p["zones"].size(), 1u);
  EXPECT_TRUE(p["zones"][0]["barrel_temperature"].is_null());
  EXPECT_EQ(r.Err, "");
}

// Checks the geometry of each zone first, then closes a heat balance over the whole screw from the
// reported powers and temperatures. The balance is computed here from the JSON alone, so it
// catches a march whose dissipation, barrel heat and temperature rise disagree with each other.
TEST_F(ProfileCliTest, ZonesWithATaperAndBarrelsKeepTheEnergyBalance) {
  std::vector<std::string> args = {"profile", "--json", "--output-rate", "60", "--points", "21"};
  // The shared zone options go after the test's own. With --output-rate 60 the flow is fixed, so
  // the zones and the barrel shape the temperatures and pressures without changing the output
  // checked below.
  args.insert(args.end(), kThreeZones.begin(), kThreeZones.end());
  const TCliRun r = RunArgs(args);
  ASSERT_EQ(r.Status, kExitComplete) << r.Err;
  const nlohmann::json p = nlohmann::json::parse(r.Out);
  EXPECT_EQ(p["outcome"], "complete");
  EXPECT_NEAR(p["output"].get<double>(), 60, 1e-9 * 60);
  // The zones as given (pitch 9 cm), the barrel default where none is named.
  const struct {
    // Start and End are running sums of turns times the pitch: 5 x 9 = 45, then 10 x 9 = 90, then
    // 20 x 9 = 180 cm. The first two zones name no barrel and so take 185 from
    // --barrel-temperature, while the third keeps its own 200.
    double Start, End, In, Out, Barrel;
  } zones[] = {{0, 45, 0.8, 0.8, 185}, {45, 90, 0.8, 0.3, 185}, {90, 180, 0.3, 0.3, 200}};
  ASSERT_EQ(p["zones"].size(), 3u);
  std::vector<double> positions;
  for (const nlohmann::json& row : p["profile"]) positions.push_back(row["position"].get<double>());
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const nlohmann::json& z = p["zones"][i];
    EXPECT_DOUBLE_EQ(z["start"].get<double>(), zones[i].Start);
    EXPECT_DOUBLE_EQ(z["end"].get<double>(), zones[i].End);
    // Depths and barrel temperatures are compared exactly because they are inputs handed back, not
    // results. The taper is the one zone whose two depths differ, so it would show the ends being
    // swapped.
    EXPECT_EQ(z["depth_in"].get<double>(), zones[i].In);
    EXPECT_EQ(z["depth_out"].get<double>(), zones[i].Out);
    EXPECT_EQ(z["barrel_temperature"].get<double>(), zones[i].Barrel);
    // Every zone's ends are rows of the profile.
    for (const double at : {zones[i].Start, zones[i].End}) {
      bool found = false;
      // The tolerance is scaled by the full length of 180 cm, about 1.8e-7 cm, rather than by the
      // position sought. The first zone starts at 0, where a relative tolerance would shrink to
      // nothing.
      for (const double x : positions) found = found || std::abs(x - at) <= 1e-9 * 180;
      EXPECT_TRUE(found) << at;
    }
  }
  // What the melt takes in, it carries out as heat: c_p = 2 J/(g K).
  const double gramsPerSecond = p["output"].get<double>() / 3.6;
  // Both temperatures come from the same document and the balance needs their difference, so the
  // zero point of the scale drops out.
  const double rise = p["discharge"]["temperature"].get<double>() - p["inlet"]["temperature"].get<double>();
  // Dividing kg/hr by 3.6 gives g/s, so 60 becomes about 16.67. Times 2 J/(g K) that is about 33.3
  // W for each kelvin of rise, the same unit as the powers added up next.
  const double heat = gramsPerSecond * 2.0 * rise;
  // Barrel heat is added with its sign, so the sum also holds if the melt gives heat to the barrel
  // instead of taking it in.
  const double in = p["power"]["dissipation"].get<double>() + p["power"]["barrel_heat"].get<double>();
  EXPECT_NEAR(in, heat, 1e-6 * std::abs(heat));
  // Makes sure the balance above exercised the barrel term. With no heat through the barrel, it
  // would have tested dissipation alone.
  EXPECT_NE(p["power"]["barrel_heat"].get<double>(), 0);
  EXPECT_EQ(p["inlet"]["temperature"].get<double>(), 190);
}

// A design file's screw is the profile's unless the command line gives zones;
// each condition given on the command line replaces the file's.
TEST_F(ProfileCliTest, ADesignFilesZonesAndConditionsAreUsedUnlessGiven) {
  design::TDesignFile file;
  // Each zone lists its turns, its depth at the inlet, its depth at the outlet and an optional
  // barrel temperature. The two zones with nullopt must fall back to the profile's 200, while the
  // last one keeps its 210.
  file.Design.Profile.Zones = {{6, 0.8, 0.8, std::nullopt}, {6, 0.8, 0.3, std::nullopt}, {8, 0.3, 0.3, 210.0}};
  file.Design.Profile.BarrelTemperature = 200;
  file.Design.Profile.HeatTransfer = 500;
  design::SaveDesign(file, "design.json");
  const TCliRun fromFile = RunArgs({"profile", "--json", "--design", "design.json", "--output-rate", "40"});
  ASSERT_EQ(fromFile.Status, kExitComplete) << fromFile.Err;
  const nlohmann::json p = nlohmann::json::parse(fromFile.Out);
  ASSERT_EQ(p["zones"].size(), 3u);
  EXPECT_EQ(p["zones"][1]["depth_out"].get<double>(), 0.3);
  EXPECT_EQ(p["zones"][0]["barrel_temperature"].get<double>(), 200);
  EXPECT_EQ(p["zones"][2]["barrel_temperature"].get<double>(), 210);
  EXPECT_NE(p["power"]["barrel_heat"].get<double>(), 0);

  // One --zone replaces the file's whole list of three, not just its first entry. --heat-transfer
  // 0 replaces the file's 500, and the barrel temperature, which is not given here, must still
  // come from the file.
  const TCliRun given = RunArgs({"profile", "--json", "--design", "design.json", "--output-rate", "40", "--zone",
                                 "turns=10,depth=0.28", "--heat-transfer", "0"});
  ASSERT_EQ(given.Status, kExitComplete) << given.Err;
  const nlohmann::json q = nlohmann::json::parse(given.Out);
  ASSERT_EQ(q["zones"].size(), 1u);
  // The new zone names no barrel, so the 200 shows that the file's value survived the change of
  // zones. With a coefficient of 0 no heat crosses, hence the exact 0 below even though a barrel
  // temperature is set.
  EXPECT_EQ(q["zones"][0]["barrel_temperature"].get<double>(), 200);
  EXPECT_EQ(q["power"]["barrel_heat"].get<double>(), 0);
}

// A design file keeps how the profile's flow is fixed (the window's "Flow
// fixed by"): the profile takes it over the file's dies; a flow option given
// on the command line, or dies given there, wins over it.
TEST_F(ProfileCliTest, ADesignFilesWayOfFixingTheFlowIsUsedUnlessOneIsGiven) {
  // Saves a design that has a die in every case, so a file with a flow setting tests that setting
  // against the die. An empty argument adds no entry to the settings.
  const auto save = [](const char* name, const std::string& flow, const std::string& value) {
    design::TDesignFile file;
    file.Design.Dies = {study::ParseDieText("capillary:radius=0.2,length=2")};
    if (!flow.empty()) file.Settings[design::kProfileFlowSetting] = flow;
    if (!value.empty()) file.Settings[design::kProfileFlowValueSetting] = value;
    design::SaveDesign(file, name);
  };
  // Runs a short profile and returns its JSON, or a null document if the run failed. A GoogleTest
  // ASSERT cannot be used in a lambda that returns a value, so the failure is recorded with EXPECT
  // and the caller tests for null.
  const auto profile = [](std::vector<std::string> args) {
    args.insert(args.begin(), {"profile", "--json", "--points", "2"});
    const TCliRun r = RunArgs(args);
    EXPECT_EQ(r.Status, kExitComplete) << r.Err;
    return r.Status == kExitComplete ? nlohmann::json::parse(r.Out) : nlohmann::json();
  };
  save("output.json", "output", "50");
  save("pressure.json", "discharge-pressure", "40");
  save("dies.json", "", "");
  const nlohmann::json byDies = profile({"--design", "dies.json"});
  const nlohmann::json byOutput = profile({"--design", "output.json"});
  const nlohmann::json byPressure = profile({"--design", "pressure.json"});
  // Stops the test if one of the three reference runs failed. The documents are const, and looking
  // up a key in a const null document throws, which would hide the status error already recorded.
  ASSERT_FALSE(byDies.is_null() || byOutput.is_null() || byPressure.is_null());
  EXPECT_NEAR(byOutput["output"].get<double>(), 50, 1e-9);
  // Shows that the die by itself leads to another output. If it happened to give 50 as well, the
  // check above could not tell whether the file's setting had been used.
  EXPECT_NE(byDies["output"], byOutput["output"]);
  // The file's 40 is checked as the rise from inlet to discharge, so the inlet's pressure is taken
  // off first.
  EXPECT_NEAR(byPressure["discharge"]["pressure"].get<double>() - byPressure["inlet"]["pressure"].get<double>(), 40,
              1e-9);
  // The command line's flow wins: its output, its pressure, its dies.
  EXPECT_NEAR(profile({"--design", "output.json", "--output-rate", "60"})["output"].get<double>(), 60, 1e-9);
  // The file asks for an output of 50 and the command line for a pressure of 40. The result must
  // equal the output of pressure.json exactly, since both runs should end up solving the same
  // problem.
  const nlohmann::json given = profile({"--design", "output.json", "--discharge-pressure", "40"});
  EXPECT_EQ(given["output"], byPressure["output"]);
  EXPECT_EQ(profile({"--design", "output.json", "--die", "capillary:radius=0.2,length=2"})["output"], byDies["output"]);
  // A way the profile does not know, or a number that does not read, is refused.
  save("unknown.json", "screw-speed", "50");
  // Each file spoils one half of the setting: unknown.json has a way that is not accepted beside a
  // readable number, and unread.json an accepted way beside text that is not a number. Both must
  // lead to the same message.
  save("unread.json", "output", "fifty");
  for (const char* name : {"unknown.json", "unread.json"}) {
    SCOPED_TRACE(name);
    const TCliRun r = RunArgs({"profile", "--points", "2", "--design", name});
    EXPECT_EQ(r.Status, kExitInputRejected);
    // Compares the whole of standard error, final newline included, so any extra line fails the
    // test as well.
    EXPECT_EQ(r.Err,
              "The design file's profile flow cannot be read: profile-flow must be output, discharge-pressure or "
              "feed-rate, with a number in profile-flow-value.\n");
    EXPECT_EQ(r.Out, "");
  }
}

// Works out each die's pressure drop again from the flow and discharge temperature that the
// profile reports, then compares it with the pressure the screw built. Where the viscosity depends
// on temperature, taking it at the inlet's temperature instead would miss the tolerance as soon as
// the melt warms along the screw.
TEST_F(ProfileCliTest, DiesSetTheDischargePressureAtTheDischargeTemperature) {
  // Selects which calculation below fits the case's arguments. The numbers there repeat those in
  // Args, so a change to one must be made to the other.
  enum class TDies { Shapes, PowerLawAnnulus, Conductance };
  const struct {
    std::vector<std::string> Args;
    TDies Dies;
  } cases[] = {
      {{"--die", "capillary:radius=0.3,length=3", "--die", "slit:width=5,height=0.2,length=3"}, TDies::Shapes},
      // A die given by its conductance alone is Newtonian: dP = Q mu(T) / K.
      {{"--die", "conductance:K=0.001", "--melt-temperature", "180", "--reference-temperature", "180",
        "--temperature-sensitivity", "0.02"},
       TDies::Conductance},
      {{"--die", "annulus:outer=1,inner=0.8,length=4", "--melt", "power-law", "--consistency", "20000", "--flow-index",
        "0.4", "--melt-temperature", "220", "--reference-temperature", "200", "--temperature-sensitivity", "0.01"},
       TDies::PowerLawAnnulus},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args[1]);
    std::vector<std::string> args = {"profile", "--json"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const TCliRun r = RunArgs(args);
    ASSERT_EQ(r.Status, kExitComplete) << r.Err;
    const nlohmann::json p = nlohmann::json::parse(r.Out);
    const double flow = p["flow"].get<double>();
    const double t = p["discharge"]["temperature"].get<double>();
    double drop = 0;  // dyn/cm2
    if (c.Dies == TDies::Conductance) {
      // The viscosity is 2000 P at the reference of 180 and shifts with a sensitivity of 0.02. A
      // Newtonian melt does not depend on shear rate, so 0 will do for it.
      drop = flow * melt::TNewtonianLaw(2000, 0.02, 180).Viscosity(0, t) / 0.001;
    } else if (c.Dies == TDies::PowerLawAnnulus) {
      const melt::TPowerLawLaw law(20000, 0.4, 0.01, 200);
      drop = melt::DiePressure({.Kind = melt::TDieKind::Annulus, .Outer = 1, .Inner = 0.8, .Length = 4}, law, flow, t);
    } else {
      // This case states no temperature, so t is a rise above the inlet. The sensitivity is 0, and
      // t therefore has no effect on the viscosity.
      const melt::TNewtonianLaw law(2000, 0, 0);
      // The same flow is put through the capillary and then the slit, and the two drops are added,
      // as for dies in series.
      drop = melt::DiePressure({.Kind = melt::TDieKind::Capillary, .Radius = 0.3, .Length = 3}, law, flow, t) +
             melt::DiePressure({.Kind = melt::TDieKind::Slit, .Width = 5, .Height = 0.2, .Length = 3}, law, flow, t);
    }
    // The dies are calculated in dyn/cm2 while the profile reports kgf/cm2. Without this division
    // the two sides would differ by a factor of nearly a million.
    const double expected = drop / screw::kDynPerKgf;
    EXPECT_NEAR(p["discharge"]["pressure"].get<double>() - p["inlet"]["pressure"].get<double>(), expected,
                1e-9 * expected);
  }
}

// Runs every refusal with an output file requested, then repeats those that are not usage errors
// with --json. Exit status, message and the absence of the file are all checked, so a change that
// opens the file before the profile is known to succeed fails here.
TEST_F(ProfileCliTest, RefusalsNameTheProblemAndTouchNoFile) {
  const struct {
    std::vector<std::string> Args;
    int Status;
    const char* Says;
  } cases[] = {
      {{"--zone", "turns=4,depth=-1"}, kExitInputRejected, "Zone 1: A zone's channel depth must be above 0"},
      {{"--zone", "turns=4,depth=0.3", "--zone", "turns=4,dept=0.3"}, kExitInputRejected, "Zone 2"},
      {{"--output-rate", "50", "--discharge-pressure", "100"},
       kExitUsage,
       "--output-rate excludes --discharge-pressure"},
      {{"--discharge-pressure", "100", "--die", "capillary:radius=0.3,length=3"},
       kExitUsage,
       "--die excludes --discharge-pressure"},
      {{"--points", "1"}, kExitUsage, "--points"},
      {{"--channel-depth", "-0.35"}, kExitInputRejected, "describes no screw"},
      {{"--discharge-pressure", "1e6"}, kExitNoSolution, "does not build this pressure"},
      // A melt pressure below 0 is no profile: the largest output the screw
      // conveys at the condition, in the user's units.
      {{"--output-rate", "250"}, kExitNoSolution, "falls below 0 along the screw"},
      {{"--material", "LDPE", "--output-rate", "250"},
       kExitNoSolution,
       "at most the largest output (largest output = 86.56"},
      {{"--discharge-pressure", "-10"}, kExitNoSolution, "(largest output = 86.56"},
      {{"--units", "us", "--output-rate", "250"}, kExitNoSolution, "(largest output = 190.8"},
      // A given output whose discharge falls below the inlet's pressure:
      // flood fed, the most is the open discharge's.
      {{"--output-rate", "90", "--inlet-pressure", "50"},
       kExitNoSolution,
       "falls below the inlet's: the screw cannot deliver this output, flood fed it conveys at most the largest output "
       "(largest output = 86.56"},
      // Starve fed: the dies are needed, and a rate above the flood-fed one is refused with it.
      {{"--feed-rate", "30"}, kExitInputRejected, "A feed rate needs the dies at the discharge"},
      {{"--feed-rate", "300", "--die", "capillary:radius=0.2,length=2"},
       kExitNoSolution,
       "cannot deliver this feed rate through the dies: flood fed it delivers at most the largest output (largest "
       "output = 75.156"},
      {{"--feed-rate", "30", "--output-rate", "20"}, kExitUsage, "--output-rate excludes --feed-rate"},
      {{"--zone", "turns=10,depth=0.28,barrel=200", "--zone", "turns=10,depth=0.28,barrel=200", "--heat-transfer",
        "5000", "--output-rate", "0.1"},
       kExitNoSolution,
       "The march stalls in a stiff melt: the barrel's heat settles the melt's temperature over less than a step may "
       "cross"},
      {{"--zone", "turns=10,depth=0.8:0.00001", "--output-rate", "30"},
       kExitNoSolution,
       "The march stalls where the channel's depth closes"},
      {{"--melt", "power-law", "--consistency", "20000", "--flow-index", "0.4", "--die", "conductance:K=0.001"},
       kExitInputRejected,
       "conductance has no power-law form"},
  };
  for (const auto& c : cases) {
    // Labels a case by its first two arguments, so each entry in the table needs at least two.
    SCOPED_TRACE(c.Args[0] + " " + c.Args[1]);
    std::vector<std::string> args = {"profile", "--format", "csv", "--out", "rows.csv"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const TCliRun r = RunArgs(args);
    EXPECT_EQ(r.Status, c.Status);
    EXPECT_NE(r.Err.find(c.Says), std::string::npos) << r.Err;
    // Nothing removes the file between cases, so one that wrongly wrote it would make the cases
    // after it fail too. The first failure reported is the one to look into.
    EXPECT_FALSE(std::filesystem::exists("rows.csv"));
    // Usage errors end here. The rest parses standard output as a JSON document, which is expected
    // for rejected input and for a problem without a solution.
    if (c.Status == kExitUsage) continue;
    // The same refusal as JSON.
    args = {"profile", "--json"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const TCliRun j = RunArgs(args);
    EXPECT_EQ(j.Status, c.Status);
    const nlohmann::json doc = nlohmann::json::parse(j.Out);
    EXPECT_NE(doc["outcome"], "complete");
    EXPECT_NE(doc["message"].get<std::string>().find(c.Says), std::string::npos);
  }
}

// Starve fed through a die: partly filled at the inlet pressure up to where
// the channel fills, the fill factor in the JSON, its rows and the CSV,
// and the filled length building the die's drop.
TEST_F(ProfileCliTest, AStarveFedProfileReportsWhereTheChannelFills) {
  const std::vector<std::string> base = {"profile", "--die", "capillary:radius=0.2,length=2", "--points", "11"};
  std::vector<std::string> args = base;
  // An inlet pressure of 3 rather than 0 lets the rows of the partly filled stretch be recognised:
  // they must hold exactly 3, which a pressure left at 0 would not.
  args.insert(args.end(), {"--json", "--inlet-pressure", "3"});
  // The flood-fed run comes first because its output sets the scale of the starved one. It also
  // shows that the fill fields are absent when no feed rate is given.
  const TCliRun flood = RunArgs(args);
  ASSERT_EQ(flood.Status, kExitComplete) << flood.Err;
  const nlohmann::json f = nlohmann::json::parse(flood.Out);
  EXPECT_FALSE(f.contains("fill"));
  EXPECT_FALSE(f["profile"][0].contains("fill_factor"));
  const double most = f["output"].get<double>();
  // Half the flood-fed output stays below what the screw can deliver through this die, so the feed
  // rate is accepted and part of the channel stays partly filled.
  args.insert(args.end(), {"--feed-rate", std::to_string(most / 2)});
  const TCliRun r = RunArgs(args);
  ASSERT_EQ(r.Status, kExitComplete) << r.Err;
  const nlohmann::json p = nlohmann::json::parse(r.Out);
  // std::to_string keeps six decimals, so the rate passed on may be off by up to 5e-7. A flood-fed
  // output of about 75 allows 7.5e-5 here, well above that rounding.
  EXPECT_NEAR(p["output"].get<double>(), most / 2, 1e-6 * most);
  ASSERT_TRUE(p.contains("fill"));
  const double filledFrom = p["fill"]["filled_from"].get<double>();
  EXPECT_GT(filledFrom, 0);
  EXPECT_LT(filledFrom, 90);
  const double fill = p["fill"]["fill_factor"].get<double>();
  EXPECT_GT(fill, 0);
  EXPECT_LT(fill, 1);
  for (const nlohmann::json& row : p["profile"]) {
    const double x = row["position"].get<double>();
    SCOPED_TRACE(x);
    EXPECT_GE(row["pressure"].get<double>(), 3);
    // Rows within 1e-9 of the filling point match neither branch, since such a row may belong to
    // either side. Before it, pressure and fill factor must be constant; after it the channel is
    // full and the factor is exactly 1.
    if (x < filledFrom - 1e-9) {
      EXPECT_EQ(row["pressure"].get<double>(), 3);
      EXPECT_EQ(row["fill_factor"].get<double>(), fill);
    } else if (x > filledFrom + 1e-9) {
      EXPECT_EQ(row["fill_factor"].get<double>(), 1);
    }
  }
  // The table says where it fills; the CSV ends each row in the fill.
  std::vector<std::string> table = {"profile",
                                    "--units",
                                    "si",
                                    "--die",
                                    "capillary:radius=2,length=20",
                                    "--points",
                                    "11",
                                    "--feed-rate",
                                    std::to_string(most / 2)};
  // In SI the lengths are in mm, so radius=2,length=20 is the same capillary as 0.2 and 2 cm
  // above. This run leaves out --inlet-pressure, so it looks for the fill lines in the table and
  // not for the earlier figures.
  const TCliRun t = RunArgs(table);
  ASSERT_EQ(t.Status, kExitComplete) << t.Err;
  EXPECT_NE(t.Out.find("Filled from             at"), std::string::npos) << t.Out;
  EXPECT_NE(t.Out.find("Fill factor"), std::string::npos) << t.Out;
  table.insert(table.end(), {"--format", "csv", "--out", "rows.csv"});
  ASSERT_EQ(RunArgs(table).Status, kExitComplete);
  const std::string csv = ReadFile("rows.csv");
  EXPECT_EQ(
      csv.substr(0, csv.find('\r')),
      "position_mm,turn,zone,depth_mm,pressure_bar,temperature_rise_K,shear_rate_per_s,viscosity_Pa_s,fill_factor");
}

// A profile that states no temperature says its temperatures are rises
// above the inlet and shows them as differences in the user's units.
TEST_F(ProfileCliTest, TheTableSaysItsTemperaturesAreRisesWhenNoneWasGiven) {
  // The first three cases are the same heating in three forms: 27.22 K is 27.22 x 1.8 = 49.00 as a
  // difference in degF, and 200 + 27.22 = 227.22 degC once a melt temperature is given. The last
  // one has a heated barrel, and its label alone is matched.
  const struct {
    std::vector<std::string> Args;
    bool Rise;
    const char* Discharge;
  } cases[] = {
      {{}, true, "  Discharge temp. rise             27.22  K\n"},
      {{"--units", "us"}, true, "  Discharge temp. rise             49.00  degF\n"},
      {{"--melt-temperature", "200"}, false, "  Discharge temperature           227.22  degC\n"},
      {{"--barrel-temperature", "200", "--melt-temperature", "190"}, false, "  Discharge temperature  "},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"profile", "--points", "3"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    SCOPED_TRACE(c.Discharge);
    const TCliRun r = RunArgs(args);
    ASSERT_EQ(r.Status, kExitComplete) << r.Err;
    // Comparing with c.Rise tests both directions: the note must be there without a temperature
    // and must be missing with one.
    EXPECT_EQ(r.Out.find("Temperatures are rises above the inlet") != std::string::npos, c.Rise) << r.Out;
    EXPECT_EQ(r.Out.find("temp. rise") != std::string::npos, c.Rise) << r.Out;
    EXPECT_NE(r.Out.find(c.Discharge), std::string::npos) << r.Out;
  }
}

// The rows of a profile that states no temperature carry rises above the
// inlet under their own name; with a melt temperature, temperatures.
TEST_F(ProfileCliTest, RowsReadBackAsCsvAndJsonLines) {
  for (const bool rise : {true, false}) {
    SCOPED_TRACE(rise ? "rises" : "temperatures");
    const std::string temperature = rise ? "temperature_rise" : "temperature";
    // The ten turns of 9 cm are 90 cm long, so 12 rows lie 90 / 11 = 8.18 cm apart. The boundaries
    // at 27 and 63 cm fall between rows, which makes 14 in all. With 11 points the spacing would
    // be 9 cm and both boundaries would coincide with rows.
    const std::size_t points = 12;
    const std::size_t boundaries = 2;  // the two inner zone boundaries fall between the even rows
    std::vector<std::string> args = {"profile",
                                     "--output-rate",
                                     "60",
                                     "--points",
                                     std::to_string(points),
                                     "--zone",
                                     "turns=3,depth=0.8",
                                     "--zone",
                                     "turns=4,depth=0.8:0.3",
                                     "--zone",
                                     "turns=3,depth=0.3"};
    if (!rise) args.insert(args.end(), {"--melt-temperature", "200"});
    // All three runs share the same arguments and differ in output form alone. The JSON document
    // is the reference against which the CSV and JSON Lines rows are read back.
    std::vector<std::string> csv = args, jsonl = args, json = args;
    csv.insert(csv.end(), {"--format", "csv", "--out", "rows.csv"});
    jsonl.insert(jsonl.end(), {"--format", "jsonl", "--out", "rows.jsonl"});
    json.push_back("--json");
    const TCliRun j = RunArgs(json);
    ASSERT_EQ(j.Status, kExitComplete) << j.Err;
    const nlohmann::json doc = nlohmann::json::parse(j.Out);
    EXPECT_EQ(doc["temperature_basis"], rise ? "rise" : "absolute");
    EXPECT_EQ(doc["inlet"]["temperature"], rise ? 0.0 : 200.0);
    const nlohmann::json& profile = doc["profile"];
    ASSERT_EQ(profile.size(), points + boundaries);

    ASSERT_EQ(RunArgs(csv).Status, kExitComplete);
    std::istringstream lines(ReadFile("rows.csv"));
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    // std::getline removes the newline but keeps the carriage return, so the expected header ends
    // in one.
    EXPECT_EQ(line, "position,turn,zone,depth,pressure," + temperature + ",shear_rate,viscosity\r");
    std::size_t rows = 0;
    while (std::getline(lines, line)) {
      // Guards the indexing below: a surplus row in the file stops the test here, while a missing
      // one shows up in the count after the loop.
      ASSERT_LT(rows, profile.size());
      ASSERT_FALSE(line.empty());
      EXPECT_EQ(line.back(), '\r');
      // Drops the carriage return before splitting, so that it does not end up in the last cell.
      std::istringstream cells(line.substr(0, line.size() - 1));
      std::vector<std::string> cell;
      for (std::string c; std::getline(cells, c, ',');) cell.push_back(c);
      ASSERT_EQ(cell.size(), 8u);
      // Exact equality is intended: the text of each number must have enough digits to read back
      // as the same double. No unit system is chosen here, so no conversion adds rounding.
      EXPECT_EQ(std::stod(cell[0]), profile[rows]["position"].get<double>());
      EXPECT_EQ(std::stod(cell[4]), profile[rows]["pressure"].get<double>());
      EXPECT_EQ(std::stod(cell[5]), profile[rows][temperature].get<double>());
      ++rows;
    }
    EXPECT_EQ(rows, profile.size());

    ASSERT_EQ(RunArgs(jsonl).Status, kExitComplete);
    std::istringstream jlines(ReadFile("rows.jsonl"));
    // The counter is shared with the CSV loop and has to start again from 0.
    rows = 0;
    while (std::getline(jlines, line)) {
      ASSERT_LT(rows, profile.size());
      const nlohmann::json row = nlohmann::json::parse(line);
      EXPECT_EQ(row["depth"].get<double>(), profile[rows]["depth"].get<double>());
      EXPECT_EQ(row["viscosity"].get<double>(), profile[rows]["viscosity"].get<double>());
      EXPECT_EQ(row[temperature].get<double>(), profile[rows][temperature].get<double>());
      // The other name must be absent, so that a reader cannot take a rise for a temperature or
      // the reverse.
      EXPECT_EQ(row.contains(rise ? "temperature" : "temperature_rise"), false);
      EXPECT_GE(row["zone"].get<int>(), 1);
      ++rows;
    }
    EXPECT_EQ(rows, profile.size());
  }
}

}  // namespace
}  // namespace morvane::cli

namespace morvane::cli {
namespace {

TEST_F(ProfileCliTest, WarningsGoToStandardErrorAndTheJsonInTheUsersUnits) {
  std::vector<std::string> args = {"profile",          "--json", "--output-rate", "60", "--temperature-limit", "195",
                                   "--pressure-limit", "50"};
  args.insert(args.end(), kThreeZones.begin(), kThreeZones.end());
  const TCliRun r = RunArgs(args);
  ASSERT_EQ(r.Status, kExitComplete) << r.Err;
  const nlohmann::json p = nlohmann::json::parse(r.Out);
  // Further warnings may follow, but the first two must be the temperature limit and then the
  // pressure limit, as they are read by position.
  ASSERT_GE(p["warnings"].size(), 2u);
  const nlohmann::json& hot = p["warnings"][0];
  EXPECT_EQ(hot["kind"], "temperature-limit");
  EXPECT_EQ(hot["bound"], 195.0);
  EXPECT_EQ(hot["value"], p["peak_temperature"]["value"]);
  EXPECT_EQ(p["warnings"][1]["kind"], "pressure-limit");
  // Each warning's sentence is on standard error, one a line, as in the JSON.
  std::string lines;
  for (const nlohmann::json& w : p["warnings"]) lines += w["message"].get<std::string>() + "\n";
  // Joins the JSON messages in order and compares them with all of standard error, so a warning
  // that is missing, repeated, out of order or accompanied by other text fails.
  EXPECT_EQ(r.Err, lines);
  EXPECT_TRUE(hot["message"].get<std::string>().starts_with("Warning: the melt temperature reaches "));

  // In US units the limit reads in degF, as every quantity of the command
  // line: kThreeZones and 60 kg/hr in US units, and 383 degF is the 195
  // degC above.
  const std::vector<std::string> us = {"profile",
                                       "--units",
                                       "us",
                                       "--output-rate",
                                       "132.27735731092653",
                                       "--temperature-limit",
                                       "383",
                                       "--zone",
                                       "turns=5,depth=0.31496062992125984",
                                       "--zone",
                                       "turns=5,depth=0.31496062992125984:0.11811023622047244",
                                       "--zone",
                                       "turns=10,depth=0.11811023622047244,barrel=392",
                                       "--barrel-temperature",
                                       "365",
                                       "--heat-transfer",
                                       "88.05509184115292",
                                       "--melt-temperature",
                                       "374",
                                       "--reference-temperature",
                                       "374",
                                       "--temperature-sensitivity",
                                       "0.005555555555555556"};
  // Temperatures convert with the offset, 195 x 1.8 + 32 = 383, but the sensitivity is per degree
  // of difference, so 0.01 becomes 0.01 / 1.8 = 0.00556. The rate is 60 / 0.45359237 = 132.277 and
  // a depth of 0.8 cm is 0.8 / 2.54 = 0.315 in.
  const TCliRun u = RunArgs(us);
  ASSERT_EQ(u.Status, kExitComplete) << u.Err;
  EXPECT_NE(u.Err.find("above its limit of 383 degF"), std::string::npos) << u.Err;
}

// The material's degradation limit, or 450 degC without a material, is a
// warning on standard error and in the JSON, in the user's units.
TEST_F(ProfileCliTest, AMeltAboveItsDegradationLimitWarns) {
  // The LDPE cases enter at 330 degC, 5 below the limit of 335, and cross it through heating along
  // the screw. In US units the same pair is 626 and 635 degF. The last case starts at 200 and must
  // stay silent.
  const struct {
    std::vector<std::string> Args;
    const char* Says;  // nullptr: no degradation warning
  } cases[] = {
      {{"--material", "LDPE", "--melt-temperature", "330", "--output-rate", "50"},
       "above the material's degradation limit of 335 degC, "},
      {{"--material", "LDPE", "--melt-temperature", "626", "--units", "us", "--output-rate", "50"},
       "above the material's degradation limit of 635 degF, "},
      {{"--melt-temperature", "440"}, "above 450 degC, where no common polymer melt survives"},
      {{"--material", "LDPE", "--melt-temperature", "200", "--output-rate", "80"}, nullptr},
  };
  for (const auto& c : cases) {
    std::string named;
    for (const std::string& a : c.Args) named += a + " ";
    SCOPED_TRACE(named);
    std::vector<std::string> args = {"profile", "--json", "--points", "5"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const TCliRun r = RunArgs(args);
    ASSERT_EQ(r.Status, kExitComplete) << r.Err;
    const nlohmann::json doc = nlohmann::json::parse(r.Out);
    nlohmann::json found;
    // The warnings field may be missing, and a const JSON object must not be indexed by a key it
    // lacks. In that case found stays null, which is what the silent case expects.
    if (doc.contains("warnings"))
      for (const nlohmann::json& w : doc["warnings"])
        if (w["kind"] == "degradation") found = w;
    if (c.Says == nullptr) {
      EXPECT_TRUE(found.is_null()) << r.Out;
      continue;
    }
    ASSERT_FALSE(found.is_null()) << r.Err;
    EXPECT_NE(found["message"].get<std::string>().find(c.Says), std::string::npos) << found;
    EXPECT_NE(r.Err.find(c.Says), std::string::npos) << r.Err;
  }
}

TEST_F(ProfileCliTest, SweepAndSeekTakeTheZonesAndTheProfilesFigures) {
  // The swept values 8 and 12 take the place of the third zone's 10 turns. A changed discharge
  // temperature then shows that the sweep reaches the zone and marches the profile again for each
  // row.
  std::vector<std::string> sweep = {"sweep", "--vary", "zone3.turns=8,12", "--format", "jsonl"};
  sweep.insert(sweep.end(), kThreeZones.begin(), kThreeZones.end());
  const TCliRun s = RunArgs(sweep);
  ASSERT_EQ(s.Status, kExitComplete) << s.Err;
  std::istringstream lines(s.Out);
  std::vector<double> temperatures;
  for (std::string line; std::getline(lines, line);)
    temperatures.push_back(nlohmann::json::parse(line)["fields"]["DischargeTemperature"].get<double>());
  ASSERT_EQ(temperatures.size(), 2u);
  EXPECT_NE(temperatures[0], temperatures[1]);

  // The third zone's barrel becomes the unknown in place of its given 200. The search between 150
  // and 250 must bring the discharge to 205, checked to within 1e-6 of a degree.
  std::vector<std::string> seek = {
      "seek", "--json", "--solve", "zone3.barrel", "--target", "discharge-temperature=205", "--within", "150:250"};
  seek.insert(seek.end(), kThreeZones.begin(), kThreeZones.end());
  const TCliRun k = RunArgs(seek);
  ASSERT_EQ(k.Status, kExitComplete) << k.Err;
  const nlohmann::json j = nlohmann::json::parse(k.Out);
  EXPECT_EQ(j["outcome"], "complete");
  EXPECT_NEAR(j["achieved"].get<double>(), 205, 1e-6);

  // Without --zone the screw is a single zone, so zone 2 does not exist. The name must be rejected
  // with the number of zones rather than be ignored.
  const TCliRun bad = RunArgs({"seek", "--solve", "zone2.turns", "--target", "profile-output=60"});
  EXPECT_EQ(bad.Status, kExitInputRejected);
  EXPECT_EQ(bad.Err, "There is no zone 2 for zone2.turns: the screw has 1 zone, counted from 1 at the hopper.\n");
}

TEST_F(ProfileCliTest, ASweepRowWhoseProfileFailsTakesItsOutcome) {
  // Turns of -1 are no zone; a deep channel of 5 turns does not build the
  // entered 100 kgf/cm2 at any output.
  const std::vector<std::string> base = {"sweep", "--zone", "turns=6,depth=0.8", "--vary", "zone1.turns=-1,5"};
  std::vector<std::string> jsonl = base;
  jsonl.insert(jsonl.end(), {"--format", "jsonl"});
  const TCliRun j = RunArgs(jsonl);
  // The sweep as a whole succeeds although both of its rows fail. Failure is recorded in each
  // row's outcome and message, so a script cannot judge the rows by the exit status.
  ASSERT_EQ(j.Status, kExitComplete) << "the sweep writes every row: " << j.Err;
  std::istringstream lines(j.Out);
  std::vector<nlohmann::json> rows;
  for (std::string line; std::getline(lines, line);) rows.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["outcome"], "input-rejected");
  EXPECT_EQ(rows[0]["message"], "Zone 1: A zone's turns must be above 0 (turns = -1).");
  EXPECT_EQ(rows[1]["outcome"], "no-solution");
  EXPECT_EQ(rows[1]["message"], "The screw does not build this pressure at any output above 0.");
  for (const nlohmann::json& row : rows) {
    EXPECT_EQ(row["profile_message"], row["message"]);
    // A failed profile leaves out its own figures instead of writing placeholders, while the
    // fields that do not depend on the profile remain.
    EXPECT_FALSE(row["fields"].contains("ProfileOutput"));
    EXPECT_TRUE(row["fields"].contains("Output")) << "the report's fields stay";
  }

  const TCliRun c = RunArgs(base);
  ASSERT_EQ(c.Status, kExitComplete) << c.Err;
  std::istringstream csv(c.Out);
  std::string header;
  std::string first;
  std::string second;
  std::getline(csv, header);
  std::getline(csv, first);
  std::getline(csv, second);
  // rfind with position 0 matches at the very start, so this is a prefix test. It fixes the order
  // of the first columns: the swept value, the outcome, then the message.
  EXPECT_EQ(first.rfind("-1,input-rejected,Zone 1: A zone's turns must be above 0 (turns = -1).,", 0), 0u) << first;
  EXPECT_EQ(second.rfind("5,no-solution,The screw does not build this pressure at any output above 0.,", 0), 0u)
      << second;
}

// The table's columns keep their digits in every system: the report's melt
// of 2000 P is 200 Pa s and 0.0290075 lbf s/in2, never "0.0".
TEST_F(ProfileCliTest, TheTablesViscosityIsLegibleInEverySystem) {
  const struct {
    const char* Units;
    const char* Viscosity;
  } cases[] = {{"legacy", " 2000.0\n"}, {"si", " 200.00\n"}, {"us", " 0.029008\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Units);
    const TCliRun r = RunArgs({"profile", "--units", c.Units, "--points", "2"});
    ASSERT_EQ(r.Status, kExitComplete) << r.Err;
    // Searching from the end of the table's header keeps a figure printed above the table from
    // satisfying the check.
    const std::size_t header = r.Out.find("viscosity\n");
    ASSERT_NE(header, std::string::npos) << r.Out;
    const std::string rows = r.Out.substr(header);
    // Each expected text begins with a space and ends with a newline, so it must be the whole last
    // cell: 1200.00 would not pass for 200.00.
    EXPECT_NE(rows.find(c.Viscosity), std::string::npos) << rows;
  }
}

// The CSV rows are in the --units system and their columns say the unit, as
// a sweep's CSV; JSON stays in the report's units. SI: mm, bar, Pa s.
TEST_F(ProfileCliTest, TheCsvIsInTheUsersUnits) {
  const TCliRun j = RunArgs({"profile", "--json", "--points", "3", "--melt-temperature", "200"});
  ASSERT_EQ(j.Status, kExitComplete) << j.Err;
  const nlohmann::json profile = nlohmann::json::parse(j.Out)["profile"];
  const TCliRun c =
      RunArgs({"profile", "--units", "si", "--points", "3", "--format", "csv", "--melt-temperature", "200"});
  ASSERT_EQ(c.Status, kExitComplete) << c.Err;
  std::istringstream lines(c.Out);
  std::string line;
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_EQ(line, "position_mm,turn,zone,depth_mm,pressure_bar,temperature_degC,shear_rate_per_s,viscosity_Pa_s\r");
  std::size_t rows = 0;
  while (std::getline(lines, line)) {
    ASSERT_LT(rows, profile.size());
    std::istringstream cells(line.substr(0, line.size() - 1));
    std::vector<std::string> cell;
    for (std::string text; std::getline(cells, text, ',');) cell.push_back(text);
    ASSERT_EQ(cell.size(), 8u);
    const nlohmann::json& row = profile[rows];
    const auto expectNear = [](const std::string& text, double expected) {
      // The tolerance is relative above 1 and absolute below it. The first row's position is 0,
      // where a purely relative tolerance would allow no rounding at all.
      EXPECT_NEAR(std::stod(text), expected, 1e-12 * std::max(1.0, std::abs(expected))) << text;
    };
    // The factors turn the report's units into SI: cm to mm is 10, kgf/cm2 to bar is 0.980665 and
    // P to Pa s is 0.1, so 2000 P reads 200. Temperature is degC in both and needs none.
    expectNear(cell[0], row["position"].get<double>() * 10);
    expectNear(cell[3], row["depth"].get<double>() * 10);
    expectNear(cell[4], row["pressure"].get<double>() * 0.980665);
    expectNear(cell[5], row["temperature"].get<double>());
    expectNear(cell[7], row["viscosity"].get<double>() * 0.1);
    ++rows;
  }
  EXPECT_EQ(rows, profile.size());

  // Without a temperature the column is a rise, a difference: 1.8 degF a
  // kelvin, no offset.
  const TCliRun rise = RunArgs({"profile", "--json", "--points", "3"});
  ASSERT_EQ(rise.Status, kExitComplete) << rise.Err;
  const double discharge = nlohmann::json::parse(rise.Out)["profile"].back()["temperature_rise"].get<double>();
  const TCliRun us = RunArgs({"profile", "--units", "us", "--points", "3", "--format", "csv"});
  ASSERT_EQ(us.Status, kExitComplete) << us.Err;
  EXPECT_EQ(us.Out.rfind("position_in,turn,zone,depth_in,pressure_psi,temperature_rise_degF,", 0), 0u) << us.Out;
  // The text ends with a newline, so the search starts one character before it and finds the end
  // of the row before. What follows is the last row, which corresponds to back() in the JSON.
  const std::string last = us.Out.substr(us.Out.rfind('\n', us.Out.size() - 2) + 1);
  std::istringstream cells(last);
  std::vector<std::string> cell;
  for (std::string text; std::getline(cells, text, ',');) cell.push_back(text);
  ASSERT_GE(cell.size(), 6u);
  // A rise of 27.22 K must read about 49.0 degF. Converting it as a temperature would add 32 and
  // give about 81.0, which this check rejects.
  EXPECT_NEAR(std::stod(cell[5]), discharge * 1.8, 1e-9 * discharge);
}

}  // namespace
}  // namespace morvane::cli
