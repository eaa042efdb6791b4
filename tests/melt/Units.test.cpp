// Units of the figures beyond the report: the exact defined factors, the
// temperature's offset against a difference's, round trips, and the legacy
// system leaving every figure as it is.
#include "melt/Units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace morvane::melt {
namespace {

constexpr TUnitSystem kSystems[] = {TUnitSystem::Legacy, TUnitSystem::Si, TUnitSystem::Us};
constexpr TQuantity kQuantities[] = {
    TQuantity::Pressure,
    TQuantity::MassFlow,
    TQuantity::VolumetricFlow,
    TQuantity::Length,
    TQuantity::Volume,
    TQuantity::Viscosity,
    TQuantity::Consistency,
    TQuantity::Temperature,
    TQuantity::TemperatureDifference,
    TQuantity::TemperatureSensitivity,
    TQuantity::Power,
    TQuantity::SpecificEnergy,
    TQuantity::Density,
    TQuantity::HeatCapacity,
    TQuantity::ShearRate,
    TQuantity::Stress,
    TQuantity::Time,
    TQuantity::Conductivity,
    TQuantity::SpecificEnthalpy,
    TQuantity::HeatTransferCoefficient,
    TQuantity::Torque,
};

TEST(Units, NamesReadBackAndNothingElseIsASystem) {
  for (const TUnitSystem system : kSystems) EXPECT_EQ(UnitSystemByName(UnitSystemName(system)), system);
  // Matching is exact: upper case, a trailing space and the empty string are each refused.
  for (const char* name : {"", "SI", "US", "metric", "legacy ", "imperial"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(UnitSystemByName(name));
  }
}

// One unit of the shown system in the report's units, from the definitions
// (1 in = 2.54 cm, 1 lb = 0.45359237 kg, 1 kgf = 9.80665 N, 1 hp =
// 745.69987158227022 W, 1 Btu = 1055.05585262 J).
struct TKnownValue {
  TQuantity Quantity;
  TUnitSystem System;
  // The same amount twice: Shown is the figure in System's unit, Legacy the figure in the report's
  // unit. The test converts each into the other, so a row covers both directions.
  double Shown;
  double Legacy;
  const char* What;
};

const TKnownValue kKnownValues[] = {
    // 0.45359237 / 6.4516 exactly; the figure 0.0703069579640175 sometimes
    // quoted is off from the twelfth digit on.
    {TQuantity::Pressure, TUnitSystem::Us, 1, 0.07030695796391592, "1 psi in kgf/cm2"},
    {TQuantity::Pressure, TUnitSystem::Si, 1, 1.0197162129779282, "1 bar in kgf/cm2"},
    {TQuantity::Pressure, TUnitSystem::Si, 0.980665, 1, "0.980665 bar = 1 kgf/cm2"},
    {TQuantity::MassFlow, TUnitSystem::Us, 1, 0.45359237, "1 lb/h in kg/hr"},
    {TQuantity::MassFlow, TUnitSystem::Si, 123.25, 123.25, "kg/h is kg/hr"},
    {TQuantity::VolumetricFlow, TUnitSystem::Us, 1, 16.387064, "1 in3/s in cm3/s"},
    {TQuantity::Length, TUnitSystem::Us, 1, 2.54, "1 in in cm"},
    {TQuantity::Length, TUnitSystem::Si, 0.2, 0.02, "0.2 mm in cm"},
    {TQuantity::Volume, TUnitSystem::Si, 1000, 1, "1000 mm3 in cm3"},
    {TQuantity::Viscosity, TUnitSystem::Si, 1, 10, "1 Pa s in P"},
    {TQuantity::Viscosity, TUnitSystem::Us, 1, 68947.57293168361, "1 lbf s/in2 in P"},
    {TQuantity::Consistency, TUnitSystem::Si, 2000, 20000, "2000 Pa s^n in P s^(n-1)"},
    {TQuantity::Consistency, TUnitSystem::Us, 1, 68947.57293168361, "1 lbf s^n/in2 in P s^(n-1)"},
    {TQuantity::Temperature, TUnitSystem::Us, 212, 100, "212 degF in degC"},
    {TQuantity::Temperature, TUnitSystem::Us, 32, 0, "32 degF in degC"},
    {TQuantity::Temperature, TUnitSystem::Us, -40, -40, "-40 degF in degC"},
    {TQuantity::Temperature, TUnitSystem::Si, 220, 220, "degC is degC"},
    {TQuantity::TemperatureDifference, TUnitSystem::Us, 18, 10, "a rise of 18 degF in K"},
    {TQuantity::TemperatureDifference, TUnitSystem::Us, 0, 0, "no rise is no rise"},
    {TQuantity::TemperatureSensitivity, TUnitSystem::Us, 0.01, 0.018, "0.01 per degF in 1/K"},
    {TQuantity::Power, TUnitSystem::Us, 1, 745.69987158227022, "1 hp in W"},
    {TQuantity::Power, TUnitSystem::Si, 1.5, 1500, "1.5 kW in W"},
    {TQuantity::SpecificEnergy, TUnitSystem::Us, 1, 745.69987158227022 / 453.59237, "1 hp h/lb in kWh/kg"},
    {TQuantity::Density, TUnitSystem::Si, 780, 0.78, "780 kg/m3 in g/cm3"},
    {TQuantity::Density, TUnitSystem::Us, 1, 0.016018463373960138, "1 lb/ft3 in g/cm3"},
    {TQuantity::HeatCapacity, TUnitSystem::Us, 1, 4.1868, "1 Btu/(lb degF) in J/(g K)"},
    {TQuantity::HeatCapacity, TUnitSystem::Si, 2.1, 2.1, "kJ/(kg K) is J/(g K)"},
    {TQuantity::ShearRate, TUnitSystem::Us, 250, 250, "1/s everywhere"},
    {TQuantity::Stress, TUnitSystem::Si, 30800, 308000, "30800 Pa in dyn/cm2"},
    {TQuantity::Stress, TUnitSystem::Us, 1, 68947.57293168361, "1 psi in dyn/cm2"},
    {TQuantity::Time, TUnitSystem::Us, 0.5, 0.5, "s everywhere"},
    {TQuantity::Conductivity, TUnitSystem::Us, 1, 1.7307346663713912, "1 Btu/(h ft degF) in W/(m K)"},
    {TQuantity::Conductivity, TUnitSystem::Si, 0.25, 0.25, "W/(m K) everywhere but us"},
    {TQuantity::SpecificEnthalpy, TUnitSystem::Us, 1, 2.326, "1 Btu/lb in J/g (2.326 kJ/kg by definition)"},
    {TQuantity::SpecificEnthalpy, TUnitSystem::Si, 130, 130, "kJ/kg is J/g"},
    // 1055.05585262 J / (3600 s (0.3048 m)^2 K/1.8)
    {TQuantity::HeatTransferCoefficient, TUnitSystem::Us, 1, 5.678263341113487, "1 Btu/(h ft2 degF) in W/(m2 K)"},
    {TQuantity::HeatTransferCoefficient, TUnitSystem::Si, 500, 500, "W/(m2 K) everywhere but us"},
    // 0.3048 m x 0.45359237 kg x 9.80665 m/s2
    {TQuantity::Torque, TUnitSystem::Us, 1, 1.3558179483314004, "1 ft lbf in N m"},
    {TQuantity::Torque, TUnitSystem::Si, 70.7, 70.7, "N m in si"},
};

TEST(Units, KnownValuesBothWays) {
  for (const TKnownValue& k : kKnownValues) {
    SCOPED_TRACE(k.What);
    // The floor of 1 keeps the tolerance above zero where the expected figure is 0, as for 32
    // degF, whose conversion subtracts numbers of size 32 and may leave a rounding error.
    const double tolerance = 4 * std::numeric_limits<double>::epsilon() * std::max(std::abs(k.Legacy), 1.0);
    EXPECT_NEAR(ToLegacy(k.Quantity, k.System, k.Shown), k.Legacy, tolerance);
    // The floor is 32 here because the way back to degF adds 32, so even a small result can carry
    // the rounding of a number that large.
    const double shownTolerance = 4 * std::numeric_limits<double>::epsilon() * std::max(std::abs(k.Shown), 32.0);
    EXPECT_NEAR(FromLegacy(k.Quantity, k.System, k.Legacy), k.Shown, shownTolerance);
  }
}

// A temperature has an offset, a difference and a sensitivity do not: a rise
// of 10 K is 18 degF, while 10 degC is 50 degF.
TEST(Units, TemperatureOffsetOnlyForATemperature) {
  // 10 * 1.8 + 32 = 50 with the offset, 10 * 1.8 = 18 without it.
  EXPECT_DOUBLE_EQ(FromLegacy(TQuantity::Temperature, TUnitSystem::Us, 10), 50);
  EXPECT_DOUBLE_EQ(FromLegacy(TQuantity::TemperatureDifference, TUnitSystem::Us, 10), 18);
  // The difference of two converted temperatures is the converted difference.
  const double t1 = FromLegacy(TQuantity::Temperature, TUnitSystem::Us, 200);
  // 200 and 235 degC become 392 and 455 degF; the offsets cancel and leave 63, which is 35 * 1.8.
  const double t2 = FromLegacy(TQuantity::Temperature, TUnitSystem::Us, 235);
  EXPECT_DOUBLE_EQ(t2 - t1, FromLegacy(TQuantity::TemperatureDifference, TUnitSystem::Us, 35));
  // b (T - T0) is the same number in either system.
  const double b = 0.012;
  // The sensitivity is divided by 1.8 while the difference is multiplied by it: 0.012 / 1.8 * 63 =
  // 0.42 = 0.012 * 35. If both scaled the same way, the temperature shift of a viscosity law would
  // depend on the units chosen.
  EXPECT_NEAR(FromLegacy(TQuantity::TemperatureSensitivity, TUnitSystem::Us, b) * (t2 - t1), b * 35, 1e-15);
}

TEST(Units, RoundTripsEveryQuantity) {
  // Zero and negative figures are included because an offset moves them across zero, and the very
  // small and very large ones because a fixed absolute tolerance would not suit both.
  const double values[] = {0, 1, -1, 0.02, 123.456, 2e-7, 3.5e9, -273.15};
  for (const TQuantity quantity : kQuantities) {
    for (const TUnitSystem system : kSystems) {
      for (const double x : values) {
        SCOPED_TRACE(std::string(UnitLabel(quantity, system)) + " " + std::to_string(x));
        const double back = ToLegacy(quantity, system, FromLegacy(quantity, system, x));
        // Scaling is exact to two roundings; an offset (degF) adds the
        // rounding of a figure the size of the offset.
        const double tolerance = 4 * std::numeric_limits<double>::epsilon() * (std::abs(x) + 32);
        // At x = 0 the tolerance is 128 epsilon, about 2.8e-14, which leaves room for the degF
        // offset being added and taken off again.
        EXPECT_NEAR(back, x, tolerance);
      }
    }
  }
}

// Legacy -> si -> legacy and legacy -> us -> legacy give a figure back to
// its last bits: a factor applied and then undone rounds twice, never more.
// A temperature in degF is held beside its offset of 32, so its tolerance
// is that of a figure 32 larger.
TEST(Units, EveryQuantityRoundTripsToItsLastBits) {
  const double values[] = {0.3, 2.3, 1.9, 7.77e-5, 123.456, 0.980665, 6.02e23, 1e-300, -41.5};
  for (const TQuantity quantity : kQuantities) {
    for (const TUnitSystem system : {TUnitSystem::Si, TUnitSystem::Us}) {
      for (const double x : values) {
        SCOPED_TRACE(std::string(UnitLabel(quantity, system)) + " " + std::to_string(x));
        const double shown = FromLegacy(quantity, system, x);
        const double back = ToLegacy(quantity, system, shown);
        const bool offset = quantity == TQuantity::Temperature && system == TUnitSystem::Us;
        EXPECT_NEAR(back, x, 4e-16 * (std::abs(x) + (offset ? 32 : 0)));
      }
    }
  }
}

// 1 Pa s = 10 P, 1 Pa s^n = 10 P s^(n-1) and 1 Pa = 10 dyn/cm2 convert by the
// exact 10: a figure typed in one unit is, bit for bit, the figure typed in
// the other (0.3 Pa s is 3 P, not 2.9999999999999996).
TEST(Units, ATenfoldUnitConvertsExactlyEachWay) {
  struct TCase {
    double Si;
    double Legacy;
  };
  const TCase cases[] = {{0.3, 3}, {2.3, 23}, {0.7, 7}, {1.9, 19}, {0.01, 0.1}, {30.8, 308}, {4.8e10, 4.8e11}};
  for (const TQuantity quantity : {TQuantity::Viscosity, TQuantity::Consistency, TQuantity::Stress}) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(UnitLabel(quantity, TUnitSystem::Si)) + " " + std::to_string(c.Si));
      EXPECT_EQ(ToLegacy(quantity, TUnitSystem::Si, c.Si), c.Legacy);
      EXPECT_EQ(FromLegacy(quantity, TUnitSystem::Si, c.Legacy), c.Si);
    }
  }
}

