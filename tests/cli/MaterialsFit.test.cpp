// morvane-cli materials fit: the worked examples' files give their published
// constants back, the JSON has its shape, bad files and options are plain
// errors with their statuses, and the chart is drawn per temperature.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/CliApp.h"
#include "cli/Commands.h"
#include "cli/FitChartSvg.h"
#include "design/MaterialLibrary.h"
#include "tests/cli/UserLibrary.h"
#include "tests/support/TestSupport.h"

namespace morvane::cli {
namespace {

// The macro has to expand to a string literal for this to compile; the build sets it.
const std::string kExamples = std::string(MORVANE_SOURCE_DIR) + "/docs/examples/";

struct TFitRun {
  int Status;
  std::string Out;
  std::string Err;
};

// Calls the subcommand's function directly, past the dispatch in RunCli, so the arguments begin
// with the data file and not with "materials", "fit".
TFitRun Fit(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = MaterialsFitCommand(args, out, err);
  return {status, out.str(), err.str()};
}

TEST(MaterialsFit, TheWorkedExamplesGiveThePublishedConstantsBack) {
  // LDPE: 2 % scatter, so within a few standard errors; T0 = 0 degC is Rao's form.
  const TFitRun ldpe =
      Fit({kExamples + "ldpe-power-law.csv", "--model", "power-law", "--reference-temperature", "0", "--json"});
  ASSERT_EQ(ldpe.Status, kExitComplete) << ldpe.Err;
  const auto l = nlohmann::json::parse(ldpe.Out);
  // The constants are in SI units: m is 135990 Pa s^n here, while the legacy options elsewhere
  // write the same grade as 1359900.
  for (const auto& [name, truth] :
       std::vector<std::pair<std::string, double>>{{"m", 135990}, {"n", 0.3286}, {"b", 0.00863}}) {
    SCOPED_TRACE(name);
    // The tolerance comes from the fit itself, so it follows the scatter of the data. Large
    // standard errors would make it loose; the check of rms_log below holds the scatter between
    // 0.015 and 0.025.
    EXPECT_NEAR(l["parameters"][name].get<double>(), truth, 3 * l["standard_errors"][name].get<double>());
  }
  EXPECT_EQ(l["parameters"]["T0"], 0);
  // A reference temperature given on the command line is held, not fitted, so it has no error to
  // report and the JSON says null instead of 0.
  EXPECT_TRUE(l["standard_errors"]["T0"].is_null());
  EXPECT_NEAR(l["rms_log"].get<double>(), 0.02, 0.005);

  // PS: exact to six digits in poise and kelvin.
  const TFitRun ps =
      Fit({kExamples + "ps-cross-wlf.csv", "--model", "cross-wlf", "--wlf-d2", "100", "--wlf-a2", "61.06", "--json"});
  ASSERT_EQ(ps.Status, kExitComplete) << ps.Err;
  const auto p = nlohmann::json::parse(ps.Out);
  EXPECT_NEAR(p["parameters"]["n"].get<double>(), 0.252, 1e-4);
  EXPECT_NEAR(p["parameters"]["tau_star"].get<double>(), 30800, 10);
  // D1 is compared as a ratio because an absolute tolerance means little at 4.76e10; 1e-3 allows
  // 0.1 percent.
  EXPECT_NEAR(p["parameters"]["D1"].get<double>() / 4.76e10, 1, 1e-3);
  EXPECT_NEAR(p["parameters"]["A1"].get<double>(), 25.7, 1e-3);
  // D2 is a temperature, so the 100 degC given comes back as 373.15 K. A2 is a temperature
  // difference and comes back as the 61.06 that was given, without the 273.15.
  EXPECT_DOUBLE_EQ(p["parameters"]["D2"].get<double>(), 373.15);
  EXPECT_DOUBLE_EQ(p["parameters"]["A2"].get<double>(), 61.06);
  EXPECT_EQ(p["points"], 27);
  EXPECT_EQ(p["temperatures"].size(), 3u);
}

TEST(MaterialsFit, JsonShape) {
  // The parameter names stand in the order in which the JSON must list them, with the reference
  // temperature last for both laws.
  const std::vector<std::pair<std::string, std::vector<std::string>>> models = {
      {"power-law", {"m", "n", "b", "T0"}},
      {"carreau-yasuda", {"eta0", "lambda", "a", "n", "eta_inf", "b", "T0"}},
  };
  for (const auto& [model, names] : models) {
    SCOPED_TRACE(model);
    const TFitRun run = Fit({kExamples + "ldpe-power-law.csv", "--model", model, "--json"});
    // Carreau-Yasuda cannot find a plateau in power-law data: either a fit or "no solution".
    if (run.Status == kExitNoSolution) {
      // This outcome passes for either model in this test; that the power law does fit these data
      // is asserted by the worked example above.
      EXPECT_EQ(nlohmann::json::parse(run.Out)["outcome"], "no-solution");
      continue;
    }
    ASSERT_EQ(run.Status, kExitComplete) << run.Err;
    // The plain json type sorts its keys by name, which would hide the order this test is about;
    // ordered_json keeps them as they were written.
    const auto doc = nlohmann::ordered_json::parse(run.Out);
    std::vector<std::string> keys;
    for (const auto& item : doc.items()) keys.push_back(item.key());
    // Only the first eight keys are fixed in place. What follows them, such as worst_point, may
    // grow without breaking the test.
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 8),
              (std::vector<std::string>{"outcome", "message", "model", "parameters", "standard_errors", "r2", "rms_log",
                                        "points"}));
    EXPECT_EQ(doc["outcome"], "complete");
    EXPECT_EQ(doc["model"], model);
    std::vector<std::string> parameterNames;
    for (const auto& item : doc["parameters"].items()) parameterNames.push_back(item.key());
    EXPECT_EQ(parameterNames, names);
    EXPECT_EQ(doc["standard_errors"].size(), names.size());
    EXPECT_EQ(doc["points"], 39);
    EXPECT_GT(doc["r2"].get<double>(), 0.99);
    EXPECT_EQ(doc["worst_point"]["line"].get<int>() >= 3, true);
  }
}

