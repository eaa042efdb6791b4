#pragma once
// The converged weighted average total strain: the integral over the upper
// layer position x in [2/3, 1) that the report's WATS sums over 40 slices,
// with the same integrand and sign convention (flow ratio a = Qp/Qd).
//
// The integrand grows like 1/sqrt(1 - x) toward the barrel; with
// u = sqrt(1 - x) it becomes smooth on [0, 1/sqrt(3)], and an adaptive
// Gauss-Kronrod rule integrates it to 1e-12 relative. As the slice count of
// the report's sum grows, the sum tends to this value (slowly: its error
// falls like the square root of the slice width).
//
//   ConvergedWats(90.0, 0.28, 24.261083792481077, 2.333291918852064,
//                 0.30816907111598496)   // beside the 40-slice 2123.601...

namespace morvane::melt {

// Throws TMeltError when the integral has no finite value (Qd or the depth
// 0, Qp/Qd = -1, a zero helix angle).
double ConvergedWats(double axialLength, double channelDepth, double qd, double qp, double helixAngle);

}  // namespace morvane::melt
