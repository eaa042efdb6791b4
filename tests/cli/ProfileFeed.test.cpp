// profile's feed from the command line: --feed melt leaves a melt-fed
// profile as it is and makes melting data unused, --feed pellets needs the
// melting data, the friction data model the feed section (its block in
// --json, its rows' phase and pressure, its powers in the totals), and a
// rate above the feed's capacity is refused with status 5 and the
// capacity.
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

// A 6 cm screw: feed, compression, metering under a barrel at 220 degC.
const std::vector<std::string> kScrew = {"profile",
                                         "--barrel-diameter",
                                         "6",
                                         "--screw-pitch",
                                         "6",
                                         "--flight-width",
                                         "0.6",
                                         "--zone",
                                         "turns=2,depth=0.8",
                                         "--zone",
                                         "turns=6,depth=0.8:0.4",
                                         "--zone",
                                         "turns=12,depth=0.4",
                                         "--barrel-temperature",
                                         "220",
                                         "--flight-clearance",
                                         "0.02",
                                         "--density",
                                         "0.78",
                                         "--points",
                                         "7"};
// Flags and values alternate in one flat list, so an edit must keep the pairs whole. The tests
// append this list to a screw; without kFriction beside it the profile still melts, but its feed
// section is reported as not modelled.
const std::vector<std::string> kPellets = {"--melting-point",       "110", "--solid-density",     "0.5",
                                           "--solid-temperature",   "25",  "--heat-of-fusion",    "130",
                                           "--solid-heat-capacity", "2.3", "--melt-conductivity", "0.25"};
// Kept apart from kPellets so that a test can have melting data with or without a modelled feed.
// The pair goes together: 0.5 on the barrel drives the plug forward, 0.25 on the screw holds it
// back.
const std::vector<std::string> kFriction = {"--friction-barrel", "0.5", "--friction-screw", "0.25"};

// The run without --feed is the reference, and both output streams must equal it character for
// character. It is asserted first, so that two equal failures cannot pass as a match.
TEST(ProfileFeed, FeedMeltLeavesAMeltFedProfileAsItIs) {
  const std::vector<std::string> base = Args(kScrew, {"--output-rate", "40"});
  const TCliRun plain = RunArgs(base);
  ASSERT_EQ(plain.Status, kExitComplete) << plain.Err;
  const TCliRun melt = RunArgs(Args(base, {"--feed", "melt"}));
  EXPECT_EQ(melt.Status, kExitComplete) << melt.Err;
  EXPECT_EQ(melt.Out, plain.Out);
  EXPECT_EQ(melt.Err, plain.Err);
  // Melting data beside --feed melt are unused, and said so.
  const TCliRun unused = RunArgs(Args(base, Args({"--feed", "melt"}, kPellets)));
  EXPECT_EQ(unused.Status, kExitComplete) << unused.Err;
  // Standard output stays identical even with the unused data, so the warning may appear in the
  // error stream alone.
  EXPECT_EQ(unused.Out, plain.Out);
  EXPECT_NE(unused.Err.find("Warning: --solid-density is not used: the screw is fed with melt (--feed melt)."),
            std::string::npos)
      << unused.Err;
}

TEST(ProfileFeed, PelletsWithoutFrictionAreMeltingAsBeforeWithANote) {
  const std::vector<std::string> base = Args(Args(kScrew, {"--output-rate", "40"}), kPellets);
  const TCliRun before = RunArgs(Args(base, {"--json"}));
  ASSERT_EQ(before.Status, kExitComplete) << before.Err;
  const TCliRun pellets = RunArgs(Args(base, {"--json", "--feed", "pellets"}));
  ASSERT_EQ(pellets.Status, kExitComplete) << pellets.Err;
  // Both documents are const, and operator[] on a const json object needs the key to exist. A
  // renamed key would therefore not show up as an ordinary failed expectation.
  const nlohmann::json a = nlohmann::json::parse(before.Out);
  const nlohmann::json b = nlohmann::json::parse(pellets.Out);
  EXPECT_EQ(a["profile"], b["profile"]);
  EXPECT_EQ(a["power"], b["power"]);
  EXPECT_EQ(b["feed"]["state"], "pellets");
  EXPECT_EQ(b["feed"]["modelled"], false);
  // Exactly one warning more than the run without --feed, and the next check wants it last. With
  // no warnings before, for example, the list must hold just the feed-not-modelled one.
  EXPECT_EQ(a["warnings"].size() + 1, b["warnings"].size());
  EXPECT_EQ(b["warnings"].back()["kind"], "feed-not-modelled");
  EXPECT_NE(pellets.Err.find("Note: the feed section is not modelled"), std::string::npos) << pellets.Err;
}

