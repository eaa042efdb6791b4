#pragma once
// The march's parts shared by its files: the state it integrates, a zone as
// the march walks it, and TMarch, one screw and melt ready to be marched at
// any mass flow. MarchCore.cpp lays the screw out, MeltMarch.cpp marches the
// melt, SolidsMarch.cpp the solid bed before it, GradientSolver.cpp solves
// the channel's gradient at a station, FlowSolve.cpp finds the mass flow of a
// flow condition; March.cpp holds the entry points (screw/March.h).

#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "melt/NumericFailure.h"
#include "melt/Power.h"
#include "model/ChannelGeometry.h"
#include "screw/ChannelMelt.h"
#include "screw/GradientSolver.h"
#include "screw/March.h"
#include "screw/ScrewError.h"

namespace morvane::screw::march {

// What the march integrates over the axial position: the pressure (dyn/cm2),
// the melt temperature (degC), and the running shaft power, dissipation and
// barrel heat (erg/s).
using TState = std::array<double, 5>;
constexpr std::size_t kPressure = 0;
constexpr std::size_t kTemperature = 1;
constexpr std::size_t kShaft = 2;
constexpr std::size_t kDissipation = 3;
constexpr std::size_t kBarrelHeat = 4;

enum class TStall {
  Stiff,    // the steps held short by the barrel's heat
  Closing,  // the steps shrinking where the channel's depth closes
  Stuck,    // a step too short to move the march
};

// The melt's plate from `solve`, a numeric library's failure in it the march's own.
template <class F>
TPlate GuardedPlate(F solve) {
  return melt::GuardNumeric(solve, [](melt::TNumericFailure failure) {
    return NumericScrewError(failure, "The melt's channel flow has no answer for these conditions",
                             "pressure gradient");
  });
}

TScrewError InputError(const char* message, const char* field, double value,
                       std::optional<melt::TQuantity> quantity = std::nullopt);
void RequireInput(bool ok, const char* message, const char* field, double value,
                  std::optional<melt::TQuantity> quantity = std::nullopt);
double Finite(double value, const char* quantity);

// A row is a point of the profile: the peak is at least every row's
// temperature (a row between two samples of a step, a row of the solids or
// of the melt pool).
void TakeRowsIntoPeak(TScrewProfile& p);
// The lowest pressure met so far (kgf/cm2 from dyn/cm2), and where.
void TakeLowestPressure(double pressure, double at, TScrewProfile& p);

struct TZoneSpan {
  double Start = 0;  // x at the zone's start, cm
  double End = 0;
  double StartDepth = 0;
  double EndDepth = 0;
  std::optional<double> BarrelTemperature;
  bool ConstantDepth = true;
  TFactors Factors;          // at the constant depth
  std::vector<double> Rows;  // positions of evenly spaced rows strictly inside the zone
  // Starve feeding: the zone this span is (or is a part of), counted from 0
  // at the hopper, and whether the channel runs partly filled over it, at
  // the inlet pressure with no gradient.
  std::size_t Index = 0;
  bool PartlyFilled = false;
};

class TMarch {
 public:
  TMarch(const TScrewDesign& design, std::span<const TZone> zones, const TChannelMelt& melt,
         const TMarchOptions& options);

  // One march at a mass flow (g/s); the profile's rows and its peak only
  // when asked for (the flow's searches need neither).
  TScrewProfile Run(double massFlow, bool withRows) const;
  // With melting: the bed, then the melt from where it is gone. Starve
  // fed (`filledFrom` above 0, cm), the pellets before it lie loose, with
  // no stress and no friction, and a plug forming there starts at P1; the
  // melt and the pool before it run partly filled at the inlet pressure.
  TScrewProfile RunMelting(double massFlow, bool withRows, double filledFrom = 0) const;
  // Starve fed: partly filled from the hopper to `filledFrom` (cm), filled
  // from there to the discharge (fed with solids: RunMelting).
  TScrewProfile RunStarved(double massFlow, double filledFrom, bool withRows) const;
  // rho f_d W Vz H / 2 at the depth: the full channel's mass flow with no gradient.
  double DragMassFlowAt(double depth) const;
  // The highest fill factor over the partly filled stretch up to
  // `filledFrom` (0 for none): mdot / DragMassFlowAt where melt fills the
  // channel, and mdot / SolidsCapacityAt over the feed section's solids
  // where the plug is modelled. The depth is linear over each zone, so the
  // ends of the stretch's zones (and of the feed section) hold it.
  double MostFillBefore(double massFlow, double filledFrom) const;
  // Fed with pellets whose plug is modelled: the plug's mdot0 at the depth
  // (g/s), the full channel's rate with no gradient.
  double SolidsCapacityAt(double depth) const;
  // The most the full channel takes in at the hopper at this mass flow
  // (g/s): the least of SolidsCapacityAt over the feed section (to where
  // melting starts) where the plug is modelled, else DragMassFlowAt the
  // inlet's depth.
  double FloodLimit(double massFlow) const;
  // Fed with pellets whose plug is modelled.
  bool Conveyed() const { return Options_.Melting && Options_.Melting->Conveying; }
  double Length() const { return Length_; }
  double DepthAtInlet() const { return Zones_.front().StartDepth; }
  // rho f_d Q0 at the discharge depth: the flow with no gradient there.
  double DragMassFlow() const { return DragMassFlow_; }
  // The channel the march goes down: the report's helix angle and width.
  const TChannelGeometry& Geometry() const { return Geometry_; }