TEST(MaterialsFit, BadDataAndOptionsArePlainErrors) {
  const test::TTempDir temp;
  // Writes the data and returns the full path, so a case can hold its file inline. All these files
  // are written while the table is built, before the first run, and need distinct names.
  const auto file = [&](const std::string& name, const std::string& text) {
    test::WriteFile(temp.Path() / name, text);
    return (temp.Path() / name).string();
  };
  const std::string good = file("good.csv", "shear_rate,viscosity,temperature\n10,900,200\n100,400,200\n1000,90,200\n");
  struct TCase {
    const char* Name;
    std::vector<std::string> Args;
    int Status;
    std::string Message;  // a part of the message
  };
  // The status tells what was wrong: kExitUsage for the options, kExitInputRejected for the data,
  // kExitNoSolution for data that read well but fix no law. The last case has the three points a
  // power law needs, so it passes the count that stops e.csv, but all three are at 100 1/s and
  // show no slope.
  const std::vector<TCase> cases = {
      {"no header",
       {file("a.csv", "10,900,200\n"), "--model", "power-law"},
       kExitInputRejected,
       "a.csv:1: the first line must name the columns shear_rate, viscosity and temperature"},
      {"an unknown unit",
       {file("b.csv", "shear_rate,viscosity_cP,temperature\n"), "--model", "power-law"},
       kExitInputRejected,
       "b.csv:1: unknown unit \"cP\" for viscosity: use Pa_s (or Pa.s, Pa s) or P."},
      {"a word",
       {file("c.csv", "shear_rate,viscosity,temperature\n10,abc,200\n"), "--model", "power-law"},
       kExitInputRejected,
       "c.csv:2: the viscosity \"abc\" is not a number"},
      {"a negative viscosity",
       {file("d.csv", "shear_rate,viscosity,temperature\n10,-5,200\n"), "--model", "power-law"},
       kExitInputRejected,
       "d.csv:2: the viscosity \"-5\" must be above 0."},
      {"too few points",
       {file("e.csv", "shear_rate,viscosity,temperature\n10,900,200\n100,400,200\n"), "--model", "power-law"},
       kExitInputRejected,
       "The Power-law fit needs at least 3 points"},
      {"no such file",
       {(temp.Path() / "none.csv").string(), "--model", "power-law"},
       kExitInputRejected,
       "No such file or directory"},
      {"a directory", {temp.Path().string(), "--model", "power-law"}, kExitInputRejected, "is not a regular file"},
      {"Cross-WLF without D2", {good, "--model", "cross-wlf"}, kExitUsage, "needs --wlf-d2"},
      {"a point below D2",
       {good, "--model", "cross-wlf", "--wlf-d2", "250"},
       kExitInputRejected,
       "good.csv:2: the Cross-WLF law is not defined at 200 degC"},
      {"an unknown model", {good, "--model", "newtonian"}, kExitUsage, "--model"},
      {"a plot that is no chart", {good, "--model", "power-law", "--plot", "x.txt"}, kExitUsage, "--plot"},
      {"one shear rate",
       {file("f.csv", "shear_rate,viscosity,temperature\n100,500,200\n100,510,200\n100,490,200\n"), "--model",
        "power-law"},
       kExitNoSolution,
       "The data do not determine"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TFitRun run = Fit(c.Args);
    EXPECT_EQ(run.Status, c.Status);
    EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
    // A failure leaves standard output empty, so a reader of the results never takes an error text
    // for data.
    EXPECT_EQ(run.Out, "");
  }
  // With --json the failure is a document too (not for an unusable command line).
  std::vector<std::string> args = cases[2].Args;
  args.push_back("--json");
  const TFitRun json = Fit(args);
  EXPECT_EQ(json.Status, kExitInputRejected);
  const auto doc = nlohmann::json::parse(json.Out);
  EXPECT_EQ(doc["outcome"], "input-rejected");
  // The key has to be there with the value null: doc is const, so looking up a name does not add
  // it.
  EXPECT_TRUE(doc["parameters"].is_null());
}

// --save puts the fitted law in the user's library under --name, where
// --material finds it; --material gives a Cross-WLF fit its D2 and A2. What
// is refused or fails on the way saves nothing.
using MaterialsFitSave = test::TUserLibraryTest;

TEST_F(MaterialsFitSave, TheFittedLawBecomesAUserMaterial) {
  const std::string ps = kExamples + "ps-cross-wlf.csv";
  // Neither --wlf-d2 nor --wlf-a2 is given, so the 373.15 and 61.06 checked below can come only
  // from the named material.
  const TFitRun first = Fit({ps, "--model", "cross-wlf", "--material", "PS Styron 678E", "--name", "My PS", "--family",
                             "PS", "--save", "--json"});
  ASSERT_EQ(first.Status, kExitComplete) << first.Err;
  const auto doc = nlohmann::json::parse(first.Out);
  EXPECT_DOUBLE_EQ(doc["parameters"]["D2"].get<double>(), 373.15);  // the material's, not given here
  EXPECT_DOUBLE_EQ(doc["parameters"]["A2"].get<double>(), 61.06);
  EXPECT_EQ(doc["saved"]["name"], "My PS");
  EXPECT_EQ(doc["saved"]["library"], UserLibrary().string());
  EXPECT_EQ(doc["saved"]["replaced"], false);

  // The library is read back from disk, so the test sees what a later command would find and not
  // only what the JSON claims.
  const design::TMaterialLibrary library = design::LoadMaterialLibrary(design::ShippedMaterialsPath(), UserLibrary());
  const design::TMaterial* mine = library.Find("My PS");
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(mine->Origin, design::TMaterialOrigin::User);
  EXPECT_EQ(mine->Family, "PS");
  EXPECT_EQ(mine->Model, melt::TMeltModel::CrossWlf);
  // The fit's tau_star and the library's cross-stress are one value under two names, both in Pa,
  // so no factor stands between them.
  EXPECT_NEAR(mine->Viscosity.at("cross-stress"), doc["parameters"]["tau_star"].get<double>(), 1e-9);
  // The source is composed from the data file's name, the number of points and the temperatures,
  // so a fitted grade can be traced to its measurements.
  EXPECT_NE(mine->Sources.at("viscosity").find("ps-cross-wlf.csv (27 points at 200, 230, 260 degC"), std::string::npos)
      << mine->Sources.at("viscosity");

  // Again, with an explicit D2 over the material's: replaced, and said so.
  const TFitRun again =
      Fit({ps, "--model", "cross-wlf", "--material", "PS Styron 678E", "--wlf-d2", "95", "--name", "My PS", "--save"});
  EXPECT_EQ(again.Status, kExitComplete) << again.Err;
  EXPECT_NE(again.Out.find("Replaced \"My PS\" in " + UserLibrary().string()), std::string::npos) << again.Out;
  const design::TMaterialLibrary after = design::LoadMaterialLibrary(design::ShippedMaterialsPath(), UserLibrary());
  // The option is in degC and the library holds kelvin: 95 is stored as 368.15. A stored 373.15
  // would mean that the material's value had won over the option.
  EXPECT_DOUBLE_EQ(after.Find("My PS")->Viscosity.at("wlf-d2"), 95 + 273.15);
}

TEST_F(MaterialsFitSave, RefusalsAndFailuresSaveNothing) {
  const std::string ldpe = kExamples + "ldpe-power-law.csv";
  struct TCase {
    std::string Name;
    std::vector<std::string> Args;
    int Status;
    std::string Message;
  };
  // Every case asks for --save, so only the refusal or failure keeps the library from being
  // written. In the last one the fit itself succeeds and the plot fails because the directory "no"
  // was not created; the plot therefore has to be written before the material is saved.
  const std::vector<TCase> cases = {
      {"--save without --name", {ldpe, "--model", "power-law", "--save"}, kExitUsage, "--save needs --name"},
      {"--material for a power law",
       {ldpe, "--model", "power-law", "--material", "LDPE", "--name", "x", "--save"},
       kExitUsage,
       "a power-law fit takes nothing from it"},
      {"no such material",
       {ldpe, "--model", "cross-wlf", "--material", "PX 9", "--name", "x", "--save"},
       kExitInputRejected,
       "no material \"PX 9\""},
      {"a material without a Cross-WLF law",
       {ldpe, "--model", "cross-wlf", "--material", "LDPE", "--name", "x", "--save"},
       kExitUsage,
       "the material \"LDPE\" has no Cross-WLF law"},
      {"a plot that cannot be written",
       {ldpe, "--model", "power-law", "--name", "x", "--save", "--plot", (Dir_.Path() / "no" / "x.svg").string()},
       kExitFileNotOpened,
       "x.svg"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TFitRun run = Fit(c.Args);
    EXPECT_EQ(run.Status, c.Status);
    EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
    // The user library does not exist at the start of the test, so its absence is the proof. A
    // save by one case would make the later cases fail too.
    EXPECT_FALSE(std::filesystem::exists(UserLibrary()));
  }
}

TEST(MaterialsFit, TheReportNamesWhatAnEngineerChecks) {
  const TFitRun run = Fit({kExamples + "ldpe-power-law.csv", "--model", "power-law", "--name", "LDPE (Rao)"});
  ASSERT_EQ(run.Status, kExitComplete) << run.Err;
  // No reference temperature is given here, so the fit chooses one of the measured temperatures
  // and holds it, which the report states as "held (a measured temperature)". The searches with
  // runs of spaces also fix the report's column positions.
  for (const char* part : {"Power-law fit of LDPE (Rao) to ",
                           "39 points at 3 temperatures (180, 200, 220 degC), shear rates 10 to 10000 1/s",
                           "R2 in ln(viscosity)", "RMS of ln residuals", "Worst point             line ",
                           "held (a measured temperature)", "degrees of freedom", "   180 degC       13"}) {
    EXPECT_NE(run.Out.find(part), std::string::npos) << part << "\n" << run.Out;
  }
}

TEST(MaterialsFit, ThePlotHasASeriesPerTemperature) {
  const test::TTempDir temp;
  const std::string svg = (temp.Path() / "fit.svg").string();
  const TFitRun run = Fit({kExamples + "ps-cross-wlf.csv", "--model", "cross-wlf", "--wlf-d2", "100", "--plot", svg});
  ASSERT_EQ(run.Status, kExitComplete) << run.Err;
  const std::string chart = test::ReadFile(svg);
  std::size_t series = 0;
  // Each search starts one character past the last hit; starting at the hit itself would find it
  // again without end.
  for (std::size_t at = chart.find("class=\"series\""); at != std::string::npos;
       at = chart.find("class=\"series\"", at + 1))
    ++series;
  // One series for each of the file's three temperatures: 200, 230 and 260 degC.
  EXPECT_EQ(series, 3u);
  EXPECT_NE(chart.find("200 \u00b0C"), std::string::npos);
  EXPECT_NE(chart.find("260 \u00b0C"), std::string::npos);
  EXPECT_NE(chart.find("Shear rate (1/s)"), std::string::npos);
  // The ticks run from the power of ten at or below the smallest value to the one at or above the
  // largest: 3 goes down to 1 and 2000 up to 10000.
  EXPECT_EQ(DecadeTicks(3, 2000), (std::vector<double>{1, 10, 100, 1000, 10000}));
  // Both ends are the same power of ten, which would leave the axis without width, so the next
  // decade is added.
  EXPECT_EQ(DecadeTicks(100, 100), (std::vector<double>{100, 1000}));
}

}  // namespace
}  // namespace morvane::cli
