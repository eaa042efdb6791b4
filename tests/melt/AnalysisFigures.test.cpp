// The analysis figures' table: every row found by its id, each reading a
// figure of its own.
#include "melt/AnalysisFigures.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace morvane::melt {
namespace {

TEST(AnalysisFigures, EachRowIsFoundByItsIdAndReadsAFigureOfItsOwn) {
  TMeltAnalysis a;
  a.Flow = {1, 2, 3, 4};
  a.Power.Shaft = 5;
  a.Power.Dissipation = 6;
  a.Power.PressureWork = 7;
  a.Power.Clearance = 8;
  a.Power.TemperatureRise = 9;
  a.Power.SpecificEnergy = 10;
  std::set<double> read;
  std::set<std::string_view> keys;
  for (std::size_t i = 0; i < kAnalysisFigures.size(); ++i) {
    const TAnalysisFigureInfo& f = kAnalysisFigures[i];
    SCOPED_TRACE(std::string(f.Key));
    EXPECT_EQ(static_cast<std::size_t>(f.Id), i);
    EXPECT_EQ(&AnalysisFigureInfo(f.Id), &f);
    const std::optional<double> value = f.Get(a);
    ASSERT_TRUE(value);
    read.insert(*value);
    keys.insert(f.Key);
  }
  EXPECT_EQ(read.size(), kAnalysisFigureCount);
  EXPECT_EQ(keys.size(), kAnalysisFigureCount);
  // Without forward flow the analysis has no temperature rise or specific energy.
  a.Power.TemperatureRise.reset();
  a.Power.SpecificEnergy.reset();
  EXPECT_FALSE(AnalysisFigureInfo(TAnalysisFigure::TemperatureRise).Get(a));
  EXPECT_FALSE(AnalysisFigureInfo(TAnalysisFigure::SpecificEnergy).Get(a));
}

}  // namespace
}  // namespace morvane::melt
