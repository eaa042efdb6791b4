// The command line's contract: options, exit status, messages, JSON, reports.
#include "cli/CliApp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace morvane::cli {
namespace {

using test::Golden;
using test::ReadFile;
using test::TTempDir;

// What one run of the command line left behind: its exit status and the text of its two streams.
struct TCliRun {
  int Status;
  std::string Out;
  std::string Err;
};

class CliTest : public ::testing::Test {
 protected:
  TTempDir Dir;
  // Runs the command line inside the test process, with string streams in place of the standard
  // ones, so a test can compare both texts exactly. Reports still go to real files.
  TCliRun Run(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = RunCli(args, out, err);
    return {status, out.str(), err.str()};
  }
};

TEST_F(CliTest, NoOptionsWritesTheDefaultReport) {
  const TCliRun r = Run({});
  EXPECT_EQ(r.Status, kExitComplete);
  EXPECT_EQ(ReadFile("result.txt"), Golden("default-report.txt"));
  EXPECT_NE(r.Out.find("result.txt"), std::string::npos);
  EXPECT_NE(r.Out.find("78.15 kg/hr"), std::string::npos);
  EXPECT_NE(r.Out.find("75.50 kg/hr"), std::string::npos);
  // The power that the JSON test below compares in full as Wats, 2123.6012688501683, here as the
  // summary rounds it.
  EXPECT_NE(r.Out.find("2123.601"), std::string::npos);
  EXPECT_EQ(r.Err, "");
}

// Reports for other studies, kept byte for byte.
TEST_F(CliTest, GoldenReports) {
  // The golden file's name also serves as the report's name. The comma case restates the default
  // study in full, because the built-in default texts use the dot and would be rejected once the
  // separator is a comma.
  const struct {
    const char* Golden;
    std::vector<std::string> Args;
  } cases[] = {
      {"default-comma.txt",
       {"--decimal-separator=,", "--barrel-diameter=9,0", "--channel-depth=0,28", "--screw-pitch=9,0",
        "--flight-width=0,9", "--length-ratio=10,0", "--viscosity=2000,0", "--density=1,0", "--screw-speed=50,0",
        "--pressure-difference=100,0"}},
      {"deep-channel.txt", {"--channel-depth", "4.4", "--pressure-difference", "250"}},
      {"large-extruder.txt",
       {"--barrel-diameter=250", "--channel-depth=12.5", "--screw-pitch=250", "--flight-width=25", "--length-ratio=8",
        "--viscosity=35000", "--density=0.78", "--screw-speed=90", "--pressure-difference=300"}},
      {"back-pressure.txt", {"--pressure-difference=-1500"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Golden);
    std::vector<std::string> args = c.Args;
    args.push_back(std::string("--output=") + c.Golden);
    const TCliRun r = Run(args);
    ASSERT_EQ(r.Status, kExitComplete) << r.Err;
    EXPECT_EQ(ReadFile(c.Golden), Golden(c.Golden));
  }
}

TEST_F(CliTest, JsonCarriesEveryFieldAsTheSameDouble) {
  const TCliRun r = Run({"--json"});
  ASSERT_EQ(r.Status, kExitComplete);
  // The ordered variant keeps the keys as they were written; the plain json type sorts them, and
  // the check of the first key below would then say nothing about the record's order.
  const auto doc = nlohmann::ordered_json::parse(r.Out);
  EXPECT_EQ(doc["outcome"], "complete");
  const auto& f = doc["fields"];
  EXPECT_EQ(f.size(), 32u);
  // Compared for exact equality: the JSON must carry enough digits for parsing to give back the
  // identical double.
  EXPECT_EQ(f["Qd"].get<double>(), 24.261083792481077);
  EXPECT_EQ(f["Qp"].get<double>(), 2.333291918852064);
  EXPECT_EQ(f["HelixAngle"].get<double>(), 0.30816907111598496);
  EXPECT_EQ(f["Wats"].get<double>(), 2123.6012688501683);
  EXPECT_EQ(f["FlowRatio"].get<double>(), 0.09617426570099029);
  // The expected shape factors are written to seven decimals, so the tolerance is half a unit of
  // the last one.
  EXPECT_NEAR(f["Fde"].get<double>(), 0.9868298, 5e-8);
  EXPECT_NEAR(f["Fdc"].get<double>(), 1.0043529, 5e-8);
  EXPECT_NEAR(f["Fpe"].get<double>(), 0.9769619, 5e-8);
  EXPECT_NEAR(f["Fpc"].get<double>(), 1.0258307, 5e-8);
  EXPECT_EQ(f.begin().key(), "BarrelDiameter");  // in the record's order
}

TEST_F(CliTest, ExitStatusAndMessagePerOutcome) {
  const struct {
    std::vector<std::string> Args;
    int Status;
    const char* Outcome;
    const char* Message;
    const char* Warning = nullptr;  // the design is no screw: warned of before the message
  } cases[] = {
      {{"--channel-depth=abc"},
       kExitInputRejected,
       "input-rejected",
       "Input data is not proper, change and try again!"},
      {{"--length-ratio="}, kExitInputRejected, "input-rejected", "Input data is not proper, change and try again!"},
      {{"--output=missing-dir/r.txt"}, kExitFileNotOpened, "file-not-opened", "File can not open!"},
      {{"--barrel-diameter=0"},
       kExitFloatFault,
       "fp-fault",
       "Floating point division by zero in the barrel-diameter flows (HelixAngle).",
       "Barrel Diameter (cm) = 0 describes no screw: it must be above 0."},
      {{"--output=/dev/full"}, kExitIoError, "io-error", "I/O error writing \"/dev/full\": No space left on device."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Outcome);
    // Runs the same arguments with and without --json. Status and standard error must not depend
    // on the format; JSON adds a document on standard output, where the plain run leaves nothing.
    for (bool json : {false, true}) {
      std::vector<std::string> args = c.Args;
      if (json) args.push_back("--json");
      const TCliRun r = Run(args);
      EXPECT_EQ(r.Status, c.Status);
      // The expected text is the warning line, if the case has one, followed by the message line,
      // and nothing else.
      EXPECT_EQ(r.Err, (c.Warning ? "Warning: " + std::string(c.Warning) + "\n" : std::string()) + c.Message + "\n");
      if (!json) {
        EXPECT_EQ(r.Out, "");
        continue;
      }
      const auto doc = nlohmann::json::parse(r.Out);
      EXPECT_EQ(doc["outcome"], c.Outcome);
      EXPECT_EQ(doc["message"], c.Message);
      if (c.Warning) {
        EXPECT_EQ(doc["warnings"], nlohmann::json::array({c.Warning}));
      }
    }
  }
}

// A design that is no screw keeps the run's outcome, status and report; the
// warning goes to standard error before any message, and into "warnings",
// which a screw's JSON does not have.
TEST_F(CliTest, NoScrewIsWarnedOfAndTheRunGoesOn) {
  const struct {
    const char* Name;
    std::vector<std::string> Args;
    int Status;
    // Expected in the order of the design's inputs, not of the arguments: the last case gives the
    // speed first, yet the density warning leads. The 4.5 in the depth texts is half the default
    // barrel diameter of 9.
    std::vector<std::string> Warnings;
  } cases[] = {
      {"a screw", {"--channel-depth=0.35"}, kExitComplete, {}},
      {"negative depth",
       {"--channel-depth=-0.35"},
       kExitComplete,
       {"Channel Depth (cm) = -0.35 describes no screw: it must be above 0 and below half the barrel diameter "
        "(4.5)."}},
      {"no depth",
       {"--channel-depth=0"},
       kExitFloatFault,
       {"Channel Depth (cm) = 0 describes no screw: it must be above 0 and below half the barrel diameter (4.5)."}},
      {"flight as wide as the pitch, decimal comma",
       {"--decimal-separator=,", "--barrel-diameter=9,0", "--channel-depth=0,28", "--screw-pitch=9,0",
        "--flight-width=9,0", "--length-ratio=10,0", "--viscosity=2000,0", "--density=1,0", "--screw-speed=50,0",
        "--pressure-difference=100,0"},
       kExitFloatFault,
       {"Flight Width para. to Screw Axis (cm) = 9 describes no screw: it must be at least 0 and below the screw "
        "pitch (9)."}},
      {"negative speed and density",
       {"--screw-speed=-50", "--density=-1"},
       kExitComplete,
       {"Density (g/cm3) = -1 describes no screw: it must be above 0.",
        "R.P.M. (rpm) = -50 describes no screw: it must be at least 0."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string warnings;
    for (const std::string& w : c.Warnings) warnings += "Warning: " + w + "\n";

    const TCliRun plain = Run(c.Args);
    EXPECT_EQ(plain.Status, c.Status);
    // Compared as a prefix because a run that ends in a fault prints its message after the
    // warnings. A completed run has no such message, so the stricter check below applies to it.
    EXPECT_EQ(plain.Err.substr(0, warnings.size()), warnings);
    if (c.Status == kExitComplete) {
      EXPECT_EQ(plain.Err, warnings);
      EXPECT_NE(plain.Out.find("Report written to"), std::string::npos);
    }

    std::vector<std::string> args = c.Args;
    args.push_back("--json");
    const TCliRun json = Run(args);
    EXPECT_EQ(json.Status, c.Status);
    EXPECT_EQ(json.Err, plain.Err);
    const auto doc = nlohmann::ordered_json::parse(json.Out);
    // The key is absent, not an empty array, when the design is a screw.
    EXPECT_EQ(doc.contains("warnings"), !c.Warnings.empty());
    if (!c.Warnings.empty()) {
      EXPECT_EQ(doc["warnings"], nlohmann::ordered_json(c.Warnings));
      // Beside the message, before the fields.
      std::vector<std::string> keys;
      for (const auto& item : doc.items()) keys.push_back(item.key());
      // The whole key list is compared, so a key that is added or moved fails here as well.
      EXPECT_EQ(keys, (std::vector<std::string>{"outcome", "message", "warnings", "fields"}));
    }
  }
}

// A zero length ratio makes the run fault at PressureShape. DragShape was stored before that point
// and is kept, while Wats would have come later and is missing.
TEST_F(CliTest, JsonHoldsOnlyTheFieldsTheRunReached) {
  const TCliRun r = Run({"--json", "--screw-pitch=1", "--length-ratio", "0"});
  ASSERT_EQ(r.Status, kExitFloatFault);
  const auto f = nlohmann::json::parse(r.Out)["fields"];
  EXPECT_TRUE(f.contains("DragShape"));
  EXPECT_FALSE(f.contains("PressureShape"));  // the faulting value is not stored
  EXPECT_FALSE(f.contains("Wats"));
}

TEST_F(CliTest, JsonSurvivesANameThatIsNotUtf8) {
  // A write failure names the report in its message; the JSON must stay valid.
  std::filesystem::create_symlink("/dev/full", "full-\xff");
  // The byte 0xFF never occurs in UTF-8. Opening the link succeeds and writing to /dev/full fails,
  // which brings the raw name into the error message and so into the JSON.
  const TCliRun r = Run({"--json", "--output=full-\xff"});
  EXPECT_EQ(r.Status, kExitIoError);
  // The parser throws on invalid UTF-8, so a name copied unchanged into the message would fail
  // here.
  EXPECT_NO_THROW(nlohmann::json::parse(r.Out)) << r.Out;
}

// A value such as -100 must not be mistaken for another option, whether it is joined by an equals
// sign or stands as the next argument.
TEST_F(CliTest, TextsBeginningWithAMinusAreValues) {
  for (const auto& args :
       std::vector<std::vector<std::string>>{{"--pressure-difference=-100"}, {"--pressure-difference", "-100"}}) {
    const TCliRun r = Run(args);
    EXPECT_EQ(r.Status, kExitComplete) << r.Err;
    // Report lines end in a carriage return and a line feed, so the search includes both to show
    // that the value closes its line.
    EXPECT_NE(ReadFile("result.txt").find("(kgf/cm2)               =  -100.0\r\n"), std::string::npos);
  }
}

// Only the first "=" ends the option's name; any later one is part of the text.
TEST_F(CliTest, TextsEndingInAnEqualsSign) {
  // For "--output==" the name is everything after the first equals sign, so the report is called
  // "=". By the same rule the diameter's text is "9=", which is no number and is rejected as
  // input, not as a bad command line.
  const struct {
    std::vector<std::string> Args;
    int Status;
    const char* Report;  // the report's name, when one is written
  } cases[] = {
      {{"--output=a="}, kExitComplete, "a="},
      {{"--output=="}, kExitComplete, "="},
      {{"--output", "b="}, kExitComplete, "b="},
      {{"--barrel-diameter=9="}, kExitInputRejected, nullptr},
      {{"--output=", "--json"}, kExitFileNotOpened, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args.front());
    const TCliRun r = Run(c.Args);
    EXPECT_EQ(r.Status, c.Status) << r.Err;
    if (c.Report != nullptr) {
      // None of these options alters the study, so the report must equal the default one whatever
      // its name.
      EXPECT_EQ(ReadFile(c.Report), Golden("default-report.txt"));
    }
  }
}

TEST_F(CliTest, OutputNameIsCutTo255Characters) {
  // Linux file systems commonly limit a name to 255 bytes, so these 260 characters could not be
  // opened uncut. The first 255 must be the name in use.
  const std::string name = std::string(260, 'r');
  ASSERT_EQ(Run({"--output=" + name}).Status, kExitComplete);
  EXPECT_TRUE(std::filesystem::exists(name.substr(0, 255)));
}

TEST_F(CliTest, UnusableCommandLines) {
  // A separator must be a single character that cannot be part of a number itself, which rules out
  // a digit and the exponent's e. Giving an option twice is refused instead of letting one value
  // win.
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus"},
      {"--barrel-diameter"},
      {"--decimal-separator=ab"},
      {"--decimal-separator="},
      {"--decimal-separator=5"},
      {"--decimal-separator", "e"},
      {"--channel-depth=1", "--channel-depth=2"},
      {"stray"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args.front());
    const TCliRun r = Run(args);
    EXPECT_EQ(r.Status, kExitUsage);
    EXPECT_NE(r.Err.find("Usage: morvane-cli"), std::string::npos);
    // The refusal comes before the study runs, so not even the default report may appear.
    EXPECT_FALSE(std::filesystem::exists("result.txt"));
  }
}

TEST_F(CliTest, HelpAndVersion) {
  TCliRun r = Run({"--help"});
  EXPECT_EQ(r.Status, kExitComplete);
  EXPECT_NE(r.Out.find("--pressure-difference TEXT"), std::string::npos);
  EXPECT_NE(r.Out.find("Exit status"), std::string::npos);
  r = Run({"--version"});
  EXPECT_EQ(r.Status, kExitComplete);
  // Searching backwards from position 0 can match at the start alone, which makes this a prefix
  // test.
  EXPECT_EQ(r.Out.rfind("morvane-cli ", 0), 0u);
  // Help and version end the run with success but without a study, so no report is written.
  EXPECT_FALSE(std::filesystem::exists("result.txt"));
}

TEST_F(CliTest, DecimalSeparatorComesFromTheLocaleByDefault) {
  const std::vector<std::string> commaTexts = {
      "--barrel-diameter=9,0", "--channel-depth=0,28", "--screw-pitch=9,0",
      "--flight-width=0,9",    "--length-ratio=10,0",  "--viscosity=2000,0",
      "--density=1,0",         "--screw-speed=50,0",   "--pressure-difference=100,0"};
  // LC_ALL outranks the other locale variables, so the result does not depend on the environment
  // the tests are started in. In the C locale the separator is the dot and the comma texts are
  // rejected.
  setenv("LC_ALL", "C", 1);
  EXPECT_EQ(Run(commaTexts).Status, kExitInputRejected);
  // The installer generates de_DE.UTF-8; elsewhere the comma half is skipped.
  setenv("LC_ALL", "de_DE.UTF-8", 1);
  // Asks whether the locale is installed: setlocale returns null when it is not. A successful call
  // also switches this process, so the next line goes back to C and the run has to find the
  // separator by itself.
  const bool haveComma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  std::setlocale(LC_NUMERIC, "C");
  if (haveComma) {
    const TCliRun r = Run(commaTexts);
    EXPECT_EQ(r.Status, kExitComplete) << r.Err;
    EXPECT_EQ(ReadFile("result.txt"), Golden("default-comma.txt"));
    // Texts written with the dot are now the ones that break the rule.
    EXPECT_EQ(Run({}).Status, kExitInputRejected);
  }
  // Removed before the skip below, which returns from the test at once; otherwise later tests in
  // this process would inherit the German locale.
  unsetenv("LC_ALL");
  // Placed last so that the C locale half has already been checked when the test is reported as
  // skipped.
  if (!haveComma) GTEST_SKIP() << "no de_DE.UTF-8 locale here (scripts/install-deps.sh generates it)";
}

}  // namespace
}  // namespace morvane::cli
