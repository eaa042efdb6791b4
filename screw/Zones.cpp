/*
 * Reads zone texts into zones, checks zones built in code and writes a zone back as text.
 * ParseZone converts depths and barrel temperatures to the report's units before checking them, so
 * the same Check functions serve it and ValidateZones with one set of limits. A refusal is thrown
 * at the first bad value, carrying a character offset. ParseZones adds the zone's index to it,
 * while ValidateZones rebuilds it without the offset.
 */
#include "screw/Zones.h"

#include <array>
#include <cmath>

#include "melt/Units.h"
#include "model/NumberReader.h"
#include "model/NumberText.h"
#include "screw/ScrewError.h"

namespace morvane::screw {
namespace {

TScrewError ZoneError(const std::string& message, std::string_view key, std::size_t offset) {
  TScrewError error(TScrewErrorKind::Zone, message, key);
  error.AtOffset(offset);
  return error;
}

// The whole of `text` as a number (the number reader, with "."), or an
// error naming `key` at `offset` and the reason.
double ZoneNumber(std::string_view text, std::string_view key, std::size_t offset) {
  const TNumberReading read = ReadNumber(text);
  if (!read) throw ZoneError("A zone's value " + std::string(NumberFaultText(*read.Fault)), key, offset);
  return read.Value;
}

// Infinity passes turns > 0, so the finite test is what refuses it; 0 and negative turns fail the
// second test.
void CheckTurns(double turns, std::size_t offset) {
  if (!std::isfinite(turns) || !(turns > 0)) {
    throw ZoneError("A zone's turns must be above 0", "turns", offset).WithValue(turns);
  }
}

// Both lengths must already be in cm, since they are compared directly.
void CheckDepth(double depth, double barrelDiameter, std::size_t offset) {
  if (!std::isfinite(depth) || !(depth > 0)) {
    throw ZoneError("A zone's channel depth must be above 0", "depth", offset)
        .WithQuantity(melt::TQuantity::Length)
        .WithValue(depth);
  }
  // The limit itself is refused: in a 9 cm barrel 4.49 passes and 4.5 does not. ValidateZones does
  // not check the diameter on its own, so a NaN, zero or negative one surfaces here as a depth
  // error.
  if (!(depth < barrelDiameter / 2)) {
    throw ZoneError("A zone's channel depth must be less than half the barrel diameter", "depth", offset)
        .WithQuantity(melt::TQuantity::Length)
        .WithValue(depth);
  }
}

void CheckBarrel(double temperature, std::size_t offset) {
  if (!melt::AboveAbsoluteZero(temperature)) {
    throw ZoneError("A zone's barrel temperature must be above absolute zero", "barrel", offset)
        .WithQuantity(melt::TQuantity::Temperature)
        .WithValue(temperature);
  }
}

// Shortest digits that read back as the same double.
std::string NumberText(double value) { return ShortestText(value); }

}  // namespace

TZone ParseZone(std::string_view text, double barrelDiameter, melt::TUnitSystem units) {
  // A depth or a barrel in `units`, in the report's; one that leaves the
  // number range once converted is refused as the reader refuses one.
  const auto legacyNumber = [units](melt::TQuantity quantity, std::string_view number, std::string_view key,
                                    std::size_t offset) {
    const double legacy = melt::ToLegacy(quantity, units, ZoneNumber(number, key, offset));
    if (!std::isfinite(legacy))
      throw ZoneError(
          "A zone's value " + std::string(NumberFaultText(TNumberFault::OutOfRange)) + " in the report's units", key,
          offset);
    return legacy;
  };
  const auto depthNumber = [&legacyNumber](std::string_view number, std::string_view key, std::size_t offset) {
    return legacyNumber(melt::TQuantity::Length, number, key, offset);
  };
  // Checked before the text is read, and with kind Input, because otherwise CheckDepth would blame
  // the zone's depth for a bad diameter.
  if (!std::isfinite(barrelDiameter) || !(barrelDiameter > 0)) {
    throw TScrewError(TScrewErrorKind::Input, "The barrel diameter must be above 0", "barrel diameter",
                      melt::TQuantity::Length)
        .WithValue(barrelDiameter);
  }
  TZone zone;
  // Turns and depth are plain doubles, so flags record that they were given; the optional barrel
  // temperature records that itself.
  bool haveTurns = false;
  bool haveDepth = false;
  std::size_t start = 0;
  // The test is <= so that an empty last item is still read and refused: "turns=6," has 8
  // characters, and after its comma start is 8, giving an item without "=". After a valid last
  // item start is size + 1, which ends the loop.
  while (start <= text.size()) {
    std::size_t end = text.find(',', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view item = text.substr(start, end - start);
    // The first "=" splits the item and later ones stay in the value for the number reader to
    // judge. Nothing is trimmed, so a space before a key makes it unknown.
    const std::size_t equals = item.find('=');
    if (equals == std::string_view::npos) {
      throw ZoneError("A zone's items read key=value (turns, depth, barrel)", item, start);
    }
    const std::string_view key = item.substr(0, equals);
    const std::string_view value = item.substr(equals + 1);
    // Offsets count from the start of the whole text. In "turns=4,depth=0.8:0.28" the depth item
    // starts at 8 and its "=" is at 5 within it, so the value is at 14; the colon is at 3 in the
    // value, so the end depth is at 18.
    const std::size_t valueOffset = start + equals + 1;
    if (key == "turns") {
      if (haveTurns) throw ZoneError("A zone's turns are given twice", key, start);
      zone.Turns = ZoneNumber(value, key, valueOffset);
      CheckTurns(zone.Turns, valueOffset);
      haveTurns = true;
    } else if (key == "depth") {
      if (haveDepth) throw ZoneError("A zone's depth is given twice", key, start);
      const std::size_t colon = value.find(':');
      if (colon == std::string_view::npos) {
        zone.StartDepth = depthNumber(value, key, valueOffset);
        CheckDepth(zone.StartDepth, barrelDiameter, valueOffset);
        zone.EndDepth = zone.StartDepth;
      } else {
        const std::size_t endOffset = valueOffset + colon + 1;
        zone.StartDepth = depthNumber(value.substr(0, colon), key, valueOffset);
        CheckDepth(zone.StartDepth, barrelDiameter, valueOffset);
        zone.EndDepth = depthNumber(value.substr(colon + 1), key, endOffset);
        // Each end is checked at its own offset; as the depth runs linearly between them, the
        // whole taper then keeps within the limits.
        CheckDepth(zone.EndDepth, barrelDiameter, endOffset);
      }
      haveDepth = true;
    } else if (key == "barrel") {
      if (zone.BarrelTemperature) throw ZoneError("A zone's barrel temperature is given twice", key, start);
      const double temperature = legacyNumber(melt::TQuantity::Temperature, value, key, valueOffset);
      CheckBarrel(temperature, valueOffset);
      zone.BarrelTemperature = temperature;
    } else {
      throw ZoneError("A zone's key is not one of turns, depth, barrel", key, start);
    }
    start = end + 1;
  }
  // A missing key is known only once the text has been read through, so its offset is the end of
  // the text.
  if (!haveTurns) throw ZoneError("A zone needs its turns", "turns", text.size());
  if (!haveDepth) throw ZoneError("A zone needs its depth", "depth", text.size());
  return zone;
}

std::vector<TZone> ParseZones(std::span<const std::string> texts, double barrelDiameter, melt::TUnitSystem units) {
  std::vector<TZone> zones;
  zones.reserve(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    try {
      zones.push_back(ParseZone(texts[i], barrelDiameter, units));
    } catch (TScrewError& error) {
      // The caught object is amended and rethrown, which keeps its offset within that zone's own
      // text.
      error.InZone(i);
      throw;
    }
  }
  if (zones.empty()) throw TScrewError(TScrewErrorKind::Zone, "A screw needs at least one zone", "zones");
  return zones;
}

// The figures are written as stored, in cm and degC, so the text gives the same zone back only
// when read in ParseZone's default units.
std::string ZoneText(const TZone& zone) {
  std::string text = "turns=";
  text.append(NumberText(zone.Turns)).append(",depth=").append(NumberText(zone.StartDepth));
  // The comparison is exact: depths differing in the last bit are written as a taper, or the end
  // depth would be lost on reading back.
  if (zone.EndDepth != zone.StartDepth) text.append(":").append(NumberText(zone.EndDepth));
  if (zone.BarrelTemperature) text.append(",barrel=").append(NumberText(*zone.BarrelTemperature));
  return text;
}

void ValidateZones(std::span<const TZone> zones, double barrelDiameter) {
  if (zones.empty()) throw TScrewError(TScrewErrorKind::Zone, "A screw needs at least one zone", "zones");
  for (std::size_t i = 0; i < zones.size(); ++i) {
    try {
      // The 0 offsets are placeholders that the rebuilt error leaves out.
      CheckTurns(zones[i].Turns, 0);
      CheckDepth(zones[i].StartDepth, barrelDiameter, 0);
      CheckDepth(zones[i].EndDepth, barrelDiameter, 0);
      if (zones[i].BarrelTemperature) CheckBarrel(*zones[i].BarrelTemperature, 0);
    } catch (TScrewError& error) {
      // Zones built in code have no text: the zone and the quantity say where.
      TScrewError located(error.Kind(), error.what(), error.Field(), error.Quantity());
      if (error.Value()) located.WithValue(*error.Value());
      throw located.InZone(i);
    }
  }
}

// Nothing is checked here. Taking L/D as the turns fits a pitch equal to the barrel diameter: 60
// cm over 3 cm is 20 turns of 3 cm.
TZone ReportZone(double lengthRatio, double channelDepth) {
  return TZone{.Turns = lengthRatio, .StartDepth = channelDepth, .EndDepth = channelDepth, .BarrelTemperature = {}};
}

// The fault is returned, not thrown, so the caller decides how to report it.
std::optional<TScrewError> HeatTransferFault(double coefficient) {
  if (std::isfinite(coefficient) && coefficient >= 0) return std::nullopt;
  TScrewError fault(TScrewErrorKind::Input, "The heat transfer coefficient must be 0 or more",
                    "heat transfer coefficient");
  fault.WithValue(coefficient);
  return fault;
}

}  // namespace morvane::screw
