// The result report's layout and its writers' open failures.
#include "report/ResultFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ModelFixture.h"
#include "tests/support/TestSupport.h"

namespace morvane {
namespace {

using test::Golden;
using test::ReadFile;
using test::TTempDir;

// The record behind the default report, as the run leaves it.
TCalcData DefaultRecord() {
  TCalcData d = test::InitialInputs();
  // The results are kept to full double precision, while the report rounds them to a few decimals.
  // Wats, FlowRatio and Qd are the exact values CalcRunTest expects from a run on the initial
  // inputs, so a change in the model has to be carried into both places.
  d.Qd = 24.261083792481077;
  d.Qp = 2.333291918852064;
  d.Fdc = 1.0043528962530708;
  d.Fpc = 1.0258307326271066;
  d.Fde = 0.9868297916876694;
  d.Fpe = 0.9769618953132975;
  d.Output = 78.14648152537454;
  d.Qdr = 24.045775393021604;
  d.Qpr = 2.338419413750899;
  d.Qdav = 23.36602610113232;
  d.Qpav = 2.3938436712602114;
  d.MeanOutput = 75.4998567475396;
  d.Wats = 2123.6012688501683;
  d.FlowRatio = 0.09617426570099029;
  return d;
}

// Cuts at each CR LF and drops it, so "a\r\nb\r\n" gives "a" and "b". Text after the last CR LF is
// not returned but fails the calling test; empty text gives no lines and passes.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t p = text.find("\r\n"); p != std::string::npos; p = text.find("\r\n", start)) {
    lines.push_back(text.substr(start, p - start));
    start = p + 2;
  }
  EXPECT_EQ(start, text.size()) << "text after the last CR LF";
  return lines;
}

TEST(ResultFile, SectionsMakeTheDefaultReportByteForByte) {
  const TCalcData d = DefaultRecord();
  const std::string report = FormatResult1(d, '.') + FormatResult2(d, '.') + FormatWats(d, '.');
  EXPECT_EQ(report, Golden("default-report.txt"));
  // The counts add up to 22, 27 and 33 lines, the totals CalcRunTest uses to tell how many
  // sections reached the disk.
  EXPECT_EQ(SplitLines(FormatResult1(d, '.')).size(), 22u);
  EXPECT_EQ(SplitLines(FormatResult2(d, '.')).size(), 5u);
  EXPECT_EQ(SplitLines(FormatWats(d, '.')).size(), 6u);
}

TEST(ResultFile, EveryLineIsAsciiWithoutTabsAndValuesStartInTheirColumn) {
  const TCalcData d = DefaultRecord();
  const std::vector<std::string> lines = SplitLines(FormatResult1(d, '.') + FormatResult2(d, '.') + FormatWats(d, '.'));
  ASSERT_EQ(lines.size(), 33u);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i + 1) + ": " + lines[i]);
    for (char c : lines[i]) EXPECT_TRUE(c >= 0x20 && c < 0x7f);
    const std::size_t eq = lines[i].find('=');
    // Lines without "=" only have their characters checked.
    if (eq == std::string::npos) continue;
    // "=" in column 49 (inputs), 48 (outputs and WATS) or 40 (indented lines), then two blanks.
    const bool indented = lines[i].rfind("      ", 0) == 0;
    const bool input = i + 1 >= 3 && i + 1 <= 11;
    EXPECT_EQ(eq + 1, indented ? 40u : input ? 49u : 48u);
    EXPECT_EQ(lines[i].substr(eq, 3), "=  ");
  }
  // These indexes also count from 0: 1 and 12 lie in the first section, 23 is the second line of
  // the second section (22 + 1), and 28 the second line of the WATS section (27 + 1).
  EXPECT_EQ(lines[1].size(), 19u);
  EXPECT_EQ(lines[12].size(), 59u);
  EXPECT_EQ(lines[23].size(), 63u);
  EXPECT_EQ(lines[28].size(), 38u);
}

TEST(ResultFile, FlowRatioIsPrintedNegated) {
  TCalcData d = DefaultRecord();
  // The zero row guards the sign: plain negation of 0.0 gives -0.0, which would print as "-0.000".
  const struct {
    double Ratio;
    const char* Ends;
  } cases[] = {{0.0961742, "=  -0.096\r\n"}, {-0.5, "=  0.500\r\n"}, {0.0, "=  0.000\r\n"}};
  for (const auto& c : cases) {
    d.FlowRatio = c.Ratio;
    const std::string text = FormatWats(d, '.');
    // The ratio is the last line of the section, so comparing the tail of the text is enough.
    EXPECT_EQ(text.substr(text.size() - std::string(c.Ends).size()), c.Ends) << c.Ratio;
  }
}

TEST(ResultFile, WritersCreateThenAppend) {
  TTempDir dir;
  TCalcData d = DefaultRecord();
  // Old content is put there first so that the final comparison shows the first writer emptied the
  // file. All three writers share one TReportFile, and the later two add to what is already there.
  test::WriteFile("result.txt", "old content that must go\r\n");
  TReportFile file("result.txt");
  EXPECT_TRUE(WriteResult1(d, file, '.'));
  EXPECT_TRUE(d.FileWritten);
  EXPECT_TRUE(WriteResult2(d, file, '.'));
  EXPECT_TRUE(WriteWats(d, file, '.'));
  EXPECT_TRUE(d.FileWritten);
  EXPECT_EQ(ReadFile("result.txt"), Golden("default-report.txt"));
}

}  // namespace
}  // namespace morvane
