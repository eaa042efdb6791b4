#pragma once
// The output rate: a volumetric flow (cm3/s) times the density (g/cm3) is a
// mass flow in g/s, and 3.6 turns g/s into kg/hr (3600 s an hour over 1000 g
// a kilogram).
//
//   OutputRate(21.7, 1.0)          == (3.6 * 21.7) * 1.0   kg/hr
//   OutputRateExtended(q, rho)     the same in the extended format, as the
//                                  report's output rates are computed
//   KgPerHour(16.6667)             ~= 60 kg/hr

namespace morvane {

// kg/hr per g/s (per cm3/s of a melt of 1 g/cm3).
inline constexpr double kKgPerHourPerGramPerSecond = 3.6;
// The same factor in the extended format: 3.6 rounded once to it (not the
// double 3.6 widened), as the report's figures take it.
inline constexpr long double kKgPerHourPerGramPerSecondExtended = 3.6L;

// (3.6 Q) rho, kg/hr, in double.
constexpr double OutputRate(double flow, double density) { return (kKgPerHourPerGramPerSecond * flow) * density; }

// (3.6 Q) rho, kg/hr, in the extended format: the report's grouping.
constexpr long double OutputRateExtended(long double flow, long double density) {
  return (kKgPerHourPerGramPerSecondExtended * flow) * density;
}

// A mass flow in g/s as kg/hr.
constexpr double KgPerHour(double gramsPerSecond) { return kKgPerHourPerGramPerSecond * gramsPerSecond; }

}  // namespace morvane
