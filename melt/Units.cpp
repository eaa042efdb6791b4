/*
 * Converts figures between the report's units and the SI and US ones, and supplies the names,
 * labels and display decimals that go with them. Everything about a unit sits in one compile-time
 * table, with a row for a quantity and a column for a system; UnitOf picks the cell, and the
 * conversions, labels, column names and decimals are read from it. Legacy is the hub: going from
 * SI to US takes ToLegacy and then FromLegacy. There is no mutable state, so the calls need no
 * order, and the returned views point at string literals that last for the whole run.
 */
#include "melt/Units.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace morvane::melt {
namespace {

// Exact definitions.
constexpr double kInchCm = 2.54;
constexpr double kSquareInchCm2 = 6.4516;            // 2.54^2
constexpr double kCubicInchCm3 = 16.387064;          // 2.54^3
constexpr double kCubicFootCm3 = 28316.846592;       // 30.48^3
constexpr double kPoundKg = 0.45359237;              // 1 lb, and 1 lbf in kgf
constexpr double kPoundG = 453.59237;                //
// 1 N is 1e5 dyn, so 9.80665 N comes to 980665 dyn. Times kPoundKg it gives the dyn in 1 lbf,
// about 444822, the divisor in the US viscosity, consistency and stress factors.
constexpr double kKgfDyn = 980665;                   // 9.80665 N
constexpr double kHorsepowerW = 745.69987158227022;  // 550 ft lbf/s
constexpr double kBtuJ = 1055.05585262;              // International Table
constexpr double kFahrenheitPerKelvin = 1.8;
constexpr double kFootM = 0.3048;
constexpr double kHourS = 3600;
constexpr double kPoundForceN = 4.4482216152605;  // 0.45359237 kg x 9.80665 m/s2

// How a unit is shown: shown = legacy * Scale + Offset. Where one shown unit
// is a whole number of legacy units (1 Pa s = 10 P), LegacyPerShown holds it
// and the conversion divides by it one way and multiplies the other: each
// direction then rounds once, with no rounded 0.1 in between. Scale stays
// its reciprocal, for the shown decimals.
struct TUnit {
  std::string_view Label;
  std::string_view Symbol;
  std::string_view Token;
  // Must stay above 0: ToLegacy divides by it and ShownDecimals takes its logarithm.
  double Scale = 1;
  double Offset = 0;
  // When set, the conversions use it before they look at Offset, so a unit that has it must keep
  // Offset at 0.
  double LegacyPerShown = 0;  // 0: by Scale
};

constexpr double kPoisePerPascalSecond = 10;  // and dyn/cm2 per Pa

// Relies on Torque being the last enumerator. A quantity added after it would index past the end
// of both tables unless this line moves too.
constexpr std::size_t kQuantityCount = static_cast<std::size_t>(TQuantity::Torque) + 1;
using TUnitRow = std::array<TUnit, 3>;  // legacy, si, us

// Rows follow the enumerator order of TQuantity, since UnitOf indexes by the cast value; a row
// left out at the end would still compile, as a blank unit with Scale 1. A cell with three strings
// alone keeps Scale 1 and Offset 0, so its figures pass through unchanged, and the legacy column
// depends on that. As an example of a factor, 1 kgf/cm2 is 1/0.45359237 lbf on 1/6.4516 in2, hence
// 6.4516/0.45359237 = 14.223 psi.
constexpr std::array<TUnitRow, kQuantityCount> kUnits = {{
    // Pressure
    {{{"kgf/cm2", "kgf/cm\u00b2", "kgf_cm2"},
      {"bar", "bar", "bar", 0.980665},
      {"psi", "psi", "psi", kSquareInchCm2 / kPoundKg}}},
    // MassFlow
    {{{"kg/hr", "kg/hr", "kg_hr"}, {"kg/h", "kg/h", "kg_h"}, {"lb/h", "lb/h", "lb_h", 1 / kPoundKg}}},
    // VolumetricFlow
    {{{"cm3/s", "cm\u00b3/s", "cm3_s"},
      {"cm3/s", "cm\u00b3/s", "cm3_s"},
      {"in3/s", "in\u00b3/s", "in3_s", 1 / kCubicInchCm3}}},
    // Length
    {{{"cm", "cm", "cm"}, {"mm", "mm", "mm", 10}, {"in", "in", "in", 1 / kInchCm}}},
    // Volume
    {{{"cm3", "cm\u00b3", "cm3"}, {"mm3", "mm\u00b3", "mm3", 1000}, {"in3", "in\u00b3", "in3", 1 / kCubicInchCm3}}},
    // Viscosity: 1 P = 1 dyn s/cm2 = 0.1 Pa s
    {{{"P", "P", "P"},
      {"Pa s", "Pa\u00b7s", "Pa_s", 1 / kPoisePerPascalSecond, 0, kPoisePerPascalSecond},
      {"lbf s/in2", "lbf\u00b7s/in\u00b2", "lbf_s_in2", kSquareInchCm2 / (kPoundKg * kKgfDyn)}}},
    // Consistency: dyn s^n/cm2, the same factors whatever n
    {{{"P s^(n-1)", "P\u00b7s\u207f\u207b\u00b9", "P_sn1"},
      {"Pa s^n", "Pa\u00b7s\u207f", "Pa_sn", 1 / kPoisePerPascalSecond, 0, kPoisePerPascalSecond},
      {"lbf s^n/in2", "lbf\u00b7s\u207f/in\u00b2", "lbf_sn_in2", kSquareInchCm2 / (kPoundKg * kKgfDyn)}}},
    // Temperature
    {{{"degC", "\u00b0C", "degC"}, {"degC", "\u00b0C", "degC"}, {"degF", "\u00b0F", "degF", kFahrenheitPerKelvin, 32}}},
    // TemperatureDifference
    {{{"K", "K", "K"}, {"K", "K", "K"}, {"degF", "\u00b0F", "degF", kFahrenheitPerKelvin}}},
    // TemperatureSensitivity
    {{{"1/K", "1/K", "per_K"}, {"1/K", "1/K", "per_K"}, {"1/degF", "1/\u00b0F", "per_degF", 1 / kFahrenheitPerKelvin}}},
    // Power
    {{{"W", "W", "W"}, {"kW", "kW", "kW", 1e-3}, {"hp", "hp", "hp", 1 / kHorsepowerW}}},
    // SpecificEnergy: 1 kWh/kg = (1000 / 745.7) hp h per kg
    {{{"kWh/kg", "kWh/kg", "kWh_kg"},
      {"kWh/kg", "kWh/kg", "kWh_kg"},
      {"hp h/lb", "hp\u00b7h/lb", "hp_h_lb", kPoundG / kHorsepowerW}}},
    // Density
    {{{"g/cm3", "g/cm\u00b3", "g_cm3"},
      {"kg/m3", "kg/m\u00b3", "kg_m3", 1000},
      {"lb/ft3", "lb/ft\u00b3", "lb_ft3", kCubicFootCm3 / kPoundG}}},
    // HeatCapacity
    {{{"J/(g K)", "J/(g\u00b7K)", "J_gK"},
      {"kJ/(kg K)", "kJ/(kg\u00b7K)", "kJ_kgK"},
      {"Btu/(lb degF)", "Btu/(lb\u00b7\u00b0F)", "Btu_lbF", kPoundG / (kBtuJ * kFahrenheitPerKelvin)}}},
    // ShearRate
    {{{"1/s", "1/s", "per_s"}, {"1/s", "1/s", "per_s"}, {"1/s", "1/s", "per_s"}}},
    // Stress: 1 dyn/cm2 = 0.1 Pa
    {{{"dyn/cm2", "dyn/cm\u00b2", "dyn_cm2"},
      {"Pa", "Pa", "Pa", 1 / kPoisePerPascalSecond, 0, kPoisePerPascalSecond},
      {"psi", "psi", "psi", kSquareInchCm2 / (kPoundKg * kKgfDyn)}}},
    // Time
    {{{"s", "s", "s"}, {"s", "s", "s"}, {"s", "s", "s"}}},
    // Conductivity: 1 W/(m K) = 3600 J/h per 0.3048^-1 ft and 1.8 degF
    {{{"W/(m K)", "W/(m\u00b7K)", "W_mK"},
      {"W/(m K)", "W/(m\u00b7K)", "W_mK"},
      {"Btu/(h ft degF)", "Btu/(h\u00b7ft\u00b7\u00b0F)", "Btu_hftF",
       kHourS* kFootM / (kFahrenheitPerKelvin * kBtuJ)}}},
    // SpecificEnthalpy: 1 J/g = 453.59237 J/lb
    {{{"J/g", "J/g", "J_g"}, {"kJ/kg", "kJ/kg", "kJ_kg"}, {"Btu/lb", "Btu/lb", "Btu_lb", kPoundG / kBtuJ}}},
    // HeatTransferCoefficient: 1 W/(m2 K) = 3600 J/h per (1/0.3048)^2 ft2 and 1.8 degF
    {{{"W/(m2 K)", "W/(m\u00b2\u00b7K)", "W_m2K"},
      {"W/(m2 K)", "W/(m\u00b2\u00b7K)", "W_m2K"},
      {"Btu/(h ft2 degF)", "Btu/(h\u00b7ft\u00b2\u00b7\u00b0F)", "Btu_hft2F",
       kHourS* kFootM* kFootM / (kFahrenheitPerKelvin * kBtuJ)}}},
    // Torque: 1 ft lbf = 0.3048 m x 4.4482216152605 N = 1.3558179483314004 N m
    {{{"N m", "N\u00b7m", "N_m"},
      {"N m", "N\u00b7m", "N_m"},
      {"ft lbf", "ft\u00b7lbf", "ft_lbf", 1 / (kFootM * kPoundForceN)}}},
}};

// Same order as the rows of kUnits; too few names would compile and leave empty ones at the end.
constexpr std::array<std::string_view, kQuantityCount> kQuantityNames = {
    "pressure",
    "mass flow",
    "volumetric flow",
    "length",
    "volume",
    "viscosity",
    "consistency",
    "temperature",
    "temperature difference",
    "temperature sensitivity",
    "power",
    "specific energy",
    "density",
    "heat capacity",
    "shear rate",
    "stress",
    "time",
    "thermal conductivity",
    "heat of fusion",
    "heat transfer coefficient",
    "torque",
};

const TUnit& UnitOf(TQuantity quantity, TUnitSystem system) {
  return kUnits[static_cast<std::size_t>(quantity)][static_cast<std::size_t>(system)];
}

}  // namespace