// The one Kelvin offset: an absolute temperature in K is degC plus 273.15,
// while a difference of two is the same number in K and in degC, and an
// absolute temperature in K shown in degF goes through degC.
TEST(Units, KelvinIsAnAbsoluteTemperatureADifferenceTakesNoOffset) {
  EXPECT_EQ(CelsiusFromKelvin(0), kAbsoluteZero);
  EXPECT_EQ(KelvinFromCelsius(kAbsoluteZero), 0);
  EXPECT_FALSE(AboveAbsoluteZero(CelsiusFromKelvin(0)));
  EXPECT_TRUE(AboveAbsoluteZero(CelsiusFromKelvin(0.01)));
  EXPECT_NEAR(CelsiusFromKelvin(373.15), 100, 1e-12);
  EXPECT_NEAR(KelvinFromCelsius(-40), 233.15, 1e-12);
  EXPECT_NEAR(FromLegacy(TQuantity::Temperature, TUnitSystem::Us, CelsiusFromKelvin(373.15)), 212, 1e-12);
  for (const double kelvin : {1.5, 273.15, 373.15, 533.15}) {
    SCOPED_TRACE(kelvin);
    EXPECT_NEAR(KelvinFromCelsius(CelsiusFromKelvin(kelvin)), kelvin, 4e-16 * 600);
    // A WLF A2 of 51.6 K above a D2 is 51.6 degC above it.
    const double rise = 51.6;
    EXPECT_NEAR(CelsiusFromKelvin(kelvin + rise) - CelsiusFromKelvin(kelvin), rise, 1e-12);
    EXPECT_EQ(ToLegacy(TQuantity::TemperatureDifference, TUnitSystem::Si, rise), rise);
    EXPECT_NEAR(FromLegacy(TQuantity::TemperatureDifference, TUnitSystem::Us, rise), 1.8 * rise, 1e-12);
  }
}

