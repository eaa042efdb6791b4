#pragma once
// The screw's zones and the conditions along it, as profile, sweep and seek
// take them: --zone (repeated), --barrel-temperature, --heat-transfer,
// --inlet-pressure, --shape-factors, --temperature-limit, --pressure-limit,
// the feed (--feed, --friction-barrel, --friction-screw, --throat-stress)
// and the melting data (study::kMeltingVariables: --melting-point,
// --solid-density, ...), read in the --units system. What is given replaces
// what a design file or a material holds; the rest stays.
//
//   TProfileOptions profile;
//   profile.AddTo(app);
//   ... study.Resolve(design) ...
//   if (const auto rejected = profile.Apply(design, sep, study.Units())) return reject(*rejected);

#include <CLI/CLI.hpp>
#include <array>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/StudyOptions.h"
#include "melt/Units.h"
#include "screw/ScrewError.h"
#include "study/MeltingSettings.h"
#include "study/StudyDesign.h"

namespace morvane::cli {

// The zone text's form, for help footers.
inline constexpr const char* kZoneHelp =
    "ZONE: turns=N,depth=H or turns=N,depth=H1:H2 (a taper), optionally ,barrel=T; the depths a length, cm "
    "(legacy), mm (si), in (us), the barrel a temperature, degC (legacy, si), degF (us), numbers with \".\"; repeated "
    "from the hopper to the discharge. Without --zone: the design file's zones, or one zone of "
    "L/D turns at the channel depth.";

class TProfileOptions {
 public:
  void AddTo(CLI::App& app);
  // Puts what was given into the design's profile; a zone's text that does
  // not read is a rejection (status 1) naming the zone and the character.
  std::optional<TRejection> Apply(study::TStudyDesign& design, char sep, melt::TUnitSystem units) const;
  // The feed section's options given where the design does not use them
  // (after Apply): the friction and the throat stress with a screw fed with
  // melt, the throat stress without both friction coefficients. A usage
  // rejection (status 2) naming the option and why, as `command` words it.
  std::optional<TRejection> FeedUnused(const study::TStudyDesign& design, std::string_view command) const;

 private:
  std::vector<std::string> ZoneTexts_;
  std::optional<double> BarrelTemperature_;
  std::optional<double> HeatTransfer_;
  std::optional<double> InletPressure_;
  std::optional<std::string> Factors_;
  std::optional<double> TemperatureLimit_;
  std::optional<double> PressureLimit_;
  std::array<std::optional<double>, study::kMeltingVariableCount> Melting_;  // in the order of kMeltingVariables
  // The feed: --feed, --friction-barrel, --friction-screw, --throat-stress.
  std::optional<std::string> Feed_;
  study::TConveyingValues Conveying_;
};

// A varied or solved feed section's variable (friction-barrel,
// friction-screw, throat-stress) where no row melts (`melts` false): a
// usage rejection (status 2) naming it, as `command` words it; none for any
// other variable.
std::optional<TRejection> FeedVariableUnused(const study::TVariable& variable, bool melts, std::string_view command);

// The warning for a melting datum given that the run does not use, named by
// its option:
//   "Warning: --solid-density is not used: without a melting point (--melting-point) the screw is fed with melt."
// With the feed set to melt (--feed melt) the reason is that:
//   "Warning: --solid-density is not used: the screw is fed with melt (--feed melt)."
std::string UnusedMeltingText(study::TMeltingVariable variable, bool feedMelt = false);

// Writes that warning on `err` for each datum the design's profile leaves
// unused (study::UnusedMeltingData): a sweep or a seek takes it so.
void WarnUnusedMelting(const study::TStudyDesign& design, std::ostream& err);

}  // namespace morvane::cli
