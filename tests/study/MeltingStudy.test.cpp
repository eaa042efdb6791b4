// Melting as the studies take it: which data make a profile melt (given
// over a material's), what it lacks named by its datum, the warning and the
// speed that melts the solids that reach the discharge, a seek on the
// melting length, a sweep's melting columns, and a stop asked for in any of
// them.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "model/StopToken.h"
#include "screw/ScrewError.h"
#include "study/GoalSeek.h"
#include "study/MeltingSettings.h"
#include "study/ScrewProfile.h"
#include "study/StudyDesign.h"
#include "study/Sweep.h"

namespace morvane::study {
namespace {

// A feed zone, a compression and a metering zone under a barrel at 200
// degC, the report's melt, fed with solids of the order of a polyethylene (for the arithmetic,
// not a grade).
TStudyDesign Melting() {
  TStudyDesign d;
  d.Profile.Zones = {{4, 0.8, 0.8, {}}, {6, 0.8, 0.3, {}}, {10, 0.3, 0.3, {}}};
  d.Profile.BarrelTemperature = 200;
  TMeltingValues& m = d.Profile.Melting.Given;
  m.SolidDensity = 0.55;
  m.SolidTemperature = 25;
  m.MeltingPoint = 110;
  m.HeatOfFusion = 130;
  m.SolidHeatCapacity = 2.3;
  m.MeltConductivity = 0.25;
  return d;
}

// A profile that takes minutes: a Carreau-Yasuda melt with an
// infinite-shear viscosity (no table: every plate by quadrature), fed with
// solids through a short screw into a narrow die, where the march's trial
// stages reach temperatures at which a plate alone takes a second.
TStudyDesign SlowProfile() {
  TStudyDesign d = Melting();
  d.Profile.Zones = {{2, 0.8, 0.8, {}}, {1, 0.8, 0.8, {}}};
  d.Profile.HeatTransfer = 500;
  d.Profile.Melting.Given.SolidDensity = 0.5;
  melt::TMelt& m = d.Melt.Melt;
  m.Model = melt::TMeltModel::CarreauYasuda;
  m.ZeroShearViscosity = 50000;
  m.RelaxationTime = 0.5;
  m.YasudaA = 0.7;
  m.FlowIndex = 0.35;
  m.InfiniteShearViscosity = 10;
  m.Temperature = 190;
  m.ReferenceTemperature = 200;
  m.TemperatureSensitivity = 0.01;
  d.Dies = {ParseDieText("capillary:radius=0.1,length=3")};
  return d;
}

// Waits for `work` with a generous bound: a guard against a hang, never a
// measure of its time.
template <class T>
bool Finishes(std::future<T>& work) {
  return work.wait_for(std::chrono::minutes(1)) == std::future_status::ready;
}

TEST(MeltingStudy, AMeltingPointMakesTheProfileMeltAndAMaterialsAloneDoesNot) {
  TStudyDesign d = Melting();
  ASSERT_TRUE(ProfileMelting(d));
  EXPECT_EQ(ProfileMelting(d)->Data.MeltDensity, d.Inputs[TInput::Density]) << "the melt density defaults";

  // The same data as a material's: fed with melt until some value is given.
  TStudyDesign material;
  material.Profile.Melting.Material = d.Profile.Melting.Given;
  EXPECT_FALSE(ProfileMelting(material));
  material.Profile.Melting.Given.SolidTemperature = 40;
  ASSERT_TRUE(ProfileMelting(material));
  EXPECT_EQ(ProfileMelting(material)->Data.SolidTemperature, 40) << "the given value over the material's";
  EXPECT_EQ(ProfileMelting(material)->Data.MeltingPoint, 110);

  // Each datum melting needs, left out, is named.
  for (const TMeltingVariable v :
       {TMeltingVariable::SolidDensity, TMeltingVariable::SolidTemperature, TMeltingVariable::HeatOfFusion,
        TMeltingVariable::SolidHeatCapacity, TMeltingVariable::MeltConductivity}) {
    const TMeltingVariableInfo& info = MeltingVariableInfo(v);
    SCOPED_TRACE(std::string(info.Name));
    TStudyDesign lacking = Melting();
    lacking.Profile.Melting.Given.*info.Member = std::nullopt;
    try {
      ProfileMelting(lacking);
      ADD_FAILURE() << "no error";
    } catch (const screw::TScrewError& e) {
      EXPECT_EQ(e.Quantity(), info.Named);
      EXPECT_FALSE(e.Value());
    }
  }
}

TEST(MeltingStudy, SolidsAtTheDischargeWarnAndTheFixIsTheEdgeOfMelting) {
  // 300 kg/hr through this screw at 50 rpm: the bed reaches the discharge.
  const TStudyDesign d = Melting();
  const TProfileCondition condition{TProfileFlow::Output, 300};
  const TProfileResult r = RunProfile(d, condition);
  ASSERT_TRUE(r.Profile.Melting);
  ASSERT_FALSE(r.Profile.Melting->CompleteAt) << "the case must not melt";
  TProfileResult fixed = r;
  MeltingFix(d, condition, fixed);
  const auto solids = std::find_if(fixed.Warnings.begin(), fixed.Warnings.end(),
                                   [](const TProfileWarning& w) { return w.Kind == TProfileWarningKind::Solids; });
  ASSERT_NE(solids, fixed.Warnings.end());
  EXPECT_EQ(solids->Value, r.Profile.Melting->SolidFractionAtDischarge);
  ASSERT_TRUE(solids->Fix);
  EXPECT_GT(*solids->Fix, 50) << "a given output melts sooner when the screw turns faster";
  const auto melts = [&](double speed) {
    TStudyDesign at = d;
    at.Inputs[TInput::ScrewSpeed] = speed;
    return RunProfile(at, condition, 2).Profile.Melting->CompleteAt.has_value();
  };
  EXPECT_TRUE(melts(*solids->Fix));
  EXPECT_FALSE(melts(*solids->Fix * (1 - 1e-5)));
  const std::string text = ProfileWarningText(
      *solids, [](melt::TQuantity, double v) { return std::to_string(v); }, ',');
  EXPECT_NE(text.find("solids reach the discharge"), std::string::npos) << text;
  EXPECT_NE(text.find("rpm or more (now 50 rpm)"), std::string::npos) << text;
  EXPECT_NE(text.find("the run completes"), std::string::npos) << text;
  EXPECT_NE(text.find("X/W = 0,"), std::string::npos) << "the separator: " << text;
}

TEST(MeltingStudy, ASeekFindsTheSpeedThatMeltsByAGivenTurn) {
  // The highest speed at which everything melts by turn 12: 8 turns from
  // the start of the second zone (the length grows with the speed up to
  // about 160 rpm).
  const TStudyDesign d = Melting();
  const TSeekResult r = SolveFor(d, ParseVariable("screw-speed"), TQuantity::MeltingLength, 8, 10, 150);
  ASSERT_TRUE(r.Found) << SeekMessage(r, ParseVariable("screw-speed"), TQuantity::MeltingLength);
  TStudyDesign at = d;
  at.Inputs[TInput::ScrewSpeed] = r.Value;
  const TProfileFigures f = ProfileFigures(at);
  ASSERT_TRUE(f.MeltingCompleteAt);
  EXPECT_NEAR(*f.MeltingCompleteAt / at.Inputs[TInput::ScrewPitch], 12, 1e-6);
  EXPECT_EQ(QuantityOf(d, TQuantity::SolidFractionAtDischarge), 0);
  TStudyDesign fed;
  EXPECT_THROW(QuantityOf(fed, TQuantity::MeltingLength), TStudyError);
}

TEST(MeltingStudy, ASweepVariesAMeltingDatumAndShowsTheMeltingColumns) {
  const TVariable v = ParseVariable("heat-of-fusion");
  ASSERT_EQ(v.Kind, TVariable::TKind::Melting);
  EXPECT_EQ(VariableName(v), "heat-of-fusion");
  EXPECT_EQ(VariableUnit(v, melt::TUnitSystem::Us), "Btu/lb");
  EXPECT_EQ(VariableUnit(ParseVariable("melt-conductivity"), melt::TUnitSystem::Si), "W/(m K)");
  EXPECT_EQ(VariableUnit(ParseVariable("melting-start"), melt::TUnitSystem::Si), "");

  const TStudyDesign d = Melting();
  const std::vector<TRange> ranges = {ParseRange("heat-of-fusion=100:200:2")};
  ASSERT_TRUE(HasMelting(d, ranges));
  TRowFormat format;
  format.ProfileColumns = true;
  format.MeltingColumns = true;
  const std::string header = CsvHeader(d, ranges, format);
  EXPECT_NE(header.find(",profile_message,MeltingLength,MeltingCompleteAt,SolidFractionAtDischarge\r\n"),
            std::string::npos)
      << header;
  std::vector<TSweepRow> rows;
  TSweepOptions options;
  options.ProfileFigures = true;
  RunSweep(
      d, ranges, [&](const TSweepRow& row) { rows.push_back(row); }, options);
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_TRUE(rows[0].Profile && rows[1].Profile);
  EXPECT_LT(rows[0].Profile->MeltingLength, rows[1].Profile->MeltingLength) << "more heat to melt, longer melting";
  EXPECT_FALSE(HasMelting(TStudyDesign{}, {}));
}

// A stop is no answer anywhere: the profile, its figures, a seek's quantity,
// the speed that would melt the solids and a sweep's row all end with
// TStopped, never a refusal, a gap, a fix not found or a row with a message.
TEST(MeltingStudy, AStopIsNeverARefusalAFailedRowOrNoFix) {
  const TStudyDesign d = Melting();
  const TProfileCondition unmelted{TProfileFlow::Output, 300};
  const std::atomic<bool> set{true};
  const TStopToken stop(set);
  EXPECT_THROW(RunProfile(d, {}, 101, stop), TStopped);
  EXPECT_THROW(ProfileFigures(d, stop), TStopped);
  EXPECT_THROW(QuantityOf(d, TQuantity::MeltingLength, stop), TStopped);
  EXPECT_THROW(SolveFor(d, ParseVariable("screw-speed"), TQuantity::MeltingLength, 8, 10, 150, stop), TStopped);
  EXPECT_THROW(Maximize(d, ParseVariable("screw-speed"), TQuantity::ProfileOutput, 10, 150, stop), TStopped);
  EXPECT_THROW(EvaluateRow(d, 0, false, true, stop), TStopped);
  TProfileResult r = RunProfile(d, unmelted);
  ASSERT_FALSE(r.Profile.Melting->CompleteAt);
  EXPECT_THROW(MeltingFix(d, unmelted, r, stop), TStopped);
  for (const TProfileWarning& w : r.Warnings) EXPECT_FALSE(w.Fix);
}

// A sweep cancelled while a row's profile is on its way: the row stops
// within a step of its march and is not handed, on one thread or several.
TEST(MeltingStudy, ACancelStopsASweepsSlowRow) {
  const TStudyDesign d = SlowProfile();
  {
    SCOPED_TRACE("one thread, cancelled during the row");
    std::atomic<bool> cancel{false};
    std::vector<TSweepRow> rows;
    TSweepOptions options;
    options.Threads = 1;
    options.ProfileFigures = true;
    options.Cancel = &cancel;
    std::future<std::uint64_t> sweep = std::async(std::launch::async, [&] {
      return RunSweep(
          d, {ParseRange("die1.radius=0.1")}, [&](const TSweepRow& row) { rows.push_back(row); }, options);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    cancel.store(true);
    ASSERT_TRUE(Finishes(sweep));
    EXPECT_EQ(sweep.get(), 0u);
    EXPECT_TRUE(rows.empty());
  }
  {
    SCOPED_TRACE("two threads, cancelled by the first row while the second is on its way");
    std::atomic<bool> cancel{false};
    std::vector<TSweepRow> rows;
    TSweepOptions options;
    options.Threads = 2;
    options.ProfileFigures = true;
    options.Cancel = &cancel;
    std::future<std::uint64_t> sweep = std::async(std::launch::async, [&] {
      return RunSweep(
          d, {ParseRange("die1.radius=0.5,0.1")},
          [&](const TSweepRow& row) {
            rows.push_back(row);
            cancel.store(true);
          },
          options);
    });
    ASSERT_TRUE(Finishes(sweep));
    EXPECT_EQ(sweep.get(), 1u);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0].Profile) << rows[0].ProfileMessage;
  }
}

}  // namespace
}  // namespace morvane::study