TEST(Units, LegacyLeavesEveryFigureBitForBit) {
  // Each value exposes arithmetic that looks harmless: adding an offset of +0.0 turns -0.0 into
  // +0.0, scaling up and back down can overflow the largest double, and scaling the subnormal
  // 1e-310 down and up can lose bits. The legacy path must therefore return its input untouched.
  const double values[] = {-0.0, 0.1, 1e-310, std::numeric_limits<double>::max(),
                           -std::numeric_limits<double>::infinity()};
  for (const TQuantity quantity : kQuantities) {
    for (const double x : values) {
      SCOPED_TRACE(std::string(UnitLabel(quantity, TUnitSystem::Legacy)));
      const double shown = FromLegacy(quantity, TUnitSystem::Legacy, x);
      const double entered = ToLegacy(quantity, TUnitSystem::Legacy, x);
      // -0.0 == 0.0 holds in floating point, so the equality check alone would miss a lost sign.
      EXPECT_EQ(std::signbit(shown), std::signbit(x));
      EXPECT_EQ(shown, x);
      EXPECT_EQ(std::signbit(entered), std::signbit(x));
      EXPECT_EQ(entered, x);
    }
    // A NaN equals nothing, itself included, so it cannot join the list above and is tested by
    // isnan.
    EXPECT_TRUE(std::isnan(FromLegacy(quantity, TUnitSystem::Legacy, std::nan(""))));
  }
}

