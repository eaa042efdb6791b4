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
  // The melt pool beside the bed: its pressure from the inlet's, its
  // temperature from its energy.
  const double inlet = Options_.InletPressure * kDynPerKgf;
  const TMeltPool pool{.HeatCapacity = HeatCapacity_,
                       .HeatTransfer = HeatTransfer_,
                       .FlightWidth = Geometry_.FlightWidth,
                       .Clearance = Options_.FlightClearance,
                       .LeakageScale = LeakageScale_,
                       .InletPressure = inlet};
  TSolidBed bed;
  try {
    bed = MarchSolidBed(data, Melt_, path, Geometry_.Width, massFlow, bedRows, pool, Options_.Stop);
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
  const TPoolEnd& poolEnd = *bed.Pool;
  const auto axial = [&](double z) { return xs + z * Geometry_.Sin; };
  if (poolEnd.BedFrictionNegativeAt) melting.BedFrictionNegativeAt = axial(*poolEnd.BedFrictionNegativeAt);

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
        row.Pressure = Finite(b.Pressure / kDynPerKgf, "pressure");
        row.PressureGradient = Finite(b.PressureGradient / Geometry_.Sin / kDynPerKgf, "pressure gradient");
        row.Temperature = Finite(b.PoolTemperature, "melt temperature");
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

  // The melt pool's peak over the bed, and its lowest pressure.
  p.PeakTemperature = Finite(poolEnd.PeakTemperature, "melt temperature");
  p.PeakPosition = axial(poolEnd.PeakAt);
  TakeLowestPressure(poolEnd.LowestPressure, axial(poolEnd.LowestPressureAt), p);
  const double reached = bed.CompleteAt ? axial(*bed.CompleteAt) : Zones_[pathZones.back()].End;
  melting.FilmTemperature = Finite(poolEnd.Temperature, "melt temperature");
  const TState poolState{poolEnd.Pressure, poolEnd.Temperature, 0, 0, 0};

  if (!bed.CompleteAt) {
    // Solids at the discharge: the figures are the pool's, the melt made
    // so far at its temperature.
    melting.SolidFractionAtDischarge = bed.SolidFractionAtEnd;
    p.DischargePressure = Finite(poolEnd.Pressure / kDynPerKgf, "pressure");
    p.DischargeTemperature = melting.FilmTemperature;
    p.ResidenceTime = Finite(Density_ * Volume_ / massFlow, "residence time");
    AddMeltingPowers(poolEnd, p);
    return p;
  }
  const double xc = std::min(reached, Length_);
  melting.CompleteAt = xc;
  std::size_t zc = pathZones.front();
  while (zc < pathZones.back() && Zones_[zc].End <= xc) ++zc;
  TState state = poolState;
  if (withRows) {
    TProfileRow end = Row(zc, Zones_[zc], xc, state, massFlow, start);
    end.MeltingRate = bed.Rows.back().MeltingRate;
    p.Rows.push_back(end);
  }
  state = MarchMelt(massFlow, withRows, xc, state, p, start);
  Finish(state, melting.FilmTemperature, massFlow, p);
  AddMeltingPowers(poolEnd, p);
  return p;
}

void TMarch::AddMeltingPowers(const TPoolEnd& pool, TScrewProfile& p) const {
  const double shaft = Finite(pool.ShaftPower / kErgPerJoule, "shaft power");
  const double clearance = Finite(pool.Clearance / kErgPerJoule, "shaft power");
  p.ShaftPower += shaft;
  p.Dissipation += Finite(pool.Dissipation / kErgPerJoule, "dissipation");
  p.PressureWork = Finite(p.ShaftPower - p.Dissipation, "pressure work");
  p.BarrelHeat += Finite(pool.BarrelHeat / kErgPerJoule, "barrel heat");
  p.Power.Melting = shaft - clearance;
  p.Power.Clearance += clearance;
}

}  // namespace morvane::screw::march
