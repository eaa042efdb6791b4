// Melting as the studies take it: which data make a profile melt (given
// over a material's), what it lacks named by its datum, the warning and the
// speed that melts the solids that reach the discharge, a seek on the
// melting length, a sweep's melting columns, and a stop asked for in any of
// them.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "model/StopToken.h"
#include "screw/ScrewError.h"
#include "study/GoalSeek.h"
#include "study/MeltingSettings.h"
#include "study/NumberFormat.h"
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
      EXPECT_EQ(e.Field(), info.Named);
      EXPECT_FALSE(e.Value());
    }
  }
}

TEST(MeltingStudy, AFilmThickerThanTheChannelIsDeepWarnsWhereItIs) {
  // A conductivity four thousand times a polyethylene's: a film of about
  // 2.4 cm over a bed 0.8 cm deep where melting starts, at the second zone.
  TStudyDesign d = Melting();
  d.Profile.Melting.Given.MeltConductivity = 1000;
  const TProfileResult r = RunProfile(d, {TProfileFlow::Output, 60});
  ASSERT_TRUE(r.Profile.Melting);
  const screw::TMeltingProfile& m = *r.Profile.Melting;
  ASSERT_TRUE(m.CompleteAt);
  const auto thick = std::find_if(r.Warnings.begin(), r.Warnings.end(),
                                  [](const TProfileWarning& w) { return w.Kind == TProfileWarningKind::ThickFilm; });
  ASSERT_NE(thick, r.Warnings.end());
  const double start = 4 * d.Inputs[TInput::ScrewPitch];
  EXPECT_EQ(thick->Position, start);
  EXPECT_GT(thick->End, start);
  EXPECT_LT(thick->End, *m.CompleteAt);
  EXPECT_EQ(thick->Zone, 1u);
  EXPECT_EQ(thick->EndZone, 1u);
  EXPECT_EQ(thick->Value, m.FilmMax);
  EXPECT_GT(thick->Value, 2);
  EXPECT_DOUBLE_EQ(thick->Bound, 0.8);
  EXPECT_EQ(ProfileWarningKindName(thick->Kind), "thick-film");
  const std::string text = ProfileWarningText(
      *thick, [](melt::TQuantity, double v) { return MessageNumberWith(v, ',') + " cm"; }, ',');
  EXPECT_EQ(text.find("Warning: the melt film grows thicker than the channel is deep ("), 0u) << text;
  EXPECT_NE(text.find(", where it is 0,8 cm deep) from 36 cm to "), std::string::npos) << text;
  EXPECT_NE(text.find("along the screw (zone 2)"), std::string::npos) << text;

  // A polyethylene's film, a few hundredths of a centimetre, fits.
  for (const TProfileWarning& w : RunProfile(Melting(), {TProfileFlow::Output, 60}).Warnings)
    EXPECT_NE(w.Kind, TProfileWarningKind::ThickFilm);
}

