/*
 * Computes the state of the melt, and of the solid bed where melting is asked for, along a screw,
 * and turns it into results, warnings, summary figures and CSV text. MarchProfile does the work:
 * it checks the design, derives zones and options, picks the flow condition, marches, refuses a
 * flow the screw cannot convey and then collects the warnings. RunProfile and ProfileFigures both
 * go through it, and MeltingFix repeats it at other screw speeds to fill in one warning of a
 * result already made. Quantities stay in the report's own units until ProfileWarningText or
 * ProfileCsvRow writes them.
 */
#include "study/ScrewProfile.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "melt/GeneralizedFlow.h"
#include "melt/Melt.h"
#include "melt/MeltModels.h"
#include "melt/Viscosity.h"
#include "model/FloatFault.h"
#include "study/FaultText.h"
#include "study/MeltOperatingPoint.h"
#include "study/NumberFormat.h"
#include "study/ProfileFigureRows.h"
#include "study/StudyDesign.h"

namespace morvane::study {

// The switch has no default label, so a compiler that checks enum switches can point out a kind
// added without a name. The return after it catches a value with no case.
std::string_view ProfileWarningKindName(TProfileWarningKind kind) {
  switch (kind) {
    case TProfileWarningKind::Temperature:
      return "temperature-limit";
    case TProfileWarningKind::Pressure:
      return "pressure-limit";
    case TProfileWarningKind::BackFlow:
      return "back-flow";
    case TProfileWarningKind::Solids:
      return "unmelted-solids";
    case TProfileWarningKind::Squeezed:
      return "squeezed-bed";
    case TProfileWarningKind::ThickFilm:
      return "thick-film";
    case TProfileWarningKind::ColdBarrel:
      return "cold-barrel";
    case TProfileWarningKind::Degradation:
      return "degradation";
    case TProfileWarningKind::BedHeldBack:
      return "bed-held-back";
    case TProfileWarningKind::FeedNotModelled:
      return "feed-not-modelled";
    case TProfileWarningKind::FeedFriction:
      return "feed-friction";
    case TProfileWarningKind::FeedLimited:
      return "feed-limited";
    case TProfileWarningKind::MotorPower:
      return "motor-power";
    case TProfileWarningKind::TorqueLimit:
      return "torque-limit";
  }
  return "temperature-limit";
}

// Works on a copy, so the design keeps its own zones. A zone's own barrel temperature wins, and
// the profile's one fills just the zones without any. A design without zones gets the default ones
// made from its inputs.
std::vector<screw::TZone> ProfileZones(const TStudyDesign& design) {
  std::vector<screw::TZone> zones =
      design.Profile.Zones.empty() ? screw::DefaultZones(design.Inputs) : design.Profile.Zones;
  if (design.Profile.BarrelTemperature) {
    for (screw::TZone& zone : zones)
      if (!zone.BarrelTemperature) zone.BarrelTemperature = design.Profile.BarrelTemperature;
  }
  return zones;
}

namespace {

// Relative to the pressures along the screw.
constexpr double kPressureTolerance = 1e-9;

// One die at the discharge, as the march asks for its pressure drop.
struct TProfileDie {
  TDie Die;
  bool Duct = false;       // through its duct; false: by its Newtonian conductance
  double Conductance = 0;  // cm3
};

// Where the rows pass a limit: the highest value and the stretch over it.
void LimitWarning(const screw::TScrewProfile& p, TProfileWarningKind kind, std::optional<double> limit,
                  double (*value)(const screw::TProfileRow&), std::vector<TProfileWarning>& warnings) {
  // Without a limit there is nothing to pass, so callers can hand over an unset setting as it is.
  if (!limit) return;
  std::optional<TProfileWarning> w;
  // One warning covers everything from the first row over the limit to the last, even if rows
  // between them fall back under it. With a limit of 200 and rows of 195, 205, 198 and 210, the
  // stretch runs from the second row to the fourth and the value is 210.
  for (const screw::TProfileRow& row : p.Rows) {
    // Written as a negated comparison so that a value equal to the limit, or one that is not a
    // number, counts as not over it.
    if (!(value(row) > *limit)) continue;
    if (!w) w = TProfileWarning{kind, value(row), *limit, row.Position, row.Position, row.Zone, row.Zone, std::nullopt};
    w->Value = std::max(w->Value, value(row));
    w->End = row.Position;
    w->EndZone = row.Zone;
  }
  // A peak between rows is still a peak.
  const bool temperature = kind == TProfileWarningKind::Temperature || kind == TProfileWarningKind::Degradation;
  // The march reports its peak temperature apart from the rows, which can be as few as two.
  // Without this step a run with few rows could pass its limit unnoticed.
  if (temperature && p.PeakTemperature > *limit) {
    if (!w) {
      // No row is over the limit here, so the warning is a single point at the peak. Its zone is
      // that of the last row at or before the peak, which relies on the rows standing in order of
      // position.
      w = TProfileWarning{kind, p.PeakTemperature, *limit, p.PeakPosition, p.PeakPosition, 0, 0, std::nullopt};
      for (const screw::TProfileRow& row : p.Rows)
        if (row.Position <= p.PeakPosition) w->Zone = w->EndZone = row.Zone;
    }
    // If rows had already passed the limit, their stretch stays as found and just the value rises
    // to the peak.
    w->Value = std::max(w->Value, p.PeakTemperature);
  }
  if (w) warnings.push_back(*w);
}

// A pressure below 0 beyond what the march's tolerance leaves of the
// pressures' scale: an inlet given as 0 keeps its exact 0, a discharge
// pressure met at 0 its root.
// With `inlet`, a given output's: a discharge pressure below the inlet's
// beyond that tolerance.
bool BelowZero(const screw::TScrewProfile& p, std::optional<double> inlet = std::nullopt) {
  // The scale starts at 1 so that the tolerance does not shrink to nothing on a screw with hardly
  // any pressure. A highest row pressure of 300 gives a tolerance of 3e-7, and one of 0.2 still
  // gives 1e-9.
  double scale = 1;  // kgf/cm2
  for (const screw::TProfileRow& row : p.Rows) scale = std::max(scale, std::abs(row.Pressure));
  // Uses the march's own lowest pressure, not the lowest among the rows, because
  // LargestConveyedOutput asks for two rows and a dip between them must still count.
  return p.LowestPressure < -kPressureTolerance * scale ||
         (inlet && p.DischargePressure < *inlet - kPressureTolerance * scale);
}

// The largest output (kg/hr) the screw conveys with its pressure nowhere
// below 0 (and with `inlet` its discharge nowhere below it), everything
// else as it is: bisection between no flow and `output`, which falls below,
// to 1e-6 of it; a trial the march refuses counts as falling below. None
// when no output above 0 was found.
std::optional<double> LargestConveyedOutput(const screw::TScrewDesign& screwDesign,
                                            const std::vector<screw::TZone>& zones, const screw::TChannelMelt& melt,
                                            screw::TMarchOptions options, double output, std::optional<double> inlet) {
  options.ProfilePoints = 2;  // every step's end counts, the rows are the ends
  double conveyed = 0;
  double falls = output;
  // Throughout the loop `falls` is an output taken as too much, and `conveyed` is either 0 or an
  // output whose march passed. Each pass halves the gap, so about 20 marches reach 1e-6 of the
  // start: from 100 it tries 50, then 25 or 75, and so on.
  while (falls - conveyed > 1e-6 * output) {
    const double mid = conveyed + (falls - conveyed) / 2;
    // Set before the march, so a trial that ends in one of the two caught errors keeps it and
    // lowers the upper end. Other exceptions leave the search.
    bool below = true;
    try {
      below = BelowZero(screw::MarchScrew(screwDesign, zones, melt, options, screw::TGivenOutput{mid}), inlet);
    } catch (const screw::TScrewError&) {
    } catch (const TFloatFault&) {
    }
    (below ? falls : conveyed) = mid;
  }
  // Still 0 means that no trial passed, down to about a millionth of the output the search began
  // with.
  if (!(conveyed > 0)) return std::nullopt;
  return conveyed;
}

}  // namespace

// Tells whether the run has no absolute temperature to refer to: none stated for the melt or any
// zone, no melting, and a viscosity that does not ask for one. MarchProfile then starts the march
// at 0 and its temperatures are rises above the inlet. The zones must be those of ProfileZones,
// where the profile's barrel temperature is already filled in.
bool TemperatureRiseOnly(const melt::TMelt& melt, const std::vector<screw::TZone>& zones,
                         const screw::TMarchOptions& options) {
  if (options.Melting || melt.Temperature || melt::MeltModelInfo(melt.Model).NeedsTemperature ||
      melt.TemperatureSensitivity != 0)
    return false;
  return std::none_of(zones.begin(), zones.end(), [](const screw::TZone& z) { return z.BarrelTemperature; });
}

// Returns a function that gives the pressure drop over all the dies at a flow and a temperature.
// The dies are checked and their conductances worked out here, once, so a bad dimension is
// reported before the march starts and not from inside it.
screw::TDiesPressureDrop ProfileDiesDrop(const TStudyDesign& design) {
  const melt::TMelt& m = design.Melt.Melt;
  std::shared_ptr<const melt::TViscosityLaw> law = melt::MakeViscosityLaw(m, design.Inputs[TInput::Viscosity]);
  const bool needsShape = melt::MeltModelInfo(m.Model).Flow != melt::TFlowForm::Newtonian;
  std::vector<TProfileDie> dies;
  for (std::size_t i = 0; i < design.Dies.size(); ++i) {
    const TDie& die = design.Dies[i];
    TProfileDie d;
    d.Die = die;
    d.Conductance = Conductance(die, i + 1);  // checks every dimension
    // A Newtonian melt meets every die by its conductance, dP = Q mu(T) / K,
    // as the operating point does; a melt of another law flows through the
    // die's duct.
    if (needsShape) {
      RequireDuct(die, i + 1, m.Model);  // throws
      d.Duct = true;
    }
    dies.push_back(d);
  }
  // The function owns its dies and its share of the viscosity law, so it does not depend on the
  // design staying alive.
  return [law = std::move(law), dies = std::move(dies)](double flow, double temperature) {
    // The dies stand in series: each takes the same flow at the same temperature, and their drops
    // add up.
    double drop = 0;  // dyn/cm2
    for (const TProfileDie& d : dies)
      drop += d.Duct ? melt::DiePressure(d.Die, *law, flow, temperature)
                     : flow * law->Viscosity(0, temperature) / d.Conductance;
    // The sum is in dyn/cm2, while the march's pressures are in kgf/cm2.
    return drop / screw::kDynPerKgf;
  };
}

// Gives no options when melting is not wanted, which makes the march one of melt alone. Otherwise
// six values must be there, and the first one missing, in the order they are read below, is the
// one the error names.
std::optional<screw::TMeltingOptions> ProfileMelting(const TStudyDesign& design) {
  const TMeltingSettings& settings = design.Profile.Melting;
  if (!MeltingWanted(settings)) return std::nullopt;
  // Reads one required value, and on a missing one throws an input error that carries the input's
  // name and quantity, so that the message can point at it.
  const auto value = [&](TMeltingVariable variable, const char* message) {
    const TMeltingVariableInfo& info = MeltingVariableInfo(variable);
    const std::optional<double> v = settings.Value(info.Member);
    if (!v) throw screw::TScrewError(screw::TScrewErrorKind::Input, message, info.Named, info.Quantity);
    return *v;
  };
  screw::TMeltingOptions m;
  screw::TMeltingData& d = m.Data;
  d.MeltingPoint = value(TMeltingVariable::MeltingPoint, "Melting needs the melting point");
  d.SolidDensity = value(TMeltingVariable::SolidDensity, "Melting needs the solid feed's bulk density");
  d.SolidTemperature = value(TMeltingVariable::SolidTemperature, "Melting needs the solid feed's temperature");
  d.HeatOfFusion = value(TMeltingVariable::HeatOfFusion, "Melting needs the heat of fusion");
  d.SolidHeatCapacity = value(TMeltingVariable::SolidHeatCapacity, "Melting needs the solid's heat capacity");
  d.MeltConductivity = value(TMeltingVariable::MeltConductivity, "Melting needs the melt's thermal conductivity");
  // The melt density is the one material value here that may be left out: the design's own density
  // then stands in.
  d.MeltDensity = settings.Value(&TMeltingValues::MeltDensity).value_or(design.Inputs[TInput::Density]);
  m.StartTurn = settings.Value(&TMeltingValues::StartTurn);
  const TConveyingValues& c = settings.Conveying;
  // Conveying is all or nothing. With neither coefficient the options carry no conveying, and
  // MarchProfile can then add a note that the feed is not modelled. With just one, the error names
  // the other: a barrel friction alone reports "friction screw".
  if (c.FrictionBarrel || c.FrictionScrew) {
    if (!c.FrictionBarrel || !c.FrictionScrew)
      throw screw::TScrewError(screw::TScrewErrorKind::Input, "Solids conveying needs both friction coefficients",
                               c.FrictionBarrel ? "friction screw" : "friction barrel");
    m.Conveying = screw::TMeltingOptions::TConveying{{*c.FrictionBarrel, *c.FrictionScrew},
                                                     c.ThroatStress.value_or(screw::kDefaultThroatStress)};
  }
  return m;
}

// Checks the settings that were given and skips the unset ones, throwing at the first that fails
// with its value attached. MarchProfile calls it before it computes anything, so the later steps
// can count on these ranges.
void ValidateProfileSettings(const TProfileSettings& s) {
  const auto require = [](bool ok, const char* message, const char* field, melt::TQuantity quantity, double value) {
    if (!ok) throw screw::TScrewError(screw::TScrewErrorKind::Input, message, field, quantity).WithValue(value);
  };
  if (s.BarrelTemperature)
    require(melt::AboveAbsoluteZero(*s.BarrelTemperature), "The barrel temperature must be above absolute zero",
            "barrel temperature", melt::TQuantity::Temperature, *s.BarrelTemperature);
  if (s.TemperatureLimit)
    require(melt::AboveAbsoluteZero(*s.TemperatureLimit), "The temperature limit must be above absolute zero",
            "temperature limit", melt::TQuantity::Temperature, *s.TemperatureLimit);
  // Needs to be finite and nothing more: a limit of 0 or below is accepted.
  if (s.PressureLimit)
    require(std::isfinite(*s.PressureLimit), "The pressure limit must be a finite number", "pressure limit",
            melt::TQuantity::Pressure, *s.PressureLimit);
  // Above 0 is also needed later: ProfileWarningText divides by this bound to give the excess in
  // percent. The same holds for the torque limit.
  if (s.MotorPower)
    require(std::isfinite(*s.MotorPower) && *s.MotorPower > 0, "The motor's power must be above 0", "motor power",
            melt::TQuantity::Power, *s.MotorPower);
  if (s.TorqueLimit)
    require(std::isfinite(*s.TorqueLimit) && *s.TorqueLimit > 0, "The torque limit must be above 0", "torque limit",
            melt::TQuantity::Torque, *s.TorqueLimit);
  ValidateGivenMeltingData(s.Melting.Given);
  ValidateConveyingValues(s.Melting.Conveying);
}

namespace {

// The share of the shaft power above which the feed's friction is noted.
constexpr double kFeedFrictionShare = 0.5;

// The zone (from 0) that holds the axial position x (cm).
std::size_t ZoneAt(const std::vector<screw::TZone>& zones, double pitch, double x) {
  // Adds up the zones' lengths, turns times pitch, until they reach x. With a pitch of 9 and zones
  // of 10 and 5 turns the ends are 90 and 135: x = 90 still belongs to zone 0 and x = 100 to zone
  // 1. A position past the last end, as rounding can give, goes to the last zone.
  double end = 0;
  for (std::size_t i = 0; i < zones.size(); ++i) {
    end += zones[i].Turns * pitch;
    if (x <= end) return i;
  }
  return zones.empty() ? 0 : zones.size() - 1;
}

// The profile; with `conveyed`, a pressure below 0 anywhere along the screw
// is refused (RunProfile), without it kept (the trials of MeltingFix, which
// look for where the bed melts whatever the pressure).
TProfileResult MarchProfile(const TStudyDesign& design, const TProfileCondition& condition, std::size_t points,
                            bool conveyed, TStopToken stop) {
  // The checks come first and throw, so the steps below work on inputs that have passed them.
  RequireScrew(design.Inputs);
  melt::ValidateMeltOptions(design.Melt);
  ValidateProfileSettings(design.Profile);
  TProfileResult r;
  r.Unused = UnusedMeltingData(design.Profile.Melting);
  r.Zones = ProfileZones(design);
  screw::TMarchOptions& options = r.Options;
  options.Factors = design.Profile.Factors;
  options.FlightClearance = design.Melt.FlightClearance;
  options.HeatCapacity = design.Melt.HeatCapacity;
  options.HeatTransfer = design.Profile.HeatTransfer;
  options.InletPressure = design.Profile.InletPressure;
  options.Melting = ProfileMelting(design);
  // Fed with solids, the screw takes them at the feed's temperature; the
  // melt enters the march where melting is complete.
  options.InletTemperature =
      options.Melting ? options.Melting->Data.SolidTemperature : screw::InletTemperatureOf(design.Melt.Melt);
  // Must come after the zones and the melting options are settled, since it reads both. If it
  // holds, the inlet is set to 0 so that the temperatures along the screw read as rises.
  r.TemperatureRise = TemperatureRiseOnly(design.Melt.Melt, r.Zones, options);
  if (r.TemperatureRise) options.InletTemperature = 0;
  options.ProfilePoints = points;

  screw::TFlowCondition flow;
  // A condition that names a flow mode is taken as it stands. The default one is settled from the
  // design: its feed rate if it has one, else its dies, else its pressure difference. A design
  // with both dies and a feed rate therefore runs at the feed rate.
  TProfileFlow mode = condition.Flow;
  double feedRate = condition.Value;
  if (mode == TProfileFlow::Default && design.Profile.FeedRate) {
    mode = TProfileFlow::FeedRate;
    feedRate = *design.Profile.FeedRate;
  }
  if (mode == TProfileFlow::Default) mode = design.Dies.empty() ? TProfileFlow::DischargePressure : TProfileFlow::Dies;
  switch (mode) {
    case TProfileFlow::Output:
      flow = screw::TGivenOutput{condition.Value};
      break;
    case TProfileFlow::Dies:
      // Reached when the caller asked for the dies by name, since the default choice takes them
      // only if there are some.
      if (design.Dies.empty()) throw TStudyError("There is no die at the discharge to meet.");
      flow = screw::TGivenDies{ProfileDiesDrop(design)};
      break;
    case TProfileFlow::FeedRate:
      if (design.Dies.empty())
        throw TStudyError("A feed rate needs the dies at the discharge: the screw fills to build their drop.");
      flow = screw::TGivenFeedRate{feedRate, ProfileDiesDrop(design)};
      break;
    case TProfileFlow::DischargePressure:
    case TProfileFlow::Default:
      // Tests the condition's own mode and not `mode`, which no longer says Default at this point.
      // A caller's discharge pressure is used as given, while a default run takes the design's
      // pressure difference.
      flow = screw::TGivenDischargePressure{
          condition.Flow == TProfileFlow::Default ? design.Inputs[TInput::PressureDifference] : condition.Value};
      break;
  }

  const std::unique_ptr<screw::TChannelMelt> melt =
      screw::MakeChannelMelt(design.Melt.Melt, design.Inputs[TInput::Viscosity], stop);
  // The token is this run's alone: the result's options keep none.
  screw::TMarchOptions marching = options;
  marching.Stop = stop;
  const screw::TScrewDesign screwDesign = screw::ScrewDesignOf(design.Inputs);
  r.Profile = screw::MarchScrew(screwDesign, r.Zones, *melt, marching, flow);
  // A flood-fed screw runs with its melt pressure nowhere below 0, and a
  // given output fed with melt with its discharge nowhere below the inlet:
  // a flow that would need less is more than the screw conveys at this
  // condition. (Fed with solids, the inlet pressure is held through them
  // up to melting: no pressure the screw built.)
  const std::optional<double> inlet =
      mode == TProfileFlow::Output && !options.Melting ? std::optional<double>(options.InletPressure) : std::nullopt;
  // The trials of MeltingFix pass `conveyed` as false and skip this refusal along with its costly
  // search. A normal run pays for the search just when the flow has already failed, and the search
  // can be stopped by the same token.
  if (conveyed && BelowZero(r.Profile, inlet)) {
    const std::optional<double> largest =
        LargestConveyedOutput(screwDesign, r.Zones, *melt, marching, r.Profile.Output, inlet);
    // Even the smallest outputs tried fell short, so there is no output to suggest. The error
    // carries the lowest pressure and its position instead.
    if (!largest)
      throw screw::TScrewError(screw::TScrewErrorKind::NoSolution,
                               "The melt pressure falls below 0 along the screw, which no flood-fed screw runs: "
                               "no output keeps it at 0 or above at this condition",
                               "pressure", melt::TQuantity::Pressure)
          .WithValue(r.Profile.LowestPressure)
          .AtPosition(r.Profile.LowestPressureAt);
    // Two conditions lead here, so the sentence is chosen by the one that holds: a pressure below
    // 0 comes first, and a discharge below the inlet is named otherwise. Both carry the largest
    // output found.
    throw screw::CannotDeliver(r.Profile.LowestPressure < 0
                                   ? "The melt pressure falls below 0 along the screw, which no flood-fed screw runs: "
                                     "at this condition it conveys at most the largest output"
                                   : "The discharge pressure falls below the inlet's: the screw cannot deliver this "
                                     "output, flood fed it conveys at most the largest output",
                               *largest);
  }
  r.Flow = r.Profile.MassFlow / design.Inputs[TInput::Density];
  // A shaft power of 5000 at an output of 50 kg/hr gives 5 / 50 = 0.1.
  r.SpecificEnergy = r.Profile.ShaftPower / 1000 / r.Profile.Output;

  LimitWarning(
      r.Profile, TProfileWarningKind::Temperature, design.Profile.TemperatureLimit,
      [](const screw::TProfileRow& row) { return row.Temperature; }, r.Warnings);
  // Rises above an inlet of no stated temperature say nothing of degradation.
  if (!r.TemperatureRise) {
    const TDegradationLimit degradation = DegradationLimitOf(design);
    LimitWarning(
        r.Profile, TProfileWarningKind::Degradation, degradation.Limit,
        [](const screw::TProfileRow& row) { return row.Temperature; }, r.Warnings);
    // LimitWarning may have added nothing, and the last warning may then be the temperature
    // limit's from just before. The kind is checked so that the flag is set on a degradation
    // warning alone.
    if (!r.Warnings.empty() && r.Warnings.back().Kind == TProfileWarningKind::Degradation)
      r.Warnings.back().MaterialLimit = degradation.MaterialLimit;
  }
  LimitWarning(
      r.Profile, TProfileWarningKind::Pressure, design.Profile.PressureLimit,
      [](const screw::TProfileRow& row) { return row.Pressure; }, r.Warnings);
  // As with the limits, one warning spans from the first row with back flow to the last. There is
  // no figure to compare, so value and bound stay 0 and the text does not show them.
  std::optional<TProfileWarning> back;
  for (const screw::TProfileRow& row : r.Profile.Rows) {
    if (!row.BackFlow) continue;
    if (!back)
      back = TProfileWarning{
          TProfileWarningKind::BackFlow, 0, 0, row.Position, row.Position, row.Zone, row.Zone, std::nullopt};
    back->End = row.Position;
    back->EndZone = row.Zone;
  }
  if (back) r.Warnings.push_back(*back);
  // The drive over the whole screw.
  const std::size_t lastZone = r.Zones.size() - 1;
  // Power and torque belong to the whole drive, so these warnings reach from 0 to the screw's full
  // length and over every zone. A value equal to its limit gives none.
  const auto drive = [&](TProfileWarningKind kind, std::optional<double> limit, double value) {
    if (limit && value > *limit)
      r.Warnings.push_back(TProfileWarning{kind, value, *limit, 0, r.Profile.Length, 0, lastZone, std::nullopt});
  };
  drive(TProfileWarningKind::MotorPower, design.Profile.MotorPower, r.Profile.ShaftPower);
  drive(TProfileWarningKind::TorqueLimit, design.Profile.TorqueLimit, r.Profile.Torque);

  // Holds just for a march with solids. The steps below also read the melting data from the
  // options, so they count on the march giving a melting profile only when the options asked for
  // one.
  if (const std::optional<screw::TMeltingProfile>& m = r.Profile.Melting) {
    if (m->SolidFractionMax > 1) {
      // The bound of 1 is a bed as wide as its channel. The warning marks the one place where the
      // bed is widest, not the whole stretch over 1.
      TProfileWarning w{TProfileWarningKind::Squeezed,
                        m->SolidFractionMax,
                        1,
                        m->SolidFractionMaxAt,
                        m->SolidFractionMaxAt,
                        0,
                        0,
                        std::nullopt};
      for (const screw::TProfileRow& row : r.Profile.Rows)
        if (row.Position <= m->SolidFractionMaxAt) w.Zone = w.EndZone = row.Zone;
      r.Warnings.push_back(w);
    }
    // Only the place where this begins is known, so start and end are the same and the text says
    // "from" it.
    if (const std::optional<double> at = m->BedFrictionNegativeAt) {
      TProfileWarning w{TProfileWarningKind::BedHeldBack, 0, 0, *at, *at, 0, 0, std::nullopt};
      for (const screw::TProfileRow& row : r.Profile.Rows)
        if (row.Position <= *at) w.Zone = w.EndZone = row.Zone;
      r.Warnings.push_back(w);
    }
    if (const std::optional<screw::TThickFilm>& f = m->ThickFilm) {
      r.Warnings.push_back(TProfileWarning{TProfileWarningKind::ThickFilm, f->Film, f->Depth, f->Start, f->End,
                                           f->StartPart, f->EndPart, std::nullopt});
    }
    // Zones where the bed melts under a barrel that gives the film no heat.
    const double meltingPoint = options.Melting->Data.MeltingPoint;
    // Melting reaches to where the bed is gone, or to the discharge if it is not gone by then.
    const double reached = m->CompleteAt.value_or(r.Profile.Length);
    const double pitch = design.Inputs[TInput::ScrewPitch];
    double zoneStart = 0;
    for (std::size_t i = 0; i < r.Zones.size(); ++i) {
      const double zoneEnd = zoneStart + r.Zones[i].Turns * pitch;
      const std::optional<double>& barrel = r.Zones[i].BarrelTemperature;
      // Keeps the zones that overlap the melting stretch and whose barrel is at or below the
      // melting point; a zone without a barrel temperature is left out. The warning is cut to the
      // overlap: with melting from 30 to 100, a cold zone from 90 to 135 is reported from 90 to
      // 100.
      if (zoneEnd > m->Start && zoneStart < reached && barrel && !(*barrel > meltingPoint))
        r.Warnings.push_back(TProfileWarning{TProfileWarningKind::ColdBarrel, *barrel, meltingPoint,
                                             std::max(zoneStart, m->Start), std::min(zoneEnd, reached), i, i,
                                             std::nullopt});
      zoneStart = zoneEnd;
    }
    if (!m->CompleteAt) {
      // The bound holds the present screw speed and not a limit: ProfileWarningText compares it
      // with the speed that MeltingFix may add later.
      r.Warnings.push_back(TProfileWarning{TProfileWarningKind::Solids, m->SolidFractionAtDischarge,
                                           design.Inputs[TInput::ScrewSpeed], r.Profile.Length, r.Profile.Length,
                                           lastZone, lastZone, std::nullopt});
    }
    // The feed section: pellets fed without the plug's friction are not
    // conveyed by the model; a plug whose friction takes most of the shaft
    // power is where isothermal Darnell-Mol conveying overstates it.
    if (!r.Profile.Feed && design.Profile.Melting.Feed == TFeedState::Pellets) {
      r.Warnings.push_back(TProfileWarning{TProfileWarningKind::FeedNotModelled, 0, 0, 0, m->Start, 0,
                                           ZoneAt(r.Zones, pitch, m->Start), std::nullopt});
    }
    // Dies that would take more than the feed conveys: the screw runs
    // starved at the feed's capacity.
    if (const std::optional<screw::TFillProfile>& fill = r.Profile.Fill; fill && fill->FeedLimited) {
      // The value is the output, which the text shows as a mass flow. There is no limit to name,
      // so the bound is 0, and the place is where the channel begins to be filled.
      r.Warnings.push_back(TProfileWarning{TProfileWarningKind::FeedLimited, r.Profile.Output, 0, fill->FilledFrom,
                                           fill->FilledFrom, ZoneAt(r.Zones, pitch, fill->FilledFrom),
                                           ZoneAt(r.Zones, pitch, fill->FilledFrom), std::nullopt});
    }
    if (const std::optional<screw::TScrewProfile::TFeed>& f = r.Profile.Feed;
        f && r.Profile.ShaftPower > 0 && f->Friction() > kFeedFrictionShare * r.Profile.ShaftPower) {
      // The value is a share, not a percentage: friction of 3000 in a shaft power of 5000 is 0.6,
      // above 0.5, and is written as 60 %. The test for a power above 0 comes first and keeps the
      // division valid.
      r.Warnings.push_back(TProfileWarning{TProfileWarningKind::FeedFriction, f->Friction() / r.Profile.ShaftPower,
                                           kFeedFrictionShare, 0, f->End, 0, ZoneAt(r.Zones, pitch, f->End),
                                           std::nullopt});
    }
  }
  return r;
}

}  // namespace

// Always asks for the conveying check, so a result returned from here has passed it.
TProfileResult RunProfile(const TStudyDesign& design, const TProfileCondition& condition, std::size_t points,
                          TStopToken stop) {
  return MarchProfile(design, condition, points, true, stop);
}

// Looks for the screw speed at which the bed would just melt before the discharge, and writes it
// into the result's unmelted-solids warning. A result without that warning is left as it is at
// once. Each speed tried costs a whole march, so this stands apart from RunProfile and is called
// on a result already made.
void MeltingFix(const TStudyDesign& design, const TProfileCondition& condition, TProfileResult& result,
                TStopToken stop) {
  // Points into the result's own list, so nothing may be added to or removed from the warnings
  // until the fix is written at the end.
  TProfileWarning* solids = nullptr;
  for (TProfileWarning& w : result.Warnings)
    if (w.Kind == TProfileWarningKind::Solids) solids = &w;
  if (solids == nullptr) return;
  const double speed = design.Inputs[TInput::ScrewSpeed];
  // Whether the bed is gone before the discharge at a speed; none when the
  // march refuses it.
  const auto melts = [&](double n) -> std::optional<bool> {
    // Just the speed changes. The condition stays, so a given output is tried at the same output
    // for each speed.
    TStudyDesign trial = design;
    trial.Inputs[TInput::ScrewSpeed] = n;
    try {
      const TProfileResult r = MarchProfile(trial, condition, 2, false, stop);
      return r.Profile.Melting && r.Profile.Melting->CompleteAt.has_value();
    } catch (const TStopped&) {
      throw;  // not a refusal of this speed: the caller asked to stop
    } catch (const std::exception&) {
      // A refused speed is neither melted nor unmelted. It ends the search in its direction, or
      // the bisection.
      return std::nullopt;
    }
  };
  constexpr int kTries = 10;  // a factor of 1024 either way
  std::optional<double> good;
  double bad = speed;
  // Halves the speed first and doubles it only if no lower speed melts the bed. From 80 it tries
  // 40, 20 and 10; if 10 is the first to melt, `good` is 10 and `n` is still 20, the last speed
  // that did not.
  for (const double factor : {0.5, 2.0}) {
    double n = speed;
    for (int i = 0; i < kTries && !good; ++i) {
      const double next = n * factor;
      const std::optional<bool> m = melts(next);
      if (!m) break;
      if (*m)
        good = next;
      else
        n = next;
    }
    if (good) {
      // The last speed that failed lies next to the one that melts, so the bracket spans a single
      // factor of 2.
      bad = n;
      break;
    }
  }
  // Neither direction gave a speed that melts the bed, so the warning keeps no fix and its text
  // leaves the advice out.
  if (!good) return;
  // Bisection on the edge: `good` melts, `bad` does not.
  double melting = *good;
  // Works whichever end is the larger, since the midpoint is taken from `melting` towards `bad`.
  // For 10 and 20 it tries 15 first.
  while (std::abs(melting - bad) > 1e-6 * speed) {
    const double mid = melting + (bad - melting) / 2;
    const std::optional<bool> m = melts(mid);
    // Stopping early costs accuracy and nothing else: `melting` is still a speed whose march did
    // melt the bed.
    if (!m) break;
    (*m ? melting : bad) = mid;
  }
  solids->Fix = melting;
}

// A limit given with the profile goes before the default one in TDegradationLimit. The flag
// records which of them was used, as the warning words the two differently.
TDegradationLimit DegradationLimitOf(const TStudyDesign& design) {
  if (design.Profile.DegradationLimit) return {.Limit = *design.Profile.DegradationLimit, .MaterialLimit = true};
  return {};
}

// Checks the melt's stated temperature without running a march. A temperature equal to the limit
// passes, as in LimitWarning.
std::optional<TDegradationLimit> StatedTemperatureDegrades(const TStudyDesign& design) {
  const std::optional<double> temperature = design.Melt.Melt.Temperature;
  const TDegradationLimit limit = DegradationLimitOf(design);
  if (!temperature || !(*temperature > limit.Limit)) return std::nullopt;
  return limit;
}

// Writes a warning as a sentence. `figure` writes a value that has a quantity, and `sep` goes to
// the plain numbers. Unmelted solids and the drive's limits are handled first because their
// sentences name no stretch of the screw; the others share the `where` built below them.
std::string ProfileWarningText(const TProfileWarning& w, const TFigureText& figure, char sep) {
  using melt::TQuantity;
  const auto length = [&](double cm) { return figure(TQuantity::Length, cm); };
  const auto number = [sep](double value) { return MessageNumberWith(value, sep); };
  if (w.Kind == TProfileWarningKind::Solids) {
    std::string text = "Warning: solids reach the discharge unmelted (X/W = " + number(w.Value) +
                       " there): the polymer does not melt in this screw. The profile is computed all the same and "
                       "the run completes.";
    // The side to stay on follows from the direction of the search: a fix of 40 against a present
    // 60 reads "40 rpm or less", and one of 90 reads "90 rpm or more".
    if (w.Fix)
      text += " They would melt before the discharge at a screw speed of " + number(*w.Fix) + " rpm or " +
              (*w.Fix < w.Bound ? "less" : "more") + " (now " + number(w.Bound) + " rpm).";
    return text;
  }
  if (w.Kind == TProfileWarningKind::MotorPower || w.Kind == TProfileWarningKind::TorqueLimit) {
    const bool power = w.Kind == TProfileWarningKind::MotorPower;
    const TQuantity q = power ? TQuantity::Power : TQuantity::Torque;
    // The excess is rounded to a tenth of a percent by scaling to 1000 and back: 5.6 against 5.2
    // is 76.9, rounded to 77, hence 7.7 %.
    return std::string("Warning: ") + (power ? "the shaft power of " : "the drive's torque of ") + figure(q, w.Value) +
           " is above " + (power ? "the motor's " : "its limit of ") + figure(q, w.Bound) + " by " +
           figure(q, w.Value - w.Bound) + " (" + number(std::round(1000 * (w.Value / w.Bound - 1)) / 10) + " %).";
  }
  std::string where =
      w.Position == w.End ? "at " + length(w.Position) : "from " + length(w.Position) + " to " + length(w.End);
  where += " along the screw (zone";
  // Zones count from 0 in the warning and from 1 in the text, hence the added 1 here.
  if (w.Zone == w.EndZone) {
    where.append(" ").append(std::to_string(w.Zone + 1));
  } else {
    where.append("s ").append(std::to_string(w.Zone + 1)).append(" to ").append(std::to_string(w.EndZone + 1));
  }
  where += ")";
  const auto limit = [&](const char* what, TQuantity q) {
    return std::string("Warning: ") + what + " reaches " + figure(q, w.Value) + ", above its limit of " +
           figure(q, w.Bound) + ", " + where + ".";
  };
  switch (w.Kind) {
    case TProfileWarningKind::Temperature:
      return limit("the melt temperature", TQuantity::Temperature);
    case TProfileWarningKind::Pressure:
      return limit("the pressure", TQuantity::Pressure);
    case TProfileWarningKind::Degradation:
      return "Warning: the melt temperature reaches " + figure(TQuantity::Temperature, w.Value) + ", above " +
             (w.MaterialLimit ? "the material's degradation limit of " + figure(TQuantity::Temperature, w.Bound)
                              : figure(TQuantity::Temperature, w.Bound) + ", where no common polymer melt survives") +
             ", " + where + ".";
    case TProfileWarningKind::ColdBarrel:
      return "Warning: the barrel at " + figure(TQuantity::Temperature, w.Value) +
             " is at or below the melting point of " + figure(TQuantity::Temperature, w.Bound) + " " + where +
             ": the barrel does not melt the bed there.";
    case TProfileWarningKind::Squeezed:
      return "Warning: the taper squeezes the solid bed wider than the channel (X/W up to " + number(w.Value) + ") " +
             where + ": the bed is shown as the model gives it, not cut to the channel.";
    case TProfileWarningKind::ThickFilm:
      return "Warning: the melt film grows thicker than the channel is deep (" + length(w.Value) + ", where it is " +
             length(w.Bound) + " deep) " + where + ": melting is shown as the model gives it, not cut to the channel.";
    case TProfileWarningKind::BedHeldBack:
      return "Warning: the melt pool's pressure holds the solid bed back harder than the film drags it from " +
             length(w.Position) + " along the screw (zone " + std::to_string(w.Zone + 1) +
             "): the bed's friction on the screw comes out below 0 there, and the pool gives up that heat.";
    case TProfileWarningKind::FeedNotModelled:
      return "Note: the feed section is not modelled without the solids' friction coefficients on the barrel and "
             "the screw: the pressure is held at the inlet's " +
             where + ", up to where the bed melts.";
    case TProfileWarningKind::FeedFriction:
      return "Note: the feed section's friction takes " + number(100 * w.Value) + " % of the shaft power " + where +
             ": isothermal Darnell-Mol conveying with constant friction overstates the feed's pressure and power.";
    case TProfileWarningKind::FeedLimited:
      return "Note: the dies would take more than the feed section conveys: the screw runs starve fed at its "
             "capacity, " +
             figure(TQuantity::MassFlow, w.Value) + ", filled " + where + " on.";
    // Of these kinds just the back flow gets here, as the other three have returned above. They
    // are listed so that the switch names them, and the back flow's sentence follows it.
    case TProfileWarningKind::BackFlow:
    case TProfileWarningKind::Solids:
    case TProfileWarningKind::MotorPower:
    case TProfileWarningKind::TorqueLimit:
      break;
  }
  return "Warning: the melt at the screw root flows back towards the hopper " + where + ".";
}

// Runs the profile at the design's own condition and keeps the figures that go into a row of a
// study. Two rows are enough, as the figures describe the whole run. The errors caught below
// become a TProfileError that holds the sentence, the outcome and the original error.
TProfileFigures ProfileFigures(const TStudyDesign& design, TStopToken stop) {
  try {
    const TProfileResult r = RunProfile(design, {}, 2, stop);
    TProfileFigures f;
    // Each figure is stored at its own identifier and not at its place in the table, which is how
    // the row writers look it up.
    for (const TProfileFigureInfo& figure : kProfileFigures)
      f.Values[static_cast<std::size_t>(figure.Id)] = figure.Get(r);
    if (const std::optional<screw::TMeltingProfile>& m = r.Profile.Melting) {
      const double pitch = design.Inputs[TInput::ScrewPitch];
      // Tells the row writers that the melting values are meant. Without it they leave the melting
      // columns empty or out.
      f.Melting = true;
      f.MeltingCompleteAt = m->CompleteAt;
      // In turns, not in length: a bed that melts from 18 to 108 with a pitch of 9 takes 10 turns.
      // If it does not melt completely, the length runs up to the discharge.
      f.MeltingLength = (m->CompleteAt.value_or(r.Profile.Length) - m->Start) / pitch;
      f.SolidFractionAtDischarge = m->SolidFractionAtDischarge;
    }
    return f;
  } catch (const screw::TScrewError& e) {
    // A screw error also holds its field, quantity and value, so its sentence is put together by
    // FaultSentence, while the other kinds are shown by their own text.
    throw TProfileError(FaultSentence(e, {}), FaultOutcome(e), e);
  } catch (const melt::TMeltError& e) {
    throw TProfileError(e.what(), FaultOutcome(e), e);
  } catch (const TFloatFault& e) {
    throw TProfileError(e.what(), FaultOutcome(e), e);
  } catch (const TNoScrewError&) {
    // Passed on as it is, so that a caller can tell it from a failed profile. Its handler stands
    // before that of TStudyError, so it is not wrapped there.
    throw;
  } catch (const TStudyError& e) {
    throw TProfileError(e.what(), FaultOutcome(e), e);
  }
}

TStudyOutcome ScrewErrorOutcome(const screw::TScrewError& error) { return FaultOutcome(error); }

// The flags choose which columns are shown and how they are named. ProfileCsvRow must get the same
// ones, or its cells do not line up with these names and their units.
std::string ProfileCsvHeader(bool melting, melt::TUnitSystem units, bool rise, bool starved) {
  std::string text;
  for (const TProfileRowColumnInfo& c : kProfileRowColumns) {
    if (!c.ShownFor(melting, starved)) continue;
    if (!text.empty()) text += ',';
    text += c.CsvColumn(units, rise);
  }
  return text + "\r\n";
}

std::string ProfileCsvRow(const screw::TProfileRow& row, bool melting, melt::TUnitSystem units, bool rise,
                          bool starved) {
  std::string text;
  // A flag is needed because the first shown cell can be empty. Were the text itself tested, as in
  // the header, an empty cell followed by 5 would give "5" and not ",5", and the row would shift
  // by one column.
  bool first = true;
  for (const TProfileRowColumnInfo& c : kProfileRowColumns) {
    if (!c.ShownFor(melting, starved)) continue;
    if (!first) text += ',';
    first = false;
    const std::optional<double> value = c.Get(row);
    // The comma is already written, so a missing value still keeps its column.
    if (!value) continue;  // an empty cell
    const std::optional<melt::TQuantity> quantity = c.QuantityOf(rise);
    // Counts are written as whole numbers. Of the rest, those with a quantity are converted to the
    // chosen units, and those without are written as they are.
    text += c.Count    ? std::to_string(static_cast<std::size_t>(*value))
            : quantity ? ShortestText(melt::FromLegacy(*quantity, units, *value))
                       : ShortestText(*value);
  }
  return text + "\r\n";
}

}  // namespace morvane::study
