// A march with melting: the solid bed from the start of melting through the
// heated zones, then the melt from where the bed is gone.

#include <algorithm>
#include <limits>

#include "model/OutputRate.h"
#include "screw/MarchCore.h"
#include "screw/SolidsConveying.h"

namespace morvane::screw::march {
namespace {

// The feed's powers into the profile's totals: its friction is dissipation
// whose heat leaves through the barrel.
void AddFeed(const TScrewProfile::TFeed& feed, TScrewProfile& p) {
  p.ShaftPower = Finite(p.ShaftPower + feed.ShaftPower, "shaft power");
  p.Dissipation = Finite(p.Dissipation + feed.Friction(), "dissipation");
  p.PressureWork = Finite(p.ShaftPower - p.Dissipation, "pressure work");
  p.BarrelHeat = Finite(p.BarrelHeat - feed.Friction(), "barrel heat");
  p.Power.FeedFriction = feed.ShaftPower;  // the plug's friction and its pressure work
  p.Feed = feed;
}

}  // namespace

double TMarch::MeltingStartFor(double massFlow) const {
  if (!DelayStart_) return MeltingStart_;
  // The delay zone's path: from its start through the zones, as far as each
  // names its barrel temperature.
  std::vector<TDelayStretch> path;
  for (const TZoneSpan& zone : Zones_) {
    if (zone.End <= *DelayStart_) continue;
    if (!zone.BarrelTemperature) break;
    const double from = std::max(zone.Start, *DelayStart_);
    path.push_back(
        {{Geometry_.DownChannelLength(zone.End - from), DepthAt(zone, from), zone.EndDepth}, *zone.BarrelTemperature});
  }
  const std::optional<TDelay> delay = DelayZone(Options_.Melting->Data, Melt_, BarrelSpeed_, Geometry_.HelixAngle,
                                                Geometry_.Width, massFlow, Options_.FlightClearance, path);
  const double end = delay ? *DelayStart_ + delay->Length * Geometry_.Sin : Length_;
  if (!(end < Length_)) {
    throw TScrewError(TScrewErrorKind::NoSolution,
                      "The solids do not melt: the film on the plug does not reach the flight clearance before the "
                      "discharge",
                      "melting start", melt::TQuantity::Length)
        .AtPosition(*DelayStart_);
  }
  return end;
}

TMarch::TFeedRun TMarch::RunFeed(double massFlow, double end, std::span<const double> positions, double from) const {
  const TMeltingOptions::TConveying& c = *Options_.Melting->Conveying;
  const double bulk = Options_.Melting->Data.SolidDensity;
  const double plugFrom = std::min(from, end);
  std::vector<TFeedStretch> path;
  for (const TZoneSpan& zone : Zones_) {
    if (zone.Start >= end) break;
    if (zone.End <= plugFrom) continue;
    const double at = std::max(zone.Start, plugFrom);
    const double to = std::min(zone.End, end);
    if (!(to > at)) continue;
    path.push_back({Geometry_.DownChannelLength(to - at), DepthAt(zone, at), DepthAt(zone, to)});
  }
  // The rows on the plug, down the channel from where it forms; the loose
  // pellets' before it.
  std::vector<double> rows;
  std::size_t loose = 0;
  rows.reserve(positions.size());
  for (const double x : positions) {
    if (x < plugFrom) {
      ++loose;
      continue;
    }
    rows.push_back(Geometry_.DownChannelLength(std::min(x, end) - plugFrom));
  }
  const double inlet = Options_.InletPressure * kDynPerKgf;
  const double start = (Options_.InletPressure + c.ThroatStress) * kDynPerKgf;
  TFeedRun run;
  TScrewProfile::TFeed& feed = run.Feed;
  feed.StartPressure = start / kDynPerKgf;
  feed.End = end;
  feed.DelayStart = DelayStart_.value_or(end);
  if (path.empty()) {
    // Melting from where the plug would form: the plug has no length, its
    // capacity that of the depth there (where it forms past the feed
    // section, the loose pellets' up to melting, at the inlet pressure).
    const double depthAt = from > 0 ? DepthAt(Zones_[ZoneIndexAt(end)], end) : Zones_.front().StartDepth;
    const TPlugSection section = PlugSectionAt(Geometry_, depthAt, c.Friction);
    const TFeedCapacity capacity = FeedCapacityAt(section, BarrelSpeed_, bulk);
    const std::optional<double> theta = ConveyingAngle(section, BarrelSpeed_, bulk, massFlow);
    if (massFlow > capacity.MassFlow || !theta) {
      throw TScrewError(TScrewErrorKind::NoSolution, "The feed conveys at most this rate", "feed capacity",
                        melt::TQuantity::MassFlow)
          .WithValue(KgPerHour(capacity.MassFlow));
    }
    const double held = from > 0 && from >= end ? inlet : start;
    feed.ConveyingAngle = *theta;
    feed.Capacity = KgPerHour(capacity.MassFlow);
    feed.CapacityAt = from > 0 ? end : 0;
    feed.StartPressure = held / kDynPerKgf;
    feed.EndPressure = feed.StartPressure;
    run.RowPressures.assign(positions.size(), held);
    for (std::size_t k = 0; k < loose; ++k) run.RowPressures[k] = inlet;
    run.EndPressure = held;
    return run;
  }
  const TFeedMarch m = MarchFeed(Geometry_, c.Friction, bulk, BarrelSpeed_, massFlow, path, start, rows, Options_.Stop);
  if (m.PressureLimitAt) {
    throw TScrewError(TScrewErrorKind::NoSolution,
                      "The solids' pressure in the feed section reaches the most the march carries", "feed pressure",
                      melt::TQuantity::Pressure)
        .WithValue(kFeedPressureLimit)
        .AtPosition(*m.PressureLimitAt * Geometry_.Sin);
  }
  feed.ConveyingAngle = m.InletAngle;
  feed.Capacity = KgPerHour(m.Capacity.MassFlow);
  feed.CapacityAt = plugFrom + m.CapacityAt * Geometry_.Sin;
  feed.EndPressure = Finite(m.EndPressure / kDynPerKgf, "feed pressure");
  feed.ShaftPower = Finite(m.ShaftPower / kErgPerJoule, "feed power");
  feed.BarrelFriction = m.BarrelFriction / kErgPerJoule;
  feed.ScrewFriction = m.ScrewFriction / kErgPerJoule;
  feed.PressureWork = m.PressureWork / kErgPerJoule;
  run.RowPressures.assign(loose, inlet);
  run.RowPressures.insert(run.RowPressures.end(), m.RowPressures.begin(), m.RowPressures.end());
  run.EndPressure = m.EndPressure;
  return run;
}

TScrewProfile TMarch::RunMelting(double massFlow, bool withRows, double filledFrom) const {
  TGradientStart start;
  const TMeltingData& data = Options_.Melting->Data;
  const double xs = MeltingStartFor(massFlow);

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
    const auto stretchOf = [&](double a, double b, bool partly) {
      TBedStretch stretch;
      stretch.Length = Geometry_.DownChannelLength(b - a);
      stretch.StartDepth = DepthAt(zone, a);
      stretch.EndDepth = b == zone.End ? zone.EndDepth : DepthAt(zone, b);
      stretch.Section = {.BarrelSpeed = BarrelSpeed_,
                         .HelixAngle = Geometry_.HelixAngle,
                         .BarrelTemperature = *zone.BarrelTemperature};
      stretch.PartlyFilled = partly;
      path.push_back(stretch);
      pathZones.push_back(i);
    };
    // Starve fed, the stretch before the filled length runs partly filled
    // (a split within rounding of an end is at that end).
    const double nearEnd = 1e-12 * Length_;
    if (zone.End - filledFrom <= nearEnd) {
      stretchOf(from, zone.End, filledFrom > 0);
    } else if (filledFrom - from <= nearEnd) {
      stretchOf(from, zone.End, false);
    } else {
      stretchOf(from, filledFrom, true);
      stretchOf(filledFrom, zone.End, false);
    }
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
  // The feed section's rows: every row before the bed's first.
  std::optional<TFeedRun> feed;
  std::size_t feedRows = 0;
  while (feedRows < Slots_.size() && (bedSlots.empty() || feedRows < bedSlots.front())) ++feedRows;
  if (Options_.Melting->Conveying) {
    std::vector<double> positions;
    if (withRows) {
      for (std::size_t k = 0; k < feedRows; ++k) positions.push_back(Slots_[k].Position);
    }
    feed = RunFeed(massFlow, xs, positions, filledFrom);
  }

  // The melt pool beside the bed: its pressure from the plug's where the
  // feed is modelled (else the inlet's), its temperature from its energy.
  const double inlet = feed ? feed->EndPressure : Options_.InletPressure * kDynPerKgf;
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
      row.Pressure = feed ? feed->Feed.EndPressure : Options_.InletPressure;
      row.ShearRate = BarrelSpeed_ / row.Depth;
      if (onBed) {
        const TBedRow& b = bed.Rows[j++];
        row.Pressure = Finite(b.Pressure / kDynPerKgf, "pressure");
        row.PressureGradient = Finite(b.PressureGradient / Geometry_.Sin / kDynPerKgf, "pressure gradient");
        row.Temperature = Finite(b.PoolTemperature, "melt temperature");
        row.Viscosity = Melt_.Viscosity(row.ShearRate, row.Temperature);
        row.SolidFraction = b.SolidFraction;
        row.MeltingRate = b.MeltingRate;
        row.Phase = b.SolidFraction > 0 ? TProfileRow::TPhase::Melting : TProfileRow::TPhase::Melt;
        row.FillFactor = Finite(b.PoolFill, "fill factor");
      } else {
        row.Temperature = data.SolidTemperature;
        row.SolidFraction = 1;
        row.HasMelt = false;
        row.Phase = TProfileRow::TPhase::Solids;
        if (slot.Position < filledFrom) {
          // Loose pellets: no stress, the channel's share they fill.
          row.Pressure = Options_.InletPressure;
          if (Conveyed()) row.FillFactor = Finite(massFlow / SolidsCapacityAt(row.Depth), "fill factor");
        } else if (feed && k < feed->RowPressures.size()) {
          row.Pressure = feed->RowPressures[k] / kDynPerKgf;
          row.SolidsPressure = row.Pressure;
        }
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
    if (feed) AddFeed(feed->Feed, p);
    return p;
  }
  const double xc = std::min(reached, Length_);
  melting.CompleteAt = xc;
  std::size_t zc = pathZones.front();
  while (zc < pathZones.back() && Zones_[zc].End <= xc) ++zc;
  TState state = poolState;
  // Starve fed, the melt runs partly filled from the end of melting up to
  // where the channel fills.
  const std::vector<TZoneSpan> split = filledFrom > 0 ? SplitAt(filledFrom) : std::vector<TZoneSpan>{};
  const std::span<const TZoneSpan> zones = filledFrom > 0 ? std::span<const TZoneSpan>(split) : Zones_;
  if (withRows) {
    const auto holding = std::find_if(zones.begin(), zones.end(), [&](const TZoneSpan& z) { return z.End > xc; });
    const TZoneSpan& at = holding == zones.end() ? zones.back() : *holding;
    TProfileRow end = Row(at.Index, at, xc, state, massFlow, start);
    end.MeltingRate = bed.Rows.back().MeltingRate;
    p.Rows.push_back(end);
  }
  state = MarchMelt(massFlow, withRows, xc, state, p, start, zones);
  Finish(state, melting.FilmTemperature, massFlow, p);
  if (filledFrom > 0) p.ResidenceTime = Finite(StarvedResidenceTime(massFlow, zones), "residence time");
  AddMeltingPowers(poolEnd, p);
  if (feed) AddFeed(feed->Feed, p);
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
