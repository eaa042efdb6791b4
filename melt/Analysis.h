#pragma once
// The real-melt analysis of a design, beside the report's figures: the screw
// flow of a Newtonian, power-law, Carreau-Yasuda or Cross-WLF melt at its
// temperature, the leakage over
// the flight clearance, the power and melt temperature figures, and the
// audit of the report's approximations.
//
// The channel flow of a melt beyond the Newtonian is the flat-plate solution
// with the report's shape factors carried over (our convention):
//   Q = f_d Q0 - f_p (Q0 - W q(G)),  Q0 = W V H / 2,  G = dP / Z,
//   f_d = Fde Fdc, f_p = Fpe Fpc,
// which at n = 1 is the report's corrected line: for a power-law melt q from
// its closed forms (melt/PowerLawChannel.h), for Carreau-Yasuda and Cross-WLF
// from PlateFlow of the melt's law (melt/Viscosity.h) in cgs units, G
// converted from kgf/cm2 with the report's factor. The leakage subtracts from
// it; output = 3.6 (Q - Q_L) rho. The powers are the channel's power terms
// (melt/Power.h, the screw's march takes the same) over the helical length Z
// at the one gradient dP / Z, the melt at its own temperature throughout: the
// flat plate's flow and barrel stress there (cgs), the cross-channel flow at
// eta(pi D N / H), the clearance at eta(pi D N / delta). The temperature rise
// is the heat (channel, leakage, clearance) over mdot c_p, the specific
// energy the shaft and clearance power over mdot, mdot the output: with a
// viscosity that does not depend on temperature these are what a one-zone
// adiabatic profile at the same pressure rise gives.
//
// A Newtonian melt with no temperature and no clearance gives the report's
// own figures: Q = Qdr - Qpr and the report's output, bit for bit.

#include <memory>

#include "melt/Audit.h"
#include "melt/Melt.h"
#include "melt/Power.h"
#include "melt/Viscosity.h"
#include "model/ChannelGeometry.h"
#include "model/Evaluation.h"
#include "model/Inputs.h"

namespace morvane::melt {

struct TMeltOptions {
  TMelt Melt;
  double FlightClearance = 0;                  // delta, cm; 0: none
  double HeatCapacity = kDefaultHeatCapacity;  // c_p, J/(g K)

  // Nothing beyond the report's model: a Newtonian melt, no temperature shift, no clearance.
  bool IsReportModel() const {
    return Melt.Model == TMeltModel::Newtonian && !Melt.Temperature && FlightClearance == 0;
  }
};

// Throws TMeltError naming the first bad option.
void ValidateMeltOptions(const TMeltOptions& options);

struct TMeltFlows {
  double Drag = 0;     // f_d Q0, cm3/s
  double Net = 0;      // Q with the shape factors, before leakage, cm3/s
  double Leakage = 0;  // Q_L, cm3/s
  double Output = 0;   // 3.6 (Q - Q_L) rho, kg/hr
};

// The screw of one design conveying one melt: its flow at any pressure
// difference, on the barrel basis with the shape factors.
class TMeltScrew {
 public:
  // Throws TMeltError for bad options, TFloatFault for a design whose
  // evaluation faults or a melt figure of the design beyond the number range
  // (the shifted viscosity, the leakage per unit pressure).
  TMeltScrew(const TInputValues& inputs, const TMeltOptions& options);

  // The design evaluated with the melt's channel viscosity (at the entered dP).
  const TEvaluation& Evaluation() const { return Evaluation_; }
  const TMeltOptions& Options() const { return Options_; }

  // The channel's geometry: the report's helix angle and width for these inputs.
  const TChannelGeometry& Channel() const { return Channel_; }

