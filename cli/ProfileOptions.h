#pragma once
// The screw's zones and the conditions along it, as profile, sweep and seek
// take them: --zone (repeated), --barrel-temperature, --heat-transfer,
// --inlet-pressure, --shape-factors, --temperature-limit, --pressure-limit.
// What is given replaces what a design file holds; the rest stays.
//
//   TProfileOptions profile;
//   profile.AddTo(app);
//   ... study.Resolve(design) ...
//   if (const auto rejected = profile.Apply(design, sep)) return reject(*rejected);

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cli/StudyOptions.h"
#include "study/StudyDesign.h"

namespace morvane::cli {

// The zone text's form, for help footers.
inline constexpr const char* kZoneHelp =
    "ZONE: turns=N,depth=H or turns=N,depth=H1:H2 (a taper), optionally ,barrel=T (degC); lengths in cm, numbers "
    "with \".\"; repeated from the hopper to the discharge. Without --zone: the design file's zones, or one zone of "
    "L/D turns at the channel depth.";

class TProfileOptions {
 public:
  void AddTo(CLI::App& app);
  // Puts what was given into the design's profile; a zone's text that does
  // not read is a rejection (status 1) naming the zone and the character.
  std::optional<TRejection> Apply(study::TStudyDesign& design, char sep) const;

 private:
  std::vector<std::string> ZoneTexts_;
  std::optional<double> BarrelTemperature_;
  std::optional<double> HeatTransfer_;
  std::optional<double> InletPressure_;
  std::optional<std::string> Factors_;
  std::optional<double> TemperatureLimit_;
  std::optional<double> PressureLimit_;
};

}  // namespace morvane::cli
