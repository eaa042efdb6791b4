/*
 * Fills a channel geometry record from three lengths, computing the helix angle first because the
 * width and the trigonometric values derive from it.
 */
#include "model/ChannelGeometry.h"

namespace morvane {

TChannelGeometry TChannelGeometry::Of(double diameter, double pitch, double flightWidth) {
  TChannelGeometry g;
  g.Diameter = diameter;
  g.Pitch = pitch;
  g.FlightWidth = flightWidth;
  g.HelixAngle = static_cast<double>(HelixAngleExtended(pitch, diameter));
  g.Width = static_cast<double>(ChannelWidthExtended(g.HelixAngle, pitch, flightWidth));
  g.Sin = std::sin(g.HelixAngle);
  g.Cos = std::cos(g.HelixAngle);
  g.Tan = std::tan(g.HelixAngle);
  // Pi is rounded to double before multiplying.
  g.Circumference = static_cast<double>(kPi) * diameter;
  return g;
}

}  // namespace morvane