// Data given without a melting point are named as unused and still held
// to their rules; given with one, none is unused.
TEST(MeltingStudy, DataWithoutAMeltingPointAreUnusedAndStillChecked) {
  TStudyDesign d = Melting();
  EXPECT_TRUE(RunProfile(d, {}, 2).Unused.empty());
  d.Profile.Melting.Given.MeltingPoint.reset();
  const TProfileResult r = RunProfile(d, {}, 2);
  EXPECT_FALSE(r.Profile.Melting);
  const std::vector<TMeltingVariable> unused = {TMeltingVariable::SolidDensity, TMeltingVariable::SolidTemperature,
                                                TMeltingVariable::HeatOfFusion, TMeltingVariable::SolidHeatCapacity,
                                                TMeltingVariable::MeltConductivity};
  EXPECT_EQ(r.Unused, unused);
  EXPECT_EQ(UnusedMeltingData(d.Profile.Melting), unused);
  // A material's data alone are not given: nothing is unused.
  TStudyDesign material;
  material.Profile.Melting.Material = Melting().Profile.Melting.Given;
  EXPECT_TRUE(UnusedMeltingData(material.Profile.Melting).empty());

  const struct {
    TMeltingVariable Variable;
    double Value;
  } bad[] = {
      {TMeltingVariable::SolidDensity, NAN},      {TMeltingVariable::SolidDensity, 0},
      {TMeltingVariable::MeltConductivity, -1},   {TMeltingVariable::SolidHeatCapacity, INFINITY},
      {TMeltingVariable::HeatOfFusion, -1},       {TMeltingVariable::MeltDensity, -0.9},
      {TMeltingVariable::SolidTemperature, -1e6}, {TMeltingVariable::SolidTemperature, -273.15},
      {TMeltingVariable::MeltingStart, -1},
  };
  for (const auto& c : bad) {
    const TMeltingVariableInfo& info = MeltingVariableInfo(c.Variable);
    SCOPED_TRACE(std::string(info.Name) + " " + std::to_string(c.Value));
    TStudyDesign unmelted = d;
    unmelted.Profile.Melting.Given.*info.Member = c.Value;
    try {
      RunProfile(unmelted, {}, 2);
      ADD_FAILURE() << "accepted";
    } catch (const screw::TScrewError& e) {
      EXPECT_EQ(e.Kind(), screw::TScrewErrorKind::Input);
      EXPECT_EQ(e.Field(), info.Named);
    }
  }
}

