// A march with melting: the solid bed from the start of melting through the
// heated zones, then the melt from where the bed is gone.

#include <algorithm>
#include <limits>

#include "model/OutputRate.h"
#include "screw/MarchCore.h"

namespace morvane::screw::march {

TScrewProfile TMarch::RunMelting(double massFlow, bool withRows) const {
  TGradientStart start;
  const TMeltingData& data = Options_.Melting->Data;
  const double xs = MeltingStart_;
  const auto filmTemperature = [&](const TZoneSpan& zone) { return (*zone.BarrelTemperature + data.MeltingPoint) / 2; };

  // The bed's path: from the start of melting through the zones, as far as
  // each names its barrel temperature.
  std::vector<TBedStretch> path;
  std::vector<std::size_t> pathZones;
  std::optional<std::size_t> unheated;
  for (std::size_t i = 0; i < Zones_.size(); ++i) {
    const TZoneSpan& zone = Zones_[i];
    if (zone.End <= xs) continue;
    if (!zone.BarrelTemperature) {
      unheated = i;
      break;
    }
    const double from = std::max(zone.Start, xs);
    TBedStretch stretch;
    stretch.Length = Geometry_.DownChannelLength(zone.End - from);
    stretch.StartDepth = DepthAt(zone, from);
    stretch.EndDepth = zone.EndDepth;
    stretch.Section = {
        .BarrelSpeed = BarrelSpeed_, .HelixAngle = Geometry_.HelixAngle, .BarrelTemperature = *zone.BarrelTemperature};
    path.push_back(stretch);
    pathZones.push_back(i);
  }
  const auto noBarrel = [&] {
    return TScrewError(TScrewErrorKind::Input,
                       "Melting needs the barrel temperature over the zones where the solids melt",
                       "barrel temperature")
        .InZone(*unheated);
  };
  if (path.empty()) throw noBarrel();
  double pathLength = 0;
  for (const TBedStretch& stretch : path) pathLength += stretch.Length;

  // The rows the bed passes, down the channel from the start of melting: a
  // row at the start that ends a zone before it holds solids alone.
  std::vector<double> bedRows;
  std::vector<std::size_t> bedSlots;
  for (std::size_t k = 0; k < Slots_.size(); ++k) {
    const TRowSlot& slot = Slots_[k];
    if (slot.Position < xs || slot.Zone < pathZones.front() || slot.Zone > pathZones.back()) continue;
    bedSlots.push_back(k);
    bedRows.push_back(std::min(Geometry_.DownChannelLength(slot.Position - xs), pathLength));
  }
  TSolidBed bed;
  try {
    bed = MarchSolidBed(data, Melt_, path, Geometry_.Width, massFlow, bedRows, Options_.Stop);
  } catch (TScrewError& error) {
    if (error.Position()) error.AtPosition(xs + *error.Position() * Geometry_.Sin);
    throw;
  }
  if (!bed.CompleteAt && unheated) throw noBarrel();

  TScrewProfile p;
  p.MassFlow = massFlow;
  p.Output = Finite(KgPerHour(massFlow), "output");
  p.Length = Length_;
  p.LowestPressure = Options_.InletPressure;
  TMeltingProfile& melting = p.Melting.emplace();
  melting.Start = xs;
  melting.FilmMax = bed.FilmMax;
  melting.SolidFractionMax = bed.SolidFractionMax;
  melting.SolidFractionMaxAt = xs + bed.SolidFractionMaxAt * Geometry_.Sin;
  if (bed.ThickFilm) {
    TThickFilm& thick = melting.ThickFilm.emplace(*bed.ThickFilm);
    thick.Start = xs + thick.Start * Geometry_.Sin;
    thick.End = xs + thick.End * Geometry_.Sin;
    thick.StartPart = pathZones[thick.StartPart];
    thick.EndPart = pathZones[thick.EndPart];
  }
  const std::size_t bedRowsMade = bed.CompleteAt ? bed.Rows.size() - 1 : bed.Rows.size();
  const double inlet = Options_.InletPressure * kDynPerKgf;

  if (withRows) {
    std::size_t j = 0;  // the next of the bed's rows
    for (std::size_t k = 0; k < Slots_.size(); ++k) {
      const TRowSlot& slot = Slots_[k];
      const TZoneSpan& zone = Zones_[slot.Zone];
      const bool onBed = j < bedSlots.size() && bedSlots[j] == k;
      if (!onBed && !bedSlots.empty() && k > bedSlots.front()) break;
      if (onBed && j >= bedRowsMade) break;
      TProfileRow row;
      row.Position = slot.Position;
      row.Turn = slot.Position / Geometry_.Pitch;
      row.Zone = slot.Zone;
      row.Depth = DepthAt(zone, slot.Position);
      row.Pressure = Options_.InletPressure;
      row.ShearRate = BarrelSpeed_ / row.Depth;
      if (onBed) {
        const TBedRow& b = bed.Rows[j++];
        row.Temperature = filmTemperature(zone);
        row.Viscosity = Melt_.Viscosity(row.ShearRate, row.Temperature);
        row.SolidFraction = b.SolidFraction;
        row.MeltingRate = b.MeltingRate;
      } else {
        row.Temperature = data.SolidTemperature;
        row.SolidFraction = 1;
        row.HasMelt = false;
      }
      p.Rows.push_back(row);
    }
  }

  // The melt pool's temperature over the zones the bed passed, for the peak.
  p.PeakTemperature = -std::numeric_limits<double>::infinity();
  const double reached = bed.CompleteAt ? xs + *bed.CompleteAt * Geometry_.Sin : Zones_[pathZones.back()].End;
  for (const std::size_t i : pathZones) {
    const TZoneSpan& zone = Zones_[i];
    if (zone.Start > reached) break;
    if (filmTemperature(zone) > p.PeakTemperature) {
      p.PeakTemperature = filmTemperature(zone);
      p.PeakPosition = std::max(zone.Start, xs);
    }
  }

  if (!bed.CompleteAt) {
    melting.SolidFractionAtDischarge = bed.SolidFractionAtEnd;
    melting.FilmTemperature = filmTemperature(Zones_[pathZones.back()]);
    const TState state{inlet, melting.FilmTemperature, 0, 0, 0};
    Finish(state, melting.FilmTemperature, massFlow, p);
    return p;
  }
  const double xc = std::min(reached, Length_);
  melting.CompleteAt = xc;
  std::size_t zc = pathZones.front();
  while (zc < pathZones.back() && Zones_[zc].End <= xc) ++zc;
  melting.FilmTemperature = filmTemperature(Zones_[zc]);
  TState state{inlet, melting.FilmTemperature, 0, 0, 0};
  if (withRows) {
    TProfileRow end = Row(zc, Zones_[zc], xc, state, massFlow, start);
    end.MeltingRate = bed.Rows.back().MeltingRate;
    p.Rows.push_back(end);
  }
  state = MarchMelt(massFlow, withRows, xc, state, p, start);
  Finish(state, melting.FilmTemperature, massFlow, p);
  return p;
}

}  // namespace morvane::screw::march