std::string_view UnitSystemName(TUnitSystem system) {
  switch (system) {
    case TUnitSystem::Legacy:
      return "legacy";
    case TUnitSystem::Si:
      return "si";
    case TUnitSystem::Us:
      return "us";
  }
  // Reached for a value outside the enumerators; without it the function would run off its end,
  // which is undefined behaviour.
  return "legacy";
}

// Compares against UnitSystemName, so the spellings live in one place. The match is
// case-sensitive, and a new system has to join this list to be found.
std::optional<TUnitSystem> UnitSystemByName(std::string_view name) {
  for (const TUnitSystem system : {TUnitSystem::Legacy, TUnitSystem::Si, TUnitSystem::Us})
    if (name == UnitSystemName(system)) return system;
  return std::nullopt;
}

std::string_view QuantityName(TQuantity quantity) { return kQuantityNames[static_cast<std::size_t>(quantity)]; }

std::string ColumnName(std::string_view name, std::optional<TQuantity> quantity, TUnitSystem system) {
  std::string column(name);
  // The suffix goes by the system, not by whether the unit differs: a time column in SI becomes
  // "time_s" though legacy also shows seconds.
  if (quantity && system != TUnitSystem::Legacy) column.append("_").append(UnitToken(*quantity, system));
  return column;
}

