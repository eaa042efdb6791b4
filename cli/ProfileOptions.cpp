/*
 * Registers the screw's zone, condition, feed and melting options on a CLI11 app, holds what was
 * typed, and later lays it over a design. AddTo binds options to members of TProfileOptions, so
 * the object must outlive the parse, and an optional still empty afterwards means its option was
 * not given. Apply copies just the filled ones, and FeedUnused has to come after it because it
 * judges the merged design. The free functions word the matching refusal for a varied or solved
 * feed variable and the warnings for melting data without effect.
 */
#include "cli/ProfileOptions.h"
#include "cli/FaultText.h"

#include <ostream>

#include "cli/CliApp.h"
#include "cli/StudyText.h"
#include "model/OutcomeText.h"
#include "screw/ScrewError.h"
#include "screw/Zones.h"
#include "study/ScrewProfile.h"

namespace morvane::cli {

void TProfileOptions::AddTo(CLI::App& app) {
  // CLI11 lets a vector option go on taking the bare words after it. With extra arguments off,
  // each --zone takes one text, and repeats are collected in the order typed, which is the order
  // from hopper to discharge.
  app.add_option("--zone", ZoneTexts_, "A zone of the screw, from the hopper on; repeat for each")
      ->option_text("ZONE")
      ->allow_extra_args(false);
  AddNumberOption(app, "--barrel-temperature", BarrelTemperature_,
                  "Barrel temperature over the zones that name none (default: none, no heat through them)",
                  melt::TQuantity::Temperature)
      ->option_text("T");
  AddNumberOption(app, "--heat-transfer", HeatTransfer_,
                  "Heat transfer coefficient barrel to melt (default 0: adiabatic)",
                  melt::TQuantity::HeatTransferCoefficient)
      ->option_text("h");
  AddNumberOption(app, "--inlet-pressure", InletPressure_, "Melt pressure at the hopper end (default 0)",
                  melt::TQuantity::Pressure)
      ->option_text("P");
  app.add_option("--shape-factors", Factors_,
                 "Shape factors of the channel flow: report (the report's fits), exact (the series) or none")
      ->check(CLI::IsMember({"report", "exact", "none"}))
      ->option_text("report|exact|none");
  AddNumberOption(app, "--temperature-limit", TemperatureLimit_,
                  "The melt's highest allowed temperature: a melt above it is a warning", melt::TQuantity::Temperature)
      ->option_text("T");
  AddNumberOption(app, "--pressure-limit", PressureLimit_,
                  "The highest allowed pressure along the screw: a pressure above it is a warning",
                  melt::TQuantity::Pressure)
      ->option_text("P");
  // Melting_[i] belongs to kMeltingVariables[i], and Apply pairs them by the same index. Names,
  // help and quantity come from the table, so an entry added there becomes an option here without
  // further code.
  for (std::size_t i = 0; i < study::kMeltingVariables.size(); ++i) {
    const study::TMeltingVariableInfo& v = study::kMeltingVariables[i];
    AddNumberOption(app, std::string(v.Option), Melting_[i], std::string(v.Help), v.Quantity)
        ->option_text(v.Quantity ? "NUMBER" : "TURN");
  }
  app.add_option("--feed", Feed_,
                 "What the hopper feeds: melt, or pellets that melt along the screw (they need the melting data). "
                 "Default: pellets with a melting point given, else melt")
      ->check(CLI::IsMember({"melt", "pellets"}))
      ->option_text("melt|pellets");
  // The three conveying options write straight into the fields of Conveying_, the same type the
  // design keeps, so Apply can copy them field by field.
  AddNumberOption(app, "--friction-barrel", Conveying_.FrictionBarrel,
                  "Pellets: the solids' friction coefficient on the barrel; with --friction-screw the feed section "
                  "conveys them as a plug (Darnell-Mol) whose pressure rises to where melting starts",
                  std::nullopt)
      ->option_text("NUMBER");
  AddNumberOption(app, "--friction-screw", Conveying_.FrictionScrew,
                  "Pellets: the solids' friction coefficient on the screw's root and flanks", std::nullopt)
      ->option_text("NUMBER");
  AddNumberOption(app, "--throat-stress", Conveying_.ThroatStress,
                  "Pellets: the bulk solids' stress at the hopper's throat (default 0.03 kgf/cm2)",
                  melt::TQuantity::Pressure)
      ->option_text("P");
}

std::optional<TRejection> TProfileOptions::FeedUnused(const study::TStudyDesign& design,
                                                      std::string_view command) const {
  // Builds the usage rejection for one option. The checks below return at the first option that
  // applies, so a command line with several unused ones hears about one at a time.
  const auto unused = [&](std::string_view option, std::string_view why) {
    return TRejection{kExitUsage, OutcomeName(TRunOutcome::InputRejected),
                      "morvane-cli " + std::string(command) + ": " + std::string(option) + " is not used: " +
                          std::string(why) + "\nRun 'morvane-cli " + std::string(command) + " --help' for more."};
  };
  const study::TConveyingValues& c = Conveying_;
  // Asked of the merged design, not of the options alone: melting data that a design already held
  // count just as those given on the command line.
  if (!study::MeltingWanted(design.Profile.Melting)) {
    const char* why = "the screw is fed with melt (give --feed pellets and the melting data)";
    if (c.FrictionBarrel) return unused("--friction-barrel", why);
    if (c.FrictionScrew) return unused("--friction-screw", why);
    if (c.ThroatStress) return unused("--throat-stress", why);
    return std::nullopt;
  }
  // The friction coefficients are looked up in the design because either may have come from there.
  // With both in the design, --throat-stress alone is accepted; with just one of them set in all,
  // it is refused.
  const study::TConveyingValues& kept = design.Profile.Melting.Conveying;
  if (c.ThroatStress && !(kept.FrictionBarrel && kept.FrictionScrew))
    return unused("--throat-stress", "without --friction-barrel and --friction-screw the feed section is not modelled");
  return std::nullopt;
}

// Kind is tested before ProfileOption, so a variable of another kind passes without its profile
// field being looked at. The caller decides `melts`; seek passes what MeltingWanted says of the
// merged design.
std::optional<TRejection> FeedVariableUnused(const study::TVariable& variable, bool melts, std::string_view command) {
  using study::TProfileVariable;
  if (melts || variable.Kind != study::TVariable::TKind::Profile) return std::nullopt;
  if (variable.ProfileOption != TProfileVariable::FrictionBarrel &&
      variable.ProfileOption != TProfileVariable::FrictionScrew &&
      variable.ProfileOption != TProfileVariable::ThroatStress)
    return std::nullopt;
  return TRejection{kExitUsage, OutcomeName(TRunOutcome::InputRejected),
                    "morvane-cli " + std::string(command) + ": " + study::VariableName(variable) +
                        " is not used: the screw is fed with melt (give --feed pellets and the melting data)\nRun "
                        "'morvane-cli " +
                        std::string(command) + " --help' for more."};
}

// The zones come first because reading them is the step whose faults are turned into a rejection
// here: when it fails, no other field of the design has been changed yet.
std::optional<TRejection> TProfileOptions::Apply(study::TStudyDesign& design, char sep, melt::TUnitSystem units) const {
  try {
    // The given zones replace the design's whole list; they are not merged zone by zone. The
    // barrel diameter is taken from the design's inputs, so these must be resolved before this
    // call.
    if (!ZoneTexts_.empty())
      design.Profile.Zones = screw::ParseZones(ZoneTexts_, design.Inputs[TInput::BarrelDiameter], units);
  } catch (const TFault& e) {
    // The zone's value in the units it was typed in, with its unit beyond the report's.
    return FaultRejection(e, units, sep);
  }
  // Every number option holds its value in the report's units (AddNumberOption).
  for (std::size_t i = 0; i < study::kMeltingVariables.size(); ++i)
    if (Melting_[i]) design.Profile.Melting.Given.*study::kMeltingVariables[i].Member = *Melting_[i];
  if (Feed_) design.Profile.Melting.Feed = study::FeedStateByName(*Feed_);
  // Each value is copied on its own, so giving one friction coefficient leaves the design's other
  // one and its throat stress as they were.
  if (Conveying_.FrictionBarrel) design.Profile.Melting.Conveying.FrictionBarrel = Conveying_.FrictionBarrel;
  if (Conveying_.FrictionScrew) design.Profile.Melting.Conveying.FrictionScrew = Conveying_.FrictionScrew;
  if (Conveying_.ThroatStress) design.Profile.Melting.Conveying.ThroatStress = Conveying_.ThroatStress;
  // The barrel temperature and both limits go over as optionals, since a design may have none.
  // Heat transfer and inlet pressure go over as plain numbers, whose default is 0.
  if (BarrelTemperature_) design.Profile.BarrelTemperature = BarrelTemperature_;
  if (HeatTransfer_) design.Profile.HeatTransfer = *HeatTransfer_;
  if (InletPressure_) design.Profile.InletPressure = *InletPressure_;
  // The lookup's result is dereferenced untested. That relies on the IsMember check in AddTo, so
  // its list must hold no name that FactorSetByName does not know.
  if (Factors_) design.Profile.Factors = *screw::FactorSetByName(*Factors_);
  if (TemperatureLimit_) design.Profile.TemperatureLimit = TemperatureLimit_;
  if (PressureLimit_) design.Profile.PressureLimit = PressureLimit_;
  return std::nullopt;
}

// The feed setting is the stronger reason and wins: with --feed melt a melting point would change
// nothing, so the text must not suggest giving one.
std::string UnusedMeltingText(study::TMeltingVariable variable, bool feedMelt) {
  if (feedMelt)
    return "Warning: " + std::string(study::MeltingVariableInfo(variable).Option) +
           " is not used: the screw is fed with melt (--feed melt).";
  return "Warning: " + std::string(study::MeltingVariableInfo(variable).Option) +
         " is not used: without a melting point (" +
         std::string(study::MeltingVariableInfo(study::TMeltingVariable::MeltingPoint).Option) +
         ") the screw is fed with melt.";
}

// Call this once the options are in the design, because both the reason and the list of unused
// data are read from its profile. A feed other than an explicit melt gets the melting point
// reason.
void WarnUnusedMelting(const study::TStudyDesign& design, std::ostream& err) {
  const bool feedMelt = design.Profile.Melting.Feed == study::TFeedState::Melt;
  for (const study::TMeltingVariable unused : study::UnusedMeltingData(design.Profile.Melting))
    err << UnusedMeltingText(unused, feedMelt) << '\n';
}

}  // namespace morvane::cli
