// profile with melting from the command line: the melting data in the
// user's units give the same bed as in the report's, the JSON's melting
// block and rows, the solids that reach the discharge as a warning with
// the speed that melts them and status 0, a material's melting point used
// only with melting data given, and refusals in the units they were given.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/CliApp.h"
#include "tests/cli/CliRun.h"

namespace morvane::cli {
namespace {

using test::RunArgs;
using test::TCliRun;

using test::Args;

// Feed, compression, metering under a barrel at 200 degC; data of the
// order of a polyethylene (for the arithmetic, not a grade), legacy units.
const std::vector<std::string> kScrew = {"--zone",
                                         "turns=4,depth=0.8",
                                         "--zone",
                                         "turns=6,depth=0.8:0.3",
                                         "--zone",
                                         "turns=10,depth=0.3",
                                         "--barrel-temperature",
                                         "200"};
const std::vector<std::string> kLegacy = {"--melting-point",       "110", "--solid-density",     "0.55",
                                          "--solid-temperature",   "25",  "--heat-of-fusion",    "130",
                                          "--solid-heat-capacity", "2.3", "--melt-conductivity", "0.25"};
// The same data in US units: degF, lb/ft3, Btu/lb, Btu/(lb degF), Btu/(h ft degF).
// With the screw in US units too: in, degF.
const std::vector<std::string> kUs = {"--units",
                                      "us",
                                      "--zone",
                                      "turns=4,depth=0.31496062992125984",
                                      "--zone",
                                      "turns=6,depth=0.31496062992125984:0.11811023622047244",
                                      "--zone",
                                      "turns=10,depth=0.11811023622047244",
                                      "--barrel-temperature",
                                      "392",
                                      "--melting-point",
                                      "230",
                                      "--solid-density",
                                      "34.33537831687954",
                                      "--solid-temperature",
                                      "77",
                                      "--heat-of-fusion",
                                      "55.88993981083405",
                                      "--solid-heat-capacity",
                                      "0.5493455622432406",
                                      "--melt-conductivity",
                                      "0.14444732913574954"};

TEST(ProfileMeltingCli, TheJsonCarriesTheBedAndTheUsersUnitsGiveTheSameBed) {
  const TCliRun legacy = RunArgs(Args(Args({"profile", "--json", "--points", "21"}, kScrew), kLegacy));
  ASSERT_EQ(legacy.Status, kExitComplete) << legacy.Err;
  const nlohmann::json p = nlohmann::json::parse(legacy.Out);
  const nlohmann::json& m = p["melting"];
  EXPECT_EQ(m["start"], 36.0);
  ASSERT_TRUE(m["complete_at"].is_number());
  const double complete = m["complete_at"].get<double>();
  EXPECT_NEAR(m["length"].get<double>(), (complete - 36) / 9, 1e-12);
  EXPECT_EQ(m["solid_fraction_at_discharge"], 0.0);
  EXPECT_GT(m["film_thickness_max"].get<double>(), 0);
  EXPECT_EQ(p["inlet"]["temperature"], 25.0) << "fed at the solids' temperature";
  const nlohmann::json& first = p["profile"].front();
  EXPECT_EQ(first["solid_fraction"], 1.0);
  EXPECT_TRUE(first["viscosity"].is_null()) << "solids alone have no melt viscosity";
  EXPECT_EQ(p["profile"].back()["solid_fraction"], 0.0);

  const TCliRun us = RunArgs(Args({"profile", "--json", "--points", "21"}, kUs));
  ASSERT_EQ(us.Status, kExitComplete) << us.Err;
  const double usComplete = nlohmann::json::parse(us.Out)["melting"]["complete_at"].get<double>();
  EXPECT_NEAR(usComplete, complete, 1e-6 * complete);

  // The text shows where melting ends, and the rows their bed.
  const TCliRun text = RunArgs(Args(Args({"profile", "--points", "3"}, kScrew), kLegacy));
  ASSERT_EQ(text.Status, kExitComplete) << text.Err;
  EXPECT_NE(text.Out.find("  Melting starts          at 36.00 cm (turn 4.00)\n"), std::string::npos) << text.Out;
  EXPECT_NE(text.Out.find("  Melting complete        at "), std::string::npos) << text.Out;
  EXPECT_NE(text.Out.find("solids  melting rate"), std::string::npos) << text.Out;
  // The rows as CSV end in the bed's columns.
  const TCliRun csv = RunArgs(Args(Args({"profile", "--format", "csv", "--points", "3"}, kScrew), kLegacy));
  ASSERT_EQ(csv.Status, kExitComplete) << csv.Err;
  EXPECT_EQ(csv.Out.rfind("position,turn,zone,depth,pressure,temperature,shear_rate,viscosity,solid_fraction,"
                          "melting_rate\r\n0,0,1,0.8,0,25,29.452431127404306,,1,0\r\n",
                          0),
            0u)
      << csv.Out;
}

TEST(ProfileMeltingCli, SolidsAtTheDischargeWarnWithTheSpeedThatMeltsThemAndExitZero) {
  // The screw under a barrel 5 K above the melting point at 90 kg/hr.
  std::vector<std::string> screw = kScrew;
  screw.back() = "115";
  const TCliRun r = RunArgs(Args(Args({"profile", "--json", "--points", "5", "--output-rate", "90"}, screw), kLegacy));
  ASSERT_EQ(r.Status, kExitComplete) << r.Err;
  const nlohmann::json p = nlohmann::json::parse(r.Out);
  EXPECT_TRUE(p["melting"]["complete_at"].is_null());
  EXPECT_GT(p["melting"]["solid_fraction_at_discharge"].get<double>(), 0);
  nlohmann::json solids;
  for (const nlohmann::json& w : p["warnings"])
    if (w["kind"] == "unmelted-solids") solids = w;
  ASSERT_FALSE(solids.is_null()) << r.Out;
  EXPECT_EQ(solids["value"], p["melting"]["solid_fraction_at_discharge"]);
  ASSERT_TRUE(solids["fix_screw_speed"].is_number());
  EXPECT_GT(solids["fix_screw_speed"].get<double>(), 50);
  const std::string message = solids["message"];
  EXPECT_EQ(message.rfind("Warning: solids reach the discharge unmelted (X/W = ", 0), 0u) << message;
  EXPECT_NE(r.Err.find(message), std::string::npos) << "on standard error too";
  EXPECT_NE(message.find("the run completes"), std::string::npos) << message;

  // At that speed they melt.
  const TCliRun fixed =
      RunArgs(Args(Args({"profile", "--json", "--points", "2", "--output-rate", "90", "--inlet-pressure", "10",
                         "--screw-speed", std::to_string(solids["fix_screw_speed"].get<double>())},
                        screw),
                   kLegacy));
  ASSERT_EQ(fixed.Status, kExitComplete) << fixed.Err;
  EXPECT_TRUE(nlohmann::json::parse(fixed.Out)["melting"]["complete_at"].is_number());
}

TEST(ProfileMeltingCli, AFilmThickerThanTheChannelIsDeepWarnsWhereItIs) {
  std::vector<std::string> data = kLegacy;
  data.back() = "1000";  // the melt's conductivity, W/(m K)
  const TCliRun r = RunArgs(Args(Args({"profile", "--json", "--points", "5", "--output-rate", "60"}, kScrew), data));
  ASSERT_EQ(r.Status, kExitComplete) << r.Err;
  const nlohmann::json p = nlohmann::json::parse(r.Out);
  nlohmann::json thick;
  for (const nlohmann::json& w : p["warnings"])
    if (w["kind"] == "thick-film") thick = w;
  ASSERT_FALSE(thick.is_null()) << r.Out;
  EXPECT_EQ(thick["value"], p["melting"]["film_thickness_max"]);
  EXPECT_GT(thick["value"].get<double>(), thick["bound"].get<double>());
  EXPECT_EQ(thick["bound"], 0.8);
  EXPECT_EQ(thick["position"], 36.0) << "where melting starts";
  EXPECT_EQ(thick["zone"], 2);
  const std::string message = thick["message"];
  EXPECT_EQ(message.rfind("Warning: the melt film grows thicker than the channel is deep (", 0), 0u) << message;
  EXPECT_NE(message.find("from 36 cm to "), std::string::npos) << message;
  EXPECT_NE(r.Err.find(message), std::string::npos) << "on standard error too";
}

TEST(ProfileMeltingCli, RefusalsNameTheDatumInTheUsersUnits) {
  const struct {
    std::vector<std::string> Args;
    const char* Message;
  } cases[] = {
      {{"--melting-point", "110"}, "Melting needs the solid feed's bulk density: give --solid-density.\n"},
      {{"--melting-point", "110", "--solid-density", "-550", "--units", "si", "--solid-temperature", "25",
        "--heat-of-fusion", "130", "--solid-heat-capacity", "2.3", "--melt-conductivity", "0.25"},
       "The solid's bulk density must be above 0 (solid density = -550 kg/m3).\n"},
      {{"--melting-point", "110", "--solid-density", "0.55", "--solid-temperature", "25", "--heat-of-fusion", "130",
        "--solid-heat-capacity", "2.3", "--melt-conductivity", "0.25", "--melting-start", "12"},
       "Melting must start at a turn from 0 to before the discharge (melting start = 12).\n"},
  };
  for (const auto& c : cases) {
    const TCliRun r = RunArgs(Args({"profile", "--barrel-temperature", "200"}, c.Args));
    SCOPED_TRACE(c.Message);
    EXPECT_EQ(r.Status, kExitInputRejected);
    EXPECT_EQ(r.Err, c.Message);
  }
  // Without a barrel temperature where the solids melt.
  const TCliRun unheated = RunArgs(Args({"profile"}, kLegacy));
  EXPECT_EQ(unheated.Status, kExitInputRejected);
  EXPECT_EQ(unheated.Err, "Zone 1: Melting needs the barrel temperature over the zones where the solids melt.\n");
}

TEST(ProfileMeltingCli, AMaterialsMeltingPointAloneLeavesTheProfileFedWithMelt) {
  // LDPE in the library has a melting point but no heat of fusion: the
  // profile is the melt-fed one.
  const TCliRun before = RunArgs({"profile", "--json", "--material", "LDPE", "--melt-temperature", "200"});
  ASSERT_EQ(before.Status, kExitComplete) << before.Err;
  EXPECT_FALSE(nlohmann::json::parse(before.Out).contains("melting"));
  // With melting data given, its melting point is taken.
  const TCliRun melting =
      RunArgs({"profile", "--json", "--material", "LDPE", "--barrel-temperature", "200", "--solid-density", "0.55",
               "--solid-temperature", "25", "--heat-of-fusion", "130", "--melt-conductivity", "0.25"});
  ASSERT_EQ(melting.Status, kExitComplete) << melting.Err;
  const nlohmann::json p = nlohmann::json::parse(melting.Out);
  ASSERT_TRUE(p.contains("melting"));
  // The profile is the one with the library's melting point of 115 degC given.
  const TCliRun given = RunArgs({"profile", "--json", "--material", "LDPE", "--barrel-temperature", "200",
                                 "--solid-density", "0.55", "--solid-temperature", "25", "--heat-of-fusion", "130",
                                 "--melt-conductivity", "0.25", "--melting-point", "115"});
  ASSERT_EQ(given.Status, kExitComplete) << given.Err;
  EXPECT_EQ(p["profile"], nlohmann::json::parse(given.Out)["profile"]) << "the library's melting point of 115 degC";
  bool sawBed = false;
  for (const nlohmann::json& row : p["profile"]) sawBed = sawBed || row["solid_fraction"].get<double>() > 0;
  EXPECT_TRUE(sawBed);
}

}  // namespace
}  // namespace morvane::cli
