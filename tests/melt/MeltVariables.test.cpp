// The melt's options table: every row reachable by its id and its name, each
// accessor reading and writing its own option and no other, for every model.
#include "melt/MeltVariables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace morvane::melt {
namespace {

// Every option's value in `options`, unset ones as none.
std::array<std::optional<double>, kMeltVariableCount> Values(const TMeltOptions& options) {
  std::array<std::optional<double>, kMeltVariableCount> values{};
  for (const TMeltVariableInfo& v : kMeltVariables) values[static_cast<std::size_t>(v.Id)] = v.Get(options);
  return values;
}

TEST(MeltVariables, EachRowIsFoundByItsIdAndItsName) {
  for (std::size_t i = 0; i < kMeltVariables.size(); ++i) {
    const TMeltVariableInfo& v = kMeltVariables[i];
    SCOPED_TRACE(std::string(v.Name));
    EXPECT_EQ(static_cast<std::size_t>(v.Id), i);
    EXPECT_EQ(&MeltVariableInfo(v.Id), &v);
    EXPECT_EQ(MeltVariableByName(v.Name), v.Id);
    EXPECT_EQ(v.Option, "--" + std::string(v.Name));
    EXPECT_NE(v.Models, 0u);
  }
  EXPECT_FALSE(MeltVariableByName("model"));
  EXPECT_FALSE(MeltVariableByName("--flow-index"));
  EXPECT_EQ(MeltVariableNames(),
            "flow-index, consistency, melt-temperature, reference-temperature, temperature-sensitivity, "
            "flight-clearance, heat-capacity");
}

TEST(MeltVariables, TheShownOrderHoldsEachOptionOnce) {
  std::array<TMeltVariable, kMeltVariableCount> shown = kMeltVariablesShown;
  std::array<TMeltVariable, kMeltVariableCount> ids{};
  std::transform(kMeltVariables.begin(), kMeltVariables.end(), ids.begin(),
                 [](const TMeltVariableInfo& v) { return v.Id; });
  EXPECT_TRUE(std::is_permutation(shown.begin(), shown.end(), ids.begin()));
}

// Setting one option, for either model, reads back what was set and leaves
// every other option as it was.
TEST(MeltVariables, EachSetterWritesItsOwnOptionOnly) {
  for (const TMeltModel model : {TMeltModel::Newtonian, TMeltModel::PowerLaw}) {
    for (const TMeltVariableInfo& v : kMeltVariables) {
      SCOPED_TRACE(std::string(MeltModelName(model)) + " " + std::string(v.Name));
      TMeltOptions options;
      options.Melt.Model = model;
      auto expected = Values(options);
      const double value = 0.125 + static_cast<double>(v.Id);
      v.Set(options, value);
      expected[static_cast<std::size_t>(v.Id)] = value;
      EXPECT_EQ(Values(options), expected);
      EXPECT_EQ(MeltVariableValue(options, v.Id), value);
      EXPECT_EQ(options.Melt.Model, model);
    }
  }
}

TEST(MeltVariables, OnlyTheMeltTemperatureMayBeUnsetAndThenReadsAsTheReference) {
  TMeltOptions options;
  options.Melt.ReferenceTemperature = 190;
  for (const TMeltVariableInfo& v : kMeltVariables) {
    SCOPED_TRACE(std::string(v.Name));
    EXPECT_EQ(v.Optional, v.Id == TMeltVariable::MeltTemperature);
    EXPECT_EQ(v.Get(options).has_value(), !v.Optional);
  }
  EXPECT_EQ(MeltVariableValue(options, TMeltVariable::MeltTemperature), 190);
}

TEST(MeltVariables, FlowIndexAndConsistencyBelongToThePowerLawOnly) {
  for (const TMeltVariableInfo& v : kMeltVariables) {
    SCOPED_TRACE(std::string(v.Name));
    const bool powerLawOnly = v.Id == TMeltVariable::FlowIndex || v.Id == TMeltVariable::Consistency;
    EXPECT_TRUE(UsesVariable(v, TMeltModel::PowerLaw));
    EXPECT_EQ(UsesVariable(v, TMeltModel::Newtonian), !powerLawOnly);
    EXPECT_EQ(OwnerModel(v), powerLawOnly ? TMeltModel::PowerLaw : TMeltModel::Newtonian);
  }
}

}  // namespace
}  // namespace morvane::melt