TEST(ProfileFeed, TheFeedSectionsBlockRowsAndPowers) {
  const std::vector<std::string> base = Args(Args(kScrew, {"--output-rate", "50", "--json"}), kPellets);
  // The friction pair alone switches the feed model on: --feed is not given, yet the state below
  // must read pellets. The rate of 50 has to stay under the capacity, since 80 on this same screw
  // is refused.
  const TCliRun r = RunArgs(Args(base, kFriction));
  ASSERT_EQ(r.Status, kExitComplete) << r.Err;
  const nlohmann::json doc = nlohmann::json::parse(r.Out);
  const nlohmann::json& feed = doc["feed"];
  EXPECT_EQ(feed["state"], "pellets");
  EXPECT_EQ(feed["modelled"], true);
  // The first zone ends here: 2 turns times a pitch of 6 cm gives 12 cm. A change to that zone or
  // to the pitch in kScrew moves this number.
  EXPECT_EQ(feed["delay_start"], 12.0);
  EXPECT_GT(feed["end"].get<double>(), 12.0);
  // Compared exactly, not within a tolerance: melting has to begin at the very position where the
  // feed ends, with no gap or overlap between the two sections.
  EXPECT_EQ(doc["melting"]["start"], feed["end"]);
  // No flag in this command sets the start pressure, so 0.03 is the value the program takes by
  // itself.
  EXPECT_EQ(feed["start_pressure"], 0.03);
  EXPECT_GT(feed["capacity"].get<double>(), 50);
  const nlohmann::json& power = feed["power"];
  // The shaft power must be the sum of the two friction powers and the pressure work. The
  // tolerance is relative, so it scales with the result: a shaft power of 10 allows a difference
  // of 1e-8.
  EXPECT_NEAR(power["shaft"].get<double>(),
              power["barrel_friction"].get<double>() + power["screw_friction"].get<double>() +
                  power["pressure_work"].get<double>(),
              1e-9 * power["shaft"].get<double>());
  // The feed's friction takes most of the shaft power: a note says what that means.
  bool noted = false;
  // Searches the whole list, because other warnings may stand before or after this one.
  for (const nlohmann::json& w : doc["warnings"]) noted = noted || w["kind"] == "feed-friction";
  EXPECT_TRUE(noted);
  // Rows: solids with their pressure rising to the feed's end, then the bed under it.
  double last = 0;
  // The running value starts at 0 and moves only on solids rows, so the first of them needs a
  // pressure above 0 and each later one more than the one before. This relies on the rows being
  // listed down the screw.
  for (const nlohmann::json& row : doc["profile"]) {
    SCOPED_TRACE(row.dump());
    if (row["phase"] == "solids") {
      ASSERT_FALSE(row["solids_pressure"].is_null());
      EXPECT_EQ(row["pressure"], row["solids_pressure"]);
      EXPECT_GT(row["pressure"].get<double>(), last);
      last = row["pressure"].get<double>();
    } else {
      // Past the plug the key is still expected, with a null value rather than a number such as 0.
      EXPECT_TRUE(row["solids_pressure"].is_null());
    }
  }
  // Also guards the loop above: with no solids row the value would still be 0, and a lone row at
  // the start pressure of 0.03 would fail too.
  EXPECT_GT(last, 1) << "the plug's pressure rises over the feed zone";
}

