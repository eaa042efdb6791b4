// The profile as the studies take it: zone and condition variables, the
// warnings a profile carries, and the profile's figures in sweeps and seeks.
#include "study/ScrewProfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "screw/Zones.h"
#include "study/FaultText.h"
#include "study/GoalSeek.h"
#include "study/NumberFormat.h"
#include "study/StudyDesign.h"
#include "study/Sweep.h"

namespace morvane::study {
namespace {

// Errors of other types are let through and fail the test. The text returned when nothing is
// thrown matches no expected message, so a missing refusal shows up in the comparison.
std::string MessageOf(const auto& action) {
  try {
    action();
  } catch (const TStudyError& error) {
    return error.what();
  }
  return "(no error)";
}

// Works on a copy, so the caller's design stays as it was and can serve again.
TStudyDesign With(const TStudyDesign& design, const char* name, double value) {
  TStudyDesign d = design;
  SetVariable(d, ParseVariable(name), value);
  return d;
}

// Feed, compression and metering zones over the report's barrel.
TStudyDesign ThreeZones() {
  TStudyDesign d;
  // Each zone gives its turns, its depth at the start and at the end, and a barrel temperature,
  // left empty here. Each starts at the depth where the one before ends; the middle one is the
  // taper, from 0.8 to 0.3.
  d.Profile.Zones = {{6, 0.8, 0.8, {}}, {6, 0.8, 0.3, {}}, {8, 0.3, 0.3, {}}};
  d.Melt.Melt.Temperature = 200;
  d.Melt.Melt.ReferenceTemperature = 200;
  d.Melt.Melt.TemperatureSensitivity = 0.01;
  return d;
}

TEST(ProfileVariableTest, NamesReadBackAndValuesLandInTheDesign) {
  struct TCase {
    const char* Name;
    double Value;
    double (*Stored)(const TStudyDesign&);
  } const cases[] = {
      {"zone2.turns", 4.5, [](const TStudyDesign& d) { return d.Profile.Zones[1].Turns; }},
      {"zone3.depth", 0.25,
       [](const TStudyDesign& d) { return d.Profile.Zones[2].StartDepth + d.Profile.Zones[2].EndDepth; }},
      {"zone2.start-depth", 0.7, [](const TStudyDesign& d) { return d.Profile.Zones[1].StartDepth; }},
      {"zone2.end-depth", 0.35, [](const TStudyDesign& d) { return d.Profile.Zones[1].EndDepth; }},
      {"zone1.barrel", 190, [](const TStudyDesign& d) { return *d.Profile.Zones[0].BarrelTemperature; }},
      {"barrel-temperature", 210, [](const TStudyDesign& d) { return *d.Profile.BarrelTemperature; }},
      {"heat-transfer", 500, [](const TStudyDesign& d) { return d.Profile.HeatTransfer; }},
      {"inlet-pressure", 5, [](const TStudyDesign& d) { return d.Profile.InletPressure; }},
      {"friction-barrel", 0.4, [](const TStudyDesign& d) { return *d.Profile.Melting.Conveying.FrictionBarrel; }},
      {"friction-screw", 0.2, [](const TStudyDesign& d) { return *d.Profile.Melting.Conveying.FrictionScrew; }},
      {"throat-stress", 0.05, [](const TStudyDesign& d) { return *d.Profile.Melting.Conveying.ThroatStress; }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TVariable v = ParseVariable(c.Name);
    EXPECT_EQ(VariableName(v), c.Name);
    TStudyDesign d = ThreeZones();
    SetVariable(d, v, c.Value);
    EXPECT_EQ(GetVariable(d, v), c.Value);
    // zone3.depth sets both ends of the zone.
    EXPECT_EQ(c.Stored(d), std::string(c.Name) == "zone3.depth" ? 2 * c.Value : c.Value);
  }
}

TEST(ProfileVariableTest, TheReportsScrewIsZoneOneAndNothingElse) {
  TStudyDesign d;  // no zones: the report's screw
  EXPECT_EQ(GetVariable(d, ParseVariable("zone1.turns")), 10.0);
  EXPECT_EQ(GetVariable(d, ParseVariable("zone1.depth")), 0.28);
  EXPECT_EQ(MessageOf([&] { GetVariable(d, ParseVariable("zone2.turns")); }),
            "There is no zone 2 for zone2.turns: the screw has 1 zone, counted from 1 at the hopper.");
  SetVariable(d, ParseVariable("zone1.turns"), 12);
  ASSERT_EQ(d.Profile.Zones.size(), 1u);
  EXPECT_EQ(d.Profile.Zones[0], (screw::TZone{12, 0.28, 0.28, {}}));

  const TStudyDesign three = ThreeZones();
  EXPECT_EQ(MessageOf([&] { GetVariable(three, ParseVariable("zone2.depth")); }),
            "Zone 2 is a taper (depth 0.8 to 0.3 cm): vary zone2.start-depth or zone2.end-depth.");
  EXPECT_EQ(MessageOf([&] { GetVariable(three, ParseVariable("zone1.barrel")); }),
            "Zone 1 names no barrel temperature to vary from: give it one.");
  EXPECT_EQ(MessageOf([&] { GetVariable(three, ParseVariable("barrel-temperature")); }),
            "The screw has no barrel temperature to vary from: give one (--barrel-temperature).");
  // The feed's friction has no value of its own to start from; the throat
  // stress has its default. The coefficients are pure numbers, the stress a pressure.
  EXPECT_EQ(MessageOf([&] { GetVariable(three, ParseVariable("friction-barrel")); }),
            "The feed has no barrel friction coefficient to vary from: give one (--friction-barrel).");
  EXPECT_EQ(MessageOf([&] { GetVariable(three, ParseVariable("friction-screw")); }),
            "The feed has no screw friction coefficient to vary from: give one (--friction-screw).");
  EXPECT_EQ(GetVariable(three, ParseVariable("throat-stress")), screw::kDefaultThroatStress);
  EXPECT_EQ(VariableQuantity(ParseVariable("friction-barrel")), std::nullopt);
  EXPECT_EQ(VariableQuantity(ParseVariable("friction-screw")), std::nullopt);
  EXPECT_EQ(VariableQuantity(ParseVariable("throat-stress")), std::optional(melt::TQuantity::Pressure));
}

TEST(ProfileVariableTest, ASweepRefusesAZoneTheScrewLacksAndADepthVariedTwice) {
  const TStudyDesign d = ThreeZones();
  EXPECT_EQ(MessageOf([&] { CheckSweep(d, {ParseRange("zone4.turns=1,2")}); }),
            "There is no zone 4 for zone4.turns: the screw has 3 zones, counted from 1 at the hopper.");
  // zone2.depth sets both ends of the zone, so it collides with zone2.end-depth although the names
  // differ. The start and the end by themselves are independent, and the last check counts their 2
  // x 1 = 2 rows.
  EXPECT_EQ(MessageOf([&] {
              CheckSweep(d, {ParseRange("zone2.depth=0.3,0.4"), ParseRange("zone2.end-depth=0.3")});
            }),
            "zone2.end-depth is varied twice");
  EXPECT_EQ(CheckSweep(d, {ParseRange("zone2.start-depth=0.5,0.6"), ParseRange("zone2.end-depth=0.3")}), 2u);
}

// The screw root sees back-flow where the pressure flow passes a third of the
// drag flow (a Newtonian melt between plates): G > 2 mu V / H^2.
TEST(ProfileWarningTest, BackFlowBeginsWhereThePressureFlowPassesAThirdOfTheDrag) {
  TStudyDesign d;
  // The closed form below holds for plain flow between plates, so correction factors would shift
  // the threshold away from it.
  d.Profile.Factors = screw::TFactorSet::None;
  const TInputValues& in = d.Inputs;
  const double D = in[TInput::BarrelDiameter];
  const double t = in[TInput::ScrewPitch];
  const double H = in[TInput::ChannelDepth];
  // The screw is unrolled into a flat channel: phi is the helix angle at the barrel, V the
  // barrel's speed along the channel in cm/s (hence the 60), and Z the length along the channel.
  const double phi = std::atan(t / (std::numbers::pi * D));
  const double V = std::numbers::pi * D * in[TInput::ScrewSpeed] / 60 * std::cos(phi);
  const double Z = in[TInput::LengthRatio] * t / std::sin(phi);
  // Per unit of width the drag flow is V H / 2 and the pressure flow G H^3 / (12 mu). Setting the
  // second to a third of the first gives G = 2 mu V / H^2, and G times Z is the pressure at the
  // discharge, turned from dyn to kgf.
  const double threshold = 2 * in[TInput::Viscosity] * V / (H * H) * Z / screw::kDynPerKgf;  // kgf/cm2

  for (const double ratio : {0.98, 1.02}) {
    SCOPED_TRACE(ratio);
    const TProfileResult r = RunProfile(d, {TProfileFlow::DischargePressure, ratio * threshold}, 11);
    // Back-flow is looked for as the last warning, and the list is tested for being empty first
    // because back() needs an element. With one depth throughout, the gradient is the same
    // everywhere, so the warning must span the whole length.
    const bool back = !r.Warnings.empty() && r.Warnings.back().Kind == TProfileWarningKind::BackFlow;
    EXPECT_EQ(back, ratio > 1);
    if (back) {
      EXPECT_EQ(r.Warnings.back().Position, 0.0);
      EXPECT_EQ(r.Warnings.back().End, r.Profile.Length);
    }
  }
}

TEST(ProfileWarningTest, LimitsWarnWithTheHighestValueAndWhereItIs) {
  TStudyDesign d = ThreeZones();
  d.Dies = {ParseDieText("capillary:radius=0.3,length=3")};
  const TProfileResult free = RunProfile(d, {}, 41);
  ASSERT_TRUE(free.Warnings.empty() || free.Warnings.front().Kind == TProfileWarningKind::BackFlow);

  // The limits are taken from the run without any, so both are sure to be passed: one degree below
  // the peak, and half the discharge pressure. They add warnings but must leave the profile itself
  // unchanged.
  d.Profile.TemperatureLimit = free.Profile.PeakTemperature - 1;
  d.Profile.PressureLimit = free.Profile.DischargePressure / 2;
  const TProfileResult r = RunProfile(d, {}, 41);
  ASSERT_GE(r.Warnings.size(), 2u);
  const TProfileWarning& hot = r.Warnings[0];
  EXPECT_EQ(hot.Kind, TProfileWarningKind::Temperature);
  EXPECT_EQ(hot.Value, r.Profile.PeakTemperature);
  EXPECT_EQ(hot.Bound, free.Profile.PeakTemperature - 1);
  // Position is where the stretch above the limit begins, so it may lie before the peak but not
  // after it.
  EXPECT_LE(hot.Position, r.Profile.PeakPosition);
  const TProfileWarning& high = r.Warnings[1];
  EXPECT_EQ(high.Kind, TProfileWarningKind::Pressure);
  double highest = 0;
  for (const screw::TProfileRow& row : r.Profile.Rows) {
    highest = std::max(highest, row.Pressure);
    // Every row above the limit lies in the stretch named, which starts and ends on such rows.
    if (row.Pressure > *d.Profile.PressureLimit) {
      EXPECT_GE(row.Position, high.Position);
      EXPECT_LE(row.Position, high.End);
    }
    // Comparing the positions exactly works because the warning takes them from the rows
    // themselves.
    if (row.Position == high.Position || row.Position == high.End) {
      EXPECT_GT(row.Pressure, *d.Profile.PressureLimit);
    }
  }
  EXPECT_EQ(high.Value, highest);
}

TEST(ProfileStudyTest, SweepColumnsAreTheProfilesOwnFigures) {
  TStudyDesign d = ThreeZones();
  d.Profile.BarrelTemperature = 200;
  const std::vector<TRange> ranges = {ParseRange("heat-transfer=0,500"), ParseRange("zone2.turns=4")};
  ASSERT_TRUE(HasProfileVariable(ranges));
  std::vector<TSweepRow> rows;
  TSweepOptions options;
  options.ProfileFigures = true;
  RunSweep(
      d, ranges, [&](const TSweepRow& row) { rows.push_back(row); }, options);
  ASSERT_EQ(rows.size(), 2u);
  for (const TSweepRow& row : rows) {
    ASSERT_TRUE(row.Profile) << row.ProfileMessage;
    const TProfileFigures f = ProfileFigures(row.Design);
    EXPECT_EQ(row.Profile->Of(TProfileFigure::DischargeTemperature), f.Of(TProfileFigure::DischargeTemperature));
    EXPECT_EQ(row.Design.Profile.Zones[1].Turns, 4.0);
  }
  // The barrel at 200 degC cools a melt heated by its work: the more heat
  // flows, the cooler it leaves.
  EXPECT_LT(rows[1].Profile->Of(TProfileFigure::DischargeTemperature),
            rows[0].Profile->Of(TProfileFigure::DischargeTemperature));

  TRowFormat format;
  format.ProfileColumns = true;
  const std::string header = CsvHeader(d, ranges, format);
  EXPECT_NE(header.find(",ProfileOutput,DischargePressure,DischargeTemperature,PeakTemperature,ProfileShaftPower,"
                        "profile_message\r\n"),
            std::string::npos);

  // A zone that is no zone is the row's message, and the sweep goes on.
  const TSweepRow bad = EvaluateRow(With(d, "zone3.depth", 5), 0, false, true);
  EXPECT_FALSE(bad.Profile);
  EXPECT_NE(bad.ProfileMessage.find("Zone 3"), std::string::npos) << bad.ProfileMessage;
}

TEST(ProfileStudyTest, ASweepOfProfilesGivesTheSameBitsOnOneThreadAndOnTwo) {
  TStudyDesign d = ThreeZones();
  d.Dies = {ParseDieText("capillary:radius=0.3,length=3")};
  const std::vector<TRange> ranges = {ParseRange("screw-speed=20:100:9")};
  TRowFormat format;
  format.ProfileColumns = true;
  std::vector<std::string> rows[2];
  for (const int threads : {1, 2}) {
    TSweepOptions options;
    options.Threads = threads;
    options.ProfileFigures = true;
    RunSweep(
        d, ranges, [&](const TSweepRow& row) { rows[threads - 1].push_back(CsvRow(row, ranges, format)); }, options);
  }
  // Nine speeds from 20 to 100 in steps of 10. Without this count, two empty lists would compare
  // equal and pass.
  ASSERT_EQ(rows[0].size(), 9u);
  EXPECT_EQ(rows[0], rows[1]);
}

TEST(ProfileStudyTest, SeekFindsTheSpeedForADischargeTemperature) {
  TStudyDesign d = ThreeZones();
  d.Dies = {ParseDieText("capillary:radius=0.3,length=3")};
  const TVariable speed = ParseVariable("screw-speed");
  const TSeekResult r = SolveFor(d, speed, TSeekTarget::DischargeTemperature, 240, 20, 200);
  ASSERT_EQ(r.Outcome, TSeekOutcome::Solved);
  TStudyDesign at = d;
  SetVariable(at, speed, r.Value);
  EXPECT_NEAR(SeekTargetValue(at, TSeekTarget::DischargeTemperature), 240, 1e-6);
  // Faster runs hotter.
  SetVariable(at, speed, r.Value * 1.1);
  EXPECT_GT(SeekTargetValue(at, TSeekTarget::DischargeTemperature), 240);
  for (const TSeekTarget q : {TSeekTarget::DischargeTemperature, TSeekTarget::DischargePressure,
                              TSeekTarget::PeakTemperature, TSeekTarget::ProfileOutput})
    EXPECT_EQ(SeekTargetByName(SeekTargetName(q)), q);
}

// A flood-fed screw never runs with its melt pressure below 0: such a
// profile has no solution, and its error names the largest output the
// screw conveys at the same condition, the edge where the lowest pressure
// along the screw is 0.
TEST(ProfileStudyTest, APressureBelowZeroAnywhereHasNoSolutionAndNamesTheLargestOutput) {
  struct TCase {
    const char* Name;
    TStudyDesign Design;
    TProfileCondition Condition;
  };
  TStudyDesign inlet;
  inlet.Profile.InletPressure = 50;
  TStudyDesign dip;  // the shallow feed conveys less than the deep zone after it
  dip.Profile.Zones = {{5, 0.15, 0.15, {}}, {5, 0.5, 0.5, {}}};
  TStudyDesign powerLaw;
  powerLaw.Melt.Melt.Model = melt::TMeltModel::PowerLaw;
  powerLaw.Melt.Melt.Consistency = 20000;
  powerLaw.Melt.Melt.FlowIndex = 0.4;
  const TCase cases[] = {
      {"an output above the drag flow", TStudyDesign{}, {TProfileFlow::Output, 250}},
      {"a discharge pressure below 0", TStudyDesign{}, {TProfileFlow::DischargePressure, -10}},
      {"the inlet's pressure spent", inlet, {TProfileFlow::Output, 100}},
      {"a dip inside, the discharge above 0", dip, {TProfileFlow::DischargePressure, 20}},
      {"a power-law melt", powerLaw, {TProfileFlow::Output, 250}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    double largest = 0;
    try {
      (void)RunProfile(c.Design, c.Condition);
      ADD_FAILURE() << "a pressure below 0 is reported as a profile";
      continue;
    } catch (const screw::TScrewError& e) {
      EXPECT_EQ(e.Kind(), screw::TScrewErrorKind::NoSolution) << e.what();
      EXPECT_EQ(ScrewErrorOutcome(e), TStudyOutcome::NoSolution);
      ASSERT_EQ(e.Field(), "largest output") << e.what();
      ASSERT_TRUE(e.Value());
      largest = *e.Value();
      EXPECT_NE(FaultSentence(e, {}).find("(largest output = "), std::string::npos) << FaultSentence(e, {});
    }
    // Just below the edge the screw conveys it, pressure nowhere below 0;
    // just above it does not.
    const TProfileResult below = RunProfile(c.Design, {TProfileFlow::Output, largest * (1 - 1e-5)});
    EXPECT_GE(below.Profile.LowestPressure, 0);
    for (const screw::TProfileRow& row : below.Profile.Rows) EXPECT_GE(row.Pressure, 0);
    EXPECT_THROW((void)RunProfile(c.Design, {TProfileFlow::Output, largest * (1 + 1e-4)}), screw::TScrewError);
  }

  // An inlet at 0 is no pressure below it, nor a discharge pressure met at 0.
  for (const TProfileCondition& fine : {TProfileCondition{TProfileFlow::Output, 50},
                                        TProfileCondition{TProfileFlow::DischargePressure, 0}, TProfileCondition{}}) {
    SCOPED_TRACE(fine.Value);
    const TProfileResult r = RunProfile(TStudyDesign{}, fine);
    EXPECT_EQ(r.Profile.Rows.front().Pressure, 0);
  }

  // A sweep's row: the profile's part has no solution, with the sentence.
  TStudyDesign negative;
  negative.Inputs[TInput::PressureDifference] = -10;
  const TSweepRow row = EvaluateRow(negative, 0, false, true);
  EXPECT_FALSE(row.Profile);
  EXPECT_EQ(row.ProfileOutcome, TStudyOutcome::NoSolution);
  EXPECT_NE(row.ProfileMessage.find("largest output"), std::string::npos) << row.ProfileMessage;
}

// A Newtonian channel without shape factors given an output above its drag
// flow Q0 = W Vz H / 2 has its discharge below the inlet: it cannot
// deliver, and the most it conveys is Q0, whatever the inlet's pressure
// (one that keeps every pressure above 0 included).
TEST(ProfileStudyTest, AnOutputAboveTheDragFlowAtOpenDischargeCannotBeDeliveredAtMostTheDragFlow) {
  for (const double inlet : {0.0, 30.0, 500.0}) {
    SCOPED_TRACE(inlet);
    TStudyDesign d;
    d.Profile.Factors = screw::TFactorSet::None;
    d.Profile.InletPressure = inlet;
    const double D = d.Inputs[TInput::BarrelDiameter];
    const double t = d.Inputs[TInput::ScrewPitch];
    const double phi = std::atan(t / (std::numbers::pi * D));
    const double width = std::cos(phi) * (t - d.Inputs[TInput::FlightWidth]);
    const double vz = std::numbers::pi * D * d.Inputs[TInput::ScrewSpeed] / 60 * std::cos(phi);
    const double drag = 3.6 * d.Inputs[TInput::Density] * width * vz * d.Inputs[TInput::ChannelDepth] / 2;  // kg/hr
    try {
      (void)RunProfile(d, {TProfileFlow::Output, 1.05 * drag}, 2);
      ADD_FAILURE() << "delivered";
    } catch (const screw::TScrewError& e) {
      EXPECT_EQ(e.Kind(), screw::TScrewErrorKind::NoSolution);
      EXPECT_EQ(e.Field(), screw::kLargestOutput);
      ASSERT_TRUE(e.Value());
      EXPECT_NEAR(*e.Value(), drag, 2e-6 * drag);
    }
    // At the drag flow itself the discharge is the inlet's.
    const TProfileResult open = RunProfile(d, {TProfileFlow::Output, drag}, 2);
    EXPECT_NEAR(open.Profile.DischargePressure, inlet, 1e-9 * (inlet + 100));
  }
}

// A melt hotter than its material's degradation limit, or without a
// material hotter than 450 degC, is a warning wherever the profile is; a
// profile that states no temperature has rises, which say nothing of it.
TEST(ProfileWarningTest, AMeltAboveItsDegradationLimitWarns) {
  const TFigureText figure = [](melt::TQuantity, double v) { return MessageNumber(v) + " degC"; };
  const struct {
    const char* Name;
    std::optional<double> Temperature;
    std::optional<double> Limit;
    bool Warns;
    const char* Says;
  } cases[] = {
      {"the material's limit passed", 330, 335, true, "above the material's degradation limit of 335 degC, "},
      {"no material, above 450 degC", 440, std::nullopt, true, "above 450 degC, where no common polymer melt survives"},
      {"the material's limit kept", 200, 335, false, ""},
      {"no material, below 450 degC", 300, std::nullopt, false, ""},
      {"above the material's, below 450 degC", 300, 250, true, "degradation limit of 250 degC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TStudyDesign d;
    d.Melt.Melt.Temperature = c.Temperature;
    d.Profile.DegradationLimit = c.Limit;
    const TProfileResult r = RunProfile(d, {});
    EXPECT_FALSE(r.TemperatureRise);
    const auto w = std::find_if(r.Warnings.begin(), r.Warnings.end(),
                                [](const TProfileWarning& x) { return x.Kind == TProfileWarningKind::Degradation; });
    ASSERT_EQ(w != r.Warnings.end(), c.Warns);
    if (!c.Warns) continue;
    EXPECT_EQ(w->Value, r.Profile.PeakTemperature);
    EXPECT_EQ(w->Bound, c.Limit.value_or(kNoMeltSurvives));
    EXPECT_EQ(w->MaterialLimit, c.Limit.has_value());
    EXPECT_EQ(w->End, r.Profile.Length);
    const std::string text = ProfileWarningText(*w, figure);
    EXPECT_EQ(text.rfind("Warning: the melt temperature reaches ", 0), 0u) << text;
    EXPECT_NE(text.find(c.Says), std::string::npos) << text;
  }
  EXPECT_EQ(ProfileWarningKindName(TProfileWarningKind::Degradation), "degradation");

  // No temperature stated: rises above an inlet of 0, however high.
  TStudyDesign rise;
  rise.Inputs[TInput::Viscosity] = 200000;
  const TProfileResult r = RunProfile(rise, {TProfileFlow::Output, 40});
  EXPECT_TRUE(r.TemperatureRise);
  EXPECT_EQ(r.Profile.Rows.front().Temperature, 0);
  EXPECT_GT(r.Profile.PeakTemperature, kNoMeltSurvives);
  for (const TProfileWarning& w : r.Warnings) EXPECT_NE(w.Kind, TProfileWarningKind::Degradation);
}

// A profile states a temperature by a melt temperature, a sensitivity (its
// reference), a Cross-WLF melt, a barrel or melting; without any its
// temperatures are rises above an inlet of 0, whatever T0 holds.
TEST(ProfileStudyTest, AProfileWithoutAnyTemperatureHasRisesAboveTheInlet) {
  TStudyDesign none;
  none.Melt.Melt.ReferenceTemperature = 150;  // no sensitivity: no shift from it
  const TProfileResult r = RunProfile(none, {});
  EXPECT_TRUE(r.TemperatureRise);
  EXPECT_EQ(r.Options.InletTemperature, 0);
  EXPECT_EQ(r.Profile.Rows.front().Temperature, 0);
  TStudyDesign melt = none;
  melt.Melt.Melt.Temperature = 200;
  TStudyDesign shifted = none;
  shifted.Melt.Melt.TemperatureSensitivity = 0.01;
  TStudyDesign barrel = none;
  barrel.Profile.BarrelTemperature = 200;
  for (const TStudyDesign& d : {melt, shifted, barrel}) {
    const TProfileResult stated = RunProfile(d, {});
    EXPECT_FALSE(stated.TemperatureRise);
    EXPECT_NE(stated.Profile.Rows.front().Temperature, 0);
  }
}

// A Newtonian melt meets each die as its conductance does, dP = Q mu(T) / K,
// the law the operating point takes too: an annulus by its own K, not as the
// slit of its mean circumference that a melt of another law flows through.
TEST(ProfileStudyTest, ANewtonianMeltPassesEveryDieByItsConductance) {
  std::vector<TDie> dies;
  dies.reserve(melt::kDieKinds.size() + 2);
  for (const melt::TDieKindInfo& row : melt::kDieKinds) dies.push_back(row.Typical);
  dies.push_back({.Kind = TDieKind::Annulus, .Outer = 1, .Inner = 0.3, .Length = 4});
  dies.push_back({.Kind = TDieKind::Slit, .Width = 1, .Height = 0.4, .Length = 2, .FiniteWidth = true});
  const double flow = 2.5;         // cm3/s
  const double temperature = 215;  // degC
  for (const TDie& die : dies) {
    SCOPED_TRACE(DieText(die));
    TStudyDesign design = ThreeZones();
    design.Dies = {die};
    const double mu =
        melt::MakeViscosityLaw(design.Melt.Melt, design.Inputs[TInput::Viscosity])->Viscosity(0, temperature);  // P
    const double expected = flow * mu / Conductance(die) / screw::kDynPerKgf;
    EXPECT_NEAR(ProfileDiesDrop(design)(flow, temperature), expected, 1e-13 * expected);
  }
}

}  // namespace
}  // namespace morvane::study
