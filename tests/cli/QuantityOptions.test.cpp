// One screw through every option that takes a physical value, entered in the
// report's units, in SI and in US units: --units reads each option in its
// system, so the JSON (always in the report's units) is the same to 1e-9.
// The values in SI and US units are converted here from the exact
// definitions of the units, apart from the program's own table.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/CliApp.h"
#include "tests/cli/CliRun.h"

namespace morvane::cli {
namespace {

using test::RunArgs;
using test::TCliRun;

enum class TKind {
  Length,
  Volume,
  Pressure,
  Stress,
  MassFlow,
  Viscosity,
  Consistency,
  Temperature,
  TemperatureDifference,
  TemperatureSensitivity,
  Density,
  HeatCapacity,
  Conductivity,
  HeatOfFusion,
  HeatTransfer,
  Time,
};

enum class TSystem { Legacy, Si, Us };

// Exact definitions: 1 in = 2.54 cm, 1 ft = 30.48 cm, 1 lb = 453.59237 g,
// 1 kgf = 9.80665 N, 1 psi = 1 lbf/in2 = 6894.757293168361 Pa, 1 P = 0.1 Pa s,
// 1 dyn/cm2 = 0.1 Pa, 1 Btu (IT) = 1055.05585262 J, so 1 Btu/lb = 2.326 J/g
// and 1 Btu/(lb degF) = 4.1868 J/(g K); degF = 1.8 degC + 32.
constexpr double kPsiPa = 0.45359237 * 9.80665 / (0.0254 * 0.0254);
constexpr double kBtuJ = 1055.05585262;

double InSystem(TKind kind, TSystem system, double legacy) {
  if (system == TSystem::Legacy) return legacy;
  const bool si = system == TSystem::Si;
  switch (kind) {
    case TKind::Length:  // cm
      return si ? legacy * 10 : legacy / 2.54;
    case TKind::Volume:  // cm3
      return si ? legacy * 1000 : legacy / (2.54 * 2.54 * 2.54);
    case TKind::Pressure:  // kgf/cm2 = 98066.5 Pa
      return si ? legacy * 98066.5 / 1e5 : legacy * 98066.5 / kPsiPa;
    case TKind::Stress:       // dyn/cm2
    case TKind::Viscosity:    // P
    case TKind::Consistency:  // P s^(n-1)
      return si ? legacy * 0.1 : legacy * 0.1 / kPsiPa;
    case TKind::MassFlow:  // kg/hr
      return si ? legacy : legacy / 0.45359237;
    case TKind::Temperature:  // degC
      return si ? legacy : legacy * 1.8 + 32;
    case TKind::TemperatureDifference:  // K
      return si ? legacy : legacy * 1.8;
    case TKind::TemperatureSensitivity:  // 1/K
      return si ? legacy : legacy / 1.8;
    case TKind::Density:  // g/cm3
      return si ? legacy * 1000 : legacy * (30.48 * 30.48 * 30.48) / 453.59237;
    case TKind::HeatCapacity:  // J/(g K)
      return si ? legacy : legacy / 4.1868;
    case TKind::Conductivity:  // W/(m K); 1 Btu/(h ft degF) = 1055.05585262 J / (3600 s 0.3048 m K/1.8)
      return si ? legacy : legacy / (kBtuJ * 1.8 / (3600 * 0.3048));
    case TKind::HeatOfFusion:  // J/g
      return si ? legacy : legacy / 2.326;
    case TKind::HeatTransfer:  // W/(m2 K)
      return si ? legacy : legacy / (kBtuJ * 1.8 / (3600 * 0.3048 * 0.3048));
    case TKind::Time:
      return legacy;
  }
  return legacy;
}

const char* SystemName(TSystem system) {
  switch (system) {
    case TSystem::Legacy:
      return "legacy";
    case TSystem::Si:
      return "si";
    case TSystem::Us:
      return "us";
  }
  return "legacy";
}

// A value given in the report's units, as the text of `system`: the
// shortest digits that read back as the converted double.
using TValue = std::function<std::string(TKind, double)>;

// A command line of the screw, its values through `v`.
struct TCase {
  const char* Name;
  std::function<std::vector<std::string>(const TValue& v)> Args;
};

std::string Text(double value) {
  char digits[64];
  const auto written = std::to_chars(digits, digits + sizeof digits, value);
  return std::string(digits, written.ptr);
}

// The nine inputs: a 6 cm screw.
std::vector<std::string> Inputs(const TValue& v) {
  return {"--pressure-difference", v(TKind::Pressure, 80),    "--barrel-diameter",
          v(TKind::Length, 6),     "--channel-depth",         v(TKind::Length, 0.4),
          "--screw-pitch",         v(TKind::Length, 6),       "--flight-width",
          v(TKind::Length, 0.6),   "--length-ratio",          "20",
          "--viscosity",           v(TKind::Viscosity, 3000), "--density",
          v(TKind::Density, 0.8),  "--screw-speed",           "60"};
}

// Arguments without the named options and their values: a pressure
// difference where the flow is fixed otherwise (an output rate, a discharge
// pressure, dies), an input that a sweep varies, both refused as unused.
std::vector<std::string> Without(std::vector<std::string> args, std::initializer_list<std::string_view> names) {
  for (const std::string_view name : names) {
    const auto at = std::find(args.begin(), args.end(), name);
    if (at != args.end()) args.erase(at, at + 2);
  }
  return args;
}

// Feed, taper and metering zones under a barrel, heated through it, with
// limits that the march breaks (a warning each).
std::vector<std::string> Screw(const TValue& v) {
  return {"--zone",
          "turns=5,depth=" + v(TKind::Length, 0.8),
          "--zone",
          "turns=5,depth=" + v(TKind::Length, 0.8) + ":" + v(TKind::Length, 0.4),
          "--zone",
          "turns=10,depth=" + v(TKind::Length, 0.4) + ",barrel=" + v(TKind::Temperature, 215),
          "--barrel-temperature",
          v(TKind::Temperature, 195),
          "--heat-transfer",
          v(TKind::HeatTransfer, 400),
          "--inlet-pressure",
          v(TKind::Pressure, 2.5),
          "--temperature-limit",
          v(TKind::Temperature, 201),
          "--pressure-limit",
          v(TKind::Pressure, 30)};
}

// A power-law melt with a temperature shift, a clearance and melting data.
std::vector<std::string> PowerLawMelting(const TValue& v) {
  return {"--melt",
          "power-law",
          "--consistency",
          v(TKind::Consistency, 30000),
          "--flow-index",
          "0.45",
          "--melt-temperature",
          v(TKind::Temperature, 205),
          "--reference-temperature",
          v(TKind::Temperature, 190),
          "--temperature-sensitivity",
          v(TKind::TemperatureSensitivity, 0.012),
          "--flight-clearance",
          v(TKind::Length, 0.015),
          "--heat-capacity",
          v(TKind::HeatCapacity, 2.2),
          "--melting-point",
          v(TKind::Temperature, 120),
          "--solid-density",
          v(TKind::Density, 0.55),
          "--solid-temperature",
          v(TKind::Temperature, 30),
          "--heat-of-fusion",
          v(TKind::HeatOfFusion, 120),
          "--solid-heat-capacity",
          v(TKind::HeatCapacity, 1.9),
          "--melt-conductivity",
          v(TKind::Conductivity, 0.2),
          "--melt-density",
          v(TKind::Density, 0.78),
          "--melting-start",
          "4"};
}

std::vector<std::string> CarreauYasuda(const TValue& v) {
  return {"--melt",
          "carreau-yasuda",
          "--zero-shear-viscosity",
          v(TKind::Viscosity, 40000),
          "--relaxation-time",
          v(TKind::Time, 0.08),
          "--yasuda-a",
          "2",
          "--flow-index",
          "0.4",
          "--infinite-shear-viscosity",
          v(TKind::Viscosity, 5),
          "--melt-temperature",
          v(TKind::Temperature, 210),
          "--reference-temperature",
          v(TKind::Temperature, 200),
          "--temperature-sensitivity",
          v(TKind::TemperatureSensitivity, 0.01),
          "--heat-capacity",
          v(TKind::HeatCapacity, 2.1)};
}

std::vector<std::string> CrossWlf(const TValue& v) {
  return {"--melt",
          "cross-wlf",
          "--flow-index",
          "0.3",
          "--cross-stress",
          v(TKind::Stress, 300000),
          "--wlf-d1",
          v(TKind::Viscosity, 1e14),
          "--wlf-d2",
          v(TKind::Temperature, -10),
          "--wlf-a1",
          "28",
          "--wlf-a2",
          v(TKind::TemperatureDifference, 51.6),
          "--melt-temperature",
          v(TKind::Temperature, 230)};
}

std::vector<std::string> Joined(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (std::vector<std::string>& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

const TCase kCases[] = {
    {"profile at an output, melting",
     [](const TValue& v) {
       return Joined({{"profile", "--json", "--points", "11", "--output-rate", v(TKind::MassFlow, 25)},
                      Without(Inputs(v), {"--pressure-difference"}),
                      Screw(v),
                      PowerLawMelting(v)});
     }},
    {"profile at a discharge pressure, Newtonian",
     [](const TValue& v) {
       return Joined({{"profile", "--json", "--points", "11", "--discharge-pressure", v(TKind::Pressure, 60)},
                      Without(Inputs(v), {"--pressure-difference"}),
                      Screw(v)});
     }},
    {"profile into dies, Carreau-Yasuda",
     [](const TValue& v) {
       return Joined({{"profile", "--json", "--points", "11", "--die",
                       "capillary:radius=" + v(TKind::Length, 0.25) + ",length=" + v(TKind::Length, 2), "--die",
                       "annulus:outer=" + v(TKind::Length, 0.6) + ",inner=" + v(TKind::Length, 0.45) +
                           ",length=" + v(TKind::Length, 3)},
                      Without(Inputs(v), {"--pressure-difference"}),
                      Screw(v),
                      CarreauYasuda(v)});
     }},
    {"point into dies, Cross-WLF",
     [](const TValue& v) {
       return Joined({{"point", "--json", "--die",
                       "slit:width=" + v(TKind::Length, 4) + ",height=" + v(TKind::Length, 0.2) +
                           ",length=" + v(TKind::Length, 2)},
                      Without(Inputs(v), {"--pressure-difference"}),
                      CrossWlf(v)});
     }},
    {"point into a die by its conductance, Newtonian",
     [](const TValue& v) {
       return Joined({{"point", "--json", "--die", "conductance:K=" + v(TKind::Volume, 0.002)},
                      Without(Inputs(v), {"--pressure-difference"})});
     }},
    {"sweep of a length, a heat transfer and a melting datum",
     [](const TValue& v) {
       // What it varies is not given besides.
       return Without(
           Joined({{"sweep", "--format", "jsonl", "--vary",
                    "channel-depth=" + v(TKind::Length, 0.35) + "," + v(TKind::Length, 0.45), "--vary",
                    "heat-transfer=" + v(TKind::HeatTransfer, 200) + "," + v(TKind::HeatTransfer, 600), "--vary",
                    "heat-of-fusion=" + v(TKind::HeatOfFusion, 100) + "," + v(TKind::HeatOfFusion, 140)},
                   Inputs(v),
                   Screw(v),
                   PowerLawMelting(v)}),
           {"--channel-depth", "--heat-transfer", "--heat-of-fusion"});
     }},
    {"seek of a depth within a range",
     [](const TValue& v) {
       return Joined({{"seek", "--json", "--solve", "channel-depth", "--target", "output=" + v(TKind::MassFlow, 40),
                       "--within", v(TKind::Length, 0.2) + ":" + v(TKind::Length, 0.6)},
                      Inputs(v)});
     }},
};

// Every number of `a` and `b` agrees to 1e-9 (relative, or absolute below
// 1), every other value is the same; a warning's sentence is in the user's
// units and is left out.
void ExpectSameJson(const nlohmann::json& a, const nlohmann::json& b, const std::string& where) {
  SCOPED_TRACE(where);
  if (a.is_number() && b.is_number()) {
    const double x = a.get<double>();
    const double y = b.get<double>();
    EXPECT_NEAR(x, y, 1e-9 * std::max({1.0, std::abs(x), std::abs(y)}));
    return;
  }
  ASSERT_EQ(a.type(), b.type()) << a << " vs " << b;
  if (a.is_object()) {
    ASSERT_EQ(a.size(), b.size()) << a << " vs " << b;
    for (auto item = a.begin(); item != a.end(); ++item) {
      ASSERT_TRUE(b.contains(item.key())) << item.key();
      if (item.key() == "message") continue;
      ExpectSameJson(item.value(), b[item.key()], where + "." + item.key());
    }
  } else if (a.is_array()) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) ExpectSameJson(a[i], b[i], where + "[" + std::to_string(i) + "]");
  } else {
    EXPECT_EQ(a, b);
  }
}

// The documents a command prints: one, or one a line.
std::vector<nlohmann::json> Documents(const std::string& out) {
  std::vector<nlohmann::json> docs;
  if (out.starts_with("{\n")) {
    docs.push_back(nlohmann::json::parse(out));
    return docs;
  }
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) docs.push_back(nlohmann::json::parse(line));
  return docs;
}

TCliRun RunIn(const TCase& c, TSystem system) {
  const TValue value = [system](TKind kind, double legacy) { return Text(InSystem(kind, system, legacy)); };
  std::vector<std::string> args = c.Args(value);
  args.insert(args.begin() + 1, {"--units", SystemName(system)});
  return RunArgs(args);
}

TEST(QuantityOptionsTest, EveryOptionReadInAnySystemGivesTheSameResults) {
  for (const TCase& c : kCases) {
    SCOPED_TRACE(c.Name);
    const TCliRun legacy = RunIn(c, TSystem::Legacy);
    ASSERT_EQ(legacy.Status, kExitComplete) << legacy.Err << legacy.Out;
    const std::vector<nlohmann::json> expected = Documents(legacy.Out);
    ASSERT_FALSE(expected.empty());
    for (const TSystem system : {TSystem::Si, TSystem::Us}) {
      SCOPED_TRACE(SystemName(system));
      const TCliRun run = RunIn(c, system);
      ASSERT_EQ(run.Status, kExitComplete) << run.Err << run.Out;
      const std::vector<nlohmann::json> docs = Documents(run.Out);
      ASSERT_EQ(docs.size(), expected.size());
      for (std::size_t i = 0; i < docs.size(); ++i) ExpectSameJson(expected[i], docs[i], "doc" + std::to_string(i));
    }
  }
}

// A zone refused says its value in the units it was typed in.
TEST(QuantityOptionsTest, AZoneRefusedSaysItsValueInTheUnitsTyped) {
  const struct {
    std::vector<std::string> Args;
    const char* Says;
  } cases[] = {
      {{"--units", "si", "--zone", "turns=10,depth=46"}, "(depth = 46 mm)"},
      {{"--units", "us", "--zone", "turns=10,depth=0.1,barrel=-460"}, "(barrel = -460 degF)"},
      {{"--zone", "turns=10,depth=4.6"}, "(depth = 4.6)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Says);
    std::vector<std::string> args = {"profile"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const TCliRun r = RunArgs(args);
    EXPECT_EQ(r.Status, kExitInputRejected);
    EXPECT_NE(r.Err.find(c.Says), std::string::npos) << r.Err;
  }
}

// 1e308 in is beyond a double in cm, -1e308 Pa s^n in P s^(n-1): refused as
// a number out of range, never handed on as infinity.
TEST(QuantityOptionsTest, AValueBeyondTheNumberRangeOnceConvertedIsRefused) {
  const struct {
    std::vector<std::string> Args;
    int Status;
    const char* Says;
  } cases[] = {
      {{"profile", "--units", "us", "--flight-clearance", "1e308"},
       kExitUsage,
       "--flight-clearance: \"1e308\" is out of the range of a number in the report's units"},
      {{"point", "--units", "si", "--melt", "power-law", "--consistency", "-1e308"},
       kExitUsage,
       "--consistency: \"-1e308\" is out of the range of a number"},
      {{"point", "--units", "us", "--barrel-diameter", "1e308", "--die", "capillary:radius=0.1,length=1"},
       kExitInputRejected,
       "Input data is not proper, change and try again!"},
      {{"profile", "--units", "us", "--zone", "turns=1,depth=1e308"},
       kExitInputRejected,
       "Zone 1: A zone's value is out of the range of a number in the report's units, at character 15."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Says);
    const TCliRun r = RunArgs(c.Args);
    EXPECT_EQ(r.Status, c.Status);
    EXPECT_NE(r.Err.find(c.Says), std::string::npos) << r.Err;
  }
}

}  // namespace
}  // namespace morvane::cli
