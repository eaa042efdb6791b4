#pragma once
// The screw as zones from the hopper to the discharge. Zone i has n_i turns
// (an axial length n_i t, t the pitch), a channel depth that runs linearly in
// the axial position from H_a at its start to H_b at its end (equal in a feed
// or metering zone), and may name the barrel temperature over it.
//
// A zone's text, as a user writes it (keys in any order, each once; numbers
// with "." and no spaces):
//
//   "turns=6,depth=0.8"                   6 turns at 0.8 cm
//   "turns=4,depth=0.8:0.28"              a taper from 0.8 to 0.28 cm
//   "turns=10,depth=0.28,barrel=210"      a barrel at 210 degC over it
//
// ZoneText writes a zone back in that form, with the shortest digits that
// read back as the same doubles, so ParseZone(ZoneText(z), D) == z.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "melt/Units.h"
#include "screw/ScrewError.h"

namespace morvane::screw {

struct TZone {
  double Turns = 0;                         // n, turns (axial length n t)
  double StartDepth = 0;                    // H_a, cm
  double EndDepth = 0;                      // H_b, cm
  std::optional<double> BarrelTemperature;  // T_b, degC; none: no heat through the barrel here

  bool operator==(const TZone&) const = default;
};

// Reads one zone's text. Throws TScrewError (kind Zone) naming the key, the
// value and the character offset of what it refuses: an unknown or repeated
// key, a missing turns or depth, a number that does not read, turns or a depth
// that is not finite and above 0, a depth of half the barrel diameter or more
// (no screw root left), a barrel temperature that is not finite and above
// absolute zero (melt::AboveAbsoluteZero). Numbers are read by the number
// reader (model/NumberReader.h). The depths and the barrel temperature are
// read in `units` (a length and a temperature, melt/Units.h), the zone and
// `barrelDiameter` are in the report's units (cm, degC), and so is the value
// an error carries.
TZone ParseZone(std::string_view text, double barrelDiameter, melt::TUnitSystem units = melt::TUnitSystem::Legacy);

// Reads a list of zone texts; an error also names the zone's index.
std::vector<TZone> ParseZones(std::span<const std::string> texts, double barrelDiameter,
                              melt::TUnitSystem units = melt::TUnitSystem::Legacy);

// The zone's text: "turns=N,depth=H" or "turns=N,depth=Ha:Hb", then ",barrel=T".
std::string ZoneText(const TZone& zone);

// Checks zones built in code as ParseZone checks a text: at least one zone,
// each with turns and depths finite and above 0, depths below half the barrel
// diameter, a barrel temperature above absolute zero. Throws TScrewError
// naming the zone.
void ValidateZones(std::span<const TZone> zones, double barrelDiameter);

// The rule of the heat transfer coefficient between the barrel and the melt
// (W/(m2 K)): a finite number, 0 or more. The march and a design's save both
// hold a coefficient to it. The refusal (kind Input, quantity "heat transfer
// coefficient", the value when finite), or none for a coefficient it takes.
std::optional<TScrewError> HeatTransferFault(double coefficient);

// The report's screw: one zone of L/D turns at the channel depth.
TZone ReportZone(double lengthRatio, double channelDepth);

}  // namespace morvane::screw
