// The characteristic chart: its numbers, the SVG text, and PNG and PDF files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/ChartSvg.h"
#include "cli/CliApp.h"
#include "cli/ProgressBar.h"
#include "melt/Units.h"
#include "report/FormatFixed.h"
#include "study/Characteristic.h"
#include "study/OperatingPoint.h"
#include "tests/cli/CliRun.h"
#include "tests/support/TestSupport.h"

namespace morvane::cli {
namespace {

using test::ReadFile;
using test::RunArgs;
using test::TCliRun;
using test::TTempDir;

// Whether `xml` is well-formed as far as an SVG needs: one root element,
// every element closed in order, attributes quoted, only the five named
// entities and character references.
std::string XmlProblem(const std::string& xml) {
  // Stack of elements opened and not yet closed, innermost last. A closing tag has to match the
  // back, and what is left at the end is an unclosed element.
  std::vector<std::string> open;
  bool rootSeen = false;
  std::size_t i = 0;
  // Looks at each '&' from at up to end in xml. The name runs to the next ';', and a ';' found
  // only beyond end belongs to later text, so the '&' counts as bare and the check fails.
  const auto entityOk = [&](std::size_t at, std::size_t end) {
    for (std::size_t k = at; k < end; ++k) {
      if (xml[k] != '&') continue;
      const std::size_t semi = xml.find(';', k);
      if (semi == std::string::npos || semi > end) return false;
      const std::string name = xml.substr(k + 1, semi - k - 1);
      // rfind with position 0 can only match at the start, so this is a prefix test: a name
      // starting with '#' is accepted as a character reference.
      if (name != "amp" && name != "lt" && name != "gt" && name != "quot" && name != "apos" && name.rfind('#', 0) != 0)
        return false;
    }
    return true;
  };
  // The declaration is stepped over because the loop below would read it as an element, and its
  // trailing '?' would then be reported as an unquoted attribute.
  if (xml.rfind("<?xml ", 0) == 0) i = xml.find("?>") + 2;
  // Each pass takes the text up to the next '<' and then that one tag, and leaves i just past the
  // tag's '>'.
  while (i < xml.size()) {
    const std::size_t lt = xml.find('<', i);
    const std::size_t textEnd = lt == std::string::npos ? xml.size() : lt;
    if (!entityOk(i, textEnd)) return "bad entity in text at " + std::to_string(i);
    // Blank text gives npos, which is never below textEnd, so line breaks before and after the
    // root pass and only visible characters are refused.
    if (open.empty() && xml.find_first_not_of(" \n\r\t", i) < textEnd) return "text outside the root";
    // No tag follows. The text just checked was the last, and elements still open are reported
    // after the loop.
    if (lt == std::string::npos) break;
    // The first '>' ends the tag, wherever it stands. A raw '>' inside an attribute value
    // therefore cuts the tag short and comes out as an unclosed attribute.
    const std::size_t gt = xml.find('>', lt);
    if (gt == std::string::npos) return "unclosed tag";
    std::string tag = xml.substr(lt + 1, gt - lt - 1);
    i = gt + 1;
    if (tag.empty()) return "empty tag";
    if (tag[0] == '/') {
      // The name must equal the innermost open one exactly. In <svg><g></svg> the back is g when
      // /svg arrives, so the document is refused there.
      if (open.empty() || open.back() != tag.substr(1)) return "mismatched </" + tag.substr(1) + ">";
      open.pop_back();
      continue;
    }
    // The slash is taken off before the name and attributes are read: "line/" becomes "line", and
    // the slash is never mistaken for the start of an attribute.
    const bool selfClosing = tag.back() == '/';
    if (selfClosing) tag.pop_back();
    const std::string name = tag.substr(0, tag.find_first_of(" \n\t"));
    // Attributes: name="value" pairs.
    std::size_t a = name.size();
    while (true) {
      a = tag.find_first_not_of(" \n\t", a);
      if (a == std::string::npos) break;
      const std::size_t eq = tag.find('=', a);
      // The size test comes before tag[eq + 1] is read, so a tag that ends in '=' is reported and
      // not read past its end. For <svg a=1/> the character after '=' is 1, hence unquoted.
      if (eq == std::string::npos || eq + 1 >= tag.size() || tag[eq + 1] != '"')
        return "unquoted attribute in <" + name;
      const std::size_t close = tag.find('"', eq + 2);
      if (close == std::string::npos) return "unclosed attribute in <" + name;
      if (!entityOk(eq + 2, close) || tag.find('<', eq + 2) < close) return "bad attribute value in <" + name;
      a = close + 1;
    }
    // With nothing open, this element is a root. The flag is set for a self-closing root too,
    // which is how <svg/><svg/> fails although the stack stays empty throughout.
    if (open.empty()) {
      if (rootSeen) return "second root element";
      rootSeen = true;
    }
    if (!selfClosing) open.push_back(name);
  }
  if (!open.empty()) return "unclosed <" + open.back() + ">";
  // An empty result means no problem was found. Empty or blank input gets here without a tag and
  // is reported as having no root.
  return rootSeen ? "" : "no root element";
}

// The search resumes one character after each match, so overlapping matches would count
// separately. The markers counted in these tests cannot overlap themselves.
std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Tests the checker itself, since the chart tests below rely on an empty result from it meaning a
// well-formed SVG.
TEST(ChartXmlCheck, FindsBrokenDocuments) {
  const struct {
    const char* Xml;
    bool Ok;
  } cases[] = {
      {"<svg><g a=\"1\"><line/></g></svg>", true},
      {"<svg><g></svg>", false},
      {"<svg a=1/>", false},
      {"<svg>a & b</svg>", false},
      {"<svg>a &amp; b</svg>", true},
      {"<svg/><svg/>", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Xml);
    EXPECT_EQ(XmlProblem(c.Xml).empty(), c.Ok) << XmlProblem(c.Xml);
  }
}

TEST(Characteristic, LinesEndOnTheAxesAndPointsLieOnBothLines) {
  study::TStudyDesign design;
  design.Dies = {study::ParseDieText("capillary:radius=0.3,length=3")};
  // The design's own speed, 50, is not in the list but is drawn as well, which makes three speeds.
  const study::TCharacteristic c = study::Characteristic(design, {25, 75});
  EXPECT_EQ(c.CurrentSpeed, 50);
  ASSERT_EQ(c.Lines.size(), 7u);  // 3 speeds x 2 bases + the die
  // One mark for each screw line, where it meets the die line: 3 speeds x 2 bases.
  ASSERT_EQ(c.Marks.size(), 6u);
  for (const study::TChartLine& line : c.Lines) {
    SCOPED_TRACE(static_cast<int>(line.Kind));
    EXPECT_GE(line.To.Pressure, 0);
    EXPECT_LE(line.To.Pressure, c.MaxPressure);
    EXPECT_LE(line.From.Flow, c.MaxFlow);
    // A screw line runs from the flow axis (zero pressure) to the pressure axis (zero flow). The
    // die line is exempt, as it need not end on the pressure axis.
    if (line.Kind != study::TChartLineKind::Die) {
      EXPECT_EQ(line.From.Pressure, 0);
      EXPECT_EQ(line.To.Flow, 0);  // closed discharge lies inside the window
      EXPECT_EQ(line.Current, line.Speed == 50);
    }
  }
  for (const study::TChartMark& mark : c.Marks) {
    SCOPED_TRACE(mark.Speed);
    // Each mark is solved again as a single operating point, on a copy of the design that differs
    // only in screw speed. Pressures must agree exactly, so chart and point cannot drift apart.
    study::TStudyDesign at = design;
    at.Inputs[TInput::ScrewSpeed] = mark.Speed;
    const study::TOperatingPoints p = study::OperatingPoint(at);
    const study::TOperatingPoint& expected = mark.Basis == study::TChartLineKind::ScrewBarrel ? p.Barrel : p.Mean;
    EXPECT_EQ(mark.Point.Pressure, expected.Pressure);
    // The die line passes through the origin, so flow is slope times pressure. The tolerance is
    // relative to the flow and leaves room for rounding only.
    EXPECT_NEAR(mark.Point.Flow, c.DieSlope * mark.Point.Pressure, 1e-12 * mark.Point.Flow);
  }
}

TEST(Characteristic, SpeedsWithoutALineAreNamed) {
  // This design has no die, so there is no die line and nothing to mark. Speeds 50 (the design's)
  // and 100 give 2 x 2 = 4 lines, and 0 goes to Skipped.
  const study::TCharacteristic c = study::Characteristic(study::TStudyDesign{}, {0, 100});
  ASSERT_EQ(c.Skipped.size(), 1u);
  EXPECT_EQ(study::SkippedText(c.Skipped[0]).rfind("0 rpm", 0), 0u) << study::SkippedText(c.Skipped[0]);
  EXPECT_EQ(c.Lines.size(), 4u);
  EXPECT_TRUE(c.Marks.empty());
}

// The expected step is Max / Count taken up to a round number: 27 / 8 = 3.375 becomes 5, and 450 /
// 8 = 56.25 becomes 100. Ticks stop at or below Max, so 27 ends at 25, and a Max of 0 gives none.
TEST(ChartSvg, AxisTicksAreRoundSteps) {
  const struct {
    double Max;
    int Count;
    std::vector<double> Ticks;
  } cases[] = {
      {10, 5, {0, 2, 4, 6, 8, 10}},
      {27, 8, {0, 5, 10, 15, 20, 25}},
      {0.9, 4, {0, 0.5}},
      {450, 8, {0, 100, 200, 300, 400}},
      {0, 8, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Max);
    EXPECT_EQ(AxisTicks(c.Max, c.Count), c.Ticks);
  }
}

// Each test gets its own temporary directory, which is also the working directory, so the relative
// names passed to --out and ReadFile refer to files in it.
class ChartCliTest : public ::testing::Test {
 protected:
  TTempDir Dir;
};

TEST_F(ChartCliTest, SvgHoldsTheLinesPointsAndLabels) {
  const TCliRun r = RunArgs({"chart", "--die", "capillary:radius=0.3,length=3", "--die",
                             "slit:width=4,height=0.3,length=2", "--speeds", "30,70", "--out", "chart.svg"});
  ASSERT_EQ(r.Status, kExitComplete) << r.Err;
  EXPECT_EQ(r.Out, "");
  const std::string svg = ReadFile("chart.svg");
  EXPECT_EQ(XmlProblem(svg), "");
  EXPECT_NE(svg.find("<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\""), std::string::npos);
  EXPECT_EQ(Count(svg, "class=\"screw\""), 6u);  // 30, 50 and 70 rpm on both bases
  // Two dies were given, but they work in series and are drawn as one combined line.
  EXPECT_EQ(Count(svg, "class=\"die\""), 1u);
  EXPECT_EQ(Count(svg, "class=\"point\""), 6u);
  EXPECT_EQ(Count(svg, " kg/hr"), 6u);
  EXPECT_NE(svg.find("50 rpm (this design)"), std::string::npos);
  EXPECT_NE(svg.find("\u0394P (kgf/cm\u00b2)"), std::string::npos);
  EXPECT_NE(svg.find("Q (cm\u00b3/s)"), std::string::npos);
  EXPECT_NE(svg.find("Dies in series: capillary:"), std::string::npos);
}

// A still screw (0 rpm, which the bounds allow) conveys nothing: its line is
// the back flow alone, below the chart. Beside other speeds the chart draws
// them and says so of 0 rpm; alone, nothing is drawn, the file is not
// written, and the message says why and what draws the screw.
TEST_F(ChartCliTest, AStillScrewIsNamedAsConveyingNothing) {
  // The same sentence is expected twice: as a note inside the SVG and within the error message
  // when nothing can be drawn.
  const std::string still = "0 rpm: a still screw conveys nothing, its line is the back flow alone (below the chart)";
  const struct {
    const char* Name;
    std::vector<std::string> Melt;
  } melts[] = {{"the report's melt", {}},
               {"a power law", {"--melt", "power-law", "--consistency", "20000", "--flow-index", "0.4"}}};
  for (const auto& m : melts) {
    SCOPED_TRACE(m.Name);
    // The design's own speed is the still one here, so the lines left to draw come from --speeds
    // alone.
    std::vector<std::string> drawn = {
        "chart", "--screw-speed", "0", "--speeds", "25,50", "--die", "capillary:radius=0.2,length=2",
        "--out", "still.svg"};
    drawn.insert(drawn.end(), m.Melt.begin(), m.Melt.end());
    const TCliRun r = RunArgs(drawn);
    ASSERT_EQ(r.Status, kExitComplete) << r.Err;
    const std::string svg = ReadFile("still.svg");
    EXPECT_EQ(Count(svg, "class=\"screw\""), 4u);  // 25 and 50 rpm on both bases
    EXPECT_NE(svg.find(still), std::string::npos);

    // Without --speeds there is no moving screw to fall back on, so the command has to fail and
    // not leave an empty chart.
    std::vector<std::string> alone = {"chart", "--screw-speed", "0", "--out", "alone.svg"};
    alone.insert(alone.end(), m.Melt.begin(), m.Melt.end());
    const TCliRun a = RunArgs(alone);
    EXPECT_EQ(a.Status, kExitNoSolution);
    EXPECT_NE(a.Err.find("No screw line to draw: " + still + "; give --speeds above 0"), std::string::npos) << a.Err;
    EXPECT_FALSE(std::filesystem::exists("alone.svg"));
  }
}

// The title gives the screw in the chart's units: the report's as entered,
// another system's to six digits.
TEST_F(ChartCliTest, TheTitleGivesTheScrewInTheChartsUnits) {
  // One design in three systems. In US units 9 cm / 2.54 = 3.54331 in and 0.28 cm / 2.54 =
  // 0.110236 in; in SI 2000 P is 200 Pa·s.
  const struct {
    const char* Units;
    const char* Title;
  } cases[] = {
      {"legacy", "Characteristic: D 9 cm, H 0.28 cm, t 9 cm, e 0.9 cm, L/D 10, 2000 P, 1 g/cm\u00b3"},
      {"si", "Characteristic: D 90 mm, H 2.8 mm, t 90 mm, e 9 mm, L/D 10, 200 Pa\u00b7s, 1000 kg/m\u00b3"},
      {"us",
       "Characteristic: D 3.54331 in, H 0.110236 in, t 3.54331 in, e 0.354331 in, L/D 10, 0.0290075 "
       "lbf\u00b7s/in\u00b2, 62.428 lb/ft\u00b3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Units);
    const TCliRun r = RunArgs({"chart", "--units", c.Units, "--out", "title.svg"});
    ASSERT_EQ(r.Status, kExitComplete) << r.Err;
    const std::string svg = ReadFile("title.svg");
    EXPECT_NE(svg.find(c.Title), std::string::npos) << svg.substr(0, 2000);
  }
}

TEST_F(ChartCliTest, PngAndPdfThroughTheRenderer) {
  // PNG and PDF need a separate program that a build may leave out, so the test is skipped when it
  // is absent.
  if (!std::filesystem::exists(std::filesystem::path(MORVANE_BIN_DIR) / "morvane-chart-render"))
    GTEST_SKIP() << "morvane-chart-render is not built (MORVANE_BUILD_CHART_RENDER=OFF)";
  // The temporary SVG goes to TMPDIR: here, to see that it is removed.
  const char* previous = std::getenv("TMPDIR");
  // The text is copied before setenv, which may invalidate the pointer from getenv. Afterwards
  // previous only tells whether the variable was set at all.
  const std::string saved = previous ? previous : "";
  setenv("TMPDIR", Dir.Path().c_str(), 1);
  // Each file is recognised by its opening bytes. The upper-case extension checks that the format
  // is chosen regardless of case.
  const struct {
    const char* Name;
    std::string Magic;
  } cases[] = {{"chart.png", std::string("\x89PNG\r\n\x1a\n", 8)}, {"chart.PDF", "%PDF-"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TCliRun r = RunArgs({"chart", "--die", "capillary:radius=0.3,length=3", "--out", c.Name});
    ASSERT_EQ(r.Status, kExitComplete) << r.Err;
    const std::string bytes = ReadFile(c.Name);
    EXPECT_EQ(bytes.substr(0, c.Magic.size()), c.Magic);
    EXPECT_GT(bytes.size(), 1000u);
  }
  // The environment belongs to the whole process, so later tests would see the change. A variable
  // that was unset is removed again, not set to an empty string.
  if (previous)
    setenv("TMPDIR", saved.c_str(), 1);
  else
    unsetenv("TMPDIR");
  // No temporary SVG is left behind.
  for (const auto& entry : std::filesystem::directory_iterator("."))
    EXPECT_NE(entry.path().extension(), ".svg") << entry.path();
}

// A melt beyond the report's is drawn as its own curves, and the operating
// point marked on them is point's for the same melt, as point prints it.
TEST_F(ChartCliTest, AMeltsCurvesAndPointsArePointsOwn) {
  const struct {
    const char* Name;
    std::vector<std::string> Melt;
  } cases[] = {
      {"power law with a clearance",
       {"--melt", "power-law", "--consistency", "20000", "--flow-index", "0.4", "--flight-clearance", "0.02"}},
      {"Newtonian at a temperature",
       {"--melt-temperature", "230", "--reference-temperature", "0", "--temperature-sensitivity", "0.02"}},
      {"in US units",
       {"--units", "us", "--melt", "power-law", "--consistency", "0.29", "--flow-index", "0.5", "--flight-clearance",
        "0.008"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Both commands get the same die and melt options. The die text stays at index 2 in both lists
    // because the melt options are appended, and the US case relies on that to replace it.
    std::vector<std::string> chart = {"chart", "--die", "capillary:radius=0.2,length=2", "--out", "melt.svg"};
    std::vector<std::string> point = {"point", "--die", "capillary:radius=0.2,length=2", "--json"};
    chart.insert(chart.end(), c.Melt.begin(), c.Melt.end());
    point.insert(point.end(), c.Melt.begin(), c.Melt.end());
    const bool us = c.Melt.front() == "--units";
    if (us) {  // the die in inches
      chart[2] = "capillary:radius=0.07874015748031496,length=0.7874015748031495";
      point[2] = chart[2];
    }
    const TCliRun drawn = RunArgs(chart);
    ASSERT_EQ(drawn.Status, kExitComplete) << drawn.Err;
    const TCliRun found = RunArgs(point);
    ASSERT_EQ(found.Status, kExitComplete) << found.Err;
    const std::string svg = ReadFile("melt.svg");
    EXPECT_EQ(XmlProblem(svg), "");
    EXPECT_EQ(Count(svg, "<polyline "), 11u);  // 5 speeds on both bases, the dies
    const nlohmann::json p = nlohmann::json::parse(found.Out);
    // The numbers in point's JSON are read as legacy units even when --units us was given, so they
    // are converted here before being compared with the chart's labels.
    const auto shown = [&](melt::TQuantity q, double value) {
      return FormatFixed(melt::FromLegacy(q, us ? melt::TUnitSystem::Us : melt::TUnitSystem::Legacy, value), 9, 1);
    };
    const std::string label = "(1) " + shown(melt::TQuantity::MassFlow, p["barrel"]["output"].get<double>()) +
                              (us ? " lb/h, " : " kg/hr, ") +
                              shown(melt::TQuantity::Pressure, p["barrel"]["pressure_difference"].get<double>()) +
                              (us ? " psi" : " kgf/cm\u00b2");
    // The surrounding '>' and '<' make the label the entire text of its element, so a longer or
    // cut-off number cannot match.
    EXPECT_NE(svg.find(">" + label + "<"), std::string::npos) << label;
    // For the mean basis only the mass flow is compared; the space after it ends the number.
    const std::string mean = "(2) " + shown(melt::TQuantity::MassFlow, p["mean"]["output"].get<double>());
    EXPECT_NE(svg.find(">" + mean + " "), std::string::npos) << mean;
  }
}

// The bar has 20 cells: 250 of 1000 rows fills 5. In 2 s that is 125 rows/s, so the other 750 take
// 6 s. In the last case 9999999 s are left, which shows that hours grow past two digits. With no
// time elapsed, rate and remaining time are left out.
TEST(ProgressBar, Line) {
  const struct {
    std::uint64_t Done, Total;
    double Seconds;
    const char* Line;
  } cases[] = {
      {0, 1000, 0, "[....................]   0%  0/1000 rows"},
      {250, 1000, 2, "[#####...............]  25%  250/1000 rows  125 rows/s  0:06 left"},
      {1000, 1000, 4, "[####################] 100%  1000/1000 rows  250 rows/s  0:00 left"},
      {1, 10000000, 1, "[....................]   0%  1/10000000 rows  1 rows/s  2777:46:39 left"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Line);
    EXPECT_EQ(TProgressBar::Line(c.Done, c.Total, c.Seconds), c.Line);
  }
}

}  // namespace
}  // namespace morvane::cli
