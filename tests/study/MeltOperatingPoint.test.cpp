// The operating point with a melt beyond the report's model: the Newtonian
// limit, where the screw and the dies meet, what leakage takes, the melt's
// variables.
#include "study/MeltOperatingPoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "melt/GeneralizedFlow.h"
#include "melt/PowerLawDies.h"
#include "melt/Viscosity.h"
#include "study/OperatingPoint.h"
#include "study/Sweep.h"

namespace morvane::study {
namespace {

// Checks OperatingPoint by reaching the same answer along a second road: the report's closed form,
// the screw's and the die's own formulas at the pressure found, or a sweep's row against a single
// call. Each test starts from a default design with one die, replaces or adjusts its melt options,
// and compares the results with relative tolerances or exactly. The designs are built afresh
// inside the tests, so no state passes from one test to another.
const char* const kDies[] = {
    "capillary:radius=0.2,length=2",
    "slit:width=5,height=0.1,length=3",
    "annulus:outer=1,inner=0.9,length=4",
};

// Assigning the list, not appending to it, leaves exactly one die, so Dies[0] below is the die
// parsed here and messages call it "Die 1". The inputs keep their defaults.
TStudyDesign WithDie(const char* dieText) {
  TStudyDesign design;
  design.Dies = {ParseDieText(dieText)};
  return design;
}

// The consistency is in poise, as the later PoiseToKgf(20000) shows. Temperatures and flight
// clearance keep their defaults, so assigning the result to a design also clears what was set
// there before.
melt::TMeltOptions PowerLaw(double m, double n) {
  melt::TMeltOptions o;
  o.Melt.Model = melt::TMeltModel::PowerLaw;
  o.Melt.Consistency = m;
  o.Melt.FlowIndex = n;
  return o;
}

// The second point is the reference: the tolerances scale with its figures, so the order of
// arguments matters. A reference figure of 0 would leave a tolerance of 0 and demand equality.
void ExpectNear(const TOperatingPoint& a, const TOperatingPoint& b, double relative) {
  EXPECT_NEAR(a.Pressure, b.Pressure, relative * std::abs(b.Pressure));
  EXPECT_NEAR(a.Flow, b.Flow, relative * std::abs(b.Flow));
  EXPECT_NEAR(a.Output, b.Output, relative * std::abs(b.Output));
}

TEST(MeltOperatingPoint, NewtonianLimitsMeetWhereTheReportsLinesDo) {
  // A Newtonian melt at its reference temperature, and a power-law melt of
  // flow index 1, take the bracketing road to the report's closed form.
  for (const char* dieText : kDies) {
    SCOPED_TRACE(dieText);
    TStudyDesign design = WithDie(dieText);
    const TOperatingPoints report = OperatingPoint(design);

    design.Melt.Melt.Temperature = 200;
    design.Melt.Melt.ReferenceTemperature = 200;
    const TOperatingPoints shifted = OperatingPoint(design);
    ExpectNear(shifted.Barrel, report.Barrel, 1e-13);
    ExpectNear(shifted.Mean, report.Mean, 1e-12);

    // A power-law annulus is the slit of its mean circumference, not the exact
    // Newtonian annulus: 1e-4 apart for this gap.
    if (design.Dies[0].Kind == TDieKind::Annulus) continue;
    // With n = 1 the shear rate's exponent n - 1 is 0, so the viscosity is the consistency itself
    // at any rate. Passing the design's own viscosity therefore has to give back the report's
    // point.
    design.Melt = PowerLaw(design.Inputs[TInput::Viscosity], 1.0);
    const TOperatingPoints powerLaw = OperatingPoint(design);
    ExpectNear(powerLaw.Barrel, report.Barrel, 1e-11);
    ExpectNear(powerLaw.Mean, report.Mean, 1e-11);
  }
}

TEST(MeltOperatingPoint, ScrewAndDiesCarryTheSameFlowAtTheSamePressure) {
  for (const char* dieText : kDies) {
    // Two shear-thinning melts and one shear-thickening (1.3), on either side of the Newtonian n =
    // 1.
    for (const double n : {0.3, 0.6, 1.3}) {
      SCOPED_TRACE(std::string(dieText) + ", n = " + std::to_string(n));
      TStudyDesign design = WithDie(dieText);
      design.Melt = PowerLaw(20000, n);
      design.Melt.FlightClearance = 0.02;
      const TOperatingPoints point = OperatingPoint(design);
      // Built after the clearance is set, so this screw leaks just as the one inside the study
      // does.
      const melt::TMeltScrew screw(design.Inputs, design.Melt);
      const double p = point.Barrel.Pressure;
      EXPECT_GT(p, 0.0);
      EXPECT_NEAR(screw.Flow(p), point.Barrel.Flow, 1e-12 * point.Barrel.Flow);
      // The die's own formula at that pressure.
      const TDie& die = design.Dies[0];
      // The consistency is converted because p is in kgf units. The flow goes as p to the power
      // 1/n, so the check is sharp: at n = 0.3 a doubled pressure gives about ten times the flow.
      const double dieFlow = melt::PowerLawDieFlow(die, p, melt::PoiseToKgf(20000), n);
      EXPECT_NEAR(dieFlow, point.Barrel.Flow, 1e-12 * point.Barrel.Flow);
    }
  }
}

TEST(MeltOperatingPoint, LeakageLowersTheOutputAtTheDie) {
  for (const char* dieText : kDies) {
    SCOPED_TRACE(dieText);
    TStudyDesign design = WithDie(dieText);
    const double tight = OperatingPoint(design).Barrel.Output;
    design.Melt.FlightClearance = 0.03;
    const TOperatingPoints leaky = OperatingPoint(design);
    EXPECT_LT(leaky.Barrel.Output, tight);
    // The tight design is built again because this one now has a clearance. Output and pressure
    // must fall together, since less flow through the same die needs less pressure.
    EXPECT_LT(leaky.Barrel.Pressure, OperatingPoint(WithDie(dieText)).Barrel.Pressure);
  }
}

TEST(MeltOperatingPoint, DiesWithoutAPowerLawFormAreNamed) {
  const struct {
    const char* Die;
    const char* Expected;
  } cases[] = {
      {"conductance:K=0.001", "conductance has no power-law form"},
      {"slit:width=5,height=0.1,length=3,finite-width", "finite-width correction has no power-law form"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Die);
    TStudyDesign design = WithDie(c.Die);
    design.Melt = PowerLaw(20000, 0.4);
    try {
      (void)OperatingPoint(design);
      // Does not end the test, so the Newtonian half below still runs after a missing refusal.
      ADD_FAILURE() << "no error";
    } catch (const TStudyError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Expected), std::string::npos) << e.what();
    }
    // Fresh options put the default model back; changing the clearance alone would leave the power
    // law in place and the die refused.
    design.Melt = melt::TMeltOptions{};
    design.Melt.FlightClearance = 0.01;  // a Newtonian melt takes any die
    EXPECT_NO_THROW((void)OperatingPoint(design));
  }
}

