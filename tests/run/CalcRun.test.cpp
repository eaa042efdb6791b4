// The calculation run end to end: every outcome, what it leaves on disk and
// what it asks of its surroundings.
#include "run/CalcRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <filesystem>
#include <string>

#include "tests/support/TestSupport.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TRecordingHost;
using test::TTempDir;
using test::WriteFile;

constexpr const char* kOldReport = "an older report\r\n";

// GoogleTest builds a new fixture for each test, so changes to Texts and events recorded in Host
// do not carry over. Within a single test they do, which is why the table-driven tests below make
// their own host and texts for each row.
class CalcRunTest : public ::testing::Test {
 protected:
  TTempDir Dir;
  TRecordingHost Host;
  TInputTexts Texts = InitialInputTexts();

  // The separator is fixed to a dot here; tests that need a comma call RunCalculation themselves.
  TRunResult Run(const std::string& fileName = "result.txt") { return RunCalculation(Texts, fileName, '.', Host); }
  // Counts CR LF pairs, so an unfinished last line is not counted: "a\r\nb" gives 1.
  static std::size_t Lines(const std::string& text) {
    std::size_t n = 0;
    for (std::size_t p = text.find("\r\n"); p != std::string::npos; p = text.find("\r\n", p + 2)) ++n;
    return n;
  }
};

TEST_F(CalcRunTest, InitialInputsCompleteTheReport) {
  const TRunResult r = Run();
  EXPECT_EQ(r.Outcome, TRunOutcome::Complete);
  // The whole list is compared, so any further event, such as a message or an error, fails the
  // test too.
  EXPECT_EQ(Host.Events, (std::vector<std::string>{"finished", "refresh"}));
  // The report is complete on disk before the dialog shows; the list re-reads after it.
  EXPECT_EQ(Host.FilesWhenFinished, std::vector<std::string>{"result.txt"});
  const std::string report = ReadFile("result.txt");
  EXPECT_EQ(report.size(), 1532u);
  EXPECT_EQ(Lines(report), 33u);

  const TCalcData& d = r.Data;
  // The tolerances are half a unit of the last decimal given: 5e-4 for three decimals, 5e-3 for
  // two.
  EXPECT_NEAR(d.Qdr, 24.046, 5e-4);
  EXPECT_NEAR(d.Qpr, 2.338, 5e-4);
  EXPECT_NEAR(d.Output, 78.15, 5e-3);
  EXPECT_NEAR(d.MeanOutput, 75.50, 5e-3);
  // Pitch 9 times length ratio 10. This and the next two are compared exactly, without a
  // tolerance.
  EXPECT_EQ(d.AxialLength, 90.0);
  EXPECT_EQ(d.Wats, 2123.6012688501683);
  EXPECT_EQ(d.FlowRatio, 0.09617426570099029);
  for (const TCalcField& field : kCalcFields) EXPECT_TRUE(IsSet(d.*field.Member)) << field.Name;
}

TEST_F(CalcRunTest, RoundingModeLeftByOthersDoesNotChangeTheFigures) {
  std::fesetround(FE_UPWARD);
  const TRunResult r = Run();
  // The mode is put back before the first assertion, because a failing ASSERT returns from the
  // test at once and would leave upward rounding in force for the tests that follow.
  std::fesetround(FE_TONEAREST);
  ASSERT_EQ(r.Outcome, TRunOutcome::Complete);
  EXPECT_EQ(r.Data.Wats, 2123.6012688501683);
  EXPECT_EQ(r.Data.Qd, 24.261083792481077);
}

TEST_F(CalcRunTest, AxialLengthIsPitchTimesLengthRatio) {
  // The length ratio stays at 10, so the length must come out as 4.5 * 10 = 45.
  Texts[TInput::ScrewPitch] = "4.5";
  const TRunResult r = Run();
  ASSERT_EQ(r.Outcome, TRunOutcome::Complete);
  EXPECT_EQ(r.Data.AxialLength, 45.0);
}

TEST_F(CalcRunTest, RejectedInputShowsOneMessageAndTouchesNothing) {
  WriteFile("result.txt", kOldReport);
  // Two fields are bad: a comma where the separator is a dot, and a word instead of a number. The
  // single expected message shows that the run reports once, not once for each bad field.
  Texts[TInput::ChannelDepth] = "0,28";
  Texts[TInput::LengthRatio] = "ten";
  const TRunResult r = Run();
  EXPECT_EQ(r.Outcome, TRunOutcome::InputRejected);
  EXPECT_EQ(Host.Events, std::vector<std::string>{"message:Input data is not proper, change and try again!"});
  EXPECT_EQ(ReadFile("result.txt"), kOldReport);
  // The fields before the bad one were read; the rest were not.
  EXPECT_EQ(r.Data.BarrelDiameter, 9.0);
  EXPECT_FALSE(IsSet(r.Data.ChannelDepth));
  EXPECT_FALSE(IsSet(r.Data.LengthRatio));
  EXPECT_FALSE(r.Data.InputValid);
}

