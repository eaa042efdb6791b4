// Each melt model's row as the library and the design file take it: the
// library's parameter keys and which may be left out, a design file's melt
// keys and the names it accepts, all from the rows.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "design/DesignFile.h"
#include "design/MaterialFormat.h"
#include "melt/MeltModels.h"

namespace morvane::design {
namespace {

// A value each option may take in any model, in the melt's units and in
// SI alike (D2: 100 degC, or 100 K with no melt temperature).
const std::map<melt::TMeltVariable, double>& Values() {
  using V = melt::TMeltVariable;
  static const std::map<melt::TMeltVariable, double> values = {
      {V::FlowIndex, 0.4},
      {V::Consistency, 20000},
      {V::ReferenceTemperature, 200},
      {V::TemperatureSensitivity, 0.01},
      {V::ZeroShearViscosity, 30000},
      {V::RelaxationTime, 0.2},
      {V::YasudaA, 1.5},
      {V::InfiniteShearViscosity, 5},
      {V::CrossStress, 308000},
      {V::WlfD1, 4.76e11},
      {V::WlfD2, 100},
      {V::WlfA1, 25.7},
      {V::WlfA2, 61.06},
  };
  return values;
}

double ValueOf(melt::TMeltVariable variable) {
  const auto it = Values().find(variable);
  if (it == Values().end()) {
    ADD_FAILURE() << "no test value for " << melt::MeltVariableName(variable);
    return 1;
  }
  return it->second;
}

// A material of the row's model holding every parameter it takes.
TMaterial MaterialOf(const melt::TMeltModelInfo& row) {
  TMaterial material;
  material.Name = "test " + std::string(row.Name);
  material.Model = row.Model;
  material.Origin = TMaterialOrigin::User;
  for (const TViscosityParameter& p : ViscosityParameters(row.Model)) {
    const std::optional<melt::TMeltVariable> variable = melt::MeltVariableByName(p.Name);
    material.Viscosity[p.Name] = variable ? ValueOf(*variable) : 200;
  }
  material.Sources["viscosity"] = "a test";
  return material;
}

// The library's keys of each model are its row's parameters (and a
// Newtonian law's one viscosity), the optional ones those the row does not
// require; a material of each model reads back, and one without a required
// parameter or with another model's is refused.
TEST(MeltModelRows, TheLibraryTakesEachRowsParameters) {
  for (const melt::TMeltModelInfo& row : melt::kMeltModelRows) {
    SCOPED_TRACE(std::string(row.Name));
    std::vector<std::string> want;
    std::vector<bool> optional;
    if (row.Flow == melt::TFlowForm::Newtonian) {
      want.emplace_back(kNewtonianViscosityKey);
      optional.push_back(false);
    }
    for (const melt::TMeltParameter& p : melt::LawParameters(row.Model)) {
      want.emplace_back(melt::MeltVariableName(p.Variable));
      optional.push_back(!p.Required);
    }
    std::vector<std::string> names;
    std::vector<bool> optionals;
    for (const TViscosityParameter& p : ViscosityParameters(row.Model)) {
      names.push_back(p.Name);
      optionals.push_back(p.Optional);
    }
    EXPECT_EQ(names, want);
    EXPECT_EQ(optionals, optional);

    const TMaterial material = MaterialOf(row);
    const std::vector<TMaterial> back = MaterialsFromJson(MaterialsToJson({material}), TMaterialOrigin::User);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].Model, row.Model);
    EXPECT_EQ(back[0].Viscosity, material.Viscosity);
    for (const TViscosityParameter& p : ViscosityParameters(row.Model)) {
      SCOPED_TRACE(p.Name);
      nlohmann::json doc = nlohmann::json::parse(MaterialsToJson({material}));
      doc["materials"][0]["viscosity"].erase(p.Name);
      try {
        (void)MaterialsFromJson(doc.dump(), TMaterialOrigin::User);
        EXPECT_TRUE(p.Optional) << "a required parameter left out was accepted";
      } catch (const TMaterialError& e) {
        EXPECT_FALSE(p.Optional) << e.what();
        EXPECT_NE(std::string(e.what()).find("\"" + p.Name + "\" is missing"), std::string::npos) << e.what();
      }
    }
    // Another model's parameter has no place in this model's law.
    for (const melt::TMeltVariableInfo& v : melt::kMeltVariables) {
      if (melt::IsMeltState(v.Id) || melt::UsesVariable(v, row.Model)) continue;
      SCOPED_TRACE(std::string(v.Name));
      nlohmann::json doc = nlohmann::json::parse(MaterialsToJson({material}));
      doc["materials"][0]["viscosity"][std::string(v.Name)] = ValueOf(v.Id);
      try {
        (void)MaterialsFromJson(doc.dump(), TMaterialOrigin::User);
        ADD_FAILURE() << "accepted";
      } catch (const TMaterialError& e) {
        EXPECT_NE(std::string(e.what()).find("not a parameter of a " + std::string(row.Name) + " melt"),
                  std::string::npos)
            << e.what();
      }
    }
  }
}

