#pragma once
// The melt as the screw's march sees it: a viscosity at a shear rate and a
// temperature, and the flat-plate channel flow at a pressure gradient.
//
// Units are cgs throughout: viscosity in poise, shear rate 1/s, temperature
// degC, plate speed cm/s, gap cm, pressure gradient dyn/cm3, flow per unit
// width cm2/s, shear stress dyn/cm2.
//
// The plate model (Tadmor & Gogos): the screw root at rest, the barrel
// moving at V down the channel over the gap H, a gradient G = dP/dz
// (positive: the pressure rises towards the discharge and holds the flow
// back). The shear stress runs linearly across the gap; Plate gives the flow
// per unit width q and the stress the melt exerts at the barrel tau_b.
// For a Newtonian melt of viscosity eta
//
//   q = V H / 2 - H^3 G / (12 eta),   tau_b = eta V / H + G H / 2.
//
// Three melts live here: Newtonian and power law, each with the temperature
// shift exp(-b (T - T0)) of its viscosity or consistency and the closed form
// or fast path of its plate, and any viscosity law of the melt layer
// (melt::TViscosityLaw: Carreau-Yasuda, Cross-WLF, ...) through
// TLawChannelMelt, its plate by the general flat-plate solver.

#include <memory>
#include <optional>

#include "melt/MasterCurve.h"
#include "melt/Melt.h"
#include "melt/Viscosity.h"

namespace morvane::screw {

struct TPlate {
  double Flow = 0;          // q, cm2/s
  double BarrelStress = 0;  // tau_b, dyn/cm2
};

class TChannelMelt {
 public:
  virtual ~TChannelMelt() = default;
  // Viscosity in poise at a shear rate (1/s, above 0) and a temperature (degC).
  virtual double Viscosity(double shearRate, double temperature) const = 0;
  // The plate at V cm/s over a gap of H cm, gradient G dyn/cm3, temperature T degC.
  virtual TPlate Plate(double plateSpeed, double gap, double pressureGradient, double temperature) const = 0;
  // The same, given a plate solved nearby (`near` at the gradient
  // `nearGradient` and gap `nearGap`) to start from: a melt whose plate is
  // solved iteratively starts there; by default the plate is solved afresh.
  virtual TPlate PlateNear(double plateSpeed, double gap, double pressureGradient, double temperature,
                           const TPlate& near, double nearGradient, double nearGap) const {
    (void)near;
    (void)nearGradient;
    (void)nearGap;
    return Plate(plateSpeed, gap, pressureGradient, temperature);
  }
};

// eta(T) = mu0 exp(-b (T - T0)); mu0 in poise.
class TNewtonianChannelMelt final : public TChannelMelt {
 public:
  TNewtonianChannelMelt(double viscosity, double referenceTemperature, double temperatureSensitivity);
  double Viscosity(double shearRate, double temperature) const override;
  TPlate Plate(double plateSpeed, double gap, double pressureGradient, double temperature) const override;

 private:
  double Viscosity_;
  double ReferenceTemperature_;
  double TemperatureSensitivity_;
};

// eta = m(T) gamma_dot^(n - 1), m(T) = m0 exp(-b (T - T0)); m0 in P s^(n-1).
// The plate flow is the melt layer's power-law flat-plate solution, which
// works in any consistent units: here cgs.
class TPowerLawChannelMelt final : public TChannelMelt {
 public:
  TPowerLawChannelMelt(double consistency, double flowIndex, double referenceTemperature,
                       double temperatureSensitivity);
  double Viscosity(double shearRate, double temperature) const override;
  TPlate Plate(double plateSpeed, double gap, double pressureGradient, double temperature) const override;
  // Newton's method from the nearby plate's root stress.
  TPlate PlateNear(double plateSpeed, double gap, double pressureGradient, double temperature, const TPlate& near,
                   double nearGradient, double nearGap) const override;

 private:
  double Consistency(double temperature) const;
  TPlate Solved(double plateSpeed, double gap, double pressureGradient, double temperature,
                std::optional<double> rootStressGuess) const;

  double Consistency_;
  double FlowIndex_;
  double ReferenceTemperature_;
  double TemperatureSensitivity_;
};

// A viscosity law of the melt layer as the channel melt: Viscosity is the
// law's, Plate is melt::PlateFlow of the law. The law's refusals (a
// temperature below its range, a flow beyond the number range) become
// TScrewError (kind Melt).
class TLawChannelMelt final : public TChannelMelt {
 public:
  // Throws TScrewError (kind Input) without a law. A plate polls `stop`
  // inside its integrals (TStopped): one of a law far outside its usual
  // range can take a second or more.
  explicit TLawChannelMelt(std::shared_ptr<const melt::TViscosityLaw> law, TStopToken stop = {});
  double Viscosity(double shearRate, double temperature) const override;
  TPlate Plate(double plateSpeed, double gap, double pressureGradient, double temperature) const override;
  // Started from the nearby plate's root stress.
  TPlate PlateNear(double plateSpeed, double gap, double pressureGradient, double temperature, const TPlate& near,
                   double nearGradient, double nearGap) const override;

 private:
  TPlate Solved(double plateSpeed, double gap, double pressureGradient, double temperature,
                std::optional<double> rootStressGuess) const;

  std::shared_ptr<const melt::TViscosityLaw> Law_;
  // The law's flow curve tabulated once for every temperature, when the law
  // superposes: the plates of a march then cost table lookups.
  std::shared_ptr<const melt::TMasterCurve> Master_;
  TStopToken Stop_;
};

// The channel melt of the melt layer's description: a Newtonian melt takes
// `newtonianViscosity` (poise, the design's), a power-law melt its own
// consistency and flow index, both shifting with T0 and b; a Carreau-Yasuda
// or Cross-WLF melt is a TLawChannelMelt of melt::MakeViscosityLaw. The melt's own
// temperature is not used here: it is the inlet temperature of a march
// (InletTemperatureOf). Throws TScrewError (kind Melt) for bad melt data.
// `stop` goes to a TLawChannelMelt's plates.
std::unique_ptr<TChannelMelt> MakeChannelMelt(const melt::TMelt& melt, double newtonianViscosity, TStopToken stop = {});

// The melt's temperature where it enters the screw: its temperature T, or
// its reference T0 when it has none. A Cross-WLF melt has no reference: one
// without T throws TScrewError (kind Melt).
double InletTemperatureOf(const melt::TMelt& melt);

}  // namespace morvane::screw
