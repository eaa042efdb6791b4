// The real-melt analysis of a design: the report's figures where the melt is
// the report's, the Newtonian limit of the power law, leakage, power.
#include "melt/Analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "model/Evaluation.h"
#include "model/FloatFault.h"
#include "model/Inputs.h"
#include "tests/support/ModelFixture.h"

namespace morvane::melt {
namespace {

struct TDesignCase {
  const char* Name;
  TInputValues Inputs;
};

const TDesignCase kDesigns[] = {
    {"initial inputs", InitialInputValues()},
    {"large extruder", test::DesignInputs(250, 12.5, 250, 25, 8, 35000, 0.78, 90, 300)},
    {"deep channel, output below zero", test::DesignInputs(9, 4.4, 9, 0.9, 10, 2000, 1, 50, 250)},
    {"back-pressure below zero", test::DesignInputs(9, 0.28, 9, 0.9, 10, 2000, 1, 50, -1500)},
    {"no pressure difference", test::DesignInputs(6, 0.4, 6, 0.6, 20, 8000, 0.92, 80, 0)},
    {"long pitch", test::DesignInputs(4.5, 0.3, 7.0, 0.5, 24, 12000, 0.95, 120, 180)},
};

// Everything but the model, m and n keeps its default, so results can be compared directly with
// those of a plain TMeltOptions.
TMeltOptions PowerLaw(double m, double n) {
  TMeltOptions o;
  o.Melt.Model = TMeltModel::PowerLaw;
  o.Melt.Consistency = m;
  o.Melt.FlowIndex = n;
  return o;
}

TEST(MeltAnalysis, TheReportsMeltGivesTheReportsFigures) {
  for (const TDesignCase& c : kDesigns) {
    SCOPED_TRACE(c.Name);
    const TCalcData report = EvaluateDesign(c.Inputs).Data;
    const TMeltAnalysis a = AnalyzeDesign(c.Inputs, TMeltOptions{});
    EXPECT_EQ(a.Flow.Output, report.Output);
    EXPECT_EQ(a.Flow.Drag, report.Qdr);
    EXPECT_EQ(a.Flow.Net, static_cast<double>(static_cast<long double>(report.Qdr) - report.Qpr));
    EXPECT_EQ(a.Flow.Leakage, 0.0);
    EXPECT_EQ(a.Power.Clearance, 0.0);
    EXPECT_EQ(a.Audit.DragFactorReport, report.Fde);
    EXPECT_EQ(a.Audit.PressureFactorReport, report.Fpe);
    EXPECT_EQ(a.Audit.WatsReport, std::optional<double>(report.Wats));
  }
}

// With n = 1 the viscosity m * rate^(n - 1) is m at every shear rate, so entering the design's own
// viscosity as the consistency must give the Newtonian flow.
TEST(MeltAnalysis, PowerLawWithFlowIndexOneIsTheNewtonianLine) {
  for (const TDesignCase& c : kDesigns) {
    SCOPED_TRACE(c.Name);
    const TMeltAnalysis newtonian = AnalyzeDesign(c.Inputs, TMeltOptions{});
    const TMeltAnalysis powerLaw = AnalyzeDesign(c.Inputs, PowerLaw(c.Inputs[TInput::Viscosity], 1.0));
    // Net flow is a difference of two larger flows and may lie near or below zero, so the
    // tolerance is taken from the sizes of the drag and pressure flows instead of from the net
    // flow itself.
    const double scale = std::abs(newtonian.Flow.Drag) + std::abs(newtonian.Evaluation.Data.Qpr);
    EXPECT_NEAR(powerLaw.Flow.Net, newtonian.Flow.Net, 1e-12 * scale);
    EXPECT_EQ(powerLaw.Flow.Drag, newtonian.Flow.Drag);
  }
}

// One screw is built for each flow index and then asked for several pressures. The indices cover
// thinning melts (below 1) and a thickening one (1.2); for each, the flow must fall strictly at
// all sixteen steps from 25 to 400.
TEST(MeltAnalysis, ScrewLineOfAPowerLawMeltStartsAtTheDragFlowAndFalls) {
  const TInputValues design = InitialInputValues();
  for (const double n : {0.25, 0.5, 0.8, 1.2}) {
    SCOPED_TRACE("n = " + std::to_string(n));
    const TMeltScrew screw(design, PowerLaw(20000, n));
    EXPECT_NEAR(screw.NetFlow(0.0), screw.DragFlow(), 1e-13 * screw.DragFlow());
    double previous = screw.NetFlow(0.0);
    for (double dP = 25; dP <= 400; dP += 25) {
      const double q = screw.NetFlow(dP);
      EXPECT_LT(q, previous) << "dP = " << dP;
      previous = q;
    }
  }
}

TEST(MeltAnalysis, TemperatureShiftsTheViscosity) {
  // A Newtonian melt 20 K above its reference with b = 0.02/K has the
  // viscosity exp(-0.4) times the entered one: exactly the report's figures
  // for that viscosity.
  TInputValues design = InitialInputValues();
  TMeltOptions options;
  options.Melt.Temperature = 220;
  options.Melt.ReferenceTemperature = 200;
  options.Melt.TemperatureSensitivity = 0.02;
  const TMeltAnalysis shifted = AnalyzeDesign(design, options);
  // The factor is exp(-b * (T - Tref)) = exp(-0.02 * 20), about 0.670. The comparison that follows
  // has no tolerance.
  design[TInput::Viscosity] *= std::exp(-0.02 * 20.0);
  EXPECT_EQ(shifted.Flow.Output, EvaluateDesign(design).Data.Output);

  // At its reference temperature nothing moves.
  options.Melt.Temperature = 200;
  // The sensitivity is still 0.02 here, but the temperature difference is 0, so the factor is
  // exp(0) = 1 and the viscosity keeps its exact value.
  EXPECT_EQ(AnalyzeDesign(InitialInputValues(), options).Flow.Output, EvaluateDesign(InitialInputValues()).Data.Output);
}

TEST(MeltAnalysis, LeakageGrowsWithTheCubeOfTheClearanceAndLowersTheOutput) {
  for (const TDesignCase& c : kDesigns) {
    for (const TMeltOptions& base : {TMeltOptions{}, PowerLaw(30000, 0.4)}) {
      SCOPED_TRACE(std::string(c.Name) + ", " + std::string(MeltModelName(base.Melt.Model)));
      TMeltOptions narrow = base, wide = base;
      narrow.FlightClearance = 0.01;
      wide.FlightClearance = 0.02;
      const TMeltAnalysis none = AnalyzeDesign(c.Inputs, base);
      const TMeltAnalysis a = AnalyzeDesign(c.Inputs, narrow);
      const TMeltAnalysis b = AnalyzeDesign(c.Inputs, wide);
      const double dP = c.Inputs[TInput::PressureDifference];
      const double rho = c.Inputs[TInput::Density];
      // The channel flow itself does not change; the leakage comes off it.
      EXPECT_EQ(a.Flow.Net, none.Flow.Net);
      // Leakage carries the sign of the pressure difference. For the design at -1500 it is
      // negative, so this same formula makes the output rise instead of fall.
      EXPECT_NEAR(a.Flow.Output, none.Flow.Output - 3.6 * a.Flow.Leakage * rho, 1e-12 * std::abs(none.Flow.Output));
      // Without a pressure difference both leakages are 0 and their ratio further down would be
      // 0/0, a NaN that fails EXPECT_NEAR. The clearance power check is skipped for this design as
      // well.
      if (dP == 0) {
        EXPECT_EQ(a.Flow.Leakage, 0.0);
        continue;
      }
      EXPECT_GT(a.Flow.Leakage * dP, 0.0);  // back over the flights against the pressure
      // delta^3 for a Newtonian melt; a power-law melt thins in the narrower
      // gap, by (2)^(n - 1) in its apparent viscosity there.
      const double expected = base.Melt.Model == TMeltModel::Newtonian ? 8.0 : 8.0 * std::pow(2.0, 0.4 - 1);
      EXPECT_NEAR(b.Flow.Leakage / a.Flow.Leakage, expected, 1e-12 * expected);
      // The clearance power falls as 1/delta, times the thinning: delta^-n.
      const double power = base.Melt.Model == TMeltModel::Newtonian ? 0.5 : std::pow(2.0, -0.4);
      EXPECT_NEAR(b.Power.Clearance / a.Power.Clearance, power, 1e-12);
    }
  }
}

TEST(MeltAnalysis, ShaftPowerLessDissipationIsThePressureWork) {
  for (const TDesignCase& c : kDesigns) {
    for (const TMeltOptions& melt : {TMeltOptions{}, PowerLaw(30000, 0.4), PowerLaw(500, 1.3)}) {
      for (const double clearance : {0.0, 0.02}) {
        TMeltOptions options = melt;
        options.FlightClearance = clearance;
        SCOPED_TRACE(std::string(c.Name) + ", " + std::string(MeltModelName(options.Melt.Model)) + ", clearance " +
                     std::to_string(clearance));
        const TMeltAnalysis a = AnalyzeDesign(c.Inputs, options);
        const TCalcData& d = a.Evaluation.Data;
        // (Q - Q_L) dP in W: the output's flow with the shape factors, the
        // pressure in dyn/cm2 by the same conversion the flows were computed
        // with; the leakage's own work is heat over the flights.
        const double pressure = d.PressureDifference * (d.Viscosity / d.ViscosityKgf);
        const double work = (a.Flow.Net - a.Flow.Leakage) * pressure / 1e7;
        // (The shaft power turns negative when the pressure drives the melt
        // forward hard enough: the melt then drives the screw.)
        const double scale = std::abs(a.Power.Shaft) + a.Power.Dissipation;
        EXPECT_NEAR(a.Power.Shaft - a.Power.Dissipation, work, 1e-13 * scale);
        EXPECT_NEAR(a.Power.PressureWork, work, 1e-13 * scale);
        EXPECT_GT(a.Power.Dissipation, 0.0);
      }
    }
  }
}

TEST(MeltAnalysis, TemperatureRiseAndEnergyNeedAPositiveFlow) {
  const TMeltAnalysis a = AnalyzeDesign(InitialInputValues(), TMeltOptions{});
  // Both figures are optionals; the ASSERT ends the test before an empty one is dereferenced.
  ASSERT_TRUE(a.Power.TemperatureRise && a.Power.SpecificEnergy);
  EXPECT_GT(*a.Power.TemperatureRise, 0.0);
  // Twice the heat capacity, half the rise.
  TMeltOptions doubled;
  // This doubles the rise's divisor only as long as kDefaultHeatCapacity is also what a default
  // TMeltOptions holds.
  doubled.HeatCapacity = 2 * kDefaultHeatCapacity;
  EXPECT_NEAR(*AnalyzeDesign(InitialInputValues(), doubled).Power.TemperatureRise, *a.Power.TemperatureRise / 2,
              1e-14 * *a.Power.TemperatureRise);

  // The deep channel runs backwards: no throughput, no adiabatic rise.
  const TMeltAnalysis backwards = AnalyzeDesign(kDesigns[2].Inputs, TMeltOptions{});
  EXPECT_FALSE(backwards.Power.TemperatureRise);
  EXPECT_FALSE(backwards.Power.SpecificEnergy);
}

TEST(MeltAnalysis, AuditShowsTheFitsBesideTheTheory) {
  const TMeltAnalysis a = AnalyzeDesign(InitialInputValues(), TMeltOptions{});
  // The fits follow the series closely for this shallow channel; the 40-slice
  // strain misses the part of the integral nearest the barrel.
  EXPECT_LT(std::abs(a.Audit.DragFactorDifference()), 1.0);
  EXPECT_LT(std::abs(a.Audit.PressureFactorDifference()), 1.0);
  EXPECT_LT(*a.Audit.WatsDifference(), 0.0);
  EXPECT_NEAR(*a.Audit.WatsDifference(), 100 * (*a.Audit.WatsReport / *a.Audit.WatsConverged - 1), 1e-12);
}

TEST(MeltAnalysis, BadOptionsAreNamed) {
  const struct {
    const char* Name;
    TMeltOptions Options;
    const char* Expected;
  } cases[] = {
      {"flow index 0", PowerLaw(1000, 0), "flow index"},
      {"flow index 2", PowerLaw(1000, 2), "flow index"},
      {"consistency 0", PowerLaw(0, 0.5), "consistency"},
      {"negative clearance",
       [] {
         TMeltOptions o;
         o.FlightClearance = -0.01;
         return o;
       }(),
       "flight clearance"},
      {"zero heat capacity",
       [] {
         TMeltOptions o;
         o.HeatCapacity = 0;
         return o;
       }(),
       "heat capacity"},
      {"temperature not a number",
       [] {
         TMeltOptions o;
         o.Melt.Temperature = NAN;
         return o;
       }(),
       "melt temperature"},
      {"shift beyond range",
       [] {
         TMeltOptions o;
         o.Melt.Temperature = 0;
         o.Melt.ReferenceTemperature = 1e6;
         o.Melt.TemperatureSensitivity = 1;
         return o;
       }(),
       "temperature shift"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    try {
      (void)AnalyzeDesign(InitialInputValues(), c.Options);
      ADD_FAILURE() << "no error";
    } catch (const TMeltError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Expected), std::string::npos) << e.what();
    }
  }
}

// Extreme melt options whose figures leave the number range: each is a
// floating-point fault naming the calculation and the figure, never a
// complete analysis with an infinity in it.
TEST(MeltAnalysis, FiguresBeyondTheNumberRangeAreFaults) {
  const auto with = [](auto change) {
    TMeltOptions o;
    change(o);
    return o;
  };
  // A melt at 0 degC with T - T0 = excess: every temperature above absolute zero.
  const auto shifted = [](TMeltOptions o, double excess, double sensitivity) {
    o.Melt.Temperature = 0;
    o.Melt.ReferenceTemperature = -excess;
    o.Melt.TemperatureSensitivity = sensitivity;
    return o;
  };
  TInputValues light = InitialInputValues();
  light[TInput::Density] = 1e-320;
  TInputValues heavy = InitialInputValues();
  heavy[TInput::Density] = 1e10;
  const struct {
    const char* Name;
    TInputValues Inputs;
    TMeltOptions Options;
    const char* Step;
    const char* Quantity;
  } cases[] = {
      {"flight clearance 1e308 cm", InitialInputValues(), with([](TMeltOptions& o) { o.FlightClearance = 1e308; }),
       "the leakage over the flights", "LeakageFlow"},
      {"power law, flight clearance 1e308 cm", InitialInputValues(),
       [&] {
         TMeltOptions o = PowerLaw(20000, 0.4);
         o.FlightClearance = 1e308;
         return o;
       }(),
       "the leakage over the flights", "LeakageFlow"},
      {"flight clearance 1e-320 cm", InitialInputValues(), with([](TMeltOptions& o) { o.FlightClearance = 1e-320; }),
       "the power and melt temperature figures", "ClearancePower"},
      {"heat capacity 1e-320 J/(g K)", InitialInputValues(), with([](TMeltOptions& o) { o.HeatCapacity = 1e-320; }),
       "the power and melt temperature figures", "TemperatureRise"},
      {"density 1e-320 g/cm3", light, TMeltOptions{}, "the power and melt temperature figures", "TemperatureRise"},
      {"leakage times a density of 1e10 g/cm3", heavy, with([](TMeltOptions& o) { o.FlightClearance = 1e100; }),
       "the melt's flows", "MeltOutput"},
      {"consistency 1e308 P s^(n-1)", InitialInputValues(), PowerLaw(1e308, 0.4),
       "the power and melt temperature figures", "ShaftPower"},
      {"viscosity shifted by exp(700)", InitialInputValues(), shifted(TMeltOptions{}, -700, 1),
       "the power and melt temperature figures", "ShaftPower"},
      {"viscosity shifted by exp(705)", InitialInputValues(), shifted(TMeltOptions{}, -705, 1),
       "the melt's temperature shift", "Viscosity"},
      {"consistency shifted by exp(705)", InitialInputValues(), shifted(PowerLaw(20000, 0.4), -705, 1),
       "the melt's temperature shift", "Consistency"},
      {"temperature sensitivity -705 1/K", InitialInputValues(), shifted(TMeltOptions{}, 1, -705),
       "the melt's temperature shift", "Viscosity"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    try {
      const TMeltAnalysis a = AnalyzeDesign(c.Inputs, c.Options);
      ADD_FAILURE() << "no fault: output " << a.Flow.Output << ", leakage " << a.Flow.Leakage << ", shaft power "
                    << a.Power.Shaft << ", clearance power " << a.Power.Clearance << ", temperature rise "
                    << a.Power.TemperatureRise.value_or(0);
    } catch (const TFloatFault& e) {
      EXPECT_EQ(e.FloatKind(), TFaultKind::Overflow) << e.what();
      EXPECT_EQ(e.Step(), c.Step);
      EXPECT_EQ(e.Field(), c.Quantity);
      EXPECT_EQ(std::string(e.what()), std::string("Floating point overflow in ") + c.Step + " (" + c.Quantity + ").");
    }
  }
}

// A still screw (0 rpm) has no drag flow: at no pressure difference it
// conveys exactly nothing, and against one the melt flows back; the strain
// sums, per unit of flow, have no value. Every melt law, with and without a
// clearance where its leakage has a viscosity.
TEST(MeltScrewTest, AStillScrewConveysNothingAndFlowsBackUnderPressure) {
  TMelt powerLaw;
  powerLaw.Model = TMeltModel::PowerLaw;
  powerLaw.Consistency = 20000;
  powerLaw.FlowIndex = 0.4;
  TMelt carreau;
  carreau.Model = TMeltModel::CarreauYasuda;
  carreau.ZeroShearViscosity = 20000;
  carreau.RelaxationTime = 0.1;
  carreau.YasudaA = 2;
  carreau.FlowIndex = 0.4;
  const struct {
    const char* Name;
    TMelt Melt;
    double Clearance;
  } cases[] = {
      {"Newtonian with a clearance", TMelt{}, 0.01},
      {"power law", powerLaw, 0},
      {"Carreau-Yasuda with a clearance", carreau, 0.01},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TInputValues inputs = InitialInputValues();
    inputs[TInput::ScrewSpeed] = 0;
    for (const double pressure : {0.0, 100.0}) {
      SCOPED_TRACE(pressure);
      inputs[TInput::PressureDifference] = pressure;
      const TMeltAnalysis a = AnalyzeDesign(inputs, TMeltOptions{.Melt = c.Melt, .FlightClearance = c.Clearance});
      EXPECT_EQ(a.Flow.Drag, 0.0);
      if (pressure == 0) {
        EXPECT_EQ(a.Flow.Net, 0.0);
        EXPECT_EQ(a.Flow.Output, 0.0);
        EXPECT_EQ(a.Power.Shaft, 0.0);
      } else {
        EXPECT_LT(a.Flow.Net, 0.0);
        EXPECT_LT(a.Flow.Output, 0.0);
      }
      EXPECT_FALSE(a.Power.TemperatureRise);
      EXPECT_FALSE(a.Audit.WatsConverged);
      EXPECT_FALSE(a.Audit.WatsReport);
      EXPECT_GT(a.Audit.DragFactorExact, 0.0);
    }
  }
}

}  // namespace
}  // namespace morvane::melt
