#pragma once
// TCalcData: every value of one calculation run, shared by all its steps.
//
// A run creates one record, passes it by reference to each step and drops it
// at the end. Numeric fields start as a quiet NaN, meaning "not set yet": no
// step ever stores a NaN (an operation that would produce one is a fault that
// ends the run first), so IsSet() tells which fields a run reached.

#include <array>
#include <cmath>
#include <limits>
#include <string_view>

namespace morvane {

inline constexpr double kNotSet = std::numeric_limits<double>::quiet_NaN();

struct TCalcData {
  // The nine inputs, in the order they are read.
  double BarrelDiameter = kNotSet;      // D, cm
  double ChannelDepth = kNotSet;        // H, cm
  double ScrewPitch = kNotSet;          // t, cm
  double FlightWidth = kNotSet;         // e, cm, parallel to the screw axis
  double LengthRatio = kNotSet;         // L/D
  double Viscosity = kNotSet;           // poise
  double Density = kNotSet;             // g/cm3
  double ScrewSpeed = kNotSet;          // rpm
  double PressureDifference = kNotSet;  // kgf/cm2
  bool InputValid = false;
  // Barrel-diameter basis.
  double HelixAngle = kNotSet;     // rad
  double ViscosityKgf = kNotSet;   // kgf s/cm2
  double RevsPerSecond = kNotSet;  // 1/s
  double DragShape = kNotSet;      // cm3, overwritten by the mean-diameter step
  double PressureShape = kNotSet;  // cm3, overwritten by the mean-diameter step
  double Qd = kNotSet;             // cm3/s
  double Qp = kNotSet;             // cm3/s
  double ChannelWidth = kNotSet;   // cm, normal to the flight
  double Fdc = kNotSet;
  double Fpc = kNotSet;
  double Fde = kNotSet;
  double Fpe = kNotSet;
  bool FileWritten = false;
  double Output = kNotSet;  // kg/hr, result (1)
  double Qdr = kNotSet;     // cm3/s, corrected drag flow
  double Qpr = kNotSet;     // cm3/s, corrected pressure flow
  // Mean-diameter basis.
  double MeanDiameter = kNotSet;    // cm, D - H
  double MeanHelixAngle = kNotSet;  // rad
  double Qdav = kNotSet;            // cm3/s
  double Qpav = kNotSet;            // cm3/s
  double MeanOutput = kNotSet;      // kg/hr, result (2)
  // Strain.
  double Wats = kNotSet;
  double FlowRatio = kNotSet;    // Qp / Qd
  double AxialLength = kNotSet;  // cm, ScrewPitch * LengthRatio
};

inline bool IsSet(double field) { return !std::isnan(field); }

// The numeric fields by name, in declaration order: for the command line's
// JSON output and for tests that walk the whole record.
struct TCalcField {
  std::string_view Name;
  double TCalcData::*Member;
};

extern const std::array<TCalcField, 32> kCalcFields;

}  // namespace morvane
