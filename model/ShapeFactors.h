#pragma once
// Exact shape factors of Newtonian flow in a rectangular channel of depth H
// and width W, r = H / W (flat plates, side walls included):
//
//   Fd(r) = 16 / (pi^3 r) * sum_{i odd} tanh(i pi r / 2) / i^3      drag flow
//   Fp(r) = 1 - 192 r / pi^5 * sum_{i odd} tanh(i pi / (2 r)) / i^5  pressure flow
//
//   ExactDragShapeFactor(1.0)      0.5
//   ExactPressureShapeFactor(1.0)  0.42173...  (square duct, f Re = 6 / Fp = 14.22708)
//
// Both are summed to convergence, not cut at a fixed number of terms: each
// series is written as its limit (a Dirichlet lambda value) minus a remainder
// whose terms fall as exp(-i pi max(r, 1/r)), and the identities
// Fd(r) + Fd(1/r) = 1 and Fp(1/r) = r^2 Fp(r) carry the side r < 1 (drag) or
// r > 1 (pressure) over to the fast side. Relative accuracy a few ulps.
//
// Plain double arithmetic, no fault checks: these are for the studies and the
// melt analysis beside the report, never for the report's own figures (the
// report keeps its polynomial fits Fde and Fpe). r must be positive; zero,
// negative or NaN give NaN, r = infinity gives 0.

namespace morvane {

double ExactDragShapeFactor(double r);
double ExactPressureShapeFactor(double r);

}  // namespace morvane