TEST_F(CalcRunTest, ValueTooLargeForADoubleIsRejectedInput) {
  // The largest double is about 1.8e308, so this text is a well-formed number that no finite
  // double can hold.
  Texts[TInput::PressureDifference] = "1e400";
  EXPECT_EQ(Run().Outcome, TRunOutcome::InputRejected);
  EXPECT_EQ(Host.Messages.size(), 1u);
}

struct TFaultRow {
  const char* Name;
  TInput Field;
  const char* Text;
  std::size_t Sections;  // report sections on disk afterwards
  const char* MessageStart;
};

TEST_F(CalcRunTest, FaultsLeaveTheSectionsWrittenBeforeThem) {
  // Each row changes one initial input. A depth of 4.5 is half the barrel diameter of 9, and a
  // flight width of 9.0 equals the pitch. With the screw standing still the flows and both output
  // rates can still be computed; only the strain divides by zero, so two sections are already on
  // disk.
  const TFaultRow rows[] = {
      {"zero L/D", TInput::LengthRatio, "0", 0, "Floating point division by zero in the barrel-diameter flows"},
      {"no channel depth", TInput::ChannelDepth, "0", 0,
       "Invalid floating point operation in the curvature correction factors"},
      {"depth half the diameter", TInput::ChannelDepth, "4.5", 0,
       "Floating point division by zero in the curvature correction factors"},
      {"flight as wide as the pitch", TInput::FlightWidth, "9.0", 0,
       "Floating point division by zero in the drag-flow edge-effect"},
      {"screw standing still", TInput::ScrewSpeed, "0", 2,
       "Floating point division by zero in the weighted average total strain"},
  };
  for (const TFaultRow& row : rows) {
    SCOPED_TRACE(row.Name);
    TRecordingHost host;
    TInputTexts texts = InitialInputTexts();
    texts[row.Field] = row.Text;
    // Removing a missing file is no error, so this also works for the first row. It keeps the
    // check for an absent report independent of the order of the rows.
    fs::remove("result.txt");
    const TRunResult r = RunCalculation(texts, "result.txt", '.', host);
    EXPECT_EQ(r.Outcome, TRunOutcome::FloatFault);
    ASSERT_EQ(host.Events.size(), 1u);
    // rfind with position 0 matches only at the start of the text, so this is a prefix test, and
    // the rest of the message is left open.
    EXPECT_EQ(host.Errors.at(0).rfind(row.MessageStart, 0), 0u) << host.Errors.at(0);
    // Indexed by the number of sections written: 22 lines after the first, 22 + 5 = 27 after the
    // second, 27 + 6 = 33 after the third.
    const std::size_t lines[] = {0, 22, 27, 33};
    if (row.Sections == 0) {
      EXPECT_FALSE(fs::exists("result.txt"));
    } else {
      EXPECT_EQ(Lines(ReadFile("result.txt")), lines[row.Sections]);
    }
  }
}

// Inputs that describe no screw change nothing the run did before: the same
// outcome, events and report. The run warns once, before anything else it
// shows, naming each input and its range with the run's separator.
TEST_F(CalcRunTest, NoScrewIsWarnedOfBeforeWhateverTheRunShows) {
  struct TRow {
    const char* Name;
    TInput Field;
    const char* Text;
    char Separator;
    TRunOutcome Outcome;
    const char* Warning;  // nullptr: none
  } const rows[] = {
      {"a screw", TInput::ChannelDepth, "0.35", '.', TRunOutcome::Complete, nullptr},
      {"negative depth", TInput::ChannelDepth, "-0.35", '.', TRunOutcome::Complete,
       "Channel Depth (cm) = -0.35 describes no screw: it must be above 0 and below half the barrel diameter (4.5)."},
      {"negative depth, decimal comma", TInput::ChannelDepth, "-0,35", ',', TRunOutcome::Complete,
       "Channel Depth (cm) = -0,35 describes no screw: it must be above 0 and below half the barrel diameter (4,5)."},
      {"no depth", TInput::ChannelDepth, "0", '.', TRunOutcome::FloatFault,
       "Channel Depth (cm) = 0 describes no screw: it must be above 0 and below half the barrel diameter (4.5)."},
      {"depth beyond half the diameter", TInput::ChannelDepth, "5", '.', TRunOutcome::FloatFault,
       "Channel Depth (cm) = 5 describes no screw: it must be above 0 and below half the barrel diameter (4.5)."},
      {"flight as wide as the pitch", TInput::FlightWidth, "9.0", '.', TRunOutcome::FloatFault,
       "Flight Width para. to Screw Axis (cm) = 9 describes no screw: it must be at least 0 and below the screw "
       "pitch (9)."},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    TRecordingHost host;
    TInputTexts texts = InitialInputTexts();
    // The initial texts use dots and are converted first. The row's own text goes in afterwards
    // exactly as the table gives it, already in the row's separator.
    if (row.Separator != '.')
      for (auto& text : texts) std::replace(text.begin(), text.end(), '.', row.Separator);
    texts[row.Field] = row.Text;
    fs::remove("result.txt");
    const TRunResult r = RunCalculation(texts, "result.txt", row.Separator, host);
    EXPECT_EQ(r.Outcome, row.Outcome);
    // A negative depth completes despite its warning, so a warning alone must not stop the run or
    // shorten the report. Warnings are recorded apart from Events, which is why the expected list
    // is the same with and without one.
    if (row.Outcome == TRunOutcome::Complete) {
      EXPECT_EQ(host.Events, (std::vector<std::string>{"finished", "refresh"}));
      EXPECT_EQ(Lines(ReadFile("result.txt")), 33u);
    } else {
      EXPECT_EQ(host.Events.size(), 1u);
      EXPECT_EQ(host.Errors.size(), 1u);
    }
    if (!row.Warning) {
      EXPECT_TRUE(host.Warnings.empty());
      EXPECT_TRUE(r.Warnings.empty());
      continue;
    }
    EXPECT_EQ(host.Warnings, std::vector<std::string>{row.Warning});
    // No event had been recorded when the warning came, neither the fault's error nor the finished
    // dialog.
    EXPECT_EQ(host.EventsBeforeWarnings, 0u);
    // Stops the test here if the list is empty, since the next line reads its first element.
    ASSERT_EQ(r.Warnings.size(), 1u);
    EXPECT_EQ(r.Warnings[0].Input, row.Field);
  }
}

