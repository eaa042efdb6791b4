#pragma once
// The screw's characteristic and where it meets the die.
//
// At fixed geometry, speed and melt the report's flows are straight lines in
// the pressure difference: Q(dP) = A - B dP on each basis,
//   barrel (Output (1)): A = Qd Fde Fdc, B = (Qp/dP) Fpe Fpc
//   mean   (Output (2)): A = Qdav,       B = Qpav/dP
// built from the model's own evaluation, so that the line at the entered dP
// gives the report's output to an ulp or two. The die line is Q = K dP / mu;
// they meet at dP* = A / (B + K/mu), Q* = K dP*/mu, output 3.6 Q* rho.

#include <array>
#include <string_view>
#include <vector>

#include "melt/Units.h"
#include "model/Evaluation.h"
#include "study/StudyDesign.h"

namespace morvane::study {

struct TScrewLine {
  double Drag = 0;   // A, cm3/s: open-discharge flow
  double Slope = 0;  // B, cm3/s per kgf/cm2
  double Flow(double pressure) const { return Drag - Slope * pressure; }
  double ClosedDischargePressure() const { return Drag / Slope; }
};

struct TScrewLines {
  TScrewLine Barrel;
  TScrewLine Mean;
  double Viscosity = 0;  // kgf s/cm2, the melt's (the report's conversion): the die line's mu
};

// Throws TNoScrewError for a design that is no screw, TStudyError when the
// design's evaluation faults (with its message).
// Only the barrel and mean stages count: a fault in the strain stage (WATS)
// leaves the lines intact. At dP = 0 the slope comes from an evaluation at a
// reference pressure, the flows being linear in dP.
TScrewLines ScrewLines(const TInputValues& design);
// The same from an evaluation of the design already made: no second
// evaluation (unless dP gives no slope).
TScrewLines ScrewLines(const TEvaluation& evaluation);

struct TOperatingPoint {
  double Pressure = 0;  // kgf/cm2
  double Flow = 0;      // cm3/s
  double Output = 0;    // kg/hr
};

// A figure of an operating point, one row each: the command line's point
// table and --json, the sweep's columns (the barrel basis, then the mean
// diameter) and the seek's operating targets loop over them.
struct TPointFigureInfo {
  double TOperatingPoint::*Member;
  std::string_view JsonKey;     // "pressure_difference": the key in each basis's object of --json
  std::string_view Label;       // "dP": the point table's heading, before its unit
  std::string_view Column;      // "OperatingPressure": the sweep's column on the barrel basis
  std::string_view MeanColumn;  // "MeanOperatingPressure": on the mean-diameter basis
  melt::TQuantity Quantity;
  int Decimals;  // in the point table
};

inline constexpr std::array<TPointFigureInfo, 3> kPointFigures = {{
    {&TOperatingPoint::Pressure, "pressure_difference", "dP", "OperatingPressure", "MeanOperatingPressure",
     melt::TQuantity::Pressure, 2},
    {&TOperatingPoint::Flow, "flow", "Q", "OperatingFlow", "MeanOperatingFlow", melt::TQuantity::VolumetricFlow, 3},
    {&TOperatingPoint::Output, "output", "Output", "OperatingOutput", "MeanOperatingOutput", melt::TQuantity::MassFlow,
     2},
}};

struct TOperatingPoints {
  double Conductance = 0;  // K of the dies in series, cm3
  TOperatingPoint Barrel;
  TOperatingPoint Mean;
};

// The operating point on both bases; the die sees the screw's viscosity.
// Throws TNoScrewError for a design that is no screw, TStudyError when there
// is none (no die, A < 0, K <= 0, a fault); never returns a NaN.
TOperatingPoints OperatingPoint(const TStudyDesign& design);
// The same from an evaluation of design.Inputs already made (a sweep's row).
TOperatingPoints OperatingPoint(const TStudyDesign& design, const TEvaluation& evaluation);

}  // namespace morvane::study
