// The screw laid out for the march: its inputs checked, its zones as spans
// with their shape factors, its rows and the drag flow at the discharge.
#include "screw/MarchCore.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "melt/Units.h"
#include "model/ChannelFlows.h"
#include "model/CorrectionFactors.h"
#include "model/FloatFault.h"
#include "model/ShapeFactors.h"

namespace morvane::screw::march {
namespace {

// 1 W/(m2 K) = 10^7 erg/s per 10^4 cm2 and K.
constexpr double kHeatTransferToCgs = 1e3;

}  // namespace

// The comparison is strict, so of several rows equally hot the first in the list keeps the peak's
// position, and a peak already in the profile stays unless a row is hotter.
void TakeRowsIntoPeak(TScrewProfile& p) {
  for (const TProfileRow& row : p.Rows) {
    if (row.Temperature > p.PeakTemperature) {
      p.PeakTemperature = row.Temperature;
      p.PeakPosition = row.Position;
    }
  }
}

// The caller must seed LowestPressure first, as RunStarved does with the inlet pressure. A march
// that does not fall below its seed leaves LowestPressureAt as it was.
void TakeLowestPressure(double pressure, double at, TScrewProfile& p) {
  const double kgf = pressure / kDynPerKgf;
  if (kgf < p.LowestPressure) {
    p.LowestPressure = kgf;
    p.LowestPressureAt = at;
  }
}

// The offending value is attached only when it is finite; for a NaN or an infinity the message and
// the field name carry the report alone.
TScrewError InputError(const char* message, const char* field, double value, std::optional<melt::TQuantity> quantity) {
  TScrewError error(TScrewErrorKind::Input, message, field, quantity);
  if (std::isfinite(value)) error.WithValue(value);
  return error;
}

void RequireInput(bool ok, const char* message, const char* field, double value,
                  std::optional<melt::TQuantity> quantity) {
  if (!ok) throw InputError(message, field, value, quantity);
}

// Hands the value back unchanged, so it can wrap an expression where it is used. An overflow is
// then reported under the name of the figure it first spoils rather than spreading through the
// march.
double Finite(double value, const char* quantity) {
  if (!std::isfinite(value)) {
    throw TScrewError(TScrewErrorKind::NotFinite, "A figure of the march leaves the number range", quantity);
  }
  return value;
}

// The inputs are checked before anything is derived from them, and the derivations build on each
// other: geometry, speeds, gradient solver, zones, length, rows, slots, melting start. The melt is
// held by reference and must outlive the march, while the options are copied.
TMarch::TMarch(const TScrewDesign& design, std::span<const TZone> zones, const TChannelMelt& melt,
               const TMarchOptions& options)
    : Melt_(melt), Options_(options) {
  const double D = design.BarrelDiameter;
  const double t = design.ScrewPitch;
  const double e = design.FlightWidth;
  // The finite test is there for infinity, which would pass the test against 0; NaN fails both.
  RequireInput(std::isfinite(D) && D > 0, "The barrel diameter must be above 0", "barrel diameter", D,
               melt::TQuantity::Length);
  RequireInput(std::isfinite(t) && t > 0, "The screw pitch must be above 0", "screw pitch", t, melt::TQuantity::Length);
  RequireInput(std::isfinite(e) && e >= 0 && e < t, "The flight width must be 0 or more and less than the pitch",
               "flight width", e, melt::TQuantity::Length);
  RequireInput(std::isfinite(design.ScrewSpeed) && design.ScrewSpeed > 0, "The screw speed must be above 0",
               "screw speed", design.ScrewSpeed);
  RequireInput(std::isfinite(design.Density) && design.Density > 0, "The density must be above 0", "density",
               design.Density);
  const double delta = options.FlightClearance;
  RequireInput(std::isfinite(delta) && delta >= 0, "The flight clearance must be 0 cm or more", "flight clearance",
               delta, melt::TQuantity::Length);
  // The leakage scale below divides by the flight width, so a width of 0 is accepted only when the
  // clearance is 0 as well.
  RequireInput(delta == 0 || e > 0, "A flight clearance needs a flight width above 0", "flight width", e,
               melt::TQuantity::Length);
  RequireInput(std::isfinite(options.HeatCapacity) && options.HeatCapacity > 0, "The heat capacity must be above 0",
               "heat capacity", options.HeatCapacity);
  if (const std::optional<TScrewError> fault = HeatTransferFault(options.HeatTransfer)) throw *fault;
  RequireInput(std::isfinite(options.InletPressure), "The inlet pressure must be a finite number", "inlet pressure",
               options.InletPressure);
  RequireInput(melt::AboveAbsoluteZero(options.InletTemperature), "The inlet temperature must be above absolute zero",
               "inlet temperature", options.InletTemperature, melt::TQuantity::Temperature);
  // The row spacing divides by the number of points less one, hence the minimum of 2.
  RequireInput(options.ProfilePoints >= 2 && options.ProfilePoints <= 1000000,
               "The profile needs from 2 to 1000000 points", "profile points",
               static_cast<double>(options.ProfilePoints));
  RequireInput(options.MaxSteps >= 1, "The march needs at least one step", "steps",
               static_cast<double>(options.MaxSteps));
  ValidateZones(zones, D);

  Density_ = design.Density;
  // The helix angle and the channel width as the report's barrel step forms them.
  Geometry_ = TChannelGeometry::Of(D, t, e);
  BarrelSpeed_ = Geometry_.BarrelSpeedAtRpm(design.ScrewSpeed);
  DownSpeed_ = Geometry_.DownSpeed(BarrelSpeed_);
  CrossSpeed_ = Geometry_.CrossSpeed(BarrelSpeed_);
  // The solver takes the channel's width and speeds, which exist only from here on, so it is held
  // as an optional and built in place.
  Gradient_.emplace(melt, Geometry_.Width, BarrelSpeed_, DownSpeed_, options.Stop);
  HeatCapacity_ = options.HeatCapacity * kErgPerJoule;
  HeatTransfer_ = options.HeatTransfer * kHeatTransferToCgs;
  // Without a clearance the scale stays 0 and the division by the flight width is not reached. The
  // clearance enters cubed: doubling it makes the scale eight times as large.
  if (delta > 0) {
    LeakageScale_ =
        static_cast<double>(kPiSquared) * D * D * delta * delta * delta * Geometry_.Tan / (12 * e * Geometry_.Sin);
    Finite(LeakageScale_, "leakage");
  }

  double x = 0;
  for (std::size_t i = 0; i < zones.size(); ++i) {
    const TZone& zone = zones[i];
    TZoneSpan span;
    span.Start = x;
    // Each span starts at the very value the one before it ended with, so there are no gaps or
    // overlaps. With a pitch of 5 cm, zones of 4 and 6 turns become the spans 0 to 20 and 20 to
    // 50.
    x += zone.Turns * t;
    span.End = x;
    span.StartDepth = zone.StartDepth;
    span.EndDepth = zone.EndDepth;
    span.BarrelTemperature = zone.BarrelTemperature;
    span.ConstantDepth = zone.StartDepth == zone.EndDepth;
    span.Index = i;
    try {
      if (!std::isfinite(x)) throw InputError("The screw's length leaves the number range", "turns", zone.Turns);
      // A zone far along the screw can be too short to change x at all: at x = 100 cm, adding
      // 1e-15 cm gives 100 again. DepthAt divides a taper by this length, so it must be above 0.
      if (!(span.End > span.Start)) {
        throw TScrewError(TScrewErrorKind::Zone, "A zone is shorter than the rounding of its place along the screw",
                          "turns")
            .WithValue(zone.Turns);
      }
      // The factors depend on depth alone here, so a constant zone needs them once. A tapered zone
      // keeps the default Factors, which must not be read; its users call FactorsAt at the local
      // depth.
      if (span.ConstantDepth) span.Factors = FactorsAt(zone.StartDepth);
    } catch (TScrewError& error) {
      // Adds the zone's index to the error in flight, which the bare throw then passes on.
      error.InZone(i);
      throw;
    }
    Zones_.push_back(std::move(span));
  }
  Length_ = x;

  // Evenly spaced rows, each in the zone that holds it; a row at (or within
  // rounding of) a zone's end is that end's own row.
  const double nearEnd = 1e-12 * Length_;
  const std::size_t points = options.ProfilePoints;
  // Only inner points are placed here, as the hopper and each zone's end get rows of their own.
  // With spans 0 to 20 and 20 to 50 and 6 points, the candidates are 10, 20, 30 and 40; 20 is
  // dropped as the first zone's end. Two points give no inner rows.
  for (std::size_t k = 1; k + 1 < points; ++k) {
    const double position = Length_ * static_cast<double>(k) / static_cast<double>(points - 1);
    for (TZoneSpan& span : Zones_) {
      if (position <= span.End + nearEnd) {
        if (span.End - position > nearEnd && position - span.Start > nearEnd) span.Rows.push_back(position);
        break;
      }
    }
  }

  const TZoneSpan& last = Zones_.back();
  const TFactors f = last.ConstantDepth ? last.Factors : FactorsAt(last.EndDepth);
  DragMassFlow_ = Finite(Density_ * f.Drag * Geometry_.Width * DownSpeed_ * last.EndDepth / 2, "drag flow");

  // The mean of the end depths is exact for a linear taper. Dividing by the sine turns axial
  // length into length along the channel.
  for (const TZoneSpan& zone : Zones_)
    Volume_ += Geometry_.Width * (zone.StartDepth + zone.EndDepth) / 2 * (zone.End - zone.Start) / Geometry_.Sin;
  // The slots follow the order in which the march over Zones_ pushes its rows: the hopper, then
  // for each zone a row at its start if the depth jumps there, its inner rows and its end. At a
  // jump two slots share one position, with different zones.
  Slots_.push_back({0, 0});
  for (std::size_t i = 0; i < Zones_.size(); ++i) {
    const TZoneSpan& zone = Zones_[i];
    if (i > 0 && zone.StartDepth != Zones_[i - 1].EndDepth) Slots_.push_back({zone.Start, i});
    for (const double row : zone.Rows) Slots_.push_back({row, i});
    Slots_.push_back({zone.End, i});
  }

  if (options.Melting) {
    ValidateMeltingData(options.Melting->Data);
    const std::optional<double> turn = options.Melting->StartTurn;
    if (turn) {
      RequireInput(std::isfinite(*turn) && *turn >= 0 && *turn * t < Length_,
                   "Melting must start at a turn from 0 to before the discharge", "melting start", *turn);
      MeltingStart_ = *turn * t;
    } else {
      MeltingStart_ = Zones_.size() > 1 ? Zones_[1].Start : 0;
    }
    if (const std::optional<TMeltingOptions::TConveying>& c = options.Melting->Conveying) {
      RequireInput(std::isfinite(c->Friction.Barrel) && c->Friction.Barrel > 0,
                   "The barrel's friction coefficient must be above 0", "friction barrel", c->Friction.Barrel);
      RequireInput(std::isfinite(c->Friction.Screw) && c->Friction.Screw >= 0,
                   "The screw's friction coefficient must be 0 or more", "friction screw", c->Friction.Screw);
      RequireInput(std::isfinite(c->ThroatStress), "The throat stress must be a finite number", "throat stress",
                   c->ThroatStress, melt::TQuantity::Pressure);
      // The throat stress may be negative by itself; only its sum with the inlet pressure has to
      // be above 0.
      RequireInput(options.InletPressure + c->ThroatStress > 0,
                   "The solids' pressure at the hopper, the inlet pressure and the throat stress, must be above 0",
                   "throat stress", c->ThroatStress, melt::TQuantity::Pressure);
      // A start turn given by the user leaves DelayStart_ empty, so that turn stands as the
      // melting start.
      if (!turn) {
        // The delay zone starts at the first zone after the first (the
        // first, for one zone) whose barrel is above the melting point.
        for (std::size_t i = Zones_.size() > 1 ? 1 : 0; i < Zones_.size(); ++i) {
          const std::optional<double>& barrel = Zones_[i].BarrelTemperature;
          // A zone without a barrel temperature is passed over, and a barrel exactly at the
          // melting point does not count.
          if (barrel && *barrel > options.Melting->Data.MeltingPoint) {
            DelayStart_ = Zones_[i].Start;
            break;
          }
        }
        if (!DelayStart_) {
          throw TScrewError(TScrewErrorKind::Input,
                            "The solids do not melt: no barrel after the feed zone is above the melting point",
                            "barrel temperature", melt::TQuantity::Temperature);
        }
        // With a delay zone this is where the delay begins, so code that needs the start of
        // melting for a given flow asks MeltingStartFor instead.
        MeltingStart_ = *DelayStart_;
      }
    }
  }
}

double TMarch::DepthAt(const TZoneSpan& zone, double x) const {
  if (zone.ConstantDepth) return zone.StartDepth;
  // The clamp keeps a position just outside the zone from extrapolating the taper. In a zone from
  // 20 to 50 cm that goes from 1.0 to 0.4 cm deep, x = 35 gives the fraction 0.5 and a depth of
  // 0.7 cm.
  const double fraction = std::clamp((x - zone.Start) / (zone.End - zone.Start), 0.0, 1.0);
  return zone.StartDepth + (zone.EndDepth - zone.StartDepth) * fraction;
}

TFactors TMarch::FactorsAt(double depth) const {
  if (Options_.Factors == TFactorSet::None) return {};
  // The report's own steps at this depth: the curvature factors, and the
  // edge factors' fits (or the exact series they fit).
  TCalcData d;
  d.BarrelDiameter = Geometry_.Diameter;
  d.ChannelDepth = depth;
  d.HelixAngle = Geometry_.HelixAngle;
  d.ChannelWidth = Geometry_.Width;
  try {
    // Both remaining factor sets share the curvature factors; they differ only in where the edge
    // factors come from.
    CalcCurvatureFactors(d);
    if (Options_.Factors == TFactorSet::Report) {
      CalcFde(d);
      CalcFpe(d);
    } else {
      d.Fde = ExactDragShapeFactor(depth / Geometry_.Width);
      d.Fpe = ExactPressureShapeFactor(depth / Geometry_.Width);
    }
  } catch (const TFloatFault&) {
    // Turned into the march's own error type, which the constructor's handler can tag with a zone
    // and Derivative's with a position.
    throw TScrewError(TScrewErrorKind::NotFinite, "The shape factors leave the number range at this depth", "depth",
                      melt::TQuantity::Length)
        .WithValue(depth);
  }
  // The products are formed in long double and narrowed once. A result too large for a double is
  // caught by the check that follows.
  const TFactors f{.Drag = static_cast<double>(static_cast<long double>(d.Fde) * d.Fdc),
                   .Pressure = static_cast<double>(static_cast<long double>(d.Fpe) * d.Fpc)};
  // The pressure factor must also be above 0, while the drag factor need only be finite.
  if (!std::isfinite(f.Drag) || !std::isfinite(f.Pressure) || !(f.Pressure > 0)) {
    throw TScrewError(TScrewErrorKind::NotFinite, "The shape factors leave the number range at this depth", "depth",
                      melt::TQuantity::Length)
        .WithValue(depth);
  }
  return f;
}

double TMarch::DragMassFlowAt(double depth) const {
  const TFactors f = FactorsAt(depth);
  return Density_ * f.Drag * Geometry_.Width * DownSpeed_ * depth / 2;
}

// A position on a boundary belongs to the zone that starts there: with spans 0 to 20 and 20 to 50,
// x = 20 gives index 1. The discharge at 50 ends no later zone and falls to the last index, also
// 1.
std::size_t TMarch::ZoneIndexAt(double x) const {
  for (std::size_t i = 0; i < Zones_.size(); ++i)
    if (Zones_[i].End > x) return i;
  return Zones_.size() - 1;
}

// Reads the melting and conveying options without testing them, so callers must check Conveyed()
// first, as FloodLimit and MostFillBefore do.
double TMarch::SolidsCapacityAt(double depth) const {
  const TMeltingOptions& m = *Options_.Melting;
  return FeedCapacityAt(PlugSectionAt(Geometry_, depth, m.Conveying->Friction), BarrelSpeed_, m.Data.SolidDensity)
      .MassFlow;
}

double TMarch::FloodLimit(double massFlow) const {
  if (!Conveyed()) return DragMassFlowAt(DepthAtInlet());
  const double end = MeltingStartFor(massFlow);
  double least = SolidsCapacityAt(DepthAtInlet());
  for (const TZoneSpan& zone : Zones_) {
    if (zone.Start >= end) break;
    // The last zone is cut at the start of melting. With spans 0 to 20 and 20 to 50 and melting
    // from 30, the capacity is taken at the inlet, at 20 and at 30.
    least = std::min(least, SolidsCapacityAt(DepthAt(zone, std::min(zone.End, end))));
  }
  return least;
}

double TMarch::MostFillBefore(double massFlow, double filledFrom) const {
  // Fed with pellets, the plug's solids up to where melting starts, melt
  // (the pool's channel, then the melt's) from there.
  const bool pellets = Conveyed() && filledFrom > 0;
  // Without a modelled plug this is 0, so each position counts as melt and no solids capacity is
  // asked for.
  const double meltFrom = pellets ? MeltingStartFor(massFlow) : 0;
  double most = 0;
  for (const TZoneSpan& zone : Zones_) {
    // The zones ascend, so the first one at or beyond the filled point ends the search; with
    // filledFrom at 0 that is the first zone, and the result is 0.
    if (!(zone.Start < filledFrom)) break;
    const double end = std::min(zone.End, filledFrom);
    std::vector<double> at{zone.Start, end};
    if (zone.Start < meltFrom && meltFrom < end) at.push_back(meltFrom);
    for (const double x : at) {
      const double depth = DepthAt(zone, x);
      // Where melting starts exactly at x, this test and the next both hold, and the larger of the
      // solids' and the melt's fill counts.
      if (pellets && x <= meltFrom) most = std::max(most, massFlow / SolidsCapacityAt(depth));
      if (x >= meltFrom) most = std::max(most, massFlow / DragMassFlowAt(depth));
    }
  }
  return most;
}

std::vector<TZoneSpan> TMarch::SplitAt(double filledFrom) const {
  // A split within rounding of a zone's end is at that end.
  const double nearEnd = 1e-12 * Length_;
  std::vector<TZoneSpan> spans;
  for (const TZoneSpan& zone : Zones_) {
    if (zone.End - filledFrom <= nearEnd) {
      spans.push_back(zone);
      spans.back().PartlyFilled = true;
    } else if (filledFrom - zone.Start <= nearEnd) {
      spans.push_back(zone);
    } else {
      // Both halves are copies, so they keep the zone's index, barrel temperature and factors. The
      // factors stay valid because DepthAt returns the same depth throughout a constant zone.
      TZoneSpan part = zone;
      TZoneSpan full = zone;
      const double depth = DepthAt(zone, filledFrom);
      // One value serves both sides, and the depths below match likewise, so MarchMelt sees no
      // depth jump at the split and adds no start row. Filling from 30 in a zone from 20 to 50
      // gives 20 to 30 partly filled and 30 to 50 full.
      part.End = full.Start = filledFrom;
      part.EndDepth = full.StartDepth = depth;
      part.PartlyFilled = true;
      part.Rows.clear();
      full.Rows.clear();
      for (const double row : zone.Rows) {
        // A row at the split goes to neither half, since the first half's end already yields a row
        // there.
        if (filledFrom - row > nearEnd) part.Rows.push_back(row);
        if (row - filledFrom > nearEnd) full.Rows.push_back(row);
      }
      spans.push_back(std::move(part));
      spans.push_back(std::move(full));
    }
  }
  return spans;
}

}  // namespace morvane::screw::march
