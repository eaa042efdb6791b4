#pragma once
// The screw along its length as the studies see it: a design's zones and the
// profile's conditions, the march for a flow fixed by an output, a discharge
// pressure or the design's dies, and the warnings a profile carries (a melt
// hotter than its limit, a pressure above its limit, back-flow at the root,
// and with melting solids at the discharge, a squeezed bed, a film thicker
// than the channel is deep).
//
//   TStudyDesign d;                                     // the report's design, no zones: its screw
//   d.Profile.Zones = screw::ParseZones(texts, d.Inputs[TInput::BarrelDiameter]);
//   d.Profile.HeatTransfer = 500;
//   TProfileResult r = RunProfile(d, {TProfileFlow::Output, 60});
//   r.Profile.DischargeTemperature, r.Warnings
//
// Numbers in the report's units: kgf/cm2, degC, kg/hr, cm, W.

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "melt/Melt.h"
#include "melt/Units.h"
#include "model/StopToken.h"
#include "screw/March.h"
#include "screw/ScrewError.h"
#include "screw/Zones.h"
#include "study/MeltingSettings.h"
#include "study/StudyError.h"
#include "study/StudyOutcome.h"

namespace morvane::study {

struct TStudyDesign;

// The screw's zones and the conditions of its profile, kept with a design.
struct TProfileSettings {
  std::vector<screw::TZone> Zones;          // hopper to discharge; empty: the report's screw
  std::optional<double> BarrelTemperature;  // degC, over the zones that name none; none: no heat there
  double HeatTransfer = 0;                  // barrel to melt, W/(m2 K); 0: adiabatic
  double InletPressure = 0;                 // kgf/cm2
  screw::TFactorSet Factors = screw::TFactorSet::Report;
  std::optional<double> TemperatureLimit;  // degC: a melt above it is a warning
  std::optional<double> PressureLimit;     // kgf/cm2: a pressure above it is a warning
  // degC, the material's (kept with it, not in a design file): a melt above
  // it is a warning; none: kNoMeltSurvives is.
  std::optional<double> DegradationLimit;
  TMeltingSettings Melting;  // no melting point: the screw is fed with melt
  // The drive: a shaft power above the motor's, or a torque above the
  // drive's limit, is a warning naming the margin.
  std::optional<double> MotorPower;   // W
  std::optional<double> TorqueLimit;  // N m
  // Starve feeding: a feeder meters the melt in at this rate, kg/hr, and the
  // flow runs through the design's dies (TProfileFlow::FeedRate) where the
  // profile's flow is not otherwise fixed; none: flood fed.
  std::optional<double> FeedRate;

