// The melt models' rows: every row reachable by its model and its name,
// its parameters the options that belong to it and checked by it, its law
// meeting its closed form, and every option's models taken from the rows.
#include "melt/MeltModels.h"
#include "tests/support/Melts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>

namespace morvane::melt {
namespace {

// The design's Newtonian viscosity the rows' laws are given, P.
constexpr double kDesignViscosity = 2000;

// One valid melt of each model with a temperature shift where the law has
// one, and its viscosity in closed form, eta(shear rate, T), poise.
struct TSample {
  TMeltModel Model;
  TMelt Melt;
  std::function<double(double, double)> Closed;
};

std::vector<TSample> Samples() {
  std::vector<TSample> samples;
  {
    TMelt m;
    m.Model = TMeltModel::Newtonian;
    m.ReferenceTemperature = 200;
    m.TemperatureSensitivity = 0.02;
    samples.push_back({m.Model, m, [](double, double T) { return kDesignViscosity * std::exp(-0.02 * (T - 200)); }});
  }
  {
    TMelt m;
    m.Model = TMeltModel::PowerLaw;
    m.Consistency = 20000;
    m.FlowIndex = 0.4;
    m.ReferenceTemperature = 200;
    m.TemperatureSensitivity = 0.01;
    samples.push_back(
        {m.Model, m, [](double g, double T) { return 20000 * std::exp(-0.01 * (T - 200)) * std::pow(g, 0.4 - 1); }});
  }
  {
    TMelt m;
    m.Model = TMeltModel::CarreauYasuda;
    m.ZeroShearViscosity = 30000;
    m.RelaxationTime = 0.2;
    m.YasudaA = 1.5;
    m.FlowIndex = 0.35;
    m.InfiniteShearViscosity = 5;
    m.ReferenceTemperature = 210;
    m.TemperatureSensitivity = 0.015;
    samples.push_back({m.Model, m, [](double g, double T) {
                         const double aT = std::exp(-0.015 * (T - 210));
                         return 5 + (30000 * aT - 5) * std::pow(1 + std::pow(0.2 * aT * g, 1.5), (0.35 - 1) / 1.5);
                       }});
  }
  {
    const TMelt m = test::Styron678E(230);
    samples.push_back({m.Model, m, [](double g, double T) {
                         const double eta0 = 4.76e11 * std::exp(-25.7 * (T - 100) / (61.06 + T - 100));
                         return eta0 / (1 + std::pow(eta0 * g / 308000, 1 - 0.252));
                       }});
  }
  return samples;
}

const TSample* SampleOf(TMeltModel model) {
  static const std::vector<TSample> samples = Samples();
  const auto it = std::find_if(samples.begin(), samples.end(), [&](const TSample& s) { return s.Model == model; });
  return it == samples.end() ? nullptr : &*it;
}

TEST(MeltModelRows, EachRowIsFoundByItsModelAndItsName) {
  std::set<std::string_view> names, titles;
  for (std::size_t i = 0; i < kMeltModelRows.size(); ++i) {
    const TMeltModelInfo& row = kMeltModelRows[i];
    SCOPED_TRACE(std::string(row.Name));
    EXPECT_EQ(row.Model, kMeltModels[i]);
    EXPECT_EQ(&MeltModelInfo(row.Model), &row);
    EXPECT_EQ(MeltModelName(row.Model), row.Name);
    EXPECT_EQ(MeltModelByName(row.Name), row.Model);
    EXPECT_NE(MeltModelNames().find(row.Name), std::string_view::npos);
    EXPECT_FALSE(row.Title.empty());
    EXPECT_FALSE(row.Form.empty());
    EXPECT_TRUE(names.insert(row.Name).second);
    EXPECT_TRUE(titles.insert(row.Title).second);
    if (row.Fit) {
      EXPECT_EQ(MeltModelOfFit(*row.Fit), row.Model);
      EXPECT_EQ(FitModelName(*row.Fit), row.Name);
    }
  }
  // Every fit gives a model that has a row.
  for (const TFitModel fit : kFitModels) EXPECT_EQ(MeltModelInfo(MeltModelOfFit(fit)).Fit, fit);
  // The titles and forms as the window and the messages show them.
  EXPECT_EQ(MeltModelInfo(TMeltModel::PowerLaw).Title, "Power law");
  EXPECT_EQ(MeltModelInfo(TMeltModel::PowerLaw).Form, "power-law");
  EXPECT_EQ(MeltModelInfo(TMeltModel::CarreauYasuda).Title, "Carreau-Yasuda");
  EXPECT_EQ(MeltModelInfo(TMeltModel::CrossWlf).Title, "Cross-WLF");
}

// Each option belongs to the models whose rows take it, and to no other:
// a row's own parameters, the shift's T0 and b where it shifts, and the
// melt's temperature, clearance and heat capacity everywhere.
TEST(MeltModelRows, EachOptionBelongsToTheModelsWhoseRowsTakeIt) {
  for (const TMeltModelInfo& row : kMeltModelRows) {
    for (const TMeltVariableInfo& v : kMeltVariables) {
      SCOPED_TRACE(std::string(row.Name) + " " + std::string(v.Name));
      const bool own = std::any_of(row.Parameters.begin(), row.Parameters.end(),
                                   [&](const TMeltParameter& p) { return p.Variable == v.Id; });
      const bool shift = v.Id == TMeltVariable::ReferenceTemperature || v.Id == TMeltVariable::TemperatureSensitivity;
      const bool state = v.Id == TMeltVariable::MeltTemperature || v.Id == TMeltVariable::FlightClearance ||
                         v.Id == TMeltVariable::HeatCapacity;
      EXPECT_FALSE(own && (shift || state));
      EXPECT_EQ(UsesVariable(v, row.Model), own || (shift && row.Shifts) || state);
    }
  }
}

// A row's parameters, and the shift's after them, keep the order a design
// file writes them and a window shows them.
TEST(MeltModelRows, ParametersFollowTheShownOrder) {
  for (const TMeltModelInfo& row : kMeltModelRows) {
    SCOPED_TRACE(std::string(row.Name));
    std::vector<TMeltVariable> shown;
    for (const TMeltVariable id : kMeltVariablesShown) {
      if (IsMeltState(id)) continue;
      if (UsesVariable(MeltVariableInfo(id), row.Model)) shown.push_back(id);
    }
    std::vector<TMeltVariable> parameters;
    for (const TMeltParameter& p : LawParameters(row.Model)) parameters.push_back(p.Variable);
    EXPECT_EQ(parameters, shown);
  }
}

// Each row's law meets its closed form at a few shear rates and
// temperatures; a shifted law moves with the temperature.
TEST(MeltModelRows, EachLawMeetsItsClosedForm) {
  for (const TMeltModelInfo& row : kMeltModelRows) {
    SCOPED_TRACE(std::string(row.Name));
    const TSample* sample = SampleOf(row.Model);
    ASSERT_NE(sample, nullptr) << "no closed form for this row";
    ValidateMelt(sample->Melt);
    const std::shared_ptr<const TViscosityLaw> law = row.Law(sample->Melt, kDesignViscosity);
    ASSERT_NE(law, nullptr);
    for (const double rate : {0.5, 7.0, 100.0, 2500.0}) {
      for (const double T : {190.0, 230.0, 260.0}) {
        SCOPED_TRACE(std::to_string(rate) + " 1/s, " + std::to_string(T) + " degC");
        const double want = sample->Closed(rate, T);
        EXPECT_NEAR(law->Viscosity(rate, T), want, 1e-11 * want);
        EXPECT_EQ(MakeViscosityLaw(sample->Melt, kDesignViscosity)->Viscosity(rate, T), law->Viscosity(rate, T));
      }
    }
    const bool moves = law->Viscosity(7, 200) != law->Viscosity(7, 240);
    EXPECT_TRUE(moves);
    // A Newtonian row's viscosity is the same at every shear rate.
    if (row.Flow == TFlowForm::Newtonian) {
      EXPECT_EQ(law->Viscosity(0.5, 230), law->Viscosity(2500, 230));
    }
    // A row with a flow index takes it from the melt; without one it is 1.
    const bool hasIndex = UsesVariable(MeltVariableInfo(TMeltVariable::FlowIndex), row.Model);
    EXPECT_EQ(FlowIndexOf(sample->Melt), hasIndex ? sample->Melt.FlowIndex : 1.0);
  }
}

// A row checks every parameter it lists: one that is not a number is
// refused, naming no other model's option.
TEST(MeltModelRows, EachRowChecksEveryParameterItTakes) {
  for (const TMeltModelInfo& row : kMeltModelRows) {
    const TSample* sample = SampleOf(row.Model);
    ASSERT_NE(sample, nullptr);
    for (const TMeltParameter& p : LawParameters(row.Model)) {
      const TMeltVariableInfo& v = MeltVariableInfo(p.Variable);
      SCOPED_TRACE(std::string(row.Name) + " " + std::string(v.Name));
      TMeltOptions options;
      options.Melt = sample->Melt;
      v.Set(options, NAN);
      EXPECT_THROW(ValidateMelt(options.Melt), TMeltError);
    }
  }
}

// A row that needs a melt temperature has no temperature to flow at
// without one; any other flows at its reference temperature.
TEST(MeltModelRows, ARowThatNeedsATemperatureIsRefusedWithoutOne) {
  for (const TMeltModelInfo& row : kMeltModelRows) {
    SCOPED_TRACE(std::string(row.Name));
    TMelt melt = SampleOf(row.Model)->Melt;
    melt.Temperature.reset();
    if (row.NeedsTemperature) {
      try {
        (void)MeltTemperatureOf(melt);
        ADD_FAILURE() << "a temperature without one";
      } catch (const TMeltError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "A " + std::string(row.Phrase) + " melt has no reference temperature: give its melt temperature");
      }
    } else {
      EXPECT_EQ(MeltTemperatureOf(melt), melt.ReferenceTemperature);
    }
  }
}

}  // namespace
}  // namespace morvane::melt