  double ChannelViscosity() const { return ChannelViscosity_; }      // poise: eta(T), or eta(V/H, T)
  double ClearanceViscosity() const { return ClearanceViscosity_; }  // poise, at pi D N / delta
  // m(T), P s^(n-1): the power law's, a Newtonian melt's viscosity; 0 for a
  // melt of another law (Law()).
  double Consistency() const { return Consistency_; }
  double FlowIndex() const { return FlowIndex_; }
  // The viscosity law of a Carreau-Yasuda or Cross-WLF melt, and the
  // temperature it flows at (degC); none for the Newtonian and power-law
  // melts, whose closed forms are the fast path.
  const std::shared_ptr<const TViscosityLaw>& Law() const { return Law_; }
  double MeltTemperature() const { return Temperature_; }

  double DragFlow() const { return DragFlow_; }  // f_d Q0, cm3/s
  // Q at a pressure difference (kgf/cm2), before leakage.
  double NetFlow(double pressure) const;
  // The mean-diameter basis (no shape factors, as the report's Output (2)):
  // the flat-plate flow of the channel on the diameter D - H.
  double MeanNetFlow(double pressure) const;
  // Q_L at a pressure difference.
  double LeakageFlow(double pressure) const;
  // What leaves the screw: NetFlow - LeakageFlow, and on the mean diameter.
  double Flow(double pressure) const { return NetFlow(pressure) - LeakageFlow(pressure); }
  double MeanFlow(double pressure) const { return MeanNetFlow(pressure) - LeakageFlow(pressure); }
  // The flows and the output at a pressure difference, as figures to show:
  // each is checked, and one beyond the number range throws TFloatFault
  // naming it. (The functions above return what the arithmetic gives, for
  // root-finders that may probe far out.)
  TMeltFlows FlowsAt(double pressure) const;
  // The powers, temperature rise and specific energy at a pressure
  // difference. Throws TFloatFault naming a figure beyond the number range,
  // TMeltError where the channel's flat plate has no answer.
  TPowerFigures PowersAt(double pressure) const;

 private:
  // The flat plate of the channel (cgs) at a pressure difference (kgf/cm2).
  TPlateFlow ChannelPlate(double pressure) const;

  // q per unit width of the channel's flat plates at a plate speed and a
  // gradient (kgf/cm3).
  double PlateFlowPerWidth(double plateSpeed, double gradient) const;

  TMeltOptions Options_;
  TEvaluation Evaluation_;
  TChannelGeometry Channel_;
  double ChannelViscosity_ = 0;
  double ClearanceViscosity_ = 0;
  double CrossViscosity_ = 0;  // poise, at pi D N / H
  TChannelSection Section_;
  double Consistency_ = 0;
  double FlowIndex_ = 1;
  double DragFlow_ = 0;
  double DragFactor_ = 0;      // f_d
  double PressureFactor_ = 0;  // f_p
  double NewtonianSlope_ = 0;  // f_p Qp per unit dP (Newtonian)
  double PlateSpeed_ = 0;      // V, cm/s
  double MeanPlateSpeed_ = 0;  // on the mean diameter
  double MeanWidth_ = 0;
  double MeanHelicalLength_ = 0;
  double HelicalLength_ = 0;   // Z, cm
  double ConsistencyKgf_ = 0;  // kgf s^n/cm2
  double LeakagePerPressure_ = 0;
  std::shared_ptr<const TViscosityLaw> Law_;
  double Temperature_ = 0;
};

struct TMeltAnalysis {
  TEvaluation Evaluation;  // the design with the melt's channel viscosity
  double ChannelViscosity = 0;
  double ClearanceViscosity = 0;
  TMeltFlows Flow;
  TPowerFigures Power;
  TAudit Audit;
};

// The analysis at the design's entered pressure difference. Throws TMeltError
// (bad options, no answer) or TFloatFault (a design whose evaluation faults, a
// figure beyond the number range: the fault, the calculation and the figure).
// Without `audit` the model audit is left at its defaults (a sweep's rows,
// which have no column for it, skip its sums).
TMeltAnalysis AnalyzeDesign(const TInputValues& inputs, const TMeltOptions& options, bool audit = true);

}  // namespace morvane::melt
