// Every option of every subcommand is used or refused: given a valid value
// beside a subcommand's baseline, it changes the answer (standard output
// and every file the run writes), or the command refuses it with a reason.
// The options that by their nature leave the answer as it is (where it is
// written, its form, its units) are listed with the reason each is exempt.
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cli/CliApp.h"
#include "design/DesignFile.h"
#include "study/Die.h"
#include "tests/cli/CliRun.h"
#include "tests/support/TestSupport.h"

namespace morvane::cli {
namespace {

namespace fs = std::filesystem;
using test::RunArgs;
using test::TCliRun;

// An option and its value ("" for a flag; kDrop leaves out an option of
// the baseline).
inline const std::string kDrop = "(none)";
// The name of a subcommand's positional argument.
inline const std::string kPositional = "(positional)";
using TArg = std::pair<std::string, std::string>;
using TArgs = std::vector<TArg>;

// The exempt options, everywhere, with why the answer stays as it is.
const std::map<std::string, std::string> kExempt = {
    {"--json", "prints the same answer as JSON"},
    {"--format", "writes the same rows as CSV or JSON Lines"},
    {"--out", "names the file the rows go to"},
    {"--output", "names the file the report goes to"},
    {"--plot", "names the file the chart of the fit goes to"},
    {"--units", "shows the same figures in another unit system"},
    {"--decimal-separator", "the mark the numbers' texts are read and written with"},
    {"--version", "prints the program's version instead of a report"},
    {"--names", "lists the same materials by name alone"},
};

// The baseline of each subcommand.
const std::map<std::string, TArgs> kBaselines = {
    {"run", {{"--output", "report.txt"}}},
    {"point", {{"--die", "capillary:radius=0.3,length=3"}, {"--json", ""}}},
    {"sweep", {{"--vary", "screw-speed=40,50"}}},
    {"seek", {{"--solve", "screw-speed"}, {"--target", "profile-output=60"}, {"--json", ""}}},
    {"chart", {{"--out", "chart.svg"}}},
    {"analyze", {{"--json", ""}}},
    {"profile", {{"--json", ""}, {"--points", "3"}}},
    {"materials list", {{"--json", ""}}},
    {"materials show", {{kPositional, "LDPE"}, {"--json", ""}}},
    {"materials fit", {{kPositional, "ldpe.csv"}, {"--model", "power-law"}, {"--json", ""}}},
};

// The melts the melt options belong to, as a probe's context.
const TArgs kPowerLaw = {{"--melt", "power-law"}, {"--consistency", "20000"}, {"--flow-index", "0.4"}};
const TArgs kCarreauYasuda = {{"--melt", "carreau-yasuda"},      {"--zero-shear-viscosity", "30000"},
                              {"--relaxation-time", "0.5"},      {"--yasuda-a", "2"},
                              {"--flow-index", "0.35"},          {"--melt-temperature", "210"},
                              {"--reference-temperature", "200"}};
const TArgs kCrossWlf = {{"--melt", "cross-wlf"}, {"--flow-index", "0.252"},    {"--cross-stress", "308000"},
                         {"--wlf-d1", "4.76e11"}, {"--wlf-d2", "100"},          {"--wlf-a1", "25.7"},
                         {"--wlf-a2", "61.06"},   {"--melt-temperature", "230"}};
// The melting data, with a melting point.
const TArgs kMelting = {{"--melting-point", "110"},       {"--solid-density", "0.55"},
                        {"--heat-of-fusion", "130"},      {"--solid-temperature", "25"},
                        {"--solid-heat-capacity", "2.3"}, {"--melt-conductivity", "0.25"},
                        {"--barrel-temperature", "200"},  {"--heat-transfer", "500"}};

// Pellets with the feed section's plug modelled, over the delay zone a clearance gives, against a
// discharge pressure that holds the output below what the feed conveys (the melt pool builds
// pressure too).
const TArgs kConveying = {
    {"--melting-point", "110"},      {"--solid-density", "0.55"},      {"--heat-of-fusion", "130"},
    {"--solid-temperature", "25"},   {"--solid-heat-capacity", "2.3"}, {"--melt-conductivity", "0.25"},
    {"--barrel-temperature", "200"}, {"--heat-transfer", "500"},       {"--friction-barrel", "0.5"},
    {"--friction-screw", "0.25"},    {"--flight-clearance", "0.02"},   {"--pressure-difference", "300"}};

// A Cross-WLF fit of measurements at several temperatures.
const TArgs kCrossWlfFit = {
    {kPositional, "ps.csv"}, {"--model", "cross-wlf"}, {"--wlf-d2", "100"}, {"--wlf-a2", "61.06"}};

// A valid value for an option, and what else it needs to mean something
// (its melt, melting with a melting point); where the context gives the
// option itself, the probe gives it another value.
struct TProbe {
  std::string Value;
  TArgs Context;
};

TArgs Plus(TArgs a, const TArgs& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::map<std::string, TProbe> kProbes = {
    {"--barrel-diameter", {"9.5", {}}},
    {"--channel-depth", {"0.3", {}}},
    {"--screw-pitch", {"8", {}}},
    {"--flight-width", {"1", {}}},
    {"--length-ratio", {"12", {}}},
    {"--viscosity", {"2500", {}}},
    {"--density", {"0.9", {}}},
    {"--screw-speed", {"60", {}}},
    {"--pressure-difference", {"80", {}}},
    {"--design", {"design.json", {}}},
    {"--die", {"capillary:radius=0.25,length=3", {}}},
    {"--material", {"LDPE", {}}},
    // From the power law of a material to the report's Newtonian melt.
    {"--melt", {"newtonian", {{"--material", "LDPE"}}}},
    {"--flow-index", {"0.5", kPowerLaw}},
    {"--consistency", {"15000", kPowerLaw}},
    // A temperature means something to a melt whose viscosity it shifts.
    {"--melt-temperature", {"20", {{"--temperature-sensitivity", "0.01"}, {"--reference-temperature", "0"}}}},
    // A sensitivity needs its reference: the material's law gives one to replace.
    {"--reference-temperature", {"10", {{"--material", "LDPE"}, {"--melt-temperature", "20"}}}},
    {"--temperature-sensitivity", {"0.005", {{"--melt-temperature", "20"}, {"--reference-temperature", "0"}}}},
    {"--flight-clearance", {"0.02", {}}},
    {"--heat-capacity", {"2.5", {{"--temperature-sensitivity", "0.01"}, {"--reference-temperature", "0"}}}},
    {"--zero-shear-viscosity", {"40000", kCarreauYasuda}},
    {"--relaxation-time", {"0.8", kCarreauYasuda}},
    {"--yasuda-a", {"1.5", kCarreauYasuda}},
    {"--infinite-shear-viscosity", {"5", kCarreauYasuda}},
    {"--cross-stress", {"250000", kCrossWlf}},
    {"--wlf-d1", {"5e11", kCrossWlf}},
    {"--wlf-d2", {"110", kCrossWlf}},
    {"--wlf-a1", {"25", kCrossWlf}},
    {"--wlf-a2", {"55", kCrossWlf}},
    {"--vary", {"screw-speed=40,60", {}}},
    {"--profile-columns", {"", {}}},
    {"--melt-columns", {"", {}}},
    {"--zone", {"turns=10,depth=0.3", {}}},
    {"--barrel-temperature", {"200", {{"--heat-transfer", "500"}}}},
    {"--heat-transfer", {"500", {{"--barrel-temperature", "200"}}}},
    {"--inlet-pressure", {"10", {}}},
    {"--shape-factors", {"exact", {}}},
    {"--temperature-limit", {"5", {}}},
    {"--pressure-limit", {"50", {}}},
    // A limit below what the baseline draws: the warning names the margin.
    {"--motor-power", {"1", {}}},
    {"--torque-limit", {"0.01", {}}},
    // Starve fed through a die at half of what it takes flood fed.
    {"--feed-rate", {"30", {{"--die", "capillary:radius=0.2,length=2"}}}},
    {"--melting-point", {"115", kMelting}},
    {"--solid-density", {"0.6", kMelting}},
    {"--solid-temperature", {"40", kMelting}},
    {"--heat-of-fusion", {"120", kMelting}},
    {"--solid-heat-capacity", {"2", kMelting}},
    {"--melt-conductivity", {"0.3", kMelting}},
    {"--melt-density", {"0.8", kMelting}},
    {"--melting-start", {"2", kMelting}},
    {"--feed", {"melt", kMelting}},
    {"--friction-barrel", {"0.6", kConveying}},
    {"--friction-screw", {"0.2", kConveying}},
    {"--throat-stress", {"0.1", kConveying}},
    {"--output-rate", {"50", {}}},
    {"--discharge-pressure", {"40", {}}},
    {"--points", {"4", {}}},
    {"--solve", {"channel-depth", {}}},
    {"--target", {"profile-output=70", {}}},
    {"--maximize", {"profile-output", {}}},
    // The range holds the answer where the quantity is largest at its end.
    {"--within", {"20:70", {{"--target", kDrop}, {"--maximize", "profile-output"}, {"--within", "20:80"}}}},
    {"--speeds", {"30,60", {}}},
    {"--model", {"carreau-yasuda", {}}},
    {"--name", {"My LDPE", {}}},
    {"--family", {"PE-LD", {{"--save", ""}, {"--name", "My LDPE"}}}},
    {"--save", {"", {{"--name", "My LDPE"}}}},
};

// A subcommand's own probes where the shared one does not fit it.
const std::map<std::pair<std::string, std::string>, TProbe> kOwnProbes = {
    {{"materials fit", "--reference-temperature"}, {"180", {}}},
    {{"materials fit", "--name"}, {"My LDPE", {{"--json", kDrop}}}},
    {{"materials fit", "--material"}, {"PS Styron 678E", kCrossWlfFit}},
    {{"materials fit", "--wlf-d2"}, {"90", kCrossWlfFit}},
    {{"materials fit", "--wlf-a2"}, {"55", kCrossWlfFit}},
    {{"materials fit", "--wlf-a1"}, {"20", kCrossWlfFit}},
    // Seeking the output, the speed solved for starts nowhere the answer depends on: solve the depth instead.
    {{"seek", "--screw-speed"}, {"60", {{"--solve", "channel-depth"}, {"--within", "0.1:0.6"}}}},
    {{"seek", "--maximize"},
     {"profile-output",
      {{"--target", kDrop}, {"--solve", "channel-depth"}, {"--maximize", "output"}, {"--within", "0.1:1"}}}},
};

// The probes refused, each with its reason (AnOptionThatDoesNotApplyIsRefusedWithTheReason).
const std::set<std::pair<std::string, std::string>> kRefused = {
    {"point", "--pressure-difference"}, {"point", "--heat-capacity"},    {"chart", "--pressure-difference"},
    {"chart", "--heat-capacity"},       {"sweep", "--screw-speed"},      {"seek", "--temperature-limit"},
    {"seek", "--pressure-limit"},       {"materials fit", "--material"},
};

// The command line: the subcommand's words, then its arguments in order,
// a later one replacing an earlier one of the same name.
std::vector<std::string> CommandLine(const std::string& command, const TArgs& args) {
  std::vector<std::string> line;
  for (std::size_t at = 0, next = 0; at < command.size(); at = next + 1) {
    next = std::min(command.find(' ', at), command.size());
    line.push_back(command.substr(at, next - at));
  }
  TArgs merged;
  for (const TArg& arg : args) {
    const auto same = std::find_if(merged.begin(), merged.end(), [&](const TArg& a) { return a.first == arg.first; });
    if (same != merged.end()) merged.erase(same);
    merged.push_back(arg);
  }
  for (const auto& [name, value] : merged) {
    if (value == kDrop) continue;
    if (name != kPositional) line.push_back(name);
    if (!value.empty()) line.push_back(value);
  }
  return line;
}

// The answer of a run: its status, standard output and every file it wrote
// (removed afterwards); the inputs stay.
struct TAnswer {
  int Status = 0;
  std::string Text;
  std::string Err;
};

TAnswer Answer(const std::vector<std::string>& line, const std::set<std::string>& inputs) {
  const TCliRun r = RunArgs(line);
  TAnswer a{r.Status, r.Out, r.Err};
  std::vector<fs::path> written;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(fs::current_path()))
    if (entry.is_regular_file() && !inputs.count(entry.path().filename().string())) written.push_back(entry.path());
  std::sort(written.begin(), written.end());
  for (const fs::path& path : written) {
    a.Text += "\n== " + path.filename().string() + "\n" + test::ReadFile(path);
    fs::remove(path);
  }
  return a;
}

// Each subcommand's path ("materials fit") and its options' long names.
std::vector<std::pair<std::string, std::vector<std::string>>> Options() {
  std::vector<std::pair<std::string, std::vector<std::string>>> found;
  std::function<void(CLI::App&, const std::string&)> visit = [&](CLI::App& app, const std::string& path) {
    std::vector<std::string> names;
    for (const CLI::Option* option : app.get_options())
      if (!option->get_lnames().empty() && option->get_lnames().front() != "help")
        names.push_back("--" + option->get_lnames().front());
    if (!names.empty()) found.emplace_back(path, names);
    for (CLI::App* sub : app.get_subcommands({})) visit(*sub, path + " " + sub->get_name());
  };
  for (const std::string_view name : SubcommandNames())
    DescribeSubcommand(name, [&](CLI::App& app) { visit(app, std::string(name)); });
  return found;
}

class OptionUseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_DATA_HOME");
    if (old != nullptr) OldDataHome_ = old;
    setenv("XDG_DATA_HOME", (Dir_.Path() / "data").c_str(), 1);
    design::TDesignFile file;
    file.Design.Inputs[TInput::ScrewSpeed] = 60;
    file.Design.Dies = {study::ParseDieText("capillary:radius=0.25,length=3")};
    design::SaveDesign(file, "design.json");
    fs::copy_file(fs::path(MORVANE_SOURCE_DIR) / "docs/examples/ldpe-power-law.csv", "ldpe.csv");
    fs::copy_file(fs::path(MORVANE_SOURCE_DIR) / "docs/examples/ps-cross-wlf.csv", "ps.csv");
  }
  void TearDown() override {
    if (OldDataHome_)
      setenv("XDG_DATA_HOME", OldDataHome_->c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
  }
  const std::set<std::string> Inputs_ = {"design.json", "ldpe.csv", "ps.csv"};

 private:
  test::TTempDir Dir_;
  std::optional<std::string> OldDataHome_;
};

TEST_F(OptionUseTest, EveryOptionChangesTheAnswerOrIsRefused) {
  std::size_t probed = 0;
  for (const auto& [command, names] : Options()) {
    ASSERT_TRUE(kBaselines.count(command) != 0 || names.empty()) << command << " has no baseline";
    const TArgs& baseline = kBaselines.at(command);
    for (const std::string& name : names) {
      std::string trace = command;
      trace.append(" ").append(name);
      SCOPED_TRACE(trace);
      if (kExempt.count(name) != 0) continue;
      const auto own = kOwnProbes.find({command, name});
      const auto shared = kProbes.find(name);
      ASSERT_TRUE(own != kOwnProbes.end() || shared != kProbes.end()) << "no probe and no reason it is exempt";
      const TProbe& probe = own != kOwnProbes.end() ? own->second : shared->second;
      // The context may hold the option itself (a parameter its melt
      // needs): the probe's value then replaces the context's.
      const TArgs without = Plus(baseline, probe.Context);
      const TAnswer before = Answer(CommandLine(command, without), Inputs_);
      if (before.Status != kExitComplete) {
        ADD_FAILURE() << "the baseline with its context: " << before.Err;
        continue;
      }
      const TAnswer after = Answer(CommandLine(command, Plus(without, {{name, probe.Value}})), Inputs_);
      ++probed;
      if (after.Status != kExitComplete) {
        // Refused: with the reason, naming the option.
        EXPECT_EQ(kRefused.count({command, name}), 1u) << "refused: " << after.Err;
        EXPECT_EQ(after.Status, kExitUsage) << after.Err;
        EXPECT_NE(after.Err.find(name), std::string::npos) << "refused without naming it: " << after.Err;
        continue;
      }
      EXPECT_EQ(kRefused.count({command, name}), 0u) << "not refused";
      EXPECT_NE(after.Text, before.Text) << "accepted and ignored";
    }
  }
  EXPECT_GT(probed, 240u);
}

// The options of another melt model or fitted law, and the options a
// subcommand has no use for, are refused naming the option and why.
TEST_F(OptionUseTest, AnOptionThatDoesNotApplyIsRefusedWithTheReason) {
  const struct {
    std::vector<std::string> Args;
    int Status;
    const char* Says;
  } cases[] = {
      {{"analyze", "--melt", "power-law", "--yasuda-a", "2"},
       kExitInputRejected,
       "--yasuda-a belongs to a carreau-yasuda melt: add --melt carreau-yasuda."},
      {{"profile", "--melt", "cross-wlf", "--consistency", "100"},
       kExitInputRejected,
       "--consistency belongs to a power-law melt: add --melt power-law."},
      {{"materials", "fit", "ldpe.csv", "--model", "power-law", "--wlf-d2", "100"},
       kExitUsage,
       "--wlf-d2 is a constant of the Cross-WLF law; a power-law fit has none"},
      {{"materials", "fit", "ldpe.csv", "--model", "carreau-yasuda", "--wlf-a1", "20"},
       kExitUsage,
       "--wlf-a1 is a constant of the Cross-WLF law; a carreau-yasuda fit has none"},
      {{"materials", "fit", "ldpe.csv", "--model", "cross-wlf", "--wlf-d2", "100", "--reference-temperature", "180"},
       kExitUsage,
       "--reference-temperature is T0 of the power law and Carreau-Yasuda; a cross-wlf fit has none"},
      {{"materials", "fit", "ldpe.csv", "--model", "power-law", "--family", "PE-LD"},
       kExitUsage,
       "--family is the family the material is saved with: add --save (and --name)"},
      {{"materials", "fit", "ps.csv", "--model", "cross-wlf", "--material", "PS Styron 678E", "--wlf-d2", "100",
        "--wlf-a2", "61.06"},
       kExitUsage,
       "--material gives the fit its WLF D2 and A2, and --wlf-d2 and --wlf-a2 give both"},
      {{"point", "--die", "capillary:radius=0.3,length=3", "--pressure-difference", "80"},
       kExitUsage,
       "morvane-cli point: --pressure-difference is not used: the screw's lines run over every pressure, and it works "
       "where it meets the dies"},
      {{"chart", "--out", "chart.svg", "--heat-capacity", "2"},
       kExitUsage,
       "morvane-cli chart: --heat-capacity is not used: it sets the melt's temperature rise (analyze, profile), not "
       "where the screw meets the dies"},
      {{"sweep", "--vary", "screw-speed=40,50", "--screw-speed", "60"},
       kExitUsage,
       "morvane-cli sweep: --screw-speed is not used: --vary gives it its values"},
      {{"analyze", "--die", "capillary:radius=0.3,length=3", "--pressure-difference", "80"},
       kExitUsage,
       "morvane-cli analyze: --pressure-difference is not used: with dies the screw works where it meets them"},
      {{"profile", "--output-rate", "50", "--pressure-difference", "80"},
       kExitUsage,
       "morvane-cli profile: --pressure-difference is not used: the flow is fixed by the output rate, the discharge "
       "pressure or the dies"},
      {{"profile", "--die", "capillary:radius=0.3,length=3", "--pressure-difference", "80"},
       kExitUsage,
       "morvane-cli profile: --pressure-difference is not used"},
      {{"seek", "--solve", "screw-speed", "--target", "profile-output=60", "--pressure-limit", "50"},
       kExitUsage,
       "morvane-cli seek: --pressure-limit is not used: a limit is a warning of the profile"},
      {{"profile", "--friction-barrel", "0.5", "--friction-screw", "0.25"},
       kExitUsage,
       "morvane-cli profile: --friction-barrel is not used: the screw is fed with melt"},
      {{"profile", "--melting-point", "110", "--feed", "melt", "--friction-screw", "0.25"},
       kExitUsage,
       "morvane-cli profile: --friction-screw is not used: the screw is fed with melt"},
      {{"sweep", "--vary", "screw-speed=40,50", "--throat-stress", "0.1"},
       kExitUsage,
       "morvane-cli sweep: --throat-stress is not used: the screw is fed with melt"},
      {{"profile", "--melting-point", "110", "--solid-density", "0.55", "--heat-of-fusion", "130",
        "--solid-temperature", "25", "--solid-heat-capacity", "2.3", "--melt-conductivity", "0.25",
        "--barrel-temperature", "200", "--throat-stress", "0.1"},
       kExitUsage,
       "morvane-cli profile: --throat-stress is not used: without --friction-barrel and --friction-screw the feed "
       "section is not modelled"},
      {{"profile", "--feed", "pellets"}, kExitInputRejected, "Melting needs the melting point: give --melting-point."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Says);
    const TCliRun r = RunArgs(c.Args);
    EXPECT_EQ(r.Status, c.Status) << r.Err;
    EXPECT_NE(r.Err.find(c.Says), std::string::npos) << r.Err;
    EXPECT_EQ(r.Out, "");
  }
}

}  // namespace
}  // namespace morvane::cli