TEST_F(CalcRunTest, FaultInTheMeanOutputLeavesTheFirstSection) {
  // The corrected flows nearly cancel, the mean-diameter ones do not: with
  // an enormous density only the second output rate leaves the double range.
  Texts[TInput::PressureDifference] = "1028.29";
  // 1e308 still fits in a double and is accepted as input, but a further factor above about 1.8
  // takes it out of range.
  Texts[TInput::Density] = "1e308";
  const TRunResult r = Run();
  ASSERT_EQ(r.Outcome, TRunOutcome::FloatFault) << r.Message;
  EXPECT_EQ(Host.Errors.at(0), "Floating point overflow in the output rate (2) (MeanOutput).");
  // Only the first section is on disk, because the mean output has to be known before the second
  // is written.
  EXPECT_EQ(Lines(ReadFile("result.txt")), 22u);
}

TEST_F(CalcRunTest, RelativeNameWithDirectoryResolvesBelowTheCurrentDirectory) {
  fs::create_directory("sub");
  EXPECT_EQ(Run("sub/study-1.txt").Outcome, TRunOutcome::Complete);
  EXPECT_EQ(ReadFile("sub/study-1.txt").size(), 1532u);
}

TEST_F(CalcRunTest, FileNameIsCutToItsFirst255Characters) {
  // The name has 250 + 13 = 263 characters. The cut at 255 keeps the 250 letters "a" and "bcdef",
  // so the extension is lost as well.
  const std::string longName = std::string(250, 'a') + "bcdefghij.txt";
  const TRunResult r = Run(longName);
  EXPECT_EQ(r.ResultFileName, longName.substr(0, 255));
  EXPECT_EQ(r.Outcome, TRunOutcome::Complete);
  EXPECT_TRUE(fs::exists(longName.substr(0, 255)));
}

TEST_F(CalcRunTest, FileNameCutNeverSplitsACharacter) {
  std::string name;
  // 300 characters make 600 bytes. A cut at 255 bytes would fall in the middle of the 128th
  // character, as 255 is odd.
  for (int i = 0; i < 300; ++i) name += "\xc3\xa9";  // e with acute accent, two bytes
  const TRunResult r = Run(name);
  EXPECT_EQ(r.ResultFileName.size(), 510u);  // 255 characters of two bytes
}

TEST_F(CalcRunTest, AnExistingReportIsReplacedWhole) {
  // The old file is longer than the 1532 bytes of a report, so overwriting without emptying it
  // would leave a tail and show in the size.
  WriteFile("result.txt", std::string(5000, 'x'));
  ASSERT_EQ(Run().Outcome, TRunOutcome::Complete);
  EXPECT_EQ(ReadFile("result.txt").size(), 1532u);
}

TEST_F(CalcRunTest, CommaSeparatorReadsAndWritesCommas) {
  for (auto& text : Texts) std::replace(text.begin(), text.end(), '.', ',');
  const TRunResult r = RunCalculation(Texts, "result.txt", ',', Host);
  ASSERT_EQ(r.Outcome, TRunOutcome::Complete);
  const std::string report = ReadFile("result.txt");
  EXPECT_NE(report.find("=  9,00\r\n"), std::string::npos);
  // The ratio of about 0.096 is printed with its sign turned, here with a decimal comma.
  EXPECT_NE(report.find("=  -0,096\r\n"), std::string::npos);
  // No value anywhere is written with a dot.
  for (std::size_t eq = report.find("=  "); eq != std::string::npos; eq = report.find("=  ", eq + 1)) {
    // The value runs from behind "=  " to the next CR LF. For "=  9,00\r\n" with eq at 0 the CR is
    // at 7, so the length is 7 - 0 - 3 = 4 and the value "9,00".
    const std::string value = report.substr(eq + 3, report.find("\r\n", eq) - eq - 3);
    EXPECT_EQ(value.find('.'), std::string::npos) << value;
  }
}

}  // namespace
}  // namespace morvane