  bool operator==(const TProfileSettings&) const = default;
};

// degC: above it no common polymer melt survives; the degradation warning's
// limit for a melt without a material's own.
inline constexpr double kNoMeltSurvives = 450;

// The degradation limit of a design's melt: its material's, or
// kNoMeltSurvives without one.
struct TDegradationLimit {
  double Limit = kNoMeltSurvives;  // degC
  bool MaterialLimit = false;      // the material's own
};
TDegradationLimit DegradationLimitOf(const TStudyDesign& design);

// The limit the melt temperature the design states (melt::TMelt's
// Temperature) lies above; none without one or at or below it.
std::optional<TDegradationLimit> StatedTemperatureDegrades(const TStudyDesign& design);

// How the profile's flow is fixed. Default: the dies at the discharge when
// the design has any, else the entered pressure difference as the
// discharge pressure (the report's question).
// FeedRate: starve fed at the rate through the design's dies
// (screw::TGivenFeedRate).
enum class TProfileFlow { Default, Output, DischargePressure, Dies, FeedRate };

struct TProfileCondition {
  TProfileFlow Flow = TProfileFlow::Default;
  double Value = 0;  // the output or the feed rate (kg/hr), or the discharge pressure (kgf/cm2)
};

enum class TProfileWarningKind {
  Temperature,  // the melt above the temperature limit
  Pressure,     // the pressure above the pressure limit
  BackFlow,     // the melt at the root runs back towards the hopper
  Solids,       // solids reach the discharge: Value is X / W there
  Squeezed,     // a taper squeezes the bed wider than the channel: Value is the widest X / W
  ThickFilm,    // the melt film is thicker than the channel is deep: Value is the film, Bound the depth, cm
  ColdBarrel,   // a zone where the bed melts has its barrel at or below the melting point (Value, Bound)
  Degradation,  // the melt above the material's degradation limit, or above kNoMeltSurvives without one
  // The melt pool's gradient holds the solid bed back harder than the film
  // drags it, so that the bed's friction on the screw comes out below 0:
  // from Position (cm) on, in zone Zone.
  BedHeldBack,
  // The feed section.
  FeedNotModelled,  // pellets fed without the plug's friction: the pressure held to where the bed melts
  FeedFriction,     // the plug's friction is most of the shaft power: Value its share, Bound the share noted
  FeedLimited,      // the dies would take more than the feed conveys: starved at its capacity (Value, kg/hr),
                    // filled from Position
  // The drive.
  MotorPower,   // the shaft power (Value, W) above the motor's power (Bound)
  TorqueLimit,  // the drive's torque (Value, N m) above its limit (Bound)
};

// "temperature-limit", "pressure-limit", "back-flow", "unmelted-solids", "squeezed-bed", "thick-film",
// "cold-barrel", "degradation", "bed-held-back", "feed-not-modelled", "feed-friction", "feed-limited",
// "motor-power", "torque-limit".
std::string_view ProfileWarningKindName(TProfileWarningKind kind);

// A warning: what, the highest value and the limit it passes (temperature,
// pressure; none for back-flow), and where: from Position to End (cm along
// the screw), in zones Zone to EndZone (counted from 0 at the hopper).
struct TProfileWarning {
  TProfileWarningKind Kind = TProfileWarningKind::Temperature;
  double Value = 0;
  double Bound = 0;
  double Position = 0;
  double End = 0;
  std::size_t Zone = 0;
  std::size_t EndZone = 0;
  // Solids at the discharge: the screw speed (rpm) at which they would all
  // melt before it, when MeltingFix found one; Bound then is the speed run.
  std::optional<double> Fix;
  // Degradation: Bound is the material's own limit (else kNoMeltSurvives).
  bool MaterialLimit = false;
};

struct TProfileResult {
  std::vector<screw::TZone> Zones;  // as marched: the report's screw without zones, barrel temperatures filled in
  screw::TMarchOptions Options;
  screw::TScrewProfile Profile;
  double Flow = 0;            // cm3/s
  double SpecificEnergy = 0;  // kWh/kg: the shaft power over the output
  std::vector<TProfileWarning> Warnings;
  // Melting data given that the profile does not use (UnusedMeltingData):
  // each front end warns of them by its own name for them.
  std::vector<TMeltingVariable> Unused;
  // No temperature was stated (TemperatureRiseOnly): the inlet is 0 and every
  // temperature of the profile is a rise above it, in K, which the front
  // ends say.
  bool TemperatureRise = false;
};

// What a front end says of a profile whose temperatures are rises.
inline constexpr std::string_view kTemperatureRiseText =
    "Temperatures are rises above the inlet: no melt temperature, barrel temperature or melting was given.";

// Whether a profile states no temperature at all: a melt without a melt
// temperature whose viscosity does not depend on it (no sensitivity, not
// Cross-WLF), no barrel temperature over any zone, no melting. Its
// temperatures are rises above the inlet.
bool TemperatureRiseOnly(const melt::TMelt& melt, const std::vector<screw::TZone>& zones,
                         const screw::TMarchOptions& options);

// The zones a design's profile marches: its own, or the report's screw,
// with the default barrel temperature given to zones that name none.
std::vector<screw::TZone> ProfileZones(const TStudyDesign& design);

// The dies' pressure drop (kgf/cm2) for a flow (cm3/s) of the design's melt
// at a temperature (degC), summed over the dies. Throws TStudyError for a
// die with bad dimensions or without a form for the melt.
screw::TDiesPressureDrop ProfileDiesDrop(const TStudyDesign& design);

// The melting data of the design's settings, in the march's units; none
// when the profile is fed with melt. Throws screw::TScrewError (kind Input,
// the quantity named as in kMeltingVariables) for a value melting needs
// and the settings lack.
std::optional<screw::TMeltingOptions> ProfileMelting(const TStudyDesign& design);

// Checks what the march takes from the settings but does not check itself:
// the barrel temperature over the zones that name none and the temperature
// limit above absolute zero (melt::AboveAbsoluteZero), the pressure limit
// finite, the motor's power and the torque limit finite and above 0, and
// each melting value given, used or not (ValidateGivenMeltingData). Throws
// screw::TScrewError (kind Input) naming the first that breaks its rule
// ("barrel temperature", "temperature limit", "pressure limit", "motor
// power", "torque limit", a melting datum).
void ValidateProfileSettings(const TProfileSettings& settings);

// Marches the design's melt along its screw. `points` rows (2 or more) are
// spaced evenly. Throws TNoScrewError (a design that is no screw),
// TStudyError (no die for TProfileFlow::Dies, a die without a form),
// melt::TMeltError (bad melt), screw::TScrewError (the settings, zones, the
// march), and TStopped once `stop` asks for it (polled at every step of the
// march). A melt pressure below 0 anywhere along the screw (beyond 1e-9 of
// its largest pressure), or a given output's discharge pressure below the
// inlet's (fed with melt), is no profile of a flood-fed screw: it cannot deliver
// (screw::CannotDeliver, NoSolution, the value of screw::kLargestOutput
// the largest output (kg/hr) the screw conveys at the same condition with
// its pressure nowhere below 0 and, for a given output fed with melt, its
// discharge nowhere below the inlet, found by bisection of the output to 1e-6 of the
// one run; none when no output above 0 keeps it).
TProfileResult RunProfile(const TStudyDesign& design, const TProfileCondition& condition, std::size_t points = 101,
                          TStopToken stop = {});

// With solids at the discharge, the screw speed at which they would all melt
// before it, the flow fixed as `condition` fixes it: the speed is halved
// (a flow that follows the screw melts sooner when slower) or doubled (a
// given output melts sooner when faster) until the bed melts, and the edge
// found by bisection to 1e-6 of the speed. Sets the warning's Fix; none
// found, it stays none. Other errors of the trial marches end the search;
// a stop (TStopped) comes out of it.
void MeltingFix(const TStudyDesign& design, const TProfileCondition& condition, TProfileResult& result,
                TStopToken stop = {});

// The figures of a profile's summary (study/ProfileFigureRows.h holds a row
// for each: its names, label, quantity, decimals and value).
enum class TProfileFigure {
  Output,
  Flow,
  InletPressure,
  InletTemperature,
  DischargePressure,
  DischargeTemperature,
  PeakTemperature,
  PeakPosition,
  ShaftPower,
  Dissipation,
  PressureWork,
  BarrelHeat,
  SpecificEnergy,
  ResidenceTime,
  Torque,
  // The shaft power by where it goes in (screw::TPowerSplit).
  FeedFrictionPower,
  MeltingPower,
  ChannelPower,
  ClearancePower,
  // The feed section's plug, present only where it is modelled (pellets with
  // both friction coefficients).
  FeedConveyingAngle,
  FeedCapacity,
  FeedCapacityAt,
  FeedStartPressure,
  FeedEndPressure,
  FeedDelayStart,
  FeedEnd,
  FeedShaftPower,
  FeedFriction,
  FeedBarrelFriction,
  FeedScrewFriction,
  FeedPressureWork,
  // Starve fed: where the channel becomes full, and the share of it the
  // melt fills at the inlet; present only for a starve-fed profile.
  FilledFrom,
  FillFactor,
};
inline constexpr std::size_t kProfileFigureCount = 33;

// The figures of a profile a study takes: sweep columns and seek quantities.
struct TProfileFigures {
  // Each summary figure in the report's units, by TProfileFigure; none
  // where the profile has none.
  std::array<std::optional<double>, kProfileFigureCount> Values{};
  // With melting: where it completes (cm; none: solids reach the
  // discharge), its length in turns from its start (to the discharge when
  // it does not complete), X / W at the discharge.
  bool Melting = false;
  std::optional<double> MeltingCompleteAt;
  double MeltingLength = 0;
  double SolidFractionAtDischarge = 0;