TEST(ProfileFeed, ARateAboveTheCapacityIsRefusedWithTheCapacity) {
  for (const bool json : {false, true}) {
    SCOPED_TRACE(json ? "--json" : "the table");
    std::vector<std::string> args = Args(Args(kScrew, {"--output-rate", "80"}), Args(kPellets, kFriction));
    if (json) args.push_back("--json");
    const TCliRun r = RunArgs(args);
    EXPECT_EQ(r.Status, kExitNoSolution) << r.Err;
    // The text stops after the first digit, so any capacity that begins with 7 matches, such as
    // 74.2. Small numerical changes pass, while a capacity in the sixties fails.
    EXPECT_NE(r.Err.find("The feed conveys at most this rate (feed capacity = 7"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find(" kg/hr)."), std::string::npos) << r.Err;
    if (json) {
      // A refused run still has to print a parseable document on standard output when --json is
      // given.
      EXPECT_EQ(nlohmann::json::parse(r.Out)["outcome"], "no-solution");
    }
  }
}

TEST(ProfileFeed, PelletsAtAFeedRateRunStarvedThroughTheDies) {
  // The feed rate is left out of the shared arguments so that each run below can add its own: 20,
  // which the screw can deliver, and 70, which it cannot.
  const std::vector<std::string> base =
      Args(Args(kScrew, Args({"--feed", "pellets", "--die", "capillary:radius=0.2,length=2"}, kPellets)), kFriction);
  const TCliRun r = RunArgs(Args(base, {"--feed-rate", "20", "--json"}));
  ASSERT_EQ(r.Status, kExitComplete) << r.Err;
  const nlohmann::json doc = nlohmann::json::parse(r.Out);
  const nlohmann::json& fill = doc["fill"];
  const double xf = fill["filled_from"];
  EXPECT_GT(xf, 0);
  EXPECT_LT(fill["fill_factor"].get<double>(), 1);
  // The screw is starved by the rate asked for, not by what the feed section can convey, so the
  // flag stays false. The wide die test further down covers the true case.
  EXPECT_EQ(fill["feed_limited"], false);
  bool loose = false;
  for (const nlohmann::json& row : doc["profile"]) {
    SCOPED_TRACE(row.dump());
    // Only rows upstream of the filled length are checked. There the channel is partly empty, so
    // pressure is 0 and the fill factor is below 1.
    if (row["position"].get<double>() >= xf) continue;
    EXPECT_EQ(row["pressure"], 0);
    EXPECT_LT(row["fill_factor"].get<double>(), 1);
    if (row["phase"] == "solids") {
      loose = true;
      EXPECT_TRUE(row["solids_pressure"].is_null()) << "loose pellets bear no stress";
    }
  }
  // Without this the null check on loose pellets could pass by never running, if no solids row lay
  // upstream of the filled length.
  EXPECT_TRUE(loose);
  // A rate above the flood-fed one cannot be delivered: status 5 with the most.
  const TCliRun above = RunArgs(Args(base, {"--feed-rate", "70"}));
  EXPECT_EQ(above.Status, kExitNoSolution) << above.Err;
  EXPECT_NE(above.Err.find("cannot deliver"), std::string::npos) << above.Err;
  EXPECT_NE(above.Err.find("largest output = "), std::string::npos) << above.Err;
}

TEST(ProfileFeed, AnOutputFarBelowTheCapacityAsksForTheDiesOrADischargePressure) {
  // Six turns of feed: the plug at 25 kg/hr reaches the pressure stop.
  const std::vector<std::string> screw = {"profile",
                                          "--barrel-diameter",
                                          "6",
                                          "--screw-pitch",
                                          "6",
                                          "--flight-width",
                                          "0.6",
                                          "--zone",
                                          "turns=6,depth=0.8",
                                          "--zone",
                                          "turns=8,depth=0.8:0.4",
                                          "--zone",
                                          "turns=10,depth=0.4",
                                          "--barrel-temperature",
                                          "220",
                                          "--flight-clearance",
                                          "0.02",
                                          "--density",
                                          "0.78",
                                          "--output-rate",
                                          "25"};
  // Neither a die nor a discharge pressure is given, so nothing but the rate fixes the pressure.
  // The feed zone is 6 turns times 6 cm, or 36 cm, against 12 cm in kScrew, which gives the plug
  // more length to build pressure.
  const TCliRun r = RunArgs(Args(Args(screw, kPellets), kFriction));
  EXPECT_EQ(r.Status, kExitNoSolution) << r.Err;
  EXPECT_NE(r.Err.find("This output needs more pressure than any die: the screw runs starve fed; give the dies or a "
                       "discharge pressure"),
            std::string::npos)
      << r.Err;
}

TEST(ProfileFeed, DiesThatWouldTakeMoreThanTheFeedConveysRunItStarvedWithANote) {
  // A screw as deep as its feed throughout, before a wide open die.
  const std::vector<std::string> deep = {"profile",
                                         "--barrel-diameter",
                                         "6",
                                         "--screw-pitch",
                                         "6",
                                         "--flight-width",
                                         "0.6",
                                         "--zone",
                                         "turns=6,depth=0.8",
                                         "--zone",
                                         "turns=40,depth=0.8",
                                         "--barrel-temperature",
                                         "220",
                                         "--flight-clearance",
                                         "0.02",
                                         "--density",
                                         "0.78",
                                         "--points",
                                         "7",
                                         "--die",
                                         "capillary:radius=2,length=0.5"};
  // No output or feed rate is given, so the die and the feed settle the rate. The die hardly
  // resists: for a Newtonian melt, resistance goes as length over radius to the fourth power,
  // 0.5/16 here against 2/0.0016 for the die of radius 0.2, some 40000 times less.
  const TCliRun r = RunArgs(Args(Args(deep, Args({"--json"}, kPellets)), kFriction));
  ASSERT_EQ(r.Status, kExitComplete) << r.Err;
  const nlohmann::json doc = nlohmann::json::parse(r.Out);
  EXPECT_EQ(doc["fill"]["feed_limited"], true);
  EXPECT_GT(doc["fill"]["filled_from"].get<double>(), 0);
  bool noted = false;
  for (const nlohmann::json& w : doc["warnings"]) noted = noted || w["kind"] == "feed-limited";
  EXPECT_TRUE(noted);
  EXPECT_NE(r.Err.find("Note: the dies would take more than the feed section conveys"), std::string::npos) << r.Err;
}

}  // namespace
// A sweep or a seek of the feed section's variables on a screw fed with
// melt would vary nothing: refused (status 2), naming the variable; with
// pellets each row's plug takes the value.
TEST(ProfileFeed, TheFeedsVariablesAreRefusedWhereTheScrewIsFedWithMelt) {
  // Cuts "profile" from the front, since sweep and seek take its place, and the last two entries
  // from the back. That works only while --points and its value stay at the end of kScrew; an
  // option added after them would be cut instead.
  const std::vector<std::string> screw(kScrew.begin() + 1, kScrew.end() - 2);  // no --points
  // The screw carries neither kPellets nor --feed here, so it counts as fed with melt. One range
  // serves the three names because the refusal comes whatever the values are.
  for (const char* variable : {"friction-barrel", "friction-screw", "throat-stress"}) {
    SCOPED_TRACE(variable);
    const TCliRun sweep = RunArgs(Args({"sweep", "--vary", std::string(variable) + "=0.2:0.4:2"}, screw));
    EXPECT_EQ(sweep.Status, kExitUsage) << sweep.Err;
    EXPECT_NE(sweep.Err.find(std::string(variable) + " is not used: the screw is fed with melt"), std::string::npos)
        << sweep.Err;
    // A usage error must leave standard output empty, so that a caller reading rows from it gets
    // none.
    EXPECT_TRUE(sweep.Out.empty()) << sweep.Out;
    const TCliRun seek =
        RunArgs(Args({"seek", "--solve", variable, "--within", "0.2:0.4", "--target", "output=10"}, screw));
    EXPECT_EQ(seek.Status, kExitUsage) << seek.Err;
    EXPECT_NE(seek.Err.find(std::string(variable) + " is not used: the screw is fed with melt"), std::string::npos)
        << seek.Err;
  }
  // With pellets the varied coefficient is each row's: the capacity rises with the barrel's friction.
  const TCliRun pellets = RunArgs(Args(Args({"sweep", "--format", "jsonl", "--vary", "friction-barrel=0.4,0.5",
                                             "--friction-screw", "0.25", "--die", "capillary:radius=0.1,length=2"},
                                            screw),
                                       kPellets));
  // Only the screw's coefficient is fixed on the command line; the barrel's comes from the sweep,
  // 0.4 for one row and 0.5 for the other.
  ASSERT_EQ(pellets.Status, kExitComplete) << pellets.Err;
  std::vector<double> capacities;
  // Walks the output one line at a time. For "a\nb\n" the pairs of at and end are 0 and 1, then 2
  // and 3; the search from 4 finds nothing and ends the loop. A last line without its newline
  // would be skipped.
  for (std::size_t at = 0, end = 0; (end = pellets.Out.find('\n', at)) != std::string::npos; at = end + 1) {
    const nlohmann::json line = nlohmann::json::parse(pellets.Out.substr(at, end - at));
    ASSERT_EQ(line["outcome"], "complete") << line.dump();
    capacities.push_back(line["fields"]["FeedCapacity"].get<double>());
  }
  // Asserted rather than expected, because the next line indexes both entries.
  ASSERT_EQ(capacities.size(), 2U) << pellets.Out;
  // Relies on the rows coming in the order of the --vary list, 0.4 before 0.5.
  EXPECT_LT(capacities[0], capacities[1]);
}

}  // namespace morvane::cli
