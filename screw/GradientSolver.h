#pragma once
// The pressure gradient at a station of the march: G = dP/dz such that the
// channel's flow less the leakage carries the march's volumetric flow,
//
//   f_d Q0 - f_p (Q0 - W q(G)) = Q + c_L G,   Q0 = W Vz H / 2,
//
// q(G) the melt's flat-plate flow at the station's depth and temperature.
// The left side falls and the right side rises with G: one root. Each solve
// starts from a TGradientStart, the last solve's gradient, slope and plate,
// which it leaves at its own: along a march the gradient changes little from
// one station to the next, and a few secant steps meet the tolerance. The
// caller owns the start: a march keeps one from its first station to its
// last, and a fresh start (cold) finds the same root as a warm one, to the
// solve's tolerance (flows balanced to 1e-14 of their size).
//
//   TGradientSolver solver(melt, width, barrelSpeed, downSpeed, stop);
//   TGradientStart start;  // cold
//   double G = solver.Solve(start, depth, temperature, flow, factors, leakage);

#include "model/StopToken.h"
#include "screw/ChannelMelt.h"

namespace morvane::screw::march {

struct TFactors {
  double Drag = 1;      // f_d
  double Pressure = 1;  // f_p
};

struct TGradientStart {
  double Gradient = 0;  // dyn/cm3: the next solve's first try
  double Slope = 0;     // -dF/dG at the last solve, cm3/s per dyn/cm3; 0: not known yet
  // The plate of the last solve's last try, at its depth, temperature and
  // gradient: the solved gradient is most often that try, and the plate at
  // the root is taken from here rather than solved again. A depth of -1: none.
  struct TPlateAt {
    double Depth = -1;
    double Temperature = 0;
    double Gradient = 0;
    TPlate Plate;
  };
  TPlateAt Plate;
};

class TGradientSolver {
 public:
  // The channel of width W (cm) under the barrel at Vb, its down-channel
  // component Vz (cm/s). `stop` is polled at every plate the solve tries.
  TGradientSolver(const TChannelMelt& melt, double width, double barrelSpeed, double downSpeed, TStopToken stop);

  // G (dyn/cm3) at a depth (cm) and melt temperature (degC) for a volumetric
  // flow (cm3/s), the shape factors and the leakage coefficient c_L (cm3/s
  // per dyn/cm3), from `start`, left at this solve's. Throws TScrewError:
  // no gradient carries the flow (NoSolution), a try leaving the number
  // range (NotFinite), the melt's refusal; TStopped once `stop` asks.
  double Solve(TGradientStart& start, double depth, double temperature, double volumetricFlow, const TFactors& factors,
               double leakageCoefficient) const;

  // The melt's plate at a depth, gradient and temperature: the start's own
  // when it is that plate, otherwise solved from it (PlateNear) and kept there.
  TPlate Plate(TGradientStart& start, double depth, double gradient, double temperature) const;

 private:
  const TChannelMelt& Melt_;
  double Width_;
  double BarrelSpeed_;
  double DownSpeed_;
  TStopToken Stop_;
};

}  // namespace morvane::screw::march