  // A figure that the profile has (0 for one it has none of).
  double Of(TProfileFigure figure) const { return Values[static_cast<std::size_t>(figure)].value_or(0); }
};

// How a refusal of the march ends a study: FaultOutcome's map (a figure
// beyond the number range is a fault, no flow meeting the condition or a
// march out of steps has no solution, anything else is rejected input).
TStudyOutcome ScrewErrorOutcome(const screw::TScrewError& error);

// A profile that could not be made, as a study takes it: the text, and how
// it ends.
// The fault it wraps is its cause.
class TProfileError : public TStudyError {
 public:
  TProfileError(const std::string& text, TStudyOutcome outcome, const TFault& cause)
      : TStudyError(text), Outcome_(outcome) {
    AddCause(cause);
  }
  TStudyOutcome Outcome() const { return Outcome_; }

 private:
  TStudyOutcome Outcome_;
};

// The design's profile with its default flow (the dies, or the entered
// pressure difference), its figures alone. Throws TNoScrewError for a
// design that is no screw, and TProfileError with the text and the outcome
// of any other refusal (its sentence in the report's units, FaultSentence,
// and ScrewErrorOutcome for the march's; a fault of the number range, a die
// or the melt refused);
// TStopped passes through.
TProfileFigures ProfileFigures(const TStudyDesign& design, TStopToken stop = {});

// A figure as a front end writes it, from its value in the report's units:
// the number in the user's system with the separator, then its unit
// ("61.2 cm", "400 °F").
using TFigureText = std::function<std::string(melt::TQuantity quantity, double legacyValue)>;

// A warning's sentence, every figure by `figure`:
//   "Warning: the melt temperature reaches 251.3 degC, above its limit of 240 degC, from 120 cm to 180 cm
//    along the screw (zones 2 to 3)."
//   "Warning: the melt at the screw root flows back towards the hopper from 0 cm to 54 cm along the screw (zone 1)."
//   "Warning: the melt film grows thicker than the channel is deep (2.44 cm, where it is 0.8 cm deep) from 54 cm
//    to 55.8 cm along the screw (zone 2): melting is shown as the model gives it, not cut to the channel."
//   "Warning: the barrel at 100 degC is at or below the melting point of 115 degC from 45 cm to 90 cm along
//    the screw (zone 2): the barrel does not melt the bed there."
//   "Warning: the melt temperature reaches 341.2 degC, above the material's degradation limit of 335 degC,
//    from 120 cm to 180 cm along the screw (zones 2 to 3)."
//   "Warning: the melt temperature reaches 462 degC, above 450 degC, where no common polymer melt survives,
//    at 180 cm along the screw (zone 3)."
//   "Warning: the shaft power of 17.5 kW is above the motor's 15 kW by 2.5 kW (16.7 %)."
//   "Warning: the drive's torque of 3349 N m is above its limit of 3000 N m by 349 N m (11.6 %)."
//   "Warning: solids reach the discharge: X/W = 0.214 there. They would melt before it at a screw speed of 38.2 rpm
//    (now 50 rpm). The profile is computed all the same."
// The solid fraction X / W and a screw speed are written with `sep`.
std::string ProfileWarningText(const TProfileWarning& warning, const TFigureText& figure, char sep = '.');

// The profile's rows as CSV (RFC 4180, CRLF line ends), as the command
// line's --format csv and the window's export write them: the header, then
// one line a row. The figures are shown in `units`, and each column of a
// quantity then names its unit (melt::ColumnName: "position_mm"); the
// report's units give the plain names:
//   "position,turn,zone,depth,pressure,temperature,shear_rate,viscosity"
// with ",solid_fraction,melting_rate" (X/W, g/(cm s)) when the screw melts.
// With `rise` (TProfileResult::TemperatureRise) the temperature column is
// "temperature_rise", a difference (K, or degF without the offset). A
// starve-fed profile (`starved`) ends each row in its fill factor,
// "fill_factor".
std::string ProfileCsvHeader(bool melting, melt::TUnitSystem units, bool rise = false, bool starved = false);
std::string ProfileCsvRow(const screw::TProfileRow& row, bool melting, melt::TUnitSystem units, bool rise = false,
                          bool starved = false);

}  // namespace morvane::study
