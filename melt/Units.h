#pragma once
// Units of the figures beyond the report: the report's own (legacy), SI and
// US customary. Every figure is held and computed in the report's units; a
// unit system only changes how a figure is entered and shown.
//
//   kind                 legacy         si            us
//   Pressure             kgf/cm2        bar           psi
//   MassFlow             kg/hr          kg/h          lb/h
//   VolumetricFlow       cm3/s          cm3/s         in3/s
//   Length               cm             mm            in
//   Volume               cm3            mm3           in3       (a die's conductance K)
//   Viscosity            P              Pa s          lbf s/in2
//   Consistency          P s^(n-1)      Pa s^n        lbf s^n/in2
//   Temperature          degC           degC          degF      (an offset: 0 degC = 32 degF)
//   TemperatureDifference K             K             degF      (no offset: 1 K = 1.8 degF)
//   TemperatureSensitivity 1/K          1/K           1/degF
//   Power                W              kW            hp
//   SpecificEnergy       kWh/kg         kWh/kg        hp h/lb
//   Density              g/cm3          kg/m3         lb/ft3
//   HeatCapacity         J/(g K)        kJ/(kg K)     Btu/(lb degF)
//   ShearRate            1/s            1/s           1/s
//   Stress               dyn/cm2        Pa            psi
//   Time                 s              s             s
//   Conductivity         W/(m K)        W/(m K)       Btu/(h ft degF)
//   SpecificEnthalpy     J/g            kJ/kg         Btu/lb    (a heat of fusion)
//   HeatTransferCoefficient W/(m2 K)    W/(m2 K)      Btu/(h ft2 degF)
//   Torque               N m            N m           ft lbf
//
// The factors come from the exact definitions: 1 in = 2.54 cm,
// 1 lb = 0.45359237 kg, 1 kgf = 9.80665 N (so 1 lbf = 0.45359237 kgf),
// 1 hp = 745.69987158227022 W (mechanical), 1 Btu = 1055.05585262 J
// (International Table), 1 ft = 0.3048 m (so 1 ft lbf = 1.3558179483314004
// N m), degF = degC * 1.8 + 32. A consistency in
// P s^(n-1) is in dyn s^n/cm2, so 1 Pa s^n = 10 P s^(n-1) whatever n;
// 1 Pa = 10 dyn/cm2, 1 Pa s = 10 P. These three go by the exact 10 each way
// (a product by 10 one way, a quotient by 10 the other), so a viscosity or a
// stress in Pa s or Pa converts as exactly as a number can.
//
//   FromLegacy(TQuantity::Pressure, TUnitSystem::Us, 1.0)    == 14.223343307119563  (psi)
//   ToLegacy(TQuantity::Temperature, TUnitSystem::Us, 212.0) == 100.0               (degC)
//   UnitLabel(TQuantity::Length, TUnitSystem::Si)            == "mm"
//
// A legacy conversion gives its argument back unchanged, bit for bit.

#include <optional>
#include <string>
#include <string_view>

#include "model/Quantity.h"

namespace morvane::melt {

using TUnitSystem = morvane::TUnitSystem;

// "legacy", "si", "us".
std::string_view UnitSystemName(TUnitSystem system);
// The system by its name (exactly as UnitSystemName gives it), or none.
std::optional<TUnitSystem> UnitSystemByName(std::string_view name);

// The quantity of a figure (model/Quantity.h).
using TQuantity = morvane::TQuantity;

// What the quantity is, in words, for a help text: "pressure", "temperature
// difference", "heat transfer coefficient".
std::string_view QuantityName(TQuantity quantity);
// The quantity and its unit in each system, for an option's help, each unit
// once: "pressure, kgf/cm2 (legacy), bar (si), psi (us)", "temperature, degC
// (legacy, si), degF (us)", "time, s".
std::string QuantityUnitsText(TQuantity quantity);

// The unit in plain ASCII, as the command line prints it: "kgf/cm2", "Pa s^n", "degF".
std::string_view UnitLabel(TQuantity quantity, TUnitSystem system);
// The unit with its proper symbols (UTF-8), for a window: "kgf/cm²", "Pa·sⁿ", "°F".
std::string_view UnitSymbol(TQuantity quantity, TUnitSystem system);
// The unit as a suffix of a column name (letters, digits and "_" only):
// "kgf_cm2", "Pa_sn", "degF".
std::string_view UnitToken(TQuantity quantity, TUnitSystem system);
// A CSV column's name for a figure shown in `system`: in the report's units
// the name alone, in another its unit's token after "_" ("position_mm",
// "viscosity_lbf_s_in2"); a pure number keeps its name in every system.
std::string ColumnName(std::string_view name, std::optional<TQuantity> quantity, TUnitSystem system);

// Absolute zero, degC: the one Kelvin offset. A temperature in degC or degF
// is an absolute temperature (TQuantity::Temperature); a difference of two
// (TQuantity::TemperatureDifference) takes no offset, 1 K = 1 degC.
inline constexpr double kAbsoluteZero = -273.15;

// An absolute temperature in K in degC, and back, as a law published in K
// (a WLF D2) or a rheometer's file in K gives it.
//   CelsiusFromKelvin(373.15) == 373.15 - 273.15, KelvinFromCelsius(-273.15) == 0
constexpr double CelsiusFromKelvin(double kelvin) { return kelvin + kAbsoluteZero; }
constexpr double KelvinFromCelsius(double celsius) { return celsius - kAbsoluteZero; }

// The one rule for a temperature in degC (not a difference of two): finite
// and above absolute zero. A melt's, a barrel's, a feed's, a melting point, a
// limit and a WLF D2 each keep it.
//   AboveAbsoluteZero(-273.15) == false, AboveAbsoluteZero(-273.1) == true
bool AboveAbsoluteZero(double celsius);

// The decimals that show a figure in `system` as legibly as `legacyDecimals`
// show it in the report's units: the unit's factor moves them by its power of
// ten, never below 0. A viscosity shown with 1 decimal in P takes 6 in
// lbf s/in2 (1 P = 1.45e-5 lbf s/in2); a pressure with 3 in kgf/cm2 takes 2 in
// psi.
//   ShownDecimals(TQuantity::Viscosity, TUnitSystem::Us, 1) == 6
int ShownDecimals(TQuantity quantity, TUnitSystem system, int legacyDecimals);

// A figure in the report's units shown in `system`, and back.
double FromLegacy(TQuantity quantity, TUnitSystem system, double value);
double ToLegacy(TQuantity quantity, TUnitSystem system, double value);

}  // namespace morvane::melt
