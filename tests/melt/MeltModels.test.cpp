// The Carreau-Yasuda and Cross-WLF melts as a user chooses them: their
// names, their checks, their laws, and the screw's flow and figures through
// the general flat-plate solution against the power law's closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "melt/Analysis.h"
#include "melt/Melt.h"
#include "melt/Viscosity.h"
#include "model/Inputs.h"
#include "tests/support/Melts.h"

namespace morvane::melt {
namespace {

using test::Styron678E;

// Sets only the model and the four shape parameters. Temperature, T0, the temperature sensitivity
// and etaInf keep TMelt's defaults, and nothing is validated here, so a test can change any field
// before the check runs.
TMelt CarreauYasuda(double eta0, double lambda, double a, double n) {
  TMelt m;
  m.Model = TMeltModel::CarreauYasuda;
  m.ZeroShearViscosity = eta0;
  m.RelaxationTime = lambda;
  m.YasudaA = a;
  m.FlowIndex = n;
  return m;
}

// Turns the check's exception into text a table can compare, with acceptance read as an empty
// message. Only TMeltError is caught, so any other exception escapes and fails the test instead of
// passing for a refusal.
std::string Message(const TMelt& melt) {
  try {
    ValidateMelt(melt);
  } catch (const TMeltError& e) {
    return e.what();
  }
  return "";
}

TEST(MeltModels, NamesReadBack) {
  // The lookup gives an optional, so a name that is not found compares unequal to the model and
  // fails here.
  for (const TMeltModel model : kMeltModels) EXPECT_EQ(MeltModelByName(MeltModelName(model)), model);
  // The round trip above would still hold if a name were respelled on both sides. These literals
  // pin the spelling itself.
  EXPECT_EQ(MeltModelName(TMeltModel::CarreauYasuda), "carreau-yasuda");
  EXPECT_EQ(MeltModelName(TMeltModel::CrossWlf), "cross-wlf");
  // "cross" is only the start of "cross-wlf": the lookup must match whole names, not prefixes.
  EXPECT_FALSE(MeltModelByName("cross"));
}

// Each bad value is refused naming it, the first one in the order checked.
TEST(MeltModels, BadValuesAreNamed) {
  // Picks the valid melt a case starts from: the Carreau-Yasuda one built in the loop, or
  // Styron678E, whose D2 of 100 degC sets the limit in the "T at D2" case.
  enum TBase { kCy, kCross };
  const struct {
    const char* Name;
    TBase Base;
    // A plain function pointer is enough because the lambdas capture nothing.
    void (*Change)(TMelt&);
    // Part of the expected message, or empty where the melt must be accepted. As a fragment it can
    // pin just the field named: "eta0 first" zeroes two values and looks only for the zero-shear
    // viscosity, which shows that it is checked before the relaxation time.
    const char* Says;
  } cases[] = {
      {"good Carreau-Yasuda", kCy, [](TMelt&) {}, ""},
      {"good Cross-WLF", kCross, [](TMelt&) {}, ""},
      {"eta0 0", kCy, [](TMelt& m) { m.ZeroShearViscosity = 0; },
       "The melt's zero-shear viscosity must be above 0 P (got 0)"},
      {"lambda negative", kCy, [](TMelt& m) { m.RelaxationTime = -1; },
       "The melt's relaxation time must be above 0 s (got -1)"},
      {"a not a number", kCy, [](TMelt& m) { m.YasudaA = NAN; }, "The melt's Yasuda exponent a must be above 0"},
      {"n 2", kCy, [](TMelt& m) { m.FlowIndex = 2; }, "The melt's flow index must lie in (0, 1.5] (got 2)"},
      {"etaInf negative", kCy, [](TMelt& m) { m.InfiniteShearViscosity = -5; },
       "The melt's infinite-shear viscosity must be 0 P or more (got -5)"},
      {"eta0 first", kCy, [](TMelt& m) { m.ZeroShearViscosity = m.RelaxationTime = 0; }, "zero-shear viscosity"},
      {"Cross n 0", kCross, [](TMelt& m) { m.FlowIndex = 0; }, "The melt's flow index must lie in (0, 1.5] (got 0)"},
      {"tau* 0", kCross, [](TMelt& m) { m.CrossStress = 0; }, "The melt's Cross stress tau* must be above 0 dyn/cm2"},
      {"D1 infinite", kCross, [](TMelt& m) { m.WlfD1 = INFINITY; }, "The melt's WLF D1 must be above 0 P (got inf)"},
      {"no D2", kCross, [](TMelt& m) { m.WlfD2.reset(); }, "A Cross-WLF melt needs its WLF D2 (degC)"},
      {"A1 0", kCross, [](TMelt& m) { m.WlfA1 = 0; }, "The melt's WLF A1 must be above 0 (got 0)"},
      {"A2 0", kCross, [](TMelt& m) { m.WlfA2 = 0; }, "The melt's WLF A2 must be above 0 K (got 0)"},
      {"T at D2", kCross, [](TMelt& m) { m.Temperature = 100; },
       "The Cross-WLF melt is not defined at 100 degC: the melt temperature must be above D2 = 100 degC"},
      {"T below D2", kCross, [](TMelt& m) { m.Temperature = 60.5; }, "not defined at 60.5 degC"},
      // Every temperature is above absolute zero: the melt's, T0 and D2.
      {"T below absolute zero", kCy, [](TMelt& m) { m.Temperature = -500; },
       "The melt temperature must be above absolute zero (got -500 degC)"},
      {"T at absolute zero", kCy, [](TMelt& m) { m.Temperature = -273.15; },
       "The melt temperature must be above absolute zero (got -273.14999999999998 degC)"},
      {"T just above absolute zero", kCy, [](TMelt& m) { m.Temperature = -273.1; }, ""},
      {"T not finite", kCy, [](TMelt& m) { m.Temperature = INFINITY; }, "The melt temperature must be a finite number"},
      {"T0 below absolute zero", kCy, [](TMelt& m) { m.ReferenceTemperature = -1e6; },
       "The reference temperature must be above absolute zero (got -1000000 degC)"},
      {"D2 below absolute zero", kCross, [](TMelt& m) { m.WlfD2 = -300; },
       "The melt's WLF D2 must be above absolute zero (got -300 degC)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // A fresh melt for each case, so that one case's bad value cannot reach the next.
    TMelt melt = c.Base == kCy ? CarreauYasuda(20000, 0.5, 2, 0.4) : Styron678E();
    c.Change(melt);
    const std::string message = Message(melt);
    // Acceptance needs its own branch: an empty string is found in every message, so the substring
    // search would pass even if a good melt were refused.
    if (std::string(c.Says).empty())
      EXPECT_EQ(message, "");
    else
      EXPECT_NE(message.find(c.Says), std::string::npos) << message;
  }
}

// A refusal carries its numbers: each unit system writes them in its units,
// the legacy text being the error's own.
TEST(MeltModels, RefusalsAreWrittenInTheUsersUnits) {
  // Temperatures and temperature differences convert differently. A melt temperature of 90 degC
  // becomes 194 degF, scaled by 1.8 and offset by 32, while A2 is a difference, so -10 K becomes
  // -18 degF with no offset. Stresses and viscosities only scale: -308000 dyn/cm2 is -30800 Pa and
  // -50 P is -5 Pa s.
  const struct {
    const char* Name;
    void (*Change)(TMeltOptions&);
    TUnitSystem System;
    const char* Says;
  } cases[] = {
      {"tau* SI", [](TMeltOptions& o) { o.Melt.CrossStress = -308000; }, TUnitSystem::Si,
       "The melt's Cross stress tau* must be above 0 Pa (got -30800)"},
      {"tau* legacy", [](TMeltOptions& o) { o.Melt.CrossStress = -308000; }, TUnitSystem::Legacy,
       "The melt's Cross stress tau* must be above 0 dyn/cm2 (got -308000)"},
      {"D1 SI", [](TMeltOptions& o) { o.Melt.WlfD1 = -50; }, TUnitSystem::Si,
       "The melt's WLF D1 must be above 0 Pa s (got -5)"},
      {"below D2 US", [](TMeltOptions& o) { o.Melt.Temperature = 90; }, TUnitSystem::Us,
       "The Cross-WLF melt is not defined at 194 degF: the melt temperature must be above D2 = 212 degF"},
      {"A2 US", [](TMeltOptions& o) { o.Melt.WlfA2 = -10; }, TUnitSystem::Us,
       "The melt's WLF A2 must be above 0 degF (got -18)"},
      {"clearance SI", [](TMeltOptions& o) { o.FlightClearance = -0.01; }, TUnitSystem::Si,
       "The flight clearance must be 0 mm or more"},
      {"below absolute zero US", [](TMeltOptions& o) { o.Melt.Temperature = -300; }, TUnitSystem::Us,
       "The melt temperature must be above absolute zero (got -508 degF)"},
      {"flow index: a pure number", [](TMeltOptions& o) { o.Melt.FlowIndex = 2; }, TUnitSystem::Us,
       "The melt's flow index must lie in (0, 1.5] (got 2)"},
      {"a pure number keeps every digit", [](TMeltOptions& o) { o.Melt.FlowIndex = 1.6; }, TUnitSystem::Si,
       "The melt's flow index must lie in (0, 1.5] (got 1.6000000000000001)"},
      {"a converted figure without the conversion's last bits SI",
       [](TMeltOptions& o) {
         // The base melt is Cross-WLF, which takes no consistency, so the model has to change
         // before a bad consistency can be refused.
         o.Melt.Model = TMeltModel::PowerLaw;
         o.Melt.Consistency = -1;
       },
       TUnitSystem::Si, "The melt's consistency must be above 0 Pa s^n (got -0.1)"},
      {"a converted figure without the conversion's last bits US",
       [](TMeltOptions& o) {
         o.Melt.Model = TMeltModel::PowerLaw;
         // Converted figures are written to 15 significant digits, which hides the rounding left
         // by the conversion: the SI case reads -0.1. A pure number is not converted and keeps 17,
         // as 1.6000000000000001 shows.
         o.Melt.Consistency = -1;
       },
       TUnitSystem::Us, "The melt's consistency must be above 0 lbf s^n/in2 (got -1.45037737730209e-05)"},
      {"a converted temperature SI", [](TMeltOptions& o) { o.Melt.Temperature = -300.1; }, TUnitSystem::Si,
       "The melt temperature must be above absolute zero (got -300.1 degC)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TMeltOptions options;
    options.Melt = Styron678E();
    c.Change(options);
    try {
      // The whole options are checked, not just the melt, because the flight clearance lies
      // outside TMelt.
      ValidateMeltOptions(options);
      // Reached only if nothing was thrown. Without it an accepted bad value would skip both
      // comparisons and pass unnoticed.
      ADD_FAILURE() << "accepted";
    } catch (const TMeltError& e) {
      // The full text must match here, unlike the fragments in BadValuesAreNamed, so a stray unit
      // or digit fails.
      EXPECT_EQ(MeltRefusalText(e, c.System), c.Says);
      EXPECT_EQ(MeltRefusalText(e, TUnitSystem::Legacy), e.what());
    }
  }
}

TEST(MeltModels, CrossWlfZeroShearViscosityOfPolystyreneThroughItsLaw) {
  // At zero shear rate the Cross term vanishes and the law gives eta0 = D1 exp(-A1 (T - D2) / (A2
  // + T - D2)). With T - D2 = 130 the exponent is -25.7 * 130 / 191.06 = -17.49, so eta0 is about
  // 12113 P. Dividing by 10 gives 1211 Pa s. The design viscosity of 2000 P does not enter.
  const auto law = MakeViscosityLaw(Styron678E(), 2000);
  // 1211 Pa s at 230 degC, given to four digits.
  EXPECT_EQ(std::round(law->Viscosity(0, 230) / 10), 1211);
  EXPECT_EQ(MeltTemperatureOf(Styron678E()), 230);
}

TEST(MeltModels, ACrossWlfMeltNeedsItsTemperature) {
  TMeltOptions options;
  // The nullopt leaves the melt temperature unset. The melt passes its own check in that state,
  // and the refusal comes only when the design is analysed and a temperature is really needed.
  options.Melt = Styron678E(std::nullopt);
  EXPECT_NO_THROW(ValidateMelt(options.Melt));  // a sweep may set it later
  try {
    (void)AnalyzeDesign(InitialInputValues(), options);
    ADD_FAILURE() << "no error";
  } catch (const TMeltError& e) {
    EXPECT_STREQ(e.what(), "A Cross-WLF melt has no reference temperature: give its melt temperature");
  }
  // Having a temperature is not enough: 99 degC is below this melt's D2 of 100 degC, so the
  // analysis still refuses it.
  options.Melt.Temperature = 99;
  EXPECT_THROW((void)AnalyzeDesign(InitialInputValues(), options), TMeltError);
  // Carreau-Yasuda flows at its reference temperature without one.
  TMelt cy = CarreauYasuda(20000, 0.5, 2, 0.4);
  // CarreauYasuda() sets no melt temperature, so the 210 read back can only come from this field.
  cy.ReferenceTemperature = 210;
  EXPECT_EQ(MeltTemperatureOf(cy), 210);
}

// Relative difference with b as the reference. The tiny floor keeps two zeros from giving 0/0:
// they compare as equal, while a nonzero a against a zero b gives a huge value and fails.
double Relative(double a, double b) { return std::abs(a - b) / std::max(std::abs(b), 1e-300); }

// With etaInf = 0 and lambda gamma_dot >> 1 everywhere that matters, a
// Carreau-Yasuda melt is the power law m = eta0 aT^n lambda^(n-1): the
// general path meets the closed forms.
TEST(MeltModels, CarreauYasudaAtHighRatesIsThePowerLawInTheScrew) {
  // Lambda is this large to make the 1 in the Carreau-Yasuda bracket negligible. At 1 1/s, lambda
  // aT times the rate is about 82000, and with a = 2 the 1 shifts the viscosity by a fraction of
  // about 0.3 / 82000^2, or 4.5e-11, far inside the 1e-6 allowed.
  const double lambda = 1e5, n = 0.4, T = 220, T0 = 200, b = 0.01;
  // Here lambda^(1-n) = (1e5)^0.6 = 1000, so eta0 is 2e7 P.
  const double eta0 = 20000 * std::pow(lambda, 1 - n);  // m = 20000 at T0
  TMeltOptions carreau;
  carreau.Melt = CarreauYasuda(eta0, lambda, 2, n);
  carreau.Melt.Temperature = T;
  carreau.Melt.ReferenceTemperature = T0;
  carreau.Melt.TemperatureSensitivity = b;
  carreau.FlightClearance = 0.02;
  // Copied after every shared field is set, so both melts have the same T, T0, b, flow index and
  // clearance. Only the model and the consistency differ.
  TMeltOptions power = carreau;
  power.Melt.Model = TMeltModel::PowerLaw;
  const double aT = std::exp(-b * (T - T0));
  // The power law shifts its m by aT; Carreau-Yasuda's m shifts by aT^n.
  power.Melt.Consistency = eta0 * std::pow(aT, n) * std::pow(lambda, n - 1) / aT;

  const TInputValues inputs = InitialInputValues();
  const TMeltScrew a(inputs, carreau);
  const TMeltScrew p(inputs, power);
  EXPECT_LT(Relative(a.ChannelViscosity(), p.ChannelViscosity()), 1e-6);
  EXPECT_LT(Relative(a.ClearanceViscosity(), p.ClearanceViscosity()), 1e-6);
  // Negative, zero and positive pressure differences, so the general solution is compared with
  // pressure helping the drag flow, absent, and opposing it.
  for (const double dP : {-100.0, 0.0, 50.0, 100.0, 250.0}) {
    SCOPED_TRACE("dP = " + std::to_string(dP));
    EXPECT_LT(Relative(a.NetFlow(dP), p.NetFlow(dP)), 1e-6) << a.NetFlow(dP) << " " << p.NetFlow(dP);
    EXPECT_LT(Relative(a.MeanNetFlow(dP), p.MeanNetFlow(dP)), 1e-6);
    EXPECT_LT(Relative(a.Flow(dP), p.Flow(dP)), 1e-6);
  }
  // Repeats the comparison through the full analysis, which also covers leakage, output and power.
  const TMeltAnalysis x = AnalyzeDesign(inputs, carreau);
  const TMeltAnalysis y = AnalyzeDesign(inputs, power);
  EXPECT_LT(Relative(x.Flow.Net, y.Flow.Net), 1e-6);
  EXPECT_LT(Relative(x.Flow.Leakage, y.Flow.Leakage), 1e-6);
  EXPECT_LT(Relative(x.Flow.Output, y.Flow.Output), 1e-6);
  EXPECT_LT(Relative(x.Power.Shaft, y.Power.Shaft), 1e-6);
  EXPECT_LT(Relative(x.Power.Clearance, y.Power.Clearance), 1e-6);
  EXPECT_LT(Relative(*x.Power.TemperatureRise, *y.Power.TemperatureRise), 1e-6);
}

// A Cross-WLF melt in the screw: its channel viscosity is its law at V/H and
// T, and its line falls from the drag flow.
TEST(MeltModels, CrossWlfScrewLineFallsFromTheDragFlow) {
  TMeltOptions options;
  options.Melt = Styron678E();
  const TInputValues inputs = InitialInputValues();
  const TMeltScrew screw(inputs, options);
  const double pi = 3.14159265358979323846;
  // The helix angle from the unrolled screw: one pitch along the axis for one circumference
  // around. A pitch equal to the diameter would give atan(1/pi), about 17.7 degrees.
  const double phi = std::atan(inputs[TInput::ScrewPitch] / (pi * inputs[TInput::BarrelDiameter]));
  // Barrel surface speed along the channel. Dividing by 60 turns revolutions per minute into
  // revolutions per second.
  const double V = pi * inputs[TInput::BarrelDiameter] * inputs[TInput::ScrewSpeed] / 60 * std::cos(phi);
  // The 230 must match the temperature Styron678E() carries by default, or the two viscosities
  // would belong to different melts.
  const double eta = MakeViscosityLaw(options.Melt, 0)->Viscosity(V / inputs[TInput::ChannelDepth], 230);
  EXPECT_NEAR(screw.ChannelViscosity(), eta, 1e-13 * eta);
  EXPECT_LT(eta, 12113.0);  // thinned below its zero-shear viscosity
  // Without a pressure difference the net flow is drag alone, so the general solution must return
  // it to within rounding.
  EXPECT_NEAR(screw.NetFlow(0), screw.DragFlow(), 1e-12 * screw.DragFlow());
  EXPECT_GT(screw.NetFlow(50), screw.NetFlow(100));
  EXPECT_GT(screw.NetFlow(-50), screw.NetFlow(0));
}

}  // namespace
}  // namespace morvane::melt
