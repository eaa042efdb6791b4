#pragma once
// The quantities a figure can be, and the unit systems it can be shown in.
// Every layer names a figure's quantity with these; the conversions, labels
// and decimals of each quantity in each system live in melt/Units.h, which
// also knows them as melt::TQuantity and melt::TUnitSystem.

namespace morvane {

// The report's own units (legacy), SI and US customary.
enum class TUnitSystem { Legacy, Si, Us };

enum class TQuantity {
  Pressure,
  MassFlow,
  VolumetricFlow,
  Length,
  Volume,
  Viscosity,
  Consistency,
  Temperature,
  TemperatureDifference,
  TemperatureSensitivity,
  Power,
  SpecificEnergy,
  Density,
  HeatCapacity,
  ShearRate,
  Stress,
  Time,
  Conductivity,
  SpecificEnthalpy,
  HeatTransferCoefficient,
  Torque,
};

}  // namespace morvane
