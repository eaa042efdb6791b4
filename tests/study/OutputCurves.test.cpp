// Output against a melt property: the curves span the property's range, meet
// the analysis of the design at the melt's own value, and say why a curve is
// flat or missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "melt/Analysis.h"
#include "study/Characteristic.h"
#include "study/MeltOperatingPoint.h"
#include "study/OutputCurves.h"

namespace morvane::study {
namespace {

TStudyDesign PowerLawDesign(bool withDie) {
  TStudyDesign d;
  d.Melt.Melt.Model = melt::TMeltModel::PowerLaw;
  d.Melt.Melt.Consistency = 20000;
  d.Melt.Melt.FlowIndex = 0.4;
  d.Melt.Melt.ReferenceTemperature = 200;
  d.Melt.Melt.TemperatureSensitivity = 0.01;
  if (withDie) d.Dies.push_back(ParseDieText("capillary:radius=0.2,length=2"));
  return d;
}

const TOutputPoint* At(const std::vector<TOutputPoint>& points, double x) {
  const auto at =
      std::find_if(points.begin(), points.end(), [x](const TOutputPoint& p) { return std::abs(p.X - x) < 1e-9; });
  return at == points.end() ? nullptr : &*at;
}

TEST(OutputCurvesTest, FlowIndexCurvesSpanTheRangeAndMeetTheAnalysisAndTheOperatingPoint) {
  const TStudyDesign design = PowerLawDesign(true);
  const TOutputCurves curves = OutputCurves(design, TOutputAgainst::FlowIndex);
  EXPECT_TRUE(curves.Note.empty()) << curves.Note;
  ASSERT_EQ(curves.AtPressure.size(), 41u);
  ASSERT_EQ(curves.OperatingPoint.size(), 41u);
  EXPECT_EQ(curves.AtPressure.front().X, 0.2);
  EXPECT_EQ(curves.AtPressure.back().X, 1.0);  // exactly, not a sum short of it
  const TOutputPoint* own = At(curves.AtPressure, 0.4);
  ASSERT_NE(own, nullptr);
  const double analysed = melt::AnalyzeDesign(design.Inputs, design.Melt).Flow.Output;
  EXPECT_NEAR(own->Output, analysed, 1e-9 * analysed);
  const TOutputPoint* point = At(curves.OperatingPoint, 0.4);
  ASSERT_NE(point, nullptr);
  EXPECT_DOUBLE_EQ(point->Output, MeltOperatingPoint(design).Barrel.Output);
}

TEST(OutputCurvesTest, NewtonianMeltIsDrawnAsThePowerLawOfItsViscosity) {
  TStudyDesign design;  // the report's Newtonian melt
  const TOutputCurves curves = OutputCurves(design, TOutputAgainst::FlowIndex, 5);
  ASSERT_EQ(curves.AtPressure.size(), 5u);
  EXPECT_TRUE(curves.OperatingPoint.empty());  // no dies, no operating point
  // At n = 1 the power law of consistency mu is the Newtonian melt itself.
  const double newtonian = melt::AnalyzeDesign(design.Inputs, design.Melt).Flow.Output;
  EXPECT_NEAR(curves.AtPressure.back().Output, newtonian, 1e-9 * std::abs(newtonian));
}

TEST(OutputCurvesTest, TemperatureCurveSpansFiftyKelvinEitherSideAndNamesAFlatCurve) {
  TStudyDesign design = PowerLawDesign(false);
  TOutputCurves curves = OutputCurves(design, TOutputAgainst::MeltTemperature, 3);
  ASSERT_EQ(curves.AtPressure.size(), 3u);
  EXPECT_EQ(curves.AtPressure.front().X, 150.0);
  EXPECT_EQ(curves.AtPressure.back().X, 250.0);
  EXPECT_TRUE(curves.Note.empty());
  design.Melt.Melt.TemperatureSensitivity = 0;
  curves = OutputCurves(design, TOutputAgainst::MeltTemperature, 3);
  EXPECT_EQ(curves.AtPressure.front().Output, curves.AtPressure.back().Output);
  EXPECT_EQ(curves.Note, "The temperature sensitivity b is 0: the output does not change with the melt temperature.");
}

struct TSpeedsCase {
  const char* Text;
  std::vector<double> Speeds;
};

TEST(ChartSpeedsTest, TextGivesSortedSpeedsWithTheDesignsOwn) {
  const TSpeedsCase cases[] = {
      {"", {25, 37.5, 50, 62.5, 75}}, {"   ", {25, 37.5, 50, 62.5, 75}}, {"70,30", {30, 50, 70}},
      {"50,30,30", {30, 50}},         {"20:80:4", {20, 40, 50, 60, 80}},
  };
  for (const TSpeedsCase& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(ChartSpeeds(50, c.Text), c.Speeds);
  }
}

TEST(ChartSpeedsTest, RefusesTextsThatDoNotGiveDrawableSpeeds) {
  for (const char* text : {"fast", "30,-10", "0", "30,inf", "5:120:25"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(ChartSpeeds(50, text), TStudyError);
  }
  // A design that does not turn is the chart's to refuse, not the text's.
  EXPECT_EQ(ChartSpeeds(0, ""), std::vector<double>{0});
}

}  // namespace
}  // namespace morvane::study