// Polystyrene, Styron 678E (the Cross-WLF set melt/Viscosity.h cites), at 230 degC.
melt::TMeltOptions Styron678E() {
  melt::TMeltOptions o;
  o.Melt.Model = melt::TMeltModel::CrossWlf;
  o.Melt.FlowIndex = 0.252;
  o.Melt.CrossStress = 308000;
  // The zero-shear viscosity is D1 exp(-A1 (T - D2) / (A2 + T - D2)). At 230 the difference T - D2
  // is 130, the exponent about -17.5 and the viscosity about 12000, so a small change in these
  // constants moves it a lot.
  o.Melt.WlfD1 = 4.76e11;
  o.Melt.WlfD2 = 100;
  o.Melt.WlfA1 = 25.7;
  o.Melt.WlfA2 = 61.06;
  o.Melt.Temperature = 230;
  return o;
}

melt::TMeltOptions CarreauYasuda() {
  melt::TMeltOptions o;
  o.Melt.Model = melt::TMeltModel::CarreauYasuda;
  o.Melt.ZeroShearViscosity = 20000;
  // Thinning sets in around a shear rate of 1 / 0.5 = 2 per second; with a Yasuda exponent of 2
  // this is the plain Carreau law.
  o.Melt.RelaxationTime = 0.5;
  o.Melt.YasudaA = 2;
  o.Melt.FlowIndex = 0.4;
  o.Melt.InfiniteShearViscosity = 10;
  return o;
}