// The profile's temperatures above absolute zero, its limits finite.
TEST(MeltingStudy, TheProfilesTemperaturesAreAboveAbsoluteZero) {
  const struct {
    const char* Name;
    void (*Change)(TProfileSettings&);
    const char* Quantity;
  } cases[] = {
      {"barrel", [](TProfileSettings& p) { p.BarrelTemperature = -500; }, "barrel temperature"},
      {"barrel at absolute zero", [](TProfileSettings& p) { p.BarrelTemperature = -273.15; }, "barrel temperature"},
      {"zone's barrel", [](TProfileSettings& p) { p.Zones[2].BarrelTemperature = -300; }, "barrel"},
      {"temperature limit", [](TProfileSettings& p) { p.TemperatureLimit = -300; }, "temperature limit"},
      {"temperature limit not finite", [](TProfileSettings& p) { p.TemperatureLimit = NAN; }, "temperature limit"},
      {"pressure limit not finite", [](TProfileSettings& p) { p.PressureLimit = INFINITY; }, "pressure limit"},
      {"melting point", [](TProfileSettings& p) { p.Melting.Given.MeltingPoint = -500; }, "melting point"},
      {"feed", [](TProfileSettings& p) { p.Melting.Given.SolidTemperature = -1e6; }, "solid temperature"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TStudyDesign d = Melting();
    c.Change(d.Profile);
    try {
      RunProfile(d, {}, 2);
      ADD_FAILURE() << "accepted";
    } catch (const screw::TScrewError& e) {
      EXPECT_EQ(e.Field(), c.Quantity);
    }
  }
  TStudyDesign warm = Melting();
  warm.Profile.BarrelTemperature = -273.1;
  warm.Profile.TemperatureLimit = -273.1;
  warm.Profile.Melting = {};
  EXPECT_NO_THROW(RunProfile(warm, {}, 2));
}

// A zone where the bed melts under a barrel at or below the melting point
// is a warning, one for each such zone; the zones before melting starts and
// after it ends are none.
TEST(MeltingStudy, ABarrelAtOrBelowTheMeltingPointWhereTheBedMeltsIsAWarning) {
  TStudyDesign d = Melting();
  d.Profile.Zones = {{4, 0.8, 0.8, 20.0}, {3, 0.8, 0.55, 110.0}, {3, 0.55, 0.3, 100.0}, {10, 0.3, 0.3, 200.0}};
  const TProfileResult r = RunProfile(d, {}, 2);
  ASSERT_TRUE(r.Profile.Melting && r.Profile.Melting->CompleteAt);
  std::vector<TProfileWarning> cold;
  for (const TProfileWarning& w : r.Warnings)
    if (w.Kind == TProfileWarningKind::ColdBarrel) cold.push_back(w);
  ASSERT_EQ(cold.size(), 2u);
  EXPECT_EQ(cold[0].Zone, 1u);
  EXPECT_EQ(cold[0].Value, 110);
  EXPECT_EQ(cold[0].Bound, 110);
  EXPECT_EQ(cold[0].Position, 36);
  EXPECT_EQ(cold[0].End, 63);
  EXPECT_EQ(cold[1].Zone, 2u);
  EXPECT_EQ(cold[1].Value, 100);
  EXPECT_EQ(ProfileWarningKindName(TProfileWarningKind::ColdBarrel), "cold-barrel");
  const TFigureText figure = [](melt::TQuantity q, double v) {
    return MessageNumber(v) + (q == melt::TQuantity::Length ? " cm" : " degC");
  };
  EXPECT_EQ(ProfileWarningText(cold[1], figure),
            "Warning: the barrel at 100 degC is at or below the melting point of 110 degC from 63 cm to 90 cm along "
            "the screw (zone 3): the barrel does not melt the bed there.");
  // Warmer barrels over the bed: no warning.
  d.Profile.Zones[1].BarrelTemperature = d.Profile.Zones[2].BarrelTemperature = 200;
  for (const TProfileWarning& w : RunProfile(d, {}, 2).Warnings) EXPECT_NE(w.Kind, TProfileWarningKind::ColdBarrel);
}

TEST(MeltingStudy, SolidsAtTheDischargeWarnAndTheFixIsTheEdgeOfMelting) {
  // 90 kg/hr through this screw at 50 rpm under a barrel 5 K above the
  // melting point: the bed reaches the discharge, the melt pool beside it
  // having built pressure all the way.
  TStudyDesign d = Melting();
  d.Profile.InletPressure = 10;
  d.Profile.BarrelTemperature = 115;
  const TProfileCondition condition{TProfileFlow::Output, 90};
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
  const TSeekResult r = SolveFor(d, ParseVariable("screw-speed"), TSeekTarget::MeltingLength, 8, 10, 150);
  ASSERT_TRUE(r.Found) << SeekMessage(r, ParseVariable("screw-speed"), TSeekTarget::MeltingLength);
  TStudyDesign at = d;
  at.Inputs[TInput::ScrewSpeed] = r.Value;
  const TProfileFigures f = ProfileFigures(at);
  ASSERT_TRUE(f.MeltingCompleteAt);
  EXPECT_NEAR(*f.MeltingCompleteAt / at.Inputs[TInput::ScrewPitch], 12, 1e-6);
  EXPECT_EQ(SeekTargetValue(d, TSeekTarget::SolidFractionAtDischarge), 0);
  TStudyDesign fed;
  EXPECT_THROW(SeekTargetValue(fed, TSeekTarget::MeltingLength), TStudyError);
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
  TStudyDesign d = Melting();
  d.Profile.BarrelTemperature = 115;
  const TProfileCondition unmelted{TProfileFlow::Output, 90};
  const std::atomic<bool> set{true};
  const TStopToken stop(set);
  EXPECT_THROW(RunProfile(d, {}, 101, stop), TStopped);
  EXPECT_THROW(ProfileFigures(d, stop), TStopped);
  EXPECT_THROW(SeekTargetValue(d, TSeekTarget::MeltingLength, stop), TStopped);
  EXPECT_THROW(SolveFor(d, ParseVariable("screw-speed"), TSeekTarget::MeltingLength, 8, 10, 150, stop), TStopped);
  EXPECT_THROW(Maximize(d, ParseVariable("screw-speed"), TSeekTarget::ProfileOutput, 10, 150, stop), TStopped);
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