// A design file writes each model by its row's name with its parameters in
// the row's order, reads it back to the bit, and refuses a model no row
// names, listing every row's name.
TEST(MeltModelRows, ADesignFileWritesAndReadsEachRow) {
  std::string names;
  for (const melt::TMeltModelInfo& row : melt::kMeltModelRows) {
    SCOPED_TRACE(std::string(row.Name));
    if (!names.empty()) names += &row == &melt::kMeltModelRows.back() ? " or " : ", ";
    names += "\"" + std::string(row.Name) + "\"";
    TDesignFile file;
    melt::TMeltOptions& m = file.Design.Melt;
    m.Melt.Model = row.Model;
    // Its own parameters, the melt temperature, the shift's T0 and b, and
    // the melt's clearance and heat capacity.
    std::string want = "model ";
    for (const melt::TMeltParameter& p : melt::LawParameters(row.Model)) {
      melt::MeltVariableInfo(p.Variable).Set(m, ValueOf(p.Variable));
      if (!melt::IsShiftParameter(p.Variable)) want += std::string(melt::MeltVariableName(p.Variable)) + " ";
    }
    want += "melt-temperature ";
    if (row.Shifts) want += "reference-temperature temperature-sensitivity ";
    want += "flight-clearance heat-capacity ";
    m.Melt.Temperature = 230;
    m.FlightClearance = 0.01;
    const std::string text = DesignToJson(file);
    const nlohmann::ordered_json doc = nlohmann::ordered_json::parse(text);
    EXPECT_EQ(doc["melt"]["model"], std::string(row.Name));
    std::string keys;
    for (const auto& [key, value] : doc["melt"].items()) keys += key + " ";
    EXPECT_EQ(keys, want);
    const TDesignFile back = DesignFromJson(text);
    EXPECT_EQ(back.Design.Melt.Melt.Model, row.Model);
    for (const melt::TMeltVariableInfo& v : melt::kMeltVariables) {
      if (!melt::UsesVariable(v, row.Model)) continue;
      SCOPED_TRACE(std::string(v.Name));
      const std::optional<double> got = v.Get(back.Design.Melt);
      ASSERT_TRUE(got);
      EXPECT_EQ(std::bit_cast<std::uint64_t>(*got), std::bit_cast<std::uint64_t>(*v.Get(m)));
    }
  }
  nlohmann::ordered_json doc = nlohmann::ordered_json::parse(DesignToJson(TDesignFile{}));
  doc["melt"] = {{"model", "bingham"}};
  try {
    (void)DesignFromJson(doc.dump(2));
    ADD_FAILURE() << "accepted";
  } catch (const TDesignFileError& e) {
    EXPECT_NE(std::string(e.what()).find("melt.model: expected " + names + ", found"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace morvane::design
