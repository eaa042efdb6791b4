#pragma once
// Weighted average total strain (WATS) of the melt in the metering channel.
//
// A left Riemann sum over the upper layer position x in [2/3, 1) with
// `sliceCount` slices: each point pairs the layer at x with the companion
// layer y below 2/3 that carries the opposite cross-channel flow, computes
// the total strain of the pair over `axialLength`, and weights it by the
// share of the flow the pair carries. Qd and Qp enter only as Qp/Qd.
//
//   CalcWats(40, 90.0, 0.28, 24.261083792481077, 2.333291918852064,
//            0.30816907111598496) == 2123.6012688501683
//
// Every named quantity is rounded to double as it is stored; expressions are
// evaluated in extended precision, which also keeps the first point (where
// x and y both sit within one double step of 2/3) free of a 0/0.
// Throws TFloatFault at the first faulting operation (sliceCount 0, Qd 0,
// channelDepth 0, Qp/Qd = -1, a zero helix angle). A negative sliceCount
// evaluates no point and returns 0.

namespace morvane {

double CalcWats(int sliceCount, double axialLength, double channelDepth, double qd, double qp, double helixAngle);

}  // namespace morvane
