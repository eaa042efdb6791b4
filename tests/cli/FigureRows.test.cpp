// The figure rows drive every front end of the command line: each row's
// --json key, its sweep column and its table line hold the same number, in
// every unit system; a seek takes a target by its name or by its column.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "melt/AnalysisFigures.h"
#include "melt/Units.h"
#include "study/GoalSeek.h"
#include "study/OperatingPoint.h"
#include "study/ProfileFigureRows.h"
#include "tests/cli/CliRun.h"

namespace morvane::cli {
namespace {

using test::RunArgs;
using test::TCliRun;

// These numbers go to the command line as they stand whatever --units says, so each unit system
// gets a physically different screw. That is enough for the tests here, which compare outputs of
// the same arguments within one system. The last zone's own barrel=210 differs from the 190 given
// for the whole barrel.
const std::vector<std::string> kScrew = {"--zone",
                                         "turns=6,depth=0.8",
                                         "--zone",
                                         "turns=6,depth=0.8:0.3",
                                         "--zone",
                                         "turns=8,depth=0.3,barrel=210",
                                         "--barrel-temperature",
                                         "190",
                                         "--heat-transfer",
                                         "400",
                                         "--melt-temperature",
                                         "195",
                                         "--reference-temperature",
                                         "195",
                                         "--temperature-sensitivity",
                                         "0.01"};
// Like the screw above, this is read in whichever units the run chooses, so 0.3 and 3 are not the
// same capillary in each system.
const std::string kDie = "capillary:radius=0.3,length=3";

// Takes the first list by value, so shared constants such as kScrew stay as they are. The order is
// kept, first list then second, which is why calls put the subcommand in the first one.
std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// Splits at bare commas and knows nothing of quoting. Empty fields in the middle are kept, but
// getline yields nothing after a final comma: "a,b," gives two fields, and an empty line gives
// none. A caller that needs the last empty cell must add it back.
std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
  return fields;
}

// The sweep's one row as column name -> text.
std::vector<std::pair<std::string, std::string>> SweepRow(const TCliRun& run) {
  std::stringstream in(run.Out);
  std::string header;
  std::string row;
  std::getline(in, header);
  std::getline(in, row);
  // CSV lines may end in CR LF and getline takes off only the LF. A CR left behind would become
  // part of the last column's name, and a lookup by that name would fail.
  for (std::string* line : {&header, &row})
    if (!line->empty() && line->back() == '\r') line->pop_back();
  const std::vector<std::string> names = Split(header);
  const std::vector<std::string> values = Split(row);
  std::vector<std::pair<std::string, std::string>> cells;
  // Pairs names with values by position and stops at the shorter list, so a last cell that is
  // empty is left out altogether instead of appearing as an empty string.
  for (std::size_t i = 0; i < names.size() && i < values.size(); ++i) cells.emplace_back(names[i], values[i]);
  return cells;
}

// Matches the whole column name exactly, so callers pass the name as the sweep writes it in the
// chosen units. Nullopt means there is no such column, which the tests use to check absence as
// well as presence.
std::optional<std::string> Cell(const std::vector<std::pair<std::string, std::string>>& row, const std::string& name) {
  for (const auto& [n, v] : row)
    if (n == name) return v;
  return std::nullopt;
}

// The number after a table line's label: "  Discharge pressure      123.456  kgf/cm2".
std::optional<double> TableNumber(const std::string& table, std::string_view label) {
  // Rebuilds the start of the table line: two blanks, the label, then blanks up to 26 characters.
  // "Discharge pressure" has 18 letters, so 2 + 18 leaves 6 blanks of padding. A label of 24
  // characters or more gets no padding.
  std::string start = "  " + std::string(label);
  start.resize(std::max<std::size_t>(start.size(), 26), ' ');
  // The line break in front ties the match to the start of a line, so a label inside other text is
  // not taken. It also means that the table's very first line cannot match.
  const std::size_t at = table.find("\n" + start);
  if (at == std::string::npos) return std::nullopt;
  // The + 1 steps over the line break that was part of the search. stod then skips blanks and
  // stops at the unit, so only the number is read; it throws if no number follows the label.
  return std::stod(table.substr(at + 1 + start.size()));
}

constexpr std::array<melt::TUnitSystem, 3> kSystems = {melt::TUnitSystem::Legacy, melt::TUnitSystem::Si,
                                                       melt::TUnitSystem::Us};

// Each TEST_P of this fixture runs once per unit system in kSystems. The parameter serves twice:
// as the value for conversions in the test, and through Units() as the word after --units.
class FigureRowsTest : public ::testing::TestWithParam<melt::TUnitSystem> {
 protected:
  std::string Units() const { return std::string(melt::UnitSystemName(GetParam())); }
};

// The JSON document is the reference: its numbers are taken as legacy units even though --units is
// passed, and are converted with FromLegacy before being compared with the table and the sweep,
// which print in the chosen units.
TEST_P(FigureRowsTest, EveryProfileFigureAgreesInJsonTableAndSweep) {
  const melt::TUnitSystem units = GetParam();
  const TCliRun json = RunArgs(With({"profile", "--json", "--units", Units()}, kScrew));
  ASSERT_EQ(json.Status, 0) << json.Err;
  const nlohmann::json doc = nlohmann::json::parse(json.Out);
  const TCliRun table = RunArgs(With({"profile", "--units", Units()}, kScrew));
  ASSERT_EQ(table.Status, 0) << table.Err;
  // The range 50:50:1 starts and ends at the same speed, so the sweep writes a single row. The
  // profile runs name no speed, so the comparison holds only while their default is also 50.
  const TCliRun sweep =
      RunArgs(With({"sweep", "--profile-columns", "--units", Units(), "--vary", "screw-speed=50:50:1"}, kScrew));
  ASSERT_EQ(sweep.Status, 0) << sweep.Err;
  const auto row = SweepRow(sweep);
  int columns = 0;
  for (const study::TProfileFigureInfo& f : study::kProfileFigures) {
    SCOPED_TRACE(std::string(f.Name));
    // A melt-fed screw has no feed section: none of its figures anywhere.
    if (f.Present != nullptr) {
      // A non-null Present marks a figure that exists only under a condition, here a modelled feed
      // section. The document must lack the key itself, not hold a null under it.
      EXPECT_FALSE(doc.contains(nlohmann::json::json_pointer(f.JsonPointer()))) << json.Out;
      if (!f.Label.empty()) {
        EXPECT_FALSE(TableNumber(table.Out, f.Label)) << table.Out;
      }
      if (!f.Column.empty()) {
        EXPECT_FALSE(Cell(row, std::string(f.Column))) << sweep.Out;
      }
      continue;
    }
    // A figure without a group sits at the top level of the document; the others are one level
    // down, inside their group's object.
    const nlohmann::json& slot =
        f.JsonGroup.empty() ? doc[std::string(f.JsonKey)] : doc[std::string(f.JsonGroup)][std::string(f.JsonKey)];
    ASSERT_TRUE(slot.is_number()) << json.Out;
    const double legacy = slot.get<double>();
    const double shown = melt::FromLegacy(f.Quantity, units, legacy);
    if (!f.Label.empty()) {
      const std::optional<double> number = TableNumber(table.Out, f.Label);
      ASSERT_TRUE(number) << table.Out;
      const int decimals = melt::ShownDecimals(f.Quantity, units, f.Decimals);
      // Rounding to d decimals moves a number by at most half a unit of the last place. The factor
      // 0.51 leaves a little room for floating-point error: with 3 decimals the tolerance is
      // 0.00051.
      EXPECT_NEAR(*number, shown, 0.51 * std::pow(10.0, -decimals));
    }
    if (!f.Column.empty()) {
      const std::optional<std::string> cell = Cell(row, melt::ColumnName(f.Column, f.Quantity, units));
      ASSERT_TRUE(cell) << sweep.Out;
      // The sweep is held to a relative tolerance, as its cells carry far more digits than the
      // table. A figure of exactly zero must therefore match exactly.
      EXPECT_NEAR(std::stod(*cell), shown, 1e-9 * std::abs(shown));
      ++columns;
    }
  }
  // Guards against the loop passing because it compared nothing. Giving a column to another
  // unconditional figure means raising this count, and the first 5 in the feed test's sum with it.
  EXPECT_EQ(columns, 5);
}

// A 6 cm screw fed with pellets whose feed section's plug is modelled, into
// a narrow capillary, in `units`: each quantity given in that system.
std::string FormatDouble(double v) {
  std::ostringstream text;
  // With 17 significant digits a double survives the trip through text unchanged, so the profile
  // run gets the very coefficient that the seek found.
  text.precision(17);
  text << v;
  return text.str();
}

// Unlike kScrew, this is the same physical screw in each system: legacy values are converted
// before they are written. A diameter of 6 cm, for example, becomes 60 in Si, whose lengths are in
// mm. Turns and friction coefficients have no unit and are passed as they are.
std::vector<std::string> PelletScrew(melt::TUnitSystem units) {
  using melt::TQuantity;
  const auto shown = [&](TQuantity q, double legacy) {
    std::ostringstream text;
    text.precision(17);
    text << melt::FromLegacy(q, units, legacy);
    return text.str();
  };
  const auto length = [&](double cm) { return shown(TQuantity::Length, cm); };
  // Each option and its value are separate neighbouring elements. The seek test relies on this
  // when it finds "--friction-barrel" and overwrites the element after it.
  return {"--barrel-diameter",
          length(6),
          "--screw-pitch",
          length(6),
          "--flight-width",
          length(0.6),
          "--zone",
          "turns=2,depth=" + length(0.8),
          "--zone",
          "turns=6,depth=" + length(0.8) + ":" + length(0.4),
          "--zone",
          "turns=12,depth=" + length(0.4),
          "--barrel-temperature",
          shown(TQuantity::Temperature, 220),
          "--flight-clearance",
          length(0.02),
          "--density",
          shown(TQuantity::Density, 0.78),
          "--die",
          "capillary:radius=" + length(0.1) + ",length=" + length(2),
          "--melting-point",
          shown(TQuantity::Temperature, 110),
          "--solid-density",
          shown(TQuantity::Density, 0.5),
          "--solid-temperature",
          shown(TQuantity::Temperature, 25),
          "--heat-of-fusion",
          shown(TQuantity::SpecificEnthalpy, 130),
          "--solid-heat-capacity",
          shown(TQuantity::HeatCapacity, 2.3),
          "--melt-conductivity",
          shown(TQuantity::Conductivity, 0.25),
          "--friction-barrel",
          "0.5",
          "--friction-screw",
          "0.25",
          "--throat-stress",
          shown(TQuantity::Pressure, 0.05)};
}

// The feed section's figures of a pellet-fed screw: each present in --json
// under its pointer, on its table line and in its sweep column, with the
// same number; the sweep's row is the profile of the same design.
TEST_P(FigureRowsTest, FeedFiguresAgreeInJsonTableAndSweep) {
  const melt::TUnitSystem units = GetParam();
  const std::vector<std::string> screw = PelletScrew(units);
  const TCliRun json = RunArgs(With({"profile", "--json", "--units", Units()}, screw));
  ASSERT_EQ(json.Status, 0) << json.Err;
  const nlohmann::json doc = nlohmann::json::parse(json.Out);
  // Checked before the figures, because without a modelled feed section the conditional ones would
  // be missing and the loop would report each of them instead of the one cause.
  ASSERT_EQ(doc["feed"]["modelled"], true) << json.Out;
  const TCliRun table = RunArgs(With({"profile", "--units", Units()}, screw));
  ASSERT_EQ(table.Status, 0) << table.Err;
  // There is no --profile-columns here, yet ten columns are expected below: with this pellet-fed
  // screw the sweep has to write the profile's columns unasked.
  const TCliRun sweep = RunArgs(With({"sweep", "--units", Units(), "--vary", "screw-speed=50:50:1"}, screw));
  ASSERT_EQ(sweep.Status, 0) << sweep.Err;
  const auto row = SweepRow(sweep);
  int figures = 0;
  int columns = 0;
  for (const study::TProfileFigureInfo& f : study::kProfileFigures) {
    SCOPED_TRACE(std::string(f.Name));
    const nlohmann::json::json_pointer pointer(f.JsonPointer());
    // Presence is asserted before the value is read, so a missing figure ends the test with the
    // document printed.
    ASSERT_TRUE(doc.contains(pointer)) << json.Out;
    ASSERT_TRUE(doc[pointer].is_number()) << json.Out;
    const double legacy = doc[pointer].get<double>();
    if (!f.Label.empty()) {
      const std::optional<double> number = TableNumber(table.Out, f.Label);
      ASSERT_TRUE(number) << table.Out;
      // The table goes through the row's own ShownIn and DecimalsIn, not plain FromLegacy, since a
      // figure may be shown in a form other than its JSON one: the conveying angle is radians in
      // JSON and degrees in the table.
      EXPECT_NEAR(*number, f.ShownIn(units, legacy), 0.51 * std::pow(10.0, -f.DecimalsIn(units)));
    }
    if (!f.Column.empty()) {
      // A figure without a unit quantity has nothing to convert: its column name is built with no
      // quantity, and its cell must equal the JSON number directly.
      const std::optional<melt::TQuantity> q = f.UnitQuantity();
      const std::optional<std::string> cell = Cell(row, melt::ColumnName(f.Column, q, units));
      ASSERT_TRUE(cell) << sweep.Out;
      const double shown = q ? melt::FromLegacy(*q, units, legacy) : legacy;
      EXPECT_NEAR(std::stod(*cell), shown, 1e-9 * std::abs(shown));
      ++columns;
    }
    if (f.Present != nullptr) ++figures;
  }
  EXPECT_EQ(figures, 12);
  // The five columns that the melt-fed screw also has, and five more that belong to the feed
  // section's figures.
  EXPECT_EQ(columns, 5 + 5);
  // The plug's figures themselves: the angle in rad and degrees alike.
  EXPECT_NEAR(*TableNumber(table.Out, "Feed conveying angle"),
              doc["feed"]["conveying_angle"].get<double>() * 180 / 3.14159265358979323846, 0.0006);
  // Both terms and the total come from the JSON, so no unit conversion or table rounding enters,
  // and the tolerance can be a relative 1e-9 of the total.
  EXPECT_NEAR(
      doc["feed"]["power"]["friction"].get<double>(),
      doc["feed"]["power"]["barrel_friction"].get<double>() + doc["feed"]["power"]["screw_friction"].get<double>(),
      1e-9 * doc["feed"]["power"]["friction"].get<double>());
}

// A seek finds the barrel's friction coefficient at which the feed section
// conveys a given capacity, by the target's name or its sweep column; the
// profile at that coefficient conveys it.
TEST(SeekFeedCapacity, FindsTheBarrelFrictionGivingACapacity) {
  // Legacy units only, because the capacity of 72 in the target and the check at the end are in
  // kg/hr. The screw already carries a barrel friction of 0.5, which is also the quantity to solve
  // for.
  const std::vector<std::string> screw = PelletScrew(melt::TUnitSystem::Legacy);
  for (const char* target : {"feed-capacity=72", "FeedCapacity=72"}) {
    SCOPED_TRACE(target);
    const TCliRun seek = RunArgs(
        With({"seek", "--json", "--solve", "friction-barrel", "--target", target, "--within", "0.3:0.52"}, screw));
    ASSERT_EQ(seek.Status, 0) << seek.Err << seek.Out;
    const nlohmann::json answer = nlohmann::json::parse(seek.Out);
    const double friction = answer["value"].get<double>();
    // The bounds are strict so that an answer stuck on the lower end of the --within range does
    // not pass for a solution.
    EXPECT_GT(friction, 0.3);
    EXPECT_LT(friction, 0.5);  // 72 kg/hr is below the 72.97 kg/hr at 0.5
    // Checks the answer independently: the same screw is run through profile with the found
    // coefficient in place of 0.5. Only the feed capacity is read, so three points along the screw
    // are enough.
    std::vector<std::string> at = With({"profile", "--json", "--points", "3"}, screw);
    const auto option = std::find(at.begin(), at.end(), "--friction-barrel");
    // Has to be fatal, because the next line steps past this iterator and writes there, which
    // would be undefined at the end of the list.
    ASSERT_NE(option, at.end());
    *std::next(option) = FormatDouble(friction);
    const TCliRun profile = RunArgs(at);
    ASSERT_EQ(profile.Status, 0) << profile.Err;
    EXPECT_NEAR(nlohmann::json::parse(profile.Out)["feed"]["capacity"].get<double>(), 72, 1e-5);
  }
}

TEST_P(FigureRowsTest, EveryPointFigureAgreesInJsonTableAndSweep) {
  const melt::TUnitSystem units = GetParam();
  const std::vector<std::string> args = {"--die", kDie, "--units", Units()};
  const TCliRun json = RunArgs(With({"point", "--json"}, args));
  ASSERT_EQ(json.Status, 0) << json.Err;
  const nlohmann::json doc = nlohmann::json::parse(json.Out);
  const TCliRun table = RunArgs(With({"point"}, args));
  ASSERT_EQ(table.Status, 0) << table.Err;
  const TCliRun sweep = RunArgs(With({"sweep", "--vary", "screw-speed=50:50:1"}, args));
  ASSERT_EQ(sweep.Status, 0) << sweep.Err;
  const auto row = SweepRow(sweep);
  // The table's barrel line: its numbers in the rows' order.
  const std::size_t at = table.Out.find("  barrel dia., corrected  ");
  ASSERT_NE(at, std::string::npos) << table.Out;
  // 26 is the length of the text searched for above, so the stream starts at the first number of
  // the line. Each later read takes the next one, which ties the order of kPointFigures to the
  // order of the table's columns.
  std::stringstream line(table.Out.substr(at + 26));
  for (const study::TPointFigureInfo& f : study::kPointFigures) {
    SCOPED_TRACE(std::string(f.JsonKey));
    EXPECT_NE(table.Out.find(std::string(f.Label) + " ("), std::string::npos) << table.Out;
    // Each figure has two values, at the barrel and as a mean, in separate JSON groups and
    // separate sweep columns, sharing one quantity and so one conversion.
    for (const bool mean : {false, true}) {
      const double legacy = doc[mean ? "mean" : "barrel"][std::string(f.JsonKey)].get<double>();
      const double shown = melt::FromLegacy(f.Quantity, units, legacy);
      const std::optional<std::string> cell =
          Cell(row, melt::ColumnName(mean ? f.MeanColumn : f.Column, f.Quantity, units));
      ASSERT_TRUE(cell) << sweep.Out;
      EXPECT_NEAR(std::stod(*cell), shown, 1e-9 * std::abs(shown));
      // The stream holds the barrel line only. Reading a number for the mean too would put the
      // stream one figure ahead and compare the following figures with the wrong cells.
      if (mean) continue;
      double number = 0;
      line >> number;
      // The row's own decimals apply in each unit system here, whereas the profile's table adjusts
      // them through ShownDecimals.
      EXPECT_NEAR(number, shown, 0.51 * std::pow(10.0, -f.Decimals));
    }
  }
}

TEST_P(FigureRowsTest, EveryAnalysisFigureWithAColumnAgreesInJsonAndSweep) {
  const melt::TUnitSystem units = GetParam();
  const std::vector<std::string> args = {"--melt", "power-law",          "--consistency", "9000",    "--flow-index",
                                         "0.4",    "--flight-clearance", "0.02",          "--units", Units()};
  const TCliRun json = RunArgs(With({"analyze", "--json"}, args));
  ASSERT_EQ(json.Status, 0) << json.Err;
  const nlohmann::json doc = nlohmann::json::parse(json.Out);
  const TCliRun sweep = RunArgs(With({"sweep", "--melt-columns", "--vary", "screw-speed=50:50:1"}, args));
  ASSERT_EQ(sweep.Status, 0) << sweep.Err;
  const auto row = SweepRow(sweep);
  int columns = 0;
  for (const melt::TAnalysisFigureInfo& f : melt::kAnalysisFigures) {
    SCOPED_TRACE(std::string(f.Key));
    const nlohmann::json& slot = doc[std::string(f.JsonGroup)][std::string(f.JsonKey)];
    // Comes before the skip below, so a figure without a sweep column must still be a number in
    // the JSON.
    ASSERT_TRUE(slot.is_number()) << json.Out;
    if (f.Column.empty()) continue;
    const double shown = melt::FromLegacy(f.Quantity, units, slot.get<double>());
    const std::optional<std::string> cell = Cell(row, melt::ColumnName(f.Column, f.Quantity, units));
    ASSERT_TRUE(cell) << sweep.Out;
    EXPECT_NEAR(std::stod(*cell), shown, 1e-9 * std::abs(shown));
    ++columns;
  }
  // The number of analysis figures that have a column. It keeps the loop from passing with nothing
  // compared, and has to follow when a figure gains or loses its column.
  EXPECT_EQ(columns, 6);
}

// Every row column of the profile, fed with melt and with melting (solids
// first, no viscosity where they fill the channel) and for a profile of
// temperature rises: its key in the --json rows and the jsonl lines, its
// column in the CSV header, its heading and unit in the table; the numbers
// agree across them, the CSV's and the table's in the chosen units.
TEST_P(FigureRowsTest, EveryProfileRowColumnAgreesInJsonCsvAndTable) {
  const melt::TUnitSystem units = GetParam();
  // Melting data of the order of a polyethylene, in the system's units, a
  // melting point below the barrels (190 and 210 in every system's unit) and
  // an output every system's screw carries (5 kg/hr): the melt
  // pool's energy needs a bed that the barrel melts and drags.
  std::vector<std::string> melting;
  // Each value is kept in legacy units with its quantity, then converted into the run's system.
  // The melting case needs this because its temperatures must stay in a sensible relation to the
  // barrels, unlike the free numbers of kScrew.
  const struct {
    const char* Option;
    melt::TQuantity Quantity;
    double Legacy;
  } data[] = {{"--melting-point", melt::TQuantity::Temperature, 80},
              {"--solid-density", melt::TQuantity::Density, 0.55},
              {"--solid-temperature", melt::TQuantity::Temperature, 25},
              {"--heat-of-fusion", melt::TQuantity::SpecificEnthalpy, 130},
              {"--solid-heat-capacity", melt::TQuantity::HeatCapacity, 2.3},
              {"--melt-conductivity", melt::TQuantity::Conductivity, 0.25},
              {"--output-rate", melt::TQuantity::MassFlow, 5}};
  for (const auto& datum : data) {
    std::ostringstream value;
    value.precision(17);
    value << melt::FromLegacy(datum.Quantity, units, datum.Legacy);
    melting.insert(melting.end(), {datum.Option, value.str()});
  }
  // No barrel, melt or reference temperature is given, so the profile can only report rises. The
  // check of temperature_basis below confirms it before the names for rises are used.
  const std::vector<std::string> rises = {"--zone", "turns=6,depth=0.8", "--zone", "turns=6,depth=0.8:0.3",
                                          "--zone", "turns=8,depth=0.3"};
  // A capillary of about 2 mm radius and 2 cm length in each system's lengths.
  const std::string die = units == melt::TUnitSystem::Us   ? "capillary:radius=0.08,length=0.8"
                          : units == melt::TUnitSystem::Si ? "capillary:radius=2,length=20"
                                                           : "capillary:radius=0.2,length=2";
  // The three flags are what the test expects of the run. They are passed to ShownFor and KeyOf to
  // work out which columns must appear and under which names, so a wrong flag shows up as missing
  // or surplus columns.
  const struct {
    const char* Name;
    std::vector<std::string> Args;
    bool Melting;
    bool Rise;
    bool Starved;
  } cases[] = {{"fed with melt", kScrew, false, false, false},
               {"melting", With(kScrew, melting), true, false, false},
               {"temperature rises", rises, false, true, false},
               {"starve fed", With(kScrew, {"--die", die, "--feed-rate", "10"}), false, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::vector<std::string> args = With(c.Args, {"--units", Units(), "--points", "9"});
    const TCliRun json = RunArgs(With({"profile", "--json"}, args));
    ASSERT_EQ(json.Status, 0) << json.Err;
    const nlohmann::json doc = nlohmann::json::parse(json.Out);
    ASSERT_EQ(doc["temperature_basis"] == "rise", c.Rise) << json.Out;
    const nlohmann::json& rows = doc["profile"];
    const std::size_t n = rows.size();  // the points and the zones' ends
    ASSERT_GE(n, 9u);
    const TCliRun csv = RunArgs(With({"profile", "--format", "csv"}, args));
    ASSERT_EQ(csv.Status, 0) << csv.Err;
    std::vector<std::vector<std::string>> csvRows;
    {
      std::stringstream in(csv.Out);
      for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> cells = Split(line);
        // Split gives two fields for "a,b,", and this restores the third. Without it, a row whose
        // last column is null would be one cell short and the lookup by csvIndex would throw.
        if (!line.empty() && line.back() == ',') cells.emplace_back();  // an empty last cell
        csvRows.push_back(std::move(cells));
      }
    }
    // One line more than the JSON has rows, for the header. The jsonl output has no header, so its
    // count below is n exactly.
    ASSERT_EQ(csvRows.size(), n + 1) << csv.Out;
    const TCliRun jsonl = RunArgs(With({"profile", "--format", "jsonl"}, args));
    ASSERT_EQ(jsonl.Status, 0) << jsonl.Err;
    std::vector<nlohmann::json> lines;
    {
      std::stringstream in(jsonl.Out);
      for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    }
    ASSERT_EQ(lines.size(), n);
    const TCliRun table = RunArgs(With({"profile"}, args));
    ASSERT_EQ(table.Status, 0) << table.Err;
    // The table's last lines: a heading, the units and the rows.
    std::vector<std::string> tableLines;
    {
      std::stringstream in(table.Out);
      for (std::string line; std::getline(in, line);) tableLines.push_back(line);
    }
    ASSERT_GE(tableLines.size(), n + 2);
    const std::vector<std::string> tableRows(tableLines.end() - static_cast<std::ptrdiff_t>(n), tableLines.end());
    const std::string& heading = tableLines[tableLines.size() - n - 2];
    const std::string& unitLine = tableLines[tableLines.size() - n - 1];
    // Each row's cells in the table's order, split at blanks.
    std::vector<std::vector<std::string>> tableCells;
    // Splitting at blanks keeps the positions right only because a missing value is printed as
    // "-"; a blank cell would shift the ones after it to the left.
    for (const std::string& line : tableRows) {
      std::stringstream in(line);
      std::vector<std::string> cells;
      for (std::string cell; in >> cell;) cells.push_back(cell);
      tableCells.push_back(std::move(cells));
    }
    std::size_t tableIndex = 0;
    std::vector<std::size_t> tableIndexOf(study::kProfileRowColumnCount, 0);
    // The table has its own column order, kept apart from the order of the JSON and CSV. This maps
    // a column's id to its position among the columns shown: if the third one is hidden, the
    // fourth gets index 2. Hidden columns keep the initial 0, which is never read, as the loop
    // below skips them first.
    for (const study::TProfileRowColumn id : study::kProfileTableColumns) {
      if (!study::ProfileRowColumnInfo(id).ShownFor(c.Melting, c.Starved)) continue;
      tableIndexOf[static_cast<std::size_t>(id)] = tableIndex++;
    }
    // Advances only past columns that are shown, so it stays the position in the CSV, which
    // follows the order of kProfileRowColumns without gaps.
    std::size_t csvIndex = 0;
    for (const study::TProfileRowColumnInfo& col : study::kProfileRowColumns) {
      SCOPED_TRACE(std::string(col.Key));
      const std::string key(col.KeyOf(c.Rise));
      // A column that does not apply must be gone from the rows and the heading, not merely empty,
      // and csvIndex must not move for it.
      if (!col.ShownFor(c.Melting, c.Starved)) {
        EXPECT_FALSE(rows[0].contains(key));
        EXPECT_EQ(heading.find(std::string(col.Label)), std::string::npos);
        continue;
      }
      // The document's rows leave the zone to the zones' list; the lines keep it.
      const bool inDocument = col.Id != study::TProfileRowColumn::Zone;
      EXPECT_EQ(rows[0].contains(key), inDocument) << rows[0].dump();
      ASSERT_TRUE(lines[0].contains(key)) << lines[0].dump();
      ASSERT_LT(csvIndex, csvRows[0].size());
      EXPECT_EQ(csvRows[0][csvIndex], col.CsvColumn(units, c.Rise));
      EXPECT_NE(heading.find(std::string(col.LabelOf(c.Rise))), std::string::npos) << heading;
      const std::optional<melt::TQuantity> q = col.QuantityOf(c.Rise);
      // The unit depends on the case as well as the system, since QuantityOf takes the rise flag.
      // A column without a quantity may still have a fixed unit text, the same in each system, or
      // none at all.
      if (q) {
        EXPECT_NE(unitLine.find(std::string(melt::UnitLabel(*q, units))), std::string::npos) << unitLine;
      } else if (!col.Unit.empty()) {
        EXPECT_NE(unitLine.find(std::string(col.Unit)), std::string::npos) << unitLine;
      }
      const std::size_t at = tableIndexOf[static_cast<std::size_t>(col.Id)];
      int nulls = 0;
      for (std::size_t i = 0; i < n; ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        const nlohmann::json& line = lines[i][key];
        // The + 1 skips the header, which is row 0 of the CSV but has no counterpart in the jsonl
        // lines.
        const std::string& cell = csvRows[i + 1].at(csvIndex);
        ASSERT_LT(at, tableCells[i].size()) << tableRows[i];
        const std::string& tableCell = tableCells[i][at];
        if (inDocument) {
          EXPECT_EQ(rows[i][key], line);
        }
        // One missing value has three spellings: null in JSON, an empty cell in CSV and "-" in the
        // table. It is counted, because only the viscosity of the melting case may have any.
        if (line.is_null()) {
          EXPECT_EQ(cell, "");
          EXPECT_EQ(tableCell, "-");
          ++nulls;
          continue;
        }
        ASSERT_TRUE(line.is_number()) << line.dump();
        const double legacy = line.get<double>();
        if (col.Count) {
          EXPECT_TRUE(line.is_number_integer());
        }
        const double shown = q ? melt::FromLegacy(*q, units, legacy) : legacy;
        // Tighter than the 1e-9 allowed for the sweep: the CSV has to carry nearly the full
        // precision of a double.
        EXPECT_NEAR(std::stod(cell), shown, 1e-12 * std::abs(shown));
        const int decimals = q ? melt::ShownDecimals(*q, units, col.Decimals) : col.Decimals;
        EXPECT_NEAR(std::stod(tableCell), shown, 0.51 * std::pow(10.0, -decimals));
      }
      // Solids alone, before melting starts, have no viscosity.
      EXPECT_EQ(nulls > 0, c.Melting && col.Id == study::TProfileRowColumn::Viscosity);
      ++csvIndex;
    }
    // Closes the check from the other side: a CSV column that matches no shown row column would
    // leave the header longer than the count.
    EXPECT_EQ(csvIndex, csvRows[0].size());
  }
}

INSTANTIATE_TEST_SUITE_P(Systems, FigureRowsTest, ::testing::ValuesIn(kSystems),
                         [](const ::testing::TestParamInfo<melt::TUnitSystem>& param) {
                           // The system's name becomes part of the test's name. GoogleTest accepts
                           // only letters, digits and underscores there, so a name with other
                           // characters would not work.
                           return std::string(melt::UnitSystemName(param.param));
                         });

// A target by its name and by the sweep's column of the same figure: the
// same answer, word for word.
TEST(SeekTargetNames, EachTargetWithAColumnGivesTheSameAnswerByBothNames) {
  // Checks the lookup alone first, so a wrong mapping is reported by itself and not through the
  // output of the runs below.
  for (const study::TSeekTargetInfo& target : study::kSeekTargets) {
    SCOPED_TRACE(std::string(target.Name));
    EXPECT_EQ(study::SeekTargetByName(target.Name), target.Id);
    if (!target.Column.empty()) {
      EXPECT_EQ(study::SeekTargetByName(target.Column), target.Id);
    }
  }
  const std::vector<std::string> melting = {"--melting-point",       "115", "--solid-density",     "0.55",
                                            "--solid-temperature",   "25",  "--heat-of-fusion",    "130",
                                            "--solid-heat-capacity", "2.3", "--melt-conductivity", "0.25"};
  for (const study::TSeekTargetInfo& target : study::kSeekTargets) {
    if (target.Column.empty()) continue;
    SCOPED_TRACE(std::string(target.Name));
    // These two targets concern melting solids, so the melting data is added for them only; the
    // others run on the plain melt-fed screw.
    const bool melts =
        target.Id == study::TSeekTarget::MeltingLength || target.Id == study::TSeekTarget::SolidFractionAtDischarge;
    std::vector<std::string> args = With(kScrew, {"--die", kDie, "--solve", "screw-speed", "--within", "20:60"});
    if (melts) args = With(args, melting);
    const auto seek = [&](std::string_view name) {
      return RunArgs(With({"seek", "--maximize", std::string(name)}, args));
    };
    const TCliRun byName = seek(target.Name);
    const TCliRun byColumn = seek(target.Column);
    // Status 1 is how a refused command line ends, as for the unknown target in the last test.
    // Another non-zero status is accepted, provided that both names lead to it.
    EXPECT_NE(byName.Status, 1) << byName.Err;
    EXPECT_EQ(byColumn.Status, byName.Status) << byColumn.Err;
    EXPECT_EQ(byColumn.Out, byName.Out);
    // Two runs that printed nothing would also compare equal, so at least one stream must hold
    // text.
    EXPECT_FALSE(byName.Out.empty() && byName.Err.empty());
  }
}

// A target's other name is a column the sweep writes for the same figure.
TEST(SeekTargetNames, EachTargetsColumnIsASweepColumn) {
  // The melting data and the friction coefficients are given together so that columns tied to
  // melting or to the feed section are in the header too. No --units is passed, and the target's
  // column name is looked up literally.
  const TCliRun sweep = RunArgs(With({"sweep",
                                      "--profile-columns",
                                      "--die",
                                      kDie,
                                      "--vary",
                                      "screw-speed=50:50:1",
                                      "--melting-point",
                                      "115",
                                      "--solid-density",
                                      "0.55",
                                      "--solid-temperature",
                                      "25",
                                      "--heat-of-fusion",
                                      "130",
                                      "--solid-heat-capacity",
                                      "2.3",
                                      "--melt-conductivity",
                                      "0.25",
                                      "--friction-barrel",
                                      "0.5",
                                      "--friction-screw",
                                      "0.25"},
                                     kScrew));
  ASSERT_EQ(sweep.Status, 0) << sweep.Err;
  const auto row = SweepRow(sweep);
  for (const study::TSeekTargetInfo& target : study::kSeekTargets) {
    SCOPED_TRACE(std::string(target.Name));
    if (!target.Column.empty()) {
      EXPECT_TRUE(Cell(row, std::string(target.Column))) << sweep.Out;
    }
  }
}

TEST(SeekTargetNames, TheHelpAndTheRefusalListEveryTargetByBothNames) {
  const TCliRun help = RunArgs({"seek", "--help"});
  // "Nothing" is no target's name or column, so the run must fail, and its error text is the list
  // under test.
  const TCliRun refused = RunArgs({"seek", "--solve", "screw-speed", "--maximize", "Nothing"});
  EXPECT_EQ(refused.Status, 1);
  for (const study::TSeekTargetInfo& target : study::kSeekTargets) {
    SCOPED_TRACE(std::string(target.Name));
    EXPECT_NE(help.Out.find(std::string(target.Name)), std::string::npos);
    EXPECT_NE(refused.Err.find(std::string(target.Name)), std::string::npos) << refused.Err;
    // A target without a column has only one name to be listed by.
    if (target.Column.empty()) continue;
    EXPECT_NE(help.Out.find(std::string(target.Column)), std::string::npos);
    EXPECT_NE(refused.Err.find(std::string(target.Column)), std::string::npos);
  }
}

}  // namespace
}  // namespace morvane::cli
