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
  // The braces start every entry as an empty optional. Entries are placed by id, so two snapshots
  // can be compared whole, and an unset option equals only another unset one.
  std::array<std::optional<double>, kMeltVariableCount> values{};
  for (const TMeltVariableInfo& v : kMeltVariables) values[static_cast<std::size_t>(v.Id)] = v.Get(options);
  return values;
}

TEST(MeltVariables, EachRowIsFoundByItsIdAndItsName) {
  for (std::size_t i = 0; i < kMeltVariables.size(); ++i) {
    const TMeltVariableInfo& v = kMeltVariables[i];
    SCOPED_TRACE(std::string(v.Name));
    // Ids must run in table order, since Values() and the expected arrays in these tests use an id
    // as an index.
    EXPECT_EQ(static_cast<std::size_t>(v.Id), i);
    // Compares addresses: the lookup must return the table's own row, not an equal copy.
    EXPECT_EQ(&MeltVariableInfo(v.Id), &v);
    EXPECT_EQ(MeltVariableByName(v.Name), v.Id);
    EXPECT_EQ(v.Option, "--" + std::string(v.Name));
    // An empty mask would make an option that belongs to no model.
    EXPECT_NE(v.Models, 0u);
  }
  // The model is chosen outside this table, so its name is not a variable. The next check shows
  // that lookup takes the bare name, without the dashes kept in Option.
  EXPECT_FALSE(MeltVariableByName("model"));
  EXPECT_FALSE(MeltVariableByName("--flow-index"));
  // The list follows the table's order, so moving a row changes this text as well as its id.
  EXPECT_EQ(MeltVariableNames(),
            "flow-index, consistency, melt-temperature, reference-temperature, temperature-sensitivity, "
            "flight-clearance, heat-capacity, zero-shear-viscosity, relaxation-time, yasuda-a, "
            "infinite-shear-viscosity, cross-stress, wlf-d1, wlf-d2, wlf-a1, wlf-a2");
  EXPECT_EQ(MeltModelNames(), "newtonian, power-law, carreau-yasuda or cross-wlf");
}

TEST(MeltVariables, TheShownOrderHoldsEachOptionOnce) {
  std::array<TMeltVariable, kMeltVariableCount> shown = kMeltVariablesShown;
  std::array<TMeltVariable, kMeltVariableCount> ids{};
  std::transform(kMeltVariables.begin(), kMeltVariables.end(), ids.begin(),
                 [](const TMeltVariableInfo& v) { return v.Id; });
  // Both arrays have kMeltVariableCount entries, so an option shown twice must push another one
  // out, and the comparison fails for either mistake.
  EXPECT_TRUE(std::is_permutation(shown.begin(), shown.end(), ids.begin()));
}

// Setting one option, for any model, reads back what was set and leaves
// every other option as it was.
TEST(MeltVariables, EachSetterWritesItsOwnOptionOnly) {
  // Every option is set under every model, including models that do not use it: a setter stores
  // its value whatever the model is.
  for (const TMeltModel model : kMeltModels) {
    for (const TMeltVariableInfo& v : kMeltVariables) {
      SCOPED_TRACE(std::string(MeltModelName(model)) + " " + std::string(v.Name));
      TMeltOptions options;
      options.Melt.Model = model;
      // A snapshot taken before the set. Only the entry under test is then replaced, so a setter
      // that also touched another option would break the comparison.
      auto expected = Values(options);
      // Each id gives a different value, 0.125 for id 0 and 3.125 for id 3, so a write to the
      // wrong option shows up. These fractions are exact in binary, which allows plain equality.
      const double value = 0.125 + static_cast<double>(v.Id);
      v.Set(options, value);
      expected[static_cast<std::size_t>(v.Id)] = value;
      EXPECT_EQ(Values(options), expected);
      EXPECT_EQ(MeltVariableValue(options, v.Id), value);
      // The model is not among the values in the snapshot, so it needs a check of its own.
      EXPECT_EQ(options.Melt.Model, model);
    }
  }
}

// Only the melt temperature may be left empty; a Cross-WLF melt's D2 has no
// default, so it reads as unset until given.
TEST(MeltVariables, OnlyTheMeltTemperatureMayBeUnsetAndThenReadsAsTheReference) {
  TMeltOptions options;
  // A stated T0 gives the fallback at the end a known figure to return.
  options.Melt.ReferenceTemperature = 190;
  for (const TMeltVariableInfo& v : kMeltVariables) {
    SCOPED_TRACE(std::string(v.Name));
    // Being optional and being unset are separate things. D2 also starts empty, yet it is not
    // optional: ValidateMelt refuses a Cross-WLF melt without it.
    EXPECT_EQ(v.Optional, v.Id == TMeltVariable::MeltTemperature);
    EXPECT_EQ(v.Get(options).has_value(), v.Id != TMeltVariable::MeltTemperature && v.Id != TMeltVariable::WlfD2);
  }
  // Get reports the empty melt temperature as none, while MeltVariableValue fills it with the
  // reference temperature.
  EXPECT_EQ(MeltVariableValue(options, TMeltVariable::MeltTemperature), 190);
}

