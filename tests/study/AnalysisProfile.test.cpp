// The melt's analysis is the one-zone isothermal case of the profile's
// channel: for a melt whose viscosity does not depend on temperature, the
// analysis and a one-zone adiabatic profile at the same pressure rise give
// the same output, temperature rise and specific energy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "melt/Analysis.h"
#include "study/ScrewProfile.h"
#include "study/StudyDesign.h"
#include "tests/support/ModelFixture.h"

namespace morvane::study {
namespace {

struct TMeltCase {
  const char* Name;
  melt::TMelt Melt;
};

melt::TMelt PowerLaw(double m, double n) {
  melt::TMelt melt;
  melt.Model = melt::TMeltModel::PowerLaw;
  melt.Consistency = m;
  melt.FlowIndex = n;
  return melt;
}

melt::TMelt CarreauYasuda() {
  melt::TMelt melt;
  melt.Model = melt::TMeltModel::CarreauYasuda;
  melt.ZeroShearViscosity = 30000;
  melt.RelaxationTime = 0.5;
  melt.YasudaA = 2;
  melt.FlowIndex = 0.4;
  melt.InfiniteShearViscosity = 50;
  melt.Temperature = 200;
  melt.ReferenceTemperature = 200;
  return melt;
}

// Cross-WLF has no b: an A1 of 1e-9 leaves its viscosity the same to 1e-11
// over the profile's rise.
melt::TMelt CrossWlf() {
  melt::TMelt melt;
  melt.Model = melt::TMeltModel::CrossWlf;
  melt.FlowIndex = 0.3;
  melt.CrossStress = 300000;
  melt.WlfD1 = 20000;
  melt.WlfD2 = 100;
  melt.WlfA1 = 1e-9;
  melt.WlfA2 = 51.6;
  melt.Temperature = 230;
  return melt;
}

const TMeltCase kMelts[] = {
    {"newtonian", melt::TMelt{}},
    {"power law n = 0.3", PowerLaw(40000, 0.3)},
    {"power law n = 0.4", PowerLaw(20000, 0.4)},
    {"power law n = 0.7", PowerLaw(6000, 0.7)},
    {"power law n = 1.3", PowerLaw(500, 1.3)},
    {"carreau-yasuda", CarreauYasuda()},
    {"cross-wlf", CrossWlf()},
};

double Relative(double a, double b) { return std::abs(a - b) / std::max(std::abs(a), std::abs(b)); }

TEST(AnalysisProfileTest, AnalysisIsTheOneZoneAdiabaticProfile) {
  const struct {
    const char* Name;
    TInputValues Inputs;
  } designs[] = {
      {"initial inputs", InitialInputValues()},
      {"initial inputs at 30 kgf/cm2", test::DesignInputs(9, 0.28, 9, 0.9, 10, 2000, 1, 50, 30)},
      {"long pitch", test::DesignInputs(4.5, 0.3, 7.0, 0.5, 24, 12000, 0.95, 120, 180)},
  };
  for (const auto& design : designs) {
    for (const TMeltCase& m : kMelts) {
      for (const double clearance : {0.0, 0.02}) {
        SCOPED_TRACE(std::string(design.Name) + ", " + m.Name + ", clearance " + std::to_string(clearance));
        TStudyDesign d;
        d.Inputs = design.Inputs;
        d.Melt.Melt = m.Melt;
        d.Melt.FlightClearance = clearance;
        d.Melt.HeatCapacity = 2.2;
        const melt::TMeltAnalysis a = melt::AnalyzeDesign(d.Inputs, d.Melt);
        const double pressure = d.Inputs[TInput::PressureDifference];
        const TProfileResult p = RunProfile(d, {TProfileFlow::DischargePressure, pressure}, 2);
        ASSERT_TRUE(a.Power.TemperatureRise && a.Power.SpecificEnergy);
        const double rise = p.Profile.DischargeTemperature - p.Options.InletTemperature;
        EXPECT_LT(Relative(a.Flow.Output, p.Profile.Output), 1e-6) << a.Flow.Output << " " << p.Profile.Output;
        EXPECT_LT(Relative(*a.Power.TemperatureRise, rise), 1e-3) << *a.Power.TemperatureRise << " " << rise;
        EXPECT_LT(Relative(*a.Power.SpecificEnergy, p.SpecificEnergy), 1e-3)
            << *a.Power.SpecificEnergy << " " << p.SpecificEnergy;
        // The powers themselves: the profile's shaft power and heat carry the clearance's.
        EXPECT_LT(Relative(a.Power.Shaft + a.Power.Clearance, p.Profile.ShaftPower), 1e-3);
        EXPECT_LT(Relative(a.Power.Dissipation + a.Power.Clearance, p.Profile.Dissipation), 1e-3);
        EXPECT_NEAR(a.Power.PressureWork, p.Profile.PressureWork, 1e-3 * p.Profile.ShaftPower);
      }
    }
  }
}

}  // namespace
}  // namespace morvane::study