// Column names are built from the tokens, labels are printed on terminals.
TEST(Units, TokensAreNamePartsAndLabelsArePlainAscii) {
  for (const TQuantity quantity : kQuantities) {
    for (const TUnitSystem system : kSystems) {
      const std::string_view token = UnitToken(quantity, system);
      const std::string_view label = UnitLabel(quantity, system);
      SCOPED_TRACE(std::string(label));
      EXPECT_FALSE(token.empty());
      // The cast is needed because isalnum is undefined for a negative char other than EOF, which
      // a non-ASCII byte becomes where char is signed.
      for (const char c : token) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '_') << token;
      EXPECT_FALSE(label.empty());
      // The range runs from the space to the tilde, leaving out control characters and DEL. Bytes
      // of a multi-byte character fail whether char is signed (below 0x20) or unsigned (above
      // 0x7F).
      for (const char c : label) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << label;
      // The symbol only has to exist; unlike the label it is not held to ASCII here.
      EXPECT_FALSE(UnitSymbol(quantity, system).empty());
    }
  }
}

// A figure shown in another system keeps the digits it has in the report's
// units: a viscosity of 2000 P with 1 decimal is 0.029007 lbf s/in2, not
// 0.0; a unit larger than the report's takes fewer decimals, never below 0.
TEST(Units, ShownDecimalsFollowTheUnitsFactor) {
  struct TCase {
    TQuantity Quantity;
    TUnitSystem System;
    int Legacy;
    int Shown;
  };
  const TCase cases[] = {
      {TQuantity::Viscosity, TUnitSystem::Us, 1, 6}, {TQuantity::Viscosity, TUnitSystem::Si, 1, 2},
      {TQuantity::Pressure, TUnitSystem::Us, 3, 2},  {TQuantity::Length, TUnitSystem::Si, 3, 2},
      {TQuantity::Power, TUnitSystem::Si, 2, 5},     {TQuantity::Temperature, TUnitSystem::Us, 2, 2},
      {TQuantity::Density, TUnitSystem::Si, 2, 0},   {TQuantity::Viscosity, TUnitSystem::Legacy, 1, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(UnitLabel(c.Quantity, c.System)));
    EXPECT_EQ(ShownDecimals(c.Quantity, c.System, c.Legacy), c.Shown);
  }
}

// Each option's help is written from its quantity: every unit once, the
// systems that share it together.
TEST(Units, QuantityUnitsTextNamesEachSystemsUnit) {
  EXPECT_EQ(QuantityUnitsText(TQuantity::Pressure), "pressure, kgf/cm2 (legacy), bar (si), psi (us)");
  EXPECT_EQ(QuantityUnitsText(TQuantity::Temperature), "temperature, degC (legacy, si), degF (us)");
  EXPECT_EQ(QuantityUnitsText(TQuantity::Time), "time, s");
  for (const TQuantity q : kQuantities) EXPECT_FALSE(QuantityName(q).empty());
}

}  // namespace
}  // namespace morvane::melt