// Which models each option belongs to, and the model a message names.
TEST(MeltVariables, EachOptionBelongsToItsModels) {
  // One bit for each model, so a set of models is the bits joined with |.
  constexpr TMeltModels newtonian = ModelBit(TMeltModel::Newtonian);
  constexpr TMeltModels powerLaw = ModelBit(TMeltModel::PowerLaw);
  constexpr TMeltModels cy = ModelBit(TMeltModel::CarreauYasuda);
  constexpr TMeltModels cross = ModelBit(TMeltModel::CrossWlf);
  const struct {
    TMeltVariable Id;
    TMeltModels Models;
    const char* Owners;
  } cases[] = {
      {TMeltVariable::FlowIndex, powerLaw | cy | cross, "power-law, carreau-yasuda or cross-wlf"},
      {TMeltVariable::Consistency, powerLaw, "power-law"},
      {TMeltVariable::MeltTemperature, kEveryMeltModel, "newtonian, power-law, carreau-yasuda or cross-wlf"},
      {TMeltVariable::ReferenceTemperature, newtonian | powerLaw | cy, "newtonian, power-law or carreau-yasuda"},
      {TMeltVariable::TemperatureSensitivity, newtonian | powerLaw | cy, "newtonian, power-law or carreau-yasuda"},
      {TMeltVariable::FlightClearance, kEveryMeltModel, "newtonian, power-law, carreau-yasuda or cross-wlf"},
      {TMeltVariable::HeatCapacity, kEveryMeltModel, "newtonian, power-law, carreau-yasuda or cross-wlf"},
      {TMeltVariable::ZeroShearViscosity, cy, "carreau-yasuda"},
      {TMeltVariable::RelaxationTime, cy, "carreau-yasuda"},
      {TMeltVariable::YasudaA, cy, "carreau-yasuda"},
      {TMeltVariable::InfiniteShearViscosity, cy, "carreau-yasuda"},
      {TMeltVariable::CrossStress, cross, "cross-wlf"},
      {TMeltVariable::WlfD1, cross, "cross-wlf"},
      {TMeltVariable::WlfD2, cross, "cross-wlf"},
      {TMeltVariable::WlfA1, cross, "cross-wlf"},
      {TMeltVariable::WlfA2, cross, "cross-wlf"},
  };
  // An option added to the table without a row here stops the build instead of going untested.
  static_assert(std::size(cases) == kMeltVariableCount);
  for (const auto& c : cases) {
    const TMeltVariableInfo& v = MeltVariableInfo(c.Id);
    SCOPED_TRACE(std::string(v.Name));
    EXPECT_EQ(v.Models, c.Models);
    EXPECT_EQ(OwnerModelNames(v), c.Owners);
    // Checks the models left out as well as those included: flow-index has no Newtonian bit, so
    // UsesVariable must say false for that model.
    for (const TMeltModel model : kMeltModels) EXPECT_EQ(UsesVariable(v, model), (c.Models & ModelBit(model)) != 0);
  }
}

}  // namespace
}  // namespace morvane::melt

// A sensitivity shifts from a reference temperature someone stated: the rule
// both front ends ask before they read a melt.
TEST(MeltVariables, ATemperatureSensitivityNeedsAStatedReference) {
  using morvane::melt::MissingReferenceTemperature;
  using morvane::melt::TMeltModel;
  using morvane::melt::TMissingMeltVariable;
  // Stated is passed separately because T0 holds a value even when nobody gave one, so the number
  // alone cannot tell. Any nonzero sensitivity needs the reference, which is why -0.01 is reported
  // too, while 0 shifts nothing and needs none.
  const struct {
    const char* Name;
    TMeltModel Model;
    double Sensitivity;
    bool Stated;
    bool Missing;
  } cases[] = {
      {"power law, b and no T0", TMeltModel::PowerLaw, 0.015, false, true},
      {"power law, b and T0", TMeltModel::PowerLaw, 0.015, true, false},
      {"power law, no b", TMeltModel::PowerLaw, 0, false, false},
      {"power law, b below 0", TMeltModel::PowerLaw, -0.01, false, true},
      {"newtonian, b and no T0", TMeltModel::Newtonian, 0.02, false, true},
      {"newtonian, b and T0", TMeltModel::Newtonian, 0.02, true, false},
      {"carreau-yasuda, b and no T0", TMeltModel::CarreauYasuda, 0.01, false, true},
      {"carreau-yasuda, no b", TMeltModel::CarreauYasuda, 0, false, false},
      // Cross-WLF shifts by its own WLF law: a sensitivity is not its own.
      {"cross-wlf, b and no T0", TMeltModel::CrossWlf, 0.01, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::optional<TMissingMeltVariable> missing = MissingReferenceTemperature(c.Model, c.Sensitivity, c.Stated);
    // ASSERT rather than EXPECT: on a mismatch the test stops before an empty result could be
    // dereferenced below.
    ASSERT_EQ(missing.has_value(), c.Missing);
    if (!missing) continue;
    // The result names both sides, the option left out and the one that calls for it, so a front
    // end can mention both.
    EXPECT_EQ(missing->Missing, morvane::melt::TMeltVariable::ReferenceTemperature);
    EXPECT_EQ(missing->NeededBy, morvane::melt::TMeltVariable::TemperatureSensitivity);
  }
}