// A melt of a general law: the point is finite, the screw carries its flow
// at its pressure, and that pressure is the die's DiePressure of the law.
TEST(MeltOperatingPoint, GeneralLawsMeetTheirDiesDiePressure) {
  for (const melt::TMeltOptions& melt : {Styron678E(), CarreauYasuda()}) {
    for (const char* dieText : kDies) {
      SCOPED_TRACE(std::string(melt::MeltModelName(melt.Melt.Model)) + " " + dieText);
      TStudyDesign design = WithDie(dieText);
      design.Melt = melt;
      design.Melt.FlightClearance = 0.02;
      const TOperatingPoints point = OperatingPoint(design);
      const melt::TMeltScrew screw(design.Inputs, design.Melt);
      const double p = point.Barrel.Pressure;
      ASSERT_TRUE(std::isfinite(p));
      EXPECT_GT(p, 0.0);
      EXPECT_GT(point.Barrel.Flow, 0.0);
      EXPECT_NEAR(screw.Flow(p), point.Barrel.Flow, 1e-12 * point.Barrel.Flow);
      // Runs opposite to the power-law check: it starts from the flow and asks for the pressure,
      // which PoiseToKgf then brings to the unit of p.
      const double dieDrop = melt::DiePressure(design.Dies[0], *melt::MakeViscosityLaw(design.Melt.Melt, 0),
                                               point.Barrel.Flow, melt::MeltTemperatureOf(design.Melt.Melt));
      EXPECT_NEAR(melt::PoiseToKgf(dieDrop), p, 1e-12 * p);
    }
  }
}

TEST(MeltOperatingPoint, DiesWithoutAShapeAreNamedForEveryLaw) {
  const struct {
    melt::TMeltOptions Melt;
    const char* Die;
    const char* Expected;
  } cases[] = {
      {Styron678E(), "conductance:K=0.001",
       "Die 1 (conductance): a die given by its conductance has no Cross-WLF form"},
      {CarreauYasuda(), "slit:width=5,height=0.1,length=3,finite-width",
       "Die 1 (slit): the finite-width correction has no Carreau-Yasuda form"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Die);
    TStudyDesign design = WithDie(c.Die);
    design.Melt = c.Melt;
    try {
      (void)OperatingPoint(design);
      ADD_FAILURE() << "no error";
    } catch (const TStudyError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Expected), std::string::npos) << e.what();
    }
  }
}

TEST(MeltOperatingPoint, MeltOptionsAreVariables) {
  const struct {
    const char* Name;
    double Value;
  } cases[] = {
      {"flow-index", 0.45},
      {"consistency", 15000},
      {"melt-temperature", 230},
      {"reference-temperature", 210},
      {"temperature-sensitivity", 0.015},
      {"flight-clearance", 0.02},
      {"heat-capacity", 1.8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TStudyDesign design = WithDie(kDies[0]);
    // A power-law melt, because flow-index is refused for a Newtonian one, as the end of this test
    // shows.
    design.Melt = PowerLaw(20000, 0.5);
    const TVariable v = ParseVariable(c.Name);
    EXPECT_EQ(VariableName(v), c.Name);
    SetVariable(design, v, c.Value);
    // Exact equality: a value must come back as it was set, with no rounding from a conversion.
    EXPECT_EQ(GetVariable(design, v), c.Value);
  }
  // A Newtonian melt has no flow index to vary.
  TStudyDesign newtonian = WithDie(kDies[0]);
  EXPECT_THROW(SetVariable(newtonian, ParseVariable("flow-index"), 0.5), TStudyError);
  // The sweep itself throws here; the refusal is not left to a message in each row.
  EXPECT_THROW((void)RunSweep(newtonian, {ParseRange("flow-index=0.3:1:3")}, [](const TSweepRow&) {}), TStudyError);
}

TEST(MeltOperatingPoint, SweepOverTheFlowIndexGivesEachRowsPoint) {
  TStudyDesign design = WithDie(kDies[0]);
  design.Melt = PowerLaw(20000, 0.5);
  const std::vector<TRange> ranges = {ParseRange("flow-index=0.3:1:8")};
  std::vector<TSweepRow> rows;
  TSweepOptions options;
  options.Threads = 2;
  // The callback appends without a lock, so this relies on RunSweep handing over one row at a time
  // even with two threads.
  RunSweep(
      design, ranges, [&](const TSweepRow& row) { rows.push_back(row); }, options);
  ASSERT_EQ(rows.size(), 8U);
  for (const TSweepRow& row : rows) {
    SCOPED_TRACE("n = " + std::to_string(row.Design.Melt.Melt.FlowIndex));
    ASSERT_TRUE(row.Point) << row.PointMessage;
    // The row's design carries its own flow index, so it can be solved again alone. Equality is
    // exact: neither the threads nor the neighbouring rows may change a digit.
    const TOperatingPoints single = OperatingPoint(row.Design);
    EXPECT_EQ(row.Point->Barrel.Output, single.Barrel.Output);
  }
}

}  // namespace
}  // namespace morvane::study