 private:
  double DepthAt(const TZoneSpan& zone, double x) const;
  TFactors FactorsAt(double depth) const;
  // The march's derivative at `x`, its gradient solved from `start`.
  void Derivative(const TZoneSpan& zone, double massFlow, const TState& s, TState& ds, double x,
                  TGradientStart& start) const;
  // The row at `x`, its gradient solved from a copy of the march's start:
  // the march's own is left as it was.
  TProfileRow Row(std::size_t zoneIndex, const TZoneSpan& zone, double x, const TState& s, double massFlow,
                  TGradientStart start) const;
  // The melt marched from `from` (cm) in `state` to the discharge: the steps,
  // and with rows the rows beyond `from` and the peak, into `p`; the state at
  // the end. Every gradient is solved from `gradientStart`, which the march carries
  // from station to station.
  TState MarchMelt(double massFlow, bool withRows, double from, TState state, TScrewProfile& p,
                   TGradientStart& gradientStart) const {
    return MarchMelt(massFlow, withRows, from, state, p, gradientStart, Zones_);
  }
  // The same over `zones` (Zones_, or Zones_ split where a starve-fed
  // channel fills).
  TState MarchMelt(double massFlow, bool withRows, double from, TState state, TScrewProfile& p,
                   TGradientStart& gradientStart, std::span<const TZoneSpan> zones) const;
  // The residence time (s) of a starve-fed screw laid out as `zones`: the
  // filled spans' volume over the flow, and the partly filled ones' length
  // at the drag flow's mean speed (Simpson's rule over a taper's factor).
  double StarvedResidenceTime(double massFlow, std::span<const TZoneSpan> zones) const;
  // Zones_ split at `filledFrom`, the spans before it partly filled.
  std::vector<TZoneSpan> SplitAt(double filledFrom) const;
  // The zone holding `x` (cm): the first that ends after it, else the last.
  std::size_t ZoneIndexAt(double x) const;
  // The march's derivative where the channel runs partly filled.
  void PartlyFilledDerivative(const TZoneSpan& zone, double massFlow, const TState& s, TState& ds, double x) const;
  // The channel's section at depth H for the power terms (melt/Power.h).
  melt::TChannelSection Section(double H, const TFactors& factors) const;
  // The rate (1/cm of the axis) at which the barrel's heat pulls the melt's
  // temperature towards its own, h W / (mdot c_p sin(phi)), where the melt
  // thins as it heats (at `depth` and `temperature`): its dissipation then
  // falls as it heats and only adds to the pull. 0 for a melt that thickens
  // as it heats, and without heat transfer.
  double BarrelDecay(double massFlow, double depth, double temperature) const;
  // The stall at `x` after a step of `step` cm, why in its message.
  static TScrewError Stall(TStall why, double x, double step);
  // The profile's figures from the march's end state, the melt having
  // entered the march at `start` degC.
  void Finish(const TState& state, double start, double massFlow, TScrewProfile& p) const;
  // The melting zone's powers (the pool's end) into the profile's totals and its split.
  void AddMeltingPowers(const TPoolEnd& pool, TScrewProfile& p) const;
  // The clearance's power (erg/s) over the step the dense-output stepper has just taken.
  template <class TStepper>
  double StepClearancePower(const TStepper& stepper) const;

  const TChannelMelt& Melt_;
  TMarchOptions Options_;
  TChannelGeometry Geometry_;
  double Density_ = 0;
  double BarrelSpeed_ = 0;   // Vb, cm/s
  double DownSpeed_ = 0;     // Vz
  double CrossSpeed_ = 0;    // Vx
  double HeatCapacity_ = 0;  // erg/(g K)
  double HeatTransfer_ = 0;  // erg/(s cm2 K)
  double LeakageScale_ = 0;  // pi^2 D^2 delta^3 tan(phi) / (12 e sin(phi)); c_L = this / mu_f
  double Length_ = 0;
  double Volume_ = 0;  // the channel's, cm3
  double DragMassFlow_ = 0;
  std::vector<TZoneSpan> Zones_;
  // Every row's place in the order of the profile: its position and zone.
  struct TRowSlot {
    double Position = 0;
    std::size_t Zone = 0;
  };
  std::vector<TRowSlot> Slots_;
  double MeltingStart_ = 0;  // cm

  // The feed's plug (TMeltingOptions::Conveying).
  // Where the delay zone starts; none: melting starts at MeltingStart_.
  std::optional<double> DelayStart_;
  // Where melting starts at this mass flow (g/s): after the delay zone, or
  // MeltingStart_ itself.
  double MeltingStartFor(double massFlow) const;
  // The plug from the hopper to `end` (cm) with a row at each of
  // `positions` (cm, ascending): the pressures there (dyn/cm2) and the
  // profile's feed block, its powers in W.
  struct TFeedRun {
    std::vector<double> RowPressures;
    double EndPressure = 0;
    TScrewProfile::TFeed Feed;
  };
  // Starve fed, the plug forms at `from` (cm): the rows before it are the
  // loose pellets', at the inlet pressure, and the feed's powers start there.
  TFeedRun RunFeed(double massFlow, double end, std::span<const double> positions, double from = 0) const;
  // The gradient at every station. Each march (Run) starts it cold, so a
  // march's figures do not depend on the march before it, and the march
  // itself holds no state between its runs.
  std::optional<TGradientSolver> Gradient_;
};

}  // namespace morvane::screw::march