// Units are merged when their labels match as text, not when their factors do: mass flow lists
// both "kg/hr (legacy)" and "kg/h (si)" although the figures are equal.
std::string QuantityUnitsText(TQuantity quantity) {
  const std::string_view legacy = UnitLabel(quantity, TUnitSystem::Legacy);
  const std::string_view si = UnitLabel(quantity, TUnitSystem::Si);
  const std::string_view us = UnitLabel(quantity, TUnitSystem::Us);
  std::string text(QuantityName(quantity));
  text.append(", ").append(legacy);
  if (legacy == si && si == us) return text;
  if (legacy == si) return text.append(" (legacy, si), ").append(us).append(" (us)");
  text.append(" (legacy), ").append(si);
  if (si == us) return text.append(" (si, us)");
  return text.append(" (si), ").append(us).append(" (us)");
}

std::string_view UnitLabel(TQuantity quantity, TUnitSystem system) { return UnitOf(quantity, system).Label; }
std::string_view UnitSymbol(TQuantity quantity, TUnitSystem system) { return UnitOf(quantity, system).Symbol; }
std::string_view UnitToken(TQuantity quantity, TUnitSystem system) { return UnitOf(quantity, system).Token; }

double FromLegacy(TQuantity quantity, TUnitSystem system, double value) {
  const TUnit& unit = UnitOf(quantity, system);
  if (unit.Scale == 1 && unit.Offset == 0) return value;
  // One division rounds once: 3 P gives 3 / 10 = 0.3, where 3 * 0.1 would give
  // 0.30000000000000004.
  if (unit.LegacyPerShown != 0) return value / unit.LegacyPerShown;
  const double scaled = value * unit.Scale;
  // Skipping a zero offset keeps the sign of a negative zero, which adding 0 would lose.
  return unit.Offset == 0 ? scaled : scaled + unit.Offset;
}

double ToLegacy(TQuantity quantity, TUnitSystem system, double value) {
  const TUnit& unit = UnitOf(quantity, system);
  if (unit.Scale == 1 && unit.Offset == 0) return value;
  if (unit.LegacyPerShown != 0) return value * unit.LegacyPerShown;
  // Undoes FromLegacy in reverse order, offset first: 212 degF gives 212 - 32 = 180, then 180 /
  // 1.8 = 100 degC.
  const double shifted = unit.Offset == 0 ? value : value - unit.Offset;
  return shifted / unit.Scale;
}

int ShownDecimals(TQuantity quantity, TUnitSystem system, int legacyDecimals) {
  // For viscosity in US units Scale is about 1.45e-5, its negated log10 is 4.84 and rounds to 5,
  // so 1 decimal becomes 6. A factor of 1000 gives -3, and the clamp below then turns 1 decimal
  // into 0 rather than -2. The offset plays no part.
  const double shift = std::round(-std::log10(UnitOf(quantity, system).Scale));
  return std::max(0, legacyDecimals + static_cast<int>(shift));
}

// The finite test is there for positive infinity, which would pass the comparison; a NaN fails
// either way.
bool AboveAbsoluteZero(double celsius) { return std::isfinite(celsius) && celsius > kAbsoluteZero; }

}  // namespace morvane::melt
