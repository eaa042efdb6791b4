#pragma once
// The screw channel's geometry: one home for the helix angle, the channel's
// width and the speeds of the barrel over it, for the report's flows, the
// melt's analysis and the march along the screw alike.
//
// From the diameter D, the lead (pitch) t and the flight width e (along the
// axis), all in cm:
//
//   phi = atan(t / (pi D))   helix angle at D
//   W   = cos(phi) (t - e)   channel width normal to the flight
//   Z   = X / sin(phi)       down-channel length of an axial length X (n turns: X = n t)
//   Vb  = pi D N             the barrel's surface speed at N revolutions per unit time,
//                            Vz = Vb cos(phi) down the channel, Vx = Vb sin(phi) across it
//
// phi and W are formed in extended precision and rounded once, by the same
// expressions as the report's barrel step (HelixAngleExtended and
// ChannelWidthExtended, which that step stores with its fault checks), so
// the report's HelixAngle and ChannelWidth are these to the bit. sin, cos
// and tan are those of the rounded angle, in double.
//
//   TChannelGeometry g = TChannelGeometry::Of(9, 9, 0.9);
//   g.HelixAngle  0.3081690...  (atan(1 / pi))
//   g.Width       8.5810...     (cos(phi) 8.1)
//
// No checks: the callers check their inputs (D > 0, 0 <= e < t) first.

#include <cmath>

namespace morvane {

inline constexpr long double kPi = 3.141592653589793238462643383279502884L;
inline constexpr long double kPiSquared = 9.869604401089358618834490999876151135L;

// atan(t / (pi D)) in extended precision.
inline long double HelixAngleExtended(double pitch, long double diameter) {
  return std::atan(static_cast<long double>(pitch) / (kPi * diameter));
}

// cos(phi) (t - e) in extended precision, phi as rounded to double.
inline long double ChannelWidthExtended(double helixAngle, double pitch, double flightWidth) {
  return std::cos(static_cast<long double>(helixAngle)) * (static_cast<long double>(pitch) - flightWidth);
}

struct TChannelGeometry {
  double Diameter = 0;       // D, cm
  double Pitch = 0;          // t, cm
  double FlightWidth = 0;    // e, cm along the axis
  double HelixAngle = 0;     // phi, rad
  double Width = 0;          // W, cm normal to the flight
  double Sin = 0;            // sin(phi)
  double Cos = 0;            // cos(phi)
  double Tan = 0;            // tan(phi)
  double Circumference = 0;  // pi D, cm: the barrel's travel in one revolution

  static TChannelGeometry Of(double diameter, double pitch, double flightWidth);

  // Z for an axial length X (cm).
  double DownChannelLength(double axialLength) const { return axialLength / Sin; }
  // Vb (cm/s) at N in revolutions per second, (pi D) N.
  double BarrelSpeed(double revsPerSecond) const { return Circumference * revsPerSecond; }
  // Vb (cm/s) at N in rpm, (pi D) N / 60.
  double BarrelSpeedAtRpm(double rpm) const { return Circumference * rpm / 60; }
  // Vz and Vx of a barrel speed Vb.
  double DownSpeed(double barrelSpeed) const { return barrelSpeed * Cos; }
  double CrossSpeed(double barrelSpeed) const { return barrelSpeed * Sin; }
};

}  // namespace morvane
